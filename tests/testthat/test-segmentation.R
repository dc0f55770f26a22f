# binarySegmentation(): the reference method of the examples and the demo.

# Brute force: at each step try every split of every segment and take the one
# that lowers the sum of squared errors the most.
brute_binseg <- function(y, K) {
  sse <- function(v) sum((v - mean(v))^2)
  ends <- length(y)
  out <- list(integer())
  for (k in seq_len(min(K, length(y) - 1L))) {
    starts <- c(1L, head(sort(ends), -1) + 1L)
    best <- -Inf; at <- NA
    for (s in seq_along(starts)) {
      a <- starts[s]; b <- sort(ends)[s]
      if (b > a) for (t in a:(b - 1L)) {
        gain <- sse(y[a:b]) - sse(y[a:t]) - sse(y[(t + 1L):b])
        if (gain > best + 1e-9) { best <- gain; at <- t }
      }
    }
    ends <- c(ends, at)
    out[[k + 1L]] <- sort(setdiff(ends, length(y)))
  }
  out
}

test_that("the path matches a brute-force binary segmentation", {
  set.seed(5)
  for (r in 1:15) {
    n <- sample(c(2L, 3L, 8L, 30L), 1L)
    y <- round(c(rnorm(n %/% 2), rnorm(n - n %/% 2, 2)), 1) + (1:n) * 1e-4
    pos <- sort(sample.int(1000L, n))
    sig <- data.frame(sequence = "s", position = pos, signal = y)[sample(n), ]
    path <- binarySegmentation(sig, max.breaks = 6)
    want <- brute_binseg(y, 6)
    expect_identical(unique(path$model), seq_along(want) - 1L)
    for (k in seq_along(want)) {
      got <- path$position[path$model == k - 1L]
      expect_identical(got[!is.na(got)], pos[want[[k]]])
    }
  }
})

test_that("the path has the long format of seamLossDataset()", {
  p <- simulatedProfiles
  path <- binarySegmentation(p$signal, max.breaks = 4)
  expect_identical(names(path), c("sequence", "model", "position"))
  expect_identical(unique(path$sequence), p$last.base$sequence)
  expect_identical(path$model[path$sequence == "sample1.chr3"],
                   c(0L, 1L, 2L, 2L, 3L, 3L, 3L, 4L, 4L, 4L, 4L))
  expect_true(all(is.na(path$position[path$model == 0L])))
  expect_identical(nrow(seamLossDataset(p$breaks, path, p$last.base)$by.model), 5L)
  expect_identical(binarySegmentation(p$signal, 0)$position, rep(NA_integer_, 8))
  one <- data.frame(sequence = "x", position = 5L, signal = 1)
  expect_identical(binarySegmentation(one, 3)$model, 0L)
})

test_that("malformed signals are refused", {
  sig <- data.frame(sequence = "s", position = 1:4, signal = c(1, 2, 0, 3))
  twice <- transform(sig, position = c(1:3, 3L))
  expect_refusals(list(
    refusal(binarySegmentation(transform(sig, signal = c(1, 2, NA, 3))),
            "'signal' column 'signal' must be finite numbers without NA"),
    refusal(binarySegmentation(sig, -1), "'max.breaks' must be a single whole number of 0 or more"),
    refusal(binarySegmentation(twice), "'signal' has position 3 twice for sequence 's'"),
    refusal(binarySegmentation(twice[-3]), "missing: 'signal'")),
    call = "binarySegmentation")
})

test_that("max.breaks = Inf, or beyond the integers, is the whole path", {
  set.seed(3)
  y <- c(rnorm(6), rnorm(6, 4)) + (1:12) * 1e-4
  sig <- data.frame(sequence = "s", position = 1:12 * 10L, signal = y)
  whole <- binarySegmentation(sig, Inf)
  expect_identical(unique(whole$model), 0:11)
  want <- brute_binseg(y, 11)
  expect_identical(whole$position[whole$model == 11], sig$position[want[[12]]])
  expect_identical(binarySegmentation(sig, 2^31), whole)
  expect_identical(binarySegmentation(sig, 1e10), whole)
  for (bad in list(-Inf, NaN, 2.5, c(1, 2), "3"))
    expect_refusal(binarySegmentation(sig, bad),
                   "'max.breaks' must be a single whole number of 0 or more, or Inf")
})

test_that("a signal without rows gives the documented columns without rows", {
  p <- simulatedProfiles
  got <- binarySegmentation(p$signal[0, ], max.breaks = 3)
  expect_identical(got, data.frame(sequence = p$signal$sequence[0], model = integer(),
                                   position = integer()))
  res <- seamLossDataset(p$breaks[0, ], got, p$last.base)
  expect_identical(nrow(res$by.model), 0L)
})

test_that("a position NA is refused, naming the column and the row", {
  sig <- data.frame(sequence = "s", position = c(1:9, NA), signal = c(rep(0, 5), rep(5, 5)))
  expect_refusal(binarySegmentation(sig, 3), "'signal' column 'position' has NA in row 10")
})

# The residual sum of squares of y cut after the data points `ends`, each
# segment around its own mean.
brute_cost <- function(y, ends) {
  seg <- findInterval(seq_along(y), sort(ends) + 1L) + 1L
  sum(vapply(split(y, seg), function(v) sum((v - mean(v))^2), 0))
}

test_that("signals of any finite size give the path of their shape", {
  shape <- c(0, 0, 0, 1, 1, 1, 0, 0)
  for (scale in c(1, 1e160, 1e300, 2^1000, 1e-170, 1e-300, 5e-320)) {
    sig <- data.frame(sequence = "a", position = 1:8, signal = shape * scale)
    path <- binarySegmentation(sig, max.breaks = 2)
    expect_identical(path$position, c(NA, 3L, 3L, 6L), info = format(scale))
  }
  sig <- data.frame(sequence = "a", position = 1:5, signal = c(1e308, 1e308, 0, 0, 1e308))
  res <- binarySegmentation(sig, max.breaks = 4, costs = TRUE)
  expect_identical(res$guesses$position[res$guesses$model == 2], c(2L, 4L))
  expect_identical(res$guesses$position[res$guesses$model == 4], 1:4)
  # The sums of squares of the first models exceed the doubles; the others are 0.
  expect_identical(res$costs$cost, c(Inf, Inf, 0, 0, 0))
  sig$signal <- -.Machine$double.xmax * c(1, 1, 0, 0, 1)
  expect_identical(binarySegmentation(sig, 4), res$guesses)
})

test_that("scaling by a power of two changes neither the path nor the costs' digits", {
  set.seed(8)
  sig <- data.frame(sequence = rep(c("a", "b"), c(40, 25)), position = c(1:40, 1:25),
                    signal = c(rnorm(20), rnorm(20, 2), rnorm(25, 5, 3)))
  ref <- binarySegmentation(sig, max.breaks = 8, costs = TRUE)
  for (k in c(-1000, -400, 400, 1000)) {
    big <- transform(sig, signal = signal * 2^k)
    res <- binarySegmentation(big, max.breaks = 8, costs = TRUE)
    expect_identical(res$guesses, ref$guesses, info = k)
    if (abs(k) < 500) expect_identical(res$costs$cost, ref$costs$cost * 4^k, info = k)
  }
  # Any other large factor: the same splits as the brute force on the
  # unscaled signal.
  big <- binarySegmentation(transform(sig, signal = signal * 1e200), max.breaks = 8)
  expect_identical(big, ref$guesses)
  want <- brute_binseg(sig$signal[sig$sequence == "b"], 8)
  expect_identical(big$position[big$sequence == "b" & big$model == 8],
                   sig$position[sig$sequence == "b"][want[[9]]])
})

test_that("every sequence has the models 0 to K; a short one carries its full model", {
  set.seed(2)
  sig <- data.frame(sequence = rep(c("one", "two", "three", "long"), c(1, 2, 3, 12)),
                    position = c(7L, 3L, 9L, 2L, 4L, 6L, 1:12 * 5L),
                    signal = c(1, 0, 4, 0, 3, 1, rnorm(12)))
  sig <- sig[sample(nrow(sig)), ]
  res <- binarySegmentation(sig, max.breaks = 5, costs = TRUE)
  g <- res$guesses
  expect_identical(unique(g$sequence), unique(sig$sequence))
  for (s in c("one", "two", "three", "long")) {
    expect_identical(unique(g$model[g$sequence == s]), 0:5, info = s)
    n <- sum(sig$sequence == s)
    for (k in 0:5) {
      got <- g$position[g$sequence == s & g$model == k]
      if (min(k, n - 1) == 0) expect_identical(got, NA_integer_)
      else expect_length(got, min(k, n - 1))
    }
  }
  expect_identical(g$position[g$sequence == "three" & g$model == 5], c(2L, 4L))
  expect_identical(g$position[g$sequence == "two" & g$model == 3], 3L)
  # one: an NA row per model; two: NA, then 1 guess; three: NA, 1, then 2
  # guesses; long: 0 (NA) to 5 guesses.
  expect_identical(nrow(g), 6L + 6L + (2L + 4L * 2L) + (1L + 15L))
  # Scored without a missing pair: model k holds min(k, n - 1) guesses.
  lb <- data.frame(sequence = c("one", "two", "three", "long"), last.base = 70L)
  bs <- seamLossDataset(data.frame(sequence = "long", position = 30L), g, lb)$by.sequence
  n <- c(one = 1L, two = 2L, three = 3L, long = 12L)[bs$sequence]
  expect_identical(bs$n.guesses, pmin(bs$model, n - 1L))
  # The carried models cost what the full model costs: 0, one point per segment.
  cost <- res$costs
  expect_identical(cost[c("sequence", "model")], unique(g[c("sequence", "model")]),
                   ignore_attr = "row.names")
  expect_equal(cost$cost[cost$sequence == "three"], c(42 / 9, 2, 0, 0, 0, 0))
  expect_identical(cost$cost[cost$sequence == "one"], rep(0, 6))
  # K is the longest path when max.breaks is larger.
  expect_identical(max(binarySegmentation(sig, max.breaks = Inf)$model), 11L)
  expect_identical(max(binarySegmentation(sig[sig$sequence != "long", ], Inf)$model), 2L)
})

test_that("each cost is the sum of squares of its segmentation, digit for digit", {
  set.seed(4)
  for (r in 1:10) {
    n <- sample(c(1L, 2L, 5L, 30L), 3, replace = TRUE)
    sig <- data.frame(sequence = rep(c("x", "y", "z"), n), position = unlist(lapply(n, seq_len)),
                      signal = round(rnorm(sum(n), rep(c(0, 3, -1), n)), 2) * 10^sample(-3:6, 1))
    res <- binarySegmentation(sig, max.breaks = 6, costs = TRUE)
    for (i in seq_len(nrow(res$costs))) {
      s <- res$costs$sequence[i]
      ends <- res$guesses$position[res$guesses$sequence == s &
                                   res$guesses$model == res$costs$model[i]]
      want <- brute_cost(sig$signal[sig$sequence == s], ends[!is.na(ends)])
      expect_equal(res$costs$cost[i], want, tolerance = 1e-13)
    }
  }
  # Far from zero, a difference of cumulative sums of squares would keep no
  # digit of these; around each segment's mean they are exact.
  sig <- data.frame(sequence = "s", position = 1:6, signal = 1e12 + c(1, 2, 3, 10, 11, 12))
  res <- binarySegmentation(sig, max.breaks = 2, costs = TRUE)
  expect_identical(res$costs$cost[1:2], c(125.5, 4))
  expect_identical(res$guesses$position[2], 3L)
})

test_that("costs = TRUE gives both tables; anything else but a flag is refused", {
  p <- simulatedProfiles
  res <- binarySegmentation(p$signal, max.breaks = 3, costs = TRUE)
  expect_identical(names(res), c("guesses", "costs"))
  expect_identical(res$guesses, binarySegmentation(p$signal, max.breaks = 3))
  expect_identical(names(res$costs), c("sequence", "model", "cost"))
  expect_identical(nrow(res$costs), 8L * 4L)
  expect_true(all(diff(res$costs$cost) < 0 | diff(res$costs$model) < 0))
  empty <- binarySegmentation(p$signal[0, ], costs = TRUE)
  expect_identical(empty$costs, data.frame(sequence = character(), model = integer(),
                                           cost = double()))
  for (bad in list(NA, "yes", c(TRUE, FALSE), 1))
    expect_refusal(binarySegmentation(p$signal, 2, costs = bad), "'costs' must be TRUE or FALSE")
})

test_that("at ordinary scale every shipped profile keeps the brute-force path", {
  p <- simulatedProfiles
  path <- binarySegmentation(p$signal, max.breaks = 6)
  for (s in p$last.base$sequence) {
    one <- sequence_rows(p$signal, s)
    want <- brute_binseg(one$signal, 6)
    for (k in 1:6)
      expect_identical(path$position[path$sequence == s & path$model == k],
                       one$position[want[[k + 1L]]], info = sprintf("%s, model %d", s, k))
  }
})

test_that("the path is the first implementation's, split for split and cost for cost", {
  set.seed(21)
  for (r in 1:300) {
    n <- sample(c(1:5, 8L, 20L, 60L, 200L), 1L)
    y <- random_binseg_signal(n)
    K <- sample(c(0, 1, 2, 5, 30, Inf), 1L)
    want <- reference_binseg_path(y, K)
    info <- sprintf("run %d, n = %d, max.breaks = %s", r, n, K)
    expect_identical(seamLoss:::.binseg_path(y, K), want, info = info)
    expect_identical(seamLoss:::.binseg_path(y, K, costs = FALSE)$splits, want$splits, info = info)
  }
})

test_that("of equal gains, the leftmost split of a segment and the segment made first win", {
  # Splitting after 3 or after 4 gains the same; the leftmost, 3, wins. Then
  # 1..3 and 5..7 both gain 0 at their first split: 1..3, made first, is
  # split before 5..7 (the right piece of the second split).
  sig <- data.frame(sequence = "s", position = 1:7, signal = c(0, 0, 0, 1, 0, 0, 0))
  path <- binarySegmentation(sig, max.breaks = 4)
  expect_identical(lapply(split(path$position, path$model), function(p) p[!is.na(p)]),
                   list(`0` = integer(), `1` = 3L, `2` = 3:4, `3` = c(1L, 3L, 4L),
                        `4` = c(1L, 3L, 4L, 5L)))
})

test_that("a max.breaks whose table cannot fit is refused before any path is followed", {
  # The memory free on a shared machine moves between the refusal and the
  # check below: pinned at 1 TB, the row limit of a data frame decides.
  local_internal(.available_memory = function() 2^40)
  long <- data.frame(sequence = "a", position = 1:70000, signal = rep(0:1, 35000))
  for (mb in list(Inf, 66000)) {
    err <- expect_refusal(binarySegmentation(long, mb), sprintf(
      "'max.breaks = %s'.* needs a guess table of %s rows .*more than a data frame holds",
      if (is.infinite(mb)) "Inf" else "66000",
      sprintf("%.0f", seamLoss:::.binseg_rows(70000, min(mb, 69999)))),
      fixed = FALSE, call = "binarySegmentation")
    # The max.breaks it offers fits, one more does not.
    offer <- as.numeric(sub(".*give max.breaks = ([0-9]+) or less.*", "\\1",
                            conditionMessage(err)))
    expect_lte(seamLoss:::.binseg_rows(70000, offer), .Machine$integer.max)
    expect_gt(seamLoss:::.binseg_rows(70000, offer + 1), .Machine$integer.max)
  }
  # The rows counted are those the table has.
  n <- c(1, 2, 5, 12)
  sig <- data.frame(sequence = rep(letters[1:4], n), position = sequence(n), signal = rnorm(sum(n)))
  for (K in c(0, 3, 11))
    expect_identical(nrow(binarySegmentation(sig, K)), as.integer(seamLoss:::.binseg_rows(n, K)))
  # Against the memory: 1 MB holds 26214 rows of 40 bytes.
  check <- function(K) seamLoss:::.binseg_check_size(c(100, 300), K, quote(f()), available = 2^20)
  expect_refusal(check(Inf), "more than the 1 MB of memory available; give max.breaks = [0-9]+ or less",
                 fixed = FALSE, call = "f")
  expect_silent(check(60))
})
