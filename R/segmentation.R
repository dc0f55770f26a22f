#' Binary segmentation of signals, over the whole model path
#'
#' A simple reference method, so that the scoring toolkit can be tried on a
#' data set without any other package: least-squares binary segmentation of
#' the mean. Starting from one segment per sequence, each step splits the
#' segment whose best split lowers the sum of squared errors the most. The
#' model with `k` breaks is the set of splits after `k` steps, so the models
#' are nested.
#'
#' A break at position `p` ends a segment at the data point at base `p`: the
#' next segment starts at the next data point. These are the positions that
#' [seamLoss()] expects.
#'
#' @param signal A data frame with columns `sequence` (any type that can be
#'   told apart by [as.character()]), `position` (the base of each data
#'   point, whole numbers) and `signal` (numeric, without NA), in any order.
#'   Positions must be unique within a sequence.
#' @param max.breaks The largest number of breaks, a single whole number of 0
#'   or more, or `Inf` for the whole path. A sequence of `n` data points has
#'   at most `n - 1` breaks, so its path stops there.
#' @return A data frame in the long format that [seamLossDataset()] takes for
#'   its guesses, with columns `sequence`, `model` (integer: the number of
#'   breaks of the model) and `position` (integer), one row per guessed break,
#'   ordered by sequence (as they first appear in `signal`), model and
#'   position. The model with no breaks has one row with position `NA`, so
#'   that it appears in the path.
#'
#'   A sequence of `n` data points has the models 0 to
#'   `min(max.breaks, n - 1)` only: a short sequence has fewer models than the
#'   others. [seamLossDataset()] scores such a sequence on each larger model as
#'   having no guesses, i.e. with all its breaks as false negatives.
#'
#'   A signal without rows gives a data frame of these three columns without
#'   rows.
#' @seealso [seamLossDataset()] to score the result.
#' @export
#' @examples
#' p <- simulatedProfiles
#' one <- p$signal[p$signal$sequence == p$last.base$sequence[1], ]
#' path <- binarySegmentation(one, max.breaks = 3)
#' path
#' # The guesses of the model with two breaks:
#' path$position[path$model == 2]
binarySegmentation <- function(signal, max.breaks = 10) {
  call <- sys.call()
  if (!is.data.frame(signal))
    .toolkit_error(call, "'signal' must be a data frame with columns 'sequence', 'position' and 'signal'")
  .need_columns(call, signal, "signal", c("sequence", "position", "signal"))
  if (!is.numeric(max.breaks) || is.object(max.breaks) || length(max.breaks) != 1L ||
      is.na(max.breaks) || max.breaks < 0 ||
      (is.finite(max.breaks) && max.breaks != trunc(max.breaks)))
    .toolkit_error(call, "'max.breaks' must be a single whole number of 0 or more, or Inf")
  y <- signal$signal
  if (!is.numeric(y) || anyNA(y) || any(!is.finite(y)))
    .toolkit_error(call, "'signal' column 'signal' must be finite numbers without NA")
  pos <- .whole_numbers(call, signal$position, "'signal' column 'position'")
  if (anyNA(pos))
    .toolkit_error(call, sprintf("'signal' column 'position' has NA in row %d",
                                 which(is.na(pos))[1L]))
  seq.key <- .sequence_key(call, signal$sequence, "'signal'")
  keys <- unique(seq.key)
  first <- match(keys, seq.key)
  pieces <- lapply(seq_along(keys), function(s) {
    rows <- which(seq.key == keys[s])
    o <- order(pos[rows])
    p <- pos[rows][o]
    if (anyDuplicated(p))
      .toolkit_error(call, sprintf("'signal' has position %d twice for sequence '%s'",
                                   p[anyDuplicated(p)], keys[s]))
    path <- .binseg_path(y[rows][o], max.breaks)
    n.models <- length(path) + 1L
    model <- rep.int(seq_len(n.models) - 1L, c(1L, seq_len(n.models - 1L)))
    at <- unlist(lapply(seq_along(path), function(k) sort(path[seq_len(k)])))
    data.frame(sequence = rep(signal$sequence[rows[1L]], length(model)),
               model = model, position = c(NA_integer_, p[at]),
               stringsAsFactors = FALSE)
  })
  out <- if (length(pieces)) do.call(rbind, pieces[order(first)])
         else data.frame(sequence = signal$sequence[0L], model = integer(),
                         position = integer(), stringsAsFactors = FALSE)
  rownames(out) <- NULL
  out
}

# The split points of least-squares binary segmentation, in the order they
# are found: element k is the index of the last data point before the k-th
# split. Each segment keeps its best split and gain, so a step only looks
# again at the two pieces it just made. max.breaks may be a double as large
# as Inf: the path stops at n - 1 splits anyway.
.binseg_path <- function(y, max.breaks) {
  n <- length(y)
  max.breaks <- as.integer(min(max.breaks, n - 1))
  if (max.breaks < 1L) return(integer())
  csum <- c(0, cumsum(y))
  best_split <- function(first, last) {
    if (last <= first) return(c(NA, -Inf))
    t <- first:(last - 1L)
    n1 <- t - first + 1
    n2 <- last - t
    s1 <- csum[t + 1L] - csum[first]
    s2 <- csum[last + 1L] - csum[t + 1L]
    # The fall in the sum of squares from splitting after t.
    gain <- (s1 / n1 - s2 / n2)^2 * n1 * n2 / (n1 + n2)
    i <- which.max(gain)
    c(t[i], gain[i])
  }
  seg.first <- 1L
  seg.last <- n
  cand <- best_split(1L, n)
  seg.split <- cand[1L]
  seg.gain <- cand[2L]
  splits <- integer(max.breaks)
  for (k in seq_len(max.breaks)) {
    i <- which.max(seg.gain)
    t <- as.integer(seg.split[i])
    splits[k] <- t
    a <- best_split(seg.first[i], t)
    b <- best_split(t + 1L, seg.last[i])
    seg.first <- c(seg.first[-i], seg.first[i], t + 1L)
    seg.last <- c(seg.last[-i], t, seg.last[i])
    seg.split <- c(seg.split[-i], a[1L], b[1L])
    seg.gain <- c(seg.gain[-i], a[2L], b[2L])
  }
  splits
}
