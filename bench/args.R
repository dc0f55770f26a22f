# The command line of a benchmark script, sourced by each: `args`, its
# arguments, and opt("name", default), the value of --name=value.
args <- commandArgs(trailingOnly = TRUE)
opt <- function(name, default = "") {
  hit <- grep(paste0("^--", name, "="), args, value = TRUE)
  if (length(hit)) sub(paste0("^--", name, "="), "", hit[1]) else default
}
