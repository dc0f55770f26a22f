# Bad input from R, each group of cases in a child R process, so that a crash
# is seen as a crash (and pinned to the case that caused it) instead of taking
# this script down with it.
#
#  - The R functions seamLoss() and errorDetails() with every kind of bad
#    argument: each must give an R error that names the argument, and leave
#    the caller's objects as they were.
#  - The .Call entry called directly with wrong types: an R error each, or,
#    for an integer vector with attributes (a factor), a result.
#  - The .C entry called directly with wrong types: .C hands the entry bare
#    storage, which the entry cannot judge; what happens is recorded and
#    printed, not required (the R functions are the supported road). Wrong
#    storage types and counts beyond the vectors corrupt memory there, so
#    even the caller's objects are not safe on that road.
#
# Run as: SEAMLOSS_RLIB=<library holding seamLoss> Rscript bad_input.R
# (children inherit the environment, e.g. LD_PRELOAD for the sanitized run).

args <- commandArgs(trailingOnly = TRUE)
lib <- Sys.getenv("SEAMLOSS_RLIB")

set.seed(7)
pos <- sample(2:99998, 50L)            # longer than R's small-vector pool
gss <- sample(1:99999, 60L)
lb <- 100000L

# Bad values for a position vector: every one is built around the 50 valid
# positions, so that the bad element is not the only one.
bad_positions <- list(
  "NA integer" = quote(c(pos, NA_integer_)),
  "NA double" = quote(c(as.double(pos), NA)),
  "NaN" = quote(c(as.double(pos), NaN)),
  "Inf" = quote(c(as.double(pos), Inf)),
  "-Inf" = quote(c(-Inf, as.double(pos))),
  "fraction" = quote(c(as.double(pos), 2.5)),
  "2^31" = quote(c(as.double(pos), 2^31)),
  "-2^31" = quote(c(as.double(pos), -2^31)),
  "2^53 + 2" = quote(c(as.double(pos), 2^53 + 2)),
  "1e300" = quote(c(as.double(pos), 1e300)),
  "logical" = quote(pos > 50000L),
  "character" = quote(as.character(pos)),
  "factor" = quote(factor(pos)),
  "list" = quote(as.list(pos)),
  "complex" = quote(as.complex(pos)),
  "Date" = quote(structure(as.double(pos), class = "Date")),
  "function" = quote(sum),
  "environment" = quote(globalenv()))
bad_last_base <- list(
  "NA" = quote(NA), "NA integer" = quote(NA_integer_), "NA double" = quote(NA_real_),
  "NaN" = quote(NaN), "Inf" = quote(Inf), "-Inf" = quote(-Inf),
  "fraction" = quote(100000.5), "2^31" = quote(2^31), "-2^31" = quote(-2^31),
  "1e300" = quote(1e300), "logical" = quote(TRUE), "character" = quote("100000"),
  "factor" = quote(factor(100000)), "list" = quote(list(100000L)),
  "complex" = quote(100000 + 0i), "NULL" = quote(NULL), "empty" = quote(integer()),
  "two elements" = quote(c(100000L, 200000L)), "long" = quote(seq_len(50L) + 99999L))

cases <- list()
add <- function(group, name, fun, call, expect, arg = NA_character_)
  cases[[length(cases) + 1L]] <<- list(group = group, name = name, fun = fun,
                                       call = call, expect = expect, arg = arg)

# The R functions: breaks, guess and last.base in turn. The bad value sits in
# a variable `x` of the caller, checked afterwards.
for (fun in c("seamLoss", "errorDetails")) {
  for (arg in c("breaks", "guess")) {
    for (n in names(bad_positions)) {
      call <- if (arg == "breaks") bquote(.(as.name(fun))(x, gss, lb))
              else bquote(.(as.name(fun))(pos, x, lb))
      add(fun, paste(arg, n), bad_positions[[n]], call, "error", arg)
    }
  }
  for (n in names(bad_last_base))
    add(fun, paste("last.base", n), bad_last_base[[n]],
        bquote(.(as.name(fun))(pos, gss, x)), "error", "last.base")
}

# The .Call entry directly, with what the R functions never send.
dot_call <- function(b, g, l) call(".Call", "errorDetails_interface", b, g, l, PACKAGE = "seamLoss")
wrong_types <- list("double" = quote(as.double(x0)), "logical" = quote(x0 > 50000L),
                    "character" = quote(as.character(x0)), "list" = quote(as.list(x0)),
                    "complex" = quote(as.complex(x0)), "NULL" = quote(NULL))
for (n in names(wrong_types)) {
  add(".Call", paste("breaks", n), do.call(substitute, list(wrong_types[[n]], list(x0 = quote(pos)))),
      dot_call(quote(x), quote(pos), quote(lb)), "error", "'breaks'")
  add(".Call", paste("guess", n), do.call(substitute, list(wrong_types[[n]], list(x0 = quote(gss)))),
      dot_call(quote(pos), quote(x), quote(lb)), "error", "'guess'")
  add(".Call", paste("last_base", n), do.call(substitute, list(wrong_types[[n]], list(x0 = quote(lb)))),
      dot_call(quote(pos), quote(gss), quote(x)), "error", "'last_base'")
}
add(".Call", "last_base empty", quote(integer()), dot_call(quote(pos), quote(gss), quote(x)),
    "error", "'last_base'")
add(".Call", "breaks NA_integer_", quote(c(pos, NA_integer_)),
    dot_call(quote(x), quote(gss), quote(lb)), "error", "break out of range")
add(".Call", "guess NA_integer_", quote(c(NA_integer_, gss)),
    dot_call(quote(pos), quote(x), quote(lb)), "error", "guess out of range")
add(".Call", "breaks factor (integer storage)", quote(factor(pos)),
    dot_call(quote(x), quote(gss), quote(lb)), "value")
# The library registers no routines, so R cannot check the number of
# arguments of a .Call: with too few, the entry reads whatever the missing
# argument's register holds. Recorded, not judged (in a child of its own).

# The .C entry directly: recorded, not judged. Each runs in its own child
# (the group "raw", which also holds the one raw .Call misuse above).
dot_c <- function(b = quote(pos), nb = quote(length(pos)), g = quote(gss),
                  ng = quote(length(gss)), l = quote(lb), total = quote(double(1)))
  call(".C", "seamLoss_interface", b, nb, g, ng, l, total = total, PACKAGE = "seamLoss")
add("raw", ".Call with too few arguments", quote(pos),
    quote(.Call("errorDetails_interface", x, gss, PACKAGE = "seamLoss")), "record")
add("raw", "all as documented", quote(pos), dot_c(b = quote(x)), "value")
add("raw", "breaks double", quote(as.double(pos)), dot_c(b = quote(x)), "record")
add("raw", "breaks logical", quote(pos > 50000L), dot_c(b = quote(x)), "record")
add("raw", "breaks character", quote(as.character(pos)), dot_c(b = quote(x)), "record")
add("raw", "breaks list", quote(as.list(pos)), dot_c(b = quote(x)), "record")
add("raw", "nbreaks double", quote(as.double(length(pos))), dot_c(nb = quote(x)), "record")
add("raw", "nbreaks NULL", quote(NULL), dot_c(nb = quote(x)), "record")
add("raw", "nbreaks empty", quote(integer()), dot_c(nb = quote(x)), "record")
add("raw", "last_base double", quote(as.double(lb)), dot_c(l = quote(x)), "record")
add("raw", "last_base character", quote("100000"), dot_c(l = quote(x)), "record")
add("raw", "total integer", quote(integer(1)), dot_c(total = quote(x)), "record")
add("raw", "total empty", quote(double()), dot_c(total = quote(x)), "record")
add("raw", "nbreaks beyond length", quote(length(pos) + 1000L), dot_c(nb = quote(x)), "record")

# Runs cases, one line per case into the file `out`: a STARTED line first, so
# that a case that takes R down is the one left without its result line.
run_cases <- function(todo, out) {
  for (k in todo) {
    cat(k$name, "\tSTARTED\n", sep = "", file = out, append = TRUE)
    x <- eval(k$fun)
    x_before <- unserialize(serialize(x, NULL))
    others_before <- unserialize(serialize(list(pos = pos, gss = gss, lb = lb), NULL))
    res <- tryCatch({
      v <- eval(k$call)
      v <- if (is.list(v) && !is.null(v$total)) v$total[1L] else unlist(v)[1:3]
      list(kind = "value", text = paste(format(v), collapse = " "))
    }, warning = function(w) list(kind = "warning", text = conditionMessage(w)),
       error = function(e) list(kind = "error", text = conditionMessage(e)))
    same <- identical(x, x_before) &&
      identical(list(pos = pos, gss = gss, lb = lb), others_before)
    cat(k$name, "\t", res$kind, "\t", if (same) "unchanged" else "CHANGED", "\t",
        gsub("[\t\n]", " ", res$text), "\n", sep = "", file = out, append = TRUE)
  }
}

# --- Child: the cases of one group (or its case number `index`), into the
# file that SEAMLOSS_BAD_INPUT_OUT names -------------------------------------
if (length(args) == 3L && args[1L] == "child") {
  library(seamLoss, lib.loc = lib)
  todo <- Filter(function(k) k$group == args[2L], cases)
  if (args[3L] != "0") todo <- todo[as.integer(args[3L])]
  run_cases(todo, Sys.getenv("SEAMLOSS_BAD_INPUT_OUT"))
  quit(save = "no", status = 0L)
}

# `Rscript bad_input.R inline` runs the R-function and .Call cases in this
# process, for valgrind, which follows no child; the raw group is left out.
inline <- length(args) >= 1L && args[1L] == "inline"
if (inline) library(seamLoss, lib.loc = lib)

# --- Parent: one child per group (per case for .C), then judge --------------
rscript <- file.path(R.home("bin"), "Rscript")
me <- normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)))
run_child <- function(group, out, index = "0") {
  Sys.setenv(SEAMLOSS_BAD_INPUT_OUT = out)
  # The raw cases corrupt memory on purpose; one that hangs is cut off.
  system2(rscript, c("--vanilla", shQuote(me), "child", shQuote(group), index),
          stdout = FALSE, stderr = FALSE, timeout = 120)
}
read_results <- function(out) {
  if (!file.exists(out)) return(list())
  lines <- strsplit(readLines(out), "\t", fixed = TRUE)
  res <- list()
  for (l in lines) res[[l[1L]]] <- if (length(l) >= 4L) l[2:4] else c("CRASH", "", "")
  res
}

failures <- character()
table <- list()
for (group in c("seamLoss", "errorDetails", ".Call", "raw")) {
  members <- Filter(function(k) k$group == group, cases)
  results <- list()
  if (inline) {
    if (group == "raw") next
    out <- tempfile()
    run_cases(members, out)
    results <- read_results(out)
  } else if (group == "raw") {
    for (i in seq_along(members)) {
      out <- tempfile()
      status <- run_child(group, out, as.character(i))
      r <- read_results(out)
      if (status != 0L) r[[members[[i]]$name]] <- c("CRASH", "", sprintf("exit status %d", status))
      results <- c(results, r)
    }
  } else {
    out <- tempfile()
    status <- run_child(group, out)
    results <- read_results(out)
    if (status != 0L)
      failures <- c(failures, sprintf("%s: child R ended with status %d", group, status))
  }
  for (k in members) {
    r <- results[[k$name]]
    if (is.null(r)) r <- c("NOT RUN", "", "")
    table[[length(table) + 1L]] <- data.frame(route = group, case = k$name, outcome = r[1L],
                                              caller = r[2L], message = substr(r[3L], 1L, 70L))
    # Raw misuse of the bare-pointer .C interface is outside what any entry
    # can check: what happens is recorded (README.md lists it), not judged.
    if (k$expect == "record") next
    ok <- identical(r[1L], k$expect) && identical(r[2L], "unchanged") &&
      (k$expect != "error" || is.na(k$arg) || grepl(k$arg, r[3L], fixed = TRUE))
    if (!ok) failures <- c(failures, sprintf("%s %s: %s / %s / %s (expected %s%s)", group, k$name,
                                             r[1L], r[2L], r[3L], k$expect,
                                             if (is.na(k$arg)) "" else paste(" naming", k$arg)))
  }
}

table <- do.call(rbind, table)
options(width = 200)
print(table, right = FALSE, row.names = FALSE)
if (length(failures)) {
  cat("\nFAILED:\n", paste0("  ", failures, "\n"), sep = "")
  quit(save = "no", status = 1L)
}
cat(sprintf("\nbad_input.R: %d cases, every R-function and .Call case gave its R error\n", nrow(table)))
