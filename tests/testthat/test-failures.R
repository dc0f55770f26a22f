# Both functions end a failed check of the positions with the same four
# messages, and leave the caller's vectors as they were.
failures <- list(
  list(breaks = 3L, guess = c(4L, 0L), last.base = 10L, message = "guess out of range"),
  list(breaks = 9L, guess = 10L, last.base = 10L, message = "guess out of range"),
  list(breaks = 3L, guess = c(12L, 4L, 4L), last.base = 10L, message = "duplicate guess"),
  list(breaks = 3L, guess = c(12L, 12L), last.base = 10L, message = "guess out of range"),
  list(breaks = c(10L, 2L, 5L), guess = 1L, last.base = 10L, message = "break out of range"),
  list(breaks = 10L, guess = 9L, last.base = 10L, message = "break out of range"),
  list(breaks = c(5L, 2L, 5L), guess = 1L, last.base = 10L, message = "duplicate break"),
  list(breaks = c(7L, 3L, 3L), guess = c(8L, 2L), last.base = 10L, message = "duplicate break"),
  # Both lists faulty: the guesses are checked first.
  list(breaks = 0L, guess = 10L, last.base = 10L, message = "guess out of range"),
  list(breaks = c(5L, 5L), guess = c(4L, 4L), last.base = 10L, message = "duplicate guess"),
  list(breaks = -1L, guess = c(2, 2), last.base = 10, message = "duplicate guess"),
  # No valid position at all.
  list(breaks = 1L, guess = 1L, last.base = 1L, message = "guess out of range"),
  list(breaks = 1L, guess = NULL, last.base = -4, message = "break out of range"),
  # Large lists, beyond R's small-vector pool.
  list(breaks = c(1:40, 40L), guess = 41:80, last.base = 100L, message = "duplicate break"),
  list(breaks = 1:40, guess = c(41:80, 100L), last.base = 100L, message = "guess out of range"))

test_that("a failed check gives one of four messages, the same from both functions", {
  for (i in seq_along(failures)) {
    case <- failures[[i]]
    kept <- deep_copy(case)
    for (f in list(seamLoss, errorDetails)) {
      expect_error(f(case$breaks, case$guess, case$last.base), case$message, fixed = TRUE,
                   info = paste("case", i))
      err <- tryCatch(f(case$breaks, case$guess, case$last.base), error = identity)
      expect_identical(conditionMessage(err), case$message, info = paste("case", i))
      expect_identical(case, kept, info = paste("case", i))
    }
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
