# benchmarkSegmenters() at the size of a benchmark study: 2,000 short
# profiles x 3 methods x 5 parameter values (30,000 runs), once sequentially
# and once with two workers (plan(multisession, workers = 2)).
#
# The methods are cheap but not trivial, about a millisecond a run:
#   binseg  the built-in binary segmentation (penalised choice on its path);
#   PELT    the built-in changepoint::cpt.mean(method = "PELT"), when
#           changepoint is installed; otherwise "cusum", a plain-R
#           binary segmentation by the CUSUM statistic with a threshold;
#   op      optimal partitioning in plain R, a dynamic programme over the
#           last change with an R loop over the data points: deliberately
#           slow, quadratic in the length of a profile.
#
# Targets: the wall time with two workers at most 0.6 of the sequential
# one, and the runner's own overhead (the wall time less the methods' own
# run times, the sum of the seconds column) at most 10% of the sequential
# wall time. The two runs must give the same results but for the seconds.
#
# Then the chunking on a smaller study of cheap methods, where the cost of
# each future shows: 200 profiles x 3 cheap methods (binseg, PELT or cusum,
# cusum or jumps) x 5 parameter values (600 tasks), sequentially and with
# 2, 4 and 8 local workers (PSOCK, as plan(multisession) starts them, under
# plan(cluster) so that they stay alive between rounds) under the default
# chunking, the plans in turn for 5 rounds, medians, the workers started
# and warmed up (seamLoss loaded) before the clock. Targets: 4 workers at most 0.55x the sequential wall
# time, and 8 workers never slower than 4.
#
# First of all, the runner's cost per run: the same 2,000 profiles x 3 cheap
# methods (thresholded jumps, the first positions, no guesses) x 5
# parameter values (30,000 runs of some microseconds each) through
# benchmarkSegmenters() under plan(sequential), against a plain loop of the
# same methods over the same per-sequence signals; then the runs with the
# runner's wrapper alone (its task loop: time limit, random-number stream,
# warnings, abort, sinks, options, working directory, devices, environment,
# locale, search path, globals), without reading the input or scoring; and
# the wrapper's parts, each timed alone. 5 rounds in turn, medians; the
# load average before and after. Target: the wrapper at most 25 us per run
# over the plain loop, with and without a time limit. Given --before=FILE,
# an earlier R/benchmark_dispatch.R (e.g. from `git show
# main:R/benchmark_dispatch.R`), its task loop is timed beside this one in
# the same rounds, in turn.
#
# Usage: Rscript bench/runner_bench.R --lib=RLIB --out=DIR [--smoke] [--before=FILE]
# Writes DIR/runner.csv (target, measured, met) and DIR/runner.md (the
# timings). --smoke runs 20 profiles, to check that the script works; its
# times are not judged (met is NA).

source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])),
                 "args.R"))
smoke <- "--smoke" %in% args
lib <- opt("lib")
out <- opt("out", ".")
dir.create(out, showWarnings = FALSE, recursive = TRUE)
# The workers load seamLoss from the same library.
if (nzchar(lib)) .libPaths(c(normalizePath(lib), .libPaths()))
suppressPackageStartupMessages(library(seamLoss))
if (!requireNamespace("future", quietly = TRUE)) stop("runner_bench.R needs future")

# Profiles of 80 to 160 points, 0 to 3 changes of the mean by 1.5 to 3
# noise standard deviations.
set.seed(20)
n.seq <- if (smoke) 20L else 2000L
len <- sample(80:160, n.seq, replace = TRUE)
ids <- sprintf("p%04d", seq_len(n.seq))
parts <- lapply(seq_len(n.seq), function(i) {
  n <- len[i]
  k <- sample(0:3, 1)
  at <- sort(sample(10:(n - 10), k))
  while (k > 1 && any(diff(at) < 8)) at <- sort(sample(10:(n - 10), k))
  mean <- cumsum(c(0, sample(c(-1, 1), k, replace = TRUE) * runif(k, 1.5, 3)))
  mu <- rep(mean, diff(c(0, at, n)))
  list(signal = data.frame(sequence = ids[i], position = seq_len(n), signal = mu + rnorm(n)),
       breaks = data.frame(sequence = rep(ids[i], k), position = at))
})
signal <- do.call(rbind, lapply(parts, `[[`, "signal"))
breaks <- do.call(rbind, lapply(parts, `[[`, "breaks"))
last.base <- data.frame(sequence = ids, last.base = len)

noise <- function(y) { s <- stats::mad(diff(y)) / sqrt(2); if (s > 0) s else 1 }
# Optimal partitioning: F(t) = min over s < t of F(s) + cost(s + 1, t) + penalty.
op <- function(signal, parameter) {
  y <- signal$signal / noise(signal$signal)
  n <- length(y)
  cs <- c(0, cumsum(y))
  cs2 <- c(0, cumsum(y^2))
  beta <- parameter * log(n)
  f <- c(-beta, double(n))
  last <- integer(n)
  for (t in seq_len(n)) {
    s <- 0:(t - 1)
    cost <- cs2[t + 1] - cs2[s + 1] - (cs[t + 1] - cs[s + 1])^2 / (t - s)
    v <- f[s + 1] + cost + beta
    j <- which.min(v)
    f[t + 1] <- v[j]
    last[t] <- s[j]
  }
  cp <- integer()
  t <- last[n]
  while (t > 0) { cp <- c(t, cp); t <- last[t] }
  signal$position[cp]
}
# Binary segmentation by the CUSUM statistic, split while it exceeds the
# threshold parameter * sqrt(log(n)).
cusum <- function(signal, parameter) {
  y <- signal$signal / noise(signal$signal)
  n <- length(y)
  found <- integer()
  todo <- list(c(1L, n))
  while (length(todo)) {
    seg <- todo[[1]]
    todo <- todo[-1]
    a <- seg[1]; b <- seg[2]
    if (b - a < 2) next
    x <- y[a:b]
    m <- length(x)
    t <- seq_len(m - 1)
    stat <- abs(cumsum(x)[t] - t / m * sum(x)) / sqrt(t * (m - t) / m)
    i <- which.max(stat)
    if (stat[i] < parameter * sqrt(2 * log(n))) next
    found <- c(found, a + i - 1L)
    todo <- c(todo, list(c(a, a + i - 1L), c(a + i, b)))
  }
  signal$position[sort(found)]
}
have.pelt <- requireNamespace("changepoint", quietly = TRUE)
grid <- c(0.5, 1, 2, 4, 8)
methods <- list(binseg = segmenter("binseg", grid),
                second = if (have.pelt) segmenter("PELT", grid) else segmenter(cusum, grid / 2),
                op = segmenter(op, grid))
names(methods)[2] <- if (have.pelt) "PELT" else "cusum"

# ---- the cost per run: the runner against a plain loop ----------------------
load.now <- function() paste(strsplit(readLines("/proc/loadavg"), " ")[[1]][1:3], collapse = " ")
load.before <- readLines("/proc/loadavg")
ns <- asNamespace("seamLoss")
clock <- function() unclass(Sys.time())
first.k <- function(signal, parameter) signal$position[seq_len(ceiling(parameter))]
nothing <- function(signal, parameter) NULL
jumps.t <- function(signal, parameter) signal$position[which(abs(diff(signal$signal)) > parameter)]
per.run <- list(jumps = segmenter(jumps.t, grid), first = segmenter(first.k, grid),
                nothing = segmenter(nothing, grid))
# The tasks as benchmarkSegmenters() makes them, for the task loop alone.
call <- quote(benchmarkSegmenters())
truth <- ns$.dataset_truth(breaks, last.base, call)
sig <- ns$.benchmark_signals(signal, truth$seqs, call = call)
checked <- ns$.benchmark_methods(per.run, call = call)
run.methods <- lapply(checked, function(m) list(fun = m$fun, parameters = m$parameters))
streams <- ns$.sequence_streams(1, truth$seqs$nrow)
tasks <- list()
for (i in seq_along(sig)) for (m in seq_along(checked))
  tasks[[length(tasks) + 1L]] <- list(method = m, sequence = i, label = "", signal = sig[[i]],
                                      last.base = ns$.user_last_base(truth$seqs, i),
                                      first.base = truth$seqs$first.base[i], seed = streams[[i]])
quiet <- function(...) invisible()
plain.loop <- function() for (t in tasks) {
  m <- run.methods[[t$method]]
  for (p in m$parameters) r <- m$fun(t$signal, p)
}
n.per <- length(tasks) * length(grid)
# The earlier task loop, its functions over this namespace's others.
before.file <- opt("before")
before <- NULL
if (nzchar(before.file)) {
  before <- new.env(parent = ns)
  sys.source(before.file, envir = before)
  # Byte-compiled, as the installed package's functions are.
  for (f in ls(before, all.names = TRUE))
    if (is.function(before[[f]])) before[[f]] <- compiler::cmpfun(before[[f]])
}
future::plan(future::sequential)
rounds <- if (smoke) 1L else 5L
times <- matrix(NA_real_, rounds, 6, dimnames = list(NULL, c("plain", "tasks", "tasks.limited", "call",
                                                             "before", "before.limited")))
for (r in seq_len(rounds)) {
  gc()
  t0 <- clock(); plain.loop(); times[r, "plain"] <- clock() - t0
  # (The earlier loop goes first in every other round.)
  if (!is.null(before) && r %% 2L == 0L) {
    t0 <- clock(); invisible(before$.run_tasks(tasks, run.methods, quiet, Inf)); times[r, "before"] <- clock() - t0
    t0 <- clock(); invisible(before$.run_tasks(tasks, run.methods, quiet, 60)); times[r, "before.limited"] <- clock() - t0
  }
  t0 <- clock(); res <- ns$.run_tasks(tasks, run.methods, quiet, Inf); times[r, "tasks"] <- clock() - t0
  t0 <- clock(); invisible(ns$.run_tasks(tasks, run.methods, quiet, 60)); times[r, "tasks.limited"] <- clock() - t0
  if (!is.null(before) && r %% 2L == 1L) {
    t0 <- clock(); old.res <- before$.run_tasks(tasks, run.methods, quiet, Inf); times[r, "before"] <- clock() - t0
    t0 <- clock(); invisible(before$.run_tasks(tasks, run.methods, quiet, 60)); times[r, "before.limited"] <- clock() - t0
  }
  if (!is.null(before) && r == 1L) {
    strip.s <- function(x) lapply(x, function(t) { t$seconds <- NULL; t })
    if (!identical(strip.s(old.res), strip.s(res))) stop("the earlier task loop gives other results")
  }
  t0 <- clock()
  b.per <- suppressWarnings(benchmarkSegmenters(signal, breaks, last.base, methods = per.run))
  times[r, "call"] <- clock() - t0
}
med <- apply(times, 2, stats::median)
t0 <- clock()
for (r in seq_len(rounds)) invisible(ns$.benchmark_assemble(res, checked, truth$seqs, truth$breaks))
assemble <- (clock() - t0) / rounds
# The wrapper's parts, each timed alone over many calls (us per call).
each <- function(n, expr) {
  f <- eval(substitute(function() for (i in seq_len(n)) expr), parent.frame())
  t0 <- clock(); f(); 1e6 * (clock() - t0) / n
}
n.part <- if (smoke) 2000L else 50000L
guard <- ns$.run_guard()
sig1 <- sig[[1]]
parts <- NULL
state <- ns$.session_state()
state$n.globals <- length(globalenv())
parts <- c(
  "two readings of the clock" = each(n.part, { a <- clock(); b <- clock() }),
  "the random-number stream: next substream, set" = each(n.part, {
    s <- parallel::nextRNGSubStream(streams[[1]]); assign(".Random.seed", s, envir = globalenv()) }),
  "the time limit set and lifted (only with a timeout)" = each(n.part, {
    setTimeLimit(elapsed = 60, transient = TRUE); setTimeLimit(elapsed = Inf) }),
  "sinks, options, working directory checked" = each(n.part, guard$leave()),
  "the result read as positions (sorted, as most methods give them)" =
    each(n.part, ns$.result_positions(c(12L, 31L), sig1, 200L, 1L)),
  "per chunk / its runs: handlers (error, abort, warning, interrupt)" = each(n.part, withCallingHandlers(
    withRestarts(tryCatch(NULL, error = function(e) e), abort = function() NULL),
    warning = function(w) NULL, interrupt = function(i) NULL)) / n.per,
  "per chunk / its runs: random-number state kept and put back" = each(n.part, ns$.rng_keeper()()) / n.per,
  "per task / 5: message sink checked" = each(n.part, guard$messages()) / 5,
  "per task / 5: devices, environment, locale, umask, search path, globals checked" =
    each(n.part / 5, ns$.restore_session(state)) / 5)
guard$close()
load.after <- readLines("/proc/loadavg")
wrapper <- 1e6 * (med[["tasks"]] - med[["plain"]]) / n.per
wrapper.limited <- 1e6 * (med[["tasks.limited"]] - med[["plain"]]) / n.per
whole <- 1e6 * (med[["call"]] - med[["plain"]]) / n.per
was <- 1e6 * (med[["before"]] - med[["plain"]]) / n.per
was.limited <- 1e6 * (med[["before.limited"]] - med[["plain"]]) / n.per
per.md <- c(
  sprintf("The cost per run: %s profiles x 3 cheap methods (jumps, first, nothing) x 5 parameter values, %s runs, plan(sequential); medians of %d rounds in turn. Load average before: %s; after: %s. Run times from %s, resolution %.2g s.",
          format(n.seq, big.mark = ","), format(n.per, big.mark = ","), rounds,
          paste(strsplit(load.before, " ")[[1]][1:3], collapse = " "),
          paste(strsplit(load.after, " ")[[1]][1:3], collapse = " "),
          b.per$run$clock, b.per$run$clock.resolution),
  "",
  "| what | s | us per run over the plain loop |",
  "|---|---|---|",
  sprintf("| the plain loop of the methods | %.3f | |", med[["plain"]]),
  sprintf("| the runs with the runner's wrapper (timeout = Inf) | %.3f | %.1f |", med[["tasks"]], wrapper),
  sprintf("| the same with timeout = 60 | %.3f | %.1f |", med[["tasks.limited"]], wrapper.limited),
  if (!is.null(before)) c(
    sprintf("| the earlier wrapper (--before=%s; timeout = Inf), same rounds | %.3f | %.1f |", basename(before.file),
            med[["before"]], was),
    sprintf("| the earlier wrapper, timeout = 60 | %.3f | %.1f |", med[["before.limited"]], was.limited)),
  sprintf("| the whole call, benchmarkSegmenters() | %.3f | %.1f |", med[["call"]], whole),
  sprintf("| of which scoring and assembling (.benchmark_assemble) | %.3f | %.1f |", assemble, 1e6 * assemble / n.per),
  "",
  "The wrapper's parts, each timed alone (us per run; per-task parts over the 5 runs of a task):",
  "",
  "| part | us |",
  "|---|---|",
  sprintf("| %s | %.2f |", names(parts), parts),
  sprintf("| sum of the parts (without the time limit) | %.2f |", sum(parts[!grepl("time limit", names(parts))])),
  "",
  sprintf("(An unsorted result costs %.2f us to read: sort.int() alone costs some 14 us on a few values.)",
          each(n.part, ns$.result_positions(c(31L, 12L), sig1, 200L, 1L))),
  "")

run <- function() {
  gc()
  t0 <- proc.time()[["elapsed"]]
  b <- benchmarkSegmenters(signal, breaks, last.base, methods = methods, seed = 1)
  list(result = b, wall = proc.time()[["elapsed"]] - t0)
}
strip <- function(b) { b$scores$seconds <- NULL; b$by.parameter$seconds <- NULL
                       b$best$seconds <- NULL; b[c("scores", "by.parameter", "best", "guesses")] }

old.plan <- future::plan("list")
future::plan(future::sequential)
load.study <- load.now()
seq.run <- run()
# Two workers, started before the clock runs: a study starts its plan once
# and runs many benchmarks under it. Their start-up is reported apart.
t0 <- proc.time()[["elapsed"]]
future::plan(future::multisession, workers = 2)
invisible(future::value(future::future(NULL)))
startup <- proc.time()[["elapsed"]] - t0
par.run <- run()
future::plan(old.plan)
same <- identical(strip(seq.run$result), strip(par.run$result))
if (!same) stop("the runs with one and two workers differ")

method.seconds <- sum(seq.run$result$scores$seconds)
overhead <- (seq.run$wall - method.seconds) / seq.run$wall
ratio <- par.run$wall / seq.run$wall
n.runs <- nrow(seq.run$result$scores)
judge <- function(ok) if (smoke) NA else ok
size <- sprintf("%s profiles x 3 methods x 5 parameters", format(n.seq, big.mark = ","))
targets <- data.frame(
  target = c(sprintf("benchmarkSegmenters(), %s: wall time with 2 workers <= 0.6x sequential", size),
             sprintf("benchmarkSegmenters(), %s: runner overhead <= 10%% of the sequential total", size)),
  measured = c(sprintf("%.3f", ratio), sprintf("%.1f%%", 100 * overhead)),
  met = c(judge(ratio <= 0.6), judge(overhead <= 0.10)),
  load = sub(" .*", "", load.study))

# ---- chunking: 200 profiles x 3 cheap methods x 5 parameters ----------------
n.small <- if (smoke) 20L else 200L
small <- ids[seq_len(n.small)]
s.signal <- signal[signal$sequence %in% small, ]
s.breaks <- breaks[breaks$sequence %in% small, ]
s.last <- last.base[last.base$sequence %in% small, ]
jumps <- function(signal, parameter) {
  d <- abs(diff(signal$signal)) / noise(signal$signal)
  signal$position[sort(which(d > 2 * parameter))]
}
cheap <- list(binseg = segmenter("binseg", grid),
              second = if (have.pelt) segmenter("PELT", grid) else segmenter(jumps, grid),
              cusum = segmenter(cusum, grid / 2))
names(cheap)[2] <- if (have.pelt) "PELT" else "jumps"
reps <- if (smoke) 1L else 5L
# The plans in turn, round after round, so that a change of the machine's
# load falls on all of them alike: each plan's workers (the PSOCK workers
# that plan(multisession) starts, kept alive here between rounds) are
# started and warm (seamLoss loaded) before the first round.
plans <- list(sequential = NULL)
for (w in c(2L, 4L, 8L)) plans[[sprintf("%d workers", w)]] <- parallelly::makeClusterPSOCK(w)
use <- function(p) if (is.null(plans[[p]])) future::plan(future::sequential) else
  future::plan(future::cluster, workers = plans[[p]])
one_call <- function() benchmarkSegmenters(s.signal, s.breaks, s.last, methods = cheap, seed = 1)
for (p in names(plans)) { use(p); invisible(one_call()) }
load.chunks <- load.now()
walls <- matrix(NA_real_, reps, length(plans), dimnames = list(NULL, names(plans)))
chunk.runs <- list()
for (r in seq_len(reps)) for (p in names(plans)) {
  use(p)
  gc()
  t0 <- proc.time()[["elapsed"]]
  b <- one_call()
  walls[r, p] <- proc.time()[["elapsed"]] - t0
  chunk.runs[[p]] <- list(result = b, futures = b$run$n.futures)
}
for (p in names(plans)) chunk.runs[[p]]$wall <- stats::median(walls[, p])
future::plan(future::sequential)
for (cl in plans) if (!is.null(cl)) parallel::stopCluster(cl)
future::plan(old.plan)
for (r in chunk.runs[-1])
  if (!identical(strip(r$result), strip(chunk.runs$sequential$result)))
    stop("the chunking runs differ from the sequential one")
wall.of <- vapply(chunk.runs, `[[`, 0, "wall")
r4 <- wall.of[["4 workers"]] / wall.of[["sequential"]]
r84 <- wall.of[["8 workers"]] / wall.of[["4 workers"]]
small.size <- sprintf("%d profiles x 3 cheap methods x 5 parameters", n.small)
targets <- rbind(targets, data.frame(
  target = c(sprintf("benchmarkSegmenters(), %s, default chunking: 4 local workers (as multisession starts them) <= 0.55x sequential wall time", small.size),
             sprintf("the same: 8 workers never slower than 4 (wall time 8 / 4 <= 1)")),
  measured = c(sprintf("%.3f (%.2f s against %.2f s)", r4, wall.of[["4 workers"]], wall.of[["sequential"]]),
               sprintf("%.3f (%.2f s against %.2f s)", r84, wall.of[["8 workers"]], wall.of[["4 workers"]])),
  met = c(judge(r4 <= 0.55), judge(r84 <= 1)),
  load = sub(" .*", "", load.chunks)))
targets <- rbind(data.frame(
  target = c(sprintf("benchmarkSegmenters(), %s cheap runs: the runner's per-run wrapper <= 25 us over a plain loop of the same methods", format(n.per, big.mark = ",")),
             "the same with a time limit (timeout = 60): <= 25 us"),
  measured = c(sprintf("%.1f us", wrapper),
               sprintf("%.1f us", wrapper.limited)),
  met = c(judge(wrapper <= 25), judge(wrapper.limited <= 25)),
  load = strsplit(load.before, " ")[[1]][1]), targets)
utils::write.csv(targets, file.path(out, "runner.csv"), row.names = FALSE)

by.method <- summary(seq.run$result)$times
md <- c(per.md,
  sprintf("benchmarkSegmenters() on %s (%s runs; methods: %s)%s. Load average before: %s.", size,
          format(n.runs, big.mark = ","), paste(names(methods), collapse = ", "),
          if (smoke) " -- smoke run, not judged" else "", load.study),
  "",
  "| run | wall s | methods' own s | overhead s | overhead / wall |",
  "|---|---|---|---|---|",
  sprintf("| sequential | %.2f | %.2f | %.2f | %.1f%% |", seq.run$wall, method.seconds,
          seq.run$wall - method.seconds, 100 * overhead),
  sprintf("| 2 workers (multisession; start-up %.2f s, not counted) | %.2f | %.2f | | wall / sequential %.3f |",
          startup, par.run$wall, sum(par.run$result$scores$seconds), ratio),
  "",
  "| method | runs | seconds | median s per run | slowest run s |",
  "|---|---|---|---|---|",
  sprintf("| %s | %d | %.2f | %.5f | %.4f |", by.method$method, by.method$n.runs,
          by.method$seconds, by.method$median.seconds, by.method$max.seconds),
  "",
  sprintf("Results identical under both plans (but for the seconds): %s. Machine: %d cores.",
          if (same) "yes" else "NO", parallel::detectCores()),
  "",
  sprintf("The chunking: benchmarkSegmenters() on %s (%d tasks; methods: %s), default chunking (one future per worker), the plans in turn for %d rounds, medians, the workers (local PSOCK workers, as multisession starts them) started and warm before the clock. Load average before: %s; after: %s.",
          small.size, chunk.runs$sequential$result$run$n.tasks, paste(names(cheap), collapse = ", "), reps,
          load.chunks, load.now()),
  "",
  "| run | futures | wall s | wall / sequential | methods' own s |",
  "|---|---|---|---|---|",
  sprintf("| %s | %d | %.2f | %.3f | %.2f |", names(chunk.runs), vapply(chunk.runs, `[[`, 0L, "futures"),
          wall.of, wall.of / wall.of[["sequential"]],
          vapply(chunk.runs, function(r) sum(r$result$scores$seconds), 0)),
  "",
  "Results identical under every plan (but for the seconds): yes.")
writeLines(md, file.path(out, "runner.md"))
cat(md, sep = "\n")
cat("\n")
print(targets, row.names = FALSE)
