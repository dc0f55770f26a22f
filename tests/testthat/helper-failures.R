# The table of failed position checks: each row's positions fail one of the
# four checks, and `message` is what both R functions and the .Call entry
# raise, `status` what the .C entry returns negated. testthat runs it through
# the R functions (test-failures.R); the hardening scripts source this file
# and run the same rows through every entry under valgrind, AddressSanitizer
# and gctorture, and tests/native/dot_c_entry.R through the .C entry of the
# built library.
#
# The long lists have more elements than R's small-vector pool holds (16
# doubles, 32 integers), so that a tool watching R's memory sees every
# access. They are fixed, not drawn, so that sourcing this file leaves the
# random number generator alone.

# Distinct valid positions for a last base of 100000, in no sorted order.
failure_lists <- local({
  spread <- function(n, step, first) {
    x <- as.integer(first + (seq_len(n) - 1L) * step)
    c(x[c(TRUE, FALSE)], rev(x[c(FALSE, TRUE)]))
  }
  list(breaks = spread(300L, 331L, 2L), guess = spread(450L, 221L, 1L),
       breaks.mid = spread(120L, 797L, 5L), guess.mid = spread(150L, 643L, 3L))
})

failure_cases <- local({
  b <- failure_lists$breaks
  g <- failure_lists$guess
  bm <- failure_lists$breaks.mid
  gm <- failure_lists$guess.mid
  row <- function(breaks, guess, last.base, message)
    list(breaks = breaks, guess = guess, last.base = last.base, message = message,
         status = match(message, c("guess out of range", "duplicate guess",
                                   "break out of range", "duplicate break")))
  list(
    row(3L, c(4L, 0L), 10L, "guess out of range"),
    row(9L, 10L, 10L, "guess out of range"),
    row(3L, c(12L, 4L, 4L), 10L, "duplicate guess"),
    # The range test comes before the comparison with the one below.
    row(3L, c(12L, 12L), 10L, "guess out of range"),
    row(c(10L, 2L, 5L), 1L, 10L, "break out of range"),
    row(10L, 9L, 10L, "break out of range"),
    row(c(5L, 2L, 5L), 1L, 10L, "duplicate break"),
    row(c(7L, 3L, 3L), c(8L, 2L), 10L, "duplicate break"),
    row(c(5L, 5L), 3L, 10L, "duplicate break"),
    row(c(9L, 4L), c(5L, 0L, 3L), 10L, "guess out of range"),
    # Both lists faulty: the guesses are checked first.
    row(0L, 10L, 10L, "guess out of range"),
    row(c(5L, 5L), c(4L, 4L), 10L, "duplicate guess"),
    row(-1L, c(2, 2), 10, "duplicate guess"),
    # No valid position at all.
    row(1L, 1L, 1L, "guess out of range"),
    row(1L, NULL, -4, "break out of range"),
    # Long lists.
    row(c(1:40, 40L), 41:80, 100L, "duplicate break"),
    row(1:40, c(41:80, 100L), 100L, "guess out of range"),
    row(b, c(g, 100000L), 100000L, "guess out of range"),
    row(b, c(g, g[450L]), 100000L, "duplicate guess"),
    row(c(b, 0L), g, 100000L, "break out of range"),
    row(c(b, b[7L]), g, 100000L, "duplicate break"),
    row(c(b, 0L), c(g, 0L), 100000L, "guess out of range"),
    row(bm, c(gm, 100001L), 100000L, "guess out of range"),
    row(bm, c(gm, gm[1L]), 100000L, "duplicate guess"),
    row(c(bm, 100000L), gm, 100000L, "break out of range"),
    row(c(bm, bm[9L]), gm, 100000L, "duplicate break"))
})
