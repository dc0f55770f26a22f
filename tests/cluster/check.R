# benchmarkSegmenters() on the shipped profiles under plan(sequential) and
# under future.batchtools' SLURM plan with the package's own job template,
# on the cluster that check.sh has started (SLURM_CONF names it). The
# results must be identical but for the run times. The jobs find seamLoss
# through the template (this session's library paths hold the installed
# package, and nothing else tells a job where it is), and under
# future.batchtools' own template from where the session loaded it; where
# they cannot, the call stops before any task. A job cancelled from outside
# (scancel) costs its own runs alone, failed with the cause.
#
# Usage: Rscript check.R LIB WORK
#   LIB the library that holds the installed package; WORK a folder for
#   batchtools' registries (the jobs' working folder too), where it writes
#   the number of jobs it submitted into jobs-expected and of those it
#   cancelled into jobs-cancelled.
# Exit status 77 (skipped) where future.batchtools is not installed.

args <- commandArgs(trailingOnly = TRUE)
lib <- normalizePath(args[1])
work <- args[2]
.libPaths(c(lib, .libPaths()))
for (pkg in c("future", "future.batchtools")) {
  if (!requireNamespace(pkg, quietly = TRUE)) {
    cat(sprintf("cluster check skipped: the R package %s is not installed (Debian: r-cran-%s)\n",
                pkg, pkg))
    quit(status = 77)
  }
}
stopifnot(!nzchar(Sys.getenv("R_LIBS")), nzchar(Sys.getenv("SLURM_CONF")))
suppressPackageStartupMessages(library(seamLoss))
dir.create(work, showWarnings = FALSE, recursive = TRUE)
setwd(work)

fail <- function(...) {
  cat("cluster check FAILED:", ..., "\n")
  quit(status = 1)
}

# The methods: the built-in binary segmentation; one of our own that fails
# on one sequence; one that calls a helper of the global environment, which
# the jobs must be sent.
p <- simulatedProfiles
failing.on <- p$last.base$sequence[3]
at <- p$signal$sequence == failing.on
marker <- p$signal$signal[at][which.min(p$signal$position[at])]
largest_jumps <- function(signal, k) {
  d <- abs(diff(signal$signal))
  sort(signal$position[order(d, decreasing = TRUE)[seq_len(k)]])
}
methods <- list(
  binseg = "binseg",
  fussy = segmenter(function(signal, parameter) {
    if (identical(signal$signal[1], marker)) stop("no model for this sequence")
    largest_jumps(signal, parameter)
  }, 1:2),
  jumps = segmenter(function(signal, parameter) largest_jumps(signal, parameter), 1:3))

run <- function(...) benchmarkSegmenters(p$signal, p$breaks, p$last.base, methods = methods, ...)
without_seconds <- function(b) {
  b$scores$seconds <- NULL
  b$by.parameter$seconds <- NULL
  b$best$seconds <- NULL
  b$run <- NULL
  b
}

future::plan(future::sequential)
t0 <- proc.time()[["elapsed"]]
alone <- run()
t.seq <- proc.time()[["elapsed"]] - t0

template <- system.file("templates", "slurm.tmpl", package = "seamLoss")
if (!nzchar(template)) fail("the installed package has no templates/slurm.tmpl")
future::plan(future.batchtools::batchtools_slurm, template = template,
             resources = list(walltime = 300, memory = 500))
# 8 sequences x 3 methods = 24 tasks. Four tasks a job: six jobs, all at
# once on the node's four CPUs and then two more.
t0 <- proc.time()[["elapsed"]]
slurm <- run(chunk.size = 4)
t.slurm <- proc.time()[["elapsed"]] - t0
future::plan(future::sequential)

cat(sprintf("sequential: %.2f s; batchtools_slurm (%d tasks, chunks of 4): %.2f s\n",
            t.seq, slurm$run$n.tasks, t.slurm))
cat(sprintf("run$plan: %s, run$workers: %s\n", slurm$run$plan, slurm$run$workers))
print(slurm$best)

failed <- slurm$scores[!is.na(slurm$scores$error), c("method", "parameter", "sequence", "error")]
print(failed, row.names = FALSE)
if (!identical(unique(failed$sequence), failing.on) || !all(failed$method == "fussy") ||
    nrow(failed) != 2L || !all(grepl("no model for this sequence", failed$error)))
  fail("the failing method's failures are not as expected")
if (!isTRUE(slurm$run$parallel) || !identical(slurm$run$plan, "batchtools_slurm"))
  fail("the run did not go through the batchtools_slurm plan: ", format(slurm$run$plan))
for (part in c("scores", "by.parameter", "best", "guesses")) {
  if (!identical(without_seconds(slurm)[[part]], without_seconds(alone)[[part]]))
    fail(sprintf("$%s differs between plan(sequential) and plan(batchtools_slurm)", part))
}
if (!identical(without_seconds(slurm), without_seconds(alone)))
  fail("the results differ between plan(sequential) and plan(batchtools_slurm)")
if (!all(slurm$scores$seconds[is.na(slurm$scores$error)] >= 0))
  fail("run times are missing")

# Under future.batchtools' own SLURM template, which passes no library
# paths, the job still loads seamLoss, from where this session loaded it:
# the same results; and the default chunking makes one job of the 24 tasks,
# not a job per task.
stock <- system.file("templates", "slurm.tmpl", package = "future.batchtools")
future::plan(future.batchtools::batchtools_slurm, template = stock)
t0 <- proc.time()[["elapsed"]]
plain <- run()
t.plain <- proc.time()[["elapsed"]] - t0
if (!identical(without_seconds(plain), without_seconds(alone)))
  fail("the results under future.batchtools' own template differ from plan(sequential)'s")
if (!identical(plain$run$n.futures, 1L))
  fail("the default chunking of 24 tasks made ", plain$run$n.futures, " jobs, not one")
cat(sprintf("future.batchtools' own template, default chunking: %d job, %.2f s, results identical\n",
            plain$run$n.futures, t.plain))

# The control: where the session's library is not there for the jobs (here:
# the runner told that it is elsewhere), the one job cannot load seamLoss,
# and the call stops before any task with what to set.
ns <- asNamespace("seamLoss")
where <- ns$.worker_library
utils::assignInNamespace(".worker_library", function()
  list(.seamLoss.lib = file.path(work, "no-such-library"),
       .seamLoss.version = unname(getNamespaceVersion("seamLoss"))), "seamLoss")
t0 <- proc.time()[["elapsed"]]
control <- tryCatch(run(chunk.size = 24), error = function(e) e)
t.control <- proc.time()[["elapsed"]] - t0
utils::assignInNamespace(".worker_library", where, "seamLoss")
future::plan(future::sequential)
if (!inherits(control, "seamLoss_worker_error") ||
    !grepl("could load seamLoss, so no task ran", conditionMessage(control)))
  fail("a job without the session's library did not stop the call for want of seamLoss: ",
       if (inherits(control, "error")) conditionMessage(control) else "no error")
cat(sprintf("control: without the library the job stops the call (%.2f s): %s\n", t.control,
            substr(conditionMessage(control), 1, 160)))

# A job killed from outside (scancel of its own job id, from within): its
# runs go out again one job each, the run that cancels its job again ends
# as failed with both causes, the call warns and says what to do, and
# every other run is kept as plan(sequential) gives it.
victim <- p$last.base$sequence[5]
at <- p$signal$sequence == victim
first <- p$signal$signal[at][which.min(p$signal$position[at])]
cancelled <- c(methods, list(cancelled = segmenter(function(signal, parameter) {
  job <- Sys.getenv("SLURM_JOB_ID")
  if (nzchar(job) && identical(signal$signal[1], first)) {
    system2("scancel", job)
    Sys.sleep(120)
  }
  largest_jumps(signal, parameter)
}, 1L)))
reference <- benchmarkSegmenters(p$signal, p$breaks, p$last.base, methods = cancelled)
future::plan(future.batchtools::batchtools_slurm, template = template,
             resources = list(walltime = 300, memory = 500))
warned <- NULL
t0 <- proc.time()[["elapsed"]]
killed <- withCallingHandlers(
  benchmarkSegmenters(p$signal, p$breaks, p$last.base, methods = cancelled, chunk.size = 4),
  seamLoss_lost_futures = function(w) {
    warned <<- w
    invokeRestart("muffleWarning")
  })
t.killed <- proc.time()[["elapsed"]] - t0
future::plan(future::sequential)
if (is.null(warned)) fail("a cancelled job gave no warning")
cat(sprintf("a job cancelled by scancel (%.2f s): the warning: %s\n", t.killed, conditionMessage(warned)))
# Its runs are sent again, one job each: the one that cancels its job again
# fails with both causes, the others give what plan(sequential) gives.
lost <- killed$scores$sequence == victim & killed$scores$method == "cancelled"
cat("its runs:", unique(killed$scores$error[lost]), "\n")
if (!all(grepl("^its future \\([0-9]+ of [0-9]+\\) was lost \\(its worker or job died\\?\\): .*expired.*; run again alone, its future was lost too",
               killed$scores$error[lost])) || !identical(killed$run$n.lost, 1L) ||
    !identical(warned$n.lost.runs, sum(lost)))
  fail("the cancelled job's runs are not failed with the cause")
kept <- without_seconds(killed)$scores[!lost, ]
if (!identical(kept, without_seconds(reference)$scores[!lost, ]))
  fail("the runs of the jobs that were not cancelled differ from plan(sequential)'s")

# Every future is one SLURM job: those of the benchmark, of future.batchtools'
# template, of the control and of the run with the cancelled job and its
# runs sent again; the cancelled job and the retry of its cancelling run
# do not complete.
n.jobs <- ceiling(slurm$run$n.tasks / 4) + 1 + 1 + killed$run$n.futures + killed$run$n.retried
writeLines(as.character(n.jobs), file.path(work, "jobs-expected"))
writeLines(as.character(1L + sum(lost)), file.path(work, "jobs-cancelled"))
cat("cluster check: scores but for seconds, guesses and failures identical under plan(sequential) and plan(batchtools_slurm)\n")
