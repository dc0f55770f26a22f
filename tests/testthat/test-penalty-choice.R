# Choosing a penalty on real studies: folds by group, the penalties at a
# held-out breakpoint, missing pairs, scores below 0, exact sums; and the
# rates and plots of the results.

# A path of a sequence: costs and scores of models of the sizes given.
path_of <- function(sequence, cost, size, total, n.breaks = 1L) {
  list(costs = data.frame(sequence = sequence, model = size, cost = cost),
       scores = data.frame(sequence = sequence, model = size, n.breaks = n.breaks,
                           n.guesses = as.integer(size), false.positive = 0,
                           false.negative = as.double(total), imprecision = 0,
                           guess.unidentified = 0, total = as.double(total)))
}
bind_paths <- function(...) {
  x <- list(...)
  list(costs = do.call(rbind, lapply(x, `[[`, "costs")),
       scores = do.call(rbind, lapply(x, `[[`, "scores")))
}

test_that("cross-validation at a held-out breakpoint takes the smaller model, and the overall penalty", {
  # T: sizes 0, 1, 2 at costs 5, 1, 0, breakpoints 1 and 4, least error on
  # [1, 4). H: sizes 0, 1 at costs 2, 0, breakpoint 2, least error on [0, 2).
  # Trained on T, the penalty is sqrt(1 * 4) = 2, H's breakpoint: H takes its
  # model of 0 guesses. Trained on H, it is 2 / 2 = 1, T's breakpoint: T
  # takes its model of 1 guess. On both, the least error is on [1, 2).
  d <- bind_paths(path_of("T", c(5, 1, 0), 0:2, c(1, 0, 1)),
                  path_of("H", c(2, 0), 0:1, c(1, 0)))
  cv <- penaltyCrossValidation(d$costs, d$scores, folds = c(T = "x", H = "y"))
  f <- cv$by.fold
  expect_identical(f$fold, c("x", "y"))
  expect_identical(f$penalty, c(1, 2))
  expect_identical(c(f$min.penalty, f$max.penalty), c(0, 1, 2, 4))
  expect_identical(f$n.guesses, c(1L, 0L))
  expect_identical(f$total, c(0, 1))
  expect_identical(cv$overall$penalty, sqrt(2))
  expect_identical(cv$overall$total, 1)
  e <- penaltyError(d$costs, d$scores)
  expect_identical(c(e$min.penalty[e$least.error], e$max.penalty[e$least.error]), c(1, 2))
  # The brute-force selection at each chosen penalty agrees: least cost +
  # penalty * size, then fewest guesses.
  pick <- function(s, lambda) {
    r <- which(d$costs$sequence == s)
    v <- d$costs$cost[r] + lambda * d$costs$model[r]
    r <- r[v == min(v)]
    r[which.min(d$costs$model[r])]
  }
  expect_identical(d$scores$total[c(pick("T", 1), pick("H", 2))], f$total)
})

test_that("folds by group: a column or a named vector, every value a fold", {
  p <- simulatedProfiles
  path <- binarySegmentation(p$signal, max.breaks = 6, costs = TRUE)
  scores <- seamLossDataset(p$breaks, path$guesses, p$last.base)
  # The random folds, given back as a column, give the same result.
  drawn <- penaltyCrossValidation(path$costs, scores, folds = 3, seed = 4)
  bs <- scores$by.sequence
  bs$f <- drawn$folds$fold[match(bs$sequence, drawn$folds$sequence)]
  expect_identical(penaltyCrossValidation(path$costs, bs, folds = "f"), drawn)
  named <- structure(drawn$folds$fold, names = drawn$folds$sequence)
  expect_identical(penaltyCrossValidation(path$costs, scores, folds = rev(named)), drawn)
  # Leave one sample out: the sample of every chromosome, as text.
  bs$sample <- sub("[.].*", "", bs$sequence)
  cv <- penaltyCrossValidation(path$costs, bs, folds = "sample", seed = 99)
  expect_identical(cv$by.fold$fold, c("sample1", "sample2"))
  expect_identical(cv$folds$fold, sub("[.].*", "", cv$folds$sequence))
  expect_identical(cv$by.fold$n.test, c(4L, 4L))
  for (i in 1:2) {
    held <- bs$sample == cv$by.fold$fold[i]
    train <- quiet_ends(penaltyError(path$costs[!path$costs$sequence %in% bs$sequence[held], ],
                                     bs[!held, ]))
    expect_identical(cv$by.fold$train.total[i], train$total[train$least.error])
  }
  # A factor column names its folds by their labels.
  bs$sample <- factor(bs$sample, levels = c("sample2", "sample1"))
  expect_identical(penaltyCrossValidation(path$costs, bs, folds = "sample")$by.fold$fold,
                   c("sample1", "sample2"))
  one <- bs
  one$f[1] <- 99
  seqs <- unique(bs$sequence)
  expect_refusals(list(
    refusal(penaltyCrossValidation(path$costs, bs, folds = "nope"),
            "'folds' must be a single whole number of 2 or more, the name of a column of 'scores' or a vector named by sequence; 'scores' has no column 'nope'"),
    refusal(penaltyCrossValidation(path$costs, transform(bs, f = NA), folds = "f"),
            "'scores' column 'f' has NA in row 1"),
    refusal(penaltyCrossValidation(path$costs, one, folds = "f"),
            "'scores' column 'f' gives sequence 'sample1.chr1' two folds"),
    refusal(penaltyCrossValidation(path$costs, transform(bs, f = 1), folds = "f"),
            "'folds' puts every sequence in one fold ('1'); cross-validation needs at least 2"),
    refusal(penaltyCrossValidation(path$costs, scores, folds = named[-1]),
            "'folds' gives no fold for 1 sequence of 'scores', such as 'sample1.chr1'"),
    refusal(penaltyCrossValidation(path$costs, scores, folds = c(named, other = 1L)),
            "'folds' names 1 sequence that 'scores' does not have, such as 'other'"),
    refusal(penaltyCrossValidation(path$costs, scores, folds = c(named, named[1])),
            "'folds' names sequence 'sample1.chr1' twice (elements 1 and 9)"),
    refusal(penaltyCrossValidation(path$costs, scores,
                                   folds = structure(c(NA, named[-1]), names = seqs)),
            "'folds' has NA for sequence 'sample1.chr1'")),
    call = "penaltyCrossValidation")
})

test_that("fold seeds are taken modulo 2147483562, as documented", {
  p <- simulatedProfiles
  path <- binarySegmentation(p$signal, max.breaks = 2, costs = TRUE)
  scores <- seamLossDataset(p$breaks, path$guesses, p$last.base)
  folds <- function(seed) quiet_ends(penaltyCrossValidation(path$costs, scores, folds = 4,
                                                            seed = seed))$folds$fold
  expect_identical(folds(5), folds(2147483567))
  expect_identical(folds(-1), folds(2147483561))
  expect_false(identical(folds(5), folds(6)))
})

test_that("pairs scored as missing are left out of the penalty, with a warning that names them", {
  p <- simulatedProfiles
  path <- binarySegmentation(p$signal, max.breaks = 6, costs = TRUE)
  lost <- path$guesses$sequence == "sample1.chr2" & path$guesses$model %in% 2:3 |
    path$guesses$sequence == "sample2.chr4" & path$guesses$model == 5
  expect_warning(scores <- seamLossDataset(p$breaks, path$guesses[!lost, ], p$last.base),
                 class = "seamLoss_missing_models")
  expect_identical(sum(scores$by.sequence$missing), 3L)
  kept <- !scores$by.sequence$missing
  pair <- function(x) paste(x$sequence, x$model)
  costs.kept <- path$costs[pair(path$costs) %in% pair(scores$by.sequence[kept, ]), ]
  want <- penaltyError(costs.kept, scores$by.sequence[kept, ])
  w <- expect_warning(got <- penaltyError(path$costs, scores), class = "seamLoss_missing_left_out")
  expect_identical(got, want)
  expect_match(conditionMessage(w), "'scores' marks 3 (sequence, model) pairs as missing, with no row in the guesses (sequence 'sample1.chr2', model '2'; sequence 'sample1.chr2', model '3'; sequence 'sample2.chr4', model '5')", fixed = TRUE)
  expect_identical(w$pairs, data.frame(sequence = c("sample1.chr2", "sample1.chr2", "sample2.chr4"),
                                       model = c(2L, 3L, 5L)))
  expect_identical(deparse(conditionCall(w)[[1L]]), "penaltyError")
  w <- expect_warning(cv <- penaltyCrossValidation(path$costs, scores, folds = 4, seed = 2),
                      class = "seamLoss_missing_left_out")
  expect_identical(cv, penaltyCrossValidation(costs.kept, scores$by.sequence[kept, ], folds = 4,
                                              seed = 2))
  # With methods: the key holds the method too.
  both <- rbind(transform(path$costs, method = "a"), transform(path$costs, method = "b"))
  both.scores <- rbind(transform(scores$by.sequence, method = "a"),
                       transform(scores$by.sequence, method = "b", missing = FALSE))
  got <- suppressWarnings(penaltyError(both, both.scores))
  expect_identical(got[got$method == "a", -1], want, ignore_attr = "row.names")
  expect_identical(got[got$method == "b", -1],
                   penaltyError(path$costs, transform(scores$by.sequence, missing = FALSE)),
                   ignore_attr = "row.names")
})

test_that("penaltyError()'s sums are exact: values of order 1 and 1e-9 cancel to 0", {
  # a leaves imprecision 1 at penalty 1, b leaves 1e-9 at penalty 2. Summed
  # as they come, 1 + 1e-9 - 1 - 1e-9 is not 0 in doubles; exactly, it is.
  a <- path_of("a", c(1, 0), 0:1, c(0, 0))
  b <- path_of("b", c(2, 0), 0:1, c(0, 0))
  d <- bind_paths(a, b)
  d$scores$imprecision <- c(0, 1, 0, 1e-9)
  d$scores$total <- d$scores$imprecision
  e <- quiet_ends(penaltyError(d$costs, d$scores))
  expect_identical(e$min.penalty, c(0, 1, 2))
  expect_identical(e$imprecision, c(1 + 1e-9, 1e-9, 0))
  expect_identical(e$total, c(1 + 1e-9, 1e-9, 0))
  # Running sums, which the exact sums replace, get neither.
  running <- cumsum(c(1, 1e-9, -1, -1e-9))
  expect_false(identical(running[3], 1e-9))
  expect_false(identical(running[4], 0))
})

test_that("scores below 0, which no scorer gives, are refused", {
  d <- path_of("s", c(3, 0), 0:1, c(1, 0))
  below <- function(col, value, row = 2L) {
    x <- d$scores
    x[[col]][row] <- value
    x
  }
  rows <- lapply(c("false.positive", "false.negative", "imprecision", "guess.unidentified",
                   "total", "n.breaks"), function(col)
    do.call(refusal, list(bquote(penaltyError(d$costs, below(.(col), -1e-300))),
                          sprintf("'scores' column '%s' has -1e-300 in row 2; scores are 0 or more",
                                  col))))
  expect_refusals(rows, call = "penaltyError")
  expect_refusal(penaltyCrossValidation(d$costs, below("imprecision", -0.5), folds = 2),
                 "'scores' column 'imprecision' has -0.5 in row 2", call = "penaltyCrossValidation")
})

test_that("the benchmark's sums are matched to their settings when a failing method comes first", {
  d <- list(signal = data.frame(sequence = rep(c("a", "b"), c(40, 30)), position = c(1:40, 1:30),
                                signal = c(rep(0:1, each = 20), rep(0:1, each = 15))),
            breaks = data.frame(sequence = c("a", "b"), position = c(20L, 15L)),
            last.base = c(a = 41, b = 31))
  never <- function(signal, parameter) stop("never")
  # k guesses at the start of the sequence: the first detects the break
  # from far off, the others are false positives.
  first.k <- function(signal, parameter) seq_len(parameter)
  b <- quiet_ends(benchmarkSegmenters(d$signal, d$breaks, d$last.base,
                                      methods = list(never = segmenter(never, c(5, 6, 7)),
                                                     k = segmenter(first.k, c(3, 1, 2)))))
  bp <- b$by.parameter
  expect_identical(bp$method, rep(c("never", "k"), each = 3))
  expect_true(all(is.na(bp$total[1:3])))
  for (k in c(3, 1, 2)) {
    want <- seamLossDataset(d$breaks, data.frame(sequence = rep(c("a", "b"), each = k),
                                                 position = rep(seq_len(k), 2), model = k),
                            d$last.base)$by.model
    row <- bp[bp$method == "k" & bp$parameter == k, ]
    expect_identical(unlist(row[c("n.breaks", "n.guesses", "false.positive", "false.negative",
                                  "imprecision", "guess.unidentified", "total")]),
                     unlist(want[c("n.breaks", "n.guesses", "false.positive", "false.negative",
                                   "imprecision", "guess.unidentified", "total")]),
                     info = sprintf("k = %d", k))
  }
  expect_identical(b$best$method, "k")
  expect_identical(b$best$parameter, 1)
})

test_that("detectionRates() of a benchmark marks the failed runs with NA rates", {
  d <- list(signal = data.frame(sequence = rep(c("a", "b"), c(40, 30)), position = c(1:40, 1:30),
                                signal = 0),
            breaks = data.frame(sequence = c("a", "b"), position = c(20L, 15L)),
            last.base = c(a = 41, b = 31))
  flaky <- function(signal, parameter) if (nrow(signal) == 30L && parameter == 2) stop("no") else 20L
  b <- quiet_ends(benchmarkSegmenters(d$signal, d$breaks, d$last.base,
                                      methods = list(never = segmenter(function(s, p) stop("x"), 1),
                                                     flaky = segmenter(flaky, 1:2))))
  r <- detectionRates(b)
  expect_s3_class(r, "seamLossBenchmark")
  expect_identical(r$guesses, b$guesses)
  failed <- !is.na(b$scores$error)
  expect_identical(sum(failed), 3L)
  for (j in c("detected", "precision", "recall", "region.f1"))
    expect_true(all(is.na(r$scores[[j]][failed])), info = j)
  expect_identical(r$scores[!failed, ], detectionRates(b$scores[!failed, ]))
  expect_identical(detectionRates(b$scores), r$scores)
  # The setting that failed everywhere has NA rates; the others their own.
  expect_identical(is.na(r$by.parameter$recall), c(TRUE, FALSE, FALSE))
  expect_identical(r$by.parameter$recall[2:3], c(1, 1 / 1))
  expect_identical(r$best, detectionRates(b$best))
  # A row with NA counts that is not a failed run is still refused.
  bad <- b$scores
  bad$error[failed] <- NA
  expect_refusal(detectionRates(bad), "'scores' column 'n.guesses' must hold whole numbers of 0 or more",
                 call = "detectionRates")
})

test_that("plotPenaltyError(): the legend flag is checked, and the default range cuts the largest errors", {
  draw <- function(...) with_null_device(plotPenaltyError(...))
  p <- simulatedProfiles
  path <- binarySegmentation(p$signal, max.breaks = 6, costs = TRUE)
  pe <- penaltyError(path$costs, seamLossDataset(p$breaks, path$guesses, p$last.base))
  expect_refusals(list(
    refusal(draw(pe, legend = NA), "'legend' must be TRUE or FALSE"),
    refusal(draw(pe, legend = "yes"), "'legend' must be TRUE or FALSE"),
    refusal(draw(pe, legend = c(TRUE, FALSE)), "'legend' must be TRUE or FALSE")),
    call = "plotPenaltyError")
  top <- seamLoss:::.penalty_plot_top
  # Totals from the least error (index 3) on up to Inf reach 6; those at
  # small penalties, up to 360, are cut, below the penalty 0.01.
  lo <- c(0, 0.001, 0.01, 1, 10)
  hi <- c(lo[-1], Inf)
  cut <- top(c(360, 40, 0.5, 3, 6), lo, hi, rep(1L, 5), 3L)
  expect_identical(cut, list(top = 6, below = 0.01))
  # Within one and a half times that height, nothing is cut.
  expect_null(top(c(8, 7, 0.5, 3, 6), lo, hi, rep(1L, 5), 3L))
  # The least error itself at penalty 0 shows everything above it.
  expect_null(top(c(0.5, 40, 3, 3, 6), lo, hi, rep(1L, 5), 1L))
  expect_identical(draw(pe), pe[pe$least.error, ])
  expect_identical(draw(pe, ylim = c(0, 100), legend = FALSE), pe[pe$least.error, ])
})
