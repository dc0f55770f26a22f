# Every entry point and every error path of the package, with position
# vectors longer than R's small-vector pool (16 doubles, 32 integers), so that
# valgrind, AddressSanitizer and R's .C bounds check see every access the
# library makes into R's memory. Any failed check stops with an error.
#
# Run as: SEAMLOSS_RLIB=<library holding seamLoss> Rscript entries.R
# (under valgrind: R -d valgrind ... -f entries.R; with R_C_BOUNDS_CHECK=yes
# it also shows that the bounds check sees a .C over-run).
library(seamLoss, lib.loc = Sys.getenv("SEAMLOSS_RLIB"))

check <- function(ok, what) if (!isTRUE(ok)) stop("check failed: ", what, call. = FALSE)
deep_copy <- function(x) unserialize(serialize(x, NULL))
error_of <- function(expr) tryCatch({ expr; NA_character_ }, error = conditionMessage)

# The fixed-order total of a result list: per break (fp + fn) + imprecision,
# then every guess.
fixed_order_total <- function(d) {
  total <- 0
  for (k in seq_along(d$breaks))
    total <- total + ((d$false.positive[k] + d$false.negative[k]) + d$imprecision[k])
  for (i in seq_along(d$guess)) total <- total + d$guess.unidentified[i]
  total
}

dot_c <- function(breaks, guess, last_base, nbreaks = length(breaks),
                  nguess = length(guess), total = double(1)) {
  .C("seamLoss_interface", breaks = breaks, nbreaks = as.integer(nbreaks),
     guess = guess, nguess = as.integer(nguess), last_base = last_base,
     total = total, PACKAGE = "seamLoss")
}
dot_call <- function(breaks, guess, last_base)
  .Call("errorDetails_interface", breaks, guess, last_base, PACKAGE = "seamLoss")

set.seed(5)
last <- 100000L
breaks <- sample(2:(last - 2L), 300L)
guess <- sample(1:(last - 1L), 450L)
named <- setNames(breaks[1:40], paste0("b", 1:40))
inputs <- list(breaks = breaks, guess = guess, named = named)
before <- deep_copy(inputs)

# --- Success through every route -------------------------------------------
d <- errorDetails(breaks, guess, last)
check(identical(names(d), c("breaks", "guess", "false.positive", "false.negative",
                            "imprecision", "guess.unidentified", "left", "right")), "names")
check(identical(d$breaks, sort(breaks)) && identical(d$guess, sort(guess)), "sorted copies")
check(d$left[1] == 1L && d$right[300] == last - 1L &&
        all(d$left[-1] == d$right[-300] + 1L), "regions tile 1..last.base-1")
total <- seamLoss(breaks, guess, last)
check(identical(total, fixed_order_total(d)), "seamLoss equals the fixed-order sum")
check(identical(dot_call(breaks, guess, last), d), ".Call equals errorDetails()")
r <- dot_c(breaks, guess, last)
check(identical(r$total, total) && identical(r$breaks, sort(breaks)) &&
        identical(r$guess, sort(guess)), ".C equals seamLoss() and sorts its copies")

# Doubles and names through the R functions; no breaks; no guesses; neither.
check(identical(errorDetails(as.double(breaks), as.double(guess), as.double(last)), d),
      "double input")
dn <- errorDetails(named, guess, last)
# Attributes stay as they were; only the integer contents are reordered.
check(identical(names(dn$breaks), names(named)) &&
        identical(unname(dn$breaks), sort(unname(named))), "names attribute kept on the copy")
check(identical(seamLoss(integer(), guess, last), as.double(length(guess))), "no breaks")
check(identical(errorDetails(NULL, guess, last)$guess.unidentified, rep(1, length(guess))),
      "no breaks: every guess unidentified")
check(identical(seamLoss(breaks, integer(), last), as.double(length(breaks))), "no guesses")
check(identical(seamLoss(NULL, NULL, -3), 0), "both empty")
check(identical(dot_c(integer(), integer(), 0L)$total, 0), ".C both empty")
# Only the first element of total, of the counts and of last_base counts.
r <- dot_c(breaks, guess, c(last, -1L), nbreaks = c(300L, 0L), total = c(7, 8, 9))
check(identical(r$total, c(total, 8, 9)), ".C writes only total[1]")
# Counts smaller than the vectors: the rest is neither read nor reordered.
r <- dot_c(breaks, guess, last, nbreaks = 100L, nguess = 200L)
check(identical(r$breaks, c(sort(breaks[1:100]), breaks[101:300])) &&
        identical(r$guess, c(sort(guess[1:200]), guess[201:450])), ".C counts below length")
check(identical(r$total, seamLoss(breaks[1:100], guess[1:200], last)), ".C short counts total")

# ALTREP inputs: a compact sequence (descending, so the copy must really be
# sorted) and a wrapper made by an attribute change; the caller's stay as
# they were.
seq_desc <- 600:201
g_small <- sample(1:999, 50L)
check(identical(errorDetails(seq_desc, g_small, 1000L),
                errorDetails(rev(201:600) + 0L, g_small, 1000L)) &&
        identical(seq_desc, 600:201), "compact sequence input")
wrapped <- structure(breaks, note = "kept")
dw <- errorDetails(wrapped, guess, last)
check(identical(attr(dw$breaks, "note"), "kept") && identical(as.vector(dw$breaks), sort(breaks)) &&
        identical(as.vector(wrapped), breaks), "wrapped input")
check(identical(seamLoss(seq_desc, g_small, 1000L),
                fixed_order_total(errorDetails(seq_desc, g_small, 1000L))), "compact sequence total")

# --- Every failed check, through every route --------------------------------
failures <- list(
  list(b = breaks, g = c(guess, last), msg = "guess out of range", code = -1),
  list(b = breaks, g = c(guess, guess[450]), msg = "duplicate guess", code = -2),
  list(b = c(breaks, 0L), g = guess, msg = "break out of range", code = -3),
  list(b = c(breaks, breaks[7]), g = guess, msg = "duplicate break", code = -4),
  list(b = c(breaks, 0L), g = c(guess, 0L), msg = "guess out of range", code = -1))
for (f in failures) {
  check(identical(error_of(errorDetails(f$b, f$g, last)), f$msg), paste("errorDetails", f$msg))
  check(identical(error_of(dot_call(f$b, f$g, last)), f$msg), paste(".Call", f$msg))
  check(identical(error_of(seamLoss(f$b, f$g, last)), f$msg), paste("seamLoss", f$msg))
  r <- dot_c(f$b, f$g, last)
  check(identical(r$total, f$code) && !is.unsorted(r$breaks) && !is.unsorted(r$guess),
        paste(".C", f$msg))
}
# last_base 1 or less with positions; the largest last_base.
check(identical(error_of(errorDetails(breaks, integer(), 1L)), "break out of range"), "last.base 1")
big <- 2147483647L
check(identical(seamLoss(c(big - 1L, big - 2L, 1L), c(big - 1L, 5L), big),
                fixed_order_total(errorDetails(c(big - 1L, big - 2L, 1L), c(big - 1L, 5L), big))),
      "top of the 32-bit range")

# --- The .Call entry's own refusals of what R functions never send ----------
wrong <- list(
  list(breaks = as.double(breaks), guess = guess, last = last, arg = "'breaks'"),
  list(breaks = breaks > 5L, guess = guess, last = last, arg = "'breaks'"),
  list(breaks = breaks, guess = as.character(guess), last = last, arg = "'guess'"),
  list(breaks = breaks, guess = NULL, last = last, arg = "'guess'"),
  list(breaks = breaks, guess = as.list(guess), last = last, arg = "'guess'"),
  list(breaks = breaks, guess = guess, last = as.double(last), arg = "'last_base'"),
  list(breaks = breaks, guess = guess, last = integer(), arg = "'last_base'"),
  list(breaks = breaks, guess = guess, last = NULL, arg = "'last_base'"))
for (w in wrong) {
  msg <- error_of(dot_call(w$breaks, w$guess, w$last))
  check(!is.na(msg) && grepl(w$arg, msg, fixed = TRUE), paste(".Call refuses", w$arg))
}

check(identical(inputs, before), "the caller's vectors are unchanged")

# --- R's .C bounds check sees an over-run -----------------------------------
# A count beyond the vector makes the core sort R's guard bytes past the end;
# with R_C_BOUNDS_CHECK=yes R must stop with an error. (Without the check
# this would write past R's copy, so it runs only under the check.)
if (identical(Sys.getenv("R_C_BOUNDS_CHECK"), "yes")) {
  msg <- error_of(dot_c(breaks, guess, last, nbreaks = length(breaks) + 4L))
  check(!is.na(msg) && grepl("over-run", msg, fixed = TRUE),
        "the bounds check reports a count beyond the vector")
  cat("bounds check: an over-run was reported as it must be:", msg, "\n")
}

cat("entries.R: all checks passed\n")
