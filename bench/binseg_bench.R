# Binary segmentation at scale: the built-in "binseg" method (the penalised
# choice on its path, as benchmarkSegmenters() runs it) at the smallest and
# the largest parameter of its default grid, and binarySegmentation() with
# and without costs, on one sequence of 1e4, 1e5 and 1e6 points (ten levels
# in unit noise). Each is timed (the median of a few runs) with its peak R
# memory above what the session held before (gc()'s "max used"), and the
# growth from one size to the next as a ratio per doubling of the points.
#
# Usage: Rscript bench/binseg_bench.R --lib=RLIB [--out=DIR] [--smoke]
# Prints a markdown table; with --out also writes DIR/binseg.md and
# DIR/binseg.csv (target, measured, met), which bench/report.R puts in the
# targets table. --smoke runs tiny sizes once, to check that the script
# works; its times say nothing.

source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])),
                 "args.R"))
smoke <- "--smoke" %in% args
out_dir <- opt("out")
attach_seamloss()

sizes <- if (smoke) c(1e3, 2e3) else c(1e4, 1e5, 1e6)
binseg <- segmenter("binseg")$fun
signal_of <- function(n) {
  set.seed(11)
  data.frame(sequence = "chr1", position = seq_len(n),
             signal = rep(rnorm(10, 0, 3), each = n / 10) + rnorm(n))
}
cases <- list(
  list(what = "binseg method, parameter 0.5", run = function(sig) binseg(sig, 0.5)),
  list(what = "binseg method, parameter 8", run = function(sig) binseg(sig, 8)),
  list(what = "binarySegmentation(max.breaks = 50)",
       run = function(sig) binarySegmentation(sig, 50)),
  list(what = "binarySegmentation(max.breaks = 50, costs = TRUE)",
       run = function(sig) binarySegmentation(sig, 50, costs = TRUE)))

# The peak of R's memory during f(), in MB above what was in use before.
peak_mb <- function(f) {
  before <- sum(gc(reset = TRUE)[, 2L])
  f()
  sum(gc()[, 6L]) - before
}

rows <- list()
for (n in sizes) {
  sig <- signal_of(n)
  runs <- if (smoke) 1L else if (n >= 1e6) 3L else 5L
  for (cs in cases) {
    times <- vapply(seq_len(runs), function(i) {
      gc()
      system.time(cs$run(sig))[["elapsed"]]
    }, 0)
    out <- cs$run(sig)
    size <- if (is.data.frame(out)) nrow(out) else if (is.list(out)) nrow(out$guesses) else length(out)
    rows[[length(rows) + 1L]] <- data.frame(
      what = cs$what, points = n, seconds = stats::median(times),
      peak.mb = peak_mb(function() cs$run(sig)), result = size, stringsAsFactors = FALSE)
  }
}
res <- do.call(rbind, rows)
# The growth per doubling of the points, from each size to the next.
res$per.doubling <- NA_real_
for (w in unique(res$what)) {
  i <- which(res$what == w)
  if (length(i) > 1L)
    res$per.doubling[i[-1L]] <- (res$seconds[i[-1L]] / res$seconds[i[-length(i)]])^
      (1 / log2(res$points[i[-1L]] / res$points[i[-length(i)]]))
}

targets <- data.frame(
  target = c("binseg method, 1e5 points, parameter 0.5, <= 1 s",
             "binseg method, 1e6 points, parameter 0.5, <= 10 s"),
  points = c(1e5, 1e6), limit = c(1, 10))
targets <- targets[targets$points %in% res$points, , drop = FALSE]
at <- function(p) res$seconds[res$what == "binseg method, parameter 0.5" & res$points == p]
targets$measured <- vapply(targets$points, at, 0)
targets$met <- if (smoke) rep(NA, nrow(targets)) else targets$measured <= targets$limit

fmt <- function(x, d) ifelse(is.na(x), "", formatC(x, format = "f", digits = d))
page <- c(
  sprintf("Binary segmentation of one sequence of %s points (ten levels in unit noise); median of up to 5 runs%s",
          paste(format(sizes, scientific = TRUE), collapse = ", "),
          if (smoke) " (smoke run: one run, not judged)" else ""),
  "",
  "| case | points | time | time per doubling | peak R memory | result (guesses or rows) |",
  "|---|---|---|---|---|---|",
  sprintf("| %s | %s | %s s | %s | %s MB | %d |", res$what, format(res$points, scientific = TRUE),
          fmt(res$seconds, 3), ifelse(is.na(res$per.doubling), "",
                                      paste0(fmt(res$per.doubling, 2), "x")),
          fmt(res$peak.mb, 1), as.integer(res$result)),
  "",
  "| target | measured | result |", "|---|---|---|",
  sprintf("| %s | %.3f s | %s |", targets$target, targets$measured,
          ifelse(is.na(targets$met), "smoke run, not judged", ifelse(targets$met, "met", "missed"))))
writeLines(page)
if (nzchar(out_dir)) {
  dir.create(out_dir, recursive = TRUE, showWarnings = FALSE)
  writeLines(page, file.path(out_dir, "binseg.md"))
  write.csv(data.frame(target = targets$target, measured = sprintf("%.3f s", targets$measured),
                       met = targets$met),
            file.path(out_dir, "binseg.csv"), row.names = FALSE)
}
