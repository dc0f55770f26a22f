#' Error of every penalty, exactly
#'
#' Gives the error summed over the sequences at every penalty, exactly: one
#' row per interval of penalties over which no sequence changes its model,
#' from 0 to `Inf`, without a grid, the least-error interval marked. At a
#' penalty `lambda` each sequence selects the model that minimises
#' `cost + lambda * n.guesses` (its cost plus the penalty times its number of
#' guessed breaks), so the error is a step function of `lambda`.
#' ```r
#' p <- simulatedProfiles
#' path <- binarySegmentation(p$signal, max.breaks = 6, costs = TRUE)
#' scores <- seamLossDataset(p$breaks, path$guesses, p$last.base)
#' penaltyError(path$costs, scores)
#' ```
#'
#' Per sequence, the penalties at which the selection changes are the slopes
#' of the lower convex hull of cost against number of guesses: from penalty
#' 0 upwards, the sequence moves from its least-cost model to hull vertices
#' with fewer guesses. The breakpoint between models `i` and `j` (with
#' `n.guesses` `g[i] < g[j]`) is `(cost[i] - cost[j]) / (g[j] - g[i])` in
#' double precision: exact whenever the difference and the quotient are
#' doubles, otherwise rounded once each, so that a penalty within rounding
#' of a breakpoint may fall on its other side. Models that no penalty
#' selects (above the hull, on a hull edge between two vertices, or costing
#' at least as much as a model with fewer guesses) are skipped.
#'
#' @section Ties:
#' Among the models of a sequence with the least `cost + lambda * n.guesses`,
#' the one with fewest guesses is selected; among those (equal cost and
#' equal size) the first one in the rows of `scores`, which for a
#' [seamLossDataset()] table is the smallest model. So at a breakpoint
#' itself the model with fewer guesses is selected, and every interval is
#' closed at its lower end and open at its upper end: `min.penalty <= lambda
#' < max.penalty`. At `lambda = 0` the least-cost model with fewest guesses
#' is selected.
#'
#' @param costs A data frame with columns `sequence`, the `model` (and
#'   `method`) columns, and `cost` (finite numbers below about `9e307` in
#'   magnitude), one row per model of each sequence: for example the `costs`
#'   of [binarySegmentation()] with `costs = TRUE`.
#' @param scores The result of [seamLossDataset()] on the same (sequence,
#'   model) pairs, or its `by.sequence` table: columns `sequence`, the
#'   `model` columns, `n.breaks`, `n.guesses`, `false.positive`,
#'   `false.negative`, `imprecision`, `guess.unidentified` and `total`. Every
#'   row of `costs` must have a row here and every row here one in `costs`.
#'   `n.guesses` is the size that the penalty multiplies.
#' @param model The names of the columns that identify a model, as for
#'   [seamLossDataset()].
#' @param method The names of the columns that tell methods apart, each
#'   method a path of its own with its own penalties; these columns are part
#'   of the model too. By default the column `method` when both tables have
#'   one and `model` names other columns besides, else none. `character()`
#'   sets no method.
#' @section Missing pairs and path ends:
#' A row of `scores` that [seamLossDataset()] marked `missing` (the pair had
#' no row in the guesses and was scored as having none) is no model of the
#' sequence's path, and with its model's cost it would stand for a model
#' the segmenter never gave: it is left out, with its cost, and a warning of
#' class `seamLoss_missing_left_out` names the pairs (as the field
#' `pairs`); each sequence then selects among the models it has.
#'
#' At penalty 0 every sequence selects its model of least cost, which on a
#' path is its largest. So when a method's least-error interval is the one
#' from 0 (and its total is above 0), larger models than the path holds
#' might do better: the path may be too short. `penaltyError()` then warns
#' with class `seamLoss_path_edge` (the rows as the field `rows`), and its
#' print says so: make a longer path (a larger `max.breaks` for
#' [binarySegmentation()]) and choose again.
#'
#' @return A data frame (of the class of `costs`: a data.table or a tibble in,
#'   the same out, with the class `seamLossPenaltyError` in front), one row
#'   per interval of penalties, by method and
#'   then by increasing penalty, covering `[0, Inf)` for each method end to
#'   end: the `method` columns (if any), `min.penalty` and `max.penalty` (the
#'   interval is `min.penalty <= lambda < max.penalty`), the sums over the
#'   sequences of the selected models' `n.breaks`, `n.guesses`,
#'   `false.positive`, `false.negative`, `imprecision`,
#'   `guess.unidentified` and `total`, and `least.error`, `TRUE` on the one
#'   interval of each method with the least total. When several intervals
#'   share the least total, it marks the one with the largest penalties, the
#'   simplest segmentation among those of least error.
#'
#'   Every sum is exact until it is rounded, once, to a double: the sums run
#'   from one interval to the next without rounding (each value is split
#'   into pieces whose sums doubles hold exactly), so that a sum of
#'   imprecisions is as close to the exact sum of the selected rows as a
#'   direct sum in extended precision would be, and a sum that is exactly 0
#'   is 0, however many intervals come before it.
#'
#'   The table has the class `seamLossPenaltyError` before `data.frame` (it
#'   is a data frame for every other purpose); its `print()` shows the
#'   least-error interval of each method first, then the first `n` intervals,
#'   every component of the total in each, and how many are left.
#'   `as.data.frame()` gives the plain table.
#'
#'   The input is checked first: missing columns, a cost that is not a
#'   finite number, a score below 0 (which no scorer gives), a
#'   (sequence, model) pair given twice, or a pair in one table and not the
#'   other stop the call with a message that names them.
#' @seealso [plotPenaltyError()] to draw the result,
#'   [penaltyCrossValidation()] to check the choice on held-out sequences,
#'   [detectionRates()] for precision and recall beside the error.
#' @export
#' @examples
#' p <- simulatedProfiles
#' path <- binarySegmentation(p$signal, max.breaks = 6, costs = TRUE)
#' scores <- seamLossDataset(p$breaks, path$guesses, p$last.base)
#' errors <- penaltyError(path$costs, scores)
#' errors[c("min.penalty", "max.penalty", "n.guesses", "total", "least.error")]
#' errors[errors$least.error, ]
#'
#' # One sequence by hand. Model 2 lies above the hull and model 1 on its
#' # edge from model 0 to model 3: no penalty selects them. Model 3 is
#' # selected below a penalty of 3, model 0 from 3 on.
#' costs <- data.frame(sequence = "s", model = 0:3, cost = c(10, 7, 6, 1))
#' by.seq <- data.frame(sequence = "s", model = 0:3, n.breaks = 2L, n.guesses = 0:3,
#'                      false.positive = c(0, 0, 0, 1), false.negative = c(2, 1, 0, 0),
#'                      imprecision = c(0, 0.5, 0.2, 0.1), guess.unidentified = 0,
#'                      total = c(2, 1.5, 0.2, 1.1))
#' penaltyError(costs, by.seq)
penaltyError <- function(costs, scores, model = "model", method = NULL) {
  call <- sys.call()
  r <- .penalty_rows(.plain_tables(costs), .plain_tables(scores), model, method, call = call)
  d <- .penalty_input(r$costs, r$scores, model, method, call = call)
  steps <- .error_steps(d$selection, d$values, d$exponents, d$group.method, nrow(d$methods),
                        call)
  out <- .penalty_table(d, steps)
  .warn_path_edge(out, names(d$methods), call)
  class(out) <- c("seamLossPenaltyError", "data.frame")
  .like_input(out, costs)
}

#' Cross-validated error of the least-error penalty
#'
#' Gives the error of choosing a penalty by least error, measured on
#' sequences that played no part in the choice, and the penalty to use:
#' splits the sequences into folds and, for each fold, chooses a penalty on
#' the other folds by [penaltyError()] and scores it on the sequences held
#' out.
#' ```r
#' cv <- penaltyCrossValidation(path$costs, scores, folds = 5, seed = 1)
#' cv$overall   # the held-out error, and the penalty chosen on every sequence
#' ```
#' (`path` and `scores` as in the example of [penaltyError()].)
#'
#' The folds are drawn over the distinct sequences of `scores`, sorted by
#' their text in C-locale order, as an even split (fold sizes differ by at
#' most one) in a random order drawn from `seed`. The draw uses a generator
#' of its own (L'Ecuyer's combined multiplicative generator, seeded from
#' `seed`), not R's: it neither reads nor changes `.Random.seed`, and the
#' folds depend only on the sequences and the seed. Every method is
#' validated on the same folds.
#'
#' On each training set the penalty is taken inside its least-error
#' interval `[a, b)` (the one that `penaltyError()` marks): the midpoint on
#' the log scale, `sqrt(a * b)`, when `0 < a` and `b < Inf`; `b / 2` when
#' `a = 0`; `2 * a` when `b = Inf`; and 0 when the interval is `[0, Inf)`,
#' where every penalty selects the same training models. The penalty so
#' lies strictly inside the interval, on none of its breakpoints, unless the
#' interval is too narrow for rounding to tell a point inside from its
#' ends, in which case it is `a`.
#'
#' @section Folds by group:
#' Sequences that belong together (the chromosomes of one sample, the
#' series of one patient) can be held out together: `folds` then names a
#' column of `scores` (constant within each sequence), or is a vector named
#' by sequence, whose values assign every sequence to a fold or a group.
#' Every distinct value is one fold, held out once, so a column of samples
#' gives leave-one-sample-out; to split many groups into fewer folds, give
#' each group's fold number. The folds come in the sorted order of their
#' values, and `fold` in the result holds those values; `seed` is not used.
#'
#' @section Missing pairs and path ends:
#' A row of `scores` that [seamLossDataset()] marked `missing` (the pair had
#' no row in the guesses, the segmenter gave nothing there) is no model of
#' the sequence's path: [penaltyError()] and `penaltyCrossValidation()`
#' leave it and its cost out, with a warning of class
#' `seamLoss_missing_left_out` that names them (the pairs as the field
#' `pairs`), and each sequence selects among the models it has. When a
#' least-error interval (of the whole data set, here) starts at penalty 0,
#' both warn with class `seamLoss_path_edge`: see [penaltyError()].
#'
#' @inheritParams penaltyError
#' @param folds The folds: their number, a whole number from 2 to the number
#'   of sequences, drawn at random from `seed`; or the name of a column of
#'   `scores`, or a vector named by sequence, that assigns each sequence to
#'   a fold or a group (see Folds by group).
#' @param seed The seed of the fold assignment, a single whole number within
#'   the 32-bit range (as [set.seed()] takes). The generator is seeded from
#'   the seed modulo 2147483562, so seeds that differ by a multiple of it (5
#'   and 2147483567; -1 and 2147483561) give the same folds; the seeds 0 to
#'   2147483561 give as many distinct draws.
#' @return A list of class `seamLossCrossValidation` of three data frames:
#'   \describe{
#'     \item{folds}{the fold of every sequence: `sequence` and `fold` (a
#'       number, or the value of the group when `folds` gives them), in the
#'       order of the sequences in `scores`.}
#'     \item{by.fold}{one row per method (if any) and fold: the `method`
#'       columns, `fold`, `n.train` and `n.test` (the numbers of training and
#'       held-out sequences), `min.penalty` and `max.penalty` (the training
#'       set's least-error interval), `train.total` (its total error on the
#'       training set), `penalty` (the penalty chosen), and the sums over the
#'       held-out sequences of the models it selects: `n.breaks`,
#'       `n.guesses`, `false.positive`, `false.negative`, `imprecision`,
#'       `guess.unidentified` and `total`.}
#'     \item{overall}{one row per method: the `method` columns,
#'       `n.sequences`, the held-out sums added up over the folds (every
#'       sequence is held out once, so these are the cross-validated error
#'       of the whole data set), and `penalty`, the penalty that the same
#'       rule chooses on all the sequences, the one to use.}
#'   }
#' @seealso [penaltyError()] for the error of every penalty.
#' @export
#' @examples
#' p <- simulatedProfiles
#' path <- binarySegmentation(p$signal, max.breaks = 6, costs = TRUE)
#' scores <- seamLossDataset(p$breaks, path$guesses, p$last.base)
#' cv <- penaltyCrossValidation(path$costs, scores, folds = 4, seed = 1)
#' cv$by.fold[c("fold", "n.test", "penalty", "train.total", "total")]
#' cv$overall
#'
#' # Leave one sample out: the sample of each sequence, from its name.
#' by.sample <- scores$by.sequence
#' by.sample$sample <- sub("[.].*", "", by.sample$sequence)
#' cv2 <- penaltyCrossValidation(path$costs, by.sample, folds = "sample")
#' cv2$by.fold[c("fold", "n.test", "penalty", "total")]
penaltyCrossValidation <- function(costs, scores, folds = 5, seed = 1, model = "model",
                                   method = NULL) {
  call <- sys.call()
  r <- .penalty_rows(.plain_tables(costs), .plain_tables(scores), model, method, call = call)
  d <- .penalty_input(r$costs, r$scores, model, method, call = call)
  seqs <- unique(d$seq)
  assigned <- .cv_folds(folds, seed, r$scores, d$seq, seqs, call)
  fold.of.seq <- assigned$fold
  labels <- assigned$labels
  n.folds <- assigned$n
  n.methods <- nrow(d$methods)
  sel <- d$selection
  group.fold <- fold.of.seq[match(d$group.seq, seqs)]
  sel.fold <- group.fold[sel$group]
  sel.method <- d$group.method[sel$group]
  score.columns <- .score_columns
  # Every held-out selection, over all folds: its method and the fold it
  # was held out in, for the overall sums.
  held <- list()
  rows <- vector("list", n.folds)
  for (f in seq_len(n.folds)) {
    train <- .subset_selection(sel, sel.fold != f)
    ts <- .error_steps(train, d$values, d$exponents, d$group.method, n.methods, call)
    best <- .least_rows(ts)
    lambda <- .penalty_inside(ts$min.penalty[best], ts$max.penalty[best])
    # The model each held-out sequence selects at its method's penalty.
    pick <- which(sel.fold == f)
    lam <- lambda[sel.method[pick]]
    pick <- pick[sel$lower[pick] <= lam & lam < sel$upper[pick]]
    held[[f]] <- pick
    test <- vapply(seq_along(score.columns), function(j)
      .exact_group_sums(d$values[sel$row[pick], j], sel.method[pick], n.methods, d$exponents[j],
                        call),
      double(n.methods))
    test <- matrix(test, nrow = n.methods)
    rows[[f]] <- c(list(method = seq_len(n.methods), fold = rep(f, n.methods),
                        n.train = tabulate(d$group.method[group.fold != f], n.methods),
                        n.test = tabulate(d$group.method[group.fold == f], n.methods),
                        min.penalty = ts$min.penalty[best], max.penalty = ts$max.penalty[best],
                        train.total = as.vector(ts$sums[best, "total"]), penalty = lambda),
                   lapply(seq_along(score.columns), function(j) test[, j]))
    names(rows[[f]])[-(1:8)] <- score.columns
  }
  by.fold <- lapply(names(rows[[1L]]), function(j) unlist(lapply(rows, `[[`, j)))
  names(by.fold) <- names(rows[[1L]])
  o <- order(by.fold$method, by.fold$fold)
  by.fold <- lapply(by.fold, `[`, o)
  # Every sequence is held out once: the overall sums are those of all the
  # held-out selections, summed exactly like any other.
  held <- unlist(held)
  overall <- list(n.sequences = tabulate(d$group.method, n.methods))
  for (j in seq_along(score.columns))
    overall[[score.columns[j]]] <- .exact_group_sums(d$values[sel$row[held], j], sel.method[held],
                                                     n.methods, d$exponents[j], call)
  all <- .error_steps(sel, d$values, d$exponents, d$group.method, n.methods, call)
  best <- .least_rows(all)
  overall$penalty <- .penalty_inside(all$min.penalty[best], all$max.penalty[best])
  by.fold.frame <- .bind_columns(.method_columns(d$methods, by.fold$method), by.fold[-1L])
  overall.frame <- .bind_columns(.method_columns(d$methods, seq_len(n.methods)), overall)
  first <- match(seqs, d$seq)
  fold.frame <- .bind_columns(list(), list(sequence = d$seq.value[first], fold = fold.of.seq))
  # Folds given by the user are named by their own values.
  if (!is.null(labels)) {
    by.fold.frame$fold <- labels[by.fold.frame$fold]
    fold.frame$fold <- labels[fold.frame$fold]
  }
  .warn_path_edge(.penalty_table(d, all), names(d$methods), call)
  .like_input(structure(list(folds = fold.frame, by.fold = by.fold.frame, overall = overall.frame),
                       class = "seamLossCrossValidation"), costs)
}
