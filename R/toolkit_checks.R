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

# Sequences are matched by their text, so that a factor column in one table
# and a character column in another, or the names of a vector, name the same
# sequences. Numbers are written exactly (see .id_text()), so that ids that
# differ only past 15 digits stay apart and 100000 meets the name "100000".
.sequence_key <- function(call, x, arg) {
  # arg NULL: the ids are the names of the vector 'last.base'.
  if (!is.atomic(x) || is.null(x))
    .toolkit_error(call, sprintf("%s column 'sequence' must be an atomic vector", arg))
  if (anyNA(x))
    .toolkit_error(call, if (is.null(arg))
      sprintf("'last.base' has no name (NA) for element %d: name every last base by its sequence",
              which(is.na(x))[1L])
    else sprintf("%s column 'sequence' has NA in row %d", arg, which(is.na(x))[1L]))
  u <- unique(x)
  .id_text(u)[match(x, u)]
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
