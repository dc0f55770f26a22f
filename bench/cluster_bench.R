# benchmarkSegmenters() through a batch scheduler: the shipped profiles
# under plan(sequential) and under future.batchtools' SLURM plan with the
# package's job template, on the one-node cluster that cluster_bench.sh
# starts (SLURM_CONF names it; its slurmctld log is --log).
#
#   sequential             the reference
#   SLURM, default chunks  what a user gets without chunk.size
#   SLURM, N tasks a job   chunk.size = N, a few jobs of useful size
#   the same with scheduler.latency = 0.1 instead of batchtools' 1 s, to
#                          show where the time of each job goes
#
# Every SLURM run must give the sequential results (but for the seconds).
# Each job's times come from slurmctld's log: from its submission to its
# start (the queue), from its start to its end (R starting, loading the
# package, the tasks, writing the result).
#
# Target: with the default chunking, the SLURM route takes at most 1.5x the
# wall time of the same route with a few tasks a job; a plan that makes a
# job per task pays the scheduler's cost per job once per task.
#
# Usage: Rscript bench/cluster_bench.R --lib=RLIB --out=DIR --log=SLURMCTLD_LOG
#        [--reps=R] [--tasks-per-job=N]
# Writes DIR/cluster.csv (target, measured, met) and DIR/cluster.md.

source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])),
                 "args.R"))
lib <- opt("lib")
out <- opt("out", ".")
log <- opt("log")
reps <- as.integer(opt("reps", "3"))
per.job <- as.integer(opt("tasks-per-job", "6"))
dir.create(out, showWarnings = FALSE, recursive = TRUE)
if (nzchar(lib)) .libPaths(c(normalizePath(lib), .libPaths()))
suppressPackageStartupMessages(library(seamLoss))
for (pkg in c("future", "future.apply", "future.batchtools"))
  if (!requireNamespace(pkg, quietly = TRUE)) stop("cluster_bench.R needs ", pkg)
if (!nzchar(Sys.getenv("SLURM_CONF")) || !file.exists(log))
  stop("cluster_bench.R runs on the cluster that bench/cluster_bench.sh starts")
work <- tempfile("cluster-bench-")
dir.create(work)
old.wd <- setwd(work)

p <- simulatedProfiles
methods <- intersect(c("binseg", "DNAcopy", "PELT"),
                     c("binseg", if (requireNamespace("DNAcopy", quietly = TRUE)) "DNAcopy",
                       if (requireNamespace("changepoint", quietly = TRUE)) "PELT"))
template <- system.file("templates", "slurm.tmpl", package = "seamLoss")
strip <- function(b) { b$scores$seconds <- NULL; b$by.parameter$seconds <- NULL
                       b$best$seconds <- NULL; b[c("scores", "by.parameter", "best", "guesses")] }

# slurmctld's log as one row per job: submitted, started, ended (seconds).
jobs_in_log <- function() {
  l <- readLines(log)
  stamp <- function(pattern) {
    hit <- grep(pattern, l, value = TRUE)
    id <- as.integer(sub(".*JobId=([0-9]+).*", "\\1", hit))
    t <- as.numeric(as.POSIXct(sub("^\\[([^]]+)\\].*", "\\1", hit), format = "%Y-%m-%dT%H:%M:%OS", tz = "UTC"))
    stats::setNames(t, id)
  }
  sub <- stamp("_slurm_rpc_submit_batch_job: JobId=")
  # A job is started by the main scheduler or by the backfill scheduler.
  all <- stamp("sched: Allocate JobId=|_start_job: Started JobId=")
  end <- stamp("_job_complete: JobId=[0-9]+ WEXITSTATUS")
  id <- names(sub)
  data.frame(id = as.integer(id), submitted = sub, started = all[id], ended = end[id])
}

# future (1.31) warns of scheduler.latency as an argument it does not know;
# future.batchtools takes it, as the times show.
quietly <- function(expr) withCallingHandlers(expr, warning = function(w)
  if (grepl("unknown future arguments.*scheduler.latency", conditionMessage(w)))
    invokeRestart("muffleWarning"))
reference <- NULL
rows <- list()
measure <- function(label, plan.args, chunk.size, n) {
  for (r in seq_len(n)) {
    if (is.null(plan.args)) future::plan(future::sequential)
    else quietly(do.call(future::plan, c(list(future.batchtools::batchtools_slurm), plan.args)))
    before <- nrow(jobs_in_log())
    gc()
    t0 <- proc.time()[["elapsed"]]
    b <- quietly(benchmarkSegmenters(p$signal, p$breaks, p$last.base, methods = methods,
                                     chunk.size = chunk.size))
    wall <- proc.time()[["elapsed"]] - t0
    future::plan(future::sequential)
    if (is.null(reference)) reference <<- strip(b)
    else if (!identical(strip(b), reference)) stop(label, ": the results differ from the sequential run's")
    # slurmctld logs a job's end a moment after its result is back.
    for (i in 1:50) {
      j <- jobs_in_log()
      j <- j[seq_len(nrow(j)) > before, ]
      if (!anyNA(j$ended) && !anyNA(j$started)) break
      Sys.sleep(0.1)
    }
    if (anyNA(j)) {
      message(label, ": slurmctld's log lacks the start or end of jobs ", paste(j$id[!complete.cases(j)], collapse = ", "))
      for (id in j$id[!complete.cases(j)])
        message(paste(grep(sprintf("JobId=%d\\b", id), readLines(log), value = TRUE), collapse = "\n"))
    }
    rows[[length(rows) + 1L]] <<- data.frame(
      run = label, rep = r, wall = wall, tasks = b$run$n.tasks, jobs = nrow(j),
      queue = if (nrow(j)) stats::median(j$started - j$submitted, na.rm = TRUE) else NA,
      job = if (nrow(j)) stats::median(j$ended - j$started, na.rm = TRUE) else NA,
      span = if (nrow(j)) max(j$ended, na.rm = TRUE) - min(j$submitted) else NA,
      methods = sum(b$scores$seconds))
    cat(sprintf("%s, rep %d: %.2f s, %d jobs\n", label, r, wall, nrow(j)))
  }
}

slurm <- list(template = template)
fast <- list(template = template, scheduler.latency = 0.1)
measure("sequential", NULL, NULL, reps)
measure("SLURM, default chunks", slurm, NULL, max(1L, reps - 1L))
measure(sprintf("SLURM, %d tasks a job", per.job), slurm, per.job, reps)
measure("SLURM, default chunks, latency 0.1 s", fast, NULL, 1L)
measure(sprintf("SLURM, %d tasks a job, latency 0.1 s", per.job), fast, per.job, 1L)
setwd(old.wd)

all <- do.call(rbind, rows)
med <- do.call(rbind, lapply(split(all, factor(all$run, unique(all$run))), function(d)
  data.frame(run = d$run[1], reps = nrow(d), wall = stats::median(d$wall), tasks = d$tasks[1],
             jobs = d$jobs[1], queue = stats::median(d$queue), job = stats::median(d$job),
             methods = stats::median(d$methods))))
seq.wall <- med$wall[1]
default <- med[med$run == "SLURM, default chunks", ]
chunked <- med[med$run == sprintf("SLURM, %d tasks a job", per.job), ]
per.job.cost <- function(m) (m$wall - seq.wall) / m$jobs
ratio <- default$wall / chunked$wall
targets <- data.frame(
  target = sprintf("benchmarkSegmenters() under batchtools_slurm, the shipped profiles x %d methods (%d tasks): the default chunking <= 1.5x the wall time of %d tasks a job",
                   length(methods), default$tasks, per.job),
  measured = sprintf("%.2f (%d jobs, %.1f s, against %d jobs, %.1f s)", ratio, default$jobs,
                     default$wall, chunked$jobs, chunked$wall),
  met = ratio <= 1.5)
utils::write.csv(targets, file.path(out, "cluster.csv"), row.names = FALSE)

md <- c(
  sprintf("benchmarkSegmenters() on the shipped profiles (%d sequences) x %s, %d tasks, on a one-node SLURM cluster of 4 CPUs on this machine (slurmctld, slurmd and munged of Debian's packages, on loopback). Times are medians over the repetitions; queue and job are medians over the jobs of a run, from slurmctld's log: queue from submission to start, job from start to end (R starting, loading the packages, the tasks, the result written). batchtools sleeps its scheduler latency (1 s unless set) after every submission, and the submissions are made one after another by the session.",
          nrow(p$last.base), paste(methods, collapse = ", "), med$tasks[1]),
  "",
  "| run | reps | wall s | wall / sequential | jobs | wall less sequential, per job s | queue s | job s |",
  "|---|---|---|---|---|---|---|---|",
  sprintf("| %s | %d | %.2f | %.1f | %s | %s | %s | %s |", med$run, med$reps, med$wall, med$wall / seq.wall,
          ifelse(med$jobs > 0, med$jobs, ""),
          ifelse(med$jobs > 0, sprintf("%.2f", per.job.cost(med)), ""),
          ifelse(is.na(med$queue), "", sprintf("%.1f", med$queue)),
          ifelse(is.na(med$job), "", sprintf("%.1f", med$job))),
  "",
  sprintf("Results identical to the sequential run's in every run (but for the seconds): yes. The methods' own run time is %.2f s in all.",
          med$methods[1]))
writeLines(md, file.path(out, "cluster.md"))
cat(md, sep = "\n")
cat("\n")
print(targets, row.names = FALSE)
