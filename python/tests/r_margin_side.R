# The R side of test_margin.py: marginScores() on the data set it wrote,
# every double in hexadecimal ("%a"), so that the comparison is of bits.
# Usage: Rscript r_margin_side.R <library> <folder> <margin> <start>
args <- commandArgs(trailingOnly = TRUE)
suppressPackageStartupMessages(library(seamLoss, lib.loc = args[1]))
dir <- args[2]
breaks <- read.csv(file.path(dir, "breaks.csv"), colClasses = c("character", "character", "integer"))
guesses <- read.csv(file.path(dir, "guesses.csv"), colClasses = c("character", "integer", "integer"))
lb <- read.csv(file.path(dir, "last_base.csv"), colClasses = c("character", "integer"))
names(lb) <- c("sequence", "last.base")
s <- marginScores(breaks, guesses, lb, margin = as.integer(args[3]), start = as.logical(args[4]))
for (col in names(s)) if (is.double(s[[col]])) s[[col]] <- ifelse(is.na(s[[col]]), "NA", sprintf("%a", s[[col]]))
write.csv(s, file.path(dir, "margin_r.csv"), row.names = FALSE)
