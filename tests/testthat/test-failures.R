# Both functions end a failed check of the positions with an error that
# begins with one of four fixed texts and names the offending element, the
# same from both, and leave the caller's vectors as they were; the .Call
# entry raises the fixed text alone. The rows are those of
# helper-failures.R, which the hardening checks run under their tools.

test_that("a failed check gives its fixed text and the element, the same from both functions", {
  for (i in seq_along(failure_cases)) {
    case <- failure_cases[[i]]
    kept <- deep_copy(case)
    info <- paste("case", i)
    for (f in list(seamLoss, errorDetails)) {
      err <- tryCatch(f(case$breaks, case$guess, case$last.base), error = identity)
      expect_s3_class(err, c("seamLoss_position_error", "seamLoss_error", "error", "condition"),
                      exact = TRUE)
      expect_identical(conditionMessage(err), paste0(case$message, ": ", case$detail), info = info)
      expect_identical(err$status, case$status, info = info)
      expect_identical(err$argument, if (case$status <= 2L) "guess" else "breaks", info = info)
      x <- as.integer(if (case$status <= 2L) case$guess else case$breaks)
      expect_true(all(x[err$index] == err$value), info = info)
      expect_length(err$index, if (case$status %in% c(2L, 4L)) 2L else 1L)
      expect_identical(case, kept, info = info)
    }
    if (is.integer(case$breaks) && is.integer(case$guess) && is.integer(case$last.base))
      expect_identical(
        tryCatch(.Call("errorDetails_interface", case$breaks, case$guess, case$last.base,
                       PACKAGE = "seamLoss"), error = conditionMessage),
        case$message, info = paste("case", i))
  }
})

test_that("the fields of a position error say which element failed", {
  e <- tryCatch(seamLoss(c(10, 30), c(15, 12, 0, 50), 40), seamLoss_position_error = identity)
  expect_identical(e[c("argument", "status", "index", "value")],
                   list(argument = "guess", status = 1L, index = 3L, value = 0L))
  e <- tryCatch(errorDetails(c(b = 10, a = 30, c = 10), 12, 40), seamLoss_position_error = identity)
  expect_identical(e[c("argument", "status", "index", "value")],
                   list(argument = "breaks", status = 4L, index = c(1L, 3L), value = 10L))
  # Every other argument error inherits seamLoss_error too.
  expect_s3_class(tryCatch(seamLoss("a", 1, 10), error = identity), "seamLoss_error")
  expect_s3_class(tryCatch(errorDetails(1, 2, NA), error = identity), "seamLoss_error")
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

test_that("every negative total of the .C entry has its error", {
  fail <- function(total) tryCatch(seamLoss:::.failed_total(total, c(5L, 5L), 3L, 10L, quote(f())),
                                   error = identity)
  expect_s3_class(fail(-4), "seamLoss_position_error")
  expect_identical(conditionMessage(fail(-4)),
                   "duplicate break: breaks[1] and breaks[2] are both 5; give each position once")
  expect_identical(conditionMessage(fail(-5)),
                   "out of memory for the scratch space of 2 breaks and 1 guesses")
  expect_identical(conditionMessage(fail(-7)), "unexpected result -7 from the native scoring")
  expect_s3_class(fail(-5), "seamLoss_error")
})
