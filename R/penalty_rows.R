# The rows that penaltyError() and penaltyCrossValidation() choose from,
# before the tables are matched: scores below 0, which no scorer gives, are
# refused (an exact sum of them would not be exact), and the pairs that
# seamLossDataset() scored as having no guesses because they had no row in
# the guesses (`missing` TRUE) are left out of both tables with a warning.
# Such a pair is no model of the sequence's path (its segmenter gave
# nothing there), and scored with no guesses at its model's cost it would
# stand for a model that the path does not have.
#
# Returns the score table and the costs, as they go on to .penalty_input().
.penalty_rows <- function(costs, scores, model, method, call) {
  table <- if (is.data.frame(scores)) scores
           else if (is.list(scores) && is.data.frame(scores[["by.sequence"]])) scores[["by.sequence"]]
  # Malformed tables are left to .penalty_input(), which says what is wrong.
  if (is.null(table) || !is.data.frame(costs) || !is.character(model) || anyNA(model))
    return(list(costs = costs, scores = scores))
  # (A negative size has its own message, with the other checks of sizes.)
  for (j in intersect(setdiff(.score_columns, "n.guesses"), names(table))) {
    v <- table[[j]]
    if (!is.numeric(v) || is.object(v)) next
    bad <- which(v < 0)
    if (length(bad))
      .abort("'scores' column '%s' has %s in row %d; scores are 0 or more, as every scorer of the package gives them: give the scores of seamLossDataset()",
             j, format(v[bad[1L]]), bad[1L], call = call)
  }
  lost <- table[["missing"]]
  if (!is.logical(lost) || is.object(lost) || length(lost) != nrow(table) || !any(lost %in% TRUE))
    return(list(costs = costs, scores = table))
  lost <- lost %in% TRUE
  keys <- unique(c(if (is.null(method)) intersect("method", intersect(names(costs), names(table)))
                   else if (is.character(method)) method,
                   model))
  if (!all(c("sequence", keys) %in% names(costs)) || !all(c("sequence", keys) %in% names(table)))
    return(list(costs = costs, scores = table))
  cols <- c("sequence", keys)
  ok <- vapply(cols, function(k) is.atomic(costs[[k]]) && !anyNA(costs[[k]]) &&
                 is.atomic(table[[k]]) && !anyNA(table[[k]]), NA)
  if (!all(ok)) return(list(costs = costs, scores = table))
  # The lost pairs by exact value of their keys, sequences by their text.
  n.cost <- nrow(costs)
  pair.cols <- lapply(cols, function(k) {
    a <- costs[[k]]
    b <- table[[k]][lost]
    if (k == "sequence") c(.id_text(a), .id_text(b))
    else if (is.factor(a) || is.factor(b)) c(as.character(a), as.character(b)) else c(a, b)
  })
  pair <- .combination_id(pair.cols)
  cost.lost <- pair[seq_len(n.cost)] %in% pair[-seq_len(n.cost)]
  rows <- which(lost)
  pairs <- .table_rows(table, lost)[cols]
  shown <- vapply(seq_len(min(3L, length(rows))), function(i)
    sprintf("sequence '%s', %s", .id_text(pairs$sequence[i]),
            .model_label(lapply(pairs[keys], `[`, i))), "")
  one <- length(rows) == 1L
  .warn("'scores' marks %d (sequence, model) pair%s as missing, with no row in the guesses (%s%s): %s left out, with %s cost%s, so that each sequence selects among the models its path has",
        length(rows), if (one) "" else "s", paste(shown, collapse = "; "),
        if (length(rows) > 3L) sprintf("; and %d more", length(rows) - 3L) else "",
        if (one) "it is" else "they are", if (one) "its" else "their", if (one) "" else "s",
        class = "seamLoss_missing_left_out", call = call, fields = list(pairs = pairs))
  list(costs = .table_rows(costs, !cost.lost), scores = .table_rows(table, !lost))
}

# The rows `keep` of a data frame of any class, as a plain data frame.
.table_rows <- function(df, keep) {
  structure(lapply(as.list(df), `[`, keep), class = "data.frame",
            row.names = .set_row_names(sum(keep)))
}
