# The seamLoss demo: benchmarks segmentation methods on the shipped profiles
# with benchmarkSegmenters(), chooses the penalty of binary segmentation
# exactly with penaltyError() and cross-validates it, and writes the tables
# and plots.
#   demo("seamLoss", package = "seamLoss")
# writes them to a new folder under tempdir(); to choose the folder, set
# options(seamLoss.demo.output = "folder") first (tools/demo.sh in the source
# repository does). It needs nothing beyond seamLoss and base R. DNAcopy and
# changepoint, when installed, are benchmarked beside the built-in binary
# segmentation; SEAMLOSS_DEMO_WITHOUT=DNAcopy,changepoint runs it as if they
# were not. The methods run under whatever future plan is set, one after
# another by default: future::plan(future::multisession) first runs them on
# the cores of this machine, with the same results.

out <- getOption("seamLoss.demo.output", file.path(tempdir(), "seamLoss-demo"))
dir.create(out, showWarnings = FALSE, recursive = TRUE)
out <- normalizePath(out)

suppressPackageStartupMessages(library(seamLoss))
options(width = 100)
p <- simulatedProfiles
cat(sprintf("seamLoss demo: %d simulated profiles, %d bases, %d true breaks\n\n",
            nrow(p$last.base), sum(p$last.base$last.base), nrow(p$breaks)))
show <- function(df, digits = 4) print(format(df, digits = digits), row.names = FALSE, right = TRUE)

# 1. The methods: binary segmentation always, DNAcopy and changepoint's PELT
# where installed and not left out.
without <- strsplit(Sys.getenv("SEAMLOSS_DEMO_WITHOUT"), ",", fixed = TRUE)[[1L]]
methods <- "binseg"
not.compared <- character()
# The parameter values a built-in method runs over by default.
default_grid <- function(method) toString(segmenter(method)$parameters)
optional <- list(
  DNAcopy = list(method = "DNAcopy",
                 what = sprintf("circular binary segmentation, undo.SD = %s", default_grid("DNAcopy")),
                 how = "(Debian: apt-get install r-bioc-dnacopy)"),
  changepoint = list(method = "PELT",
                     what = sprintf("PELT, penalty m * log(n) for m = %s", default_grid("PELT")),
                     how = "(CRAN: install.packages(\"changepoint\"))"))
for (pkg in names(optional)) {
  o <- optional[[pkg]]
  if (!(pkg %in% without) && requireNamespace(pkg, quietly = TRUE)) {
    methods <- c(methods, o$method)
    cat(sprintf("%s %s is installed: %s\n", pkg, format(utils::packageVersion(pkg)), o$what))
  } else {
    not.compared <- c(not.compared, pkg)
    cat(sprintf("%s %s, so it is not compared%s.\n", pkg,
                if (pkg %in% without) "is left out (SEAMLOSS_DEMO_WITHOUT)" else "is not installed",
                if (pkg %in% without) "" else paste0(" ", o$how)))
  }
}
cat(sprintf("Binary segmentation (built in): penalty m * log(n) for m = %s\n\n", default_grid("binseg")))

# 2. Every method at every parameter on every profile, scored.
bench <- benchmarkSegmenters(p$signal, p$breaks, p$last.base, methods = methods, seed = 1)
print(bench)
cat("\nEvery setting, summed over the profiles (parameter: the penalty multiplier m for binseg",
    "and PELT, undo.SD for DNAcopy)\n")
show(bench$by.parameter[c("method", "parameter", "n.failed", "n.guesses", "false.positive",
                          "false.negative", "imprecision", "guess.unidentified", "total",
                          "seconds")])
cat("\nLeast error per method:\n")
for (i in seq_len(nrow(bench$best))) {
  b <- bench$best[i, ]
  cat(sprintf("  %-8s total %-7s at parameter %-4s (%d guesses: %g false positive, %g false negative, %.3f imprecision, %g unidentified)\n",
              b$method, format(b$total, digits = 4), format(b$parameter), b$n.guesses,
              b$false.positive, b$false.negative, b$imprecision, b$guess.unidentified))
}
if (length(not.compared))
  cat(sprintf("  (not compared: %s)\n", paste(not.compared, collapse = " and ")))

# 3. Binary segmentation's penalty chosen exactly: every profile takes the
# model of least residual sum of squares + penalty * breaks, and the error
# summed over the profiles is a step function of the penalty.
path <- binarySegmentation(p$signal, max.breaks = 8, costs = TRUE)
scores <- seamLossDataset(p$breaks, path$guesses, p$last.base)
errors <- penaltyError(path$costs, scores)
least <- errors[errors$least.error, ]
cat(sprintf("\nBinary segmentation, penalty on the sum of squares chosen exactly: %d intervals of penalties from 0 to Inf;\n",
            nrow(errors)))
cat(sprintf("least error %s for penalties in [%s, %s) (%d guesses, %g false positive, %g false negative, %.3f imprecision, %g unidentified)\n",
            format(least$total, digits = 4), format(least$min.penalty, digits = 4),
            format(least$max.penalty, digits = 4), least$n.guesses, least$false.positive,
            least$false.negative, least$imprecision, least$guess.unidentified))
cv <- penaltyCrossValidation(path$costs, scores, folds = 4, seed = 1)
cat(sprintf("Cross-validated over 4 folds of profiles: total %s on the held-out profiles (against %s when chosen on all of them); penalty for new profiles %s\n",
            format(cv$overall$total, digits = 4), format(least$total, digits = 4),
            format(cv$overall$penalty, digits = 4)))
show(cv$by.fold[c("fold", "n.test", "penalty", "n.guesses", "false.positive", "false.negative",
                  "imprecision", "guess.unidentified", "total")])

# 4. Tables and plots.
files <- character()
write_table <- function(df, name) {
  f <- file.path(out, name)
  utils::write.csv(df, f, row.names = FALSE)
  files <<- c(files, f)
}
write_table(bench$scores, "benchmark-scores.csv")
write_table(bench$by.parameter, "benchmark-by-parameter.csv")
write_table(errors, "binseg-penalty-error.csv")

png_file <- function(name, width, height) {
  f <- file.path(out, name)
  grDevices::png(f, width = width, height = height, res = 110)
  files <<- c(files, f)
}
png_file("methods.png", 300 + 220 * length(methods), 560)
plot(bench, "best", main = sprintf("Each method at its least-error parameter, %d profiles",
                                   nrow(p$last.base)))
invisible(grDevices::dev.off())
png_file("parameters.png", 480 * length(methods), 520)
plot(bench, "parameters")
invisible(grDevices::dev.off())
png_file("run-time.png", 300 + 220 * length(methods), 520)
plot(bench, "time")
invisible(grDevices::dev.off())
png_file("binseg-penalty.png", 900, 560)
plotPenaltyError(errors, main = "Binary segmentation: error of every penalty on the sum of squares")
invisible(grDevices::dev.off())

# Two profiles with binary segmentation at its least-error multiplier: the
# one with the most true breaks, and the one where it errs the most.
m.best <- bench$best$parameter[bench$best$method == "binseg"]
chosen <- bench$guesses[bench$guesses$method == "binseg" & bench$guesses$parameter == m.best, ]
n.breaks <- table(factor(p$breaks$sequence, levels = p$last.base$sequence))
errs <- bench$scores[bench$scores$method == "binseg" & bench$scores$parameter == m.best, ]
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
