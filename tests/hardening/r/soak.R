# Soak: a million calls of each R function on small inputs, a few thousand on
# large ones, and a good many through each failure path, with the memory in
# use measured before and after each phase: R's heap (gc() after a full
# collection) and the process's resident set (VmRSS). Nothing may grow beyond
# a small allowance for R's own bookkeeping: a leak of the scratch space of
# one small call (about 100 bytes with malloc's overhead) would add up to
# 100 MB over a million calls.
#
# Run as: SEAMLOSS_RLIB=<library holding seamLoss> Rscript soak.R
# SEAMLOSS_SOAK_SCALE=0.1 runs a tenth of every phase (for a quick look).
library(seamLoss, lib.loc = Sys.getenv("SEAMLOSS_RLIB"))

scale <- as.numeric(Sys.getenv("SEAMLOSS_SOAK_SCALE", "1"))
small_calls <- round(1e6 * scale)
large_calls <- round(3000 * scale)
failing_calls <- round(2e5 * scale)
# RSS moves a little without any leak: malloc keeps what R frees, and R's
# collection trigger, which decides how much garbage there is at a time,
# grows with use (by 5 MB seen in a phase of large calls, given back in the
# next). 4 MB over a million small calls is 4 bytes a call; the large phases
# allocate 200 to 500 kB a call, so 32 MB over their 3000 calls still shows
# any leak of 11 kB a call, far below one lost array.
rss_allowance_kb <- 4096
rss_allowance_large_kb <- 32768
cells_allowance <- 5000    # R cells: the loop's own few objects

rss_kb <- function() {
  line <- grep("^VmRSS:", readLines("/proc/self/status"), value = TRUE)
  as.numeric(gsub("[^0-9]", "", line))
}
heap_cells <- function() {
  g <- gc(full = TRUE)
  sum(g[, 1L])   # Ncells and Vcells in use
}

set.seed(11)
small <- list(b = c(10L, 30L), g = c(15L, 12L), lb = 40L)
large <- list(b = sample(2:999998, 10000L), g = sample(1:999999, 10000L), lb = 1000000L)
bad <- list(b = c(5L, 5L), g = 3L, lb = 10L)   # a duplicate break: the last test to fail
bad_guess <- list(b = 3L, g = c(4L, 0L), lb = 10L)

phases <- list(
  list(name = "seamLoss, small", n = small_calls, f = function(a) seamLoss(a$b, a$g, a$lb), a = small),
  list(name = "errorDetails, small", n = small_calls, f = function(a) errorDetails(a$b, a$g, a$lb), a = small),
  list(name = "seamLoss, 10^4 positions each", n = large_calls, f = function(a) seamLoss(a$b, a$g, a$lb), a = large),
  list(name = "errorDetails, 10^4 positions each", n = large_calls, f = function(a) errorDetails(a$b, a$g, a$lb), a = large),
  list(name = "seamLoss, failing", n = failing_calls,
       f = function(a) tryCatch(seamLoss(a$b, a$g, a$lb), error = function(e) NULL), a = bad),
  list(name = "errorDetails, failing", n = failing_calls,
       f = function(a) tryCatch(errorDetails(a$b, a$g, a$lb), error = function(e) NULL), a = bad),
  list(name = "errorDetails, failing on a guess", n = failing_calls,
       f = function(a) tryCatch(errorDetails(a$b, a$g, a$lb), error = function(e) NULL), a = bad_guess))

grew <- character()
cat(sprintf("%-36s %9s %8s %12s %10s\n", "phase", "calls", "seconds", "cells grown", "RSS grown"))
for (p in phases) {
  f <- p$f
  a <- p$a
  for (i in seq_len(1000L)) f(a)   # warm up: byte-compile, fill R's pools
  cells0 <- heap_cells()
  rss0 <- rss_kb()
  t <- system.time(for (i in seq_len(p$n)) f(a))[["elapsed"]]
  cells1 <- heap_cells()
  rss1 <- rss_kb()
  cat(sprintf("%-36s %9d %8.1f %12.0f %7.0f kB\n", p$name, p$n, t, cells1 - cells0, rss1 - rss0))
  allowance <- if (identical(p$a, large)) rss_allowance_large_kb else rss_allowance_kb
  if (cells1 - cells0 > cells_allowance || rss1 - rss0 > allowance)
    grew <- c(grew, p$name)
}
if (length(grew)) {
  cat("memory grew in:", paste(grew, collapse = "; "), "\n")
  quit(save = "no", status = 1L)
}
cat("soak.R: no phase grew R's heap or the process's resident memory\n")
