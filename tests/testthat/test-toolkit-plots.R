# The plot functions draw on any device without error and return what they
# document.

with_null_device <- function(expr) {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  expr
}

test_that("plotModelPath() returns the row with least error", {
  path <- list(NULL, 50, c(50, 120), c(50, 90, 120), c(20, 50, 90, 120))
  scores <- seamLossModels(c(48, 125), path, 200)
  best <- with_null_device(plotModelPath(scores))
  expect_identical(best, scores[which.min(scores$total), , drop = FALSE])
  expect_identical(best$guesses, 2L)
  # Rows in any order, another x column, one model alone, and a data-set table.
  best <- with_null_device(plotModelPath(scores[5:1, ], x = "model", legend = FALSE))
  expect_identical(best$model, 3L)
  expect_identical(with_null_device(plotModelPath(scores[4, ])), scores[4, ])
  # Evenly spaced: the drawing changes, the model with least error does not.
  scores$penalty <- c(16, 8, 4, 2, 0.5)
  best <- with_null_device(plotModelPath(scores, x = "penalty", even = TRUE))
  expect_identical(best$penalty, 4)
  p <- simulatedProfiles
  ds <- seamLossDataset(p$breaks, binarySegmentation(p$signal, 3), p$last.base)
  best <- with_null_device(plotModelPath(ds$by.model, ylim = c(0, 40)))
  expect_identical(best, ds$by.model[which.min(ds$by.model$total), ])
})

test_that("plotModelPath() refuses what it cannot draw", {
  scores <- seamLossModels(c(48, 125), list(NULL, 50, 60), 200)
  with_null_device({
    expect_error(plotModelPath(scores[0, ]), "'scores' has no rows to plot", fixed = TRUE)
    expect_error(plotModelPath(scores, x = "breaks"),
                 "'scores' column 'breaks' has the value 2 twice; plot one model path at a time",
                 fixed = TRUE)
    expect_error(plotModelPath(scores[-8]), "missing: 'total'", fixed = TRUE)
    expect_error(plotModelPath(as.list(scores)), "'scores' must be a data frame", fixed = TRUE)
  })
})

test_that("plotSequence() returns the detail tables, with or without signal", {
  set.seed(1)
  y <- c(rnorm(40), rnorm(30, 3), rnorm(30))
  cases <- list(list(breaks = c(40, 70), guess = c(38, 45, 71)),
                list(breaks = c(40, 70), guess = NULL),
                list(breaks = NULL, guess = c(10, 90)),
                list(breaks = NULL, guess = NULL))
  for (case in cases) {
    want <- list(breaks = breakDetails(case$breaks, case$guess, 100),
                 guesses = guessDetails(case$breaks, case$guess, 100))
    got <- with_null_device(plotSequence(case$breaks, case$guess, 100, signal = y,
                                         main = "a sequence"))
    expect_identical(got, want)
    got <- with_null_device(plotSequence(case$breaks, case$guess, 100, legend = FALSE))
    expect_identical(got, want)
  }
  with_null_device({
    expect_error(plotSequence(40, 41, 100, signal = y[-1]),
                 "'signal' must be a numeric vector of one value per base, length 100",
                 fixed = TRUE)
    expect_error(plotSequence(40, 100, 100), "guess out of range", fixed = TRUE)
  })
})
