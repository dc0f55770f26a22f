# marginScores(): the field's scores (F1 with a margin, covering, Hausdorff
# distance, Rand index) against a model of their definitions written base by
# base, on many random data sets; several annotators; bad input.

# The scores of one sequence of n bases, from the definitions: `breaks` a
# list of the annotators' breaks, `guesses` the guesses. The sums are added
# in the order of the annotators and segments, as the package adds them.
ref_margin <- function(breaks, guesses, n, margin, start = TRUE) {
  if (!is.list(breaks)) breaks <- list(breaks)
  K <- length(breaks)
  s0 <- if (start) 0 else numeric()
  X <- c(s0, sort(guesses))
  match_count <- function(T) {
    taken <- logical(length(X)); m <- 0
    for (t in sort(T)) {
      best <- NA; bd <- Inf
      for (j in seq_along(X)) {
        d <- abs(X[j] - t)
        if (!taken[j] && d <= margin && (d < bd || (d == bd && X[j] < X[best]))) { best <- j; bd <- d }
      }
      if (!is.na(best)) { taken[best] <- TRUE; m <- m + 1 }
    }
    m
  }
  U <- c(s0, sort(unique(unlist(breaks))))
  P <- if (length(X)) match_count(U) / length(X) else NA
  rs <- 0; rc <- 0
  for (k in seq_len(K)) {
    T <- c(s0, sort(breaks[[k]]))
    if (length(T)) { rs <- rs + match_count(T) / length(T); rc <- rc + 1 }
  }
  R <- if (rc) rs / rc else NA
  F <- if (is.na(P) || is.na(R)) NA else if (P + R > 0) 2 * P * R / (P + R) else 0
  lab <- function(b) findInterval(seq_len(n) - 1, sort(b)) # segment of each base
  segs <- function(b) { e <- c(sort(b), n); s <- c(0, sort(b)) + 1; lapply(seq_along(e), function(i) s[i]:e[i]) }
  cov <- 0; hs <- 0; hc <- 0; rsum <- 0
  for (k in seq_len(K)) {
    A <- segs(breaks[[k]]); G <- segs(guesses)
    c1 <- 0
    for (a in A) {
      best <- 0
      for (g in G) best <- max(best, length(intersect(a, g)) / length(union(a, g)))
      c1 <- c1 + length(a) * best
    }
    cov <- cov + c1 / n
    T <- breaks[[k]]
    if (length(T) && length(guesses)) {
      h <- max(max(sapply(T, function(t) min(abs(guesses - t)))),
               max(sapply(guesses, function(x) min(abs(T - x)))))
      hs <- hs + h; hc <- hc + 1
    }
    la <- lab(breaks[[k]]); lg <- lab(guesses)
    if (n > 1) {
      agree <- 0
      for (i in 1:(n - 1)) for (j in (i + 1):n)
        agree <- agree + ((la[i] == la[j]) == (lg[i] == lg[j]))
      rsum <- rsum + agree / (n * (n - 1) / 2)
    }
  }
  c(precision = P, recall = R, f1 = F, covering = cov / K,
    hausdorff = if (hc) hs / hc else NA, rand.index = if (n > 1) rsum / K else NA)
}

# A random data set: sequences of 1 to 40 bases, 1 to 5 annotators each (or
# no annotator column), models whose guesses are drawn anywhere or placed
# on the margin's edges (a break +- margin, +- (margin + 1)) and halfway
# between two breaks (a tie). Returns the tables and, by sequence, the
# annotators' breaks (in the order they first appear for the sequence in
# the shuffled table, the order in which the means add them) and, by
# "sequence model", the guesses.
random_margin_set <- function(margin, annotators = TRUE) {
  S <- sample(1:5, 1)
  M <- sample(1:3, 1)
  lb <- sample(c(1, 2, 3, 5:40), S, replace = TRUE)
  names(lb) <- paste0("q", seq_len(S))
  brks <- list()
  bt <- list()
  for (s in seq_len(S)) {
    K <- if (annotators) sample(1:5, 1) else 1L
    brks[[s]] <- lapply(seq_len(K), function(k) {
      m <- min(lb[s] - 1, sample(0:7, 1))
      if (m) sort(sample.int(lb[s] - 1, m)) else integer()
    })
    for (k in seq_len(K)) {
      b <- brks[[s]][[k]]
      if (annotators || length(b))
        bt[[length(bt) + 1L]] <- data.frame(sequence = names(lb)[s], annotator = c("u", "v", "x", "y", "z")[k],
                                            position = if (length(b)) b else NA)
    }
  }
  bt <- do.call(rbind, c(list(data.frame(sequence = character(), annotator = character(),
                                         position = integer())), bt))
  if (!annotators) bt$annotator <- NULL
  gt <- list()
  gl <- list()
  for (s in seq_len(S)) for (m in seq_len(M)) {
    n <- lb[[s]]
    all <- unlist(brks[[s]])
    near <- c(all + margin, all - margin, all + margin + 1, all - margin - 1,
              if (length(all) > 1) (all[-1] + all[-length(all)]) / 2)
    near <- near[near >= 1 & near <= n - 1 & near == round(near)]
    pool <- unique(c(near, if (n > 1) sample.int(n - 1, min(n - 1, 4))))
    gs <- if (length(pool)) sort(pool[sample(length(pool), sample(0:length(pool), 1))]) else integer()
    if (length(gs) == 1 && length(pool) == 1) gs <- pool
    gl[[paste(s, m)]] <- gs
    gt[[length(gt) + 1L]] <- data.frame(sequence = names(lb)[s], model = m,
                                        position = if (length(gs)) gs else NA)
  }
  gt <- do.call(rbind, gt)
  bt <- bt[sample(nrow(bt)), , drop = FALSE]
  if (annotators)
    for (s in seq_len(S)) {
      seen <- unique(bt$annotator[bt$sequence == names(lb)[s]])
      brks[[s]] <- brks[[s]][match(seen, c("u", "v", "x", "y", "z"))]
    }
  list(breaks = bt, guesses = gt[sample(nrow(gt)), ], last.base = lb, brks = brks, gl = gl)
}

score_cols_margin <- c("precision", "recall", "f1", "covering", "hausdorff", "rand.index")

test_that("marginScores() matches the scores' definitions on random data sets", {
  set.seed(25)
  rows <- 0
  for (it in 1:120) {
    margin <- sample(0:5, 1)
    start <- it %% 4 != 0
    d <- random_margin_set(margin, annotators = it %% 3 != 0)
    got <- marginScores(d$breaks, d$guesses, d$last.base, margin = margin, start = start)
    expect_identical(nrow(got), length(d$last.base) * length(unique(d$guesses$model)))
    for (i in seq_len(nrow(got))) {
      s <- match(got$sequence[i], names(d$last.base))
      want <- ref_margin(d$brks[[s]], d$gl[[paste(s, got$model[i])]], d$last.base[[s]],
                         margin, start)
      expect_identical(unlist(got[i, score_cols_margin], use.names = FALSE),
                       as.numeric(want), info = paste(it, i))
      expect_identical(got$n.annotators[i], length(d$brks[[s]]))
      rows <- rows + 1
    }
  }
  # Enough rows of every kind were compared: several annotators, undefined
  # scores, margins hit exactly.
  expect_gt(rows, 500)
})

test_that("marginScores() on hand-worked cases", {
  # businv: guesses 52 and 35 bases off detect nothing at margin 5; the
  # start is matched in both sets.
  b <- data.frame(sequence = "businv", position = c(119, 203, 213))
  g <- data.frame(sequence = "businv", model = "binseg", position = c(171, 248))
  r <- marginScores(b, g, c(businv = 300))
  expect_identical(c(r$precision, r$recall, r$f1),
                   c(1 / 3, 1 / 4, 2 * (1 / 3) * (1 / 4) / (1 / 3 + 1 / 4)))
  expect_identical(r$hausdorff, 52)
  # Without the start no break is matched; at margin 35 one is (213 -> 248,
  # 171 going to 203 first: the nearest, not the first, guess).
  expect_identical(marginScores(b, g, c(businv = 300), start = FALSE)$f1, 0)
  r35 <- marginScores(b, g, c(businv = 300), margin = 52, start = FALSE)
  expect_identical(c(r35$precision, r35$recall), c(1, 2 / 3))
  # A guess exactly `margin` off is taken; a tie goes to the smaller guess,
  # which leaves the larger one for the next break.
  tie <- marginScores(data.frame(sequence = "s", position = c(10, 14)),
                      data.frame(sequence = "s", model = 1, position = c(8, 12)),
                      c(s = 30), margin = 2, start = FALSE)
  expect_identical(c(tie$precision, tie$recall), c(1, 1))
  # Covering and the Rand index by hand: truth 1..10 | 11..20, guesses
  # 1..5 | 6..20.
  cr <- marginScores(data.frame(sequence = "s", position = 10),
                     data.frame(sequence = "s", model = 1, position = 5), c(s = 20))
  expect_identical(cr$covering, (10 * (5 / 10) + 10 * (10 / 15)) / 20)
  # Pairs of bases: 190; within a segment of the truth 90, of the guesses
  # 115, of both 65.
  expect_identical(cr$rand.index, (190 - 90 - 115 + 2 * 65) / 190)
  # Undefined scores are NA: no guesses and no start, no breaks, one base.
  none <- marginScores(data.frame(sequence = c("a", "b"), position = c(3, NA), annotator = 1),
                       data.frame(sequence = c("a", "b"), model = 1, position = NA),
                       c(a = 9, b = 1), start = FALSE)
  expect_identical(none$precision, c(NA_real_, NA_real_))
  expect_identical(none$recall, c(0, NA))
  expect_identical(none$f1, c(NA_real_, NA_real_))
  expect_identical(none$hausdorff, c(NA_real_, NA_real_))
  expect_identical(none$rand.index, c((36 - 18 - 36 + 2 * 18) / 36, NA))
  expect_identical(none$covering, c((3 * (3 / 9) + 6 * (6 / 9)) / 9, 1))
})

test_that("several annotators: each sequence's mean over its annotators", {
  last <- c(s = 60, t = 40)
  ann <- list(s = list(a = c(10, 30), b = 31, c = integer()), t = list(a = 20, b = c(5, 20)))
  rows <- do.call(rbind, lapply(names(ann), function(s) do.call(rbind, lapply(names(ann[[s]]), function(k) {
    p <- ann[[s]][[k]]
    data.frame(sequence = s, annotator = k, position = if (length(p)) p else NA)
  }))))
  g <- data.frame(sequence = rep(c("s", "t"), c(3, 2)), model = 1, position = c(9, 29, 50, 6, 21))
  all <- marginScores(rows, g, last, margin = 2)
  one <- function(s, k) {
    b <- rows[rows$sequence == s & rows$annotator == k, ]
    marginScores(b, g[g$sequence == s, ], last[s], margin = 2)
  }
  sa <- lapply(c("a", "b", "c"), function(k) one("s", k))
  ta <- lapply(c("a", "b"), function(k) one("t", k))
  for (j in c("covering", "rand.index")) {
    expect_identical(all[[j]][1], (sa[[1]][[j]] + sa[[2]][[j]] + sa[[3]][[j]]) / 3, info = j)
    expect_identical(all[[j]][2], (ta[[1]][[j]] + ta[[2]][[j]]) / 2, info = j)
  }
  # Annotator c marked no break: no Hausdorff distance, left out of the mean.
  expect_identical(sa[[3]]$hausdorff, NA_real_)
  expect_identical(all$hausdorff[1], (sa[[1]]$hausdorff + sa[[2]]$hausdorff) / 2)
  expect_identical(all$recall[1], (sa[[1]]$recall + sa[[2]]$recall + sa[[3]]$recall) / 3)
  # Precision is over the union of the annotators' breaks: 9 and 29 each
  # detect one (10, 30 or 31), 50 none, and the start.
  expect_identical(all$precision, c(3 / 4, 3 / 3))
  expect_identical(all$n.annotators, c(3L, 2L))
  # One annotator named, or none: the same scores.
  single <- rows[rows$annotator == "a", ]
  expect_identical(marginScores(single[-2], g, last), marginScores(single, g, last))
})

test_that("marginScores() reads the tables as seamLossDataset() does", {
  p <- simulatedProfiles
  guesses <- binarySegmentation(p$signal, max.breaks = 4)
  r <- marginScores(p$breaks, guesses, p$last.base)
  ds <- seamLossDataset(p$breaks, guesses, p$last.base)
  expect_identical(r[c("sequence", "model", "missing")], ds$by.sequence[c("sequence", "model", "missing")])
  expect_identical(r$n.guesses, ds$by.sequence$n.guesses)
  # Shifting a sequence (positions, first and last base) changes no score.
  lb <- p$last.base
  shift <- function(x) { x$position <- x$position + 1000; x }
  lb2 <- data.frame(sequence = lb$sequence, first.base = 1001, last.base = lb$last.base + 1000)
  expect_identical(marginScores(shift(p$breaks), shift(guesses), lb2), r)
  # A missing pair is reported as seamLossDataset() reports it.
  some <- guesses[!(guesses$sequence == "sample1.chr2" & guesses$model == 3), ]
  expect_warning(w <- marginScores(p$breaks, some, p$last.base), class = "seamLoss_missing_models")
  expect_identical(w$missing, ds$by.sequence$missing | (w$sequence == "sample1.chr2" & w$model == 3))
  dropped <- marginScores(p$breaks, some, p$last.base, missing = "drop")
  expect_identical(nrow(dropped), nrow(r) - 1L)
  # A data.table scores as a data frame does.
  if (requireNamespace("data.table", quietly = TRUE))
    expect_identical(marginScores(data.table::as.data.table(p$breaks),
                                  data.table::as.data.table(guesses), p$last.base), r)
})

test_that("marginScores() refuses bad input, naming the argument and row", {
  b <- data.frame(sequence = "s", annotator = c(1, 1, 2), position = c(10, 20, NA))
  g <- data.frame(sequence = "s", model = 1, position = c(9, 30))
  lb <- c(s = 50)
  expect_refusals(list(
    refusal(marginScores(transform(b, annotator = c(1, NA, 2)), g, lb),
            "'breaks' column 'annotator' has NA in row 2"),
    refusal(marginScores(b, rbind(g, data.frame(sequence = "t", model = 1, position = 3)), c(lb, t = 9)),
            "'breaks' has no row for sequence 't', which is scored: with an 'annotator' column, give each of its annotators at least one row",
            class = "seamLoss_annotator_error"),
    refusal(marginScores(b, g, lb, margin = -1), "'margin' must be one whole number of 0 or more"),
    refusal(marginScores(b, g, lb, margin = NA), "'margin' must be one whole number of 0 or more"),
    refusal(marginScores(b, g, lb, margin = 2.5), "'margin' must be one whole number of 0 or more (the largest distance in bases at which a guess detects a break), not 2.5"),
    refusal(marginScores(b, g, lb, margin = 1:2), "'margin' must be one whole number of 0 or more"),
    refusal(marginScores(b, g, lb, margin = "5"), "'margin' must be one whole number of 0 or more"),
    refusal(marginScores(b, g, lb, start = NA), "'start' must be TRUE or FALSE"),
    refusal(marginScores(transform(b, position = c(10, 10, NA)), g, lb),
            "'breaks' has position 10 twice for sequence 's', annotator '1' (rows 1 and 2)"),
    refusal(marginScores(transform(b, position = c(10, 50, NA)), g, lb),
            "'breaks' has position 50 for sequence 's', annotator '1' (row 2), outside"),
    refusal(marginScores(b[-2], g, lb), "'breaks' has position NA for sequence 's' (row 3)"),
    refusal(marginScores(b, transform(g, position = c(9, 60)), lb), "'guesses' has position 60 for sequence 's', model '1' (row 2)"),
    refusal(marginScores(b, g), "'last.base' is missing"),
    refusal(marginScores(b, g, lb, model = "annotator"), "'model' cannot use the column name 'annotator'")),
    call = "marginScores")
})
