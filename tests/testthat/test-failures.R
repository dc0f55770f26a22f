# Both functions end a failed check of the positions with the same four
# messages, and leave the caller's vectors as they were. The rows are those
# of helper-failures.R, which the hardening checks run under their tools.

test_that("a failed check gives one of four messages, the same from both functions", {
  for (i in seq_along(failure_cases)) {
    case <- failure_cases[[i]]
    kept <- deep_copy(case)
    for (f in list(seamLoss, errorDetails)) {
      err <- tryCatch(f(case$breaks, case$guess, case$last.base), error = identity)
      expect_s3_class(err, "error")
      expect_identical(conditionMessage(err), case$message, info = paste("case", i))
      expect_identical(case, kept, info = paste("case", i))
    }
    if (is.integer(case$breaks) && is.integer(case$guess) && is.integer(case$last.base))
      expect_identical(
        tryCatch(.Call("errorDetails_interface", case$breaks, case$guess, case$last.base,
                       PACKAGE = "seamLoss"), error = conditionMessage),
        case$message, info = paste("case", i))
  }
})

test_that("errors are raised for the user's call", {
  calls <- list(
    tryCatch(seamLoss(c(5, 5), 3, 10), error = conditionCall),
    tryCatch(errorDetails(c(5, 5), 3, 10), error = conditionCall),
    tryCatch(seamLoss(c(5, NA), 3, 10), error = conditionCall),
    tryCatch(errorDetails(5, 3, "10"), error = conditionCall))
  expect_identical(lapply(calls, `[[`, 1L),
                   list(quote(seamLoss), quote(errorDetails), quote(seamLoss), quote(errorDetails)))
})

test_that("every negative total of the .C entry has its message", {
  expect_identical(vapply(-(1:4), seamLoss:::.failure_message, "", 2L, 3L),
                   c("guess out of range", "duplicate guess", "break out of range",
                     "duplicate break"))
  expect_match(seamLoss:::.failure_message(-5, 1:3, 1:7),
               "out of memory for the scratch space of 3 breaks and 7 guesses", fixed = TRUE)
})
