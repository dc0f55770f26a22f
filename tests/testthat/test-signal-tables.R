# Signal tables as arrays give them: positions below 1, values missing or
# infinite, probes at one map position. Refused alike by every reader of a
# signal table, or mended when asked.

# The mending, written out the long way: the finite rows, and for each
# (sequence, position) the first row with the mean of the signal of all.
brute_mend <- function(sig) {
  ok <- sig[is.finite(sig$signal), ]
  key <- paste(ok$sequence, ok$position, sep = "\r")
  first <- !duplicated(key)
  out <- ok[first, ]
  out$signal <- vapply(key[first], function(k) mean(ok$signal[key == k]), 0, USE.NAMES = FALSE)
  rownames(out) <- NULL
  out
}

# A messy table: a few sequences, probes at repeated positions, some values
# NA, NaN or infinite.
random_messy_signal <- function() {
  seqs <- sprintf("chr%d", seq_len(sample(1:3, 1L)))
  n <- sample(c(5L, 20L, 60L), length(seqs), replace = TRUE)
  sig <- do.call(rbind, lapply(seq_along(seqs), function(i) {
    data.frame(sequence = seqs[i], position = sample(1:(2L * n[i]), n[i], replace = TRUE),
               signal = rnorm(n[i], rep(c(0, 2), length.out = n[i])), probe = seq_len(n[i]))
  }))
  bad <- sample(nrow(sig), sample(0:3, 1L))
  sig$signal[bad] <- sample(c(NA, NaN, Inf, -Inf), length(bad), replace = TRUE)
  sig
}

test_that("mend = TRUE drops values that are not finite and averages repeated positions", {
  set.seed(33)
  for (r in 1:60) {
    raw <- random_messy_signal()
    clean <- brute_mend(raw)
    if (!nrow(clean)) next
    changed <- nrow(raw) != nrow(clean)
    run <- function() binarySegmentation(raw, 4, costs = TRUE, mend = TRUE)
    msg <- if (changed) expect_message(got <- run(), class = "seamLoss_signal_mended")
           else expect_silent(got <- run())
    expect_identical(got, binarySegmentation(clean, 4, costs = TRUE), info = sprintf("table %d", r))
    if (changed) {
      expect_identical(msg$n.rows, nrow(clean))
      expect_identical(msg$n.dropped, sum(!is.finite(raw$signal)))
      fin <- raw[is.finite(raw$signal), ]
      dup <- duplicated(fin[c("sequence", "position")]) |
        duplicated(fin[c("sequence", "position")], fromLast = TRUE)
      expect_identical(msg$n.averaged, sum(dup))
    }
    guesses <- binarySegmentation(clean, 3)
    expect_identical(suppressMessages(segmentationCosts(guesses, raw, mend = TRUE)),
                     segmentationCosts(guesses, clean))
    # The probes the methods saw; without a signal column, each position once.
    expect_identical(suppressMessages(probeIndices(raw, guesses = guesses, mend = TRUE)),
                     probeIndices(clean, guesses = guesses))
    bare <- raw[c("sequence", "position")]
    expect_identical(suppressMessages(probeIndices(bare, mend = TRUE)),
                     probeIndices(bare[!duplicated(bare), ]))
  }
})

test_that("the benchmark runs every method on the mended signal, or refuses the messy one", {
  set.seed(8)
  raw <- data.frame(sequence = rep(c("a", "b"), each = 40), position = rep(1:40, 2),
                    signal = c(rnorm(20), rnorm(20, 3), rnorm(40)))
  raw <- rbind(raw, data.frame(sequence = "a", position = c(5, 25), signal = c(0.5, 2.5)))
  raw$signal[c(3, 50)] <- c(NA, -Inf)
  truth <- data.frame(sequence = "a", position = 20)
  lb <- c(a = 40, b = 40)
  ran <- 0L
  counting <- function(signal, parameter) {
    ran <<- ran + 1L
    integer()
  }
  methods <- list(binseg = "binseg", none = counting)
  expect_refusal(benchmarkSegmenters(raw, truth, lb, methods = methods),
                 "'signal' column 'signal' must be finite numbers without NA: 2 rows are not (1 NA or NaN and 1 infinite: rows 3 and 50); drop those rows, or set mend = TRUE",
                 class = c("seamLoss_signal_error", "seamLoss_error"), call = "benchmarkSegmenters",
                 fields = list(rows = c(3L, 50L)))
  expect_identical(ran, 0L)
  m <- expect_message(got <- benchmarkSegmenters(raw, truth, lb, methods = methods, mend = TRUE),
                      "left out 2 rows whose signal is not finite (1 NA or NaN, 1 infinite); averaged 4 rows at 2 positions",
                      fixed = TRUE, class = "seamLoss_signal_mended")
  want <- benchmarkSegmenters(brute_mend(raw), truth, lb, methods = methods)
  drop_time <- function(d) d[setdiff(names(d), "seconds")]
  expect_identical(drop_time(got$scores), drop_time(want$scores))
  expect_identical(got$guesses, want$guesses)
})

test_that("signal tables with positions below 1, NA values or repeated positions are refused alike", {
  sig <- data.frame(sequence = "s", position = 1:6, signal = c(0, 0, 0, 5, 5, 5))
  at0 <- transform(sig, position = 0:5)
  below <- transform(sig, position = c(-1L, 0L, 2:5))
  holes <- transform(sig, signal = c(0, NA, 0, Inf, 5, NaN))
  many <- data.frame(sequence = "s", position = 1:10, signal = NA_real_)
  twice <- transform(sig, position = c(1L, 2L, 2L, 4L, 4L, 4L))
  g <- data.frame(sequence = "s", model = 1, position = 3)
  lb <- c(s = 7)
  for (f in c("binarySegmentation", "segmentationCosts", "benchmarkSegmenters")) {
    run <- function(signal, ...) switch(f,
      binarySegmentation = binarySegmentation(signal, 2, ...),
      segmentationCosts = segmentationCosts(g, signal, ...),
      benchmarkSegmenters = benchmarkSegmenters(signal, g[c("sequence", "position")], lb,
                                                methods = "binseg", ...))
    rows <- list(
      refusal(run(holes), "'signal' column 'signal' must be finite numbers without NA: 3 rows are not (2 NA or NaN and 1 infinite: rows 2, 4 and 6)",
              class = "seamLoss_signal_error", fields = list(rows = c(2L, 4L, 6L))),
      refusal(run(many), "10 rows are not (10 NA or NaN: rows 1, 2, 3, ... (the first 3 of 10))"),
      refusal(run(twice), "'signal' has position 2 twice for sequence 's' (rows 2 and 3; 3 rows repeat a position of their sequence): give each position once, averaging the signal of its rows, or set mend = TRUE",
              class = "seamLoss_signal_error", fields = list(rows = 2:3)),
      refusal(run(sig, mend = NA), "'mend' must be TRUE or FALSE"))
    if (f == "benchmarkSegmenters") {
      rows <- c(rows, list(
        refusal(run(at0), "'signal' has position 0 for sequence 's' (row 1), outside 1 to its last base 7"),
        refusal(suppressMessages(run(many, mend = TRUE)), "sequence 's' of 'last.base' has no rows in 'signal'")))
    } else {
      rows <- c(rows, list(
        refusal(run(at0), "'signal' has position 0 for sequence 's' (row 1), below 1: positions are bases from 1",
                class = "seamLoss_signal_error", fields = list(rows = 1L)),
        refusal(run(below), "'signal' has position -1 for sequence 's' (row 1), below 1: positions are bases from 1 (2 rows are below)",
                fields = list(rows = 1:2))))
    }
    expect_refusals(rows, call = f)
  }
  # Mended, the same tables run; the guesses lie where seamLossDataset()
  # takes them.
  mended <- suppressMessages(binarySegmentation(twice, 2, mend = TRUE))
  expect_identical(mended, binarySegmentation(brute_mend(twice), 2))
  expect_s3_class(seamLossDataset(data.frame(sequence = "s", position = 2), mended, lb),
                  "seamLossDataset")
})
