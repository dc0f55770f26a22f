# The field's scores on the scale benchmark's "sequences" shape: 10,000
# sequences of 1,000 to 10,000 bases, 0 to 8 breaks, x 50 nested models
# (model k has k guesses; 12.26 million guess rows). marginScores() must
# take at most twice the time of seamLossDataset() on the same tables. The
# rival beside it is a plain loop of the definitions, pair by pair
# (matching each break in turn, covering and the Rand index from each
# base's segment), timed on the first sequences and scaled to the whole
# shape; on those it must give the same numbers.
#
# Usage: Rscript bench/margin_bench.R --lib=RLIB [--out=DIR] [--smoke]
# Prints a markdown table; with --out writes DIR/margin.md and
# DIR/margin.csv (target, measured, met). --smoke runs 40 sequences once.

source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])),
                 "args.R"))
smoke <- "--smoke" %in% args
out_dir <- opt("out")
attach_seamloss()

# The shape as bench/scale_bench.R makes it.
source(file.path(bench_dir, "nested_set.R"))

# The rival: the definitions, one pair at a time, base by base where they
# speak of bases (the sums in the order of the segments, as the package
# adds them).
rival_one <- function(T, X, n, margin) {
  Xs <- c(0, X)
  Ts <- c(0, T)
  taken <- logical(length(Xs))
  m <- 0
  for (t in Ts) {
    d <- abs(Xs - t)
    d[taken | d > margin] <- Inf
    if (is.finite(min(d))) {
      j <- which(d == min(d))[1L]
      taken[j] <- TRUE
      m <- m + 1
    }
  }
  P <- m / length(Xs)
  R <- m / length(Ts)
  F <- if (P + R > 0) 2 * P * R / (P + R) else 0
  la <- findInterval(seq_len(n) - 1, T)
  lg <- findInterval(seq_len(n) - 1, X)
  cov <- 0
  for (a in unique(la)) {
    ina <- la == a
    best <- 0
    for (g in unique(lg[ina])) {
      ing <- lg == g
      best <- max(best, sum(ina & ing) / sum(ina | ing))
    }
    cov <- cov + sum(ina) * best
  }
  c2 <- function(x) x * (x - 1) / 2
  tab <- table(la, lg)
  total <- c2(n)
  rand <- (total - sum(c2(tabulate(la + 1))) - sum(c2(tabulate(lg + 1))) + 2 * sum(c2(tab))) / total
  h <- if (length(T) && length(X))
    max(vapply(T, function(t) min(abs(X - t)), 0), vapply(X, function(x) min(abs(T - x)), 0))
  else NA
  c(P, R, F, cov / n, h, rand)
}

rival <- function(d, margin) {
  b <- split(d$breaks$position, factor(d$breaks$sequence, levels = d$last.base$sequence))
  g <- d$guesses
  key <- paste(g$sequence, g$model)
  gs <- split(g$position, factor(key, levels = unique(key)))
  pairs <- unique(g[c("sequence", "model")])
  out <- matrix(0, nrow(pairs), 6)
  for (i in seq_len(nrow(pairs))) {
    s <- pairs$sequence[i]
    x <- gs[[paste(s, pairs$model[i])]]
    out[i, ] <- rival_one(b[[s]], sort(x[!is.na(x)]), d$last.base$last.base[d$last.base$sequence == s],
                          margin)
  }
  out
}

set.seed(25)
n.seq <- if (smoke) 40L else 10000L
d <- nested_set(n.seq, 50L, c(1000L, 10000L), 8L)
runs <- if (smoke) 1L else 5L
time_of <- function(f) vapply(seq_len(runs), function(i) {
  gc()
  system.time(f())[["elapsed"]]
}, 0)
t.ds <- time_of(function() seamLossDataset(d$breaks, d$guesses, d$last.base))
t.ms <- time_of(function() marginScores(d$breaks, d$guesses, d$last.base))
ms <- marginScores(d$breaks, d$guesses, d$last.base)

# The rival on the first sequences, scaled to all of them by pairs.
few <- if (smoke) 4L else 40L
ids <- d$last.base$sequence[seq_len(few)]
sub <- list(breaks = d$breaks[d$breaks$sequence %in% ids, ],
            guesses = d$guesses[d$guesses$sequence %in% ids, ],
            last.base = d$last.base[seq_len(few), ])
t.rival <- system.time(rv <- rival(sub, 5))[["elapsed"]]
mine <- as.matrix(ms[ms$sequence %in% ids, c("precision", "recall", "f1", "covering",
                                             "hausdorff", "rand.index")])
dimnames(mine) <- NULL
same <- isTRUE(all.equal(mine, rv, tolerance = 1e-12))
rival.all <- t.rival * n.seq / few

ratio <- stats::median(t.ms) / stats::median(t.ds)
target <- 2
page <- c(
  sprintf("marginScores(): %s sequences x 50 models (%s guess rows); median of %d run%s",
          format(n.seq, big.mark = ","), format(nrow(d$guesses), big.mark = ","), runs,
          if (runs == 1L) "" else "s"),
  "",
  "| function | time (median) | slowest run | vs seamLossDataset() |", "|---|---|---|---|",
  sprintf("| seamLossDataset() | %.3f s | %.3f s | 1 |", stats::median(t.ds), max(t.ds)),
  sprintf("| marginScores() | %.3f s | %.3f s | %.2f |", stats::median(t.ms), max(t.ms), ratio),
  sprintf("| rival: a plain loop of the definitions (%d sequences, %.2f s, scaled) | %.0f s | | %.0f |",
          few, t.rival, rival.all, rival.all / stats::median(t.ds)),
  "",
  sprintf("Target: marginScores() within 2x seamLossDataset(): %s (%.2fx). The rival gives the same scores on its sequences: %s.",
          if (smoke) "smoke run, not judged" else if (ratio <= target) "met" else "missed",
          ratio, if (same) "yes" else "NO"))
writeLines(page)
if (nzchar(out_dir)) {
  dir.create(out_dir, recursive = TRUE, showWarnings = FALSE)
  writeLines(page, file.path(out_dir, "margin.md"))
  write.csv(data.frame(target = sprintf("marginScores(), %s sequences x 50 models, <= 2x seamLossDataset()",
                                        format(n.seq, big.mark = ",")),
                       measured = sprintf("%.2fx (%.3f s vs %.3f s)", ratio, stats::median(t.ms),
                                          stats::median(t.ds)),
                       met = if (smoke) NA else ratio <= target),
            file.path(out_dir, "margin.csv"), row.names = FALSE)
}
if (!same) stop("marginScores() and the rival disagree")
