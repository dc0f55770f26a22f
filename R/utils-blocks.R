# Long vectors in blocks of indices, and the helpers that walk them so:
# runs of equal neighbours, the first index that fails a test, a split by
# group number. Generic helpers with no subject of their own, used by the
# position checks, the ids and the scorers alike.

# The 32-bit range that R can hold in an integer: INT_MIN is NA_integer_.
.int_max <- 2147483647

# Where each element of sorted vectors (one or more keys of equal length)
# starts a run of equal elements: the first, and each that differs from the
# one before in some key. Long vectors are compared in blocks, so that the
# neighbours copied for a comparison take little memory at a time, and by
# ranges of indices, which R copies twice as fast as by dropping an element.
.run_starts <- function(...) {
  keys <- list(...)
  n <- length(keys[[1L]])
  out <- logical(n)
  if (n) out[1L] <- TRUE
  for (i in .neighbour_blocks(n)) {
    d <- keys[[1L]][i] != keys[[1L]][i - 1L]
    for (v in keys[-1L]) d <- d | v[i] != v[i - 1L]
    out[i] <- d
  }
  out
}

# The elements of x (from the second) equal to the one before, by index.
.equal_to_previous <- function(x) {
  at <- lapply(.neighbour_blocks(length(x)), function(i) i[x[i] == x[i - 1L]])
  if (length(at)) unlist(at, use.names = FALSE) else integer()
}

# The indices from..n in blocks of at most .block_size, each a compact
# sequence; the end of a block is summed only where it cannot pass the
# largest integer.
.index_blocks <- function(n, from = 1L) {
  if (n < from) return(list())
  lapply(seq.int(from, n, by = .block_size),
         function(f) f:(if (n - f < .block_size) n else f + (.block_size - 1L)))
}

# The indices 2..n in blocks.
.neighbour_blocks <- function(n) .index_blocks(n, 2L)

.block_size <- 1048576L

# range(v) for a plain vector of numbers, without range()'s copy of v
# (min() and max() read it where it lies).
.ends <- function(v) c(min(v), max(v))

# The first of the indices 1..n where bad(i) is TRUE (bad takes a vector of
# indices and gives a logical for each; NA counts as FALSE), NA when there
# is none. Long vectors are tested in blocks of .block_size: the test's
# temporaries are then a few MB each, which R takes from the memory it
# holds, where vectors of tens of millions of elements would each be
# mapped fresh from the system and their pages faulted in one by one
# (which costs more than the test), and the search stops at the block that
# fails.
.first_where <- function(n, bad) {
  for (i in .index_blocks(n)) {
    w <- which(bad(i))
    if (length(w)) return(i[w[1L]])
  }
  NA_integer_
}

# x split into n groups by their numbers 1..n in g, as a list indexed by
# number with an empty vector for a group without elements. The factor is
# put together directly: factor() would first turn every number into text.
.split_by <- function(x, g, n) {
  split(x, structure(g, levels = as.character(seq_len(n)), class = "factor"))
}
