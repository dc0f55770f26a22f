# Exact sums of doubles, and the powers of two that scale a signal or a
# column so that its sums and costs are exact.

# An exponent e such that y * 2^-e has its largest magnitude in [1/4, 1), so
# every |y| < 2^e (the signal's scale here, a column's for .exact_sums()); 0
# for zeros alone.
.pow2_exponent <- function(y) {
  # The largest magnitude from the two ends of the range, without a vector
  # of magnitudes.
  m <- if (length(y)) max(abs(.ends(y))) else 0
  if (m == 0) 0 else floor(log2(m)) + 1
}

# x * 2^e, in steps small enough that no power of two on the way overflows
# or underflows; each step is exact unless the result itself leaves the range
# of normal doubles.
.times_pow2 <- function(x, e) {
  while (e != 0) {
    step <- max(-1000, min(1000, e))
    x <- x * 2^step
    e <- e - step
  }
  x
}

# Exact running sums of x, restarted wherever `first` is TRUE, read at the
# positions `at`: each the exact sum rounded to a double once.
#
# Every value is split into pieces on fixed grids: piece i is a multiple of
# q[i] = 2^(e - 26 i) smaller than 2^26 q[i] in magnitude, where every |x| <
# 2^e, and the pieces add up to the value exactly. A running sum of up to
# 2^26 such pieces is a multiple of q[i] below 2^52 q[i], so cumsum() keeps
# it exactly, and so does the subtraction that restarts it. At the points
# read, the pieces are brought into canonical form (each below the next
# grid's step, carried upwards) and added from the smallest, in the
# extended precision of rowSums(), so that only the last step rounds. The
# grids depend on e alone: pass the same e for sums that must agree.
.exact_sums <- function(x, first, at, e, call = NULL) {
  n <- length(x)
  if (!length(at)) return(double())
  if (n > 2^26)
    .abort("%.0f terms in one exact sum, more than the 2^26 it adds: choose penalties on fewer sequences at a time",
           n, call = call)
  start <- which(first)
  run <- cumsum(first)
  pieces <- list()
  q <- double()
  r <- x
  i <- 0L
  while (any(r != 0)) {
    i <- i + 1L
    q[i] <- max(2^(e - 26 * i), 2^-1074)
    p <- trunc(r / q[i]) * q[i]
    r <- r - p
    s <- cumsum(p)
    before <- c(0, s)[start]
    pieces[[i]] <- s[at] - before[run[at]]
  }
  if (!i) return(double(length(at)))
  if (i > 1L) for (j in i:2) {
    carry <- floor(pieces[[j]] / q[j - 1L]) * q[j - 1L]
    pieces[[j]] <- pieces[[j]] - carry
    pieces[[j - 1L]] <- pieces[[j - 1L]] + carry
  }
  rowSums(matrix(unlist(rev(pieces)), ncol = i))
}

# Exact sums of x by group (integers 1..n.groups), each rounded once.
.exact_group_sums <- function(x, group, n.groups, e, call = NULL) {
  o <- order(group, method = "radix")
  g <- group[o]
  n <- length(o)
  out <- double(n.groups)
  if (!n) return(out)
  last <- which(c(g[-1L] != g[-n], TRUE))
  out[g[last]] <- .exact_sums(x[o], c(TRUE, g[-1L] != g[-n]), last, e, call)
  out
}
