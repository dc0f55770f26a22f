result_names <- c("breaks", "guess", "false.positive", "false.negative",
                  "imprecision", "guess.unidentified", "left", "right")
result_types <- c("integer", "integer", "double", "double", "double", "double",
                  "integer", "integer")

expect_result_shape <- function(d, nbreaks, nguess) {
  expect_type(d, "list")
  expect_identical(names(attributes(d)), "names")
  expect_identical(names(d), result_names)
  expect_identical(unname(vapply(d, typeof, "")), result_types)
  expect_identical(unname(lengths(d)),
                   c(nbreaks, nguess, nbreaks, nbreaks, nbreaks, nguess, nbreaks, nbreaks))
}

test_that("the result list has its names, types and lengths", {
  d <- errorDetails(c(7L, 3L), c(8L, 1L, 4L), 10L)
  expect_result_shape(d, 2L, 3L)
  expect_identical(d, list(breaks = c(3L, 7L), guess = c(1L, 4L, 8L),
                           false.positive = c(1, 0), false.negative = c(0, 0),
                           imprecision = c(0.5, 0.5), guess.unidentified = c(0, 0, 0),
                           left = c(1L, 6L), right = c(5L, 9L)))
})

test_that("the lists come back sorted while the caller's vectors keep their order", {
  breaks <- c(30L, 10L)
  guess <- c(15L, 12L, 31L)
  kept <- deep_copy(list(breaks, guess))
  d <- errorDetails(breaks, guess, 40L)
  expect_identical(list(breaks, guess), kept)
  expect_identical(d$breaks, c(10L, 30L))
  expect_identical(d$guess, c(12L, 15L, 31L))
  # Per-break elements follow the sorted breaks: the break at 10 holds both
  # nearby guesses, the break at 30 the one guess above it.
  expect_identical(d$left, c(1L, 21L))
  expect_identical(d$right, c(20L, 39L))
  expect_identical(d$false.positive, c(1, 0))
  expect_identical(d$false.negative, c(0, 0))
  expect_identical(d$imprecision, c(0.2, 1 / 9))
})

test_that("attributes of the arguments stay on the sorted copies", {
  breaks <- c(late = 7L, early = 3L)
  attr(breaks, "source") <- "truth"
  guess <- structure(c(8, 2), names = c("g1", "g2"))  # double, converted in R
  kept <- deep_copy(list(breaks, guess))
  d <- errorDetails(breaks, guess, 10)
  expect_identical(list(breaks, guess), kept)
  expect_identical(d$breaks, structure(c(late = 3L, early = 7L), source = "truth"))
  expect_identical(d$guess, c(g1 = 2L, g2 = 8L))
  expect_null(names(d$left))
})

test_that("empty lists give empty vectors of the right types", {
  for (last.base in c(10L, 1L, 0L, -5L)) {
    d <- errorDetails(NULL, integer(), last.base)
    expect_result_shape(d, 0L, 0L)
  }
  d <- errorDetails(NULL, c(7, 2), 10)
  expect_result_shape(d, 0L, 2L)
  expect_identical(d$guess, c(2L, 7L))
  expect_identical(d$guess.unidentified, c(1, 1))
  d <- errorDetails(c(7, 3), NULL, 10)
  expect_result_shape(d, 2L, 0L)
  expect_identical(d[c("left", "right", "false.positive", "false.negative", "imprecision")],
                   list(left = c(1L, 6L), right = c(5L, 9L), false.positive = c(0, 0),
                        false.negative = c(1, 1), imprecision = c(0, 0)))
})

test_that("the .Call entry is found by name and reads only the first element of last_base", {
  one <- .Call("errorDetails_interface", c(7L, 3L), c(8L, 1L), 10L, PACKAGE = "seamLoss")
  more <- .Call("errorDetails_interface", c(7L, 3L), c(8L, 1L), c(10L, 1L, NA),
                PACKAGE = "seamLoss")
  expect_identical(more, one)
  expect_identical(one, errorDetails(c(7L, 3L), c(8L, 1L), 10L))
  expect_refusal(.Call("errorDetails_interface", 3L, 4L, c(3L, 10L), PACKAGE = "seamLoss"),
                 "guess out of range", class = "simpleError", exact = TRUE)
})

test_that("the .Call entry refuses what is not an integer vector, and an empty last_base", {
  breaks <- c(7, 3)
  guess <- c(TRUE, FALSE)
  kept <- deep_copy(list(breaks, guess))
  entry <- function(b, g, l) .Call("errorDetails_interface", b, g, l, PACKAGE = "seamLoss")
  # The entry's own errors are plain R errors, raised by the native code.
  expect_refusals(list(
    refusal(entry(breaks, 2L, 10L), "'breaks' must be an integer vector"),
    refusal(entry(3L, guess, 10L), "'guess' must be an integer vector"),
    refusal(entry(3L, 2L, 10), "'last_base' must be an integer vector of at least one element"),
    refusal(entry(3L, 2L, integer()), "'last_base' must be an integer vector of at least one element"),
    refusal(entry(3L, 2L, NULL), "'last_base' must be an integer vector of at least one element")),
    class = "simpleError", exact = TRUE)
  expect_identical(list(breaks, guess), kept)
})
