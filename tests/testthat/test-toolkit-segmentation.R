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
  sig <- data.frame(sequence = "s", position = 1:4, signal = c(1, 2, NA, 3))
  expect_error(binarySegmentation(sig), "'signal' column 'signal' must be finite numbers without NA",
               fixed = TRUE)
  sig$signal[3] <- 0
  expect_error(binarySegmentation(sig, -1), "'max.breaks' must be a single whole number of 0 or more",
               fixed = TRUE)
  sig$position[4] <- 3L
  expect_error(binarySegmentation(sig), "'signal' has position 3 twice for sequence 's'", fixed = TRUE)
  expect_error(binarySegmentation(sig[-3]), "missing: 'signal'", fixed = TRUE)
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
    expect_error(binarySegmentation(sig, bad),
                 "'max.breaks' must be a single whole number of 0 or more, or Inf", fixed = TRUE)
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
  expect_error(binarySegmentation(sig, 3), "'signal' column 'position' has NA in row 10",
               fixed = TRUE)
})
