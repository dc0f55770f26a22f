# The error of every interval of penalties: the step functions summed over
# the groups, the least-error rows and the result tables.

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
