# The layers of R/, checked by parsing it: the helpers in utils-*.R call
# only each other (and base R), the readers in read-tables.R call only the
# helpers, and the feature files call whatever lies below them. A call is a
# use of a name defined at the top level of another file of R/, anywhere in
# a function's body (passed as a value too, as in lapply(x, .f)).
# The helper and reader files also call each other without a cycle.
# Usage: Rscript layers.R <the R folder>
# The check is run on R/ itself, and on a copy with a call planted from a
# helper up into a feature, which it must refuse.

layer_of <- function(file) {
  if (startsWith(file, "utils-")) "utils" else if (file == "read-tables.R") "readers"
  else "features"
}
# What each layer may call, besides itself.
may_call <- list(utils = "utils", readers = c("utils", "readers"),
                 features = c("utils", "readers", "features"))

# The top-level definitions of each file (name -> file), and each
# definition's body.
definitions <- function(dir) {
  defs <- list()
  for (f in sort(list.files(dir, "\\.R$"))) {
    for (e in as.list(parse(file.path(dir, f), keep.source = FALSE))) {
      if (is.call(e) && as.character(e[[1L]]) %in% c("<-", "=") && is.name(e[[2L]]))
        defs[[length(defs) + 1L]] <- list(name = as.character(e[[2L]]), file = f, value = e[[3L]])
    }
  }
  defs
}

# Every name used in an expression.
names_in <- function(e) unique(all.names(e))

# The calls that break the layers, as "file: name -> file (layer)".
violations <- function(dir) {
  defs <- definitions(dir)
  home <- vapply(defs, `[[`, "", "file")
  names(home) <- vapply(defs, `[[`, "", "name")
  dup <- names(home)[duplicated(names(home))]
  if (length(dup)) stop("defined in two files: ", paste(unique(dup), collapse = ", "))
  out <- character()
  for (d in defs) {
    from <- layer_of(d$file)
    used <- intersect(names_in(d$value), names(home))
    for (u in used) {
      to <- layer_of(home[[u]])
      if (!to %in% may_call[[from]])
        out <- c(out, sprintf("%s: %s calls %s (%s, a %s file)", d$file, d$name, u,
                              home[[u]], to))
    }
  }
  out
}

# The helper and reader files among themselves call without a cycle, so that
# each can be read (and tested) on top of the ones it calls: the files that
# a cycle holds (with those that call into one), or none.
cycles <- function(dir) {
  defs <- definitions(dir)
  home <- vapply(defs, `[[`, "", "file")
  names(home) <- vapply(defs, `[[`, "", "name")
  low <- function(f) layer_of(f) != "features"
  calls <- list()
  for (d in defs) if (low(d$file)) {
    to <- unique(home[intersect(names_in(d$value), names(home))])
    calls[[d$file]] <- unique(c(calls[[d$file]], setdiff(to[vapply(to, low, NA)], d$file)))
  }
  left <- names(calls)
  repeat {
    done <- left[vapply(left, function(f) !any(calls[[f]] %in% left), NA)]
    if (!length(done)) break
    left <- setdiff(left, done)
  }
  left
}

args <- commandArgs(TRUE)
dir <- if (length(args)) args[1L] else "R"
bad <- violations(dir)
if (length(bad)) {
  cat("Calls against the layers of R/ (utils < read-tables < features):\n",
      paste0("  ", bad, "\n"), sep = "")
  quit(status = 1L)
}
loop <- cycles(dir)
if (length(loop)) {
  cat("These helper and reader files hold a cycle of calls, or call into one:",
      paste(loop, collapse = ", "), "\n")
  quit(status = 1L)
}
# The check itself: a helper that calls a feature's function is refused.
planted <- file.path(tempfile("layers"), "R")
dir.create(planted, recursive = TRUE)
invisible(file.copy(list.files(dir, "\\.R$", full.names = TRUE), planted))
feature <- definitions(planted)
feature <- Filter(function(d) layer_of(d$file) == "features" && is.call(d$value) &&
                    identical(d$value[[1L]], as.name("function")), feature)[[1L]]
cat(sprintf("\n.planted_helper <- function(x) %s(x)\n", feature$name),
    file = file.path(planted, "utils-checks.R"), append = TRUE)
caught <- violations(planted)
if (!any(grepl(sprintf("utils-checks.R: .planted_helper calls %s", feature$name), caught,
               fixed = TRUE))) {
  cat("layers.R failed to see a planted call from utils-checks.R into", feature$file, "\n")
  quit(status = 1L)
}
# And a call back from the blocks of indices into the ids, which call
# them, is a cycle.
cat("\n.planted_block_helper <- function(x) .sequence_key(x, 'x', NULL)\n",
    file = file.path(planted, "utils-blocks.R"), append = TRUE)
if (!all(c("utils-blocks.R", "utils-ids.R") %in% cycles(planted))) {
  cat("layers.R failed to see a planted cycle between utils-blocks.R and utils-ids.R\n")
  quit(status = 1L)
}
cat(sprintf("R/ keeps its layers (%d definitions)\n", length(definitions(dir))))
