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
#' The vertical axis shows the region around the least error: at tiny
#' penalties the largest models can have errors hundreds of times the
#' least, which drawn to their height would flatten the least-error
#' interval to nothing. So by default the axis reaches the largest total
#' from each method's least-error interval up to `Inf` (and at least twice
#' the least total, and 1); totals above it are cut off, and a note below
#' the axis says up to what and below which penalty. When every total fits
#' within one and a half times that height, nothing is cut. A `ylim` given
#' in `...` is used as it is. The legend stands above the plot and the
#' notes below it, outside the data.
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
#' @param legend Whether to draw the legend, `TRUE` or `FALSE`.
#' @param ... Further graphical parameters for [graphics::plot.default()],
#'   such as `ylim` (which shows the range given, cut or not).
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
  errors <- .plain_tables(errors)
  p <- .penalty_plot_intervals(errors, col, legend, call)
  x <- .penalty_plot_x(p$lo, p$hi)
  if (is.null(method.col))
    method.col <- c("#1B9E77", "#D95F02", "#7570B3", "#E7298A", "#66A61E", "#E6AB02",
                    "#A6761D", "#666666")
  method.col <- rep_len(method.col, p$n.methods)
  dots <- list(...)
  cut <- if (is.null(dots$ylim)) .penalty_plot_top(p$total, p$lo, p$hi, p$m, p$least) else NULL
  top <- if (!is.null(cut)) cut$top else max(p$total, 1)
  ylim <- if (is.null(dots$ylim)) c(0, top * 1.05) else dots$ylim
  dots$ylim <- NULL
  # The legend and the notes go in the margins, above and below the plot,
  # never over the data.
  n.methods <- p$n.methods
  n.legend <- if (!legend) 0 else if (n.methods == 1L) 2 else ceiling(n.methods / if (n.methods > 3L) 2 else 1)
  n.notes <- (n.methods == 1L) + !is.null(cut)
  old.par <- graphics::par(mar = c(4.1 + n.notes, 4.1, 2.6 + 0.9 * n.legend, 1.1))
  on.exit(graphics::par(old.par))
  do.call(graphics::plot, c(list(x$edge, ylim, type = "n", xaxs = "i", main = "", xlab = "",
                                 ylab = ylab, xaxt = "n"), dots))
  .fit_title(main, line = 1.2 + 0.9 * n.legend)
  graphics::title(xlab = xlab, line = 2.4)
  .penalty_plot_axis(x)
  .penalty_plot_errors(errors, p, x, col, method.col)
  .penalty_plot_notes(p, cut, top)
  if (legend) .penalty_plot_legend(p, col, method.col)
  out <- errors[p$o[p$least], , drop = FALSE]
  invisible(out)
}

# The colour that marks the least error of a single method.
.least_mark <- "#1B9E77"

# The four components of the error, stacked in this order.
.penalty_components <- c("false.positive", "false.negative", "imprecision",
                         "guess.unidentified")

# plotPenaltyError()'s arguments checked and its table read: the order `o`
# of the rows by method and penalty, and in that order the intervals' ends
# `lo` and `hi`, each row's method `m` (numbered as the methods first
# appear; `labels` name them), the total, and the rows `least` of each
# method's least error.
.penalty_plot_intervals <- function(errors, col, legend, call) {
  components <- .penalty_components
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
  .check_flag(legend, "legend", call)
  # (f1 is the rates' F1 under the name it once had.)
  known <- c("min.penalty", "max.penalty", .score_columns, "least.error", .rate_columns, "f1")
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
  list(o = o, lo = lo, hi = hi, m = m, n.methods = n.methods, labels = labels,
       total = errors$total[o], least = least)
}

# Penalties on the log scale, 0 and Inf at the edges: the log10 of the
# least and largest positive breakpoints (`left`, `right`), the margin
# `pad` beyond them, the plot's `edge`s, and each interval's ends `xl`, `xr`.
.penalty_plot_x <- function(lo, hi) {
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
  list(left = left, right = right, pad = pad, edge = edge, xl = to_x(lo), xr = to_x(hi))
}

# The penalty axis: the decades between the breakpoints, then 0 and Inf at
# the edges, with a gap mark where the scale is broken.
.penalty_plot_axis <- function(x) {
  left <- x$left
  right <- x$right
  edge <- x$edge
  pad <- x$pad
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
  for (v in c(edge[1L], edge[2L]) + c(1, -1) * pad / 2)
    graphics::text(v, usr[3L], "//", xpd = NA, cex = 0.9)
}

# The errors: for one method its components stacked, then each method's
# total as a step line, then each least-error interval marked.
.penalty_plot_errors <- function(errors, p, x, col, method.col) {
  xl <- x$xl
  xr <- x$xr
  m <- p$m
  total <- p$total
  n.methods <- p$n.methods
  if (n.methods == 1L) {
    heights <- as.matrix(errors[p$o, .penalty_components])
    base <- rep(0, length(p$o))
    for (j in seq_along(.penalty_components)) {
      graphics::rect(xl, base, xr, base + heights[, j], col = col[j], border = NA)
      base <- base + heights[, j]
    }
  }
  for (k in seq_len(n.methods)) {
    r <- which(m == k)
    graphics::lines(c(rbind(xl[r], xr[r])), rep(total[r], each = 2L), lwd = 2,
                    col = if (n.methods == 1L) "black" else method.col[k])
  }
  usr <- graphics::par("usr")
  for (i in p$least) {
    k <- m[i]
    c.k <- if (n.methods == 1L) .least_mark else method.col[k]
    graphics::segments(c(xl[i], xr[i]), usr[3L], c(xl[i], xr[i]), usr[4L], lty = 3, col = c.k)
    graphics::segments(xl[i], total[i], xr[i], total[i], lwd = 5, col = c.k)
  }
}

# Interval i of the plot's table as the notes and the legend give it.
.penalty_interval <- function(p, i)
  sprintf("[%s, %s)", format(p$lo[i], digits = 3), format(p$hi[i], digits = 3))

# The notes below the axis: a single method's least error, and where the
# totals are cut off.
.penalty_plot_notes <- function(p, cut, top) {
  line <- 3.3
  if (p$n.methods == 1L) {
    i <- p$least[1L]
    graphics::mtext(sprintf("least error %s for penalties in %s", format(p$total[i], digits = 4),
                            .penalty_interval(p, i)),
                    side = 1, line = line, cex = 0.8, col = .least_mark)
    line <- line + 1
  }
  if (!is.null(cut))
    graphics::mtext(sprintf("cut at %s: totals up to %s at penalties below %s are off the plot (set ylim to see them)",
                            format(top * 1.05, digits = 3), format(max(p$total), digits = 4),
                            format(cut$below, digits = 3)),
                    side = 1, line = line, cex = 0.75, col = "grey30")
}

# The legend, above the plot in the margin that was made for it: the
# components for one method, else each method's least error.
.penalty_plot_legend <- function(p, col, method.col) {
  at <- list(x = "bottom", inset = c(0, 1), xpd = NA, bty = "n", cex = 0.9)
  n.methods <- p$n.methods
  if (n.methods == 1L) {
    do.call(graphics::legend, c(at, list(
      legend = c("false positive", "false negative", "imprecision", "unidentified guess",
                 "total", "least error"),
      fill = c(col, NA, NA), border = c(rep("black", 4L), NA, NA),
      lty = c(rep(NA, 4L), 1, 1), lwd = c(rep(NA, 4L), 2, 5),
      col = c(rep(NA, 4L), "black", .least_mark), ncol = 3, y.intersp = 0.9)))
  } else {
    text <- vapply(seq_len(n.methods), function(k) {
      i <- p$least[p$m[p$least] == k]
      sprintf("%s: least %s in %s", p$labels[k], format(p$total[i], digits = 4),
              .penalty_interval(p, i))
    }, "")
    do.call(graphics::legend, c(at, list(legend = text, col = method.col, lwd = 2,
                                         ncol = if (n.methods > 3L) 2L else 1L)))
  }
}

# The top of the plot's default range: the region around the least error,
# readably. Towards small penalties the totals can grow without bound (the
# largest models, each guess a false positive or unidentified), and drawn
# to their height they flatten the least error to nothing. The top is the
# largest total from each method's least-error interval up to Inf (where
# the models shrink and the totals stay of the order of the breaks), and at
# least twice the least total, and 1; when every total fits within 1.5
# times that, nothing is cut and the top is the largest total. Returns NULL
# when nothing is cut, else the top and the largest penalty below which
# some total lies above it. `lo`, `hi`, `m` and `least` are those of
# plotPenaltyError(): the intervals sorted by method and penalty.
.penalty_plot_top <- function(total, lo, hi, m, least) {
  right <- unlist(lapply(least, function(i) which(m == m[i] & lo >= lo[i])))
  focus <- max(total[right], 2 * total[least], 1)
  if (max(total) <= 1.5 * focus) return(NULL)
  list(top = focus, below = max(hi[total > focus * 1.05]))
}
