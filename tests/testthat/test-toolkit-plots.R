# The plot functions draw on any device without error and return what they
# document.

test_that("plotModelPath() returns the row with least error", {
  path <- list(NULL, 50, c(50, 120), c(50, 90, 120), c(20, 50, 90, 120))
  scores <- seamLossModels(c(48, 125), path, 200)
  best <- with_null_device(plotModelPath(scores))
  expect_identical(best, scores[which.min(scores$total), , drop = FALSE])
  expect_identical(best$n.guesses, 2L)
  # Rows in any order, another x column, one model alone, and a data-set table.
  # Labels (text) are drawn evenly in row order.
  best <- with_null_device(plotModelPath(scores[5:1, ], x = "model", legend = FALSE))
  expect_identical(best$model, "[[3]]")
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
    expect_refusals(list(
      refusal(plotModelPath(scores[0, ]), "'scores' has no rows to plot"),
      refusal(plotModelPath(scores, x = "n.breaks"),
              "'scores' column 'n.breaks' has the value 2 twice; plot one model path at a time"),
      refusal(plotModelPath(scores[-8]), "missing: 'total'"),
      refusal(plotModelPath(as.list(scores)), "'scores' must be a data frame")),
      call = "plotModelPath")
  })
})

test_that("plotModelPath() breaks a tie by the least x, whatever the row order", {
  scores <- data.frame(n.guesses = c(3L, 1L, 2L), false.positive = c(0, 0, 1),
                       false.negative = c(1, 1, 0), imprecision = 0,
                       guess.unidentified = 0, total = c(1, 1, 1))
  best <- with_null_device(plotModelPath(scores))
  expect_identical(best$n.guesses, 1L)
  expect_identical(rownames(best), "2")
  scores$penalty <- c(0.5, 8, 2)
  best <- with_null_device(plotModelPath(scores, x = "penalty", even = TRUE))
  expect_identical(best$penalty, 0.5)
})

test_that("plotSequence() returns the detail tables, with or without signal", {
  set.seed(1)
  y <- c(rnorm(40), rnorm(30, 3), rnorm(30))
  # Worked by hand, last base 100. Breaks 40 and 70: regions 1..55 and
  # 56..99. Guess 38 lies 2 of 39 bases left of 40 and 45 lies 5 of 15 to
  # its right, so 38 is the detection and 45 a false positive; 71 lies 1 of
  # 29 right of 70.
  no.breaks <- data.frame(position = integer(), left = integer(), right = integer(),
                          n.guesses = integer(), nearest = integer(),
                          false.positive = double(), false.negative = double(),
                          imprecision = double())
  no.guesses <- data.frame(position = integer(), break.position = integer(),
                           distance = double(),
                           counts.as = factor(character(), levels = c("detection", "false.positive",
                                                                      "unidentified")),
                           guess.unidentified = double())
  two.breaks <- function(guesses, nearest, fp, fn, imp)
    data.frame(position = c(40L, 70L), left = c(1L, 56L), right = c(55L, 99L),
               n.guesses = guesses, nearest = nearest, false.positive = fp,
               false.negative = fn, imprecision = imp)
  cases <- list(
    list(breaks = c(40, 70), guess = c(71, 45, 38),
         want.breaks = two.breaks(c(2L, 1L), c(38L, 71L), c(1, 0), c(0, 0), c(2 / 39, 1 / 29)),
         want.guesses = data.frame(position = c(38L, 45L, 71L), break.position = c(40L, 40L, 70L),
                                   distance = c(2 / 39, 5 / 15, 1 / 29),
                                   counts.as = factor(c("detection", "false.positive", "detection"),
                                                      levels = levels(no.guesses$counts.as)),
                                   guess.unidentified = c(0, 0, 0))),
    list(breaks = c(70, 40), guess = NULL,
         want.breaks = two.breaks(c(0L, 0L), c(NA_integer_, NA_integer_), c(0, 0), c(1, 1), c(0, 0)),
         want.guesses = no.guesses),
    list(breaks = NULL, guess = c(90, 10),
         want.breaks = no.breaks,
         want.guesses = data.frame(position = c(10L, 90L), break.position = NA_integer_,
                                   distance = NA_real_,
                                   counts.as = factor(c("unidentified", "unidentified"),
                                                      levels = levels(no.guesses$counts.as)),
                                   guess.unidentified = c(1, 1))),
    list(breaks = NULL, guess = NULL, want.breaks = no.breaks, want.guesses = no.guesses))
  for (i in seq_along(cases)) {
    case <- cases[[i]]
    for (legend in c(TRUE, FALSE)) {
      got <- with_null_device(plotSequence(case$breaks, case$guess, 100,
                                           signal = if (legend) y, main = "a sequence",
                                           legend = legend))
      expect_identical(names(got), c("breaks", "guesses"))
      expect_identical(got$breaks, case$want.breaks, info = paste("case", i))
      expect_identical(got$guesses, case$want.guesses, info = paste("case", i))
      # The detection's distance is its break's imprecision, exactly.
      det <- got$guesses[got$guesses$counts.as == "detection", ]
      expect_identical(det$distance,
                       got$breaks$imprecision[match(det$break.position, got$breaks$position)])
    }
  }
  with_null_device({
    expect_refusal(plotSequence(40, 41, 100, signal = y[-1]),
                   "'signal' must hold one value per base, 100 values (or give 'positions', the base of each value), not 99")
    # Errors of the scoring name the user's call, not the inner one.
    for (f in c("plotSequence", "breakDetails", "guessDetails"))
      expect_refusal(do.call(f, list(40, 100, 100)), "^guess out of range: guess\\[1\\] is 100",
                     class = c("seamLoss_position_error", "seamLoss_error"), call = f, fixed = FALSE,
                     fields = list(argument = "guess", status = 1L, index = 1L, value = 100L))
    expect_refusal(breakDetails(40, "a", 100), "'guess' must be an integer or double vector",
                   call = "breakDetails")
  })
})

test_that("plotSequence() draws a signal at given positions, in any type, and any signal", {
  set.seed(2)
  at <- sort(sample(1:1000, 60))
  y <- rnorm(60)
  with_null_device({
    d <- plotSequence(c(400, 700), c(390, 720), 1000, signal = y, positions = at, type = "l")
    expect_identical(d, list(breaks = breakDetails(c(400, 700), c(390, 720), 1000),
                             guesses = guessDetails(c(400, 700), c(390, 720), 1000)))
    # An all-NA signal draws nothing and warns of nothing.
    expect_silent(plotSequence(40, 41, 100, signal = rep(NA_real_, 100)))
    expect_silent(plotSequence(40, 41, 100, signal = rep(2, 100), type = "b"))
    expect_refusals(list(
      refusal(plotSequence(40, 41, 100, signal = y, positions = at),
              "'positions' must be bases from 1 to last.base = 100"),
      refusal(plotSequence(40, 41, 1000, signal = y, positions = at[-1]),
              "'positions' must give the base of each value of 'signal': 60 values, not 59"),
      refusal(plotSequence(40, 41, 100, positions = 1:3),
              "'positions' gives the bases of 'signal', which is missing"),
      refusal(plotSequence(40, 41, 100, type = "h"), "'type' must be one of"),
      refusal(plotSequence(40, 41, 100, legend = NA), "'legend' must be TRUE or FALSE")),
      call = "plotSequence")
  })
})

test_that("plotModelPath() refuses totals and flags it cannot draw, with what is wrong", {
  scores <- seamLossModels(c(48, 125), list(NULL, 50, c(50, 120)), 200)
  with_null_device({
    # The scores with these totals.
    totals <- function(total) {
      bad <- scores
      bad$total <- total
      bad
    }
    expect_refusals(list(
      refusal(plotModelPath(totals(replace(scores$total, 2, NA))),
              "'scores' column 'total' must be finite numbers; row 2 holds NA"),
      refusal(plotModelPath(totals(NA_real_)),
              "'scores' column 'total' must be finite numbers; row 1 holds NA"),
      refusal(plotModelPath(totals(as.character(scores$total))),
              "'scores' column 'total' must be numbers, not values of type character"),
      refusal(plotModelPath(scores, legend = NA), "'legend' must be TRUE or FALSE"),
      refusal(plotModelPath(scores, legend = "yes"), "'legend' must be TRUE or FALSE"),
      refusal(plotModelPath(scores, even = 1), "'even' must be TRUE or FALSE")),
      call = "plotModelPath")
  })
})
