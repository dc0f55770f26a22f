# gctorture(TRUE) over the .Call entry: a garbage collection at every
# allocation, so an R object that the entry forgot to protect is collected
# (and its memory reused) before the entry is done with it. Each call's
# result is compared with the same call made without torture; each error
# path must still give its message. Vectors are longer than R's small-vector
# pool, so that a collected vector's memory really is handed back.
#
# Run as: SEAMLOSS_RLIB=<library holding seamLoss> Rscript gctorture.R
library(seamLoss, lib.loc = Sys.getenv("SEAMLOSS_RLIB"))

check <- function(ok, what) if (!isTRUE(ok)) stop("check failed: ", what, call. = FALSE)
entry <- function(b, g, l) .Call("errorDetails_interface", b, g, l, PACKAGE = "seamLoss")
error_of <- function(expr) tryCatch({ expr; NA_character_ }, error = conditionMessage)

set.seed(3)
b <- sample(2:9998, 120L)
g <- sample(1:9999, 150L)
named <- setNames(b[1:40], sprintf("break%02d", 1:40))
lb <- 10000L

ok_cases <- list(
  list(b, g, lb), list(named, g, lb), list(integer(), g, lb), list(b, integer(), lb),
  list(integer(), integer(), -1L), list(b, g, c(lb, 5L)))
expected <- lapply(ok_cases, function(a) entry(a[[1]], a[[2]], a[[3]]))
# Every failed check, and each refusal of a wrong type.
err_cases <- list(
  list(b, c(g, lb), lb, "guess out of range"),
  list(b, c(g, g[1]), lb, "duplicate guess"),
  list(c(b, 0L), g, lb, "break out of range"),
  list(c(b, b[9]), g, lb, "duplicate break"),
  list(as.double(b), g, lb, "'breaks' must be an integer vector"),
  list(b, g > 10L, lb, "'guess' must be an integer vector"),
  list(b, g, integer(), "'last_base' must be an integer vector of at least one element"))

gctorture(TRUE)
got <- lapply(ok_cases, function(a) entry(a[[1]], a[[2]], a[[3]]))
msgs <- vapply(err_cases, function(a) error_of(entry(a[[1]], a[[2]], a[[3]])), "")
# The R functions too, once each way, since they are how users get there.
via_r <- errorDetails(b, g, lb)
via_r_err <- error_of(errorDetails(b, c(g, 0L), lb))
gctorture(FALSE)

for (i in seq_along(ok_cases)) check(identical(got[[i]], expected[[i]]), paste("success case", i))
for (i in seq_along(err_cases)) check(identical(msgs[i], err_cases[[i]][[4]]), err_cases[[i]][[4]])
check(identical(via_r, expected[[1]]), "errorDetails() under torture")
check(identical(via_r_err, "guess out of range"), "errorDetails() error under torture")
# A collection right after the calls: the results must hold together.
invisible(gc())
check(identical(got, lapply(ok_cases, function(a) entry(a[[1]], a[[2]], a[[3]]))), "after gc")
cat(sprintf("gctorture.R: %d successes and %d error paths held under torture\n",
            length(ok_cases), length(err_cases)))
