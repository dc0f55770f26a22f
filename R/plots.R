#' Plot the error of a model path
#'
#' Draws the components of the error of each model as stacked bars against
#' the number of guessed breaks (or any other numeric column), the total as a
#' line on top of them, and marks the model with least total error. Base
#' graphics only.
#'
#' @param scores A data frame with one row per model and the columns
#'   `false.positive`, `false.negative`, `imprecision`,
#'   `guess.unidentified`, `total` and the column named by `x`: the result of
#'   [seamLossModels()], or the `by.model` table of [seamLossDataset()] (for
#'   one method at a time).
#' @param x The name of the numeric column for the horizontal axis, whose
#'   values must be distinct; by default the number of guesses.
#' @param even If `TRUE`, the models are drawn evenly spaced in the order of
#'   `x` and labelled with its values, which suits a path of penalties such
#'   as 0.5, 1, 2, 4, 8.
#' @param main,xlab,ylab Title and axis labels.
#' @param col Four colours for false positives, false negatives, imprecision
#'   and unidentified guesses.
#' @param legend Whether to draw the legend.
#' @param ... Further graphical parameters for [graphics::plot.default()],
#'   such as `ylim`.
#' @return Invisibly, the row of `scores` (a data frame of one row) with
#'   least total error; when several tie, the one with the least `x` (for
#'   the default `x`, the smallest model), whatever the order of the rows.
#' @seealso [plotSequence()] to see one model on one sequence.
#' @export
#' @examples
#' path <- lapply(0:4, function(k) c(50, 120, 20, 160)[seq_len(k)])
#' scores <- seamLossModels(breaks = c(48, 125), guesses = path, last.base = 200)
#' best <- plotModelPath(scores)
#' best
plotModelPath <- function(scores, x = "n.guesses", even = FALSE, main = "Error of each model",
                          xlab = if (x == "n.guesses") "number of guessed breaks" else x,
                          ylab = "error",
                          col = c("#D95F02", "#7570B3", "#E6AB02", "#A6761D"),
                          legend = TRUE, ...) {
  call <- sys.call()
  components <- c("false.positive", "false.negative", "imprecision", "guess.unidentified")
  if (!is.character(x) || length(x) != 1L || is.na(x))
    .toolkit_error(call, "'x' must be the name of one column of 'scores'")
  if (!is.data.frame(scores))
    .toolkit_error(call, "'scores' must be a data frame, such as the result of seamLossModels()")
  .need_columns(call, scores, "scores", c(x, components, "total"))
  if (!nrow(scores)) .toolkit_error(call, "'scores' has no rows to plot")
  at <- scores[[x]]
  if (!is.numeric(at) || anyNA(at))
    .toolkit_error(call, sprintf("'scores' column '%s' must be numeric without NA", x))
  if (anyDuplicated(at))
    .toolkit_error(call, sprintf(
      "'scores' column '%s' has the value %s twice; plot one model path at a time",
      x, format(at[anyDuplicated(at)])))
  if (length(col) != 4L) .toolkit_error(call, "'col' must hold four colours")

  o <- order(at)
  labels <- at[o]
  at <- if (isTRUE(even)) seq_along(o) else labels
  heights <- as.matrix(scores[o, components])
  total <- scores$total[o]
  best <- o[which.min(total)]
  width <- if (length(at) > 1L) 0.8 * min(diff(at)) else 0.8
  top <- max(total, 1)
  # Headroom for the legend, which goes to the lower end of the curve.
  graphics::plot(range(at) + c(-width, width), c(0, top * if (legend) 1.35 else 1.05), type = "n",
                 main = main, xlab = xlab, ylab = ylab, xaxt = if (isTRUE(even)) "n" else "s", ...)
  if (isTRUE(even)) graphics::axis(1, at = at, labels = format(labels))
  base <- rep(0, length(at))
  for (j in seq_along(components)) {
    graphics::rect(at - width / 2, base, at + width / 2, base + heights[, j],
                   col = col[j], border = NA)
    base <- base + heights[, j]
  }
  graphics::lines(at, total, lwd = 2)
  graphics::points(at, total, pch = 19, cex = 0.7)
  best.at <- at[match(best, o)]
  graphics::points(best.at, scores$total[best], pch = 1, cex = 2.2, lwd = 2, col = "#1B9E77")
  graphics::abline(v = best.at, lty = 3, col = "#1B9E77")
  graphics::mtext(sprintf("least error %s at %s = %s", format(scores$total[best], digits = 4),
                          x, format(scores[[x]][best])),
                  side = 3, line = 0.2, cex = 0.8, col = "#1B9E77")
  if (legend)
    graphics::legend(if (total[length(total)] > total[1L]) "topleft" else "topright",
                     c("false positive", "false negative", "imprecision",
                                   "unidentified guess", "total"),
                     fill = c(col, NA), border = c(rep("black", 4L), NA),
                     lty = c(rep(NA, 4L), 1), lwd = c(rep(NA, 4L), 2),
                     bg = "white", cex = 0.8, y.intersp = 0.9)
  invisible(scores[best, , drop = FALSE])
}

#' Plot one sequence with its true breaks and a guessed segmentation
#'
#' Draws one sequence along its bases: the region of each true break as a
#' shaded band, the true breaks as solid lines (red when no guess is in the
#' region: a false negative), the guesses as dashed lines coloured by what
#' they count as (see [guessDetails()]), and, when given, the signal itself
#' as points. Base graphics only.
#'
#' A break or guess at position `p` ends a segment at base `p`, so it is
#' drawn between bases `p` and `p + 1`, at `p + 0.5`.
#'
#' @inheritParams seamLoss
#' @param signal Optional: the signal, one number per base from 1 to
#'   `last.base`, drawn as points.
#' @param main Title.
#' @param col Three colours for guesses that are a detection, a false
#'   positive and unidentified.
#' @param legend Whether to draw the legend.
#' @param ... Further graphical parameters for [graphics::plot.default()],
#'   such as `ylab` or `ylim`.
#' @return Invisibly, a list of two data frames, `breaks` and `guesses`:
#'   what [breakDetails()] and [guessDetails()] give for the same arguments.
#' @seealso [breakDetails()] and [guessDetails()] for the numbers.
#' @export
#' @examples
#' set.seed(1)
#' y <- c(rnorm(40), rnorm(30, 3), rnorm(30))
#' d <- plotSequence(breaks = c(40, 70), guess = c(38, 45, 71), last.base = 100,
#'                   signal = y)
#' d$guesses
plotSequence <- function(breaks, guess, last.base, signal = NULL, main = NULL,
                         col = c(detection = "#1B9E77", false.positive = "#D95F02",
                                 unidentified = "#7570B3"),
                         legend = TRUE, ...) {
  call <- sys.call()
  bd <- breakDetails(breaks, guess, last.base)
  gd <- guessDetails(breaks, guess, last.base)
  n <- as.numeric(last.base)
  if (!is.null(signal) && (!is.numeric(signal) || length(signal) != n))
    .toolkit_error(call, sprintf("'signal' must be a numeric vector of one value per base, length %s",
                                 format(n)))
  if (length(col) != 3L) .toolkit_error(call, "'col' must hold three colours")
  ylim <- if (is.null(signal)) c(0, 1) else range(signal, na.rm = TRUE, finite = TRUE)
  if (!all(is.finite(ylim))) ylim <- c(0, 1)
  args <- list(...)
  if (!is.null(args$ylim)) ylim <- args$ylim
  # The lines stop at the top of the data; the band above holds the legend,
  # so that it hides neither the signal nor a guess.
  line.top <- ylim[2L]
  args$ylim <- if (legend) c(ylim[1L], ylim[2L] + 0.3 * diff(ylim)) else ylim
  if (is.null(args$xlab)) args$xlab <- "base"
  if (is.null(args$ylab)) args$ylab <- if (is.null(signal)) "" else "signal"
  if (is.null(signal) && is.null(args$yaxt)) args$yaxt <- "n"
  do.call(graphics::plot, c(list(x = c(0.5, n + 0.5), y = args$ylim, type = "n",
                                 main = main), args))
  usr <- graphics::par("usr")
  if (nrow(bd))
    graphics::rect(bd$left, usr[3L], bd$right + 1, line.top, border = NA,
                   col = rep_len(c("#EDEDED", "#D6D6D6"), nrow(bd)))
  if (!is.null(signal)) graphics::points(seq_len(n), signal, pch = 20, cex = 0.5, col = "#404040")
  if (nrow(bd))
    graphics::segments(bd$position + 0.5, usr[3L], bd$position + 0.5, line.top, lwd = 2,
                       col = ifelse(bd$false.negative > 0, "#E41A1C", "black"))
  if (nrow(gd)) {
    gcol <- col[as.integer(gd$counts.as)]
    graphics::segments(gd$position + 0.5, usr[3L], gd$position + 0.5, line.top,
                       lty = 2, lwd = 2, col = gcol)
    graphics::points(gd$position + 0.5, rep(line.top, nrow(gd)), pch = 25, bg = gcol,
                     col = gcol)
  }
  if (legend) {
    labels <- c("true break", "missed break", "guess: detection",
                "guess: false positive", "guess: unidentified")
    graphics::legend("top", labels, lty = c(1, 1, 2, 2, 2), lwd = 2, ncol = 3,
                     col = c("black", "#E41A1C", col), bty = "n", cex = 0.75)
  }
  invisible(list(breaks = bd, guesses = gd))
}
