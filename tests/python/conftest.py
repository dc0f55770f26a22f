# Test files left in this folder run with the suite of python/tests, whose
# helpers (cases.py, reference_model.py) they may import.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python",
                                "tests"))
