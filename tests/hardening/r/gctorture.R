# gctorture(TRUE) over the .Call entry: a garbage collection at every
# allocation, so an R object that the entry forgot to protect is collected
# (and its memory reused) before the entry is done with it, which shows as a
# wrong value or a crash. Only the calls themselves run under torture; what
# they must give is worked out before: successes from the plain-R model of
# the package's tests, failed checks from the failure table, refusals of
# wrong types from the bad-input table (tests/testthat/helper-*.R). Many
# lists are longer than R's small-vector pool, so that a collected vector's
# memory really is handed back.
#
# Run as: SEAMLOSS_RLIB=<library holding seamLoss> Rscript gctorture.R
library(seamLoss, lib.loc = Sys.getenv("SEAMLOSS_RLIB"))
library(stats)
# Loops at the top level are compiled when first run, which under torture
# costs a collection at each of the compiler's many allocations.
invisible(compiler::enableJIT(0))
# This script's own path, from Rscript's --file= or R's -f.
me <- local({
  a <- commandArgs()
  f <- c(sub("^--file=", "", grep("^--file=", a, value = TRUE)), a[match("-f", a) + 1L])
  normalizePath(f[!is.na(f)][1L])
})
testthat_dir <- file.path(dirname(me), "..", "..", "testthat")
for (f in c("helper-reference-model.R", "helper-failures.R", "helper-bad-input.R"))
  source(file.path(testthat_dir, f))

check <- function(ok, what) if (!isTRUE(ok)) stop("check failed: ", what, call. = FALSE)
entry <- function(b, g, l) .Call("errorDetails_interface", b, g, l, PACKAGE = "seamLoss")
result_of <- function(b, g, l) tryCatch(entry(b, g, l), error = conditionMessage)

set.seed(99)
ok_cases <- lapply(1:30, function(i) random_case(max_n = if (i %% 3 == 0) 60 else 12))
b <- failure_lists$breaks.mid
g <- failure_lists$guess.mid
ok_cases <- c(ok_cases, list(
  list(breaks = b, guess = g, last.base = 100000L),
  list(breaks = sample(1:200, 40), guess = sample(1:200, 50), last.base = 201L),
  list(breaks = integer(), guess = g, last.base = 100000L),
  list(breaks = b, guess = integer(), last.base = 100000L),
  list(breaks = integer(), guess = integer(), last.base = -1L),
  list(breaks = b, guess = g, last.base = c(100000L, 5L))))
check(sum(vapply(ok_cases, function(c) length(c$breaks) > 16 && length(c$guess) > 16, NA)) >= 3,
      "enough long lists")
want <- lapply(ok_cases, function(c) model_details(c$breaks, c$guess, c$last.base[1L]))
# Attributes stay where they were on the sorted copy.
named <- list(breaks = c(a = 9L, b = 2L), guess = 1:20, last.base = 30L)
named.want <- model_details(named$breaks, named$guess, named$last.base)
named.want$breaks <- c(a = 2L, b = 9L)
ok_cases <- c(ok_cases, list(named))
want <- c(want, list(named.want))

# Cases whose positions fail a check join the rows of the failure table, and
# every refusal of a wrong type from the bad-input table follows.
failing <- vapply(want, is.character, NA)
err_cases <- c(Map(function(c, w) { c$message <- w; c }, ok_cases[failing], want[failing]),
               Filter(function(f) is.integer(f$breaks) && is.integer(f$guess) &&
                        is.integer(f$last.base), failure_cases))
ok_cases <- ok_cases[!failing]
want <- want[!failing]
refusals <- Filter(function(r) r$route == ".Call" && r$expect == "error", bad_input_cases())
refusal_args <- lapply(refusals, function(r) {
  x <- r$make()
  switch(r$arg, breaks = list(x, bad_input_gss, bad_input_lb),
         guess = list(bad_input_pos, x, bad_input_lb),
         last_base = list(bad_input_pos, bad_input_gss, x))
})
# A long vector (a compact sequence) is not compared with a copy afterwards:
# identical() would expand it to 8 GB.
short_refusals <- !vapply(refusals, `[[`, NA, "long")
kept <- deep_copy(list(ok_cases, err_cases, refusal_args[short_refusals]))
got <- vector("list", length(ok_cases))
err_got <- character(length(err_cases))
refusal_got <- character(length(refusals))

gctorture(TRUE)
for (i in seq_along(ok_cases))
  got[[i]] <- entry(ok_cases[[i]]$breaks, ok_cases[[i]]$guess, ok_cases[[i]]$last.base)
for (i in seq_along(err_cases))
  err_got[i] <- result_of(err_cases[[i]]$breaks, err_cases[[i]]$guess, err_cases[[i]]$last.base)
for (i in seq_along(refusals))
  refusal_got[i] <- result_of(refusal_args[[i]][[1]], refusal_args[[i]][[2]], refusal_args[[i]][[3]])
# The R function too, once each way, since it is how users get there.
via_r <- errorDetails(b, g, 100000L)
via_r_err <- tryCatch(errorDetails(b, c(g, 0L), 100000L), error = conditionMessage)
gctorture(FALSE)

for (i in seq_along(ok_cases))
  check(identical(got[[i]], want[[i]], num.eq = FALSE), paste("success case", i))
for (i in seq_along(err_cases))
  check(identical(err_got[i], err_cases[[i]]$message), paste("failed check", i, err_cases[[i]]$message))
for (i in seq_along(refusals))
  check(identical(refusal_got[i], refusals[[i]]$message), paste("refusal", refusals[[i]]$name))
check(identical(via_r, model_details(b, g, 100000L)), "errorDetails() under torture")
check(startsWith(via_r_err, "guess out of range: guess[151] is 0"), "errorDetails() error under torture")
check(identical(list(ok_cases, err_cases, refusal_args[short_refusals]), kept),
      "the caller's vectors unchanged")
# A collection right after the calls: the results must hold together.
invisible(gc())
check(identical(got, lapply(ok_cases, function(c) entry(c$breaks, c$guess, c$last.base))),
      "after gc")
cat(sprintf("gctorture.R: %d successes, %d failed checks and %d refusals held under torture\n",
            length(ok_cases), length(err_cases), length(refusals)))
