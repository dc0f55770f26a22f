# R benchmarks: the package's seamLoss() and errorDetails() against the floor
# of any native call from R (an empty .Call with the same three arguments)
# and against a vectorised plain-R implementation of the same total.
#
# Usage: Rscript bench/r_bench.R --out=DIR --empty=PATH/bench_empty_call.so
#          [--lib=RLIB] [--smoke]
# The package is loaded from RLIB (bench/run.sh installs it there).
# Writes DIR/r_timings.csv, DIR/r_memory.csv and DIR/r_check.csv.

source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])),
                 "args.R"))
smoke <- "--smoke" %in% args
out_dir <- opt("out", "bench/results/raw")
root <- normalizePath(opt("root", "."))
dir.create(out_dir, recursive = TRUE, showWarnings = FALSE)
suppressPackageStartupMessages(library(bench))

# ---- the functions under test ------------------------------------------------
attach_seamloss()
pkg_seamLoss <- seamLoss::seamLoss
pkg_errorDetails <- seamLoss::errorDetails
source_of_package <- sprintf("seamLoss %s, installed in %s", packageVersion("seamLoss"),
                             dirname(find.package("seamLoss")))

# The floor: a .Call of a C function that does nothing, with the same three
# vectors. Resolved once, as a symbol object: that is the least any .Call
# can cost, so every ratio to it is an upper bound of our own overhead. The
# by-name form and an empty .C are timed beside it to split the cost up.
empty_dll <- dyn.load(opt("empty", "build/bench/bench_empty_call.so"))
empty_sym <- getNativeSymbolInfo("bench_empty_call", empty_dll)
empty_c_sym <- getNativeSymbolInfo("bench_empty_c", empty_dll)
empty_dll_name <- empty_dll[["name"]]
# An R function that makes the empty .Call: what a wrapper costs before it
# does anything of its own. Byte-compiled, as the package's functions are.
empty_closure <- compiler::cmpfun(function(breaks, guess, last.base)
  .Call(empty_sym, breaks, guess, last.base))
# The package's two entries, resolved once in the same way, to time them
# without the R functions' argument checks.
entry_C_sym <- getNativeSymbolInfo("seamLoss_interface", "seamLoss")
entry_Call_sym <- getNativeSymbolInfo("errorDetails_interface", "seamLoss")

# ---- the plain-R implementation ---------------------------------------------
# The status code of the first failed check of sorted lists, as the library
# tests them: each list in ascending order, the guesses first, a position's
# range before its comparison with the one below.
plain_status <- function(b, g, last_base) {
  first_fail <- function(x, range_code, dup_code) {
    n <- length(x)
    if (n == 0L) return(0)
    if (x[1L] <= 0L) return(range_code)
    hi <- match(TRUE, x >= last_base)
    dup <- if (n > 1L) match(TRUE, x[-1L] == x[-n]) + 1L else NA
    if (!is.na(hi) && (is.na(dup) || hi <= dup)) return(range_code)
    if (!is.na(dup)) return(dup_code)
    0
  }
  status <- first_fail(g, 1, 2)
  if (status == 0) status <- first_fail(b, 3, 4)
  status
}

# What both rivals give without matching anything: the status code alone
# for failed checks, and every guess unidentified when there are no breaks;
# NULL for valid lists with at least one break.
plain_unmatched <- function(b, g, last_base) {
  status <- plain_status(b, g, last_base)
  if (status != 0) return(list(status = status))
  if (length(b) == 0L)
    return(list(status = 0, fp = numeric(), fn = numeric(), imp = numeric(),
                gu = rep(1, length(g))))
  NULL
}

# The region of each sorted guess (k, a break's index), the guesses of each
# region (count), and each guess's distance from its break (d), by the
# library's divisions, for valid sorted lists with at least one break.
plain_matching <- function(b, g, last_base) {
  nb <- length(b)
  right <- c((as.double(b[-nb]) + b[-1L]) %/% 2, last_base - 1)
  left <- c(1, right[-nb] + 1)
  k <- findInterval(g, left)
  B <- b[k]
  d <- (B - g) / (B - left[k])
  above <- g > B
  d[above] <- ((g - B) / (right[k] - B))[above]
  d[g == B] <- 0
  list(k = k, count = tabulate(k, nb), d = d, above = above)
}

# The same components with vectorised base R: sort (radix for integers),
# findInterval for the region of each guess, tabulate for the counts, and
# the smallest score of each region from its two candidates: the last guess
# at or below the break and the first one above it (guesses are sorted, so
# the guesses of a region are a run, below-the-break ones first).
plain_components <- function(breaks, guess, last_base) {
  b <- sort(breaks)
  g <- sort(guess)
  early <- plain_unmatched(b, g, last_base)
  if (!is.null(early)) return(early)
  nb <- length(b)
  ng <- length(g)
  m <- plain_matching(b, g, last_base)
  k <- m$k; count <- m$count; d <- m$d; above <- m$above
  same_next <- c(k[-1L] == k[-ng], FALSE)
  same_prev <- c(FALSE, k[-1L] == k[-ng])
  last_low <- !above & !(same_next & c(!above[-1L], FALSE))
  first_high <- above & !(same_prev & c(FALSE, above[-ng]))
  imp <- rep(Inf, nb)
  imp[k[last_low]] <- d[last_low]
  imp[k[first_high]] <- pmin(imp[k[first_high]], d[first_high])
  imp[count == 0L] <- 0
  list(status = 0, fp = pmax(count - 1, 0), fn = as.double(count == 0L),
       imp = imp, gu = numeric(ng))
}
plain_unmatched <- compiler::cmpfun(plain_unmatched)
plain_matching <- compiler::cmpfun(plain_matching)
plain_components <- compiler::cmpfun(plain_components)

# A rival's total from its components, as base R adds it (minus the status
# code for failed checks): sum() accumulates in long double, so the total may
# differ from seamLoss's one-double-at-a-time sum in the last bits.
total_of <- function(components) compiler::cmpfun(function(breaks, guess, last_base) {
  p <- components(breaks, guess, last_base)
  if (p$status != 0) return(-p$status)
  sum((p$fp + p$fn) + p$imp) + sum(p$gu)
})
plain_total <- total_of(plain_components)

# The strong plain-R rival: radix sorts, findInterval for the regions,
# tabulate for the counts, and one radix order() by region and distance for
# each break's least distance.
strong_components <- function(breaks, guess, last_base) {
  b <- sort.int(breaks, method = "radix")
  g <- sort.int(guess, method = "radix")
  early <- plain_unmatched(b, g, last_base)
  if (!is.null(early)) return(early)
  nb <- length(b)
  ng <- length(g)
  m <- plain_matching(b, g, last_base)
  k <- m$k; count <- m$count; d <- m$d; above <- m$above
  o <- order(k, d, method = "radix")
  first <- o[!duplicated(k[o])]
  imp <- double(nb)
  imp[k[first]] <- d[first]
  list(status = 0, fp = pmax(count - 1, 0), fn = as.double(count == 0L), imp = imp,
       gu = numeric(ng))
}
strong_components <- compiler::cmpfun(strong_components)
strong_total <- total_of(strong_components)

random_case <- function(n_breaks, n_guess, last_base) {
  list(breaks = sample.int(last_base - 1L, n_breaks),
       guess = sample.int(last_base - 1L, n_guess), last_base = last_base)
}

# ---- agreement check ----------------------------------------------------------
failure_messages <- c("guess out of range", "duplicate guess", "break out of range",
                      "duplicate break")
set.seed(20261222)
n_check <- if (smoke) 50 else 500
check <- do.call(rbind, lapply(seq_len(n_check), function(t) {
  nb <- sample(c(0:5, 10, 100, 1000), 1)
  ng <- sample(c(0:5, 10, 100, 1000), 1)
  lb <- as.integer(max(nb, ng) + sample(c(1L, 2L, 10L, 1000L), 1))
  x <- random_case(nb, ng, lb)
  if (t %% 7 == 0 && nb > 1) x$breaks[2] <- x$breaks[1]        # duplicate break
  if (t %% 11 == 0 && ng > 0) x$guess[1] <- lb                  # guess out of range
  # The package raises an R error for a failed test; plain R returns minus
  # the status code. Both are turned into the message to compare them.
  ours <- tryCatch(pkg_seamLoss(x$breaks, x$guess, x$last_base),
                   error = function(e) conditionMessage(e))
  plain <- plain_total(x$breaks, x$guess, x$last_base)
  if (plain < 0) plain <- failure_messages[-plain]
  strong <- strong_total(x$breaks, x$guess, x$last_base)
  if (strong < 0) strong <- failure_messages[-strong]
  p <- plain_components(x$breaks, x$guess, x$last_base)
  q <- strong_components(x$breaks, x$guess, x$last_base)
  same_components <- same_strong <- NA
  if (p$status == 0) {
    d <- pkg_errorDetails(x$breaks, x$guess, x$last_base)
    same <- function(p) identical(d$false.positive, p$fp) &&
      identical(d$false.negative, p$fn) && identical(d$imprecision, p$imp) &&
      identical(d$guess.unidentified, p$gu)
    same_components <- same(p)
    same_strong <- same(q)
  }
  # The package's failures are classed errors whose message begins with
  # the fixed text.
  if (is.character(ours)) ours <- sub(":.*", "", ours)
  equal <- function(a, b) identical(a, b) ||
    (is.double(a) && is.double(b) && isTRUE(all.equal(a, b, tolerance = 1e-13)))
  data.frame(nb = nb, ng = ng, status = p$status, identical_total = identical(ours, plain),
             equal_total = equal(ours, plain), equal_strong = equal(ours, strong),
             identical_components = same_components, identical_strong = same_strong)
}))
write.csv(check, file.path(out_dir, "r_check.csv"), row.names = FALSE)
ok <- with(check, all(equal_total) && all(equal_strong) && all(identical_components, na.rm = TRUE) &&
                   all(identical_strong, na.rm = TRUE))
message(sprintf("r_bench: agreement on %d random cases: totals equal %d, bit-identical %d, components identical %d/%d",
                nrow(check), sum(check$equal_total), sum(check$identical_total),
                sum(check$identical_components, na.rm = TRUE), sum(!is.na(check$identical_components))))
if (!ok) stop("a plain-R implementation disagrees with the package")

# ---- timings ------------------------------------------------------------------
sizes <- if (smoke) c(10L, 100L) else as.integer(10^(1:6))
rounds_for <- function(n) if (smoke) 1L else if (n <= 1e4) 7L else if (n <= 1e5) 5L else 3L

timings <- list()
memory <- list()
for (n in sizes) {
  lb <- as.integer(20 * n + 100)
  x <- random_case(n, n, lb)
  b <- x$breaks; g <- x$guess
  nb <- length(b); ng <- length(g)
  one <- 1L
  total_out <- double(1)
  exprs <- alist(
    empty_call = .Call(empty_sym, b, g, lb),
    empty_call_by_name = .Call("bench_empty_call", b, g, lb, PACKAGE = empty_dll_name),
    empty_closure = empty_closure(b, g, lb),
    empty_c = .C(empty_c_sym, b, nb, g, ng, lb, total = total_out),
    seamLoss = pkg_seamLoss(b, g, lb),
    errorDetails = pkg_errorDetails(b, g, lb),
    entry_C = .C(entry_C_sym, b, nb, g, ng, lb, total = total_out),
    entry_Call = .Call(entry_Call_sym, b, g, lb),
    plain_R = plain_total(b, g, lb),
    strong_R = strong_total(b, g, lb)
  )
  stopifnot(pkg_seamLoss(b, g, lb) >= 0, identical(b, x$breaks))
  min_time <- if (smoke) 0.01 else if (n >= 1e5) 0.3 else 0.15
  for (r in seq_len(rounds_for(n))) {
    # Alternate the order between rounds so that drift hits each alike.
    order_r <- if (r %% 2) seq_along(exprs) else rev(seq_along(exprs))
    # The 1-minute load average as the round began: the machine is shared.
    load_now <- as.numeric(strsplit(readLines("/proc/loadavg"), " ")[[1]][1])
    m <- bench::mark(exprs = exprs[order_r], check = FALSE, min_time = min_time,
                     min_iterations = if (smoke) 1 else 3, max_iterations = 1e6,
                     filter_gc = FALSE, memory = (r == 1), time_unit = "s")
    name <- names(exprs)[order_r]
    timings[[length(timings) + 1]] <- data.frame(
      n = n, round = r, expr = name, median_s = as.numeric(m$median),
      iterations = m$n_itr, load = load_now)
    if (r == 1)
      memory[[length(memory) + 1]] <- data.frame(n = n, expr = name,
                                                 mem_alloc = as.numeric(m$mem_alloc))
  }
  message(sprintf("r_bench: n = %d done", n))
}
# ---- the sorted hand-over: where R's radix sort starts to pay ----------------
# The same .C call on the caller's order (the library sorts with qsort) and
# after R's radix sort of both lists (qsort then finds them in order). The
# R functions sort first from their crossover on (R/utils-positions.R).
cross_sizes <- if (smoke) c(100L, 2000L) else c(500L, 1000L, 1400L, 2000L, 3000L, 5000L)
crossover <- list()
for (n in cross_sizes) {
  lb <- as.integer(20 * n + 100)
  x <- random_case(n, n, lb)
  b <- x$breaks; g <- x$guess
  total_out <- double(1)
  rounds <- list()
  for (r in seq_len(if (smoke) 1L else 5L)) {
    m <- bench::mark(
      qsort_only = .C(entry_C_sym, b, n, g, n, lb, total = total_out),
      radix_first = .C(entry_C_sym, sort.int(b, method = "radix"), n,
                       sort.int(g, method = "radix"), n, lb, total = total_out),
      check = FALSE, min_time = if (smoke) 0.01 else 0.2, min_iterations = if (smoke) 1 else 3,
      filter_gc = FALSE, memory = FALSE, time_unit = "s")
    rounds[[r]] <- as.numeric(m$median)
  }
  rr <- do.call(rbind, rounds)
  crossover[[length(crossover) + 1]] <- data.frame(
    n = n, qsort_only_s = median(rr[, 1]), radix_first_s = median(rr[, 2]),
    ratio = median(rr[, 2] / rr[, 1]))
}
write.csv(do.call(rbind, crossover), file.path(out_dir, "r_crossover.csv"), row.names = FALSE)
message("r_bench: crossover done")

# ---- one large call: how long a native call runs without interruption ------
large_n <- if (smoke) 1e5 else 1e7
lb <- as.integer(20 * large_n + 100)
x <- random_case(large_n, large_n, lb)
times <- vapply(1:3, function(i) c(
  seamLoss = system.time(pkg_seamLoss(x$breaks, x$guess, lb))[["elapsed"]],
  errorDetails = system.time(pkg_errorDetails(x$breaks, x$guess, lb))[["elapsed"]],
  entry_C = system.time(.C(entry_C_sym, x$breaks, as.integer(large_n), x$guess,
                           as.integer(large_n), lb, total = double(1)))[["elapsed"]]), double(3))
write.csv(data.frame(n = large_n, expr = rownames(times), median_s = apply(times, 1, median)),
          file.path(out_dir, "r_large.csv"), row.names = FALSE)
rm(x)

write.csv(do.call(rbind, timings), file.path(out_dir, "r_timings.csv"), row.names = FALSE)
write.csv(do.call(rbind, memory), file.path(out_dir, "r_memory.csv"), row.names = FALSE)
writeLines(source_of_package, file.path(out_dir, "r_source.txt"))
