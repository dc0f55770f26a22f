#' Plot the error of every penalty
#'
#' Draws the result of [penaltyError()] against the penalty on a log scale:
#' for one method, the components of the error stacked over each interval
#' of penalties and the total as a step line on top of them; for several
#' methods (a table with method columns), the total of each as a step line
#' of its own colour. The least-error interval of each method is marked,
#' and returned. Base graphics only.
#' ```r
#' plotPenaltyError(penaltyError(path$costs, scores))
#' ```
#' (`path` and `scores` as in the example of [penaltyError()].)
#'
#' Penalty 0 (whose logarithm is `-Inf`) and `Inf` lie at the plot's edges,
#' labelled so: the horizontal axis spans the positive breakpoints with a
#' margin of at least half a decade (a sixth of their range when that is
#' more) on either side, and a gap mark (`//`) between each edge and the
#' breakpoints shows where the log scale is broken. A table of one interval,
#' `[0, Inf)`, is drawn across the whole width.
#'
#' @param errors The result of [penaltyError()]: a data frame with columns
#'   `min.penalty`, `max.penalty`, `false.positive`, `false.negative`,
#'   `imprecision`, `guess.unidentified` and `total`, each method's rows
#'   covering `[0, Inf)`. Every other column, except `least.error`, the
#'   counts and the columns of [detectionRates()], is taken for a method
#'   column. When there is no `least.error` column, the least-error interval
#'   is found as [penaltyError()] finds it.
#' @param main,xlab,ylab Title and axis labels.
#' @param col Four colours for false positives, false negatives, imprecision
#'   and unidentified guesses (one method).
#' @param method.col Colours of the methods' lines, one per method, recycled;
#'   by default a qualitative palette.
#' @param legend Whether to draw the legend.
#' @param ... Further graphical parameters for [graphics::plot.default()],
#'   such as `ylim`.
#' @return Invisibly, the rows of `errors` marked as least error, one per
#'   method.
#' @seealso [penaltyError()] for the table.
#' @export
#' @examples
#' p <- simulatedProfiles
#' path <- binarySegmentation(p$signal, max.breaks = 6, costs = TRUE)
#' scores <- seamLossDataset(p$breaks, path$guesses, p$last.base)
#' best <- plotPenaltyError(penaltyError(path$costs, scores))
#' best
#'
#' # Two methods on one plot: binary segmentation up to 6 and up to 2 breaks.
#' short <- binarySegmentation(p$signal, max.breaks = 2, costs = TRUE)
#' both <- rbind(transform(path$costs, method = "up to 6"),
#'               transform(short$costs, method = "up to 2"))
#' both.scores <- rbind(
#'   transform(scores$by.sequence, method = "up to 6"),
#'   transform(seamLossDataset(p$breaks, short$guesses, p$last.base)$by.sequence,
#'             method = "up to 2"))
#' plotPenaltyError(penaltyError(both, both.scores))
plotPenaltyError <- function(errors, main = "Error of every penalty",
                             xlab = "penalty (log scale)", ylab = "error",
                             col = c("#D95F02", "#7570B3", "#E6AB02", "#A6761D"),
                             method.col = NULL, legend = TRUE, ...) {
  call <- sys.call()
  components <- c("false.positive", "false.negative", "imprecision", "guess.unidentified")
  if (!is.data.frame(errors))
    .abort("'errors' must be a data frame, the result of penaltyError()", call = call)
  .need_columns(errors, "errors", c("min.penalty", "max.penalty", components, "total"), call = call)
  if (!nrow(errors)) .abort("'errors' has no rows to plot", call = call)
  for (j in c("min.penalty", "max.penalty", components, "total")) {
    v <- errors[[j]]
    if (!is.numeric(v) || anyNA(v))
      .abort("'errors' column '%s' must be numeric without NA", j, call = call)
  }
  if (length(col) != 4L) .abort("'col' must hold four colours", call = call)
  known <- c("min.penalty", "max.penalty", .score_columns, "least.error", "detected",
             "precision", "recall", "f1")
  method.names <- setdiff(names(errors), known)
  method.id <- if (length(method.names)) .combination_id(errors[method.names])
               else rep.int(1L, nrow(errors))
  first <- which(!duplicated(method.id))
  method.id <- match(method.id, method.id[first])
  n.methods <- length(first)
  labels <- if (length(method.names))
    vapply(first, function(i) paste(vapply(errors[i, method.names, drop = FALSE], .id_text, ""),
                                    collapse = ", "), "")
  else ""
  o <- order(method.id, errors$min.penalty)
  lo <- errors$min.penalty[o]
  hi <- errors$max.penalty[o]
  m <- method.id[o]
  n <- length(o)
  start <- c(TRUE, m[-1L] != m[-n])
  end <- c(m[-1L] != m[-n], TRUE)
  if (any(lo[start] != 0) || any(!is.infinite(hi[end])) ||
      any(hi[!end] != lo[-1L][!end[-n]]) || any(lo >= hi))
    .abort("'errors' must hold each method's intervals from 0 to Inf end to end, as penaltyError() gives them", call = call)
  least <- if ("least.error" %in% names(errors)) {
    if (!is.logical(errors$least.error) || anyNA(errors$least.error))
      .abort("'errors' column 'least.error' must be TRUE or FALSE", call = call)
    which(errors$least.error[o])
  } else {
    .least_rows(list(method = m, sums = cbind(total = errors$total[o])))
  }
  if (length(least) != n.methods || any(duplicated(m[least])))
    .abort("'errors' column 'least.error' must mark one interval of each method", call = call)

  # Penalties on the log scale, 0 and Inf at the edges.
  ends <- c(lo, hi)
  ends <- ends[ends > 0 & is.finite(ends)]
  if (length(ends)) {
    left <- log10(min(ends))
    right <- log10(max(ends))
  } else {
    left <- right <- 0
  }
  pad <- max((right - left) / 6, 0.5)
  edge <- c(left - pad, right + pad)
  to_x <- function(v) ifelse(v <= 0, edge[1L], ifelse(is.infinite(v), edge[2L], log10(v)))
  xl <- to_x(lo)
  xr <- to_x(hi)
  total <- errors$total[o]
  top <- max(total, 1)
  if (is.null(method.col))
    method.col <- c("#1B9E77", "#D95F02", "#7570B3", "#E7298A", "#66A61E", "#E6AB02",
                    "#A6761D", "#666666")
  method.col <- rep_len(method.col, n.methods)
  graphics::plot(edge, c(0, top * if (legend) 1.35 else 1.05), type = "n", xaxs = "i",
                 main = main, xlab = xlab, ylab = ylab, xaxt = "n", ...)
  # The decades between the breakpoints, then 0 and Inf at the edges, with
  # a gap mark where the scale is broken.
  if (right - left >= 1) {
    at <- ceiling(left):floor(right)
    if (length(at) > 8L) at <- at[at %% ceiling(length(at) / 8) == 0]
    lab <- parse(text = paste0("10^", at))
  } else {
    ticks <- pretty(10^c(left, right))
    ticks <- ticks[ticks > 0]
    at <- log10(ticks)
    lab <- format(ticks, drop0trailing = TRUE)
  }
  keep <- at > edge[1L] + pad / 2 & at < edge[2L] - pad / 2
  if (any(keep)) graphics::axis(1, at = at[keep], labels = lab[keep])
  graphics::axis(1, at = edge, labels = expression(0, infinity))
  usr <- graphics::par("usr")
  for (x in c(edge[1L], edge[2L]) + c(1, -1) * pad / 2)
    graphics::text(x, usr[3L], "//", xpd = NA, cex = 0.9)
  if (n.methods == 1L) {
    heights <- as.matrix(errors[o, components])
    base <- rep(0, n)
    for (j in seq_along(components)) {
      graphics::rect(xl, base, xr, base + heights[, j], col = col[j], border = NA)
      base <- base + heights[, j]
    }
  }
  for (k in seq_len(n.methods)) {
    r <- which(m == k)
    graphics::lines(c(rbind(xl[r], xr[r])), rep(total[r], each = 2L), lwd = 2,
                    col = if (n.methods == 1L) "black" else method.col[k])
  }
  mark <- "#1B9E77"
  for (i in least) {
    k <- m[i]
    c.k <- if (n.methods == 1L) mark else method.col[k]
    graphics::segments(c(xl[i], xr[i]), 0, c(xl[i], xr[i]), top * 1.05, lty = 3, col = c.k)
    graphics::segments(xl[i], total[i], xr[i], total[i], lwd = 5, col = c.k)
  }
  interval <- function(i) sprintf("[%s, %s)", format(lo[i], digits = 3), format(hi[i], digits = 3))
  if (n.methods == 1L) {
    i <- least[1L]
    graphics::mtext(sprintf("least error %s for penalties in %s", format(total[i], digits = 4),
                            interval(i)),
                    side = 3, line = 0.2, cex = 0.8, col = mark)
  }
  if (legend) {
    if (n.methods == 1L) {
      graphics::legend("top", c("false positive", "false negative", "imprecision",
                                "unidentified guess", "total", "least error"),
                       fill = c(col, NA, NA), border = c(rep("black", 4L), NA, NA),
                       lty = c(rep(NA, 4L), 1, 1), lwd = c(rep(NA, 4L), 2, 5),
                       col = c(rep(NA, 4L), "black", mark), ncol = 3,
                       bg = "white", cex = 0.8, y.intersp = 0.9)
    } else {
      text <- vapply(seq_len(n.methods), function(k) {
        i <- least[m[least] == k]
        sprintf("%s: least %s in %s", labels[k], format(total[i], digits = 4), interval(i))
      }, "")
      graphics::legend("top", text, col = method.col, lwd = 2, bg = "white", cex = 0.8,
                       ncol = if (n.methods > 3L) 2L else 1L)
    }
  }
  out <- errors[o[least], , drop = FALSE]
  invisible(out)
}
