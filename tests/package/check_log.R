# Reads an R CMD check log and fails unless it has no ERROR, no WARNING and
# no NOTE but the one this package's design implies: the library registers no
# routines (R finds the entry points by name), which --as-cran always notes.
log_file <- commandArgs(TRUE)[1]
if (is.na(log_file) || !file.exists(log_file)) stop("no check log: ", log_file)
log <- readLines(log_file, warn = FALSE)

# The log is a list of "* checking ..." items; an item's verdict ends its
# first line or stands on a line of its own below it.
starts <- grep("^\\* ", log)
items <- Map(function(from, to) log[from:to], starts, c(starts[-1] - 1L, length(log)))
verdict <- function(item) {
  item <- item[!startsWith(item, "Status: ")]
  v <- regmatches(item, regexpr("(NOTE|WARNING|ERROR)$", item))
  if (length(v)) v[length(v)] else "OK"
}
verdicts <- vapply(items, verdict, "")
# That NOTE's whole text, quotes matched loosely (the log quotes by locale);
# anything else in the same item, such as a call to exit(), is a finding.
registration <- c(
  "^\\* checking compiled code \\.\\.\\. NOTE$",
  "^File .{1,3}seamLoss/libs/seamLoss\\.so.{1,3}:$",
  "^ *Found no calls to: .{1,3}R_registerRoutines.{1,3}, .{1,3}R_useDynamicSymbols.{1,3}$",
  "^It is good practice to register native routines and to disable symbol$",
  "^search\\.$",
  "^See .{1,3}Writing portable packages.{1,3} in the .{1,3}Writing R Extensions.{1,3} manual\\.$",
  "^\\s*$")
only_registration <- function(item) {
  rest <- item
  for (p in registration) rest <- rest[!grepl(p, rest, useBytes = TRUE)]
  length(rest) == 0 && any(grepl("R_registerRoutines", item, fixed = TRUE))
}
expected_note <- vapply(items, only_registration, NA)

bad <- verdicts %in% c("ERROR", "WARNING") | (verdicts == "NOTE" & !expected_note)
status <- grep("^Status: ", log, value = TRUE)
cat(sprintf("%s: %s\n", basename(dirname(log_file)), if (length(status)) status else "no status line"))
# The summary must agree: at most the one expected NOTE.
if (any(bad) || !length(status) || !grepl("^Status: (OK|1 NOTE)$", status[length(status)])) {
  cat("\nUnexpected findings:\n")
  for (item in items[bad]) cat(item, sep = "\n")
  quit(status = 1)
}
cat("Only the expected routine-registration NOTE (or none).\n")
