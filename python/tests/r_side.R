# The R side of the cross-language check: scores the cases and the data set
# that test_cross_language.py wrote, with the installed R package, and
# writes every double in hexadecimal ("%a"), so that the comparison is of
# bits. Usage: Rscript r_side.R <library> <folder>
args <- commandArgs(trailingOnly = TRUE)
suppressPackageStartupMessages(library(seamLoss, lib.loc = args[1]))
dir <- args[2]

hex <- function(x) if (length(x)) paste(sprintf("%a", x), collapse = ",") else ""
ints <- function(x) if (length(x)) paste(x, collapse = ",") else ""
parse <- function(s) if (nzchar(s)) as.integer(strsplit(s, ",", fixed = TRUE)[[1L]]) else integer()

lines <- readLines(file.path(dir, "cases.txt"))
out <- character(length(lines))
for (i in seq_along(lines)) {
  f <- strsplit(lines[i], ";", fixed = TRUE)[[1L]]
  f <- c(f, rep("", 3L - length(f)))
  last <- as.integer(f[1L]); b <- parse(f[2L]); g <- parse(f[3L])
  out[i] <- tryCatch({
    total <- seamLoss(b, g, last)
    d <- errorDetails(b, g, last)
    paste("ok", hex(total), ints(d$breaks), ints(d$guess), hex(d$false.positive),
          hex(d$false.negative), hex(d$imprecision), hex(d$guess.unidentified),
          ints(d$left), ints(d$right), sep = ";")
  }, seamLoss_position_error = function(e) {
    paste("error", e$status, e$argument, ints(e$index - 1L), e$value, sep = ";")
  })
}
writeLines(out, file.path(dir, "cases_r.txt"))

# The data set, written when pandas is installed.
if (!file.exists(file.path(dir, "breaks.csv"))) quit(save = "no")
breaks <- read.csv(file.path(dir, "breaks.csv"), colClasses = c("character", "integer"))
guesses <- read.csv(file.path(dir, "guesses.csv"),
                    colClasses = c("character", "character", "integer", "integer"))
lb <- read.csv(file.path(dir, "last_base.csv"), colClasses = c("character", "integer"))
names(lb) <- c("sequence", "last.base")
for (missing in c("no.guesses", "drop")) {
  s <- seamLossDataset(breaks, guesses, lb, model = c("method", "param"), missing = missing)
  for (tab in c("by.sequence", "by.model")) {
    x <- s[[tab]]
    for (col in names(x)) if (is.double(x[[col]])) x[[col]] <- sprintf("%a", x[[col]])
    write.csv(x, file.path(dir, sprintf("%s_%s.csv", tab, missing)), row.names = FALSE)
  }
}

# The data set whose sequences start at their first bases.
if (!file.exists(file.path(dir, "breaks_fb.csv"))) quit(save = "no")
breaks <- read.csv(file.path(dir, "breaks_fb.csv"), colClasses = c("character", "integer"))
guesses <- read.csv(file.path(dir, "guesses_fb.csv"),
                    colClasses = c("character", "character", "integer", "integer"))
lb <- read.csv(file.path(dir, "last_base_fb.csv"), colClasses = c("character", "integer", "integer"))
names(lb) <- c("sequence", "last.base", "first.base")
s <- seamLossDataset(breaks, guesses, lb, model = c("method", "param"), missing = "no.guesses")
for (tab in c("by.sequence", "by.model")) {
  x <- s[[tab]]
  for (col in names(x)) if (is.double(x[[col]])) x[[col]] <- sprintf("%a", x[[col]])
  write.csv(x, file.path(dir, sprintf("%s_fb.csv", tab)), row.names = FALSE)
}

# The data set with several annotators per sequence, where this version of
# the R package takes an annotator column (its result then has
# by.annotator); nothing is written where it does not.
if (!file.exists(file.path(dir, "breaks_ann.csv"))) quit(save = "no")
breaks <- read.csv(file.path(dir, "breaks_ann.csv"),
                   colClasses = c("character", "character", "integer"))
guesses <- read.csv(file.path(dir, "guesses_ann.csv"),
                    colClasses = c("character", "character", "integer", "integer"))
lb <- read.csv(file.path(dir, "last_base_ann.csv"), colClasses = c("character", "integer", "integer"))
names(lb) <- c("sequence", "last.base", "first.base")
s <- tryCatch(seamLossDataset(breaks, guesses, lb, model = c("method", "param"),
                              missing = "no.guesses"), error = function(e) NULL)
if (is.null(s) || is.null(s$by.annotator)) quit(save = "no")
for (tab in c("by.sequence", "by.model", "by.annotator")) {
  x <- s[[tab]]
  for (col in names(x)) if (is.double(x[[col]])) x[[col]] <- sprintf("%a", x[[col]])
  write.csv(x, file.path(dir, sprintf("%s_ann.csv", tab)), row.names = FALSE)
}
