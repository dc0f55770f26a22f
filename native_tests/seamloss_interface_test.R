# The .C entry seamLoss_interface as R calls it, through the built library.
# Usage: Rscript --vanilla seamloss_interface_test.R <path to seamLoss.so>
# Any failed check stops the script with a non-zero exit status.
args <- commandArgs(trailingOnly = TRUE)
stopifnot(length(args) == 1L, file.exists(args[1L]))
dll <- dyn.load(args[1L])
stopifnot(is.loaded("seamLoss_interface"))

entry <- function(breaks, guess, last_base, nbreaks = length(breaks),
                  nguess = length(guess), total = 0, NAOK = FALSE) {
  .C("seamLoss_interface",
     breaks = as.integer(breaks), nbreaks = as.integer(nbreaks),
     guess = as.integer(guess), nguess = as.integer(nguess),
     last_base = as.integer(last_base), total = as.double(total),
     NAOK = NAOK)
}
total_of <- function(...) entry(...)$total[1L]

# Totals, with the position vectors coming back sorted and the other
# arguments exactly as they went in.
r <- entry(c(7L, 3L), c(8L, 2L), 10L)
stopifnot(identical(r$total, 1.0),
          identical(r$breaks, c(3L, 7L)), identical(r$guess, c(2L, 8L)),
          identical(r$nbreaks, 2L), identical(r$nguess, 2L),
          identical(r$last_base, 10L))

r <- entry(c(10L), c(14L, 12L), 19L)
stopifnot(identical(r$total, 1.25), identical(r$guess, c(12L, 14L)))

r <- entry(c(8L, 2L, 5L), integer(0), 10L)
stopifnot(identical(r$total, 3.0), identical(r$breaks, c(2L, 5L, 8L)),
          identical(r$guess, integer(0)))

r <- entry(integer(0), c(7L, 2L), 10L)
stopifnot(identical(r$total, 2.0), identical(r$guess, c(2L, 7L)))

# Each break's components are added up before they join the running total:
# the double just below the one nearest to 7/3. Any order of the same lists
# gives the same bits.
grouped <- 2.3333333333333330
stopifnot(!identical(grouped, 7 / 3))
for (b in list(c(1L, 2L), c(2L, 1L)))
  for (g in list(c(3L, 4L), c(4L, 3L)))
    stopifnot(identical(total_of(b, g, 6L), grouped))

# Positions next to the largest integer R has.
r <- entry(c(2147483645L, 2147483640L), c(2147483646L, 2147483643L), 2147483647L)
stopifnot(identical(r$total, 3.0),
          identical(r$breaks, c(2147483640L, 2147483645L)),
          identical(r$guess, c(2147483643L, 2147483646L)))

# Empty lists: 0 whatever last_base holds.
for (last_base in c(10L, 1L, 0L, -5L))
  stopifnot(identical(total_of(integer(0), integer(0), last_base), 0.0, num.eq = FALSE))

# A failed test comes back as minus its status code, with no R error, and
# the positions still sorted.
failed <- list(
  list(breaks = c(3L), guess = c(4L, 0L), last_base = 10L, total = -1.0),
  list(breaks = c(3L), guess = c(12L, 4L, 4L), last_base = 10L, total = -2.0),
  list(breaks = c(10L, 2L, 5L), guess = c(1L), last_base = 10L, total = -3.0),
  list(breaks = c(5L, 5L), guess = c(3L), last_base = 10L, total = -4.0),
  list(breaks = c(7L, 3L, 3L), guess = c(8L, 2L), last_base = 10L, total = -4.0),
  list(breaks = c(0L), guess = c(10L), last_base = 10L, total = -1.0))
for (f in failed) {
  r <- entry(f$breaks, f$guess, f$last_base)
  stopifnot(identical(r$total, f$total),
            identical(r$breaks, sort(f$breaks)), identical(r$guess, sort(f$guess)))
}
# R's integer NA is the most negative 32-bit value: out of range.
stopifnot(identical(total_of(c(NA_integer_, 5L), c(2L), 10L, NAOK = TRUE), -3.0))

# Only total[1] is written; what it held before is never read.
r <- entry(c(7L, 3L), c(8L, 2L), 10L, total = c(NaN, 98, 97), NAOK = TRUE)
stopifnot(identical(r$total, c(1.0, 98, 97)))
r <- entry(c(5L, 5L), c(3L), 10L, total = c(Inf, -1, NA), NAOK = TRUE)
stopifnot(identical(r$total, c(-4.0, -1, NA)))

# Only the first element of each count and of last_base is read.
r <- entry(c(7L, 3L), c(8L, 2L), c(10L, 1L, -3L),
           nbreaks = c(2L, 99L, -5L), nguess = c(2L, 1000L), total = c(0, 5))
stopifnot(identical(r$total, c(1.0, 5)),
          identical(r$nbreaks, c(2L, 99L, -5L)), identical(r$nguess, c(2L, 1000L)),
          identical(r$last_base, c(10L, 1L, -3L)))

# Counts smaller than the vectors: the rest is neither read nor moved.
r <- entry(c(9L, 4L, 2L), c(8L, 6L, 1L, 0L), 10L, nbreaks = 2L, nguess = 2L)
stopifnot(identical(r$total, 1.5),
          identical(r$breaks, c(4L, 9L, 2L)), identical(r$guess, c(6L, 8L, 1L, 0L)))
r <- entry(c(3L, 3L, 1L), integer(0), 10L, nbreaks = 2L)
stopifnot(identical(r$total, -4.0), identical(r$breaks, c(3L, 3L, 1L)))
r <- entry(c(3L, 0L), c(5L, -1L), 10L, nbreaks = 1L, nguess = 1L)
stopifnot(identical(r$total, 1 / 3),
          identical(r$breaks, c(3L, 0L)), identical(r$guess, c(5L, -1L)))

# The .C copies are what changes: the caller's own vectors keep their order.
b <- c(7L, 3L)
g <- c(8L, 2L)
r <- entry(b, g, 10L)
stopifnot(identical(b, c(7L, 3L)), identical(g, c(8L, 2L)))

dyn.unload(args[1L])
cat("seamLoss_interface: all checks passed\n")
