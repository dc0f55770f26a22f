#' Score on probes instead of bases
#'
#' Gives the true breaks and the guesses mapped from bases to the indices of
#' a table of probes (the data points of an array, or any measurements at
#' scattered positions), with the last base of each sequence on that scale,
#' so that a segmentation can be scored on probes as well as on bases, and
#' the two compared.
#' ```r
#' on <- probeIndices(probes, breaks, guesses)
#' seamLossDataset(on$breaks, on$guesses, on$last.base)
#' ```
#'
#' On bases, imprecision is measured in bases of the break's region: where
#' probes are sparse a guess four probes off can be a small fraction of it,
#' where they are dense one probe can be a large one. On probe indices every
#' probe counts as one step. Score on bases when the position itself is what
#' matters (a breakpoint in the genome, a date) and the probes cover the
#' sequence evenly; score on probes when the data cannot place a break more
#' finely than between two probes and their spacing is uneven, so that a
#' method is judged on what the data let it see. The counts rarely change
#' between the two; imprecision does.
#'
#' @section The mapping:
#' The probes of each sequence are numbered 1 to `n` in order of position.
#' A position `p` becomes the number of probes at positions up to `p`: a
#' break at a probe's position (which ends a segment at that probe, as for
#' [seamLoss()]) becomes that probe's index, and a position between two
#' probes becomes the index of the probe before it, since it falls in the
#' same gap between probes `i` and `i + 1`. So every position from probe
#' `i` up to the base before probe `i + 1` maps to `i`, and a position at
#' or after the last probe maps to `n`. The last base of each sequence is
#' `n + 1`, so that the indices 1 to `n` are all valid positions.
#'
#' A position before the first probe of its sequence has no probe before it
#' and is refused, as are two true breaks, or two guesses of one model, in
#' the same gap between probes (probes cannot tell them apart): the error
#' names the table, the row, the sequence and (for guesses) the model.
#'
#' @param probes A data frame with columns `sequence` and `position` (the
#'   base of each probe, whole numbers from 1, unique within a sequence: a
#'   position below 1 or given twice is refused as a signal table's is, with
#'   an error of class `seamLoss_signal_error` whose field `rows` holds the
#'   rows), one row per probe; other columns are ignored, so a signal table
#'   will do.
#' @param mend If `TRUE`, the probes are those of the signal table as
#'   [binarySegmentation()] and [benchmarkSegmenters()] mend it with
#'   `mend = TRUE`: rows whose `signal` (where the table has that column) is
#'   not finite are left out (a `signal` column that is not plain numbers,
#'   such as text or `NA` alone, is refused as they refuse it), and a position given more than once for a
#'   sequence is one probe; a message of class `seamLoss_signal_mended` says
#'   how many rows it changed. So the indices are those of the data points
#'   the methods saw.
#' @param breaks A data frame of the true breaks, with columns `sequence`
#'   and `position`, as [seamLossDataset()] takes it; or `NULL`.
#' @param guesses A data frame of guesses with columns `sequence`,
#'   `position` and any others (the model columns), as [seamLossDataset()]
#'   takes it; a position `NA` stays `NA`. Or `NULL`.
#' @return A list of:
#'   \describe{
#'     \item{breaks, guesses}{the tables given (or `NULL`), as plain data
#'       frames, with `position` replaced by the probe index (integer) and
#'       every other column as it was.}
#'     \item{last.base}{a data frame with columns `sequence` and
#'       `last.base`, the number of probes plus 1, one row per sequence of
#'       `probes` in the order they first appear.}
#'     \item{probes}{`probes` in order of sequence (as above) and position,
#'       with the column `index`, each probe's index, added.}
#'   }
#'   Pass `breaks`, `guesses` and `last.base` to [seamLossDataset()] to
#'   score on probes. Every sequence of `breaks` and `guesses` must have
#'   probes.
#' @seealso [seamLossDataset()] to score the result; the vignette's
#'   real-data article, `vignette("real-data", package = "seamLoss")`.
#' @export
#' @examples
#' # Probes at scattered bases of one sequence; the break lies in the gap
#' # between the probes at 400 and 5000, the guess one probe later.
#' probes <- data.frame(sequence = "chr1",
#'                      position = c(10, 200, 400, 5000, 5100, 5200, 9000))
#' breaks <- data.frame(sequence = "chr1", position = 2000)
#' guesses <- data.frame(sequence = "chr1", model = 1, position = 5000)
#' on <- probeIndices(probes, breaks, guesses)
#' on$breaks
#' on$guesses
#' on$last.base
#' # One probe late: 1 of the 4 probe steps above the break on probes, ...
#' seamLossDataset(on$breaks, on$guesses, on$last.base)$by.model$imprecision
#' # ... 3000 of the 7999 bases above it on bases.
#' seamLossDataset(breaks, guesses, c(chr1 = 10000))$by.model$imprecision
probeIndices <- function(probes, breaks = NULL, guesses = NULL, mend = FALSE) {
  call <- sys.call()
  if (!is.data.frame(probes))
    .abort("'probes' must be a data frame with columns 'sequence' and 'position'", call = call)
  .need_columns(probes, "probes", c("sequence", "position"), call)
  .check_flag(mend, "mend", call)
  if (mend) probes <- .mend_probes(probes, call)
  for (arg in c("breaks", "guesses")) {
    df <- get(arg)
    if (!is.null(df) && !is.data.frame(df))
      .abort("'%s' must be a data frame with columns 'sequence' and 'position', or NULL",
        arg, call = call)
    if (!is.null(df)) .need_columns(df, arg, c("sequence", "position"), call)
  }
  p <- .read_probes(probes, call)
  probes <- as.data.frame(probes, stringsAsFactors = FALSE)[p$order, , drop = FALSE]
  probes$index <- sequence(p$n.probes)
  row.names(probes) <- NULL
  list(breaks = .probe_indices(breaks, "breaks", FALSE, p, call),
       guesses = .probe_indices(guesses, "guesses", TRUE, p, call),
       last.base = data.frame(sequence = p$sequence, last.base = p$n.probes + 1L,
                              stringsAsFactors = FALSE),
       probes = probes)
}

# The probes of every sequence: whole positions from 1, each once per
# sequence. Returns the sequences as written (`keys`) and as given
# (`sequence`, factors as text), in the order they first appear, the
# probes' order by sequence and position (`order`), each sequence's
# positions in that order (`by.seq`) and its number of probes.
.read_probes <- function(probes, call) {
  pos <- .whole_numbers(probes[["position"]], "'probes' column 'position'", call)
  if (anyNA(pos))
    .abort("'probes' column 'position' has NA in row %d", which(is.na(pos))[1L], call = call)
  ids <- .sequence_ids(probes[["sequence"]], "'probes'", call)
  keys <- ids$key
  # A probe at 0 or below is no base of its sequence.
  .signal_below(pos, keys[ids$at], call, arg = "probes")
  # Probes in order of sequence and position, each position once.
  check <- .position_check(pos, group = ids$at, lower = -Inf)
  if (check$status)
    .abort("'probes' has position %d twice for sequence '%s' (rows %d and %d): give each probe once, averaging or dropping repeated probes first; or set mend = TRUE",
      check$value, keys[ids$at[check$index[1L]]], check$index[1L], check$index[2L],
      class = "seamLoss_signal_error", call = call, fields = list(rows = check$index))
  o <- check$order
  by.seq <- split(pos[o], factor(ids$at[o], levels = seq_along(keys)))
  sequence <- probes[["sequence"]][match(seq_along(keys), ids$at)]
  if (is.factor(sequence)) sequence <- as.character(sequence)
  list(keys = keys, sequence = sequence, order = o, by.seq = by.seq,
       n.probes = lengths(by.seq, use.names = FALSE))
}

# The breaks or guesses `df` (NULL: none) with their positions as probe
# indices on the probes p (.read_probes()): the number of probes at or
# before each. Guesses (model = TRUE) are grouped by their other columns,
# their models; an NA position declares a model.
.probe_indices <- function(df, arg, model, p, call) {
  if (is.null(df)) return(NULL)
  by.seq <- p$by.seq
  d.ids <- .sequence_ids(df[["sequence"]], sprintf("'%s'", arg), call)
  s <- match(d.ids$key, p$keys)[d.ids$at]
  pos <- .whole_numbers(df[["position"]], sprintf("'%s' column 'position'", arg), call)
  others <- if (model) setdiff(names(df), c("sequence", "position")) else character()
  where <- function(i) {
    w <- sprintf("sequence '%s'", d.ids$key[d.ids$at[i]])
    if (length(others))
      w <- paste0(w, ", ", .model_label(lapply(stats::setNames(others, others),
                                               function(m) df[[m]][[i]])))
    sprintf("%s (row %d)", w, i)
  }
  unknown <- which(is.na(s))
  if (length(unknown))
    .abort("'%s' has a position for %s, but 'probes' has no probes for that sequence",
      arg, where(unknown[1L]), call = call)
  if (!model && anyNA(pos))
    .abort("'%s' has position NA for %s", arg, where(which(is.na(pos))[1L]), call = call)
  index <- rep(NA_integer_, length(pos))
  for (k in unique(s)) {
    r <- which(s == k & !is.na(pos))
    index[r] <- findInterval(pos[r], by.seq[[k]])
  }
  # Each position on a probe index, and two positions of one sequence (and
  # model) not in the same gap between probes.
  group <- if (model) .combination_id(c(list(s), lapply(others, function(m) df[[m]]))) else s
  check <- .position_check(index, group = group, first = "rows")
  if (check$status == 1L) {
    i <- check$index
    .abort("'%s' has position %d for %s, before the first probe of the sequence (position %d): no probe index holds it",
      arg, pos[i], where(i), by.seq[[s[i]]][1L], call = call)
  }
  if (check$status == 2L) {
    j <- check$index[1L]
    i <- check$index[2L]
    gap <- by.seq[[s[i]]][index[i] + 0:1]
    .abort("'%s' has positions %d (row %d) and %d (row %d) for %s in the same gap between probes (%s): on probes they are one position; give one of them",
      arg, pos[j], j, pos[i], i, sub(" \\(row [0-9]+\\)$", "", where(i)),
      if (is.na(gap[2L])) sprintf("at or after the last probe, at %d", gap[1L])
      else sprintf("from the probe at %d to the one at %d", gap[1L], gap[2L]), call = call)
  }
  out <- as.data.frame(df, stringsAsFactors = FALSE)
  out$position <- index
  out
}

# The probes as the methods saw a signal mended with mend = TRUE: with a
# numeric column `signal`, as .mend_signal() mends it; without one, each
# position of a sequence once (the first of its rows).
.mend_probes <- function(probes, call) {
  if ("signal" %in% names(probes)) {
    # A signal column is mended as every reader of a signal mends it, and
    # refused where they refuse it.
    .check_column(probes[["signal"]], "probes", "signal", call)
    .signal_values(probes[["signal"]], "probes", call)
    return(.mend_signal(probes, call))
  }
  seq <- probes[["sequence"]]
  pos <- probes[["position"]]
  if (!is.atomic(seq) || anyNA(seq) || !is.atomic(pos) || is.null(pos)) return(probes)
  twice <- duplicated(.combination_id(list(.sequence_key(seq, "'probes'", call = call), pos))) &
    !is.na(pos)
  if (!any(twice)) return(probes)
  rows <- which(!twice)
  .inform("mend = TRUE: left out %d probe%s at a position given before for their sequence; %d of %d rows are left",
          sum(twice), if (sum(twice) == 1L) "" else "s", length(rows), length(pos),
          class = "seamLoss_signal_mended", call = call,
          fields = list(n.dropped = sum(twice), n.averaged = 0L, n.rows = length(rows)))
  cols <- lapply(names(probes), function(j) probes[[j]][rows])
  names(cols) <- names(probes)
  structure(cols, class = "data.frame", row.names = .set_row_names(length(rows)))
}
