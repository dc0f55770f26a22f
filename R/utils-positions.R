# Positions: bases from 1, a list of them valid when each lies within
# 1 to last.base - 1 and none is given twice (within its sequence and
# model). The native entries check their own input and stay the authority
# for the core; the checks here find the element to name in a message, and
# check tables before any scoring.

# The first failed check of the positions x (NA elements are skipped):
# out of the range lower <= x < upper (upper may differ by element), or a
# repeat of an earlier position of the same group. The group is a vector, or
# a list of vectors whose combination of values is the group (as the keys of
# a sort: the order is by the first, then the next, ...). `first` says which
# failure is the first: "sorted", the first in the order of group and
# position, as the native code tests them (a range before the comparison
# with the position below); "rows", the first row out of range, or else the
# first row that repeats an earlier one.
# Returns the status (0 all pass, 1 out of range, 2 repeated), the index of
# the offending element (for a repeat, the earlier element first), its
# value, and the order of the non-NA elements by group and position (stable),
# which callers reuse. With order = FALSE a caller that needs no order
# gets, for ungrouped positions that all pass, a quick answer without a
# sort (order NULL). With repeats = FALSE only the range is checked, the
# first element out of it failing (where a position may be given twice),
# without a sort (order NULL).
.position_check <- function(x, upper = Inf, group = NULL, first = "sorted", lower = 1L,
                            order = TRUE, repeats = TRUE) {
  if (!repeats) {
    i <- which(x < lower | x >= upper)[1L]
    if (is.na(i)) return(list(status = 0L, index = integer(), value = x[0L], order = NULL))
    return(list(status = 1L, index = i, value = x[i], order = NULL))
  }
  if (!order && is.null(group) && !any(x < lower | x >= upper, na.rm = TRUE) &&
      !anyDuplicated(x, incomparables = NA))
    return(list(status = 0L, index = integer(), value = x[0L], order = NULL))
  keys <- if (is.null(group)) list() else if (is.list(group)) unname(group) else list(group)
  # One sort of the known elements by the keys and the position, stable.
  o <- .order_known(keys, x)
  k <- length(o)
  xo <- x[o]
  # Out of range: tested whole first, and found element by element only
  # when some element is.
  out <- any(x < lower, na.rm = TRUE) || any(x >= upper, na.rm = TRUE)
  # Repeats are neighbours in that order: equal positions, then equal in
  # every key, tested only where the positions are equal. rep.at is the
  # place in the order of the later of each pair.
  rep.at <- .equal_to_previous(xo)
  for (key in keys) {
    if (!length(rep.at)) break
    rep.at <- rep.at[key[o[rep.at]] == key[o[rep.at - 1L]]]
  }
  at <- NA_integer_
  if (first == "sorted") {
    bad <- if (out) which(xo < lower[if (length(lower) > 1L) o else 1L] |
                          xo >= upper[if (length(upper) > 1L) o else 1L])[1L]
           else NA_integer_
    at <- rep.at[1L]
    if (!is.na(bad) && (is.na(at) || bad <= at))
      return(list(status = 1L, index = o[bad], value = xo[bad], order = o))
  } else {
    i <- if (out) which(x < lower | x >= upper)[1L] else NA_integer_
    if (!is.na(i)) return(list(status = 1L, index = i, value = x[i], order = o))
    if (length(rep.at)) at <- rep.at[which.min(o[rep.at])]
  }
  if (is.na(at)) return(list(status = 0L, index = integer(), value = x[0L], order = o))
  list(status = 2L, index = o[c(at - 1L, at)], value = xo[at], order = o)
}

# The order of the elements by the keys (a list of vectors) and then x,
# radix and stable, those with NA in x or a key left out: the order of
# order(..., na.last = NA, method = "radix"). Up to .order_drop_rows
# elements they are sorted last and dropped after, which is quicker there
# (by a tenth of the whole data-set scoring at 100,000 guess rows); on more
# order() leaves them out itself, which is quicker again and holds less
# than the test and the copy of the order that dropping them takes.
.order_known <- function(keys, x) {
  if (!anyNA(x) && !any(vapply(keys, anyNA, NA)))
    return(do.call(base::order, c(keys, list(x, method = "radix"))))
  if (length(x) > .order_drop_rows)
    return(do.call(base::order, c(keys, list(x, na.last = NA, method = "radix"))))
  o <- do.call(base::order, c(keys, list(x, method = "radix")))
  na <- is.na(x)
  for (k in keys) na <- na | is.na(k)
  o[!na[o]]
}

.order_drop_rows <- 1048576L

# Sorted positions all pass the checks: the first at lower (the first base)
# or above, the last below last.base, each above the one before. The quick
# test of long lists, sorted anyway; .position_check() names the element
# when it fails.
.sorted_valid <- function(x, last.base, lower = 1L) {
  n <- length(x)
  !n || (x[1L] >= lower && x[n] < last.base && !is.unsorted(x, strictly = TRUE))
}

# The four failed checks of the native scoring, by status code.
.status_text <- c("guess out of range", "duplicate guess", "break out of range",
                  "duplicate break")

# The error of a failed position check of seamLoss() or errorDetails(),
# worked out again in R from the caller's positions (converted to integers,
# in the caller's order), in the order the native code tests them: the
# guesses before the breaks. `status` is the native status code.
.position_error <- function(status, breaks, guess, last.base, call) {
  arg <- if (status <= 2L) "guess" else "breaks"
  cond <- .position_condition(if (status <= 2L) guess else breaks, arg, last.base, call)
  # Not reachable while R and the native code agree on what fails.
  if (is.null(cond))
    cond <- .condition(.status_text[status], class = "seamLoss_position_error", call = call,
                       fields = list(argument = arg, status = status, index = NA_integer_,
                                     value = NA_integer_))
  stop(cond)
}

# The condition for the first failed check of one list of positions x,
# named `arg` ("guess" or "breaks"); NULL when every position passes.
# `check` is .position_check()'s result for x, when the caller has it.
# `lower` is the first valid position: the first base of a sequence that
# does not start at 1 (positions in the user's coordinates).
.position_condition <- function(x, arg, last.base, call,
                                check = .position_check(x, last.base, lower = lower),
                                lower = 1L) {
  if (!check$status) return(NULL)
  what <- if (arg == "guess") "guess" else "break"
  index <- unname(check$index)
  value <- unname(check$value)
  status <- check$status + if (arg == "guess") 0L else 2L
  if (check$status == 1L) {
    range <- if (lower != 1L)
      sprintf("positions lie from first.base = %d to last.base - 1 = %d", lower, last.base - 1L)
    else if (last.base >= 2L)
      sprintf("positions lie from 1 to last.base - 1 = %d", last.base - 1L)
    else sprintf("with last.base = %d no position is valid (they lie from 1 to last.base - 1)",
                 last.base)
    msg <- sprintf("%s out of range: %s[%d] is %d; %s", what, arg, index, value, range)
  } else {
    msg <- sprintf("duplicate %s: %s[%d] and %s[%d] are both %d; give each position once",
                   what, arg, index[1L], arg, index[2L], value)
  }
  .condition(msg, class = "seamLoss_position_error", call = call,
             fields = list(argument = arg, status = status, index = index, value = value))
}

# Lists longer than this are sorted in R (radix) before the native call: the
# native qsort is then much faster on them, and from about 1400 positions
# on the saving is larger than the cost of R's sort (measured: at 1000 R's
# sort makes the call 1.25x slower, at 2000 0.8x; bench/r_bench.R times
# the sizes around it). seamLoss() and errorDetails() test the same number,
# written out, on their quick path.
.sort_above <- 1400L

# The rows of a signal table by sequence (seq.id, the place of each row's
# sequence among keys), each in order of position, from one sort of the whole
# table; a position given twice for one sequence is refused.
.signal_rows <- function(seq.id, pos, keys, call) {
  check <- .position_check(pos, group = seq.id, lower = -Inf)
  o <- check$order
  if (check$status) {
    n.dup <- sum(duplicated(.combination_id(list(seq.id, pos))))
    .abort("'signal' has position %d twice for sequence '%s' (rows %d and %d; %d row%s repeat%s a position of %s sequence): give each position once, averaging the signal of its rows, or set mend = TRUE to average them",
           check$value, keys[seq.id[check$index[1L]]], check$index[1L], check$index[2L],
           n.dup, if (n.dup == 1L) "" else "s", if (n.dup == 1L) "s" else "",
           if (n.dup == 1L) "its" else "their", class = "seamLoss_signal_error", call = call,
           fields = list(rows = check$index))
  }
  split(o, structure(seq.id[o], levels = keys, class = "factor"))
}
