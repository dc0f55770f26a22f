# The folds of penaltyCrossValidation(), one per sequence of `seqs` (the
# keys of the sequences, in their order; `row.seq` is the key of every row of
# the scores): given by the user (.fold_groups()), or a number of folds
# drawn from `seed`, the sequences dealt out in their sorted order. Returns
# each sequence's fold (`fold`), the folds' values where the user named them
# (`labels`, else NULL) and the number of folds (`n`).
.cv_folds <- function(folds, seed, scores, row.seq, seqs, call) {
  assigned <- .fold_groups(folds, scores, row.seq, seqs, call = call)
  if (!is.null(assigned))
    return(list(fold = assigned$fold, labels = assigned$labels, n = length(assigned$labels)))
  n.seq <- length(seqs)
  .check_whole_number(folds, "folds", call, min = 2, max = Inf)
  if (folds > n.seq)
    .abort("'folds' is %s, more than the %d sequence%s of 'scores'; use at most %d",
           format(folds), n.seq, if (n.seq == 1L) "" else "s", n.seq, call = call)
  .check_whole_number(seed, "seed", call)
  sorted <- sort(seqs, method = "radix")
  fold.of.seq <- integer(n.seq)
  fold.of.seq[match(sorted, seqs)] <- .fold_draw(n.seq, as.integer(folds), seed)
  list(fold = fold.of.seq, labels = NULL, n = folds)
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
