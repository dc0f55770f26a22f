# The table of failed position checks: each row's positions fail one of the
# four checks. `message` is the fixed text that the .Call entry raises and
# that the R functions' messages begin with, followed there by ": " and
# `detail` (the offending element, by its index in the caller's vector, and
# the valid range); `status` is what the .C entry returns negated. testthat runs it through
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
  # Longer than .sort_above (1400): R sorts these before the native call,
  # and works out the failure again from the caller's order.
  list(breaks = spread(300L, 331L, 2L), guess = spread(450L, 221L, 1L),
       breaks.mid = spread(120L, 797L, 5L), guess.mid = spread(150L, 643L, 3L),
       breaks.long = spread(1600L, 61L, 2L), guess.long = spread(1700L, 57L, 1L))
})

failure_cases <- local({
  b <- failure_lists$breaks
  g <- failure_lists$guess
  bm <- failure_lists$breaks.mid
  gm <- failure_lists$guess.mid
  bl <- failure_lists$breaks.long
  gl <- failure_lists$guess.long
  row <- function(breaks, guess, last.base, message, detail)
    list(breaks = breaks, guess = guess, last.base = last.base, message = message,
         detail = detail,
         status = match(message, c("guess out of range", "duplicate guess",
                                   "break out of range", "duplicate break")))
  list(
    row(3L, c(4L, 0L), 10L, "guess out of range",
        "guess[2] is 0; positions lie from 1 to last.base - 1 = 9"),
    row(9L, 10L, 10L, "guess out of range",
        "guess[1] is 10; positions lie from 1 to last.base - 1 = 9"),
    row(3L, c(12L, 4L, 4L), 10L, "duplicate guess",
        "guess[2] and guess[3] are both 4; give each position once"),
    # The range test comes before the comparison with the one below.
    row(3L, c(12L, 12L), 10L, "guess out of range",
        "guess[1] is 12; positions lie from 1 to last.base - 1 = 9"),
    row(c(10L, 2L, 5L), 1L, 10L, "break out of range",
        "breaks[1] is 10; positions lie from 1 to last.base - 1 = 9"),
    row(10L, 9L, 10L, "break out of range",
        "breaks[1] is 10; positions lie from 1 to last.base - 1 = 9"),
    row(c(5L, 2L, 5L), 1L, 10L, "duplicate break",
        "breaks[1] and breaks[3] are both 5; give each position once"),
    row(c(7L, 3L, 3L), c(8L, 2L), 10L, "duplicate break",
        "breaks[2] and breaks[3] are both 3; give each position once"),
    row(c(5L, 5L), 3L, 10L, "duplicate break",
        "breaks[1] and breaks[2] are both 5; give each position once"),
    row(c(9L, 4L), c(5L, 0L, 3L), 10L, "guess out of range",
        "guess[2] is 0; positions lie from 1 to last.base - 1 = 9"),
    # Both lists faulty: the guesses are checked first.
    row(0L, 10L, 10L, "guess out of range",
        "guess[1] is 10; positions lie from 1 to last.base - 1 = 9"),
    row(c(5L, 5L), c(4L, 4L), 10L, "duplicate guess",
        "guess[1] and guess[2] are both 4; give each position once"),
    row(-1L, c(2, 2), 10, "duplicate guess",
        "guess[1] and guess[2] are both 2; give each position once"),
    # No valid position at all.
    row(1L, 1L, 1L, "guess out of range",
        "guess[1] is 1; with last.base = 1 no position is valid (they lie from 1 to last.base - 1)"),
    row(1L, NULL, -4, "break out of range",
        "breaks[1] is 1; with last.base = -4 no position is valid (they lie from 1 to last.base - 1)"),
    # Long lists.
    row(c(1:40, 40L), 41:80, 100L, "duplicate break",
        "breaks[40] and breaks[41] are both 40; give each position once"),
    row(1:40, c(41:80, 100L), 100L, "guess out of range",
        "guess[41] is 100; positions lie from 1 to last.base - 1 = 99"),
    row(b, c(g, 100000L), 100000L, "guess out of range",
        "guess[451] is 100000; positions lie from 1 to last.base - 1 = 99999"),
    row(b, c(g, g[450L]), 100000L, "duplicate guess",
        "guess[450] and guess[451] are both 222; give each position once"),
    row(c(b, 0L), g, 100000L, "break out of range",
        "breaks[301] is 0; positions lie from 1 to last.base - 1 = 99999"),
    row(c(b, b[7L]), g, 100000L, "duplicate break",
        "breaks[7] and breaks[301] are both 3974; give each position once"),
    row(c(b, 0L), c(g, 0L), 100000L, "guess out of range",
        "guess[451] is 0; positions lie from 1 to last.base - 1 = 99999"),
    row(bm, c(gm, 100001L), 100000L, "guess out of range",
        "guess[151] is 100001; positions lie from 1 to last.base - 1 = 99999"),
    row(bm, c(gm, gm[1L]), 100000L, "duplicate guess",
        "guess[1] and guess[151] are both 3; give each position once"),
    row(c(bm, 100000L), gm, 100000L, "break out of range",
        "breaks[121] is 100000; positions lie from 1 to last.base - 1 = 99999"),
    row(c(bm, bm[9L]), gm, 100000L, "duplicate break",
        "breaks[9] and breaks[121] are both 12757; give each position once"),
    # Lists sorted in R before the native call: the failure keeps its class
    # and names the element by its place in the caller's vector.
    row(bl, c(gl, 100000L), 100000L, "guess out of range",
        "guess[1701] is 100000; positions lie from 1 to last.base - 1 = 99999"),
    row(bl, c(gl, gl[900L]), 100000L, "duplicate guess",
        "guess[900] and guess[1701] are both 91258; give each position once"),
    row(append(bl, 0L, after = 800L), gl, 100000L, "break out of range",
        "breaks[801] is 0; positions lie from 1 to last.base - 1 = 99999"),
    row(c(bl, bl[3L]), gl, 100000L, "duplicate break",
        "breaks[3] and breaks[1601] are both 246; give each position once"),
    row(c(bl, 0L), c(gl[1:1000], 100001L, gl[1001:1700]), 100000L, "guess out of range",
        "guess[1001] is 100001; positions lie from 1 to last.base - 1 = 99999"),
    # The first failure in sorted order: the repeat of 457 comes before
    # the position out of range at the top.
    row(bl, as.double(c(gl, 100000L, gl[5L])), 100000L, "duplicate guess",
        "guess[5] and guess[1702] are both 457; give each position once"),
    row(as.double(c(bl[1:200], bl[7L], bl[201:1600])), gl, 100000L, "duplicate break",
        "breaks[7] and breaks[201] are both 734; give each position once"))
})
