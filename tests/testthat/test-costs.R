# segmentationCosts(): the cost of any model path, the same to the last bit
# as binarySegmentation()'s own costs on its guesses, checked against a plain
# residual sum of squares on random guesses, and usable by penaltyError().

# A random signal table of a few sequences, some of a single data point, at
# scattered positions in shuffled rows; the scale of each sequence drawn
# from tiny to huge, or whole numbers (where gains tie).
random_signal <- function() {
  n.seq <- sample(1:4, 1)
  d <- do.call(rbind, lapply(seq_len(n.seq), function(s) {
    n <- sample(c(1L, 2L, 5L, 20L, 60L), 1)
    y <- switch(sample(3, 1),
                rnorm(n) * 10^sample(-300:300, 1),
                round(rnorm(n) * 2),
                rnorm(n, mean = 1e6) + rep(c(0, 3), length.out = n))
    data.frame(sequence = sprintf("s%d", s), position = sort(sample(1e5, n)), signal = y)
  }))
  d[sample(nrow(d)), ]
}

# The residual sum of squares of one model, worked out plainly: a data point
# lies in segment 1 + (the number of guesses below its position).
brute_cost <- function(y, at, guesses) {
  seg <- vapply(at, function(x) sum(guesses < x), 0) + 1
  sum(vapply(split(y, seg), function(v) sum((v - mean(v))^2), 0))
}

test_that("the costs of binarySegmentation()'s guesses are its own costs, bit for bit", {
  p <- simulatedProfiles
  for (mb in c(0, 1, 6, Inf)) {
    path <- binarySegmentation(p$signal, max.breaks = mb, costs = TRUE)
    expect_identical(segmentationCosts(path$guesses, p$signal), path$costs)
  }
  if (requireNamespace("data.table", quietly = TRUE)) {
    dt <- getExportedValue("data.table", "as.data.table")
    expect_identical(segmentationCosts(dt(path$guesses), dt(p$signal)), path$costs)
  }
  set.seed(17)
  for (r in 1:60) {
    sig <- random_signal()
    path <- binarySegmentation(sig, max.breaks = sample(c(0:4, 10, Inf), 1), costs = TRUE)
    expect_identical(segmentationCosts(path$guesses, sig), path$costs)
  }
})

test_that("the segments are added in binary segmentation's order on a nested path, else left to right", {
  # Segments of residual sums 1, 2^-53 and three of 2^-65, left to right.
  # Added in that order, the small ones are lost (1 + 2^-53 rounds to 1);
  # added smallest first, as a path that cuts from the right end lists
  # them, they carry the sum up to 1 + 2^-52.
  y <- c(0, 0, 1, 1, 0, 2^-26, 0, 2^-32, 0, 2^-32, 0, 2^-32)
  sig <- rbind(data.frame(sequence = "path", position = 1:12, signal = y),
               data.frame(sequence = "alone", position = 1:12, signal = y))
  cuts <- list(10, c(8, 10), c(6, 8, 10), c(4, 6, 8, 10))
  g <- rbind(data.frame(sequence = "path", model = 0L, position = NA),
             do.call(rbind, lapply(1:4, function(k)
               data.frame(sequence = "path", model = k, position = cuts[[k]]))),
             data.frame(sequence = "alone", model = 4L, position = cuts[[4]]))
  got <- segmentationCosts(g, sig)
  seg <- c(1, 2^-53, 2^-65, 2^-65, 2^-65)
  # The path cuts after 10, 8, 6 and 4: its segments listed as E, D, C, A, B.
  expect_identical(got$cost[got$sequence == "path" & got$model == 4L], sum(seg[c(5, 4, 3, 1, 2)]))
  expect_identical(got$cost[got$sequence == "alone"], sum(seg))
  if (sum(seg) != sum(rev(seg))) expect_false(identical(sum(seg), sum(seg[c(5, 4, 3, 1, 2)])))
})

test_that("the costs of any guesses are the residual sums of squares between them", {
  set.seed(23)
  for (r in 1:40) {
    sig <- random_signal()
    rows <- split(seq_len(nrow(sig)), sig$sequence)
    # Per sequence a few models of random guesses: at data points or
    # between them, at most one per gap, not nested.
    g <- do.call(rbind, lapply(names(rows), function(s) {
      at <- sort(sig$position[rows[[s]]])
      n <- length(at)
      do.call(rbind, lapply(sample(c("a", "b"), sample(1:2, 1)), function(meth) {
        do.call(rbind, lapply(seq_len(sample(1:4, 1)), function(k) {
          t <- if (n > 1) sort(sample(n - 1L, sample(0:min(5, n - 1L), 1))) else integer()
          pos <- at[t] + floor(runif(length(t)) * (at[t + 1L] - at[t]))
          data.frame(sequence = s, method = meth, parameter = k / 2,
                     position = if (length(pos)) pos else NA)
        }))
      }))
    }))
    g <- g[sample(nrow(g)), ]
    got <- segmentationCosts(g, sig, model = c("method", "parameter"))
    expect_identical(names(got), c("sequence", "method", "parameter", "cost"))
    expect_identical(unique(got$sequence), unique(g$sequence))
    pairs <- unique(g[c("sequence", "method", "parameter")])
    expect_identical(nrow(got), nrow(pairs))
    for (i in seq_len(nrow(got))) {
      one <- sig[sig$sequence == got$sequence[i], ]
      guess <- g$position[g$sequence == got$sequence[i] & g$method == got$method[i] &
                            g$parameter == got$parameter[i]]
      want <- brute_cost(one$signal, one$position, guess[!is.na(guess)])
      # Within rounding of the cost of the whole sequence as one segment
      # (where the plain sums over- or underflow, the same on a rescaled
      # signal).
      scale <- 2^floor(log2(max(abs(one$signal), 1e-300)))
      want <- brute_cost(one$signal / scale, one$position, guess[!is.na(guess)])
      whole <- brute_cost(one$signal / scale, one$position, numeric())
      # Compared on the rescaled signal's scale; a cost beyond the largest
      # double is Inf, and one among the subnormal numbers is only checked
      # to be that small.
      big <- (want * scale) * scale
      if (!is.finite(big)) expect_identical(got$cost[i], Inf)
      else if (whole * scale * scale < 1e-290) expect_lt(got$cost[i], 1e-290)
      else expect_lte(abs(got$cost[i] / scale / scale - want), 1e-9 * whole)
    }
    # Within a sequence, models sorted by their columns.
    for (s in unique(got$sequence)) {
      m <- got[got$sequence == s, ]
      expect_identical(order(m$method, m$parameter, method = "radix"), seq_len(nrow(m)))
    }
  }
})

test_that("the types of the model columns are kept, and a one-point sequence costs 0", {
  sig <- data.frame(sequence = factor(c("x", "x", "x", "y")), position = c(1, 5, 9, 4),
                    signal = c(0, 2, 4, 7))
  g <- data.frame(sequence = factor(c("y", "x", "x", "x")), model = factor(c("m", "m", "n", "n")),
                  position = c(NA, NA, 5, 1))
  got <- segmentationCosts(g, sig)
  expect_identical(got, data.frame(sequence = factor(c("y", "x", "x"), levels = c("x", "y")),
                                   model = factor(c("m", "m", "n")), cost = c(0, 8, 0)))
})

test_that("penaltyError() and penaltyCrossValidation() run on another segmenter's path", {
  skip_if_not_installed("changepoint")
  p <- simulatedProfiles
  pens <- c(2, 5, 10, 20, 40, 80)
  pelt <- do.call(rbind, lapply(p$last.base$sequence, function(s) {
    one <- sequence_rows(p$signal, s)
    y <- one$signal / sd(diff(one$signal)) * sqrt(2)
    do.call(rbind, lapply(pens, function(pen) {
      fit <- cp("cpt.mean")(y, method = "PELT", penalty = "Manual", pen.value = pen)
      asGuesses(fit, sequence = s, model = pen, positions = one$position)
    }))
  }))
  costs <- segmentationCosts(pelt, p$signal)
  scores <- seamLossDataset(p$breaks, pelt, p$last.base)
  errors <- penaltyError(costs, scores)
  expect_identical(errors$min.penalty[1], 0)
  expect_identical(errors$max.penalty[nrow(errors)], Inf)
  expect_identical(sum(errors$least.error), 1L)
  # Every penalty selects, per sequence, a model of least cost + penalty *
  # size: checked at a penalty inside each interval.
  by.seq <- merge(scores$by.sequence, costs)
  for (i in seq_len(nrow(errors))) {
    lambda <- if (is.finite(errors$max.penalty[i]))
      (errors$min.penalty[i] + errors$max.penalty[i]) / 2 else errors$min.penalty[i] + 1
    v <- by.seq$cost + lambda * by.seq$n.guesses
    best <- unlist(lapply(split(seq_len(nrow(by.seq)), by.seq$sequence), function(r) {
      r <- r[v[r] == min(v[r])]
      r[which.min(by.seq$n.guesses[r])]
    }))
    expect_equal(errors$total[i], sum(by.seq$total[best]))
  }
  cv <- penaltyCrossValidation(costs, scores, folds = 4, seed = 3)
  expect_identical(cv$overall$n.sequences, 8L)
})

test_that("malformed input is refused with the table, row, sequence and model named", {
  sig <- data.frame(sequence = rep(c("a", "b"), c(4, 1)), position = c(10, 20, 30, 40, 7),
                    signal = c(1, 2, 3, 4, 5))
  g <- function(position, sequence = "a", model = 1)
    data.frame(sequence = sequence, model = model, position = position)
  mat <- g(c(10, 20)); mat$model <- matrix(1:2, 2)
  expect_refusals(list(
    refusal(segmentationCosts(g(5), sig), "position 5 for sequence 'a', model '1' \\(row 1\\), which lies before the first data point \\(position 10\\)"),
    refusal(segmentationCosts(g(c(20, 40)), sig), "position 40 for sequence 'a', model '1' \\(row 2\\), which lies at or after the last data point \\(position 40\\)"),
    refusal(segmentationCosts(g(45), sig), "lies at or after the last data point"),
    refusal(segmentationCosts(g(c(20, 25)), sig), "position 25 .*\\(row 2\\), which lies between the same two data points \\(positions 20 and 30\\) as the guess in row 1"),
    refusal(segmentationCosts(g(c(20, 20)), sig), "lies between the same two data points"),
    refusal(segmentationCosts(g(c(20, 25, 5)), sig), "position 5 .*\\(row 3\\), which lies before the first data point"),
    refusal(segmentationCosts(g(1, sequence = "b"), sig), "position 1 for sequence 'b'.*before the first data point"),
    refusal(segmentationCosts(g(10, sequence = "c"), sig), "a guess for sequence 'c', model '1' \\(row 1\\), but 'signal' has no data for that sequence"),
    refusal(segmentationCosts(g(10.5), sig), "'guesses' column 'position' must hold whole numbers"),
    refusal(segmentationCosts(mat, sig), "'guesses' column 'model' must be a vector"),
    refusal(segmentationCosts(g(10)[c("sequence", "position")], sig), "'guesses' must have the columns 'sequence', 'position', 'model'; missing: 'model'"),
    refusal(segmentationCosts(list(1), sig), "'guesses' must be a data frame"),
    refusal(segmentationCosts(g(10), sig[-3]), "'signal' must have the columns"),
    refusal(segmentationCosts(g(10), transform(sig, signal = c(1, NA, 3, 4, 5))), "'signal' column 'signal' must be finite numbers without NA",
            class = "seamLoss_signal_error", fields = list(rows = 2L)),
    refusal(segmentationCosts(g(10), transform(sig, position = c(10, 10, 30, 40, 7))), "'signal' has position 10 twice for sequence 'a'",
            class = "seamLoss_signal_error", fields = list(rows = 1:2)),
    refusal(segmentationCosts(g(10), sig, model = "cost"), "cannot use the column name 'cost'"),
    refusal(segmentationCosts(g(10), sig, model = character()), "'model' must name")),
    call = "segmentationCosts", fixed = FALSE)
})

test_that("a model's cost does not depend on the other models of its size in the table", {
  # A model of 6 guesses and two models of 7 that both extend it: each of 7
  # is summed in binary segmentation's order from the model of 6, whether
  # or not the other is there. On this signal (found among random ones)
  # the two orders differ in the last bit, so a model of 7 that lost its
  # way to the model of 6 after its sibling was done would show.
  y <- c(-0.000302, 0.000867, 7.53e+08, -0.148, -264, -6e+07, 171, -0.341, -0.000974, -744,
         2.46e+08, -0.000202, 0.000672, -0.318, 0.000202, -3.95e+08, -0.319, -0.815, 0.882,
         512000, 0.926, 0.912, 449, 0.000785)
  sig <- data.frame(sequence = "s", position = 1:24, signal = y)
  six <- c(2, 3, 5, 8, 12, 22)
  model <- function(k, at) data.frame(sequence = "s", model = k, position = at)
  both <- rbind(model(6, six), model(7, sort(c(six, 10))), model(7.5, sort(c(six, 17))))
  alone <- rbind(model(6, six), model(7.5, sort(c(six, 17))))
  got <- segmentationCosts(both, sig)
  expect_identical(got$cost[got$model == 7.5], segmentationCosts(alone, sig)$cost[2L])
  # The left-to-right sum of the model on its own differs: the pin holds.
  lone <- segmentationCosts(model(7.5, sort(c(six, 17))), sig)$cost
  expect_false(identical(got$cost[got$model == 7.5], lone))
  expect_equal(got$cost[got$model == 7.5], lone)
})
