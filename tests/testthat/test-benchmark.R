# benchmarkSegmenters(): scores checked against seamLoss() and errorDetails()
# run by run, the built-in binary segmentation against its documented
# penalised choice on binarySegmentation()'s path, the seeding rule rebuilt
# by hand, failures recorded where they happen, the same results under a
# multisession plan, progress, missing packages and malformed input.

# A small data set: four sequences of 30 to 60 points, probes every other
# base in one of them, so that indices and positions differ.
bench_data <- local({
  set.seed(11)
  n <- c(a = 40L, b = 30L, c = 60L, d = 45L)
  spacing <- c(a = 1L, b = 2L, c = 1L, d = 1L)
  signal <- do.call(rbind, lapply(names(n), function(s) {
    k <- n[[s]]
    mean <- rep(c(0, 3, 0), length.out = k, each = ceiling(k / 3))
    data.frame(sequence = s, position = seq_len(k) * spacing[[s]],
               signal = mean + rnorm(k, sd = 0.5))
  }))
  breaks <- do.call(rbind, lapply(names(n), function(s) {
    k <- n[[s]]
    data.frame(sequence = s, position = c(ceiling(k / 3), 2 * ceiling(k / 3)) * spacing[[s]])
  }))
  breaks <- breaks[!(breaks$sequence == "d" & breaks$position > 30), ]
  last.base <- data.frame(sequence = names(n), last.base = n * spacing + 5L)
  # Rows in no order: the runner sorts each sequence by position.
  list(signal = signal[sample(nrow(signal)), ], breaks = breaks, last.base = last.base)
})

run_bench <- function(methods, ...) {
  d <- bench_data
  quiet_ends(benchmarkSegmenters(d$signal, d$breaks, d$last.base, methods = methods, ...))
}

# Every run's guesses, as the result stores them.
run_guesses <- function(b, method, parameter, sequence) {
  g <- b$guesses
  pos <- g$position[g$method == method & g$parameter == parameter & g$sequence == sequence]
  pos[!is.na(pos)]
}

# Removes the column that differs between runs.
without_seconds <- function(b) {
  b$scores$seconds <- NULL
  b$by.parameter$seconds <- NULL
  b$best$seconds <- NULL
  b[c("scores", "by.parameter", "best", "guesses")]
}

# Acts, until the calling test ends, as a machine without the packages pkgs.
without <- function(pkgs, env = parent.frame()) {
  local_internal(.have = function(pkg) !pkg %in% pkgs && requireNamespace(pkg, quietly = TRUE),
                 .env = env)
}

# A method that draws random numbers: a few random breaks.
random_method <- function(signal, parameter) {
  sort(sample(signal$position[-nrow(signal)], parameter))
}

test_that("every run is scored exactly as seamLoss() and errorDetails() score it", {
  d <- bench_data
  b <- run_bench(list(binseg = segmenter("binseg", c(0.5, 2)),
                      random = segmenter(random_method, 0:3)))
  expect_s3_class(b, "seamLossBenchmark")
  sc <- b$scores
  expect_named(sc, c("method", "parameter", "sequence", "n.breaks", "n.guesses",
                     "false.positive", "false.negative", "imprecision", "guess.unidentified",
                     "total", "seconds", "error"))
  expect_equal(nrow(sc), 6 * 4)
  expect_identical(sc$method, rep(c("binseg", "random"), c(8, 16)))
  expect_identical(sc$parameter, rep(c(0.5, 2, 0:3), each = 4))
  expect_identical(sc$sequence, rep(d$last.base$sequence, 6))
  expect_true(all(is.na(sc$error)))
  expect_true(all(sc$seconds >= 0))
  for (i in seq_len(nrow(sc))) {
    s <- sc$sequence[i]
    g <- run_guesses(b, sc$method[i], sc$parameter[i], s)
    br <- d$breaks$position[d$breaks$sequence == s]
    lb <- d$last.base$last.base[d$last.base$sequence == s]
    e <- errorDetails(br, g, lb)
    expect_identical(sc$total[i], seamLoss(br, g, lb))
    expect_identical(sc$n.guesses[i], length(g))
    expect_identical(sc$n.breaks[i], length(br))
    expect_identical(sc$false.positive[i], sum(e$false.positive))
    expect_identical(sc$false.negative[i], sum(e$false.negative))
    expect_equal(sc$imprecision[i], sum(e$imprecision))
    expect_identical(sc$guess.unidentified[i], sum(e$guess.unidentified))
  }
  # The random method draws exactly `parameter` guesses.
  r <- sc[sc$method == "random", ]
  expect_identical(r$n.guesses, as.integer(r$parameter))
  # The sums per setting are those of seamLossDataset() on the same guesses.
  guesses <- b$guesses
  ds <- seamLossDataset(d$breaks, guesses, d$last.base, model = c("method", "parameter"))
  bp <- b$by.parameter
  at <- match(paste(bp$method, bp$parameter), paste(ds$by.model$method, ds$by.model$parameter))
  for (j in score_cols)
    expect_identical(bp[[j]], ds$by.model[[j]][at], info = j)
  expect_identical(bp$n.sequences, rep(4L, 6))
  expect_identical(bp$n.failed, rep(0L, 6))
  expect_equal(bp$seconds, as.vector(tapply(sc$seconds, factor(paste(sc$method, sc$parameter),
                                                               unique(paste(sc$method, sc$parameter))),
                                            sum)))
  # The best row of each method is its least total.
  for (m in c("binseg", "random")) {
    rows <- bp[bp$method == m, ]
    expect_identical(b$best$total[b$best$method == m], min(rows$total))
  }
})

test_that("binseg picks the model of least rss / sigma^2 + m log(n) k on the whole path", {
  d <- bench_data
  m <- c(0, 0.5, 2, 8)
  b <- run_bench(list(binseg = segmenter("binseg", m)))
  for (s in d$last.base$sequence) {
    one <- sequence_rows(d$signal, s)
    n <- nrow(one)
    path <- binarySegmentation(one, max.breaks = Inf, costs = TRUE)
    sigma <- stats::mad(diff(one$signal)) / sqrt(2)
    for (mult in m) {
      k <- path$costs$model
      pick <- k[which.min(path$costs$cost / sigma^2 + mult * log(n) * k)]
      want <- path$guesses$position[path$guesses$model == pick]
      expect_identical(run_guesses(b, "binseg", mult, s), as.integer(want[!is.na(want)]),
                       info = sprintf("%s, m = %g", s, mult))
    }
  }
})

test_that("each run starts from the substream of its sequence and parameter", {
  d <- bench_data
  set.seed(99)
  before <- .Random.seed
  b <- run_bench(list(random = segmenter(random_method, c(2, 5, 1))), seed = 42)
  # The session's random numbers are left as they were.
  expect_identical(.Random.seed, before)
  kind <- RNGkind()
  on.exit({
    do.call(RNGkind, as.list(kind))
    assign(".Random.seed", before, envir = globalenv())
  })
  RNGkind("L'Ecuyer-CMRG")
  set.seed(42)
  stream <- .Random.seed
  for (s in d$last.base$sequence) {
    stream <- parallel::nextRNGStream(stream)
    one <- sequence_rows(d$signal, s)
    sub <- stream
    for (k in c(2, 5, 1)) {
      assign(".Random.seed", sub, envir = globalenv())
      expect_identical(run_guesses(b, "random", k, s), as.integer(random_method(one, k)))
      sub <- parallel::nextRNGSubStream(sub)
    }
  }
  do.call(RNGkind, as.list(kind))
  assign(".Random.seed", before, envir = globalenv())
  # A run's result does not depend on the other methods or on their order.
  both <- run_bench(list(binseg = "binseg", random = segmenter(random_method, c(2, 5, 1))),
                    seed = 42)
  expect_identical(both$guesses[both$guesses$method == "random", ], b$guesses,
                   ignore_attr = "row.names")
  flipped <- run_bench(list(random = segmenter(random_method, c(2, 5, 1)), binseg = "binseg"),
                       seed = 42)
  expect_identical(without_seconds(flipped)$by.parameter[c(4:8, 1:3), ],
                   without_seconds(both)$by.parameter, ignore_attr = "row.names")
  other <- run_bench(list(random = segmenter(random_method, c(2, 5, 1))), seed = 43)
  expect_false(identical(other$guesses, b$guesses))
})

test_that("a method that fails on one sequence is recorded there and the rest is scored", {
  d <- bench_data
  fails_on_b <- function(signal, parameter) {
    if (nrow(signal) == 30L) stop("no luck on this one")
    signal$position[c(10, 20)]
  }
  bad_result <- function(signal, parameter) {
    n <- nrow(signal)
    switch(parameter,
           range = if (n == 40L) c(5, 45) else 5,
           twice = if (n == 60L) c(7, 7) else 7,
           text = if (n == 45L) "seven" else 7,
           fraction = if (n == 40L) 7.5 else 7,
           na = if (n == 40L) c(7, NA) else 7)
  }
  # The faults by number, as binseg's parameters beside them are numbers.
  faults <- c("range", "twice", "text", "fraction", "na")
  b <- run_bench(list(binseg = "binseg", flaky = fails_on_b,
                      odd = segmenter(function(signal, parameter)
                        bad_result(signal, faults[parameter]), seq_along(faults))))
  sc <- b$scores
  fl <- sc[sc$method == "flaky", ]
  expect_identical(fl$error, c(NA, "no luck on this one", NA, NA))
  expect_true(all(is.na(fl[2, c("n.guesses", "false.positive", "false.negative", "imprecision",
                                "guess.unidentified", "total")])))
  expect_identical(fl$n.breaks[2], 2L)
  expect_false(anyNA(fl$total[-2]))
  od <- sc[sc$method == "odd", ]
  failed <- !is.na(od$error)
  expect_identical(od$sequence[failed], c("a", "c", "d", "a", "a"))
  expect_match(od$error[failed][1], "position 45, outside 1 to 44 \\(last.base 45\\)")
  expect_match(od$error[failed][2], "position 7 twice")
  expect_match(od$error[failed][3], "not guesses that asGuesses\\(\\) reads")
  expect_match(od$error[failed][4], "7.5, which is not a whole number")
  expect_match(od$error[failed][5], "holds NA")
  # binseg runs everywhere; the failed runs are left out of the sums and
  # counted, not scored as having no guesses.
  expect_true(all(is.na(sc$error[sc$method == "binseg"])))
  bp <- b$by.parameter
  expect_identical(bp$n.failed[bp$method == "flaky"], 1L)
  expect_identical(bp$n.sequences[bp$method == "flaky"], 3L)
  expect_identical(bp$n.failed[bp$method == "odd"], rep(1L, 5))
  ok <- sc[is.na(sc$error), ]
  for (m in unique(bp$method)) for (p in bp$parameter[bp$method == m]) {
    rows <- ok[ok$method == m & ok$parameter %in% p, ]
    at <- bp$method == m & bp$parameter %in% p
    expect_equal(bp$total[at], sum(rows$total))
    expect_identical(bp$n.breaks[at], sum(rows$n.breaks))
  }
  expect_false(any(b$guesses$method == "flaky" & b$guesses$sequence == "b"))
  # A method that fails everywhere has no best row, and print says so.
  never <- function(signal, parameter) stop("never")
  b2 <- run_bench(list(binseg = "binseg", never = segmenter(never, 1:2)))
  expect_identical(b2$best$method, "binseg")
  expect_true(all(is.na(b2$by.parameter$total[b2$by.parameter$method == "never"])))
  expect_output(print(b2), "Failed on every sequence at every parameter, so not shown: never")
  expect_output(print(b2), "Failed runs: 8; the first:")
})

test_that("the least-error parameter is chosen among those with the fewest failures", {
  # Parameter 1 errs less where it runs but fails on one sequence.
  m <- function(signal, parameter) {
    if (parameter == 1 && nrow(signal) == 60L) stop("fails")
    if (parameter == 1) integer() else signal$position[seq_len(parameter)]
  }
  b <- run_bench(list(m = segmenter(m, c(1, 3, 2))))
  bp <- b$by.parameter
  expect_true(bp$total[1] < min(bp$total[2:3]))
  expect_identical(b$best$parameter, bp$parameter[2:3][which.min(bp$total[2:3])])
})

test_that("results are the same under plan(multisession) and with progress, one step per task", {
  skip_if_not_installed("future")
  skip_if_not_installed("progressr")
  d <- bench_data
  # A helper of the caller's environment, which the workers must get too.
  pick_some <- function(signal, k) sort(sample(signal$position[-nrow(signal)], k))
  methods <- list(binseg = "binseg", random = segmenter(function(signal, parameter)
    pick_some(signal, parameter), 1:3))
  old.plan <- future::plan("list")
  on.exit(future::plan(old.plan), add = TRUE)
  old.opt <- options(progressr.enable = TRUE)
  on.exit(options(old.opt), add = TRUE)
  count <- function(expr) {
    n <- 0
    labels <- character()
    withCallingHandlers(expr, progression = function(p) {
      if (identical(p$type, "update")) {
        n <<- n + p$amount
        labels <<- c(labels, p$message)
      }
    })
    list(n = n, labels = labels)
  }
  future::plan(future::sequential)
  p1 <- count(seq1 <- run_bench(methods))
  future::plan(future::multisession, workers = 2)
  p2 <- count(multi <- run_bench(methods, chunk.size = 3))
  expect_identical(without_seconds(multi), without_seconds(seq1))
  expect_true(multi$run$parallel)
  expect_identical(multi$run$plan, "multisession")
  expect_identical(multi$run$workers, 2)
  # Eight tasks (four sequences x two methods), each one step.
  expect_identical(seq1$run$n.tasks, 8L)
  expect_identical(p1$n, 8)
  expect_identical(p2$n, 8)
  expect_setequal(p2$labels, paste(rep(c("binseg", "random"), 4), "on",
                                   rep(c("a", "b", "c", "d"), each = 2)))
})

test_that("without future it runs sequentially, says so once, and gives the same results", {
  methods <- list(random = segmenter(random_method, 1:2))
  with.future <- if (requireNamespace("future", quietly = TRUE)) run_bench(methods)
  without(c("future", "progressr"))
  state <- get(".runner_state", envir = asNamespace("seamLoss"))
  said <- state$said.sequential
  on.exit(state$said.sequential <- said, add = TRUE)
  state$said.sequential <- FALSE
  expect_message(alone <- run_bench(methods), class = "seamLoss_sequential")
  expect_message(run_bench(methods), NA)
  expect_false(alone$run$parallel)
  if (!is.null(with.future)) expect_identical(without_seconds(alone), without_seconds(with.future))
  # Without progressr there is no progress, and nothing fails.
  n <- 0
  withCallingHandlers(run_bench(methods), progression = function(p) n <<- n + 1)
  expect_identical(n, 0)
})

test_that("built-in methods whose package is missing are left out with a message", {
  without(c("DNAcopy", "changepoint"))
  msgs <- character()
  b <- withCallingHandlers(run_bench(c("binseg", "DNAcopy", "PELT")),
                           seamLoss_method_skipped = function(m) {
                             msgs <<- c(msgs, conditionMessage(m))
                             invokeRestart("muffleMessage")
                           })
  expect_length(msgs, 2)
  expect_match(msgs[1], "DNAcopy is not installed, so the built-in method 'DNAcopy' is left out")
  expect_match(msgs[2], "changepoint is not installed, so the built-in method 'PELT' is left out")
  expect_identical(unique(b$scores$method), "binseg")
  expect_refusal(suppressMessages(run_bench("PELT")), "no method is left to run")
})

test_that("the built-in DNAcopy and PELT methods give positions of the signal", {
  skip_if_not_installed("DNAcopy")
  skip_if_not_installed("changepoint")
  d <- bench_data
  b <- run_bench(list(DNAcopy = segmenter("DNAcopy", c(0, 1)), PELT = segmenter("PELT", 2)))
  expect_true(all(is.na(b$scores$error)))
  # Sequence b has probes at even bases only.
  g <- b$guesses[b$guesses$sequence == "b" & !is.na(b$guesses$position), ]
  expect_gt(nrow(g), 0)
  expect_true(all(g$position %% 2 == 0))
  # Seeded: DNAcopy's permutations give the same result twice.
  again <- run_bench(list(DNAcopy = segmenter("DNAcopy", c(0, 1)), PELT = segmenter("PELT", 2)))
  expect_identical(without_seconds(again), without_seconds(b))
  # PELT by hand on sequence b.
  one <- sequence_rows(d$signal, "b")
  z <- one$signal / (stats::mad(diff(one$signal)) / sqrt(2))
  fit <- changepoint::cpt.mean(z, method = "PELT", penalty = "Manual", pen.value = 2 * log(30))
  expect_identical(run_guesses(b, "PELT", 2, "b"), one$position[changepoint::cpts(fit)])
})

test_that("the built-in DNAcopy method's breaks are the loc.end of a fit made by hand", {
  # Each break is the map location of the last probe before it (loc.end),
  # not the first probe after it (the next segment's loc.start): on
  # sequence b, whose probes lie at even bases, the two differ by 2.
  skip_if_not_installed("DNAcopy")
  d <- bench_data
  parameters <- c(0, 1)
  b <- run_bench(list(DNAcopy = segmenter("DNAcopy", parameters)), seed = 7)
  expect_true(all(is.na(b$scores$error)))
  CNA <- getExportedValue("DNAcopy", "CNA")
  segment <- getExportedValue("DNAcopy", "segment")
  before <- if (exists(".Random.seed", globalenv())) .Random.seed
  kind <- RNGkind()
  on.exit({
    do.call(RNGkind, as.list(kind))
    if (is.null(before)) rm(".Random.seed", envir = globalenv())
    else assign(".Random.seed", before, envir = globalenv())
  })
  # DNAcopy draws permutations: each fit by hand starts from its run's
  # substream, as the runner documents them.
  RNGkind("L'Ecuyer-CMRG")
  set.seed(7)
  stream <- .Random.seed
  n.breaks <- 0L
  for (s in d$last.base$sequence) {
    stream <- parallel::nextRNGStream(stream)
    one <- sequence_rows(d$signal, s)
    sub <- stream
    for (k in parameters) {
      assign(".Random.seed", sub, envir = globalenv())
      cna <- CNA(one$signal, rep(1L, nrow(one)), one$position, data.type = "logratio",
                 sampleid = "s")
      fit <- if (k == 0) segment(cna, verbose = 0)
             else segment(cna, verbose = 0, undo.splits = "sdundo", undo.SD = k)
      hand <- as.integer(utils::head(fit$output$loc.end, -1L))
      expect_identical(run_guesses(b, "DNAcopy", k, s), hand, info = paste(s, k))
      n.breaks <- n.breaks + length(hand)
      sub <- parallel::nextRNGSubStream(sub)
    }
  }
  expect_gt(n.breaks, 0L)
  expect_gt(length(run_guesses(b, "DNAcopy", 0, "b")), 0L)
})

test_that("fits returned by a method are read by asGuesses(), indices mapped to positions", {
  skip_if_not_installed("changepoint")
  d <- bench_data
  cpt_method <- function(signal, parameter)
    changepoint::cpt.mean(signal$signal, method = "BinSeg", Q = parameter, penalty = "None")
  frame_method <- function(signal, parameter) data.frame(position = signal$position[parameter])
  b <- run_bench(list(cpt = segmenter(cpt_method, 2), frame = segmenter(frame_method, 3)))
  expect_true(all(is.na(b$scores$error)))
  one <- sequence_rows(d$signal, "b")
  fit <- cpt_method(one, 2)
  expect_identical(run_guesses(b, "cpt", 2, "b"), one$position[changepoint::cpts(fit)])
  expect_identical(run_guesses(b, "frame", 3, "b"), 6L)
})

test_that("print, summary and the three plots", {
  b <- run_bench(list(binseg = segmenter("binseg", c(1, 4)), k = segmenter(
    function(signal, parameter) signal$position[seq_len(parameter)], 0:2)))
  expect_output(print(b), "seamLoss benchmark: 2 methods x 4 sequences, 5 settings, 20 runs")
  expect_output(print(b), "Each method at its least-error parameter")
  s <- summary(b)
  expect_s3_class(s, "summary.seamLossBenchmark")
  expect_identical(s$times$method, c("binseg", "k"))
  expect_identical(s$times$n.runs, c(8L, 12L))
  expect_equal(s$times$seconds, c(sum(b$scores$seconds[1:8]), sum(b$scores$seconds[9:20])))
  expect_identical(nrow(s$failed), 0L)
  with_null_device({
    expect_identical(plot(b), b$best)
    drawn <- plot(b, "parameters", main = "all")
    expect_identical(nrow(drawn), 5L)
    expect_identical(plot(b, "time")$method, c("binseg", "k"))
    expect_refusal(plot(b, "nope"), "'what' must be one of")
    expect_output(print(segmenter("binseg")), "built-in method \"binseg\", 5 parameter values")
    # A method without parameters is one labelled value; values keep the
    # order given.
    b <- run_bench(list(binseg = segmenter("binseg", c(4, 1)),
                        fixed = function(signal, parameter) signal$position[2L]))
    drawn <- plot(b, "parameters")
    expect_identical(drawn$parameter, c(4, 1, NA))
  })
})

test_that("malformed methods and inputs are refused before anything runs", {
  d <- bench_data
  f <- function(signal, parameter) integer()
  # benchmarkSegmenters() on good input but for the arguments given.
  run <- function(...) {
    args <- list(signal = d$signal, breaks = d$breaks, last.base = d$last.base,
                 methods = list(f = segmenter(f)))
    args[names(list(...))] <- list(...)
    do.call("benchmarkSegmenters", args)
  }
  cases <- list(
    refusal(run(methods = "nope"), "one of 'binseg', 'DNAcopy', 'PELT'; not 'nope'"),
    refusal(run(methods = character()), "at least one method"),
    refusal(run(methods = list()), "'methods' is empty"),
    refusal(run(methods = segmenter(f)), "a single segmenter"),
    refusal(run(methods = f), "not a function"),
    refusal(run(methods = list(f)), "method 1 of 'methods' has no name"),
    refusal(run(methods = list(a = "binseg", a = "binseg")), "two methods named 'a'"),
    refusal(run(methods = list(a = 3)), "method 'a' of 'methods' must be the name of a built-in"),
    refusal(run(methods = list(a = NULL)), "method 'a' of 'methods' must be.*not NULL"),
    refusal(run(methods = list(a = function(x) 1)), "must take two arguments.*only 'x'"),
    refusal(run(methods = list(a = list(fun = f, params = 1))), "elements 'fun' and 'parameters', not 'params'"),
    refusal(run(methods = list(a = list(fun = f, parameters = c(1, 1)))), "hold the value 1 twice"),
    refusal(run(methods = list(a = list(fun = f, parameters = numeric()))), "are empty"),
    refusal(run(methods = list(a = list(fun = f, parameters = c(1, NA)))), "NA stands alone"),
    refusal(run(methods = list(a = list(fun = f, parameters = list(1, 2)))), "must be a vector of numbers"),
    refusal(run(methods = list(a = list(fun = f, parameters = c(1, Inf)))), "must be finite numbers"),
    refusal(run(signal = as.list(d$signal)), "'signal' must be a data frame"),
    refusal(run(signal = d$signal[c("sequence", "position")]), "missing: 'signal'"),
    refusal(run(signal = transform(d$signal, signal = as.character(signal))), "'signal' column 'signal' must be finite numbers without NA, not a character vector"),
    refusal(run(signal = transform(d$signal, position = position + 0.5)), "whole numbers"),
    refusal(run(signal = rbind(d$signal, data.frame(sequence = "z", position = 1, signal = 0))),
            "rows for sequence 'z'.*no last base"),
    refusal(run(signal = d$signal[d$signal$sequence != "c", ]), "sequence 'c' of 'last.base' has no rows in 'signal'"),
    refusal(run(signal = rbind(d$signal, d$signal[1, ])), "twice for sequence"),
    refusal(run(signal = rbind(d$signal, data.frame(sequence = "a", position = 46, signal = 0))),
            "position 46 for sequence 'a'.*outside 1 to its last base 45"),
    refusal(run(breaks = rbind(d$breaks, data.frame(sequence = "a", position = 45))), "'breaks' has position 45"),
    refusal(run(last.base = 3), "'last.base' must be a data frame"),
    refusal(run(seed = 1.5), "'seed' must be a single whole number"),
    refusal(run(seed = NA), "'seed' must be a single whole number"),
    refusal(run(chunk.size = 0), "'chunk.size' must be NULL or a single whole number"),
    refusal(run(signal = local({ s <- d$signal; s$extra <- cbind(s$position, 1); s })),
            "'signal' column 'extra' must be a vector with one value per row, not a matrix of 2 columns"),
    # One column holds every method's parameters: their types must agree
    # (NA alone, a method without parameters, goes with any).
    refusal(run(methods = list(a = "binseg", b = list(fun = f, parameters = c("x", "y")))),
            "method 'a' has numbers, method 'b' text; .* turn them all into text"),
    refusal(run(methods = list(b = list(fun = f, parameters = TRUE), a = segmenter("binseg", 1))),
            "method 'b' has logical values, method 'a' numbers; .* turn them all into numbers"),
    # A built-in's parameters changed after segmenter() checked them.
    refusal(run(methods = list(b = local({ s <- segmenter("binseg"); s$parameters <- c(1, -2); s }))),
            "the parameters of method 'b' of 'methods', the built-in method \"binseg\", are penalty multipliers, numbers of 0 or more; not -2"),
    refusal(run(methods = list(b = list(fun = "PELT", parameters = "1"))),
            "the built-in method \"PELT\", are penalty multipliers, numbers of 0 or more; not \"1\""),
    refusal(run(timeout = 0), "^'timeout' must be a single positive number of seconds, or Inf for no limit, not 0$"),
    refusal(run(timeout = NA), "'timeout' must be .*, not NA$"),
    refusal(run(timeout = -Inf), "'timeout' must be .*, not -Inf$"),
    refusal(run(timeout = "1"), "'timeout' must be .*, not a character vector$"),
    refusal(run(timeout = c(1, 2)), "'timeout' must be .*, not a vector of length 2$")
  )
  # Messages are patterns here, and raised as the user's call.
  expect_refusals(cases, call = "benchmarkSegmenters", fixed = FALSE)
  expect_refusals(list(
    refusal(segmenter(1), "'fun' must be a function"),
    refusal(segmenter("nope"), "not 'nope'"),
    # Built-in methods take numbers of 0 or more, refused here rather than
    # in every run.
    refusal(segmenter("binseg", c(1, -1)),
            "the parameters of 'fun', the built-in method \"binseg\", are penalty multipliers, numbers of 0 or more; not -1"),
    refusal(segmenter("DNAcopy", "a"),
            "the built-in method \"DNAcopy\", are values of undo.SD (0: undo no split), numbers of 0 or more; not \"a\""),
    refusal(segmenter("PELT", NA), "the built-in method \"PELT\", are penalty multipliers, numbers of 0 or more; not NA"),
    refusal(segmenter("binseg", TRUE), "numbers of 0 or more; not TRUE")), call = "segmenter")
})

test_that("binseg chooses the first implementation's model, on its whole bounded path", {
  set.seed(22)
  for (r in 1:150) {
    n <- sample(c(1:4, 10L, 40L, 150L, 400L), 1L)
    y <- random_binseg_signal(n)
    sig <- data.frame(position = seq_len(n) * 3L, signal = y)
    for (p in c(0, 0.5, 1, 2, 4, 8))
      expect_identical(seamLoss:::.binseg_method(sig, p), sig$position[reference_binseg_method(y, p)],
                       info = sprintf("run %d, n = %d, parameter %g", r, n, p))
  }
})
