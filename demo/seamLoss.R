# The seamLoss demo: segments every shipped profile, scores every model and
# writes the tables and plots.
#   demo("seamLoss", package = "seamLoss")
# writes them to a new folder under tempdir(); to choose the folder, set
# options(seamLoss.demo.output = "folder") first (tools/demo.sh in the source
# repository does). It needs nothing beyond seamLoss and base R. DNAcopy and
# changepoint, when installed, are scored on the same profiles beside the
# built-in method; SEAMLOSS_DEMO_WITHOUT=DNAcopy,changepoint runs it as if
# they were not.

out <- getOption("seamLoss.demo.output", file.path(tempdir(), "seamLoss-demo"))
dir.create(out, showWarnings = FALSE, recursive = TRUE)
out <- normalizePath(out)

suppressPackageStartupMessages(library(seamLoss))
options(width = 100)
p <- simulatedProfiles
n.seq <- nrow(p$last.base)
cat(sprintf("seamLoss demo: %d simulated profiles, %d bases, %d true breaks\n\n",
            n.seq, sum(p$last.base$last.base), nrow(p$breaks)))

show <- function(df, digits = 4) {
  print(format(df, digits = digits), row.names = FALSE, right = TRUE)
}
score.columns <- c("n.guesses", "false.positive", "false.negative", "imprecision",
                   "guess.unidentified", "total")

# 1. The built-in method over its whole model path: 0 to 8 breaks per profile.
max.breaks <- 8L
binseg <- binarySegmentation(p$signal, max.breaks = max.breaks)
# A profile of n points has models up to n - 1 breaks only, and
# seamLossDataset() scores it on every larger model as having no guesses (all
# its breaks false negatives). The shipped profiles are long enough; say so
# when a profile is not, so that the table below is read with that in mind.
path.end <- tapply(binseg$model, as.character(binseg$sequence), max)
short <- names(path.end)[path.end < max.breaks]
if (length(short))
  cat(sprintf("Note: %d profile%s too short for %d breaks (%s); %s scored with no guesses on the larger models.\n\n",
              length(short), if (length(short) == 1L) " is" else "s are", max.breaks,
              paste(short, collapse = ", "), if (length(short) == 1L) "it is" else "they are"))
scores <- seamLossDataset(p$breaks, binseg, p$last.base)
path <- scores$by.model
best <- which.min(path$total)
cat("Binary segmentation: error of each model, summed over the profiles\n")
cat("(model = number of guessed breaks per profile)\n")
table <- path[c("model", score.columns)]
table$best <- ifelse(seq_len(nrow(table)) == best, "<- least error", "")
show(table)
cat(sprintf("\nLeast error: %s, with %d guessed break%s per profile (%d guesses, %d true breaks).\n\n",
            format(path$total[best], digits = 4), path$model[best],
            if (path$model[best] == 1L) "" else "s", path$n.guesses[best], path$n.breaks[best]))

# 2. Choosing the number of breaks per profile: the size that minimises the
# penalised cost sum of squares / noise variance + m * log(n) * breaks, for a
# few multipliers m. The same penalties are given to changepoint below.
multipliers <- c(0.5, 1, 2, 4, 8)
noise_sd <- function(y) stats::mad(diff(y)) / sqrt(2)
signal.of <- split(p$signal, p$signal$sequence)
guesses <- list(binseg = do.call(rbind, lapply(multipliers, function(m) {
  g <- do.call(rbind, lapply(p$last.base$sequence, function(s) {
    one <- signal.of[[s]]
    one <- one[order(one$position), ]
    y <- one$signal
    rows <- binseg[binseg$sequence == s, ]
    cost <- vapply(split(rows$position, rows$model), function(pos) {
      ends <- c(match(pos[!is.na(pos)], one$position), length(y))
      segment <- rep(seq_along(ends), diff(c(0L, ends)))
      sum((y - stats::ave(y, segment))^2) / noise_sd(y)^2 +
        m * log(length(y)) * (length(ends) - 1)
    }, 0)
    k <- as.integer(names(cost)[which.min(cost)])
    data.frame(sequence = s, position = rows$position[rows$model == k])
  }))
  transform(g, method = "binseg", parameter = m)
})))

# 3. Other methods, where installed, each profile segmented on its own.
segment_each <- function(fun) {
  do.call(rbind, lapply(p$last.base$sequence, function(s) {
    one <- signal.of[[s]]
    one <- one[order(one$position), ]
    at <- fun(one$signal)
    data.frame(sequence = s, position = c(NA, one$position[at]))
  }))
}
methods.absent <- character()
without <- strsplit(Sys.getenv("SEAMLOSS_DEMO_WITHOUT"), ",", fixed = TRUE)[[1L]]
available <- function(pkg) !(pkg %in% without) && requireNamespace(pkg, quietly = TRUE)
absent <- function(pkg, how) {
  methods.absent <<- c(methods.absent, pkg)
  cat(sprintf("%s %s, so it is not compared%s.\n", pkg,
              if (pkg %in% without) "is left out (SEAMLOSS_DEMO_WITHOUT)" else "is not installed",
              if (pkg %in% without) "" else paste0(" ", how)))
}

if (available("DNAcopy")) {
  set.seed(1)   # DNAcopy tests its splits with random permutations
  # A path through undo.SD (0: keep every split) at DNAcopy's default alpha,
  # whose significance boundary is precomputed: other alphas make DNAcopy
  # compute it again on every call, which takes seconds each time.
  undo <- c(0, 0.5, 1, 2, 3)
  guesses$DNAcopy <- do.call(rbind, lapply(undo, function(u) {
    g <- segment_each(function(y) {
      cna <- DNAcopy::CNA(y, rep(1L, length(y)), seq_along(y), data.type = "logratio",
                          sampleid = "profile")
      fit <- DNAcopy::segment(cna, verbose = 0, undo.splits = if (u > 0) "sdundo" else "none",
                              undo.SD = max(u, 0.1))
      utils::head(fit$output$loc.end, -1L)
    })
    transform(g, method = "DNAcopy", parameter = u)
  }))
  cat("DNAcopy", format(utils::packageVersion("DNAcopy")),
      "is installed: circular binary segmentation, undo.SD =", paste(undo, collapse = ", "), "\n")
} else {
  absent("DNAcopy", "(Debian: apt-get install r-bioc-dnacopy)")
}

if (available("changepoint")) {
  guesses$changepoint <- do.call(rbind, lapply(multipliers, function(m) {
    g <- segment_each(function(y) {
      # changepoint's normal mean model assumes unit variance: scale by a
      # robust estimate of the noise first.
      z <- y / noise_sd(y)
      fit <- suppressWarnings(changepoint::cpt.mean(z, method = "PELT", penalty = "Manual",
                                                    pen.value = m * log(length(z))))
      changepoint::cpts(fit)
    })
    transform(g, method = "changepoint", parameter = m)
  }))
  cat("changepoint", format(utils::packageVersion("changepoint")),
      "is installed: PELT, penalty = m * log(n) for m =", paste(multipliers, collapse = ", "), "\n")
} else {
  absent("changepoint", "(CRAN: install.packages(\"changepoint\"))")
}

# 4. All methods side by side, scored in one call.
all.guesses <- do.call(rbind, lapply(guesses, function(g) g[c("sequence", "method", "parameter", "position")]))
rownames(all.guesses) <- NULL
both <- seamLossDataset(p$breaks, all.guesses, p$last.base, model = c("method", "parameter"))
method.order <- names(guesses)
by.model <- both$by.model[order(match(both$by.model$method, method.order), both$by.model$parameter), ]
cat("\nEvery method side by side, summed over the profiles (parameter: the penalty",
    "multiplier m for binseg and changepoint, undo.SD for DNAcopy)\n")
show(by.model[c("method", "parameter", score.columns)])
cat("\nLeast error per method:\n")
for (m in method.order) {
  r <- by.model[by.model$method == m, ]
  b <- r[which.min(r$total), ]
  cat(sprintf("  %-12s total %-7s at parameter %-6s (%d guesses: %g false positive, %g false negative, %.3f imprecision)\n",
              m, format(b$total, digits = 4), format(b$parameter), b$n.guesses,
              b$false.positive, b$false.negative, b$imprecision))
}
if (length(methods.absent))
  cat(sprintf("  (not compared: %s)\n", paste(methods.absent, collapse = " and ")))

# 5. Tables and plots.
files <- character()
write_table <- function(df, name) {
  f <- file.path(out, name)
  utils::write.csv(df, f, row.names = FALSE)
  files <<- c(files, f)
}
write_table(both$by.sequence, "scores-by-sequence.csv")
write_table(by.model, "scores-by-model.csv")

png_file <- function(name, width, height) {
  f <- file.path(out, name)
  grDevices::png(f, width = width, height = height, res = 110)
  files <<- c(files, f)
}

png_file("binseg-model-path.png", 900, 600)
plotModelPath(path, x = "model", xlab = "guessed breaks per profile",
              main = sprintf("Binary segmentation on %d profiles: error of each model", n.seq))
invisible(grDevices::dev.off())

png_file("methods.png", 500 * length(method.order), 520)
graphics::par(mfrow = c(1, length(method.order)))
for (m in method.order) {
  plotModelPath(by.model[by.model$method == m, ], x = "parameter", even = TRUE, main = m,
                xlab = if (m == "DNAcopy") "undo.SD" else "penalty multiplier m",
                legend = m == method.order[1L])
}
invisible(grDevices::dev.off())

# Two profiles with the binary segmentation model of least error: the one
# with the most true breaks, and the one where that model errs the most.
bs <- by.model[by.model$method == "binseg", ]
m.best <- bs$parameter[which.min(bs$total)]
chosen <- guesses$binseg[guesses$binseg$parameter == m.best, ]
n.breaks <- table(factor(p$breaks$sequence, levels = p$last.base$sequence))
errs <- both$by.sequence[both$by.sequence$method == "binseg" & both$by.sequence$parameter == m.best, ]
errs <- errs[errs$sequence != names(which.max(n.breaks)), ]
shown <- c(names(which.max(n.breaks)), errs$sequence[which.max(errs$total)])
png_file("profiles.png", 1000, 420 * length(shown))
graphics::par(mfrow = c(length(shown), 1), mar = c(4, 4, 3, 1))
for (s in shown) {
  g <- chosen$position[chosen$sequence == s]
  g <- g[!is.na(g)]
  plotSequence(p$breaks$position[p$breaks$sequence == s], g,
               p$last.base$last.base[p$last.base$sequence == s],
               signal = p$signal$signal[p$signal$sequence == s],
               main = sprintf("%s: binary segmentation, penalty m = %s, %d guessed break%s",
                              s, format(m.best), length(g), if (length(g) == 1L) "" else "s"))
}
invisible(grDevices::dev.off())

cat("\nWrote:\n", paste0("  ", files, "\n"), sep = "")
