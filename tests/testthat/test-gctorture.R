# The .Call entry under gctorture: a collection at every allocation finds an
# object the entry forgot to protect, as a wrong value or a crash. Only the
# calls themselves run under torture; the expected values are worked out
# before. Lists of more than 16 positions leave R's small-vector pool, where
# an overrun would go unnoticed.

test_that("errorDetails_interface survives gctorture", {
  set.seed(99)
  cases <- lapply(1:30, function(i) random_case(max_n = if (i %% 3 == 0) 60 else 12))
  cases[[31]] <- list(breaks = sample(1:200, 40), guess = sample(1:200, 50), last.base = 201L)
  cases[[32]] <- list(breaks = c(a = 9L, b = 2L), guess = 1:20, last.base = 30L)
  expect_true(sum(vapply(cases, function(c) length(c$breaks) > 16 && length(c$guess) > 16,
                         NA)) >= 3)
  want <- lapply(cases, function(c) model_details(c$breaks, c$guess, c$last.base))
  want[[32]]$breaks <- c(a = 2L, b = 9L)  # names stay where they were
  kept <- deep_copy(cases)
  got <- vector("list", length(cases))
  gctorture(TRUE)
  for (i in seq_along(cases))
    got[[i]] <- tryCatch(.Call("errorDetails_interface", cases[[i]]$breaks, cases[[i]]$guess,
                               cases[[i]]$last.base, PACKAGE = "seamLoss"),
                         error = conditionMessage)
  gctorture(FALSE)
  for (i in seq_along(cases))
    expect_same(got[[i]], want[[i]], paste("case", i))
  expect_identical(cases, kept)
})
