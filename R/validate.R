# Argument checks shared by seamLoss() and errorDetails(). They run before any
# native call, so the entry points only ever see integer vectors. Users call
# the scoring functions in loops over many models, so the checks are
# vectorised, and the callers test the common case (a plain integer vector
# without NA) inline and call these only for anything else.

# The 32-bit range that R can hold in an integer: INT_MIN is NA_integer_.
.int_max <- 2147483647

# Lists longer than this are sorted in R (radix) before the native call: the
# native qsort is then much faster on them, and from about 1400 positions
# on the saving is larger than the cost of R's sort (measured: at 1000 R's
# sort makes the call 1.25x slower, at 2000 0.8x; bench/r_bench.R times
# the sizes around it). seamLoss() and errorDetails() test the same number,
# written out, on their quick path.
.sort_above <- 1400L

.sort_positions <- function(x) sort.int(x, method = "radix")

# Sorted values with the attributes of x where they stood, as the .Call
# entry's sorted copy of x holds them.
.sorted_like <- function(x) {
  if (is.null(attributes(x))) return(sort.int(x, method = "radix"))
  y <- x
  y[] <- sort.int(as.vector(x), method = "radix")
  y
}

# Sorted positions all pass the checks: the first above 0, the last below
# last.base, each above the one before.
.sorted_valid <- function(x, last.base) {
  n <- length(x)
  !n || (x[1L] >= 1L && x[n] < last.base && !is.unsorted(x, strictly = TRUE))
}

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

# Positions as an integer vector that keeps the attributes of x, so names
# and such reach the copies that errorDetails() returns. NULL is the empty
# list of positions: it is what c() gives for a model without guesses.
# Errors are raised for `call`, by default the call of the function that
# asks.
.as_positions <- function(x, arg, call = sys.call(-1L)) {
  # NULL is no positions, and so is an empty logical vector, which is what
  # x[!is.na(x)] gives on a column of NA alone.
  if (is.null(x) || (is.logical(x) && !length(x) && !is.object(x))) return(integer())
  # Before anything that would read or copy all of it.
  if (is.atomic(x) && length(x) > .int_max)
    .arg_error(call, "'%s' is a long vector of %.0f elements; one call takes at most 2147483647 positions",
               arg, length(x))
  if (is.integer(x) && !is.object(x)) {
    if (anyNA(x)) .arg_error(call, "'%s' must be whole numbers without NA", arg)
    return(x)
  }
  if (!is.double(x) || is.object(x))
    .arg_error(call, "'%s' must be an integer or double vector, not %s", arg, .describe(x))
  if (anyNA(x)) .arg_error(call, "'%s' must be whole numbers without NA", arg)
  if (any(abs(x) > .int_max)) {
    if (any(is.infinite(x))) .arg_error(call, "'%s' must be finite whole numbers, not Inf", arg)
    .arg_error(call, "'%s' must lie within the 32-bit range, -2147483647 to 2147483647", arg)
  }
  # In range, as.integer() truncates without a warning; a value it changed
  # was not whole.
  y <- as.integer(x)
  if (any(y != x)) .arg_error(call, "'%s' must be whole numbers, not fractions", arg)
  if (!is.null(attributes(x))) attributes(y) <- attributes(x)
  y
}

.as_last_base <- function(x, call = sys.call(-1L)) {
  if (!is.numeric(x) || is.object(x) || length(x) != 1L) {
    what <- if (is.numeric(x) && !is.object(x)) sprintf("a vector of length %d", length(x))
            else .describe(x)
    .arg_error(call, "'last.base' must be a single whole number, not %s", what)
  }
  if (is.na(x)) .arg_error(call, "'last.base' must be a single whole number, not NA")
  if (is.integer(x)) return(x)
  if (is.infinite(x)) .arg_error(call, "'last.base' must be a single whole number, not Inf")
  if (abs(x) > .int_max)
    .arg_error(call, "'last.base' must be a single whole number within the 32-bit range, -2147483647 to 2147483647")
  y <- as.integer(x)
  if (y != x) .arg_error(call, "'last.base' must be a single whole number, not a fraction")
  y
}
