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
    for (f in c("seamLoss", "errorDetails")) {
      err <- expect_refusal(do.call(f, case[c("breaks", "guess", "last.base")]),
                            paste0(case$message, ": ", case$detail),
                            class = c("seamLoss_position_error", "seamLoss_error"), exact = TRUE,
                            fields = list(argument = if (case$status <= 2L) "guess" else "breaks",
                                          status = case$status),
                            info = paste(info, f))
      expect_s3_class(err, c("seamLoss_position_error", "seamLoss_error", "error", "condition"),
                      exact = TRUE)
      x <- as.integer(if (case$status <= 2L) case$guess else case$breaks)
      expect_true(all(x[err$index] == err$value), info = info)
      expect_length(err$index, if (case$status %in% c(2L, 4L)) 2L else 1L)
      expect_identical(case, kept, info = info)
    }
    if (is.integer(case$breaks) && is.integer(case$guess) && is.integer(case$last.base))
      expect_refusal(.Call("errorDetails_interface", case$breaks, case$guess, case$last.base,
                           PACKAGE = "seamLoss"),
                     case$message, class = "simpleError", exact = TRUE, info = info)
  }
})

test_that("the fields of a position error say which element failed", {
  position_error <- c("seamLoss_position_error", "seamLoss_error")
  expect_refusals(list(
    refusal(seamLoss(c(10, 30), c(15, 12, 0, 50), 40), "guess out of range: guess[3] is 0",
            fields = list(argument = "guess", status = 1L, index = 3L, value = 0L)),
    refusal(errorDetails(c(b = 10, a = 30, c = 10), 12, 40),
            "duplicate break: breaks[1] and breaks[3] are both 10",
            fields = list(argument = "breaks", status = 4L, index = c(1L, 3L), value = 10L))),
    class = position_error)
  # Every other argument error inherits seamLoss_error too.
  expect_refusals(list(
    refusal(seamLoss("a", 1, 10), "'breaks' must be an integer or double vector"),
    refusal(errorDetails(1, 2, NA), "'last.base' must be a single whole number, not a logical vector")))
})

test_that("errors are raised for the user's call", {
  expect_refusals(list(
    refusal(seamLoss(c(5, 5), 3, 10), "duplicate break", call = "seamLoss",
            class = c("seamLoss_position_error", "seamLoss_error")),
    refusal(errorDetails(c(5, 5), 3, 10), "duplicate break", call = "errorDetails",
            class = c("seamLoss_position_error", "seamLoss_error")),
    refusal(seamLoss(c(5, NA), 3, 10), "'breaks' must be whole numbers without NA", call = "seamLoss"),
    refusal(errorDetails(5, 3, "10"), "'last.base' must be a single whole number, not a character vector",
            call = "errorDetails")))
})

test_that("every negative total of the .C entry has its error", {
  fail <- function(total) seamLoss:::.failed_total(total, c(5L, 5L), 3L, 10L, quote(f()))
  expect_refusals(list(
    refusal(fail(-4), "duplicate break: breaks[1] and breaks[2] are both 5; give each position once",
            class = c("seamLoss_position_error", "seamLoss_error"),
            fields = list(argument = "breaks", status = 4L, index = 1:2, value = 5L)),
    refusal(fail(-5), "out of memory for the scratch space of 2 breaks and 1 guesses"),
    refusal(fail(-7), "unexpected result -7 from the native scoring")),
    call = "f", exact = TRUE)
})
