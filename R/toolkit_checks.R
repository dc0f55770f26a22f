# Input checks of the toolkit functions. Each takes the user's call, so that
# an error reads "Error in seamLossDataset(...)" whichever helper found it.

.need_columns <- function(call, df, arg, columns) {
  missing <- setdiff(columns, names(df))
  if (length(missing))
    .toolkit_error(call, sprintf("'%s' must have the column%s %s; missing: %s",
                                 arg, if (length(columns) > 1L) "s" else "",
                                 .quote_list(columns), .quote_list(missing)))
}

.quote_list <- function(x) paste0("'", x, "'", collapse = ", ")

# Whole numbers as integers; NA stays NA (the callers decide whether it is
# allowed). `what` names the column in the message.
.whole_numbers <- function(call, x, what) {
  if (is.integer(x) && !is.object(x)) return(x)
  # A column of NA alone, as data.frame(position = NA) makes it, is logical.
  if (is.logical(x) && !is.object(x) && all(is.na(x))) return(as.integer(x))
  if (!is.numeric(x) || is.object(x))
    .toolkit_error(call, sprintf("%s must hold whole numbers, not %s", what,
                                 if (is.factor(x)) "a factor" else paste("values of type", typeof(x))))
  ok <- !is.na(x)
  bad <- ok & (!is.finite(x) | x != trunc(x) | abs(x) > 2147483647)
  if (any(bad))
    .toolkit_error(call, sprintf("%s must hold whole numbers within the 32-bit range, not %s",
                                 what, format(x[which(bad)[1L]])))
  as.integer(x)
}

# A column of ids or labels: an atomic vector without NA. `what` names the
# table as the message shows it ("'signal'").
.atomic_column <- function(call, v, what, col) {
  if (!is.atomic(v) || is.null(v))
    .toolkit_error(call, sprintf("%s column '%s' must be an atomic vector", what, col))
  if (anyNA(v))
    .toolkit_error(call, sprintf("%s column '%s' has NA in row %d", what, col, which(is.na(v))[1L]))
}

# A seed as set.seed() takes it.
.check_seed <- function(call, seed) {
  if (!is.numeric(seed) || is.object(seed) || length(seed) != 1L || !is.finite(seed) ||
      seed != trunc(seed) || abs(seed) > 2147483647)
    .toolkit_error(call, "'seed' must be a single whole number within the 32-bit range")
}

# Sequences are matched by their text, so that a factor column in one table
# and a character column in another, or the names of a vector, name the same
# sequences. Numbers are written exactly (see .id_text()), so that ids that
# differ only past 15 digits stay apart and 100000 meets the name "100000".
.sequence_key <- function(call, x, arg) {
  id <- .sequence_ids(call, x, arg)
  id$key[id$at]
}

# The same as the distinct ids, each written out once, and the place of
# every row's id among them: key[at] is .sequence_key().
.sequence_ids <- function(call, x, arg) {
  .atomic_column(call, x, arg, "sequence")
  u <- unique(x)
  list(key = .id_text(u), at = match(x, u))
}

# Ids and model values as text that tells every value apart and reads as it
# was written: whole numbers in full (100000, 1000000000000001, not 1e+05
# or 1e+15), other doubles as R prints them where that gives the value back
# and with 17 digits where it does not; -0 as 0, which matches it.
.id_text <- function(x) {
  if (!is.double(x) || is.object(x)) return(as.character(x))
  x <- x + 0
  out <- as.character(x)
  whole <- is.finite(x) & x == trunc(x) & abs(x) < 2^53
  out[whole] <- sprintf("%.0f", x[whole])
  inexact <- !whole & is.finite(x) & as.double(out) != x
  out[inexact] <- sprintf("%.17g", x[inexact])
  out
}
