# Every function that reads a table reads each of its columns as one value
# per row. A matrix or a data frame standing as one column (df$x <- m, or
# I(m)) holds several per row; read as a vector it would name or place rows
# that do not exist (a matrix model column gave asGuesses() rows of sequence
# NA and seamLossDataset() four models from two rows). Each reader refuses
# it, naming the table and the column, for its user's call.

column_readers <- local({
  p <- simulatedProfiles
  seqs <- unique(p$last.base$sequence)[1:2]
  signal <- p$signal[p$signal$sequence %in% seqs, ]
  breaks <- p$breaks[p$breaks$sequence %in% seqs, ]
  last.base <- p$last.base[p$last.base$sequence %in% seqs, ]
  path <- binarySegmentation(signal, max.breaks = 2, costs = TRUE)
  scores <- seamLossDataset(breaks, path$guesses, last.base)
  errors <- penaltyError(path$costs, scores)
  score.cols <- c("n.breaks", "n.guesses", "false.positive", "false.negative", "imprecision",
                  "guess.unidentified", "total")
  components <- c("false.positive", "false.negative", "imprecision", "guess.unidentified")
  signal.extra <- transform(signal, extra = 1)
  # reader: the function, as the error's call names it; run: a call of it on
  # the tables in `tables`, one of which is made bad; reads: the columns of
  # each table the reader reads.
  reader <- function(name, run, tables, reads) list(name = name, run = run, tables = tables,
                                                   reads = reads)
  plotted <- function(expr) { grDevices::pdf(NULL); on.exit(grDevices::dev.off()); expr }
  list(
    reader("seamLossDataset", function(a) seamLossDataset(a$breaks, a$guesses, a$last.base),
           list(breaks = breaks, guesses = path$guesses, last.base = last.base),
           list(breaks = c("sequence", "position"), guesses = c("sequence", "model", "position"),
                last.base = c("sequence", "last.base"))),
    reader("asGuesses", function(a) asGuesses(a$x), list(x = path$guesses),
           list(x = c("sequence", "model", "position"))),
    reader("binarySegmentation", function(a) binarySegmentation(a$signal, 2), list(signal = signal),
           list(signal = c("sequence", "position", "signal"))),
    reader("segmentationCosts", function(a) segmentationCosts(a$guesses, a$signal),
           list(guesses = path$guesses, signal = signal),
           list(guesses = c("sequence", "model", "position"),
                signal = c("sequence", "position", "signal"))),
    reader("probeIndices", function(a) probeIndices(a$probes, a$breaks, a$guesses),
           list(probes = signal[c("sequence", "position")], breaks = breaks,
                guesses = path$guesses),
           list(probes = c("sequence", "position"), breaks = c("sequence", "position"),
                guesses = c("sequence", "position"))),
    reader("penaltyError", function(a) penaltyError(a$costs, a$scores),
           list(costs = path$costs, scores = scores$by.sequence),
           list(costs = c("sequence", "model", "cost"),
                scores = c("sequence", "model", score.cols))),
    reader("penaltyCrossValidation",
           function(a) penaltyCrossValidation(a$costs, a$scores, folds = 2),
           list(costs = path$costs, scores = scores$by.sequence),
           list(costs = c("sequence", "model", "cost"),
                scores = c("sequence", "model", score.cols))),
    reader("detectionRates", function(a) detectionRates(a$scores),
           list(scores = scores$by.sequence),
           list(scores = c("n.breaks", "n.guesses", "false.negative"))),
    reader("plotModelPath", function(a) plotted(plotModelPath(a$scores, x = "model")),
           list(scores = scores$by.model), list(scores = c("model", components, "total"))),
    reader("plotPenaltyError", function(a) plotted(plotPenaltyError(a$errors)),
           list(errors = errors),
           list(errors = c("min.penalty", "max.penalty", components, "total"))),
    # The runner hands every column of the signal to the methods, each
    # sequence's rows of it.
    reader("benchmarkSegmenters",
           function(a) benchmarkSegmenters(a$signal, a$breaks, a$last.base,
                                           methods = list(none = function(signal, parameter) NULL)),
           list(signal = signal.extra, breaks = breaks, last.base = last.base),
           list(signal = c("sequence", "position", "signal", "extra"),
                breaks = c("sequence", "position"), last.base = c("sequence", "last.base"))))
})

# The forms of a column with more than one value per row, and how the
# message describes them.
wide_columns <- list(
  list(make = function(v) cbind(v, v), what = "a matrix of 2 columns"),
  list(make = function(v) matrix(v), what = "a matrix of 1 column"),
  list(make = function(v) data.frame(v = v), what = "a data frame of 1 column"),
  list(make = function(v) array(v, c(length(v), 1L, 1L)), what = "an array of 3 dimensions"))

test_that("every table reader refuses a column of several values per row, naming it", {
  for (r in column_readers) {
    # The tables as they are pass, so that each refusal is the bad column's.
    expect_error(suppressMessages(r$run(r$tables)), NA, info = r$name)
    run <- r$run
    bad <- list()
    rows <- list()
    for (tab in names(r$reads)) for (col in r$reads[[tab]]) for (w in wide_columns) {
      args <- r$tables
      args[[tab]][[col]] <- w$make(args[[tab]][[col]])
      bad[[length(bad) + 1L]] <- args
      rows[[length(rows) + 1L]] <- list(
        code = bquote(suppressMessages(run(bad[[.(length(bad))]]))),
        message = sprintf("'%s' column '%s' must be a vector with one value per row, not %s (give each of its columns as a column of the table)",
                          tab, col, w$what),
        checks = list(exact = TRUE))
    }
    expect_refusals(rows, call = r$name)
  }
})
