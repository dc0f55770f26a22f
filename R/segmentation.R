#' Binary segmentation of signals, over the whole model path
#'
#' Gives the guesses of every model with 0 to `max.breaks` breaks of each
#' sequence, as the long guess table that [seamLossDataset()] scores, and
#' with `costs = TRUE` the cost of each model, which [penaltyError()] takes.
#' A simple reference method, so that the scoring toolkit can be tried on a
#' data set without any other package.
#' ```r
#' guesses <- binarySegmentation(simulatedProfiles$signal, max.breaks = 6)
#' ```
#'
#' Least-squares binary segmentation of the mean: starting from one segment
#' per sequence, each step splits the segment whose best split lowers the
#' sum of squared errors the most. The
#' model with `k` breaks is the set of splits after `k` steps, so the models
#' are nested. Of splits that lower it equally, the leftmost in a segment
#' wins, and between segments the one made first (the left piece of a split
#' before its right piece). A step costs about the length of the segment it
#' splits, not the number of segments made so far, so long paths are quick
#' to follow (their table, which grows with the square of the breaks, is not).
#'
#' A break at position `p` ends a segment at the data point at base `p`: the
#' next segment starts at the next data point, as [seamLoss()] expects (see
#' its Positions).
#'
#' Signals of any finite size (up to the largest double, or down among the
#' subnormal numbers) are segmented as their shape asks: the splits are
#' chosen on each sequence's signal scaled by a power of two, which changes
#' no rounding.
#'
#' @param signal A data frame with columns `sequence` (any type that can be
#'   told apart by [as.character()]), `position` (the base of each data
#'   point, whole numbers) and `signal` (numeric, finite), in any order.
#'   Positions must be 1 or more and unique within a sequence, and the
#'   signal finite: a position below 1, a position given twice or a value
#'   that is not finite (NA, NaN, Inf) is refused, naming the rows (and the
#'   sequence), unless `mend = TRUE`.
#' @param max.breaks The largest number of breaks, a single whole number of 0
#'   or more, or `Inf` for the whole path. A sequence of `n` data points has
#'   at most `n - 1` breaks. The guess table of a path grows with the square
#'   of its breaks (model `k` has `k` rows): a `max.breaks` whose table
#'   would hold more rows than a data frame can, or need more memory than the
#'   system has available, is refused before any path is followed, with the
#'   size it would need and the largest `max.breaks` that fits.
#' @param costs If `TRUE`, the result is a list of the guesses and the cost of
#'   every model (see Value); if `FALSE`, the guesses alone.
#' @param mend If `TRUE`, the signal is mended first, as real arrays need
#'   it: rows whose signal is NA, NaN or infinite are left out, then the
#'   rows of one sequence at one position (probes at one map position) are
#'   made one, holding the [mean()] of their signal, with a message of class
#'   `seamLoss_signal_mended` that says how many rows each step changed. The
#'   guesses lie at the positions of the mended signal. `FALSE` (the
#'   default) refuses such rows instead.
#' @return (Tables of the class of `signal`: a data.table or a tibble in, the
#'   same out.) With `costs = FALSE`, a data frame in the long format that
#'   [seamLossDataset()] takes for its guesses, with columns `sequence`,
#'   `model` (integer) and `position` (integer), one row per guessed break,
#'   ordered by sequence (as they first appear in `signal`), model and
#'   position. A model without breaks has one row with position `NA`, so
#'   that it appears in the path.
#'
#'   Every sequence has the same models, 0 to `K`, where `K` is the smaller
#'   of `max.breaks` and the largest `n - 1` of any sequence. **Model `k`
#'   holds `min(k, n - 1)` breaks**: a sequence of `n` data points whose path
#'   ends at `n - 1` breaks, before `K`, carries its full model (every data
#'   point a segment of its own) as each larger model. So every (sequence,
#'   model) pair has rows, and a short sequence is scored on the larger
#'   models as its finest segmentation rather than as having no guesses. A
#'   sequence of one data point has no breaks in any model: one row with
#'   position `NA` per model.
#'
#'   With `costs = TRUE`, a list of two data frames:
#'   \describe{
#'     \item{guesses}{the data frame above.}
#'     \item{costs}{one row per sequence and model, in the same order:
#'       `sequence`, `model` and `cost` (double), the residual sum of
#'       squares of the signal around the mean of each segment of the model,
#'       summed over its segments. Each segment's sum is taken around its own
#'       mean, so that a signal far from zero loses no precision. A carried
#'       model has the cost of the sequence's full model, 0. A cost too large
#'       for a double (signals beyond about `1e154`) is `Inf`; the guesses
#'       are still exact.}
#'   }
#'   These are the costs that [penaltyError()] takes, with the scores of the
#'   guesses, to choose a penalty.
#'
#'   A signal without rows gives data frames of these columns without rows.
#' @seealso [seamLossDataset()] to score the result, [penaltyError()] to
#'   choose a penalty with the costs.
#' @export
#' @examples
#' p <- simulatedProfiles
#' one <- p$signal[p$signal$sequence == p$last.base$sequence[1], ]
#' path <- binarySegmentation(one, max.breaks = 3)
#' path
#' # The guesses of the model with two breaks:
#' path$position[path$model == 2]
#' # With the cost of every model: it falls as breaks are added.
#' binarySegmentation(one, max.breaks = 3, costs = TRUE)$costs
#' # A sequence of three data points carries its full model beyond 2 breaks.
#' short <- data.frame(sequence = "s", position = 1:3, signal = c(0, 5, 1))
#' binarySegmentation(rbind(short, transform(one, sequence = "long")), 3)[1:9, ]
#' # An array's signal with a missing value and two probes at one position:
#' # refused, or with mend = TRUE left out and averaged.
#' messy <- data.frame(sequence = "s", position = c(1, 2, 2, 3, 4, 5, 6),
#'                     signal = c(0, 0.2, 0.4, NA, 5, 4, 5))
#' try(binarySegmentation(messy, 2))
#' binarySegmentation(messy, 2, mend = TRUE)
binarySegmentation <- function(signal, max.breaks = 10, costs = FALSE, mend = FALSE) {
  call <- sys.call()
  .signal_table(signal, call)
  .check_whole_number(max.breaks, "max.breaks", call, min = 0, max = Inf, infinite = TRUE)
  .check_flag(costs, "costs", call)
  .check_flag(mend, "mend", call)
  sig <- .read_signal(signal, mend, call)
  y <- sig$y
  pos <- sig$pos
  # A guess at position 0 or below could never be scored.
  .signal_below(pos, sig$key, call)
  keys <- unique(sig$key)
  # The rows of every sequence, in order of position, from one sort of the
  # whole table rather than a scan of it per sequence.
  rows.of <- .signal_rows(match(sig$key, keys), pos, keys, call = call)
  signal <- sig$table
  rm(sig)
  .binseg_check_size(lengths(rows.of, use.names = FALSE), max.breaks, call)
  paths <- lapply(rows.of, function(rows) .binseg_path(y[rows], max.breaks, costs))
  # Every sequence gets the models 0 to K; one whose path ends earlier
  # repeats its last (full) model, so that no (sequence, model) pair is
  # missing from the table.
  ends <- vapply(paths, function(x) length(x$splits), 0L, USE.NAMES = FALSE)
  n.seq <- length(paths)
  n.models <- if (n.seq) max(ends) + 1L else 0L
  size <- pmin(rep(seq_len(n.models) - 1L, n.seq), rep(ends, each = n.models))
  # The guesses of model k are the first k splits of the path, in order of
  # position: all of them picked out of one vector of split positions and
  # sorted at once, a model without any holding one NA.
  at <- unlist(lapply(seq_len(n.seq), function(s) rows.of[[s]][paths[[s]]$splits]))
  offset <- rep(c(0L, cumsum(ends))[seq_len(n.seq)], each = n.models)
  n.rows <- pmax(size, 1L)
  take <- rep(offset, size) + sequence(size)
  pair <- rep(seq_along(size), n.rows)
  position <- rep(NA_integer_, length(pair))
  position[rep(size > 0L, n.rows)] <- pos[at[take]]
  position <- position[order(pair, position, method = "radix")]
  first <- vapply(rows.of, function(r) min(r), 0L, USE.NAMES = FALSE)
  model <- rep(seq_len(n.models) - 1L, n.seq)
  guesses <- data.frame(sequence = signal$sequence[rep(rep(first, each = n.models), n.rows)],
                        model = model[pair], position = position, stringsAsFactors = FALSE)
  if (!costs) return(.like_input(guesses, signal))
  cost <- unlist(lapply(seq_len(n.seq), function(s)
    paths[[s]]$cost[size[(s - 1L) * n.models + seq_len(n.models)] + 1L]))
  .like_input(list(guesses = guesses,
                   costs = data.frame(sequence = signal$sequence[rep(first, each = n.models)],
                                      model = model, cost = as.double(cost),
                                      stringsAsFactors = FALSE)), signal)
}

