# seamLossModels(): one row per model, the same numbers as one call of
# seamLoss() and errorDetails() per model.

random_case <- function(last.base, n.breaks, n.models, max.guesses) {
  breaks <- sample.int(last.base - 1L, min(n.breaks, last.base - 1L))
  guesses <- lapply(seq_len(n.models), function(i)
    sample.int(last.base - 1L, sample(0:min(max.guesses, last.base - 1L), 1L)))
  list(breaks = breaks, guesses = guesses, last.base = last.base)
}

test_that("every row is identical to per-model calls, on random paths", {
  set.seed(7)
  for (r in 1:60) {
    case <- random_case(sample(c(2L, 5L, 40L, 1000L), 1L), sample(0:6, 1L),
                        sample(1:5, 1L), 8L)
    # Doubles as well as integers, and one empty model in most paths.
    if (r %% 3 == 0) case$guesses[[1L]] <- integer()
    if (r %% 2 == 0) case$guesses <- lapply(case$guesses, as.double)
    s <- seamLossModels(case$breaks, case$guesses, case$last.base)
    # Expected from the plain-R model, whose total adds the components in
    # the library's fixed order.
    want <- do.call(rbind, lapply(case$guesses, function(g) {
      d <- model_details(case$breaks, g, case$last.base)
      data.frame(n.breaks = length(case$breaks), n.guesses = length(g),
                 false.positive = sum(d$false.positive),
                 false.negative = sum(d$false.negative),
                 imprecision = sum(d$imprecision),
                 guess.unidentified = sum(d$guess.unidentified),
                 total = model_total(d))
    }))
    expect_identical(s[-1], want, info = paste("case", r))
    expect_identical(s$total, vapply(case$guesses, function(g)
      seamLoss(case$breaks, g, case$last.base), 0), info = paste("case", r))
  }
})

test_that("the total is the native sum, not a regrouped one", {
  # Breaks {1, 2}, guesses {3, 4}, last base 6: summing the components one by
  # one gives the double nearest to 7/3; the native order gives the one below.
  s <- seamLossModels(c(1, 2), list(c(3, 4)), 6)
  expect_identical(s$total, seamLoss(c(1, 2), c(3, 4), 6))
  expect_false(identical(s$total, 1 + 1 + 1 / 3))
})

test_that("models are named by the list, or numbered", {
  s <- seamLossModels(c(10, 20), list(none = NULL, one = 10, two = c(10, 21)), 30)
  expect_identical(s$model, c("none", "one", "two"))
  expect_identical(names(s), c("model", "n.breaks", "n.guesses", "false.positive",
                               "false.negative", "imprecision",
                               "guess.unidentified", "total"))
  expect_identical(s$total, c(2, 1, 1 / 9))
  s <- seamLossModels(c(10, 20), list(NULL, 10), 30)
  expect_identical(s$model, 1:2)
  expect_identical(s$n.guesses, c(0L, 1L))
})

test_that("a sequence without breaks and an empty path work", {
  s <- seamLossModels(NULL, list(NULL, 5, c(2, 7)), 10)
  expect_identical(s$total, c(0, 1, 2))
  expect_identical(s$guess.unidentified, c(0, 1, 2))
  expect_identical(s$n.breaks, c(0L, 0L, 0L))
  s <- seamLossModels(c(3, 7), list(), 10)
  expect_identical(nrow(s), 0L)
  expect_identical(names(s)[8], "total")
})

test_that("errors name the model or the argument", {
  expect_error(seamLossModels(c(3, 7), list(a = 3, b = c(4, 4)), 10),
               "model 'b': duplicate guess", fixed = TRUE)
  expect_error(seamLossModels(c(3, 7), list(a = 3, b = 4, c = 5, d = 10), 10),
               "model 'd': guess out of range", fixed = TRUE)
  expect_error(seamLossModels(c(3, 7), c(3, 4), 10),
               "'guesses' must be a list of guess vectors", fixed = TRUE)
  expect_error(seamLossModels(c(3, 7), data.frame(position = 3), 10),
               "not a data frame (see seamLossDataset())", fixed = TRUE)
  expect_error(seamLossModels(c(3, 7), list(1, "a"), 10),
               "model '2': 'guess' must be", fixed = TRUE)
})

test_that("breaks and last.base are checked once, as theirs, even without models", {
  cases <- list(
    list(c(3, 70), list(), "'breaks': break out of range"),
    list(c(3, 70), list(a = 3), "'breaks': break out of range"),
    list(c(3, 3), list(a = 3, b = 4), "'breaks': duplicate break"),
    list("x", list(), "'breaks' must be an integer or double vector, not a character vector"),
    list(c(3, 7), list(), "'last.base' must be a single whole number, not a character vector"),
    list(c(3, 7), list(a = 3), "'last.base' must be a single whole number, not a fraction"))
  lbs <- list(10, 10, 10, 10, "ten", 10.5)
  for (i in seq_along(cases))
    expect_error(seamLossModels(cases[[i]][[1]], cases[[i]][[2]], lbs[[i]]),
                 cases[[i]][[3]], fixed = TRUE, info = paste("case", i))
  # The message is the user's call.
  e <- tryCatch(seamLossModels(c(3, 70), list(), 10), error = identity)
  expect_identical(conditionCall(e)[[1]], quote(seamLossModels))
})
