# The seamLoss demo: benchmarks segmentation methods on the shipped profiles
# with benchmarkSegmenters(), chooses the penalty of binary segmentation
# exactly with penaltyError() and cross-validates it, and shows the tables
# and plots.
#   demo("seamLoss", package = "seamLoss")
# In an interactive session the plots are drawn on the current device, one
# after another; files are written only where asked: set
# options(seamLoss.demo.output = "folder") first (tools/demo.sh in the source
# repository does) to keep the tables and the plots there. It needs nothing
# beyond seamLoss and base R. DNAcopy and changepoint, when installed, are
# benchmarked beside the built-in binary segmentation;
# SEAMLOSS_DEMO_WITHOUT=DNAcopy,changepoint runs it as if they were not. The
# methods run under whatever future plan is set, one after another by
# default: future::plan(future::multisession) first runs them on the cores
# of this machine, with the same results. Every line it prints fits 80
# columns, and it changes none of the session's options.

out <- getOption("seamLoss.demo.output")
if (!is.null(out)) {
  dir.create(out, showWarnings = FALSE, recursive = TRUE)
  out <- normalizePath(out)
}

suppressPackageStartupMessages(library(seamLoss))
p <- simulatedProfiles
# A sentence wrapped to 80 columns.
say <- function(...) cat(strwrap(paste0(...), width = 80, exdent = 2), sep = "\n")
cat(sprintf("seamLoss demo: %d simulated profiles, %d bases, %d true breaks\n\n",
            nrow(p$last.base), sum(p$last.base$last.base), nrow(p$breaks)))
# A table with the components' short headers, as the package prints them.
show <- function(df, digits = 4) {
  short <- c(false.positive = "false.pos", false.negative = "false.neg",
             guess.unidentified = "unidentified", parameter = "param")
  hit <- names(df) %in% names(short)
  names(df)[hit] <- short[names(df)[hit]]
  print(format(df, digits = digits), row.names = FALSE, right = TRUE)
}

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
    say(sprintf("%s %s is installed: %s", pkg, format(utils::packageVersion(pkg)), o$what))
  } else {
    not.compared <- c(not.compared, pkg)
    say(sprintf("%s %s, so it is not compared%s.", pkg,
                if (pkg %in% without) "is left out (SEAMLOSS_DEMO_WITHOUT)" else "is not installed",
                if (pkg %in% without) "" else paste0(" ", o$how)))
  }
}
say(sprintf("Binary segmentation (built in): penalty m * log(n) for m = %s", default_grid("binseg")))
cat("\n")

# 2. Every method at every parameter on every profile, scored.
bench <- benchmarkSegmenters(p$signal, p$breaks, p$last.base, methods = methods, seed = 1)
print(bench)
cat("\n")
say("Every setting, summed over the profiles (param: the penalty multiplier m for ",
    "binseg and PELT, undo.SD for DNAcopy):")
cols <- c("method", "parameter", if (any(bench$by.parameter$n.failed > 0L)) "n.failed",
          "n.guesses", "false.positive", "false.negative", "imprecision", "guess.unidentified",
          "total")
show(bench$by.parameter[cols])
cat("\nLeast error per method:\n")
show(bench$best[setdiff(cols, "n.failed")])
if (length(not.compared))
  cat(sprintf("  (not compared: %s)\n", paste(not.compared, collapse = " and ")))

# 3. Binary segmentation's penalty chosen exactly: every profile takes the
# model of least residual sum of squares + penalty * breaks, and the error
# summed over the profiles is a step function of the penalty.
path <- binarySegmentation(p$signal, max.breaks = 8, costs = TRUE)
scores <- seamLossDataset(p$breaks, path$guesses, p$last.base)
errors <- penaltyError(path$costs, scores)
least <- errors[errors$least.error, ]
cat("\n")
say(sprintf("Binary segmentation, penalty on the sum of squares chosen exactly: %d intervals of penalties from 0 to Inf; least error %s for penalties in [%s, %s) (%d guesses, %g false positive, %g false negative, %.3f imprecision, %g unidentified)",
            nrow(errors), format(least$total, digits = 4), format(least$min.penalty, digits = 4),
            format(least$max.penalty, digits = 4), least$n.guesses, least$false.positive,
            least$false.negative, least$imprecision, least$guess.unidentified))
cv <- penaltyCrossValidation(path$costs, scores, folds = 4, seed = 1)
say(sprintf("Cross-validated over 4 folds of profiles: total %s on the held-out profiles (against %s when chosen on all of them); penalty for new profiles %s",
            format(cv$overall$total, digits = 4), format(least$total, digits = 4),
            format(cv$overall$penalty, digits = 4)))
print(cv)

# 4. Tables and plots: drawn on the current device in an interactive
# session, and written as files where options(seamLoss.demo.output) says.
files <- character()
write_table <- function(df, name) {
  if (is.null(out)) return(invisible())
  f <- file.path(out, name)
  utils::write.csv(df, f, row.names = FALSE)
  files <<- c(files, f)
}
write_table(bench$scores, "benchmark-scores.csv")
write_table(bench$by.parameter, "benchmark-by-parameter.csv")
write_table(errors, "binseg-penalty-error.csv")

# On screen, each new plot waits for <Return>, as demo(ask = TRUE) does;
# the device's setting is put back at the end.
on.screen <- interactive()
if (on.screen) old.ask <- grDevices::devAskNewPage(TRUE)
figure <- function(name, width, height, draw) {
  if (on.screen) draw()
  if (!is.null(out)) {
    f <- file.path(out, name)
    grDevices::png(f, width = width, height = height, res = 110)
    draw()
    invisible(grDevices::dev.off())
    files <<- c(files, f)
  }
}
figure("methods.png", 300 + 220 * length(methods), 560, function()
  plot(bench, "best", main = sprintf("Each method at its least-error parameter, %d profiles",
                                     nrow(p$last.base))))
figure("parameters.png", 480 * length(methods), 520, function() plot(bench, "parameters"))
figure("run-time.png", 300 + 220 * length(methods), 520, function() plot(bench, "time"))
figure("binseg-penalty.png", 900, 560, function()
  plot(errors, main = "Binary segmentation: error of every penalty on the sum of squares"))

# Two profiles with binary segmentation at its least-error multiplier: the
# one with the most true breaks, and the one where it errs the most. Each
# title gives the total error and its components.
m.best <- bench$best$parameter[bench$best$method == "binseg"]
chosen <- bench$guesses[bench$guesses$method == "binseg" & bench$guesses$parameter == m.best, ]
n.breaks <- table(factor(p$breaks$sequence, levels = p$last.base$sequence))
errs <- bench$scores[bench$scores$method == "binseg" & bench$scores$parameter == m.best, ]
errs <- errs[errs$sequence != names(which.max(n.breaks)), ]
shown <- c(names(which.max(n.breaks)), errs$sequence[which.max(errs$total)])
figure("profiles.png", 1000, 420 * length(shown), function() {
  old.par <- graphics::par(mfrow = c(length(shown), 1), mar = c(4, 4, 4, 1))
  on.exit(graphics::par(old.par))
  for (s in shown)
    plotSequence(p$breaks, chosen, p$last.base, signal = p$signal, sequence = s)
})

if (on.screen) invisible(grDevices::devAskNewPage(old.ask))
if (length(files)) {
  cat("\nWrote:\n", paste0("  ", files, "\n"), sep = "")
} else {
  cat("\n")
  say("No files written: set options(seamLoss.demo.output = \"folder\") first to keep ",
      "the tables and the plots there.")
}
