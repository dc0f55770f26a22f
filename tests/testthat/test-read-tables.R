# The reading layer: every function that takes a kind of table reads it
# through the same reader, so that the same bad column gets the same
# message from each of them, and a column one of them takes every other
# takes too.

test_that("every reader of a signal refuses the same bad signal columns with one message", {
  sig <- data.frame(sequence = "s", position = 1:6, signal = c(0, 0, 0, 5, 5, 5))
  g <- data.frame(sequence = "s", model = 1, position = 3)
  lb <- c(s = 7)
  # Each reader entry, on a signal table; probeIndices() reads the signal
  # column of its probes when it mends them.
  entries <- list(
    binarySegmentation = function(signal) binarySegmentation(signal, 2),
    segmentationCosts = function(signal) segmentationCosts(g, signal),
    benchmarkSegmenters = function(signal)
      benchmarkSegmenters(signal, g[c("sequence", "position")], lb, methods = "binseg"),
    probeIndices = function(signal) probeIndices(signal, mend = TRUE))
  # A bad signal column, and the end of the message every entry gives for
  # it (the table is 'signal', or 'probes' for probeIndices()).
  columns <- list(
    classed = list(value = structure(c(0, 0, 0, 5, 5, 5), class = "units"),
                   message = "must be finite numbers without NA, not an object of class 'units'"),
    date = list(value = as.Date("2020-01-01") + 0:5,
                message = "must be finite numbers without NA, not an object of class 'Date'"),
    factor = list(value = factor(c(0, 0, 0, 5, 5, 5)),
                  message = "must be finite numbers without NA, not a factor"),
    text = list(value = as.character(c(0, 0, 0, 5, 5, 5)),
                message = "must be finite numbers without NA, not a character vector"),
    "logical NA" = list(value = rep(NA, 6),
                        message = "must be finite numbers without NA, not a logical vector"))
  for (f in names(entries)) {
    table <- if (f == "probeIndices") "probes" else "signal"
    rows <- lapply(names(columns), function(k) {
      bad <- sig
      bad$signal <- columns[[k]]$value
      list(code = bquote(entries[[.(f)]](.(bad))),
           message = sprintf("'%s' column 'signal' %s", table, columns[[k]]$message),
           checks = list(exact = TRUE))
    })
    expect_refusals(rows, call = f)
  }
  # A numeric column with a class was the one that binarySegmentation()
  # alone took: now it is refused alike, and the plain numbers run.
  expect_identical(binarySegmentation(transform(sig, signal = unclass(signal)), 2),
                   binarySegmentation(sig, 2))
})

test_that("probes are bases from 1, and a mended probe table's signal is read as a signal", {
  probes <- data.frame(sequence = c("a", "a", "a", "b"), position = c(10, 20, 30, 5))
  expect_refusals(list(
    refusal(probeIndices(transform(probes, position = c(0, 20, 30, 5))),
            "'probes' has position 0 for sequence 'a' (row 1), below 1: positions are bases from 1",
            class = "seamLoss_signal_error", fields = list(rows = 1L)),
    refusal(probeIndices(transform(probes, position = c(10, 20, 30, -5))),
            "'probes' has position -5 for sequence 'b' (row 4), below 1",
            fields = list(rows = 4L)),
    refusal(probeIndices(transform(probes, position = c(-1, 0, 30, 5)), mend = TRUE),
            "'probes' has position -1 for sequence 'a' (row 1), below 1: positions are bases from 1 (2 rows are below)",
            fields = list(rows = 1:2)),
    refusal(probeIndices(transform(probes, signal = c("1", "2", "3", "4")), mend = TRUE),
            "'probes' column 'signal' must be finite numbers without NA, not a character vector",
            exact = TRUE),
    refusal(probeIndices(transform(probes, signal = NA), mend = TRUE),
            "'probes' column 'signal' must be finite numbers without NA, not a logical vector",
            exact = TRUE)),
    call = "probeIndices")
  # Without mend the signal column is not read; with it, a numeric one is
  # mended as binarySegmentation() mends it.
  odd <- transform(probes, signal = "x")
  expect_identical(probeIndices(odd)$last.base$last.base, c(4L, 2L))
  with.na <- transform(probes, signal = c(1, NA, 3, 4))
  mended <- suppressMessages(probeIndices(with.na, mend = TRUE))
  expect_identical(mended$probes$position, c(10, 30, 5))
  expect_identical(mended$last.base$last.base, c(3L, 2L))
})

test_that("the model columns are read alike by seamLossDataset() and segmentationCosts()", {
  sig <- data.frame(sequence = "a", position = 1:9, signal = c(0, 0, 0, 4, 4, 4, 1, 1, 1))
  g <- data.frame(sequence = "a", model = 1, position = c(3, 6))
  b <- data.frame(sequence = "a", position = 3)
  entries <- list(
    seamLossDataset = function(guesses) seamLossDataset(b, guesses, c(a = 10)),
    segmentationCosts = function(guesses) segmentationCosts(guesses, sig))
  columns <- list(
    complex = list(value = as.complex(1), message = "must hold numbers, text, logical values or a factor naming the models, not complex numbers"),
    raw = list(value = as.raw(1), message = "must hold numbers, text, logical values or a factor naming the models, not raw bytes"),
    matrix = list(value = matrix(1:4, 2), message = "must be a vector with one value per row, not a matrix of 2 columns"))
  for (f in names(entries)) {
    rows <- lapply(names(columns), function(k) {
      bad <- g
      bad$model <- columns[[k]]$value
      list(code = bquote(entries[[.(f)]](.(bad))),
           message = sprintf("'guesses' column 'model' %s", columns[[k]]$message),
           checks = list(fixed = TRUE))
    })
    expect_refusals(rows, call = f)
  }
})

test_that("NA labels a model like any other value, sorted last, in both readers of models", {
  # A model labelled NA scores and costs as the same model labelled by a
  # value above every other (Inf), which sorts last as NA does: on random
  # guess tables of two model columns, a method and a parameter that some
  # methods lack.
  set.seed(29)
  for (trial in 1:40) {
    n.seq <- sample(1:3, 1L)
    seqs <- sprintf("s%d", seq_len(n.seq))
    sig <- do.call(rbind, lapply(seqs, function(s)
      data.frame(sequence = s, position = 1:20, signal = rnorm(20, rep(c(0, 3), each = 10)))))
    lb <- stats::setNames(rep(21, n.seq), seqs)
    truth <- data.frame(sequence = seqs, position = 10)
    par <- c(1, 2, NA)[sample(3, 3)]
    g <- do.call(rbind, lapply(seqs, function(s) do.call(rbind, lapply(seq_along(par), function(k) {
      at <- sort(sample(2:19, sample(0:3, 1L)))
      data.frame(sequence = s, method = if (is.na(par[k])) "none" else "pen", parameter = par[k],
                 position = if (length(at)) at else NA)
    }))))
    g <- g[sample(nrow(g)), ]
    inf <- transform(g, parameter = ifelse(is.na(parameter), Inf, parameter))
    model <- c("method", "parameter")
    got <- seamLossDataset(truth, g, lb, model = model)
    want <- seamLossDataset(truth, inf, lb, model = model)
    for (part in c("by.sequence", "by.model")) {
      p <- want[[part]]
      p$parameter[is.infinite(p$parameter)] <- NA
      expect_identical(got[[part]], p)
    }
    costs <- segmentationCosts(g[!is.na(g$position), ], sig, model = model)
    want.costs <- segmentationCosts(inf[!is.na(inf$position), ], sig, model = model)
    want.costs$parameter[is.infinite(want.costs$parameter)] <- NA
    expect_identical(costs, want.costs)
  }
  # A benchmark whose method has no parameter is scored again from its
  # guesses, with the same numbers.
  d <- data.frame(sequence = "a", position = 1:30, signal = rep(c(0, 4, 0), each = 10))
  truth <- data.frame(sequence = "a", position = c(10, 20))
  bm <- benchmarkSegmenters(d, truth, c(a = 31),
                            methods = list(halves = segmenter(function(signal, parameter) 15L),
                                           binseg = "binseg"))
  again <- seamLossDataset(truth, bm$guesses, c(a = 31), model = c("method", "parameter"))
  bs <- again$by.sequence
  expect_true(anyNA(bs$parameter))
  s <- bm$scores[order(bm$scores$method, bm$scores$parameter, method = "radix"), ]
  expect_identical(bs$total, s$total)
  expect_identical(bs$parameter, s$parameter)
})

test_that("the true breaks and last bases are read alike by the scorer and the benchmark", {
  sig <- data.frame(sequence = "s", position = 1:6, signal = c(0, 0, 0, 5, 5, 5))
  g <- data.frame(sequence = "s", model = 1, position = 3)
  b <- data.frame(sequence = "s", position = 3)
  lb <- data.frame(sequence = "s", last.base = 7)
  entries <- list(
    seamLossDataset = function(breaks, last.base) seamLossDataset(breaks, g, last.base),
    benchmarkSegmenters = function(breaks, last.base)
      benchmarkSegmenters(sig, breaks, last.base, methods = "binseg"))
  # Bad tables, each with the message every entry gives for it.
  cases <- list(
    list(breaks = transform(b, position = 7), last.base = lb,
         message = "'breaks' has position 7 for sequence 's' (row 1), outside 1 to 6 (last.base 7)"),
    list(breaks = rbind(b, b), last.base = lb,
         message = "'breaks' has position 3 twice for sequence 's' (rows 1 and 2)"),
    list(breaks = transform(b, position = 2.5), last.base = lb,
         message = "'breaks' column 'position' must hold whole numbers within the 32-bit range, not 2.5"),
    list(breaks = transform(b, sequence = "t"), last.base = lb,
         message = "'breaks' has breaks for sequence 't' (row 1), which has no last base in 'last.base'"),
    list(breaks = b, last.base = transform(lb, last.base = 0),
         message = "'last.base' of sequence 's' must be a whole number of 1 or more, not 0"),
    list(breaks = b, last.base = transform(lb, first.base = 9),
         message = "'last.base' column 'first.base' of sequence 's' must be a whole number from 1 to its last base 7, not 9"),
    list(breaks = b, last.base = rbind(lb, lb),
         message = "'last.base' lists sequence 's' more than once (rows 1 and 2)"),
    # The annotator column: ids as the sequences' are, checked within each
    # annotator, and an annotator for every scored sequence.
    list(breaks = data.frame(sequence = "s", position = c(3, 4), annotator = c("x", NA)),
         last.base = lb, message = "'breaks' column 'annotator' has NA in row 2"),
    list(breaks = transform(b, annotator = I(list("x"))), last.base = lb,
         message = "'breaks' column 'annotator' must be an atomic vector"),
    list(breaks = local({ x <- b; x$annotator <- matrix(1:2, 1); x }), last.base = lb,
         message = "'breaks' column 'annotator' must be a vector with one value per row, not a matrix of 2 columns"),
    list(breaks = data.frame(sequence = "s", position = c(3, 3), annotator = factor("x")),
         last.base = lb,
         message = "'breaks' has position 3 twice for sequence 's', annotator 'x' (rows 1 and 2)"),
    list(breaks = data.frame(sequence = "s", position = c(NA, 7), annotator = c(1, 2)),
         last.base = lb,
         message = "'breaks' has position 7 for sequence 's', annotator '2' (row 2), outside 1 to 6 (last.base 7)"),
    list(breaks = data.frame(sequence = character(), position = numeric(), annotator = character()),
         last.base = lb,
         message = "'breaks' has no row for sequence 's', which is scored: with an 'annotator' column, give each of its annotators at least one row (a row with position NA for an annotator who marked no break on it)"))
  for (f in names(entries)) {
    rows <- lapply(cases, function(k)
      list(code = bquote(entries[[.(f)]](.(k$breaks), .(k$last.base))), message = k$message,
           checks = list()))
    expect_refusals(rows, call = f)
  }
})

# The models of one model column are sorted by value (a table indexed by
# value for narrow integers): the same models, numbers and labels as
# numbering them by combination, on every kind of column.
test_that("the models of one column sorted by value are the models numbered by combination", {
  ns <- asNamespace("seamLoss")
  set.seed(5)
  pick <- function(v, n = 300) v[sample.int(length(v), n, replace = TRUE)]
  cases <- list(
    narrow.integers = pick(c(0L, 3L, 1L, 20L, -4L)),
    one.integer = rep(7L, 5),
    wide.integers = pick(c(0L, 3L, 1e9L, -1e9L)),
    extreme.integers = pick(c(-.Machine$integer.max, .Machine$integer.max, 0L)),
    integers.with.na = pick(c(1L, NA, 4L)),
    doubles = pick(c(0.1 + 0.2, 0.3, -1, 1e300, Inf, -Inf)),
    signed.zeros = c(-0, 0, 1, 0, -0),
    doubles.with.na = pick(c(NA, NaN, 2.5, 1)),
    whole.doubles = pick(c(0, 5, 2, 20)),
    text = pick(c("b", "a", "B", "10", "9", "\u00e9")),
    text.with.na = pick(c("x", NA, "y")),
    logical = pick(c(TRUE, FALSE, NA)),
    named = setNames(pick(3:1, 6), letters[1:6]),
    # Every value of a range not from 1 present (each value less the
    # lowest is its number), bare and named.
    every.value.from.zero = c(4:0, pick(0:4)),
    named.every.value.from.zero = setNames(c(2L, 0L, 1L, 1L, 0L, 2L), letters[1:6]))
  for (name in names(cases)) {
    mcols <- list(model = cases[[name]])
    got <- ns$.sorted_models(mcols)
    want <- ns$.sorted_combinations(mcols)
    expect_true(identical(got[c("models", "n", "index")], want[c("models", "n", "index")],
                          num.eq = FALSE), info = name)
    expect_identical(vapply(seq_len(got$n), got$label, ""), vapply(seq_len(want$n), want$label, ""),
                     info = name)
  }
})
