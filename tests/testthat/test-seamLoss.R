test_that("seamLoss gives the total error", {
  cases <- list(
    list(breaks = c(7L, 3L), guess = c(8L, 2L), last.base = 10L, total = 1),
    list(breaks = 10L, guess = c(14L, 12L), last.base = 19L, total = 1.25),
    list(breaks = c(10, 30), guess = c(15, 12), last.base = 40, total = 2.2),
    list(breaks = c(3, 5, 7), guess = NULL, last.base = 10, total = 3),
    list(breaks = NULL, guess = c(7, 2), last.base = 10, total = 2),
    list(breaks = 10L, guess = 10L, last.base = 20L, total = 0),
    list(breaks = NULL, guess = NULL, last.base = -3L, total = 0),
    # Each break's components are summed before they join the total, and
    # that sum rounds to even: the double just below the nearest to 7/3.
    list(breaks = 1:2, guess = 3:4, last.base = 6L, total = 2.3333333333333330),
    list(breaks = 2:1, guess = 4:3, last.base = 6L, total = 2.3333333333333330))
  for (i in seq_along(cases)) {
    case <- cases[[i]]
    expect_identical(seamLoss(case$breaks, case$guess, case$last.base), case$total,
                     info = paste("case", i))
  }
  expect_false(identical(seamLoss(1:2, 3:4, 6L), 7 / 3))
  # A zero total is +0.0; identical() does not tell -0.0 from it, 1/x does.
  expect_identical(1 / seamLoss(NULL, NULL, -3L), Inf)
  expect_identical(1 / seamLoss(10L, 10L, 20L), Inf)
})

test_that("seamLoss leaves the caller's vectors in their order", {
  breaks <- c(30L, 10L, 20L)
  guess <- c(b = 25, a = 11)
  kept <- deep_copy(list(breaks, guess))
  expect_identical(seamLoss(breaks, guess, 40L), model_total(model_details(breaks, guess, 40L)))
  expect_identical(list(breaks, guess), kept)
})
