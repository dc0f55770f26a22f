# The input of penaltyError() and penaltyCrossValidation(): the cost and
# score tables checked and put together.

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
  # so is every breakpoint. The two ends of the column tell whether every
  # cost is (min() and max() hold no vector); only a column that fails is
  # searched for the row to name.
  limit <- .Machine$double.xmax / 2
  bad <- if (.all_within(cost, limit)) NA_integer_
         else .first_where(length(cost), function(i) {
           v <- cost[i]
           !is.finite(v) | abs(v) > limit
         })
  if (!is.na(bad))
    .abort("'costs' has cost %s for %s (row %d); costs must be finite numbers below %s in magnitude",
           format(cost[bad[1L]]), .penalty_row_label(costs, keys, ids$cost.seq, bad[1L]), bad[1L],
           format(.Machine$double.xmax / 2, digits = 3), call = call)
  for (j in .score_columns) {
    v <- table[[j]]
    if (!is.numeric(v) || is.object(v) || !.all_within(v, Inf))
      .abort("'scores' column '%s' must hold finite numbers", j, call = call)
  }
  size <- table$n.guesses
  # Whole numbers of 0 or more: integers need only their least value tested.
  bad <- if (!length(size) || (is.integer(size) && min(size) >= 0L)) NA_integer_
         else .first_where(length(size), function(i) {
           v <- size[i]
           v < 0 | v != trunc(v)
         })
  if (!is.na(bad))
    .abort("'scores' has n.guesses %s for %s (row %d); it must be a whole number of 0 or more",
           format(size[bad[1L]]), .penalty_row_label(table, keys, ids$score.seq, bad[1L]), bad[1L],
           call = call)
  invisible()
}

# Whether every element of the numbers v is finite and at most `limit` in
# magnitude, from NA and the two ends alone (limit Inf: finite).
.all_within <- function(v, limit) {
  if (!length(v)) return(TRUE)
  if (anyNA(v)) return(FALSE)
  r <- .ends(v)
  all(is.finite(r)) && r[1L] >= -limit && r[2L] <= limit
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
