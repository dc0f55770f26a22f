# The noise scale of the built-in binseg and PELT methods: mad(diff(y)) /
# sqrt(2) wherever it measures the noise, the signal's standard deviation
# where it collapses (ties, a level that moves every few points, 0).

noise_signals <- local({
  noise <- withr::with_seed(11, stats::rnorm(400))
  list(
    # Flat stretches with a noisy one: 48 of 119 differences are 0, which
    # pulls the median of the differences far below the noise.
    flat = list(y = c(rep(0, 25), rep(5, 25), noise[1:70]), why = "ties"),
    # A level that stays put at every other point and wanders between
    # (as a bank balance does): 47 of 100 differences are 0.
    stays = list(y = cumsum(c(0, replace(noise[301:400], seq(1, 93, by = 2), 0))), why = "ties"),
    # Values rounded to few digits: a slow series stored in whole units,
    # most of whose differences are 0.
    rounded = list(y = round(cumsum(noise[1:200]) / 3), why = "zero"),
    # A level that moves every three points, with a little noise.
    steps = list(y = rep(noise[1:60] * 5, each = 3) + noise[201:380] / 20, why = "steps"),
    # The same below 50 points: too few to tell from chance.
    short.steps = list(y = rep(noise[1:16] * 5, each = 3) + noise[201:248] / 20, why = NA_character_),
    # Steps without noise: the estimate is 0.
    zero = list(y = rep(c(0, 3, 1), each = 20), why = "zero"),
    # Levels in noise, as the built-ins are made for: kept.
    levels = list(y = rep(c(0, 2, -1, 1), each = 40) + noise[1:160], why = NA_character_),
    noise = list(y = noise, why = NA_character_),
    # A drift: neighbours are far closer than the spread of the signal,
    # but both estimates move alike, so the collapse is not seen.
    drift = list(y = cumsum(noise[1:200]), why = NA_character_),
    # A rare tie among continuous values changes nothing.
    one.tie = list(y = c(noise[1:50], noise[50], noise[51:100]), why = NA_character_),
    # Too short for differences: the standard deviation, or 1.
    two = list(y = c(1, 4), why = NA_character_),
    constant = list(y = rep(2, 30), why = "zero"),
    one = list(y = 5, why = NA_character_)
  )
})

test_that("the noise scale is mad(diff(y)) / sqrt(2) unless it collapses, then sd(y)", {
  for (name in names(noise_signals)) {
    x <- noise_signals[[name]]
    got <- seamLoss:::.noise_scale(x$y)
    expect_identical(got$collapsed, x$why, info = name)
    s <- if (length(x$y) > 2L) stats::mad(diff(x$y)) / sqrt(2) else NA
    want <- if (is.na(x$why) && isTRUE(s > 0)) s
            else if (length(x$y) > 1L && stats::sd(x$y) > 0) stats::sd(x$y) else 1
    expect_identical(got$sd, want, info = name)
    expect_identical(seamLoss:::.noise_sd(x$y), want, info = name)
  }
  # The made-up signals show the collapse: where ties or steps set it
  # aside, the difference estimate is below a fifth of the stand-in.
  for (name in c("flat", "stays", "steps")) {
    y <- noise_signals[[name]]$y
    expect_lt(stats::mad(diff(y)) / sqrt(2), stats::sd(y) / 5, label = name)
  }
})

test_that("on levels in continuous noise the scale is the difference estimate, bit for bit", {
  # Segments of 5 points or more in noise, of any sizes and jumps: no
  # differences are 0, and the estimate two apart stays within twice.
  withr::with_seed(5, for (i in 1:300) {
    n <- sample(50:400, 1)
    len <- sample(5:60, 1)
    y <- rep(stats::rnorm(ceiling(n / len), sd = stats::runif(1, 0, 4)), each = len)[seq_len(n)] +
      stats::rnorm(n, sd = stats::runif(1, 0.01, 3))
    got <- seamLoss:::.noise_scale(y)
    expect_identical(got$collapsed, NA_character_, info = i)
    expect_identical(got$sd, stats::mad(diff(y)) / sqrt(2), info = i)
  })
  # The shipped profiles keep their scale.
  p <- simulatedProfiles$signal
  for (s in unique(p$sequence)) {
    y <- p$signal[p$sequence == s]
    expect_identical(seamLoss:::.noise_sd(y), stats::mad(diff(y)) / sqrt(2), info = s)
  }
})

test_that("binseg and PELT scale their penalty by the stand-in where the estimate collapses", {
  flat <- noise_signals$flat$y
  one <- data.frame(position = seq_along(flat), signal = flat)
  sigma <- stats::sd(flat)
  path <- binarySegmentation(cbind(sequence = "s", one), max.breaks = Inf, costs = TRUE)
  for (m in c(0.5, 2, 8)) {
    k <- path$costs$model
    pick <- k[which.min(path$costs$cost / sigma^2 + m * log(nrow(one)) * k)]
    want <- path$guesses$position[path$guesses$model == pick]
    expect_identical(seamLoss:::.binseg_method(one, m), as.integer(want[!is.na(want)]),
                     info = m)
  }
  skip_if_not_installed("changepoint")
  fit <- changepoint::cpt.mean(flat / sigma, method = "PELT", penalty = "Manual",
                               pen.value = 2 * log(length(flat)))
  expect_identical(seamLoss:::.pelt_method(one, 2), one$position[changepoint::cpts(fit)])
})

test_that("a least error at a grid's lowest end names a collapsed noise estimate as the likely cause", {
  # A staircase without noise (its estimate is 0) and one with noise on
  # every other point of its first part (ties), whose steps the stand-in
  # scale finds only at the lowest penalty; and levels in noise, whose
  # estimate holds and which wants a larger penalty.
  noise <- noise_signals$noise$y
  ys <- list(a = rep(0:9, each = 10),
             b = rep(c(0:4, 3:0), each = 10) + replace(numeric(90), seq(2, 60, by = 2), noise[1:30] / 10),
             c = rep(c(0, 3), each = 30) + noise[201:260])
  expect_identical(vapply(ys, function(y) seamLoss:::.noise_scale(y)$collapsed, ""),
                   c(a = "zero", b = "ties", c = NA))
  sig <- do.call(rbind, lapply(names(ys), function(s)
    data.frame(sequence = s, position = seq_along(ys[[s]]), signal = ys[[s]])))
  breaks <- data.frame(sequence = c(rep("a", 9), rep("b", 8), "c"),
                       position = c(1:9 * 10, 1:8 * 10, 30))
  largest <- function(signal, parameter)
    signal$position[sort(order(abs(diff(signal$signal)), decreasing = TRUE)[seq_len(parameter)])]
  grid <- c(0.2, 1, 4)
  cases <- list(
    list(methods = list(binseg = segmenter("binseg", grid)), seqs = c("a", "b"),
         end = "lowest", collapsed = 2L, named = TRUE),
    list(methods = list(PELT = segmenter("PELT", grid)), seqs = c("a", "b"),
         end = "lowest", collapsed = 2L, named = TRUE),
    # A highest end is not what a stand-in too large does: not named.
    list(methods = list(binseg = segmenter("binseg", c(0.2, 1))), seqs = c("a", "b", "c"),
         end = "highest", collapsed = 2L, named = FALSE),
    # A method of one's own has no noise estimate of the package's to blame.
    list(methods = list(own = segmenter(largest, c(1, 2, 4))), seqs = c("a", "b"),
         end = "highest", collapsed = 0L, named = FALSE))
  for (case in cases) {
    name <- names(case$methods)
    if (name == "PELT" && !requireNamespace("changepoint", quietly = TRUE)) next
    w <- NULL
    last <- c(a = 100, b = 90, c = 60)[case$seqs]
    b <- withCallingHandlers(
      benchmarkSegmenters(sig[sig$sequence %in% case$seqs, ],
                          breaks[breaks$sequence %in% case$seqs, ], last, methods = case$methods),
      seamLoss_grid_edge = function(c) {
        w <<- c
        invokeRestart("muffleWarning")
      })
    expect_s3_class(w, "seamLoss_grid_edge")
    expect_identical(w$edges$end, case$end, info = name)
    expect_identical(w$collapsed, case$collapsed, info = name)
    said <- grepl(sprintf("noise estimate mad(diff(signal)) / sqrt(2) collapsed on 2 of %d sequences",
                          length(case$seqs)), conditionMessage(w), fixed = TRUE)
    expect_identical(said, case$named, info = name)
    expect_match(conditionMessage(w), sprintf("extend it %s",
                                              if (case$end == "lowest") "below" else "above"),
                 info = name)
  }
})
