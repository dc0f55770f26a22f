# penaltyError(), penaltyCrossValidation() and detectionRates(): the exact
# error of every penalty against a brute force over a grid of penalties,
# hand-worked hulls and ties, seeded folds, and the rates.

# A random data set in one table: per method and sequence a few models, with
# their cost and their scores. exact = TRUE draws sizes 0 to 2 and whole
# costs (every breakpoint then a multiple of 1/2) and scores that are
# multiples of 1/8, so that every sum is exact; otherwise sizes 0 to 10,
# continuous costs and scores.
random_set <- function(exact, methods = c("a", "b")) {
  n.seq <- sample(1:6, 1)
  rows <- list()
  for (m in methods) for (s in seq_len(n.seq)) {
    n.mod <- if (s == 1) 1L else sample(1:7, 1)   # sequence 1 has a single model
    size <- if (exact) sample(0:2, n.mod, replace = TRUE) else sample(0:10, n.mod, replace = TRUE)
    cost <- if (exact) sample(0:8, n.mod, replace = TRUE) else round(runif(n.mod, 0, 50), 3)
    frac <- if (exact) sample(0:8, n.mod, replace = TRUE) / 8 else runif(n.mod)
    fp <- sample(0:3, n.mod, replace = TRUE)
    fn <- sample(0:2, n.mod, replace = TRUE)
    un <- sample(0:1, n.mod, replace = TRUE)
    rows[[length(rows) + 1L]] <- data.frame(
      method = m, sequence = sprintf("s%d", s), model = sample(100, n.mod),
      cost = cost, n.breaks = rep(sample(0:4, 1), n.mod), n.guesses = as.integer(size),
      false.positive = as.double(fp), false.negative = as.double(fn), imprecision = frac,
      guess.unidentified = as.double(un), total = fp + fn + frac + un)
  }
  d <- do.call(rbind, rows)
  d[sample(nrow(d)), ]
}

# The documented rule, applied at one penalty: least cost + lambda * size,
# then fewest guesses, then the earliest row.
brute_error <- function(d, lambda, method = "method") {
  grp <- paste(if (length(method)) d[[method]] else "", d$sequence)
  pick <- unlist(lapply(split(seq_len(nrow(d)), factor(grp, unique(grp))), function(r) {
    v <- d$cost[r] + lambda * d$n.guesses[r]
    r <- r[v == min(v)]
    r <- r[d$n.guesses[r] == min(d$n.guesses[r])]
    r[1L]
  }))
  m <- if (length(method)) d[[method]][pick] else rep("", length(pick))
  lapply(split(pick, m), function(p) colSums(d[p, score_cols, drop = FALSE]))
}

check_against_brute <- function(d, res, grid, exact) {
  for (m in unique(d$method)) {
    r <- res[res$method == m, ]
    expect_identical(r$min.penalty[1], 0)
    expect_identical(r$max.penalty[nrow(r)], Inf)
    expect_identical(r$min.penalty[-1], r$max.penalty[-nrow(r)])
    expect_true(all(diff(r$min.penalty) > 0))
    least <- which(r$total == min(r$total))
    expect_identical(which(r$least.error), least[length(least)])
  }
  if (!length(grid)) return(invisible())
  # One row per method and penalty of the grid, from each side.
  want <- do.call(rbind, lapply(grid, function(lambda) {
    w <- brute_error(d, lambda)
    cbind(data.frame(method = names(w), lambda = lambda), do.call(rbind, w))
  }))
  at <- vapply(seq_len(nrow(want)), function(i) {
    hit <- which(res$method == want$method[i] & res$min.penalty <= want$lambda[i] &
                 want$lambda[i] < res$max.penalty)
    if (length(hit) == 1L) hit else NA_integer_
  }, 0L)
  expect_false(anyNA(at))
  got <- as.matrix(res[at, score_cols])
  want <- as.matrix(want[score_cols])
  dimnames(got) <- dimnames(want) <- NULL
  if (exact) {
    expect_identical(got, want)
  } else {
    counts <- match(setdiff(score_cols, c("imprecision", "total")), score_cols)
    expect_identical(got[, counts], want[, counts])
    expect_equal(got, want, tolerance = 1e-12)
  }
}

test_that("the intervals match a brute force over a grid of penalties, exactly", {
  set.seed(21)
  # Breakpoints are multiples of 1/2 up to 8: the grid holds every one of
  # them, where the tie rule decides, and points between.
  grid <- seq(0, 10, by = 1 / 16)
  for (r in 1:20) {
    d <- random_set(exact = TRUE)
    res <- quiet_ends(penaltyError(d[c("method", "sequence", "model", "cost")], d[-4]))
    check_against_brute(d, res, grid, exact = TRUE)
  }
})

test_that("the intervals match a brute force on continuous costs", {
  set.seed(22)
  grid <- c(0, exp(seq(log(1e-3), log(1e3), length.out = 200)))
  for (r in 1:12) {
    d <- random_set(exact = FALSE)
    costs <- d[sample(nrow(d)), c("sequence", "model", "method", "cost")]
    res <- quiet_ends(penaltyError(costs, list(by.sequence = d[-4])))
    check_against_brute(d, res, grid, exact = FALSE)
    # Also just above and just below every breakpoint. (At a breakpoint
    # itself, with costs that are not whole, the direct comparison of
    # cost + penalty * size rounds and may decide either way.)
    b <- unique(res$min.penalty[res$min.penalty > 0])
    check_against_brute(d, res, c(b * (1 + 1e-9), b * (1 - 1e-9)), exact = FALSE)
  }
})

test_that("binary segmentation's costs and scores give the brute-force path", {
  p <- simulatedProfiles
  path <- binarySegmentation(p$signal, max.breaks = 8, costs = TRUE)
  scores <- seamLossDataset(p$breaks, path$guesses, p$last.base)
  res <- penaltyError(path$costs, scores)
  bs <- scores$by.sequence
  d <- cbind(bs, cost = path$costs$cost[match(paste(bs$sequence, bs$model),
                                              paste(path$costs$sequence, path$costs$model))],
             method = "binseg")
  res$method <- "binseg"
  grid <- c(0, exp(seq(log(0.01), log(500), length.out = 200)))
  check_against_brute(d, res, grid, exact = FALSE)
  # Costs fall along each path, so penalty 0 selects each sequence's largest model.
  expect_identical(res$n.guesses[1], 8L * 8L)
  expect_identical(res$n.guesses[nrow(res)], 0L)
  expect_identical(res[nrow(res), score_cols], scores$by.model[1, score_cols],
                   ignore_attr = "row.names")
})

one_sequence <- function(cost, size, total = seq_along(cost), model = seq_along(cost) - 1L) {
  n <- length(cost)
  list(costs = data.frame(sequence = "s", model = model, cost = cost),
       scores = data.frame(sequence = "s", model = model, n.breaks = 1L,
                           n.guesses = as.integer(size), false.positive = 0,
                           false.negative = 0, imprecision = 0, guess.unidentified = 0,
                           total = as.double(total)))
}

test_that("hand-worked hulls: skipped models and the breakpoints between the others", {
  # cost 10, 7, 6, 1 for 0..3 guesses: model 2 lies above the hull, model 1
  # on its edge from model 0 to model 3 (the three tie at penalty 3).
  x <- one_sequence(c(10, 7, 6, 1), 0:3, total = c(5, 6, 7, 8))
  res <- penaltyError(x$costs, x$scores)
  expect_identical(res$min.penalty, c(0, 3))
  expect_identical(res$max.penalty, c(3, Inf))
  expect_identical(res$n.guesses, c(3L, 0L))
  expect_identical(res$total, c(8, 5))
  expect_identical(res$least.error, c(FALSE, TRUE))
  # A convex path: every model has its interval, at breakpoints 5, 3, 1.
  x <- one_sequence(c(20, 15, 12, 11), 0:3)
  res <- penaltyError(x$costs, x$scores)
  expect_identical(res$min.penalty, c(0, 1, 3, 5))
  expect_identical(res$n.guesses, 3:0)
  # A cost path that rises again: the model past the least cost is skipped;
  # so are those above the hull at any size, in any row order.
  x <- one_sequence(c(9, 4, 8, 1, 3, 2), c(0, 1, 2, 3, 4, 5))
  res <- penaltyError(x$costs[6:1, ], x$scores[c(2, 5, 1, 3, 6, 4), ])
  expect_identical(res$min.penalty, c(0, 1.5, 5))
  expect_identical(res$n.guesses, c(3L, 1L, 0L))
  expect_identical(res$total, c(4, 2, 1))
  # A sequence with a single model: one interval, [0, Inf).
  x <- one_sequence(3, 2)
  res <- quiet_ends(penaltyError(x$costs, x$scores))
  expect_identical(res[c("min.penalty", "max.penalty", "n.guesses", "least.error")],
                   data.frame(min.penalty = 0, max.penalty = Inf, n.guesses = 2L,
                              least.error = TRUE))
})

test_that("hand-worked ties: fewer guesses first, then the earlier row of the scores", {
  # Two models of one guess and equal cost; the scores list model 2 first.
  x <- one_sequence(c(4, 1, 1, 0), c(0, 1, 1, 2), total = c(10, 20, 30, 40))
  res <- penaltyError(x$costs, x$scores[c(1, 3, 2, 4), ])
  expect_identical(res$min.penalty, c(0, 1, 3))
  expect_identical(res$total, c(40, 30, 10))
  res <- penaltyError(x$costs, x$scores)
  expect_identical(res$total, c(40, 20, 10))
  # Equal least cost at different sizes: penalty 0 already takes the smaller.
  x <- one_sequence(c(5, 0, 0), c(0, 1, 2), total = c(1, 2, 3))
  res <- penaltyError(x$costs, x$scores)
  expect_identical(res$min.penalty, c(0, 5))
  expect_identical(res$total, c(2, 1))
  # At a breakpoint the model with fewer guesses is selected: the interval
  # is closed below. Two sequences whose breakpoints coincide change
  # together, in one row.
  a <- one_sequence(c(2, 0), c(0, 1), total = c(1, 0))
  b <- one_sequence(c(4, 3, 0), c(0, 1, 2), total = c(2, 3, 1))
  b$costs$sequence <- b$scores$sequence <- "t"
  res <- quiet_ends(penaltyError(rbind(a$costs, b$costs), rbind(a$scores, b$scores)))
  expect_identical(res$min.penalty, c(0, 2))
  expect_identical(res$total, c(1, 3))
  # Least error shared by two intervals: the one of larger penalties is marked.
  x <- one_sequence(c(9, 5, 2, 0), 0:3, total = c(2, 1, 2, 1))
  res <- penaltyError(x$costs, x$scores)
  expect_identical(res$total, c(1, 2, 1, 2))
  expect_identical(res$least.error, c(FALSE, FALSE, TRUE, FALSE))
})

test_that("methods: one path each, by a method column or named columns", {
  set.seed(23)
  d <- random_set(exact = TRUE, methods = c("x", "y", "z"))
  res <- quiet_ends(penaltyError(d[c("sequence", "method", "model", "cost")], d[-4]))
  expect_identical(names(res), c("method", "min.penalty", "max.penalty", score_cols,
                                 "least.error"))
  expect_identical(unique(res$method), unique(d$method))
  # The same paths with the method named under another column, as a model column.
  e <- d
  names(e)[names(e) == "method"] <- "tool"
  alt <- quiet_ends(penaltyError(e[c("sequence", "tool", "model", "cost")], e[-4],
                                 model = c("tool", "model"), method = "tool"))
  expect_identical(alt[-1], res[-1])
  # Each method's rows are those of its path alone.
  one <- d[d$method == "y", ]
  alone <- penaltyError(one[c("sequence", "model", "cost")], one[-c(1, 4)])
  expect_identical(res[res$method == "y", -1], alone, ignore_attr = "row.names")
  # Two methods with the same model labels: the method column found by
  # default tells them apart; without it, the labels repeat.
  x <- one_sequence(c(4, 2, 1), 0:2)
  two <- function(df) rbind(cbind(df, method = "p"), cbind(df, method = "q"))
  x$scores$total <- c(1, 0, 2)
  y <- x
  y$scores$total <- c(0, 3, 3)
  res <- penaltyError(two(x$costs), rbind(cbind(x$scores, method = "p"),
                                           cbind(y$scores, method = "q")))
  expect_identical(res$method, rep(c("p", "q"), each = 3))
  expect_identical(res$total, c(2, 0, 1, 3, 3, 0))
  expect_identical(res$least.error, c(FALSE, TRUE, FALSE, FALSE, FALSE, TRUE))
  expect_refusal(penaltyError(two(x$costs), two(x$scores), method = character()),
                 "'costs' has sequence 's', model '0' twice (rows 1 and 4)")
  # A column named method that is the model itself groups nothing.
  w <- z <- one_sequence(c(4, 2, 1), 0:2)
  names(z$costs)[2] <- names(z$scores)[2] <- "method"
  expect_identical(penaltyError(z$costs, z$scores, model = "method"),
                   penaltyError(w$costs, w$scores))
})

test_that("malformed input is refused with a message that names the fault", {
  x <- one_sequence(c(3, 2, 0), 0:2)
  many <- x$costs[rep(1, 5), ]
  many$model <- 11:15
  # A copy of the table df with `value` in column `col`, at `row` or in every row.
  set <- function(df, col, value, row = seq_len(nrow(df))) {
    df[[col]][row] <- value
    df
  }
  expect_refusals(list(
    refusal(penaltyError(x$costs[-2, ], x$scores),
            "'costs' has no row for 1 (sequence, model) pair of 'scores': sequence 's', model '1'"),
    refusal(penaltyError(x$costs, x$scores[-3, ]),
            "'scores' has no row for 1 (sequence, model) pair of 'costs': sequence 's', model '2'"),
    refusal(penaltyError(rbind(x$costs, many), x$scores),
            "5 (sequence, model) pairs of 'costs': sequence 's', model '11'; sequence 's', model '12'; sequence 's', model '13'; and 2 more"),
    refusal(penaltyError(x$costs[c(1:3, 2), ], x$scores),
            "'costs' has sequence 's', model '1' twice (rows 2 and 4)"),
    refusal(penaltyError(x$costs, x$scores[c(1:3, 3), ]),
            "'scores' has sequence 's', model '2' twice (rows 3 and 4)"),
    refusal(penaltyError(set(x$costs, "cost", as.character(x$costs$cost)), x$scores),
            "'costs' column 'cost' must be numeric"),
    refusal(penaltyError(x$costs[-3], x$scores), "missing: 'cost'"),
    refusal(penaltyError(x$costs, x$scores[-9]), "missing: 'total'"),
    refusal(penaltyError(x$costs, list(x$scores)),
            "'scores' must be the result of seamLossDataset() or its 'by.sequence' table"),
    refusal(penaltyError(as.list(x$costs), x$scores), "'costs' must be a data frame"),
    refusal(penaltyError(x$costs[0, ], x$scores[0, ]), "'scores' has no rows"),
    refusal(penaltyError(x$costs, set(x$scores, "n.guesses", c(0, 1.5, 2))),
            "'scores' has n.guesses 1.5 for sequence 's', model '1' (row 2)"),
    refusal(penaltyError(x$costs, set(x$scores, "n.guesses", c(0L, -1L, 2L))),
            "'scores' has n.guesses -1 for sequence 's', model '1' (row 2)"),
    refusal(penaltyError(x$costs, set(x$scores, "n.guesses", c(0, NA, 2))),
            "'scores' column 'n.guesses' must hold finite numbers"),
    refusal(penaltyError(set(x$costs, "model", NA, 1), x$scores),
            "'costs' column 'model' has NA in row 1"),
    refusal(penaltyError(x$costs, x$scores, model = "total"), "cannot use the column name 'total'"),
    refusal(penaltyError(x$costs, x$scores, model = character()), "'model' must name"),
    refusal(penaltyError(x$costs, x$scores, method = NA_character_), "'method' must name")),
    call = "penaltyError")
  for (bad in list(NA, Inf, -Inf, NaN, 1e308))
    expect_refusal(penaltyError(set(x$costs, "cost", bad, 2), x$scores),
                   "for sequence 's', model '1' (row 2); costs must be finite", call = "penaltyError",
                   info = paste("cost", bad))
  # Long columns are checked in blocks: with blocks of one row, the bad row
  # is in a later block than the first.
  want.ok <- penaltyError(x$costs, x$scores)
  local({
    local_internal(.block_size = 1L)
    expect_refusal(penaltyError(set(x$costs, "cost", Inf, 2), x$scores),
                   "for sequence 's', model '1' (row 2); costs must be finite", call = "penaltyError")
    expect_refusal(penaltyError(x$costs, set(x$scores, "n.guesses", c(0, 1.5, 2))),
                   "'scores' has n.guesses 1.5 for sequence 's', model '1' (row 2)")
    expect_refusal(penaltyError(x$costs, set(x$scores, "imprecision", c(0, 0, Inf))),
                   "'scores' column 'imprecision' must hold finite numbers")
    expect_identical(penaltyError(x$costs, x$scores), want.ok)
  })
  # Factors and characters name the same sequences and models.
  y <- x$costs
  y$sequence <- factor(y$sequence)
  y$model <- factor(y$model)
  expect_identical(penaltyError(y, x$scores), penaltyError(x$costs, x$scores))
})

test_that("the fold assignment is reproducible from its seed and leaves R's generator alone", {
  seqs <- sprintf("q%02d", 1:23)
  costs <- data.frame(sequence = seqs, model = 0L, cost = 0)
  scores <- data.frame(sequence = seqs, model = 0L, n.breaks = 0L, n.guesses = 0L,
                       false.positive = 0, false.negative = 0, imprecision = 0,
                       guess.unidentified = 0, total = 0)
  set.seed(1)
  state <- .Random.seed
  f1 <- penaltyCrossValidation(costs, scores, folds = 5, seed = 7)$folds
  expect_identical(.Random.seed, state)
  runif(3)
  RNGkind("L'Ecuyer-CMRG")
  f2 <- penaltyCrossValidation(costs[23:1, ], scores[23:1, ], folds = 5, seed = 7)$folds
  RNGkind("default", "default", "default")
  expect_identical(f2$sequence, rev(seqs))
  expect_identical(f2[match(seqs, f2$sequence), "fold"], f1$fold)
  expect_identical(f1$sequence, seqs)
  expect_identical(as.vector(table(f1$fold)), c(5L, 5L, 5L, 4L, 4L))
  # The folds of a seed stay what they were in earlier versions, so that a
  # published cross-validation can be run again.
  expect_identical(f1$fold, c(3L, 2L, 2L, 2L, 4L, 3L, 2L, 5L, 2L, 3L, 4L, 3L, 1L, 1L, 1L,
                              1L, 4L, 5L, 1L, 3L, 5L, 5L, 4L))
  f3 <- penaltyCrossValidation(costs, scores, folds = 5, seed = 8)$folds
  expect_false(identical(f3$fold, f1$fold))
  if (exists(".Random.seed", globalenv())) {
    saved <- get(".Random.seed", globalenv())
    rm(".Random.seed", envir = globalenv())
    penaltyCrossValidation(costs, scores, folds = 3, seed = 7)
    expect_false(exists(".Random.seed", globalenv()))
    assign(".Random.seed", saved, envir = globalenv())
  }
})

test_that("each fold's penalty lies in its training least-error interval and is scored on the rest", {
  set.seed(25)
  for (r in 1:8) {
    d <- random_set(exact = FALSE)
    while (length(unique(d$sequence)) < 3) d <- random_set(exact = FALSE)
    costs <- d[c("method", "sequence", "model", "cost")]
    cv <- quiet_ends(penaltyCrossValidation(costs, d[-4], folds = 3, seed = r))
    expect_identical(names(cv), c("folds", "by.fold", "overall"))
    expect_identical(cv$by.fold$method, rep(unique(d$method), each = 3))
    for (i in seq_len(nrow(cv$by.fold))) {
      f <- cv$by.fold[i, ]
      held <- cv$folds$sequence[cv$folds$fold == f$fold]
      train <- d[d$method == f$method & !d$sequence %in% held, ]
      test <- d[d$method == f$method & d$sequence %in% held, ]
      pe <- quiet_ends(penaltyError(train[c("sequence", "model", "cost")], train[-c(1, 4)]))
      best <- pe[pe$least.error, ]
      expect_identical(c(f$min.penalty, f$max.penalty, f$train.total),
                       c(best$min.penalty, best$max.penalty, best$total))
      expect_true(f$penalty >= best$min.penalty && f$penalty < best$max.penalty)
      if (best$min.penalty > 0 && is.finite(best$max.penalty))
        expect_equal(log(f$penalty), mean(log(c(best$min.penalty, best$max.penalty))))
      expect_identical(c(f$n.train, f$n.test), c(length(unique(train$sequence)), length(held)))
      want <- brute_error(test, f$penalty)[[f$method]]
      expect_equal(unlist(f[score_cols]), want, tolerance = 1e-12)
    }
    for (m in unique(d$method)) {
      o <- cv$overall[cv$overall$method == m, ]
      expect_equal(unlist(o[score_cols]),
                   colSums(cv$by.fold[cv$by.fold$method == m, score_cols]))
      expect_identical(o$n.sequences, length(unique(d$sequence[d$method == m])))
    }
  }
  x <- one_sequence(c(3, 2, 0), 0:2)
  for (bad in list(1, 2.5, NA, "3", c(2, 3)))
    expect_refusal(penaltyCrossValidation(x$costs, x$scores, folds = bad),
                   "'folds' must be a single whole number of 2 or more")
  expect_refusal(penaltyCrossValidation(x$costs, x$scores, folds = 2),
                 "'folds' is 2, more than the 1 sequence of 'scores'; use at most 1")
  y <- rbind(x$costs, transform(x$costs, sequence = "t"))
  z <- rbind(x$scores, transform(x$scores, sequence = "t"))
  for (bad in list(NA, 1.5, 2^31, "1", 1:2))
    expect_refusal(penaltyCrossValidation(y, z, folds = 2, seed = bad),
                   "'seed' must be a single whole number within the 32-bit range")
  expect_identical(penaltyCrossValidation(y, z, folds = 2, seed = -2147483647)$folds$fold %in% 1:2,
                   c(TRUE, TRUE))
})

test_that("the penalty inside an interval follows the documented rule", {
  inside <- seamLoss:::.penalty_inside
  expect_identical(inside(c(1, 0, 3, 0, 2), c(4, 6, Inf, Inf, 2 * (1 + 2^-52))),
                   c(2, 3, 6, 0, 2))
})

test_that("rates: detections, precision, recall and F1 on hand-worked rows", {
  s <- data.frame(n.breaks = c(2L, 2L, 0L, 0L, 3L, 4L), n.guesses = c(0L, 3L, 0L, 2L, 3L, 2L),
                  false.negative = c(2, 0, 0, 0, 1, 2), other = 1:6)
  r <- detectionRates(s)
  expect_identical(names(r), c(names(s), "detected", "precision", "recall", "region.f1"))
  expect_identical(r$detected, c(0L, 2L, 0L, 0L, 2L, 2L))
  expect_identical(r$precision, c(1, 2 / 3, 1, 0, 2 / 3, 1))
  expect_identical(r$recall, c(0, 1, 1, 1, 2 / 3, 1 / 2))
  expect_identical(r$region.f1, c(0, 0.8, 1, 0, 2 / 3, 2 / 3))
  expect_identical(detectionRates(r), r)
  # The old name of region.f1 still reads it, with a deprecation warning;
  # a table's own column f1 is its own.
  for (old in list(function(x) x$f1, function(x) x[["f1"]], function(x) x[, "f1"],
                   function(x) x["f1"][[1L]], function(x) x[, c("detected", "f1")][[2L]])) {
    v <- NULL
    expect_warning(v <- old(r), "'f1' is deprecated: write 'region.f1'",
                   class = "seamLoss_deprecated")
    expect_identical(v, r$region.f1)
  }
  own <- detectionRates(cbind(s, f1 = 9))
  expect_no_warning(v <- own$f1)
  expect_identical(v, rep(9, 6))
  expect_no_warning(v <- r$f2)
  expect_null(v)
  # A part without region.f1 is a plain table again; rows keep the class.
  expect_identical(class(r[1:2, c("n.breaks", "detected")]), "data.frame")
  expect_s3_class(r[2:3, ], "seamLossRates")
  expect_identical(r[2, "region.f1"], 0.8)
  # On every table of the package; on a list, each table.
  p <- simulatedProfiles
  ds <- seamLossDataset(p$breaks, binarySegmentation(p$signal, 3), p$last.base)
  both <- detectionRates(ds)
  expect_identical(names(both), names(ds))
  bm <- both$by.model
  expect_identical(bm$detected, as.integer(bm$n.breaks - bm$false.negative))
  expect_identical(bm$precision, ifelse(bm$n.guesses > 0, bm$detected / bm$n.guesses, 1))
  bs <- both$by.sequence
  expect_true(all(bs$detected <= bs$n.guesses & bs$region.f1 >= 0 & bs$region.f1 <= 1))
  # The detections of a model match breakDetails(): one per break whose
  # region holds a guess.
  g <- binarySegmentation(p$signal, 3)
  one <- g$position[g$sequence == "sample1.chr1" & g$model == 3]
  bd <- breakDetails(p$breaks$position[p$breaks$sequence == "sample1.chr1"], one, 320)
  expect_identical(bs$detected[bs$sequence == "sample1.chr1" & bs$model == 3],
                   sum(bd$false.negative == 0))
  costs <- binarySegmentation(p$signal, 3, costs = TRUE)$costs
  pe <- detectionRates(penaltyError(costs, ds))
  expect_identical(pe$recall, (pe$n.breaks - pe$false.negative) / pe$n.breaks)
  # Tables that no scoring gives are refused.
  # The table s with `value` in row 2 of column `col`.
  row2 <- function(col, value) {
    bad <- s
    bad[[col]][2] <- value
    bad
  }
  expect_refusals(list(
    refusal(detectionRates(s[-3]), "'scores' must have the columns"),
    refusal(detectionRates(row2("false.negative", 3)),
            "'scores' row 2 has 3 false negatives for 2 breaks"),
    refusal(detectionRates(row2("n.guesses", 1L)),
            "'scores' row 2 has 0 false negatives for 2 breaks and 1 guesses"),
    refusal(detectionRates(row2("n.guesses", 1.5)), "'scores' column 'n.guesses' must hold whole numbers"),
    refusal(detectionRates(list(by.model = s, 3)), "'scores' element 2 is not a data frame"),
    refusal(detectionRates(list(by.model = s[-1])), "'scores' element 'by.model' must have the columns"),
    refusal(detectionRates(NULL), "'scores' must be a data frame of scores")),
    call = "detectionRates")
})

test_that("plotPenaltyError() draws one or several methods and returns the least-error rows", {
  draw <- function(...) with_null_device(plotPenaltyError(...))
  p <- simulatedProfiles
  path <- binarySegmentation(p$signal, max.breaks = 4, costs = TRUE)
  scores <- seamLossDataset(p$breaks, path$guesses, p$last.base)
  pe <- penaltyError(path$costs, scores)
  expect_identical(draw(pe), pe[pe$least.error, ])
  # Without the mark it is found the same way; the rates' columns are no method.
  expect_identical(draw(detectionRates(pe)[names(pe) != "least.error"], legend = FALSE),
                   detectionRates(pe)[pe$least.error, names(pe) != "least.error"])
  set.seed(26)
  d <- random_set(exact = TRUE, methods = c("x", "y"))
  two <- quiet_ends(penaltyError(d[c("sequence", "method", "model", "cost")], d[-4]))
  expect_identical(draw(two[nrow(two):1, ], ylim = c(0, 50)), two[rev(which(two$least.error)), ])
  one <- two[two$method == "x", ][1, ]
  one$max.penalty <- Inf
  one$least.error <- TRUE
  expect_identical(draw(one[-1]), one[-1])
  # Tables that are no penalty path are refused.
  marked <- transform(pe, least.error = TRUE)
  expect_refusals(list(
    refusal(draw(pe[-1, ]), "from 0 to Inf end to end"),
    refusal(draw(pe[-2, ]), "from 0 to Inf end to end"),
    refusal(draw(marked), "must mark one interval of each method"),
    refusal(draw(pe[0, ]), "'errors' has no rows to plot"),
    refusal(draw(pe[-9]), "missing: 'total'"),
    refusal(draw(as.list(pe)), "'errors' must be a data frame")),
    call = "plotPenaltyError")
})

test_that("taken in chunks of whole groups, the selection and the errors are the same", {
  set.seed(47)
  for (rep in 1:20) {
    n <- sample(1:2000, 1)
    group <- sample.int(sample(c(1L, 5L, 200L), 1), n, TRUE)
    size <- as.double(sample(0:20, n, TRUE))
    # Rounded costs tie often, within a group and between sizes.
    cost <- round(runif(n) * 10, sample(0:2, 1))
    whole <- seamLoss:::.selection_path(group, size, cost, in.one = TRUE)
    for (chunk in c(1L, 7L, 150L)) {
      local_internal(.block_size = chunk)
      expect_identical(seamLoss:::.selection_path(group, size, cost), whole,
                       info = paste(rep, chunk))
    }
  }
  set.seed(48)
  d <- do.call(rbind, lapply(1:6, function(i) random_set(exact = FALSE)))
  d$sequence <- paste0(d$sequence, "-", rep(seq_len(6), length.out = nrow(d)))
  d <- d[!duplicated(d[c("method", "sequence", "model")]), ]
  want <- penaltyError(d[c("method", "sequence", "model", "cost")], d[-4])
  local_internal(.block_size = 5L)
  expect_identical(penaltyError(d[c("method", "sequence", "model", "cost")], d[-4]), want)
})

test_that("a refusal of the exact sums is raised for the user's call", {
  # The exact sums refuse more terms than they can add (2^26); too many to
  # build here, so the refusal is put in their place.
  set.seed(7)
  d <- random_set(exact = TRUE)
  local_internal(.exact_sums = function(x, first, at, e, call = NULL)
    seamLoss:::.abort("too many terms in one exact sum", call = call))
  expect_refusal(penaltyError(d, d, method = "method"), "too many terms", call = "penaltyError")
  expect_refusal(quiet_ends(penaltyCrossValidation(d, d, folds = 2, method = "method")),
                 "too many terms", call = "penaltyCrossValidation")
})
