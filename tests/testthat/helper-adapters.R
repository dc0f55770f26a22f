# Fixtures for asGuesses(): the structures of DNAcopy's and changepoint's
# outputs, made by hand where a real run cannot show an edge, and signals
# with known breaks for the real packages.

# A function of changepoint, looked up when a test runs (changepoint is
# only suggested): cp("cpt.mean"), cp("cpts"), ...
cp <- function(f) getExportedValue("changepoint", f)

# A DNAcopy fit as segment() returns it: a list of class "DNAcopy" whose
# element "output" holds one row per segment. Only the columns that name
# and place a segment matter to asGuesses(); the others are there as in a
# real fit.
dnacopy_fixture <- function(ID, chrom, loc.start, loc.end) {
  out <- data.frame(ID = ID, chrom = chrom, loc.start = loc.start, loc.end = loc.end,
                    num.mark = 1, seg.mean = 0, stringsAsFactors = FALSE)
  structure(list(data = NULL, output = out,
                 segRows = data.frame(startRow = seq_len(nrow(out)),
                                      endRow = seq_len(nrow(out))),
                 call = quote(segment(x = cna))),
            class = "DNAcopy")
}

# The long guess table built row by row from a nested list
# sequence -> model -> positions, as the documentation describes it: the
# reference for asGuesses() on plain lists.
long_table <- function(study) {
  rows <- list()
  for (s in names(study)) for (m in names(study[[s]])) {
    p <- sort(as.integer(study[[s]][[m]]))
    if (!length(p)) p <- NA_integer_
    rows[[length(rows) + 1L]] <- data.frame(sequence = s, model = m, position = p,
                                            stringsAsFactors = FALSE)
  }
  out <- do.call(rbind, rows)
  rownames(out) <- NULL
  out
}

# The true breaks of a list sequence -> positions as the long table that
# seamLossDataset() takes, the sequences in the order given; with no
# sequences at all, an empty table of the same columns.
truth_table <- function(truth, sequences) {
  out <- do.call(rbind, lapply(sequences, function(s)
    data.frame(sequence = rep(s, length(truth[[s]])), position = truth[[s]])))
  if (is.null(out)) out <- data.frame(sequence = character(), position = integer())
  out
}

# The positions asGuesses() gives for a single changepoint fit: its
# changepoints mapped to bases by 'map', or one NA when it has none.
cpt_positions <- function(fit, map = identity) {
  i <- cp("cpts")(fit)
  if (length(i)) as.integer(map(i)) else NA_integer_
}

# A piecewise-constant signal in unit noise: 'ends' are the indices of the
# last point of each segment but the last, 'means' one per segment.
piecewise_signal <- function(n, ends, means) {
  len <- diff(c(0L, ends, n))
  rep(means, len) + stats::rnorm(n)
}

# Scores every sequence and model of a nested list sequence -> model ->
# positions with seamLoss(), one call each: the totals that asGuesses()
# followed by seamLossDataset() must reproduce to the last bit.
hand_totals <- function(study, truth, last.base) {
  out <- list()
  for (s in names(study)) for (m in names(study[[s]]))
    out[[length(out) + 1L]] <- data.frame(
      sequence = s, model = m,
      total = seamLoss(truth[[s]], study[[s]][[m]], last.base[[s]]),
      stringsAsFactors = FALSE)
  do.call(rbind, out)
}

# The totals of seamLossDataset() for the sequences and models of 'hand',
# in its row order, model labels compared as text.
dataset_totals <- function(scores, hand) {
  bs <- scores$by.sequence
  bs$total[match(paste(hand$sequence, hand$model, sep = "\r"),
                 paste(bs$sequence, as.character(bs$model), sep = "\r"))]
}
