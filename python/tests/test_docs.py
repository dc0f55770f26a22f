"""The examples of python/README.md and of the docstrings give what they
show."""
import doctest
import os

import pytest

import seamloss
from seamloss import _convert, _scoring

README = os.path.join(os.path.dirname(__file__), "..", "README.md")


def test_readme_examples():
    pytest.importorskip("pandas")
    result = doctest.testfile(os.path.abspath(README), module_relative=False,
                              optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.attempted >= 15 and result.failed == 0


@pytest.mark.parametrize("module", [_scoring, _convert, seamloss])
def test_docstring_examples(module):
    result = doctest.testmod(module, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.failed == 0
