#' Cost of every model of any segmenter, for choosing its penalty
#'
#' Gives the cost of every model of a guess table, for the guesses of any
#' method (changepoint's or DNAcopy's paths, a method of your own): the
#' costs that [binarySegmentation()] gives with `costs = TRUE`, so that
#' [penaltyError()] and [penaltyCrossValidation()] choose that method's
#' penalty as they choose binary segmentation's.
#' ```r
#' costs <- segmentationCosts(guesses, signal)
#' penaltyError(costs, seamLossDataset(breaks, guesses, last.base))
#' ```
#'
#' The cost of a model of one sequence is the residual sum of squares of
#' the piecewise-constant mean fit between its guesses: the signal is cut at
#' the guessed breaks, and each segment's squared differences from its own
#' mean are summed, then the segments' sums.
#'
#' A guess at position `p` ends a segment at the last data point at or
#' before base `p`: the data points at positions up to `p` lie before the
#' break, those after `p` beyond it. A guess at a data point's position (as
#' [binarySegmentation()], [asGuesses()] of DNAcopy fits and of changepoint
#' fits with their `positions` give them) ends the segment at that point; a
#' guess between two data points cuts between them.
#'
#' The arithmetic is that of [binarySegmentation()], so that on its own
#' guesses the costs are the same to the last bit: each segment's sum is
#' taken around its own mean (`sum((v - mean(v))^2)`), and the segments'
#' sums are added in the order in which binary segmentation keeps them for
#' a path of nested models, from left to right for any other model; the
#' order changes at most the last bit.
#'
#' The runs of [benchmarkSegmenters()] are a model path per method:
#' `segmentationCosts(b$guesses, signal, model = c("method", "parameter"))`,
#' with the scores of the same guesses, lets [penaltyError()] choose each
#' method's penalty on its own runs (it takes the `method` column for the
#' method).
#'
#' @param guesses A data frame of guesses in the long format of
#'   [seamLossDataset()]: columns `sequence`, `position` and the columns
#'   named by `model`, one row per guess; a row with position `NA` declares
#'   a model without guesses.
#' @param signal A data frame with columns `sequence`, `position` and
#'   `signal` (finite numbers), as [binarySegmentation()] takes it: the
#'   signal that the guesses segment. Positions must be 1 or more and
#'   unique within a sequence.
#' @param mend If `TRUE`, the signal is mended first as
#'   [binarySegmentation()] mends it (values that are not finite left out,
#'   rows of one position averaged), so that the costs are those of the
#'   signal a segmenter ran on with `mend = TRUE`.
#' @param model The names of the columns of `guesses` that identify a
#'   model, as for [seamLossDataset()] (for a benchmark's runs, say,
#'   `c("method", "parameter")`).
#' @return A data frame with one row per (sequence, model) pair of
#'   `guesses`: `sequence`, the `model` columns (of the type they have in
#'   `guesses`) and `cost` (double); sequences in the order they first
#'   appear in `guesses`, and within a sequence the models sorted by the
#'   `model` columns. This is the `costs` table of [penaltyError()]. On
#'   the guesses of [binarySegmentation()] it is [identical()] to the
#'   `costs` that `binarySegmentation(costs = TRUE)` returns.
#'
#'   A cost too large for a double (signals beyond about `1e154`) is `Inf`.
#'
#'   Malformed input stops the call with an error of class
#'   `seamLoss_error` that names the table, the row, the sequence and the model: a sequence
#'   of `guesses` without signal, a position that is not a whole number, or
#'   a guess that leaves a segment without data points (before the first
#'   data point, at or after the last, or a second guess between the same
#'   two data points). Such a guess cannot come from a segmenter of this
#'   signal; map the guesses to the data points first.
#' @seealso [penaltyError()] and [penaltyCrossValidation()], which take the
#'   result; [asGuesses()] to make the guess table from a segmenter's
#'   output.
#' @export
#' @examples
#' p <- simulatedProfiles
#' # Binary segmentation's own costs, from its guesses alone:
#' path <- binarySegmentation(p$signal, max.breaks = 4, costs = TRUE)
#' identical(segmentationCosts(path$guesses, p$signal), path$costs)
#'
#' # Any guesses: two models of one sequence by hand.
#' one <- p$signal[p$signal$sequence == "sample1.chr1", ]
#' g <- data.frame(sequence = "sample1.chr1", model = c(1, 2, 2),
#'                 position = c(98, 98, 209))
#' segmentationCosts(g, one)
#'
#' # changepoint's PELT over a few penalties, its penalty chosen exactly.
#' if (requireNamespace("changepoint", quietly = TRUE)) {
#'   seqs <- unique(p$signal$sequence)
#'   fits <- lapply(seqs, function(s) {
#'     y <- p$signal$signal[p$signal$sequence == s]
#'     at <- p$signal$position[p$signal$sequence == s]
#'     do.call(rbind, lapply(c(5, 10, 20, 40), function(pen) {
#'       fit <- changepoint::cpt.mean(y / sd(diff(y)) * sqrt(2), method = "PELT",
#'                                    penalty = "Manual", pen.value = pen)
#'       asGuesses(fit, sequence = s, model = pen, positions = at)
#'     }))
#'   })
#'   pelt <- do.call(rbind, fits)
#'   scores <- seamLossDataset(p$breaks, pelt, p$last.base)
#'   errors <- penaltyError(segmentationCosts(pelt, p$signal), scores)
#'   errors[errors$least.error, ]
#' }
segmentationCosts <- function(guesses, signal, model = "model", mend = FALSE) {
  call <- sys.call()
  if (!is.data.frame(guesses))
    .abort("'guesses' must be a data frame with columns 'sequence', 'position' and the model columns", call = call)
  .signal_table(signal, call)
  .model_names(model, c("sequence", "position", "cost"), call)
  .need_columns(guesses, "guesses", c("sequence", "position", model), call)
  .check_flag(mend, "mend", call)
  # The signal, checked (and mended) as binarySegmentation() checks it.
  sig <- .read_signal(signal, mend, call)
  .signal_below(sig$pos, sig$key, call)
  sig.keys <- unique(sig$key)
  rows.of <- .signal_rows(match(sig$key, sig.keys), sig$pos, sig.keys, call = call)
  y <- sig$y
  pos <- sig$pos
  rm(sig)

  # The models, as seamLossDataset() tells them apart: by exact value,
  # sorted by the model columns in radix order.
  mcols <- .read_models(guesses, model, call)
  g.ids <- .sequence_ids(guesses[["sequence"]], "'guesses'", call)
  g.seq <- g.ids$at
  g.pos <- .whole_numbers(guesses[["position"]], "'guesses' column 'position'", call)
  in.signal <- match(g.ids$key, sig.keys)
  where <- function(i) sprintf("sequence '%s', %s (row %d)", g.ids$key[g.seq[i]],
                               .model_label(lapply(mcols, `[`, i)), i)
  unknown <- which(is.na(in.signal[g.seq]))
  if (length(unknown))
    .abort("'guesses' has a guess for %s, but 'signal' has no data for that sequence",
      where(unknown[1L]), call = call)

  pairs <- .cost_pairs(g.seq, mcols)
  first <- pairs$first
  cost <- double(length(first))
  pairs.of <- split(seq_along(first), factor(g.seq[first], levels = unique(g.seq[first])))
  for (of.seq in pairs.of) {
    rows <- rows.of[[in.signal[g.seq[first][of.seq[1L]]]]]
    at <- lapply(pairs$rows[of.seq], function(r)
      .guess_indices(r[!is.na(g.pos[r])], g.pos, pos[rows], where, call))
    cost[of.seq] <- .path_costs(y[rows], at)
  }
  out <- c(list(sequence = guesses[["sequence"]][first]),
           lapply(mcols, function(v) { v <- v[first]; attr(v, "names") <- NULL; v }),
           list(cost = cost))
  structure(out, class = "data.frame", row.names = .set_row_names(length(first)))
}

# The (sequence, model) pairs of the guesses, one row of the result each:
# sequences in order of first appearance (g.seq, each row's), models sorted
# within each. Returns the first row of each pair (`first`) and the rows of
# each (`rows`), in that order.
.cost_pairs <- function(g.seq, mcols) {
  model.id <- .combination_id(mcols)
  pair <- (g.seq - 1) * max(model.id, 0L) + model.id
  first <- which(!duplicated(pair))
  if (length(first))
    first <- first[do.call(order, c(list(g.seq[first]), unname(lapply(mcols, `[`, first)),
                                    method = "radix"))]
  pair.of <- match(pair, pair[first])
  list(first = first, rows = split(seq_along(pair), factor(pair.of, levels = seq_along(first))))
}

# The guesses of one model (rows r of the guess table, positions g.pos) as
# break indices of its sequence's data points (at positions `at`, sorted):
# a guess at p comes after the last data point at or before p. A break
# index lies from 1 to the last data point but one, each once; a guess
# that leaves a segment without data is refused, named by where(i).
.guess_indices <- function(r, g.pos, at, where, call) {
  t <- findInterval(g.pos[r], at)
  check <- .position_check(t, length(at), first = "rows", order = FALSE)
  if (check$status) {
    b <- check$index[length(check$index)]
    i <- r[b]
    msg <- if (check$status == 2L)
      sprintf("lies between the same two data points (positions %d and %d) as the guess in row %d",
              at[t[b]], at[t[b] + 1L], r[check$index[1L]])
    else if (t[b] < 1L)
      sprintf("lies before the first data point (position %d)", at[1L])
    else sprintf("lies at or after the last data point (position %d)", at[length(at)])
    .abort("'guesses' has position %d for %s, which %s: it leaves a segment without data; give guesses that cut the signal between data points",
      g.pos[i], where(i), msg, call = call)
  }
  sort.int(t)
}

# The residual sums of squares of the models of one sequence (y, in order of
# position), each model given as its sorted break indices (a break t ends a
# segment at data point t), with the arithmetic of .binseg_path(): the same
# scaling, each segment's sum around its own mean, and the segments added in
# binary segmentation's order where a model extends one with a break fewer.
.path_costs <- function(y, at) {
  n <- length(y)
  e <- .pow2_exponent(y)
  y <- .times_pow2(y, -e)
  rss <- function(first, last) {
    v <- y[first:last]
    sum((v - mean.default(v))^2)
  }
  size <- lengths(at)
  cost <- double(length(at))
  # The segments of the models already done, by size, for the models one
  # guess larger to extend.
  done <- new.env(parent = emptyenv())
  for (k in order(size, method = "radix")) {
    t <- at[[k]]
    if (!length(t)) {
      seg <- list(breaks = t, first = 1L, last = n, rss = rss(1L, n))
      cost[k] <- seg$rss
    } else {
      from <- NULL
      for (p in done[[as.character(size[k] - 1L)]])
        if (all(p$breaks %in% t)) {
          from <- p
          break
        }
      if (!is.null(from)) {
        cut <- t[!t %in% from$breaks]
        i <- which(from$first <= cut & cut < from$last)
        seg <- list(breaks = t,
                    first = c(from$first[-i], from$first[i], cut + 1L),
                    last = c(from$last[-i], cut, from$last[i]),
                    rss = c(from$rss[-i], rss(from$first[i], cut), rss(cut + 1L, from$last[i])))
      } else {
        first <- c(1L, t + 1L)
        last <- c(t, n)
        seg <- list(breaks = t, first = first, last = last,
                    rss = vapply(seq_along(first), function(j) rss(first[j], last[j]), 0))
      }
      cost[k] <- sum(seg$rss)
    }
    key <- as.character(size[k])
    done[[key]] <- c(done[[key]], list(seg))
    # Models two guesses smaller are not extended any more.
    old <- as.character(size[k] - 2L)
    if (!is.null(done[[old]])) rm(list = old, envir = done)
  }
  .times_pow2(cost, 2 * e)
}
