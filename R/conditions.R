# The package's errors are conditions of class "seamLoss_error", so that a
# program can catch them apart from others; failed position checks of
# seamLoss() and errorDetails() are "seamLoss_position_error" as well, with
# the argument, the status code, and the offending element's index and value
# as fields.

.seamLoss_condition <- function(message, call, class = character(), ...) {
  structure(class = c(class, "seamLoss_error", "error", "condition"),
            list(message = message, call = call, ...))
}

# Raises an error for `call`, the user's call, so that messages read
# "Error in seamLoss(...)".
.arg_error <- function(call, fmt, ...) {
  stop(.seamLoss_condition(sprintf(fmt, ...), call))
}

.toolkit_error <- function(call, msg) {
  stop(.seamLoss_condition(msg, call))
}

# The four failed checks of the native scoring, by status code.
.status_text <- c("guess out of range", "duplicate guess", "break out of range",
                  "duplicate break")

# The error of a failed position check, worked out again in R from the
# caller's positions (converted to integers, in the caller's order), in the
# order the native code tests them: the guesses before the breaks, each list
# in ascending order, a position's range before its comparison with the one
# below. `status` is the native status code; the condition carries it, the
# argument, the index (two indices for a duplicate, the earlier first) and
# the value.
.position_error <- function(status, breaks, guess, last.base, call) {
  arg <- if (status <= 2L) "guess" else "breaks"
  cond <- .position_condition(if (status <= 2L) guess else breaks, arg, last.base, call)
  # Not reachable while R and the native code agree on what fails.
  if (is.null(cond))
    cond <- .seamLoss_condition(.status_text[status], call, "seamLoss_position_error",
                                argument = arg, status = status, index = NA_integer_,
                                value = NA_integer_)
  stop(cond)
}

# The condition for the first failed check of one list of positions x,
# named `arg` ("guess" or "breaks"); NULL when every position passes.
.position_condition <- function(x, arg, last.base, call) {
  what <- if (arg == "guess") "guess" else "break"
  o <- order(x)
  xs <- x[o]
  n <- length(xs)
  out <- xs <= 0L | xs >= last.base
  dup <- c(FALSE, xs[-1L] == xs[-n])
  first <- which(out | dup)[1L]
  if (is.na(first)) return(NULL)
  value <- unname(xs[first])
  o <- unname(o)
  if (out[first]) {
    status <- if (arg == "guess") 1L else 3L
    index <- o[first]
    range <- if (last.base >= 2L)
      sprintf("positions lie from 1 to last.base - 1 = %d", last.base - 1L)
    else sprintf("with last.base = %d no position is valid (they lie from 1 to last.base - 1)",
                 last.base)
    msg <- sprintf("%s out of range: %s[%d] is %d; %s", what, arg, index, value, range)
  } else {
    status <- if (arg == "guess") 2L else 4L
    index <- o[c(first - 1L, first)]
    msg <- sprintf("duplicate %s: %s[%d] and %s[%d] are both %d; give each position once",
                   what, arg, index[1L], arg, index[2L], value)
  }
  .seamLoss_condition(msg, call, "seamLoss_position_error", argument = arg,
                      status = status, index = index, value = value)
}
