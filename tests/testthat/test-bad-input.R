# Arguments that are not positions are refused in R, before any native call,
# with a message that names the argument; the caller's data stays as it was.
# The rows are those of helper-bad-input.R, which the hardening checks also
# run in child processes and under valgrind.

test_that("bad arguments are refused with a message naming the argument", {
  rows <- Filter(function(r) r$route != "raw", bad_input_cases())
  expect_gt(length(rows), 0L)
  for (row in rows) {
    res <- run_bad_input_case(row)
    info <- paste(row$route, row$name)
    expect_identical(res$outcome, row$expect, info = info)
    # The row ran once, with the caller's objects watched; its condition is
    # signalled again for the refusal's checks. The R functions' errors are
    # raised for the user's call (a .Call error's is the closure around it).
    if (row$expect == "error" && res$outcome == "error")
      expect_refusal(stop(res$condition), row$message, class = row$class,
                     call = if (row$route != ".Call") row$route, exact = TRUE, info = info)
    expect_true(res$unchanged, info = info)
  }
})

test_that("an empty logical vector is no positions, as NULL is", {
  expect_identical(seamLoss(5, logical(0), 10), 1)
  expect_identical(errorDetails(logical(0), 3, 10), errorDetails(NULL, 3, 10))
})

test_that("the extreme 32-bit values pass to the native scoring", {
  top <- 2147483647
  expect_identical(seamLoss(top - 1, c(top - 2, top - 4), top),
                   model_total(model_details(top - 1, c(top - 2, top - 4), top)))
  expect_identical(errorDetails(c(top - 1, top - 3), top - 2, top),
                   model_details(c(top - 1, top - 3), top - 2, top))
  position_error <- c("seamLoss_position_error", "seamLoss_error")
  expect_refusal(errorDetails(3, -top, 10), "guess out of range", class = position_error)
  expect_refusal(seamLoss(-top, NULL, 10), "break out of range", class = position_error)
  expect_refusal(seamLoss(3, 2, -top), "guess out of range", class = position_error)
})
