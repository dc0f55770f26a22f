# Batch scoring: the toolkit's seamLossModels() (many models of one
# sequence) and seamLossDataset() (a whole data set in long format) against a
# plain loop over seamLoss() that a user would write for the same totals, on
# a simulated data set of thousands of sequences with a path of 20 models.
#
# Usage: Rscript bench/batch_bench.R --out=DIR [--lib=RLIB] [--smoke]
# Writes DIR/batch.csv (the table) and DIR/batch_notes.md (what was timed).

source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])),
                 "args.R"))
smoke <- "--smoke" %in% args
out_dir <- opt("out", "bench/results/raw")
dir.create(out_dir, recursive = TRUE, showWarnings = FALSE)
lib <- opt("lib")
suppressPackageStartupMessages({
  library(bench)
  library(seamLoss, lib.loc = if (nzchar(lib)) lib else NULL)
})

# ---- a realistic data set ----------------------------------------------------
# Sequences of 200 to 5000 bases with 0 to 8 true breaks, and for each a
# nested path of models 0..19 (model k holds k guesses, model k + 1 adds one
# more), as binary segmentation or a penalty path gives them. Model 0 is one
# row with position NA, as the toolkit's long format has it. The data set is
# timed whole and in its first quarter, to show how the cost grows.
set.seed(6)
n_seq <- if (smoke) 20L else 2000L
n_models <- if (smoke) 5L else 20L
ids <- sprintf("sample%03d.chr%02d", (seq_len(n_seq) - 1L) %/% 22L + 1L, (seq_len(n_seq) - 1L) %% 22L + 1L)
len <- sample(200:5000, n_seq, replace = TRUE)
true <- lapply(len, function(n) sort(sample.int(n - 1L, sample(0:8, 1))))
path <- lapply(len, function(n) sample.int(n - 1L, n_models - 1L))
make_set <- function(keep) {
  list(breaks = data.frame(sequence = rep(ids[keep], lengths(true[keep])),
                           position = unlist(true[keep])),
       guesses = do.call(rbind, lapply(keep, function(s) {
         k <- rep(seq_len(n_models - 1L), seq_len(n_models - 1L))
         pos <- unlist(lapply(seq_len(n_models - 1L), function(m) path[[s]][seq_len(m)]))
         data.frame(sequence = ids[s], model = c(0L, k), position = c(NA_integer_, pos))
       })),
       last.base = data.frame(sequence = ids[keep], last.base = len[keep]))
}
full <- make_set(seq_len(n_seq))
quarter <- make_set(seq_len(n_seq %/% 4L))

# ---- the plain loops ---------------------------------------------------------
# What a user writes without the toolkit: split the long tables by sequence
# and model, then call seamLoss() once per sequence and model. The split
# lists are indexed by number: looking an element up by name in a list of
# many elements searches the names one by one.
loop_dataset <- function(set) {
  seqs <- factor(set$last.base$sequence, levels = set$last.base$sequence)
  models <- sort(unique(set$guesses$model))
  b <- split(set$breaks$position, factor(set$breaks$sequence, levels = levels(seqs)))
  g <- split(set$guesses$position, list(factor(set$guesses$sequence, levels = levels(seqs)),
                                        factor(set$guesses$model, levels = models)))
  n <- length(seqs)
  total <- matrix(0, length(models), n)
  for (s in seq_len(n)) {
    for (m in seq_along(models)) {
      x <- g[[s + (m - 1L) * n]]
      total[m, s] <- seamLoss(b[[s]], x[!is.na(x)], set$last.base$last.base[s])
    }
  }
  total
}
loop_models <- function(breaks, guesses, last.base)
  vapply(guesses, function(g) seamLoss(breaks, g, last.base), 0)
# The same numbers as seamLossModels() gives (every component and the total),
# by a loop over errorDetails() and seamLoss().
loop_models_components <- function(breaks, guesses, last.base)
  lapply(guesses, function(g) {
    d <- errorDetails(breaks, g, last.base)
    c(sum(d$false.positive), sum(d$false.negative), sum(d$imprecision),
      sum(d$guess.unidentified), seamLoss(breaks, g, last.base))
  })

# ---- agreement -----------------------------------------------------------------
ds <- seamLossDataset(full$breaks, full$guesses, full$last.base)
stopifnot(identical(ds$by.sequence$total, as.vector(loop_dataset(full))))
paths <- lapply(seq_len(n_seq), function(s) lapply(0:(n_models - 1L), function(m) path[[s]][seq_len(m)]))
one <- seamLossModels(true[[1]], paths[[1]], len[1])
stopifnot(identical(one$total, loop_models(true[[1]], paths[[1]], len[1])))

# ---- timings -------------------------------------------------------------------
rounds <- if (smoke) 1L else 5L
n_one <- min(n_seq, if (smoke) 20L else 500L)   # sequences for the one-sequence functions
timed <- list()
loads <- double()
for (r in seq_len(rounds)) {
  # The 1-minute load average as the round began: the machine is shared.
  loads[r] <- as.numeric(strsplit(readLines("/proc/loadavg"), " ")[[1]][1])
  m <- bench::mark(
    dataset_toolkit = seamLossDataset(full$breaks, full$guesses, full$last.base),
    dataset_loop = loop_dataset(full),
    quarter_toolkit = seamLossDataset(quarter$breaks, quarter$guesses, quarter$last.base),
    quarter_loop = loop_dataset(quarter),
    models_toolkit = for (s in seq_len(n_one)) seamLossModels(true[[s]], paths[[s]], len[s]),
    models_loop = for (s in seq_len(n_one)) loop_models(true[[s]], paths[[s]], len[s]),
    models_loop_components = for (s in seq_len(n_one)) loop_models_components(true[[s]], paths[[s]], len[s]),
    check = FALSE, iterations = if (smoke) 1L else 3L, filter_gc = FALSE, memory = FALSE)
  timed[[r]] <- data.frame(round = r, expr = as.character(names(m$expression)),
                           median_s = as.numeric(m$median))
  message(sprintf("batch_bench: round %d of %d done", r, rounds))
}
t <- do.call(rbind, timed)
w <- reshape(t, idvar = "round", timevar = "expr", direction = "wide")
names(w) <- sub("^median_s\\.", "", names(w))
scorings_ds <- n_seq * n_models
scorings_q <- (n_seq %/% 4L) * n_models
scorings_one <- n_one * n_models
row <- function(what, per, expr, base)
  data.frame(what = what, scorings = per, `median s` = signif(median(w[[expr]]), 3),
             `us per scoring` = signif(median(w[[expr]]) / per * 1e6, 3),
             `time / plain loop over seamLoss()` = sprintf("%.2f", median(w[[expr]] / w[[base]])),
             load = sprintf("%.2f", median(loads)), check.names = FALSE)
tab <- rbind(
  row(sprintf("seamLossDataset(), %d sequences", n_seq), scorings_ds, "dataset_toolkit", "dataset_loop"),
  row(sprintf("plain loop over seamLoss(), %d sequences", n_seq), scorings_ds, "dataset_loop", "dataset_loop"),
  row(sprintf("seamLossDataset(), first %d sequences x %d models", n_seq %/% 4L, n_models), scorings_q,
      "quarter_toolkit", "quarter_loop"),
  row(sprintf("plain loop over seamLoss(), first %d sequences", n_seq %/% 4L), scorings_q, "quarter_loop", "quarter_loop"),
  row(sprintf("seamLossModels(), %d sequences one by one", n_one), scorings_one, "models_toolkit", "models_loop"),
  row("plain loop: vapply over the models with seamLoss()", scorings_one, "models_loop", "models_loop"),
  row("plain loop with the same output: errorDetails() + seamLoss()", scorings_one,
      "models_loop_components", "models_loop"))
write.csv(tab, file.path(out_dir, "batch.csv"), row.names = FALSE)
writeLines(c(
  sprintf("Simulated data set: %d sequences of 200 to 5000 bases with 0 to 8 true breaks (%d breaks in all), each with a nested path of %d models (0 to %d guesses): %d rows of guesses in long format, %d scorings; also its first quarter. Each round times every expression 3 times (garbage collections included) and takes the median; the table shows the median of %d rounds, and ratios are per round, then the median. The toolkit's totals were checked identical to the plain loop's.",
          n_seq, nrow(full$breaks), n_models, n_models - 1L, nrow(full$guesses), scorings_ds, rounds),
  "",
  "The toolkit returns every component summed per model besides the total; the plain loop over seamLoss() (bench/batch_bench.R: split the long tables once, index the pieces by number) returns the totals only. The last row is a plain loop that gives the same numbers as seamLossModels()."),
  file.path(out_dir, "batch_notes.md"))
