# The command line of a benchmark script, sourced by each: `args`, its
# arguments, opt("name", default), the value of --name=value, and
# attach_seamloss(), which attaches seamLoss from the library of --lib=
# (the usual library paths without it); `bench_dir`, the script's folder,
# where the files it sources are.
args <- commandArgs(trailingOnly = TRUE)
bench_dir <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1]))
opt <- function(name, default = "") {
  hit <- grep(paste0("^--", name, "="), args, value = TRUE)
  if (length(hit)) sub(paste0("^--", name, "="), "", hit[1]) else default
}
attach_seamloss <- function(lib = opt("lib")) {
  suppressPackageStartupMessages(library(seamLoss, lib.loc = if (nzchar(lib)) lib else NULL))
}
