# Arguments that are not positions are refused in R, before any native call,
# with a message that names the argument; the caller's data stays as it was.

bad_positions <- list(
  list(value = c(3, NA), message = "must be whole numbers without NA"),
  list(value = c(NA_integer_, 3L), message = "must be whole numbers without NA"),
  list(value = c(3, NaN), message = "must be whole numbers without NA"),
  list(value = c(3, Inf), message = "must be finite whole numbers, not Inf"),
  list(value = -Inf, message = "must be finite whole numbers, not Inf"),
  list(value = c(3, 4.5), message = "must be whole numbers, not fractions"),
  list(value = 2 + 1e-9, message = "must be whole numbers, not fractions"),
  list(value = c(3, 2147483648), message = "must lie within the 32-bit range"),
  list(value = -2147483648, message = "must lie within the 32-bit range"),
  list(value = 1e300, message = "must lie within the 32-bit range"),
  list(value = c(TRUE, FALSE), message = "must be an integer or double vector, not a logical vector"),
  list(value = NA, message = "must be an integer or double vector, not a logical vector"),
  list(value = c("3", "7"), message = "must be an integer or double vector, not a character vector"),
  list(value = factor(c(3, 7)), message = "must be an integer or double vector, not a factor"),
  list(value = list(3, 7), message = "must be an integer or double vector, not a list"),
  list(value = 3+0i, message = "must be an integer or double vector, not a complex vector"),
  list(value = as.Date("2020-01-03"), message = "must be an integer or double vector, not an object of class 'Date'"),
  list(value = globalenv(), message = "must be an integer or double vector, not an environment"),
  list(value = sum, message = "must be an integer or double vector, not a function"),
  list(value = expression(3), message = "must be an integer or double vector, not an object of type 'expression'"))

bad_last_base <- list(
  list(value = NULL, message = "must be a single whole number, not NULL"),
  list(value = integer(), message = "must be a single whole number, not a vector of length 0"),
  list(value = c(10, 20), message = "must be a single whole number, not a vector of length 2"),
  list(value = 1:40, message = "must be a single whole number, not a vector of length 40"),
  list(value = NA_integer_, message = "must be a single whole number, not NA"),
  list(value = NA_real_, message = "must be a single whole number, not NA"),
  list(value = NaN, message = "must be a single whole number, not NA"),
  list(value = NA, message = "must be a single whole number, not a logical vector"),
  list(value = Inf, message = "must be a single whole number, not Inf"),
  list(value = 10.5, message = "must be a single whole number, not a fraction"),
  list(value = 2^31, message = "must be a single whole number within the 32-bit range"),
  list(value = -2^31, message = "must be a single whole number within the 32-bit range"),
  list(value = TRUE, message = "must be a single whole number, not a logical vector"),
  list(value = "10", message = "must be a single whole number, not a character vector"),
  list(value = factor(10), message = "must be a single whole number, not a factor"),
  list(value = list(10), message = "must be a single whole number, not a list"))

rows <- c(
  lapply(bad_positions, function(r) c(r, arg = "breaks")),
  lapply(bad_positions, function(r) c(r, arg = "guess")),
  lapply(bad_last_base, function(r) c(r, arg = "last.base")))

test_that("bad arguments are refused with a message naming the argument", {
  for (i in seq_along(rows)) {
    row <- rows[[i]]
    args <- list(breaks = c(7L, 3L), guess = c(8, 2), last.base = 10L)
    args[row$arg] <- list(row$value)
    kept <- deep_copy(args)
    for (f in list(seamLoss = seamLoss, errorDetails = errorDetails)) {
      expect_error(do.call(f, args), paste0("'", row$arg, "' ", row$message), fixed = TRUE,
                   info = paste("row", i))
      expect_identical(args, kept, info = paste("row", i))
    }
  }
})

test_that("the extreme 32-bit values pass to the native scoring", {
  top <- 2147483647
  expect_identical(seamLoss(top - 1, c(top - 2, top - 4), top),
                   model_total(model_details(top - 1, c(top - 2, top - 4), top)))
  expect_identical(errorDetails(c(top - 1, top - 3), top - 2, top),
                   model_details(c(top - 1, top - 3), top - 2, top))
  expect_error(errorDetails(3, -top, 10), "guess out of range", fixed = TRUE)
  expect_error(seamLoss(-top, NULL, 10), "break out of range", fixed = TRUE)
  expect_error(seamLoss(3, 2, -top), "guess out of range", fixed = TRUE)
})
