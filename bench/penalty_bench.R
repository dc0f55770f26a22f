# The exact error of every penalty: penaltyError() on a data set of 10,000
# sequences with a path of 20 models each, the size it must handle in at
# most a second. The costs fall along each path, with random bumps, as the
# costs of binary segmentation or of any nested path do.
#
# Usage: Rscript bench/penalty_bench.R --lib=RLIB [--out=DIR] [--smoke]
# Prints a markdown table: the target, the time measured (the median of a
# few runs after the first, the first beside it, and the load average) and
# whether it is met; with --out also writes DIR/penalty.csv
# (target, measured, met), which bench/report.R puts in the targets table,
# and DIR/penalty.md, the printed table. --smoke runs a tiny data set once,
# to check that the script works; its time says nothing.

source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])),
                 "args.R"))
smoke <- "--smoke" %in% args
out_dir <- opt("out")
attach_seamloss()

set.seed(7)
n.seq <- if (smoke) 50L else 10000L
n.mod <- 20L
seqs <- sprintf("sample%03d.chr%02d", (seq_len(n.seq) - 1L) %/% 22L + 1L,
                (seq_len(n.seq) - 1L) %% 22L + 1L)
sequence <- rep(seqs, each = n.mod)
model <- rep(seq_len(n.mod) - 1L, n.seq)
# A falling cost with noise, so that the hulls skip some models.
cost <- unlist(lapply(seq_len(n.seq), function(s)
  rev(cumsum(rexp(n.mod, 1 / sample(1:50, 1)))) + runif(n.mod, 0, 5)))
n.breaks <- rep(sample(0:8, n.seq, replace = TRUE), each = n.mod)
fp <- pmax(model - n.breaks, 0) + rbinom(n.seq * n.mod, 1, 0.1)
fn <- pmax(n.breaks - model, 0)
imp <- runif(n.seq * n.mod) * (model > 0)
costs <- data.frame(sequence = sequence, model = model, cost = cost)
by.sequence <- data.frame(sequence = sequence, model = model, n.breaks = n.breaks,
                          n.guesses = model, false.positive = as.double(fp),
                          false.negative = as.double(fn), imprecision = imp,
                          guess.unidentified = as.double((n.breaks == 0) * model),
                          total = fp + fn + imp + (n.breaks == 0) * model)
# Rows of the two tables in different orders, as they come from different
# tools.
costs <- costs[sample(nrow(costs)), ]

# The first run in this process, then the median of the later ones: the
# figures the scale benchmark gives at every size, measured the same way.
runs <- if (smoke) 1L else 5L
load <- as.numeric(strsplit(readLines("/proc/loadavg"), " ")[[1]][1])
times <- vapply(seq_len(runs + 1L), function(i) {
  gc()
  system.time(res <- penaltyError(costs, by.sequence))[["elapsed"]]
}, 0)
res <- penaltyError(costs, by.sequence)
stopifnot(res$min.penalty[1] == 0, is.infinite(res$max.penalty[nrow(res)]),
          sum(res$least.error) == 1L)
first <- times[1L]
times <- times[-1L]
measured <- stats::median(times)
target <- 1
page <- c(
  sprintf("penaltyError(): %d sequences x %d models (%d rows), %d intervals; median of %d later run%s, the first run beside it; load average %.2f",
          n.seq, n.mod, nrow(costs), nrow(res), runs, if (runs == 1L) "" else "s", load),
  "",
  "| case | target | measured (median of later runs) | slowest later run | first run | load | result |",
  "|---|---|---|---|---|---|---|",
  sprintf("| %s sequences x %d models | at most 1 s | %.3f s | %.3f s | %.3f s | %.2f | %s |",
          format(n.seq, big.mark = ","), n.mod, measured, max(times), first, load,
          if (smoke) "smoke run, not judged" else if (measured <= target) "met" else "missed"))
writeLines(page)
if (nzchar(out_dir)) {
  dir.create(out_dir, recursive = TRUE, showWarnings = FALSE)
  writeLines(page, file.path(out_dir, "penalty.md"))
  write.csv(data.frame(target = sprintf("penaltyError(), %s sequences x %d models, <= 1 s",
                                        format(n.seq, big.mark = ","), n.mod),
                       measured = sprintf("%.3f s (first run %.3f s)", measured, first),
                       met = if (smoke) NA else measured <= target,
                       load = sprintf("%.2f", load)),
            file.path(out_dir, "penalty.csv"), row.names = FALSE)
}
