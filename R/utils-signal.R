# Signal tables as real arrays give them: values missing (NA) or infinite
# (a log ratio of 0), probes of one sequence at one map position. Every
# reader of a signal table (binarySegmentation(), segmentationCosts(),
# benchmarkSegmenters()) refuses them alike by default, with how many rows
# and which, so that no method sees a signal that another does not; with
# mend = TRUE .mend_signal() drops the values that are not finite and
# averages the rows of one position first, and says how many rows it
# changed.

# Rows as a message lists them: "row 3", "rows 3, 8 and 12", "rows 3, 8, 12,
# ... (the first 3 of 40)".
.rows_text <- function(rows, shown = 3L) {
  n <- length(rows)
  if (n == 1L) return(sprintf("row %d", rows))
  if (n <= shown) return(sprintf("rows %s and %d", paste(rows[-n], collapse = ", "), rows[n]))
  sprintf("rows %s, ... (the first %d of %d)", paste(rows[seq_len(shown)], collapse = ", "),
          shown, n)
}

# The values of a signal column that are not finite, refused with their
# count and first rows; `y` is numeric.
.finite_signal <- function(y, call) {
  bad <- which(!is.finite(y))
  if (!length(bad)) return(invisible(y))
  n.na <- sum(is.na(y[bad]))
  n.inf <- length(bad) - n.na
  what <- paste(c(if (n.na) sprintf("%d NA or NaN", n.na),
                  if (n.inf) sprintf("%d infinite", n.inf)), collapse = " and ")
  .abort("'signal' column 'signal' must be finite numbers without NA: %d row%s %s not (%s: %s); drop those rows, or set mend = TRUE to leave them out (and average the rows of a position given more than once)",
         length(bad), if (length(bad) == 1L) "" else "s", if (length(bad) == 1L) "is" else "are",
         what, .rows_text(bad), class = "seamLoss_signal_error", call = call,
         fields = list(rows = bad))
}

# Signal positions below the first base of their sequence (1, or a vector
# by row), refused with the row and the sequence; `arg` names the table.
.signal_below <- function(pos, key, call, first.base = 1L, arg = "signal") {
  bad <- which(pos < first.base)
  if (!length(bad)) return(invisible())
  i <- bad[1L]
  fb <- if (length(first.base) > 1L) first.base[i] else first.base
  .abort("'%s' has position %d for sequence '%s' (row %d), below %s%s; shift the sequence's positions (its breaks and last base with them) so that they start at 1 or later",
         arg, pos[i], key[i], i, if (fb == 1L) "1: positions are bases from 1"
                            else sprintf("its first base %d", fb),
         if (length(bad) > 1L) sprintf(" (%d rows are below)", length(bad)) else "",
         class = "seamLoss_signal_error", call = call, fields = list(rows = bad))
}

# The signal table mended: rows whose signal is NA, NaN or infinite left
# out, then the rows of one sequence at one position made one, the first of
# them, holding the mean() of their signal (its other columns are the first
# row's). Rows keep their order. A message of class seamLoss_signal_mended
# says how many rows each step changed, when any. Positions or sequences
# that fail their checks are left for the caller's checks to refuse.
.mend_signal <- function(signal, call) {
  y <- signal[["signal"]]
  if (!is.numeric(y)) return(signal)
  pos <- signal[["position"]]
  seq <- signal[["sequence"]]
  if (!is.atomic(seq) || anyNA(seq) || !is.numeric(pos) || is.object(pos)) return(signal)
  keep <- which(is.finite(y))
  n.dropped <- length(y) - length(keep)
  n.na <- sum(is.na(y))
  key <- .sequence_key(seq[keep], "'signal'", call = call)
  # Rows whose position is NA stay apart: the caller refuses them.
  at <- pos[keep]
  id <- .combination_id(list(key, at))
  id[is.na(at)] <- max(c(0L, id)) + seq_len(sum(is.na(at)))
  first <- !duplicated(id)
  n.merged <- sum(!first)
  if (!n.dropped && !n.merged) return(signal)
  rows <- keep[first]
  cols <- lapply(names(signal), function(j) signal[[j]][rows])
  names(cols) <- names(signal)
  if (n.merged) {
    groups <- match(id, id[first])
    several <- tabulate(groups, length(rows)) > 1L
    by <- .split_by(y[keep], groups, length(rows))
    cols$signal[several] <- vapply(by[several], mean.default, 0, USE.NAMES = FALSE)
  }
  n.groups <- if (n.merged) sum(several) else 0L
  what <- c(if (n.dropped) sprintf("left out %d row%s whose signal is not finite (%d NA or NaN, %d infinite)",
                                  n.dropped, if (n.dropped == 1L) "" else "s", n.na, n.dropped - n.na),
            if (n.merged) sprintf("averaged %d rows at %d position%s given more than once for their sequence into one row each",
                                 n.merged + n.groups, n.groups, if (n.groups == 1L) "" else "s"))
  .inform("mend = TRUE: %s; %d of %d rows are left", paste(what, collapse = "; "),
          length(rows), length(y), class = "seamLoss_signal_mended", call = call,
          fields = list(n.dropped = n.dropped, n.averaged = n.merged + n.groups,
                        n.rows = length(rows)))
  structure(cols, class = "data.frame", row.names = .set_row_names(length(rows)))
}
