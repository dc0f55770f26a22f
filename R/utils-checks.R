# Argument checks. Every check takes the value, the argument's name as the
# message shows it, and the user's call, in that order, and raises the
# package's error for that call, so that an error reads
# "Error in seamLossDataset(...)" whichever helper found it. Checks return
# the value (converted, where they say so) and are silent on success.


.describe <- function(x) {
  if (is.null(x)) "NULL"
  else if (is.factor(x)) "a factor"
  else if (is.object(x)) sprintf("an object of class '%s'", class(x)[1L])
  else if (is.list(x)) "a list"
  else if (is.function(x)) "a function"
  else if (is.environment(x)) "an environment"
  else if (is.atomic(x)) sprintf("a %s vector", typeof(x))
  else sprintf("an object of type '%s'", typeof(x))
}

# .describe(), with the length of a vector that should have held one value.
.what_value <- function(x) {
  if (is.atomic(x) && !is.null(x) && length(x) != 1L) sprintf("a vector of length %d", length(x))
  else if (is.atomic(x) && length(x) == 1L && is.na(x)) "NA"
  else .describe(x)
}

.quote_list <- function(x) paste0("'", x, "'", collapse = ", ")

.check_flag <- function(x, arg, call) {
  if (!is.logical(x) || length(x) != 1L || is.na(x))
    .abort("'%s' must be TRUE or FALSE", arg, call = call)
  x
}

# A single whole number from min to max; with null = TRUE, NULL as well,
# and with infinite = TRUE, Inf as well. The message says what is allowed.
.check_whole_number <- function(x, arg, call, min = -.int_max, max = .int_max,
                                null = FALSE, infinite = FALSE) {
  if (null && is.null(x)) return(x)
  ok <- is.numeric(x) && !is.object(x) && length(x) == 1L && !is.na(x) &&
    if (is.infinite(x)) infinite && x > 0 else x == trunc(x) && x >= min && x <= max
  if (!ok) {
    range <- if (min <= -.int_max && max >= .int_max) " within the 32-bit range"
             else if (max >= .int_max) sprintf(" of %.0f or more", min)
             else sprintf(" from %.0f to %.0f", min, max)
    .abort("'%s' must be %sa single whole number%s%s", arg, if (null) "NULL or " else "",
           range, if (infinite) ", or Inf" else "", call = call)
  }
  x
}

# One of several choices, as match.arg() would take it, with the package's
# error.
.one_of <- function(x, arg, choices, call) {
  if (identical(x, choices)) return(choices[1L])
  if (!is.character(x) || length(x) != 1L || !x %in% choices)
    .abort("'%s' must be one of %s", arg, paste0('"', choices, '"', collapse = ", "),
           call = call)
  x
}

# The columns a table must have; `arg` names the table. Each must hold one
# value per row (.check_column()).
.need_columns <- function(df, arg, columns, call) {
  missing <- setdiff(columns, names(df))
  if (length(missing))
    .abort("'%s' must have the column%s %s; missing: %s", arg,
           if (length(columns) > 1L) "s" else "", .quote_list(columns), .quote_list(missing),
           call = call)
  for (col in columns) .check_column(df[[col]], arg, col, call)
}

# A column of a table holds one value per row. A matrix or a data frame
# can stand as one column (df$x <- m, I(m)): read as a vector it has
# several values per row, which would then name or place rows that do not
# exist. `arg` names the table.
.check_column <- function(v, arg, col, call) {
  d <- dim(v)
  if (is.null(d)) return(invisible(v))
  what <- if (is.data.frame(v)) sprintf("a data frame of %d column%s", length(v),
                                        if (length(v) == 1L) "" else "s")
          else if (length(d) == 2L) sprintf("a matrix of %d column%s", d[2L],
                                            if (d[2L] == 1L) "" else "s")
          else sprintf("an array of %d dimensions", length(d))
  .abort("'%s' column '%s' must be a vector with one value per row, not %s (give each of its columns as a column of the table)",
         arg, col, what, call = call)
}

# Whole numbers as integers; NA stays NA (the callers decide whether it is
# allowed). `what` names the column in the message.
.whole_numbers <- function(x, what, call) {
  if (is.integer(x) && !is.object(x)) return(x)
  # A column of NA alone, as data.frame(position = NA) makes it, is logical.
  if (is.logical(x) && !is.object(x) && all(is.na(x))) return(as.integer(x))
  # bit64's integer64 keeps 64-bit integers in the bits of doubles: read as
  # doubles they would be nonsense, so say what the column is and how to
  # make it one that is read as it stands.
  if (inherits(x, "integer64"))
    .abort("%s must hold whole numbers, not 64-bit integers (class 'integer64'); convert the column with as.integer() (or as.numeric()) first, as bit64 provides",
           what, call = call)
  if (!is.numeric(x) || is.object(x))
    .abort("%s must hold whole numbers, not %s", what,
           if (is.factor(x)) "a factor" else paste("values of type", typeof(x)), call = call)
  ok <- !is.na(x)
  bad <- ok & (!is.finite(x) | x != trunc(x) | abs(x) > .int_max)
  if (any(bad))
    .abort("%s must hold whole numbers within the 32-bit range, not %s", what,
           .id_text(x[which(bad)[1L]]), call = call)
  as.integer(x)
}

# Positions as an integer vector that keeps the attributes of x, so names
# and such reach the copies that errorDetails() returns. NULL is the empty
# list of positions: it is what c() gives for a model without guesses.
# The range and repeats are checked by the scoring (.position_check()).
.as_positions <- function(x, arg, call) {
  # NULL is no positions, and so is an empty logical vector, which is what
  # x[!is.na(x)] gives on a column of NA alone.
  if (is.null(x) || (is.logical(x) && !length(x) && !is.object(x))) return(integer())
  # Before anything that would read or copy all of it.
  if (is.atomic(x) && length(x) > .int_max)
    .abort("'%s' is a long vector of %.0f elements; one call takes at most 2147483647 positions",
           arg, length(x), call = call)
  if (is.integer(x) && !is.object(x)) {
    if (anyNA(x)) .abort("'%s' must be whole numbers without NA", arg, call = call)
    return(x)
  }
  if (!is.double(x) || is.object(x))
    .abort("'%s' must be an integer or double vector, not %s", arg, .describe(x), call = call)
  if (anyNA(x)) .abort("'%s' must be whole numbers without NA", arg, call = call)
  if (any(abs(x) > .int_max)) {
    if (any(is.infinite(x))) .abort("'%s' must be finite whole numbers, not Inf", arg, call = call)
    .abort("'%s' must lie within the 32-bit range, -2147483647 to 2147483647", arg, call = call)
  }
  # In range, as.integer() truncates without a warning; a value it changed
  # was not whole.
  y <- as.integer(x)
  if (any(y != x)) .abort("'%s' must be whole numbers, not fractions", arg, call = call)
  if (!is.null(attributes(x))) attributes(y) <- attributes(x)
  y
}

.as_last_base <- function(x, call) {
  if (!is.numeric(x) || is.object(x) || length(x) != 1L) {
    what <- if (is.numeric(x) && !is.object(x)) sprintf("a vector of length %d", length(x))
            else .describe(x)
    .abort("'last.base' must be a single whole number, not %s", what, call = call)
  }
  if (is.na(x)) .abort("'last.base' must be a single whole number, not NA", call = call)
  if (is.integer(x)) return(x)
  if (is.infinite(x)) .abort("'last.base' must be a single whole number, not Inf", call = call)
  if (abs(x) > .int_max)
    .abort("'last.base' must be a single whole number within the 32-bit range, -2147483647 to 2147483647",
           call = call)
  y <- as.integer(x)
  if (y != x) .abort("'last.base' must be a single whole number, not a fraction", call = call)
  y
}

