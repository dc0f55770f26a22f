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
  n.seq <- length(seqs)
  assigned <- .fold_groups(folds, r$scores, d$seq, seqs, call = call)
  if (is.null(assigned)) {
    .check_whole_number(folds, "folds", call, min = 2, max = Inf)
    if (folds > n.seq)
      .abort("'folds' is %s, more than the %d sequence%s of 'scores'; use at most %d",
             format(folds), n.seq, if (n.seq == 1L) "" else "s", n.seq, call = call)
    .check_whole_number(seed, "seed", call)
    sorted <- sort(seqs, method = "radix")
    fold.of.seq <- integer(n.seq)
    fold.of.seq[match(sorted, seqs)] <- .fold_draw(n.seq, as.integer(folds), seed)
    labels <- NULL
  } else {
    fold.of.seq <- assigned$fold
    labels <- assigned$labels
    folds <- length(labels)
  }
  n.methods <- nrow(d$methods)
  sel <- d$selection
  group.fold <- fold.of.seq[match(d$group.seq, seqs)]
  sel.fold <- group.fold[sel$group]
  sel.method <- d$group.method[sel$group]
  score.columns <- .score_columns
  # Every held-out selection, over all folds: its method and the fold it
  # was held out in, for the overall sums.
  held <- list()
  rows <- vector("list", folds)
  for (f in seq_len(folds)) {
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

# ---- the input ---------------------------------------------------------------

# Checks costs and scores and puts them together, one entry per row of the
# score table: the score columns as a matrix, the size and the matched cost,
# and the (method, sequence) group of the row. Ends with the selection of
# every group (see .selection_path()).
.penalty_input <- function(costs, scores, model, method, call) {
  tabs <- .penalty_tables(costs, scores, model, method, call)
  table <- tabs$table
  keys <- tabs$keys
  ids <- .penalty_sequence_numbers(costs, table, call)
  .penalty_check_values(costs, table, keys, ids, call)
  at <- .penalty_cost_rows(costs, table, keys, ids, .penalty_pair_numbers(costs, table, keys, ids),
                           call)
  # Each number is let go once its last step is done.
  ids$cost.sn <- NULL
  groups <- .penalty_groups(table, tabs$method, ids$score.sn)
  ids$score.sn <- NULL
  .penalty_result(table, groups, ids$score.seq, table$n.guesses, costs$cost, at)
}

# The steps of .penalty_input(), in the order it takes them. Each takes the
# user's tables (costs, and the score table as `table`), the columns that
# name a model (keys) and what the steps before gave.

# Checks the arguments and the columns the tables must have. Gives `table`
# (the score table of `scores`), `method` (the method columns, chosen when
# NULL) and `keys` (the method and model columns).
.penalty_tables <- function(costs, scores, model, method, call) {
  if (!is.character(model) || !length(model) || anyNA(model) || anyDuplicated(model))
    .abort("'model' must name one or more distinct columns of 'costs' and 'scores'", call = call)
  if (is.data.frame(scores)) {
    table <- scores
  } else if (is.list(scores) && is.data.frame(scores[["by.sequence"]])) {
    table <- scores[["by.sequence"]]
  } else {
    .abort("'scores' must be the result of seamLossDataset() or its 'by.sequence' table", call = call)
  }
  if (!is.data.frame(costs))
    .abort("'costs' must be a data frame with columns 'sequence', %s and 'cost', not %s",
           .quote_list(model), .describe(costs), call = call)
  if (is.null(method))
    method <- if ("method" %in% names(costs) && "method" %in% names(table) &&
                  length(setdiff(model, "method"))) "method" else character()
  if (!is.character(method) || anyNA(method) || anyDuplicated(method))
    .abort("'method' must name distinct columns of 'costs' and 'scores', or be character() for none", call = call)
  keys <- unique(c(method, model))
  clash <- intersect(keys, c("sequence", "cost", "fold", "penalty", "min.penalty", "max.penalty",
                             "least.error", .score_columns))
  if (length(clash))
    .abort("'model' and 'method' cannot use the column name %s, which the tables or the result use for something else",
           .quote_list(clash), call = call)
  .need_columns(costs, "costs", c("sequence", keys, "cost"), call = call)
  .need_columns(table, "scores", c("sequence", keys, .score_columns), call = call)
  if (!nrow(table)) .abort("'scores' has no rows; there is no penalty to choose", call = call)
  for (k in keys) {
    .atomic_column(costs[[k]], "'costs'", k, call = call)
    .atomic_column(table[[k]], "'scores'", k, call = call)
  }
  list(table = table, method = method, keys = keys)
}

# Each table's distinct sequence ids are written out once, and numbered
# over both tables together by their text. Gives the number of each row's
# sequence in each table (cost.sn, score.sn), the score rows' ids as text
# (score.seq) and the cost rows' written-out ids (cost.seq, looked up by
# .penalty_row_label()).
.penalty_sequence_numbers <- function(costs, table, call) {
  cost.ids <- .sequence_ids(costs$sequence, "'costs'", call = call)
  score.ids <- .sequence_ids(table$sequence, "'scores'", call = call)
  all.keys <- unique(c(score.ids$key, cost.ids$key))
  list(cost.sn = match(cost.ids$key, all.keys)[cost.ids$at],
       score.sn = match(score.ids$key, all.keys)[score.ids$at],
       score.seq = score.ids$key[score.ids$at],
       cost.seq = list(ids = cost.ids))
}

# Row i of df, as error messages name it: its sequence (from key, the
# score.seq or cost.seq of .penalty_sequence_numbers()) and its model.
.penalty_row_label <- function(df, keys, key, i)
  sprintf("sequence '%s', %s", if (is.list(key)) key$ids$key[key$ids$at[i]] else key[i],
          .model_label(df[i, keys, drop = FALSE]))

# Checks the costs and the score columns, the first bad row named by its
# sequence and model (ids from .penalty_sequence_numbers()). Gives nothing.
.penalty_check_values <- function(costs, table, keys, ids, call) {
  cost <- costs$cost
  if (!is.numeric(cost) || is.object(cost))
    .abort("'costs' column 'cost' must be numeric, not %s", .describe(cost), call = call)
  # Below half the largest double, a difference of two costs is finite, and
  # so is every breakpoint.
  bad <- .first_where(length(cost), function(i) {
    v <- cost[i]
    !is.finite(v) | abs(v) > .Machine$double.xmax / 2
  })
  if (!is.na(bad))
    .abort("'costs' has cost %s for %s (row %d); costs must be finite numbers below %s in magnitude",
           format(cost[bad[1L]]), .penalty_row_label(costs, keys, ids$cost.seq, bad[1L]), bad[1L],
           format(.Machine$double.xmax / 2, digits = 3), call = call)
  for (j in .score_columns) {
    v <- table[[j]]
    if (!is.numeric(v) || is.object(v) || anyNA(v) ||
        !is.na(.first_where(length(v), function(i) !is.finite(v[i]))))
      .abort("'scores' column '%s' must hold finite numbers", j, call = call)
  }
  size <- table$n.guesses
  bad <- .first_where(length(size), function(i) {
    v <- size[i]
    v < 0 | v != trunc(v)
  })
  if (!is.na(bad))
    .abort("'scores' has n.guesses %s for %s (row %d); it must be a whole number of 0 or more",
           format(size[bad[1L]]), .penalty_row_label(table, keys, ids$score.seq, bad[1L]), bad[1L],
           call = call)
  invisible()
}

# One number per (sequence, model) pair over both tables, by exact value;
# factors are matched by their labels. The pairs are numbered from 1 (not
# every number used). Gives the pair of each cost row (cost) and of each
# score row (score), and the largest number (n).
.penalty_pair_numbers <- function(costs, table, keys, ids) {
  n.cost <- nrow(costs)
  pair.cols <- c(list(c(ids$cost.sn, ids$score.sn)), lapply(keys, function(k) {
    a <- costs[[k]]
    b <- table[[k]]
    if (is.factor(a) || is.factor(b)) c(as.character(a), as.character(b)) else c(a, b)
  }))
  pair <- .combination_id(structure(pair.cols, names = paste0("v", seq_along(pair.cols)),
                                    class = "data.frame",
                                    row.names = .set_row_names(n.cost + nrow(table))),
                         numbered = FALSE)
  list(cost = pair[seq_len(n.cost)], score = pair[n.cost + seq_len(nrow(table))],
       n = max(pair, 0L))
}

# Checks that each table has one row per pair (pairs from
# .penalty_pair_numbers()) and that both have the same pairs. Gives the cost
# row of each score row.
.penalty_cost_rows <- function(costs, table, keys, ids, pairs, call) {
  label <- function(df, key, i) .penalty_row_label(df, keys, key, i)
  n.cost <- nrow(costs)
  cost.pair <- pairs$cost
  score.pair <- pairs$score
  n.pair <- pairs$n
  # Counted, and looked up, by number.
  cost.count <- tabulate(cost.pair, n.pair)
  score.count <- tabulate(score.pair, n.pair)
  for (arg in c("costs", "scores")) {
    p <- if (arg == "costs") cost.pair else score.pair
    dup <- if (max(if (arg == "costs") cost.count else score.count, 0L) > 1L) anyDuplicated(p)
           else 0L
    if (dup)
      .abort("'%s' has %s twice (rows %d and %d); give one row per sequence and model",
             arg, if (arg == "costs") label(costs, ids$cost.seq, dup)
             else label(table, ids$score.seq, dup),
             match(p[dup], p), dup, call = call)
  }
  cost.row <- integer(n.pair)
  cost.row[cost.pair] <- seq_len(n.cost)
  at <- cost.row[score.pair]
  rm(cost.row)
  missing.pairs <- function(rows, df, key) {
    shown <- vapply(rows[seq_len(min(3L, length(rows)))], function(i) label(df, key, i), "")
    paste0(paste(shown, collapse = "; "), if (length(rows) > 3L) sprintf("; and %d more", length(rows) - 3L))
  }
  lacking <- which(at == 0L)
  if (length(lacking))
    .abort("'costs' has no row for %d (sequence, model) pair%s of 'scores': %s",
           length(lacking), if (length(lacking) == 1L) "" else "s",
           missing.pairs(lacking, table, ids$score.seq), call = call)
  # Every score row has its cost row now, and no pair is given twice in
  # either table: only more cost rows than score rows leave some over.
  extra <- if (n.cost > length(score.pair)) which(score.count[cost.pair] == 0L) else integer()
  if (length(extra))
    .abort("'scores' has no row for %d (sequence, model) pair%s of 'costs': %s",
           length(extra), if (length(extra) == 1L) "" else "s",
           missing.pairs(extra, costs, ids$cost.seq), call = call)
  at
}

# Methods, numbered in the order they first appear in the scores, and the
# (method, sequence) groups. Takes the method columns and each score row's
# sequence number (score.sn); gives each row's method (method.id) and group,
# and the methods, one row each.
.penalty_groups <- function(table, method, score.sn) {
  method.id <- if (length(method)) .combination_id(table[method]) else rep.int(1L, nrow(table))
  first <- .first_rows(method.id)
  methods <- table[first, method, drop = FALSE]
  rownames(methods) <- NULL
  group <- .combination_id(structure(list(method.id, score.sn), names = c("m", "s"),
                                     class = "data.frame",
                                     row.names = .set_row_names(nrow(table))))
  list(method.id = method.id, group = group, methods = methods)
}

# What .penalty_input() returns, from the groups (of .penalty_groups()),
# each score row's sequence id (score.seq), size, and the cost of its cost
# row (costs at `at`). The groups are numbered in the order they first
# appear.
.penalty_result <- function(table, groups, score.seq, size, cost, at) {
  group <- groups$group
  g.first <- .first_rows(group)
  values <- vapply(.score_columns, function(j) as.double(table[[j]]), double(nrow(table)))
  if (!is.matrix(values)) values <- matrix(values, nrow = 1L, dimnames = list(NULL, .score_columns))
  selection <- .selection_path(group, as.double(size), as.double(cost[at]))
  # Each column's exponent from the column itself: apply() would copy the
  # matrix column by column.
  exponents <- vapply(.score_columns, function(j) .pow2_exponent(as.double(table[[j]])), 0)
  list(values = values, exponents = exponents,
       seq = score.seq, seq.value = table$sequence,
       methods = groups$methods, group.method = groups$method.id[g.first],
       group.seq = score.seq[g.first],
       selection = selection)
}

# ---- the selection of each group --------------------------------------------

# For every group (a sequence of one method), the models that some penalty
# selects and the interval of penalties that selects each. Returns a list of
# equal-length vectors, sorted by group and, within a group, by increasing
# size (so by decreasing penalty): `row` (the index of the model in the
# input), `group`, and `lower` and `upper` (the model is selected for
# lower <= lambda < upper; the first of a group has upper Inf, the last
# lower 0). Ties go as penaltyError() documents: fewer guesses first, then
# the earlier row.
#
# The lower convex hull is built by a monotone chain, run for all groups at
# once: step t pushes the t-th point of every group that has one, after
# popping from each stack the tops that the new point makes redundant. The
# stacks live side by side in one vector, group g's from its first row on,
# so a step costs the number of groups it touches and the whole run is
# linear in the rows (plus the pops, at most one per row). lam[i] is the
# penalty at which the point at stack position i and the one below it tie,
# Inf at the bottom: along a stack it falls strictly, and a top whose tie
# with the new point comes at a penalty no lower than lam (no interval left
# between them) is popped.
#
# Groups are independent of each other: many rows are taken in chunks of
# whole groups (of about .block_size rows), each chunk's rows in their
# order, so that the steps below work on vectors that stay in the cache
# and in the memory R already holds.
.selection_path <- function(group, size, cost, in.one = FALSE) {
  if (!in.one && length(group) > .block_size) {
    by.group <- order(group, method = "radix")
    g <- group[by.group]
    starts <- which(.run_starts(g))
    rm(g)
    # Each chunk begins at the first group that starts in its stretch.
    begin <- unique(starts[findInterval((seq_len(ceiling(length(group) / .block_size)) - 1) *
                                          .block_size + 1, starts)])
    end <- c(begin[-1L] - 1L, length(group))
    parts <- lapply(seq_along(begin), function(p) {
      rows <- by.group[begin[p]:end[p]]
      sel <- .selection_path(group[rows], size[rows], cost[rows], in.one = TRUE)
      sel$row <- rows[sel$row]
      sel
    })
    out <- lapply(names(parts[[1L]]), function(col) unlist(lapply(parts, `[[`, col), use.names = FALSE))
    names(out) <- names(parts[[1L]])
    return(out)
  }
  # The radix sort is stable: among equal keys, the earlier row first.
  o <- order(group, size, cost, method = "radix")
  # Of the models of equal size, the cheapest (then the first) alone can be
  # selected.
  o <- o[.run_starts(group[o], size[o])]
  g <- group[o]
  s <- size[o]
  cst <- cost[o]
  n <- length(o)
  start <- which(.run_starts(g))
  len <- diff(c(start, n + 1L))
  n.groups <- length(start)
  # The groups by decreasing length (rank r is group by.len[r]): step t
  # touches the groups of ranks 1 to n.active[t]. Points and stack slots are
  # laid out by step (or depth) and then rank, slot(d, r) = block[d] + r, so
  # that each step reads and writes one stretch of memory.
  by.len <- order(len, decreasing = TRUE, method = "radix")
  n.active <- rev(cumsum(rev(tabulate(len, max(len)))))
  block <- cumsum(c(0L, n.active))
  point <- start[by.len][sequence(n.active)] + rep.int(seq_along(n.active) - 1L, n.active)
  cst <- cst[point]
  s <- s[point]
  stk <- integer(n)
  lam <- double(n)
  top <- integer(n.groups)
  tie <- function(j, k) (cst[j] - cst[k]) / (s[k] - s[j])
  for (t in seq_len(max(len))) {
    a <- seq_len(n.active[t])
    k <- block[t] + a
    w <- which(top[a] >= 2L)
    while (length(w)) {
      at <- block[top[w]] + w
      pop <- tie(stk[at], k[w]) >= lam[at]
      w <- w[pop]
      top[w] <- top[w] - 1L
      w <- w[top[w] >= 2L]
    }
    ta <- top[a]
    lk <- rep.int(Inf, length(a))
    below <- which(ta >= 1L)
    lk[below] <- tie(stk[block[ta[below]] + below], k[below])
    at <- block[ta + 1L] + a
    stk[at] <- k
    lam[at] <- lk
    top[a] <- ta + 1L
  }
  # The hull runs on to the model of least cost and beyond; the points past
  # it tie with their predecessor at a penalty of 0 or less and are never
  # selected. Each group's stack, groups in order and from the bottom.
  rank <- integer(n.groups)
  rank[by.len] <- seq_len(n.groups)
  depth <- top[rank]
  pos <- block[sequence(depth)] + rep.int(rank, depth)
  upper <- lam[pos]
  kept <- upper > 0
  pos <- pos[kept]
  upper <- upper[kept]
  grp <- rep.int(g[start], depth)[kept]
  m <- length(pos)
  same.next <- c(grp[-1L] == grp[-m], FALSE)
  lower <- rep.int(0, m)
  lower[same.next] <- upper[which(same.next) + 1L]
  list(row = o[point[stk[pos]]], group = grp, lower = lower, upper = upper)
}

.subset_selection <- function(sel, keep) lapply(sel, `[`, keep)

# ---- the error of every interval ---------------------------------------------

# The summed error of each method as a step function of the penalty, from a
# selection table. Every group contributes its model at penalty 0, and at
# each of its breakpoints the model it moves to and, subtracted, the one it
# leaves; the running sums over these events, sorted by penalty, are the
# sums of the intervals. They are kept exactly (see .exact_sums()), so that
# each interval's sum is its exact sum rounded once, whatever the order of
# the events. Returns `method`, `min.penalty`, `max.penalty` (one entry per
# interval, by method and penalty) and `sums`, a matrix of the score
# columns. A method without groups (in a subset) has the one interval
# [0, Inf) with sums 0.
.error_steps <- function(sel, values, exponents, group.method, n.methods, call = NULL) {
  at.zero <- which(sel$lower == 0)
  moves <- which(sel$lower > 0)
  row <- c(sel$row[at.zero], sel$row[moves], sel$row[moves + 1L])
  sign <- rep(c(1, 1, -1), c(length(at.zero), length(moves), length(moves)))
  lambda <- c(double(length(at.zero)), sel$lower[moves], sel$lower[moves])
  m <- group.method[sel$group[c(at.zero, moves, moves)]]
  o <- order(m, lambda, method = "radix")
  row <- row[o]
  sign <- sign[o]
  lambda <- lambda[o]
  m <- m[o]
  n <- length(o)
  last <- which(c(m[-1L] != m[-n] | lambda[-1L] != lambda[-n], n > 0L))
  first <- c(n > 0L, m[-1L] != m[-n])
  sums <- vapply(seq_len(ncol(values)), function(j)
    .exact_sums(values[row, j] * sign, first, last, exponents[j], call), double(length(last)))
  sums <- matrix(sums, nrow = length(last), dimnames = list(NULL, colnames(values)))
  method <- m[last]
  min.penalty <- lambda[last]
  k <- length(last)
  max.penalty <- c(min.penalty[-1L], Inf)
  max.penalty[c(method[-1L] != method[-k], k > 0L)] <- Inf
  none <- setdiff(seq_len(n.methods), method)
  if (length(none)) {
    method <- c(method, none)
    min.penalty <- c(min.penalty, double(length(none)))
    max.penalty <- c(max.penalty, rep.int(Inf, length(none)))
    sums <- rbind(sums, matrix(0, length(none), ncol(sums)))
    o <- order(method, method = "radix")
    return(list(method = method[o], min.penalty = min.penalty[o], max.penalty = max.penalty[o],
                sums = sums[o, , drop = FALSE]))
  }
  list(method = method, min.penalty = min.penalty, max.penalty = max.penalty, sums = sums)
}

# The row of each method's least total; ties go to the last, the interval of
# largest penalties.
.least_rows <- function(steps) {
  total <- steps$sums[, "total"]
  n <- length(total)
  m <- steps$method
  low <- unlist(lapply(split(total, m), function(v) rep.int(min(v), length(v))), use.names = FALSE)
  cand <- which(total == low)
  cand[!duplicated(m[cand], fromLast = TRUE)]
}

# A penalty strictly inside [a, b), as penaltyCrossValidation() documents.
.penalty_inside <- function(a, b) {
  x <- ifelse(a > 0 & is.finite(b), sqrt(a) * sqrt(b),
              ifelse(a > 0, 2 * a, ifelse(is.finite(b), b / 2, 0)))
  ifelse(x >= a & x < b, x, a)
}

.penalty_table <- function(d, steps) {
  least <- logical(length(steps$method))
  least[.least_rows(steps)] <- TRUE
  cols <- c(list(min.penalty = steps$min.penalty, max.penalty = steps$max.penalty),
            lapply(.score_columns, function(j) as.vector(steps$sums[, j])))
  names(cols)[-(1:2)] <- .score_columns
  cols$least.error <- least
  .bind_columns(.method_columns(d$methods, steps$method), cols)
}

# The method columns of the methods m, as a list of columns: indexing the
# data frame itself would make unique row names for every repeat.
.method_columns <- function(methods, m) lapply(methods, function(v) v[m])

# A data frame of two lists of columns; the counts among them become
# integer where they fit.
.bind_columns <- function(front, cols) {
  for (j in intersect(c("n.breaks", "n.guesses", "n.sequences", "n.train", "n.test", "fold"),
                      names(cols)))
    if (all(abs(cols[[j]]) <= .Machine$integer.max)) cols[[j]] <- as.integer(cols[[j]])
  out <- c(front, cols)
  structure(out, class = "data.frame", row.names = .set_row_names(length(out[[length(out)]])))
}
