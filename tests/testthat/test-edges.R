# Least errors at the end of what was tried: the benchmark's grid ends, the
# penalty at 0 and a data set's largest model; and every printed table of
# scores shows every component of its total.

# One sequence of 100 bases with a true break at 50 (its region is the whole
# sequence) and one of 60 without breaks (the methods tell them apart by
# their length). A method that guesses 50 and then, on
# "one", `extra[[parameter]]` further guesses (each a false positive), and
# on "none" `stray` guesses (each unidentified): its total at a parameter
# is known in advance.
edge_data <- local({
  signal <- rbind(data.frame(sequence = "one", position = 1:100, signal = rep(0:1, each = 50)),
                  data.frame(sequence = "none", position = 1:60, signal = 0))
  list(signal = signal, breaks = data.frame(sequence = "one", position = 50L),
       last.base = c(one = 101, none = 61))
})

lookup_method <- function(extra, stray = 0) {
  force(extra)
  force(stray)
  function(signal, parameter) {
    if (nrow(signal) == 60L) return(seq_len(stray))
    k <- extra[[match(parameter, as.numeric(names(extra)))]]
    c(50L, 50L + seq_len(k))
  }
}

edge_bench <- function(methods, ...) {
  d <- edge_data
  benchmarkSegmenters(d$signal, d$breaks, d$last.base, methods = methods, ...)
}

test_that("an end of a grid that reaches the least error is warned of, listed and printed", {
  # Each row: the method's extra guesses by parameter value (in the order of
  # its grid), and the ends expected.
  cases <- list(
    list(extra = c("1" = 3, "2" = 2, "4" = 1), end = "highest", at = 4),
    list(extra = c("1" = 1, "2" = 2, "4" = 3), end = "lowest", at = 1),
    list(extra = c("1" = 2, "2" = 1, "4" = 2), end = character(), at = numeric()),
    # The best is the value given first among ties, inside the grid; the
    # highest end ties with it.
    list(extra = c("1" = 2, "2" = 1, "4" = 1), end = "highest", at = 4),
    # The grid in no order: its ends are its smallest and largest values.
    list(extra = c("8" = 1, "2" = 2, "4" = 3), end = "highest", at = 8),
    list(extra = c("4" = 2, "1" = 1, "2" = 3), end = "lowest", at = 1),
    # Flat: both ends reach the least total.
    list(extra = c("1" = 1, "2" = 1), end = c("lowest", "highest"), at = c(1, 2)),
    # One value is no grid.
    list(extra = c("3" = 1), end = character(), at = numeric()))
  for (i in seq_along(cases)) {
    k <- cases[[i]]
    info <- sprintf("case %d", i)
    grid <- as.numeric(names(k$extra))
    methods <- list(m = segmenter(lookup_method(k$extra), grid))
    w <- NULL
    b <- withCallingHandlers(edge_bench(methods),
                             seamLoss_grid_edge = function(c) {
                               w <<- c
                               invokeRestart("muffleWarning")
                             })
    expect_identical(b$by.parameter$total, as.double(k$extra), info = info)
    expect_identical(b$grid.edge$end, k$end, info = info)
    expect_identical(b$grid.edge$parameter, k$at, info = info)
    expect_identical(b$grid.edge$best, rep(b$best$parameter, length(k$end)), info = info)
    if (length(k$end)) {
      expect_s3_class(w, c("seamLoss_grid_edge", "warning"))
      expect_identical(w$edges, b$grid.edge, info = info)
      expect_identical(deparse(conditionCall(w)[[1L]]), "benchmarkSegmenters", info = info)
      for (j in seq_along(k$end))
        expect_match(conditionMessage(w), sprintf("m at %s, the %s value of its grid (extend it %s %s)",
                                                  k$at[j], k$end[j],
                                                  if (k$end[j] == "lowest") "below" else "above",
                                                  k$at[j]), fixed = TRUE, info = info)
      out <- capture.output(print(b))
      expect_true(any(grepl(sprintf("^ +m +%s ! ", format(b$best$parameter)), out)), info = info)
      expect_true(any(grepl("! Least error at an end of the grid", out, fixed = TRUE)), info = info)
      expect_identical(summary(b)$grid.edge, b$grid.edge, info = info)
    } else {
      expect_null(w)
      expect_false(any(grepl("!", capture.output(print(b)), fixed = TRUE)), info = info)
    }
  }
})

test_that("grid ends that cannot do better are not reported, and one warning names every method", {
  # A least total of 0 cannot be beaten; a text grid has no ends; a
  # parameter value that fails everywhere is not ranked, so the grid ends at
  # the values that ran.
  fails.at.8 <- function(signal, parameter) {
    if (parameter == 8) stop("no")
    lookup_method(c("1" = 3, "2" = 2, "4" = 1))(signal, parameter)
  }
  text <- function(signal, parameter) lookup_method(c("1" = 1, "2" = 2))(signal, match(parameter, c("a", "b")))
  methods <- list(zero = segmenter(lookup_method(c("1" = 1, "2" = 0)), c(1, 2)),
                  ranked = segmenter(fails.at.8, c(1, 2, 4, 8)),
                  up = segmenter(lookup_method(c("1" = 2, "2" = 1)), c(1, 2)))
  w <- list()
  b <- withCallingHandlers(edge_bench(methods), seamLoss_grid_edge = function(c) {
    w[[length(w) + 1L]] <<- c
    invokeRestart("muffleWarning")
  })
  expect_length(w, 1L)
  expect_identical(b$grid.edge$method, c("ranked", "up"))
  expect_identical(b$grid.edge$parameter, c(4, 2))
  expect_match(conditionMessage(w[[1L]]), "the least error of 2 methods lies at an end of their grid")
  # Text parameters (benchmarked apart: the methods of one run share a type).
  words <- expect_no_warning(edge_bench(list(text = segmenter(text, c("a", "b")))))
  expect_identical(nrow(words$grid.edge), 0L)
  # The lowest end of a built-in method's grid at 0, the lowest value it
  # takes, cannot be extended; a user's method at 0 can.
  by.parameter <- data.frame(method = "d", parameter = c(0, 1), n.sequences = 2L, n.failed = 0L,
                             total = c(1, 2))
  best <- by.parameter[1, ]
  edges <- seamLoss:::.grid_edges
  expect_identical(nrow(edges(by.parameter, list(d = segmenter("DNAcopy", c(0, 1))), best)), 0L)
  expect_identical(edges(by.parameter, list(d = segmenter(function(s, p) NULL, c(0, 1))), best)$end,
                   "lowest")
  # Drawn, the marked panels raise nothing.
  expect_silent(with_null_device(plot(b, "parameters")))
})

test_that("penaltyError() and penaltyCrossValidation() warn when the least error is at penalty 0", {
  # Sequences s and t: models of 0, 1, 2 guesses at costs 4, 1, 0, so the
  # largest is selected below a penalty of 1, the middle one up to 3.
  path <- function(fp, fn, imp) {
    n <- c(s = 3, t = 3)
    list(costs = data.frame(sequence = rep(c("s", "t"), each = 3), model = rep(0:2, 2),
                            cost = rep(c(4, 1, 0), 2)),
         scores = data.frame(sequence = rep(c("s", "t"), each = 3), model = rep(0:2, 2),
                             n.breaks = 2L, n.guesses = rep(0:2, 2),
                             false.positive = rep(fp, 2), false.negative = rep(fn, 2),
                             imprecision = rep(imp, 2), guess.unidentified = 0,
                             total = rep(fp + fn + imp, 2)))
  }
  # The largest model has least error: a path that stops too soon.
  short <- path(c(0, 0, 0), c(2, 1, 0), c(0, 0, 0.5))
  w <- expect_warning(e <- penaltyError(short$costs, short$scores), class = "seamLoss_path_edge")
  expect_identical(e$min.penalty[e$least.error], 0)
  expect_identical(w$rows, which(e$least.error))
  expect_match(conditionMessage(w), "the path of models may be too short")
  expect_identical(deparse(conditionCall(w)[[1L]]), "penaltyError")
  expect_true(any(grepl("! The least error is at penalty 0", capture.output(print(e)), fixed = TRUE)))
  expect_warning(penaltyCrossValidation(short$costs, short$scores, folds = 2),
                 class = "seamLoss_path_edge")
  # With methods, the warning names those whose least error is at 0.
  fine <- path(c(0, 0, 1), c(2, 0, 0), c(0, 0, 0))
  both.costs <- rbind(transform(short$costs, method = "short"), transform(fine$costs, method = "fine"))
  both.scores <- rbind(transform(short$scores, method = "short"),
                       transform(fine$scores, method = "fine"))
  w <- expect_warning(penaltyError(both.costs, both.scores), class = "seamLoss_path_edge")
  expect_match(conditionMessage(w), "the least error of method 'short' is at penalty 0", fixed = TRUE)
  # The least error inside the path: no warning, and no mark.
  e <- expect_no_warning(penaltyError(fine$costs, fine$scores))
  expect_identical(e$min.penalty[e$least.error], 1)
  expect_false(any(grepl("!", capture.output(print(e)), fixed = TRUE)))
  # A least total of 0 at penalty 0 cannot be beaten.
  zero <- path(c(0, 0, 0), c(2, 1, 0), c(0, 0, 0))
  expect_no_warning(penaltyError(zero$costs, zero$scores))
})

test_that("a data set's print says when the largest model of a path has least error", {
  p <- simulatedProfiles
  short <- seamLossDataset(p$breaks, binarySegmentation(p$signal, max.breaks = 1), p$last.base)
  long <- seamLossDataset(p$breaks, binarySegmentation(p$signal, max.breaks = 6), p$last.base)
  expect_true(summary(short)$path.edge)
  expect_false(summary(long)$path.edge)
  expect_true(any(grepl("^! The least-error model has the most guesses", capture.output(print(short)))))
  expect_false(any(grepl("!", capture.output(print(long)), fixed = TRUE)))
  # Models that are no path (two model columns) are not judged.
  g <- binarySegmentation(p$signal, max.breaks = 1)
  g$method <- "binseg"
  two <- seamLossDataset(p$breaks, g, p$last.base, model = c("method", "model"))
  expect_false(summary(two)$path.edge)
  # Models of one size are no path, however many: two models of one guess
  # each, the better at the largest size, are not judged.
  same <- seamLossDataset(data.frame(sequence = "a", position = 50),
                          data.frame(sequence = "a", model = c(1, 2), position = c(40, 45)),
                          c(a = 100))
  expect_false(summary(same)$path.edge)
  # With the rates added, the models and the sequences each is best on are
  # the same, and the rates are no model columns.
  s <- summary(long)
  r <- summary(detectionRates(long))
  expect_identical(r$models, s$models)
  expect_identical(r$best, detectionRates(long)$by.model[which.min(long$by.model$total), ])
  expect_identical(s$models$n.best, c(2L, 2L, 2L, 1L, 0L, 1L, 0L))
  out <- capture.output(print(detectionRates(long)))
  expect_true(any(grepl("Least error over the data set: model '1', total", out, fixed = TRUE)))
})

test_that("every print shows the components that add up to each printed total", {
  p <- simulatedProfiles
  # A run whose best has every component: false positives and imprecision
  # on "one", unidentified guesses on "none".
  b <- quiet_ends(edge_bench(list(m = segmenter(lookup_method(c("1" = 3, "2" = 2), stray = 16),
                                                c(1, 2)),
                                  binseg = "binseg")))
  expect_gt(b$best$guess.unidentified[1], 0)
  benchmark.names <- c("false.pos", "false.neg", "imprecision", "unidentified")
  expect_components_add_up(capture.output(print(b)), benchmark.names, "print(benchmark)")
  expect_components_add_up(capture.output(print(summary(b))), benchmark.names,
                           "print(summary(benchmark))")
  path <- binarySegmentation(p$signal, max.breaks = 6, costs = TRUE)
  ds <- seamLossDataset(p$breaks, path$guesses, p$last.base)
  expect_components_add_up(capture.output(print(ds)), benchmark.names, "print(dataset)")
  expect_components_add_up(capture.output(print(summary(ds))), benchmark.names,
                           "print(summary(dataset))")
  e <- penaltyError(path$costs, ds)
  penalty.names <- benchmark.names
  for (n in c(10, Inf, 0))
    expect_components_add_up(capture.output(print(e, n = n)), penalty.names,
                             sprintf("print(penaltyError(), n = %s)", n))
  # The check itself fails on a table that leaves a component out.
  lines <- capture.output(print(data.frame(false.pos = 1, false.neg = 0, imprecision = 0,
                                           total = 17), row.names = FALSE))
  expect_false(all(vapply(printed_tables(lines), function(t) "unidentified" %in% names(t), NA)))
  res <- expect_failure(expect_components_add_up(lines, benchmark.names, "a table without unidentified"))
})

test_that("penaltyError()'s print: the least error first, then the first rows, and it stays a data frame", {
  p <- simulatedProfiles
  path <- binarySegmentation(p$signal, max.breaks = 6, costs = TRUE)
  e <- penaltyError(path$costs, seamLossDataset(p$breaks, path$guesses, p$last.base))
  expect_s3_class(e, c("seamLossPenaltyError", "data.frame"), exact = TRUE)
  expect_true(is.data.frame(e))
  expect_identical(class(as.data.frame(e)), "data.frame")
  out <- capture.output(print(e))
  expect_match(out[1], sprintf("Error of every penalty: %d intervals of penalties from 0 to Inf",
                               nrow(e)), fixed = TRUE)
  expect_identical(out[2], "Least error:")
  least <- which(e$least.error)
  expect_match(out[4], sprintf("[%s, %s)", format(e$min.penalty[least], digits = 3),
                               format(e$max.penalty[least], digits = 3)), fixed = TRUE)
  # Ends that three digits would not tell apart get more.
  close <- e[e$min.penalty > 1.13 & e$min.penalty < 1.14, ]
  expect_match(capture.output(print(close))[4], "[1.137, 1.144)", fixed = TRUE)
  expect_match(out[length(out)], sprintf("... and %d more intervals", nrow(e) - 10L), fixed = TRUE)
  expect_length(printed_tables(out), 2L)
  expect_identical(nrow(printed_tables(out)[[2L]]), 10L)
  all <- printed_tables(capture.output(print(e, n = Inf)))
  expect_identical(nrow(all[[2L]]), nrow(e))
  expect_identical(as.numeric(all[[2L]]$n.guesses), as.numeric(e$n.guesses))
  expect_identical(all[[2L]]$penalties[least], all[[1L]]$penalties)
  expect_identical(as.numeric(all[[2L]]$total[least]), as.numeric(all[[1L]]$total))
  # Rows keep the class; a selection of columns is a plain data frame, and
  # prints as one.
  expect_s3_class(e[e$least.error, ], "seamLossPenaltyError")
  expect_identical(class(e[c("min.penalty", "total")]), "data.frame")
  expect_identical(class(e[, c("min.penalty", "total")]), "data.frame")
  expect_identical(e[, "total"], e$total)
  expect_identical(capture.output(print(e[1:3, c("min.penalty", "total")])),
                   capture.output(print(as.data.frame(e)[1:3, c("min.penalty", "total")])))
  small <- e[1:4, ]
  shown <- printed_tables(capture.output(print(small)))
  expect_length(shown, 1L)
  expect_identical(nrow(shown[[1L]]), 4L)
  expect_refusal(print(e, n = -1), "'n' must be a single number of 0 or more", call = "print")
})
