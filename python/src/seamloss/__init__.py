"""seamloss: exact scoring of a guessed segmentation of a sequence of bases
against the true one.

A break at position ``p`` ends a segment at base ``p``: bases ``p`` and
``p + 1`` lie in different segments, so positions lie from 1 to
``last_base - 1`` (1-based bases, as in the R package seamLoss, whose native
core this package compiles).

- ``seam_loss(breaks, guess, last_base)``: the total error.
- ``error_details(breaks, guess, last_base)``: every component.
- ``score_many(breaks, guesses, last_base)``: many sequences and models in
  long tables (pandas), as R's ``seamLossDataset()``.
- ``from_ruptures()``, ``from_change_indices()``,
  ``guesses_table()``: segmenters' outputs in this convention.
- ``margin_scores()``: the field's companion scores (F1 with a margin,
  precision, recall, covering, Hausdorff, Rand index), as R's
  ``marginScores()``.
- ``read_tcpd()``, ``read_tcpd_results()``: the Turing change-point
  dataset's series, annotations and result files, in this convention.
- ``seamloss.ruptures``: the scores of two ruptures breakpoint lists,
  ``(true_bkps, my_bkps)``, as ruptures' metrics take them.
- ``plot_sequence()``, ``plot_model_path()`` (matplotlib): one sequence's
  signal, breaks, regions and guesses; a model path's scores.
"""
from ._errors import (ArgumentTypeError, ArgumentValueError, MissingModelsWarning,
                      PositionError, SeamLossError)
from ._scoring import ErrorDetails, error_details, seam_loss
from ._dataset import DatasetScores, score_many
from ._version import __version__
from ._convert import from_change_indices, from_ruptures, guesses_table
from .margin import margin_scores
from .tcpd import TCPD, TCPDFailedRunsWarning, TCPDNotice, read_tcpd, read_tcpd_results
from . import ruptures
from .plot import plot_model_path, plot_sequence
from ._errors import MissingColumnError


__all__ = ["seam_loss", "error_details", "ErrorDetails", "score_many", "DatasetScores",
           "from_ruptures", "from_change_indices", "guesses_table",
           "SeamLossError", "ArgumentTypeError", "ArgumentValueError", "PositionError",
           "MissingModelsWarning", "MissingColumnError", "margin_scores", "read_tcpd",
           "read_tcpd_results", "TCPD", "TCPDNotice", "TCPDFailedRunsWarning", "ruptures",
           "plot_sequence", "plot_model_path", "__version__"]
