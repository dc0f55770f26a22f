# The bad-input table of tests/testthat/helper-bad-input.R, each group of
# rows in a child R process, so that a crash is seen as a crash (and pinned
# to the row that caused it) instead of taking this script down with it.
# Every row of the R functions and of the .Call entry must give its error,
# word for word and of its class, and leave the caller's objects as they
# were. The rows that misuse the bare-pointer .C entry (route "raw") each run
# in a child of their own; .C hands the entry bare storage, which the entry
# cannot judge, so what happens is recorded and printed, not required (the R
# functions are the supported road). Wrong storage types and counts beyond
# the vectors corrupt memory there, so even the caller's objects are not safe
# on that road.
#
# Run as: SEAMLOSS_RLIB=<library holding seamLoss> Rscript bad_input.R
# (children inherit the environment, e.g. LD_PRELOAD for the sanitized run).
# `Rscript bad_input.R inline` runs every row but the raw ones in this one
# process, for valgrind, which follows no child.

args <- commandArgs(trailingOnly = TRUE)
lib <- Sys.getenv("SEAMLOSS_RLIB")
# This script's own path, from Rscript's --file= or R's -f.
me <- local({
  a <- commandArgs()
  f <- c(sub("^--file=", "", grep("^--file=", a, value = TRUE)), a[match("-f", a) + 1L])
  normalizePath(f[!is.na(f)][1L])
})
source(file.path(dirname(me), "..", "..", "testthat", "helper-bad-input.R"))
cases <- bad_input_cases()

# Runs rows, one line per row into the file `out`: a STARTED line first, so
# that a row that takes R down is the one left without its result line.
run_rows <- function(todo, out) {
  for (k in todo) {
    cat(k$route, " ", k$name, "\tSTARTED\n", sep = "", file = out, append = TRUE)
    r <- run_bad_input_case(k)
    cat(k$route, " ", k$name, "\t", r$outcome, "\t", if (r$unchanged) "unchanged" else "CHANGED",
        "\t", paste(r$class, collapse = " "), "\t", gsub("[\t\n]", " ", r$text), "\n", sep = "",
        file = out, append = TRUE)
  }
}

# --- Child: the rows of one route (or its row number `index`), into the
# file that SEAMLOSS_BAD_INPUT_OUT names -------------------------------------
if (length(args) == 3L && args[1L] == "child") {
  library(seamLoss, lib.loc = lib)
  todo <- Filter(function(k) k$route == args[2L], cases)
  if (args[3L] != "0") todo <- todo[as.integer(args[3L])]
  run_rows(todo, Sys.getenv("SEAMLOSS_BAD_INPUT_OUT"))
  quit(save = "no", status = 0L)
}

inline <- length(args) >= 1L && args[1L] == "inline"
if (inline) library(seamLoss, lib.loc = lib)

# --- Parent: one child per route (per row for raw), then judge --------------
rscript <- file.path(R.home("bin"), "Rscript")
run_child <- function(route, out, index = "0") {
  Sys.setenv(SEAMLOSS_BAD_INPUT_OUT = out)
  # The raw rows corrupt memory on purpose; one that hangs is cut off.
  system2(rscript, c("--vanilla", shQuote(me), "child", shQuote(route), index),
          stdout = FALSE, stderr = FALSE, timeout = 120)
}
read_results <- function(out) {
  if (!file.exists(out)) return(list())
  lines <- strsplit(readLines(out), "\t", fixed = TRUE)
  res <- list()
  for (l in lines) res[[l[1L]]] <- if (length(l) >= 5L) l[2:5] else c("CRASH", "", "", "")
  res
}

failures <- character()
table <- list()
for (route in unique(vapply(cases, `[[`, "", "route"))) {
  members <- Filter(function(k) k$route == route, cases)
  results <- list()
  if (inline) {
    if (route == "raw") next
    out <- tempfile()
    run_rows(members, out)
    results <- read_results(out)
  } else if (route == "raw") {
    for (i in seq_along(members)) {
      out <- tempfile()
      status <- run_child(route, out, as.character(i))
      r <- read_results(out)
      key <- paste(route, members[[i]]$name)
      if (status != 0L) r[[key]] <- c("CRASH", "", "", sprintf("exit status %d", status))
      results <- c(results, r)
    }
  } else {
    out <- tempfile()
    status <- run_child(route, out)
    results <- read_results(out)
    if (status != 0L)
      failures <- c(failures, sprintf("%s: child R ended with status %d", route, status))
  }
  for (k in members) {
    r <- results[[paste(route, k$name)]]
    if (is.null(r)) r <- c("NOT RUN", "", "", "")
    table[[length(table) + 1L]] <- data.frame(route = route, case = k$name, outcome = r[1L],
                                              caller = r[2L], message = substr(r[4L], 1L, 70L))
    # Raw misuse of the bare-pointer .C interface is outside what any entry
    # can check: what happens is recorded (README.md lists it), not judged.
    if (k$expect == "record") next
    # An error must be word for word, and of the row's class.
    ok <- identical(r[1L], k$expect) && identical(r[2L], "unchanged") &&
      (k$expect != "error" || (identical(r[4L], k$message) &&
                                 k$class %in% strsplit(r[3L], " ", fixed = TRUE)[[1L]]))
    if (!ok) failures <- c(failures, sprintf("%s %s: %s / %s / %s / %s (expected %s%s)", route,
                                             k$name, r[1L], r[2L], r[3L], r[4L], k$expect,
                                             if (is.na(k$message)) ""
                                             else paste0(" of class ", k$class, ": ", k$message)))
  }
}

table <- do.call(rbind, table)
options(width = 200)
print(table, right = FALSE, row.names = FALSE)
if (length(failures)) {
  cat("\nFAILED:\n", paste0("  ", failures, "\n"), sep = "")
  quit(save = "no", status = 1L)
}
cat(sprintf("\nbad_input.R: %d rows; every row of the R functions and the .Call entry gave its error\n",
            nrow(table)))
