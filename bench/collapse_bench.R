# Would collapse pay as a fast path of seamLossDataset()? Its functions
# against the base-R steps they would replace, on the data-set shapes of the
# scale benchmark at their target sizes: numbering the sequences of the
# guess rows (match() against the last bases' ids), numbering the models
# (the table of an integer model column; collapse::qG()), and the radix order
# of the rows by pair and position (order(); collapse::radixorderv()). The
# saving bound is what collapse would save on all three, as a share of the
# whole call: the fast path is worth its place only if that bound reaches
# 15% at two of the four shapes.
#
# Usage: Rscript bench/collapse_bench.R --lib=RLIB [--out=DIR] [--quick]
# Writes DIR/collapse.csv and DIR/collapse.md.

source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])),
                 "args.R"))
quick <- "--quick" %in% args
out_dir <- opt("out", "bench/results/raw")
self <- normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1]))
scale <- file.path(dirname(self), "scale_bench.R")
attach_seamloss()
if (!requireNamespace("collapse", quietly = TRUE)) {
  message("collapse_bench: collapse is not installed; nothing to measure")
  quit(save = "no")
}
dir.create(out_dir, recursive = TRUE, showWarnings = FALSE)
shapes <- if (quick) list(small = 20, sequences = 40, models = 10, long = 10000) else
  list(small = 500, sequences = 10000, models = 1000, long = 1e6)
# Median seconds of a few runs, from a microsecond clock.
timed <- function(f, runs = if (quick) 1L else 5L) {
  invisible(gc())
  stats::median(vapply(seq_len(runs), function(i) {
    t0 <- bench::hires_time()
    f()
    as.numeric(bench::hires_time() - t0)
  }, 0))
}
rows <- list()
for (shape in names(shapes)) {
  input <- tempfile(fileext = ".rds")
  system2(file.path(R.home("bin"), "Rscript"),
          c("--vanilla", shQuote(scale), sprintf("--make=%s:%s", shape, format(shapes[[shape]], scientific = FALSE)),
            sprintf("--input=%s", shQuote(input)), if (quick) "--quick"))
  d <- readRDS(input)
  unlink(input)
  load <- as.numeric(strsplit(readLines("/proc/loadavg"), " ")[[1]][1])
  g <- d$guesses
  keys <- d$last.base$sequence
  v <- g$model
  s <- match(g$sequence, keys)
  m <- match(v, sort(unique(v)))
  pair <- (s - 1L) * max(m) + m
  pos <- g$position
  base_models <- function() {
    r <- range(v)
    code <- v - (r[1L] - 1L)
    present <- tabulate(code, r[2L] - r[1L] + 1L) > 0L
    cumsum(present)[code]
  }
  stopifnot(identical(base_models(), as.vector(unclass(collapse::qG(v, sort = TRUE)))))
  t <- c(
    whole = timed(function() seamLossDataset(d$breaks, g, d$last.base)),
    ids_base = timed(function() match(g$sequence, keys)),
    ids_collapse = timed(function() {
      q <- collapse::qG(g$sequence, sort = FALSE, return.groups = TRUE)
      match(attr(q, "groups"), keys)[unclass(q)]
    }),
    models_base = timed(base_models),
    models_collapse = timed(function() collapse::qG(v, sort = TRUE)),
    order_base = timed(function() order(pair, pos, method = "radix")),
    order_collapse = timed(function() collapse::radixorderv(list(pair, pos))))
  saving <- (t[["ids_base"]] - t[["ids_collapse"]]) + (t[["models_base"]] - t[["models_collapse"]]) +
    (t[["order_base"]] - t[["order_collapse"]])
  rows[[shape]] <- data.frame(shape = shape, size = shapes[[shape]], rows = nrow(g), load = load,
                              as.list(t), saving.bound = saving / t[["whole"]])
  message(sprintf("collapse_bench: %s: saving bound %.1f%% of the whole call", shape,
                  100 * saving / t[["whole"]]))
}
tab <- do.call(rbind, rows)
write.csv(tab, file.path(out_dir, "collapse.csv"), row.names = FALSE)
ms <- function(x) sprintf("%.1f", 1000 * x)
pays <- sum(tab$saving.bound >= 0.15) >= 2L
page <- c(sprintf("collapse %s against base R, each step the median of %d runs (ms); the load average as each shape began.",
                  packageVersion("collapse"), if (quick) 1L else 5L), "",
          "| shape | rows | load | whole call | ids: match() / qG() | models: table / qG() | order: order() / radixorderv() | saving bound |",
          "|---|---|---|---|---|---|---|---|",
          sprintf("| %s %s | %s | %.2f | %s | %s / %s | %s / %s | %s / %s | %.1f%% |", tab$shape,
                  format(tab$size, big.mark = ",", scientific = FALSE, trim = TRUE),
                  format(tab$rows, big.mark = ",", trim = TRUE), tab$load, ms(tab$whole),
                  ms(tab$ids_base), ms(tab$ids_collapse), ms(tab$models_base), ms(tab$models_collapse),
                  ms(tab$order_base), ms(tab$order_collapse), 100 * tab$saving.bound), "",
          sprintf("The fast path would need a bound of 15%% at two of the four shapes: %s.",
                  if (quick) "quick run, not judged" else if (pays) "it has it" else "it does not, and is left out"))
writeLines(page, file.path(out_dir, "collapse.md"))
writeLines(page)
