# seamLossModels(): one row per model, the same numbers as one call of
# seamLoss() and errorDetails() per model.

random_path_case <- function(last.base, n.breaks, n.models, max.guesses) {
  breaks <- sample.int(last.base - 1L, min(n.breaks, last.base - 1L))
  guesses <- lapply(seq_len(n.models), function(i)
    sample.int(last.base - 1L, sample(0:min(max.guesses, last.base - 1L), 1L)))
  list(breaks = breaks, guesses = guesses, last.base = last.base)
}

test_that("every row is identical to per-model calls, on random paths", {
  set.seed(7)
  for (r in 1:60) {
    case <- random_path_case(sample(c(2L, 5L, 40L, 1000L), 1L), sample(0:6, 1L),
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
  # Unnamed models are labelled by their place, never as a bare number.
  s <- seamLossModels(c(10, 20), list(NULL, 10, c(5, 12)), 30)
  expect_identical(s$model, c("[[1]]", "[[2]]", "[[3]]"))
  s <- seamLossModels(c(10, 20), list(a = NULL, 10), 30)
  expect_identical(s$model, c("a", "[[2]]"))
  s <- seamLossModels(c(10, 20), list(NULL, 10), 30)
  expect_identical(s$n.guesses, c(0L, 1L))
})

test_that("an unnamed path has the same labels in every scorer", {
  path <- list(NULL, 10, c(5, 12), c(9, 21))
  s <- seamLossModels(c(10, 20), path, 30)
  d <- seamLossDataset(data.frame(sequence = "s", position = c(10, 20)),
                       asGuesses(path, sequence = "s"), c(s = 30))
  expect_identical(d$by.sequence$model, s$model)
  expect_identical(d$by.model$model, sort(s$model, method = "radix"))
  expect_identical(d$by.sequence$total[match(s$model, d$by.sequence$model)], s$total)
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
  position_error <- c("seamLoss_position_error", "seamLoss_error")
  expect_refusals(list(
    refusal(seamLossModels(c(3, 7), list(a = 3, b = c(4, 4)), 10),
            "model 'b': duplicate guess: guess[1] and guess[2] are both 4; give each position once",
            class = position_error,
            fields = list(argument = "guess", status = 2L, index = 1:2, value = 4L, model = "b")),
    refusal(seamLossModels(c(3, 7), list(a = 3, b = 4, c = 5, d = c(2, 10)), 10),
            "model 'd': guess out of range: guess[2] is 10; positions lie from 1 to last.base - 1 = 9",
            class = position_error, fields = list(model = "d")),
    refusal(seamLossModels(c(3, 7), list(3, c(0, 4)), 10), "model [[2]]: guess out of range",
            class = position_error, fields = list(model = "[[2]]", index = 1L, value = 0L)),
    refusal(seamLossModels(c(3, 7), c(3, 4), 10), "'guesses' must be a list of guess vectors"),
    refusal(seamLossModels(c(3, 7), data.frame(position = 3), 10),
            "not a data frame (see seamLossDataset())"),
    refusal(seamLossModels(c(3, 7), list(1, "a"), 10),
            "model [[2]]: 'guess' must be an integer or double vector, not a character vector"),
    # Two rows that nothing would tell apart; an unnamed model's label
    # counts as its name.
    refusal(seamLossModels(c(3, 7), list(a = 3, b = 4, a = 5), 10),
            "'guesses' has two models labelled 'a' (elements 1 and 3); give each model its own name"),
    refusal(seamLossModels(c(3, 7), list(`[[2]]` = 3, 4), 10),
            "'guesses' has two models labelled '[[2]]' (elements 1 and 2)"),
    # A missing last base is named as such, not blamed on the breaks.
    refusal(seamLossModels(c(10, 30), list(x = 12)),
            "'last.base' is missing: give the index of the last base of the sequence")),
    call = "seamLossModels")
})

test_that("breaks and last.base are checked once, as theirs, even without models", {
  position_error <- c("seamLoss_position_error", "seamLoss_error")
  cases <- list(
    refusal(seamLossModels(c(3, 70), list(), 10),
            "break out of range: breaks[2] is 70; positions lie from 1 to last.base - 1 = 9",
            class = position_error,
            fields = list(argument = "breaks", status = 3L, index = 2L, value = 70L)),
    refusal(seamLossModels(c(3, 70), list(a = 3), 10), "break out of range: breaks[2] is 70",
            class = position_error),
    refusal(seamLossModels(c(3, 3), list(a = 3, b = 4), 10),
            "duplicate break: breaks[1] and breaks[2] are both 3", class = position_error,
            fields = list(argument = "breaks", status = 4L, index = 1:2, value = 3L)),
    refusal(seamLossModels("x", list(), 10),
            "'breaks' must be an integer or double vector, not a character vector"),
    refusal(seamLossModels(c(3, 7), list(), "ten"),
            "'last.base' must be a single whole number, not a character vector"),
    refusal(seamLossModels(c(3, 7), list(a = 3), 10.5),
            "'last.base' must be a single whole number, not a fraction"))
  # The message is the user's call.
  expect_refusals(cases, call = "seamLossModels")
})

test_that("the batch scoring agrees with errorDetails() and seamLoss() on hard cases", {
  # Valid random cases of the reference-model generator (near the top of the
  # 32-bit range too), many models each: every component equals the sum of
  # errorDetails()' own, and every total seamLoss()'s, to the last bit.
  set.seed(31)
  n <- 0L
  while (n < 150L) {
    case <- random_case(max_n = 30)
    if (is.character(model_details(case$breaks, integer(), case$last.base))) next
    valid <- max(case$last.base - 1, 0)
    models <- lapply(1:6, function(m) {
      g <- unique(c(head(case$breaks, m %% 3), head(case$breaks, m %% 2) + 1L,
                    random_case(max_n = 30)$guess))
      g[g >= 1 & g <= valid]
    })
    n <- n + 1L
    s <- seamLossModels(case$breaks, models, case$last.base)
    want <- do.call(rbind, lapply(models, function(g) {
      d <- errorDetails(case$breaks, g, case$last.base)
      data.frame(n.breaks = length(d$breaks), n.guesses = length(d$guess),
                 false.positive = sum(d$false.positive), false.negative = sum(d$false.negative),
                 imprecision = sum(d$imprecision), guess.unidentified = sum(d$guess.unidentified),
                 total = seamLoss(case$breaks, g, case$last.base))
    }))
    expect_same(s[-1], want, paste("case", n))
  }
})

test_that("scoring in parts, as for data sets too wide for one axis, gives the same", {
  set.seed(5)
  lb <- c(50L, 2147483647L, 10L, 300L, 2147483000L)
  breaks <- lapply(lb, function(l) sort(sample(seq_len(min(l, 400L) - 1L), min(4L, l - 1L))))
  breaks[[2]] <- c(2147483640L, 2147483645L)
  guesses <- lapply(seq_along(lb), function(s) lapply(1:3, function(m)
    sort(unique(c(breaks[[s]][seq_len(m)], sample(seq_len(min(lb[s], 400L) - 1L), m))))))
  guesses[[2]][[3]] <- c(2147483639L, 2147483646L)
  b.pos <- unlist(breaks)
  b.seq <- rep(seq_along(lb), lengths(breaks))
  g.list <- unlist(guesses, recursive = FALSE)
  g.pos <- unlist(g.list)
  g.sc <- rep(seq_along(g.list), lengths(g.list))
  sc.seq <- rep(seq_along(lb), each = 3L)
  whole <- seamLoss:::.score_engine(lb, b.pos, b.seq, g.pos, g.sc, sc.seq)
  parts <- seamLoss:::.score_engine_in_parts(lb, b.pos, b.seq, g.pos, g.sc, sc.seq, 2)
  expect_identical(parts, whole)
  expect_identical(whole$total, mapply(function(s, g) seamLoss(breaks[[s]], g, lb[s]),
                                       sc.seq, g.list))
})

test_that("a long path, and sequences with many breaks, score as one model at a time", {
  # Over 300 models take the data-set scoring; breaks beyond 64 in a
  # sequence have their totals from the .C entry. Both must agree with
  # seamLoss() and errorDetails() to the last bit.
  set.seed(17)
  for (nb in c(5L, 90L)) {
    breaks <- sort(sample.int(99999L, nb))
    path <- lapply(1:320, function(m) sample.int(99999L, sample(0:150, 1)))
    s <- seamLossModels(breaks, path, 100000L)
    expect_identical(s$total, vapply(path, function(g) seamLoss(breaks, g, 100000L), 0))
    d <- lapply(path, function(g) errorDetails(breaks, g, 100000L))
    expect_identical(s$imprecision, vapply(d, function(x) sum(x$imprecision), 0))
    expect_identical(s$false.positive, vapply(d, function(x) sum(x$false.positive), 0))
    expect_identical(s$false.negative, vapply(d, function(x) sum(x$false.negative), 0))
  }
})

test_that("a difference found in the sample check takes every total of its kind from the .C entry", {
  # A planted difference: every total added up here is off, the entry's
  # are the scorings' numbers. Whichever rows the sample holds, all the
  # rows of the kind are taken from the entry, and no other row.
  native <- function(r) r * 10
  for (rows in list(1:20, c(2L, 5L, 9L, 11L, 12L, 17L, 30L, 31L, 40L, 41L, 44L, 50L), 7L)) {
    total <- -as.double(seq_len(60))
    got <- seamLoss:::.confirm_totals(total, rows, native)
    want <- total
    want[rows] <- rows * 10
    expect_identical(got, want)
  }
  # Only the rows of one kind wrong, outside the sample: none is taken.
  total <- as.double(1:20) * 10
  total[c(2, 4)] <- 0
  expect_identical(seamLoss:::.confirm_totals(total, c(1L, 20L), native), total)
})

test_that("the totals added up in R, without the .C entry's sample check, are seamLoss()'s", {
  # The data-set scoring compares a sample of its totals with the .C entry
  # and falls back to it on any difference, which would hide a fault in
  # its own additions; here the check is taken out and they are compared whole.
  local_internal(.confirm_totals = function(total, rows, native, ...) total)
  set.seed(23)
  # The last sequence's scorings have many breaks: with few guesses they are
  # matched here, with about as many as breaks they take the .Call entry's
  # components; both are added up break by break in R. Guesses near the
  # breaks give many imprecisions, whose sum rounds in its order.
  lb <- c(40L, 2147483647L, 500L, 9L, 100000L, 3000L, 1000000L)
  breaks <- list(c(10L, 30L), c(1L, 2147483000L, 2147483645L), sort(sample.int(499L, 64L)),
                 integer(), sort(sample.int(99999L, 70L)), 1:30 * 99L,
                 sort(sample.int(999999L, 3000L)))
  guesses <- lapply(seq_along(lb), function(s) lapply(1:15, function(m) {
    long <- lb[s] == 1000000L
    pool <- min(lb[s], if (long) lb[s] else 5000L) - 1L
    near <- if (long) sample(breaks[[s]], c(5L, 2000L, 2900L)[m %% 3L + 1L]) + sample(-40:40, 1)
            else head(breaks[[s]], m %% 4L) + (m %% 3L)
    g <- sort(unique(c(near, sample.int(pool, min(pool, sample(if (long) 0:2000 else 0:40, 1))))))
    g[g >= 1L & g < lb[s]]
  }))
  g.list <- unlist(guesses, recursive = FALSE)
  sc.seq <- rep(seq_along(lb), each = 15L)
  r <- seamLoss:::.score_engine(lb, unlist(breaks), rep(seq_along(lb), lengths(breaks)),
                                unlist(g.list), rep(seq_along(g.list), lengths(g.list)), sc.seq)
  want <- mapply(function(s, g) seamLoss(breaks[[s]], g, lb[s]), sc.seq, g.list)
  expect_identical(r$total, want)
  expect_identical(r$imprecision, mapply(function(s, g) sum(errorDetails(breaks[[s]], g, lb[s])$imprecision),
                                         sc.seq, g.list))
  expect_true(any(r$n.breaks > 4 * r$n.guesses & r$n.breaks > 64) &&
                any(r$n.breaks <= 4 * r$n.guesses & r$n.breaks > 64))
})

test_that("totals added up wrongly in R are caught by the sample check and taken from the .C entry", {
  # Both kinds of long scoring: few guesses (matched in R) and many (the
  # .Call entry's components).
  set.seed(29)
  breaks <- data.frame(sequence = "a", position = sort(sample.int(99999L, 500L)))
  g <- lapply(c(20L, 40L, 1000L, 3000L), function(k) sort(sample.int(99999L, k)))
  guesses <- data.frame(sequence = "a", model = rep(seq_along(g), lengths(g)), position = unlist(g))
  local_internal(.sequential_sums = function(x) rep(-1, length(x)))
  s <- seamLossDataset(breaks, guesses, c(a = 100000L))
  expect_identical(s$by.sequence$total, vapply(g, function(x) seamLoss(breaks$position, x, 100000L), 0))
})
