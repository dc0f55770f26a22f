# The .C entry seamLoss_interface as R calls it: one table of its behaviour,
# run against the library that CMake builds and against the installed
# package, under every tool that watches it (valgrind, AddressSanitizer,
# R's .C bounds check).
#   Rscript --vanilla dot_c_entry.R <path to seamLoss.so>
#   SEAMLOSS_RLIB=<library holding seamLoss> Rscript --vanilla dot_c_entry.R --installed
# With R_C_BOUNDS_CHECK=yes it also shows that R's bounds check sees an
# over-run. Any failed check stops the script with a non-zero exit status.
args <- commandArgs(trailingOnly = TRUE)
stopifnot(length(args) == 1L)
if (args[1L] == "--installed") {
  library(seamLoss, lib.loc = Sys.getenv("SEAMLOSS_RLIB"))
} else {
  stopifnot(file.exists(args[1L]))
  dll <- dyn.load(args[1L])
}
stopifnot(is.loaded("seamLoss_interface", PACKAGE = "seamLoss"))

# The expected values come from the plain-R model of the package's tests,
# and the failed checks from the table the R functions are tested with.
# This script's own path, from Rscript's --file= or R's -f.
me <- local({
  a <- commandArgs()
  f <- c(sub("^--file=", "", grep("^--file=", a, value = TRUE)), a[match("-f", a) + 1L])
  normalizePath(f[!is.na(f)][1L])
})
testthat_dir <- file.path(dirname(me), "..", "testthat")
source(file.path(testthat_dir, "helper-reference-model.R"))
source(file.path(testthat_dir, "helper-failures.R"))

check <- function(ok, what) if (!isTRUE(ok)) stop("check failed: ", what, call. = FALSE)
error_of <- function(expr) tryCatch({ expr; NA_character_ }, error = conditionMessage)

entry <- function(breaks, guess, last_base, nbreaks = length(breaks),
                  nguess = length(guess), total = 0, NAOK = FALSE) {
  .C("seamLoss_interface",
     breaks = as.integer(breaks), nbreaks = as.integer(nbreaks),
     guess = as.integer(guess), nguess = as.integer(nguess),
     last_base = as.integer(last_base), total = as.double(total),
     NAOK = NAOK, PACKAGE = "seamLoss")
}
total_of <- function(...) entry(...)$total[1L]

# --- Totals -----------------------------------------------------------------
# Each row: the lists and last base, and the total that the plain-R model
# gives in the library's fixed order; the positions come back sorted and the
# other arguments exactly as they went in. Long rows have more elements than
# R's small-vector pool holds, so that valgrind and the bounds check see
# real vectors; one has over a thousand breaks, where the scratch arrays are
# large enough for malloc to take them from fresh pages.
long <- failure_lists
many <- as.integer(c(seq(3L, 2999999L, by = 2000L), seq(2L, 2999999L, by = 1999L)[1:700]))
totals <- list(
  list(c(7L, 3L), c(8L, 2L), 10L),
  list(10L, c(14L, 12L), 19L),
  list(c(8L, 2L, 5L), integer(0), 10L),
  list(integer(0), c(7L, 2L), 10L),
  list(c(2147483645L, 2147483640L), c(2147483646L, 2147483643L), 2147483647L),
  list(c(2147483646L, 2147483645L, 1L), c(2147483646L, 5L), 2147483647L),
  list(long$breaks, long$guess, 100000L),
  list(long$breaks.mid, long$guess.mid, 100000L),
  list(long$breaks, integer(0), 100000L),
  list(integer(0), long$guess, 100000L),
  list(unique(many[1:1500]), rev(many[900:2200]), 3000000L))
for (i in seq_along(totals)) {
  t <- totals[[i]]
  want <- model_total(model_details(t[[1]], t[[2]], t[[3]]))
  r <- entry(t[[1]], t[[2]], t[[3]])
  check(identical(r$total, want), sprintf("total of row %d", i))
  check(identical(r$breaks, sort(t[[1]])) && identical(r$guess, sort(t[[2]])),
        sprintf("sorted positions of row %d", i))
  check(identical(r$nbreaks, length(t[[1]])) && identical(r$nguess, length(t[[2]])) &&
          identical(r$last_base, t[[3]]), sprintf("counts and last base of row %d unchanged", i))
}

# Each break's components are added up before they join the running total:
# the double just below the one nearest to 7/3. Any order of the same lists
# gives the same bits.
# It is written by its bits, 0x4002AAAAAAAAAAAA: R reads decimal literals in
# long double, which valgrind does not emulate in full.
grouped <- readBin(as.raw(c(rep(0xaa, 6L), 0x02, 0x40)), "double", endian = "little")
check(!identical(grouped, 7 / 3) && identical(grouped, 1 + (1 + 1 / 3)),
      "the grouped total is not the nearest to 7/3")
for (b in list(c(1L, 2L), c(2L, 1L)))
  for (g in list(c(3L, 4L), c(4L, 3L)))
    check(identical(total_of(b, g, 6L), grouped), "the grouping of the total")

# Empty lists: +0 whatever last_base holds.
for (last_base in c(10L, 1L, 0L, -5L)) {
  z <- total_of(integer(0), integer(0), last_base)
  check(identical(z, 0) && identical(1 / z, Inf), "empty lists total +0")
}

# --- Failed checks ----------------------------------------------------------
# Minus the status code, no R error, and the positions still sorted.
for (i in seq_along(failure_cases)) {
  f <- failure_cases[[i]]
  r <- entry(f$breaks, f$guess, f$last.base)
  check(identical(r$total, -as.double(f$status)), sprintf("failure row %d: %s", i, f$message))
  check(identical(r$breaks, sort(as.integer(f$breaks))) &&
          identical(r$guess, sort(as.integer(f$guess))), sprintf("failure row %d sorted", i))
}
# R's integer NA is the most negative 32-bit value: out of range.
check(identical(total_of(c(NA_integer_, 5L), c(2L), 10L, NAOK = TRUE), -3.0), "NA break")

# --- What is read and written ----------------------------------------------
# Only total[1] is written; what it held before is never read.
r <- entry(c(7L, 3L), c(8L, 2L), 10L, total = c(NaN, 98, 97), NAOK = TRUE)
check(identical(r$total, c(1.0, 98, 97)), "only total[1] written")
r <- entry(c(5L, 5L), c(3L), 10L, total = c(Inf, -1, NA), NAOK = TRUE)
check(identical(r$total, c(-4.0, -1, NA)), "only total[1] written on failure")
r <- entry(long$breaks, long$guess, c(100000L, -1L), nbreaks = c(300L, 0L), total = c(7, 8, 9))
check(identical(r$total, c(total_of(long$breaks, long$guess, 100000L), 8, 9)),
      "only total[1] written, long lists")

# Only the first element of each count and of last_base is read.
r <- entry(c(7L, 3L), c(8L, 2L), c(10L, 1L, -3L),
           nbreaks = c(2L, 99L, -5L), nguess = c(2L, 1000L), total = c(0, 5))
check(identical(r$total, c(1.0, 5)) &&
        identical(r$nbreaks, c(2L, 99L, -5L)) && identical(r$nguess, c(2L, 1000L)) &&
        identical(r$last_base, c(10L, 1L, -3L)), "first elements of counts and last_base")

# Counts smaller than the vectors: the rest is neither read nor moved.
r <- entry(c(9L, 4L, 2L), c(8L, 6L, 1L, 0L), 10L, nbreaks = 2L, nguess = 2L)
check(identical(r$total, 1.5) &&
        identical(r$breaks, c(4L, 9L, 2L)) && identical(r$guess, c(6L, 8L, 1L, 0L)),
      "counts below the lengths")
r <- entry(c(3L, 3L, 1L), integer(0), 10L, nbreaks = 2L)
check(identical(r$total, -4.0) && identical(r$breaks, c(3L, 3L, 1L)), "short count, failure")
r <- entry(c(3L, 0L), c(5L, -1L), 10L, nbreaks = 1L, nguess = 1L)
check(identical(r$total, 1 / 3) &&
        identical(r$breaks, c(3L, 0L)) && identical(r$guess, c(5L, -1L)), "short counts skip bad")
r <- entry(long$breaks, long$guess, 100000L, nbreaks = 100L, nguess = 200L)
check(identical(r$breaks, c(sort(long$breaks[1:100]), long$breaks[101:300])) &&
        identical(r$guess, c(sort(long$guess[1:200]), long$guess[201:450])) &&
        identical(r$total, model_total(model_details(long$breaks[1:100], long$guess[1:200], 100000L))),
      "counts below the lengths, long lists")

# The .C copies are what changes: the caller's own vectors keep their order.
b <- c(7L, 3L)
g <- c(8L, 2L)
r <- .C("seamLoss_interface", b, 2L, g, 2L, 10L, total = 0, PACKAGE = "seamLoss")
check(identical(b, c(7L, 3L)) && identical(g, c(8L, 2L)), "the caller's vectors unchanged")

# --- R's .C bounds check sees an over-run -----------------------------------
# A count beyond the vector makes the core sort R's guard bytes past the end;
# with R_C_BOUNDS_CHECK=yes R must stop with an error. (Without the check
# this would write past R's copy, so it runs only under the check.)
if (identical(Sys.getenv("R_C_BOUNDS_CHECK"), "yes")) {
  msg <- error_of(entry(long$breaks, long$guess, 100000L, nbreaks = length(long$breaks) + 4L))
  check(!is.na(msg) && grepl("over-run", msg, fixed = TRUE),
        "the bounds check reports a count beyond the vector")
  cat("bounds check: an over-run was reported as it must be:", msg, "\n")
}

cat("dot_c_entry.R: all checks passed\n")
