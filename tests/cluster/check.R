# benchmarkSegmenters() on the shipped profiles under plan(sequential) and
# under future.batchtools' SLURM plan with the package's own job template,
# on the cluster that check.sh has started (SLURM_CONF names it). The
# results must be identical but for the run times. The jobs find seamLoss
# only through the template: this session's library paths hold the
# installed package, and nothing else tells a job where it is.
#
# Usage: Rscript check.R LIB WORK
#   LIB the library that holds the installed package; WORK a folder for
#   batchtools' registries (the jobs' working folder too), where it writes
#   the number of jobs it submitted into jobs-expected.
# Exit status 77 (skipped) where future.batchtools is not installed.

args <- commandArgs(trailingOnly = TRUE)
lib <- normalizePath(args[1])
work <- args[2]
.libPaths(c(lib, .libPaths()))
for (pkg in c("future", "future.apply", "future.batchtools")) {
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

# The control: under future.batchtools' own SLURM template, which passes no
# library paths, the one job cannot load seamLoss, and the user is told so:
# by an error, or by every run recorded as failed with that message.
stock <- system.file("templates", "slurm.tmpl", package = "future.batchtools")
future::plan(future.batchtools::batchtools_slurm, template = stock)
t0 <- proc.time()[["elapsed"]]
control <- tryCatch(run(chunk.size = 24), error = function(e) e)
t.control <- proc.time()[["elapsed"]] - t0
future::plan(future::sequential)
said <- if (inherits(control, "error")) {
  conditionMessage(control)
} else if (all(!is.na(control$scores$error))) {
  unique(control$scores$error)
}
if (!length(said) || !all(grepl("seamLoss", said)))
  fail("a job without the session's library paths did not fail for want of seamLoss")
cat(sprintf("control: without the library paths the job fails (%.2f s): %s\n", t.control,
            sub("\n.*", "", said[1])))
# Every future is one SLURM job: those of the benchmark and the control's.
writeLines(as.character(ceiling(slurm$run$n.tasks / 4) + 1), file.path(work, "jobs-expected"))
cat("cluster check: scores but for seconds, guesses and failures identical under plan(sequential) and plan(batchtools_slurm)\n")
