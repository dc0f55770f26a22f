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

# Folds given by the user: the name of a column of the scores, or a vector
# named by sequence, that assigns each sequence to a fold or a group (a
# sample, a patient); every distinct value is a fold, held out once, the
# folds in the sorted order of their values. Returns NULL when `folds` is
# neither (a number of folds, checked by the caller), else the fold of each
# of `seqs` (the keys of the sequences, in their order) and the values
# (`labels`). `row.seq` is the sequence key of every row of `table`.
.fold_groups <- function(folds, table, row.seq, seqs, call) {
  if (is.list(table) && !is.data.frame(table)) table <- table[["by.sequence"]]
  if (is.atomic(folds) && !is.null(names(folds))) {
    if (is.factor(folds)) folds <- structure(as.character(folds), names = names(folds))
    nm <- names(folds)
    if (anyNA(folds))
      .abort("'folds' has NA for sequence '%s'; give every sequence a fold or a group",
             nm[which(is.na(folds))[1L]], call = call)
    if (anyNA(nm) || any(!nzchar(nm)))
      .abort("'folds' has an element without a name (element %d); name every element by its sequence",
             which(is.na(nm) | !nzchar(nm))[1L], call = call)
    dup <- anyDuplicated(nm)
    if (dup)
      .abort("'folds' names sequence '%s' twice (elements %d and %d); give each sequence one fold",
             nm[dup], match(nm[dup], nm), dup, call = call)
    unknown <- which(!nm %in% seqs)
    if (length(unknown))
      .abort("'folds' names %d sequence%s that 'scores' does not have, such as '%s'; name the sequences of 'scores' alone",
             length(unknown), if (length(unknown) == 1L) "" else "s", nm[unknown[1L]], call = call)
    at <- match(seqs, nm)
    if (anyNA(at))
      .abort("'folds' gives no fold for %d sequence%s of 'scores', such as '%s'; give every sequence a fold or a group",
             sum(is.na(at)), if (sum(is.na(at)) == 1L) "" else "s", seqs[which(is.na(at))[1L]],
             call = call)
    value <- unname(folds)[at]
  } else if (is.character(folds) && length(folds) == 1L && !is.na(folds)) {
    if (!folds %in% names(table))
      .abort("'folds' must be a single whole number of 2 or more, the name of a column of 'scores' or a vector named by sequence; 'scores' has no column '%s'",
             folds, call = call)
    v <- table[[folds]]
    .atomic_column(v, "'scores'", folds, call = call)
    if (is.factor(v)) v <- as.character(v)
    id <- .combination_id(list(v))
    first <- match(seqs, row.seq)
    two <- which(id != id[first[match(row.seq, seqs)]])
    if (length(two)) {
      i <- two[1L]
      .abort("'scores' column '%s' gives sequence '%s' two folds, %s and %s (rows %d and %d); give each sequence one fold or group",
             folds, row.seq[i], .id_text(v[first[match(row.seq[i], seqs)]]), .id_text(v[i]),
             first[match(row.seq[i], seqs)], i, call = call)
    }
    value <- v[first]
  } else {
    return(NULL)
  }
  labels <- unique(value)
  labels <- labels[order(labels, method = "radix")]
  if (length(labels) < 2L)
    .abort("'folds' puts every sequence in one fold ('%s'); cross-validation needs at least 2",
           .id_text(labels[1L]), call = call)
  list(fold = match(value, labels), labels = labels)
}
