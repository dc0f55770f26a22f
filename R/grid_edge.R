# Least errors at the end of what was tried. A method whose least error
# lies at an end of its grid of parameter values, or a model path whose
# least error lies at its largest model, may do better beyond it: the
# benchmark warns and marks it, and so do penaltyError() and the print of a
# data set's scores for a path that may be too short.

# The lowest parameter value each built-in method accepts: an end of its
# grid there cannot be extended, and is not reported.
.grid_floor <- c(binseg = 0, DNAcopy = 0, PELT = 0)

# The ends of each method's grid that reach its least error: one row per
# method and end, with `method`, `parameter` (the value at the end), `end`
# ("lowest" or "highest"), `total` (the least total) and `best` (the value
# the method is reported at). A grid is the method's numeric parameter
# values among those it is ranked on (scored on some sequence, with the
# fewest failures); grids of fewer than two values, of other types, and
# least totals of 0 (which no value can beat) give no row.
.grid_edges <- function(by.parameter, methods, best) {
  rows <- list()
  for (m in seq_along(methods)) {
    seg <- methods[[m]]
    if (!is.numeric(seg$parameters)) next
    name <- names(methods)[m]
    b <- which(best$method == name)
    if (!length(b) || !(best$total[b] > 0)) next
    r <- which(by.parameter$method == name & by.parameter$n.sequences > 0L &
                 by.parameter$n.failed == best$n.failed[b])
    value <- as.double(by.parameter$parameter[r])
    if (length(unique(value)) < 2L) next
    floor <- if (is.null(seg$builtin)) -Inf else .grid_floor[[seg$builtin]]
    total <- by.parameter$total[r]
    for (end in c("lowest", "highest")) {
      at <- if (end == "lowest") min(value) else max(value)
      if (end == "lowest" && at <= floor) next
      if (!any(total[value == at] == best$total[b])) next
      rows[[length(rows) + 1L]] <- data.frame(
        method = name, parameter = at, end = end, total = best$total[b],
        best = as.double(best$parameter[b]), stringsAsFactors = FALSE)
    }
  }
  if (!length(rows))
    return(data.frame(method = character(), parameter = double(), end = character(),
                      total = double(), best = double(), stringsAsFactors = FALSE))
  do.call(rbind, rows)
}

# What to say of each end, "binseg at 8, the highest value of its grid
# (extend the grid above 8)".
.grid_edge_text <- function(edges) {
  sprintf("%s at %s, the %s value of its grid (extend it %s %s)", edges$method,
          .id_text(edges$parameter), edges$end,
          ifelse(edges$end == "lowest", "below", "above"), .id_text(edges$parameter))
}

# The built-in methods whose penalty is scaled by a noise estimate.
.noise_scaled <- c("binseg", "PELT")

# For each end, on how many of the benchmark's signals (a list of data
# frames, one per sequence) the method's noise estimate collapsed and the
# signal's standard deviation stood in for it (see .noise_scale()): 0 for a
# method of one's own and for DNAcopy.
.grid_edge_collapsed <- function(edges, methods, signals) {
  if (!nrow(edges)) return(integer())
  scaled <- vapply(edges$method, function(name) {
    b <- methods[[name]]$builtin
    !is.null(b) && b %in% .noise_scaled
  }, NA, USE.NAMES = FALSE)
  if (!any(scaled)) return(integer(nrow(edges)))
  n <- sum(vapply(signals, function(s) !is.na(.noise_scale(s$signal)$collapsed), NA))
  ifelse(scaled, n, 0L)
}

# One warning per run, of class seamLoss_grid_edge, with the ends as the
# field `edges`, and in the field `collapsed` the count of signals on which
# the noise estimate of each end's method collapsed. The standard deviation
# that stands in for a collapsed estimate holds the steps of the signal as
# well as its noise, so it can only make the penalty larger: a lowest end
# reached where it stood in is most likely its doing, which a grid extended
# below would only work around, and the warning says so of that method. (A
# highest end is the opposite of what a stand-in too large would do.)
.warn_grid_edges <- function(edges, call, collapsed = integer(nrow(edges)), n.signals = 0L) {
  if (!nrow(edges)) return(invisible())
  n <- length(unique(edges$method))
  text <- .grid_edge_text(edges)
  hit <- collapsed > 0L & edges$end == "lowest"
  text[hit] <- sprintf("%s; but its noise estimate mad(diff(signal)) / sqrt(2) collapsed on %d of %d sequences (equal neighbours, or a level that moves every few points), and the standard deviation of the signal, which holds its steps as well, stood in for it: that larger scale is the likely cause, and a method of your own with a noise scale that fits these series the remedy",
                       text[hit], collapsed[hit], n.signals)
  .warn("the least error of %s lies at an end of %s grid of parameter values, so a value beyond it may do better: %s. Run again with the grid extended past that end (methods = list(name = segmenter(\"name\", values)))",
        if (n == 1L) "1 method" else sprintf("%d methods", n), if (n == 1L) "its" else "their",
        paste(text, collapse = "; "),
        class = "seamLoss_grid_edge", call = call,
        fields = list(edges = edges, collapsed = collapsed))
}

# The methods of a penaltyError() table whose least-error interval is the
# one from penalty 0 with a total above 0: at penalty 0 every sequence
# selects its least-cost model, the largest of a path as a rule, so a
# longer path may do better. Returns the rows of `table`.
.path_edge_rows <- function(table) {
  which(table$least.error & table$min.penalty == 0 & table$total > 0)
}

.warn_path_edge <- function(table, method, call) {
  rows <- .path_edge_rows(table)
  if (!length(rows)) return(invisible())
  who <- if (length(method))
    sprintf(" of method%s %s", if (length(rows) == 1L) "" else "s",
            .quote_list(vapply(rows, function(i) paste(vapply(
              table[i, method, drop = FALSE], .id_text, ""), collapse = ", "), "")))
  else ""
  .warn("the least error%s is at penalty 0, where every sequence selects its least-cost model: the path of models may be too short; make a longer one (a larger 'max.breaks' for binarySegmentation()) and choose again",
        who, class = "seamLoss_path_edge", call = call, fields = list(rows = rows))
}


# Whether a data set's models are a path whose least-error model is one of
# its largest: one numeric model column, models of more than one size, and
# the best (a row of by.model) among those of most guesses, with a total
# above 0.
.dataset_path_edge <- function(by.model, mcols, best) {
  if (length(mcols) != 1L || !is.numeric(by.model[[mcols]]) || nrow(by.model) < 2L ||
      !nrow(best))
    return(FALSE)
  size <- by.model$n.guesses
  length(unique(size)) > 1L && best$n.guesses == max(size) && best$total > 0
}
