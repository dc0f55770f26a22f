# The R functions and the .Call entry on every path, with position vectors
# longer than R's small-vector pool (16 doubles, 32 integers), so that
# valgrind and AddressSanitizer see every access the library makes into R's
# memory: successes (one with over a thousand breaks), every failed check
# (the table of tests/testthat/helper-failures.R), attributes and ALTREP
# inputs. The .C entry has its table in tests/native/dot_c_entry.R and the
# refusals of bad arguments theirs in tests/testthat/helper-bad-input.R; the
# hardening checks run those too. Any failed check stops with an error.
#
# Run as: SEAMLOSS_RLIB=<library holding seamLoss> Rscript entries.R
library(seamLoss, lib.loc = Sys.getenv("SEAMLOSS_RLIB"))
# This script's own path, from Rscript's --file= or R's -f.
me <- local({
  a <- commandArgs()
  f <- c(sub("^--file=", "", grep("^--file=", a, value = TRUE)), a[match("-f", a) + 1L])
  normalizePath(f[!is.na(f)][1L])
})
testthat_dir <- file.path(dirname(me), "..", "..", "testthat")
source(file.path(testthat_dir, "helper-reference-model.R"))
source(file.path(testthat_dir, "helper-failures.R"))

check <- function(ok, what) if (!isTRUE(ok)) stop("check failed: ", what, call. = FALSE)
error_of <- function(expr) tryCatch({ expr; NA_character_ }, error = conditionMessage)
dot_call <- function(breaks, guess, last_base)
  .Call("errorDetails_interface", breaks, guess, last_base, PACKAGE = "seamLoss")

last <- 100000L
breaks <- failure_lists$breaks
guess <- failure_lists$guess
named <- setNames(breaks[1:40], paste0("b", 1:40))
many.breaks <- as.integer(seq(7L, 2999999L, by = 1999L))   # 1501 breaks
many.guess <- as.integer(seq(2999990L, 1L, by = -1013L))   # 2962 guesses
inputs <- list(breaks = breaks, guess = guess, named = named)
before <- deep_copy(inputs)

# --- Success through every route -------------------------------------------
for (case in list(list(breaks, guess, last), list(many.breaks, many.guess, 3000000L))) {
  want <- model_details(case[[1]], case[[2]], case[[3]])
  d <- errorDetails(case[[1]], case[[2]], case[[3]])
  check(identical(d, want), "errorDetails() equals the model")
  check(identical(dot_call(case[[1]], case[[2]], case[[3]]), want), ".Call equals the model")
  check(identical(seamLoss(case[[1]], case[[2]], case[[3]]), model_total(want)),
        "seamLoss() equals the model's fixed-order total")
  check(identical(errorDetails(as.double(case[[1]]), as.double(case[[2]]), as.double(case[[3]])),
                  want), "double input")
}
d <- errorDetails(breaks, guess, last)
dn <- errorDetails(named, guess, last)
# Attributes stay as they were; only the integer contents are reordered.
check(identical(names(dn$breaks), names(named)) &&
        identical(unname(dn$breaks), sort(unname(named))), "names attribute kept on the copy")
check(identical(seamLoss(integer(), guess, last), as.double(length(guess))), "no breaks")
check(identical(errorDetails(NULL, guess, last)$guess.unidentified, rep(1, length(guess))),
      "no breaks: every guess unidentified")
check(identical(seamLoss(breaks, integer(), last), as.double(length(breaks))), "no guesses")
check(identical(seamLoss(NULL, NULL, -3), 0), "both empty")
check(identical(dot_call(breaks, guess, c(last, -1L)), d), "only last_base[1] counts")

# ALTREP inputs: a compact sequence (descending, so the copy must really be
# sorted) and a wrapper made by an attribute change; the caller's stay as
# they were.
seq_desc <- 600:201
g_small <- as.integer(seq(1L, 999L, by = 20L))
check(identical(errorDetails(seq_desc, g_small, 1000L), model_details(seq_desc, g_small, 1000L)) &&
        identical(seq_desc, 600:201), "compact sequence input")
wrapped <- structure(breaks, note = "kept")
dw <- errorDetails(wrapped, guess, last)
check(identical(attr(dw$breaks, "note"), "kept") && identical(as.vector(dw$breaks), sort(breaks)) &&
        identical(as.vector(wrapped), breaks), "wrapped input")
check(identical(seamLoss(seq_desc, g_small, 1000L),
                model_total(model_details(seq_desc, g_small, 1000L))), "compact sequence total")

# --- Every failed check, through every route --------------------------------
for (i in seq_along(failure_cases)) {
  f <- failure_cases[[i]]
  full <- paste0(f$message, ": ", f$detail)
  check(identical(error_of(errorDetails(f$breaks, f$guess, f$last.base)), full),
        paste("errorDetails", i, f$message))
  check(identical(error_of(seamLoss(f$breaks, f$guess, f$last.base)), full),
        paste("seamLoss", i, f$message))
  if (is.integer(f$breaks) && is.integer(f$guess) && is.integer(f$last.base))
    check(identical(error_of(dot_call(f$breaks, f$guess, f$last.base)), f$message),
          paste(".Call", i, f$message))
}

check(identical(inputs, before), "the caller's vectors are unchanged")
cat("entries.R: all checks passed\n")
