#' Plot the error of a model path
#'
#' Draws the components of the error of each model as stacked bars against
#' the number of guessed breaks (or another column), the total as a line on
#' top of them, and marks the model with least total error, which it
#' returns. Base graphics only.
#' ```r
#' scores <- seamLossDataset(simulatedProfiles$breaks,
#'                           binarySegmentation(simulatedProfiles$signal, 6),
#'                           simulatedProfiles$last.base)
#' plotModelPath(scores$by.model, x = "model")
#' ```
#'
#' @param scores A data frame with one row per model and the columns
#'   `false.positive`, `false.negative`, `imprecision`,
#'   `guess.unidentified`, `total` and the column named by `x`: the result of
#'   [seamLossModels()], or the `by.model` table of [seamLossDataset()] (for
#'   one method at a time).
#' @param x The name of the column for the horizontal axis, whose values must
#'   be distinct; by default the number of guesses. A numeric column is drawn
#'   to scale; text, a factor or logical values (such as the `model` column
#'   of [seamLossModels()]) are drawn evenly spaced, in the order of the rows
#'   (for a factor, of its levels).
#' @param even If `TRUE`, the models are drawn evenly spaced in the order of
#'   `x` and labelled with its values, which suits a path of penalties such
#'   as 0.5, 1, 2, 4, 8.
#' @param main,xlab,ylab Title and axis labels.
#' @param col Four colours for false positives, false negatives, imprecision
#'   and unidentified guesses.
#' @param legend Whether to draw the legend, `TRUE` or `FALSE`.
#' @param ... Further graphical parameters for [graphics::plot.default()],
#'   such as `ylim`.
#' @return Invisibly, the row of `scores` (a data frame of one row) with
#'   least total error; when several tie, the one that comes first along
#'   `x` (for the default `x`, the smallest model), whatever the order of
#'   the rows.
#' @seealso [plotSequence()] to see one model on one sequence.
#' @export
#' @examples
#' path <- lapply(0:4, function(k) c(50, 120, 20, 160)[seq_len(k)])
#' scores <- seamLossModels(breaks = c(48, 125), guesses = path, last.base = 200)
#' best <- plotModelPath(scores)
#' best
#' # The labels of the models, evenly spaced:
#' plotModelPath(scores, x = "model")
plotModelPath <- function(scores, x = "n.guesses", even = FALSE, main = "Error of each model",
                          xlab = if (identical(x, "n.guesses")) "number of guessed breaks" else x,
                          ylab = "error",
                          col = c("#D95F02", "#7570B3", "#E6AB02", "#A6761D"),
                          legend = TRUE, ...) {
  call <- sys.call()
  components <- .component_columns
  if (!is.character(x) || length(x) != 1L || is.na(x))
    .abort("'x' must be the name of one column of 'scores'", call = call)
  if (!is.data.frame(scores))
    .abort("'scores' must be a data frame, such as the result of seamLossModels()", call = call)
  .need_columns(scores, "scores", c(x, components, "total"), call = call)
  if (!nrow(scores)) .abort("'scores' has no rows to plot", call = call)
  for (j in c(components, "total")) {
    v <- scores[[j]]
    if (!is.numeric(v) || is.object(v))
      .abort("'scores' column '%s' must be numbers, not %s", j,
             if (is.factor(v)) "a factor" else paste("values of type", typeof(v)), call = call)
    if (anyNA(v) || any(!is.finite(v)))
      .abort("'scores' column '%s' must be finite numbers; row %d holds %s",
             j, which(!is.finite(v))[1L], format(v[!is.finite(v)][1L]), call = call)
  }
  .check_flag(even, "even", call)
  .check_flag(legend, "legend", call)
  if (length(col) != 4L) .abort("'col' must hold four colours", call = call)
  at <- scores[[x]]
  .atomic_column(at, "'scores'", x, call = call)
  if (anyDuplicated(at))
    .abort("'scores' column '%s' has the value %s twice; plot one model path at a time",
           x, format(at[anyDuplicated(at)]), call = call)

  # Numbers along their scale, or evenly; anything else evenly, in row (or
  # level) order.
  numeric.x <- is.numeric(at) && !is.factor(at)
  o <- if (numeric.x) order(at) else if (is.factor(at)) order(as.integer(at)) else seq_along(at)
  labels <- at[o]
  evenly <- even || !numeric.x
  pos <- if (evenly) seq_along(o) else labels
  heights <- as.matrix(scores[o, components])
  total <- scores$total[o]
  best <- o[which.min(total)]
  width <- if (length(pos) > 1L) 0.8 * min(diff(pos)) else 0.8
  top <- max(total, 1)
  # Headroom for the legend, which goes to the lower end of the curve.
  graphics::plot(range(pos) + c(-width, width), c(0, top * if (legend) 1.35 else 1.05),
                 type = "n", main = main, xlab = if (evenly) "" else xlab, ylab = ylab,
                 xaxt = if (evenly) "n" else "s", ...)
  if (evenly) {
    # R leaves out labels that would overlap. Turned upright they fit, made
    # small enough to stand in three lines of the margin, with the axis
    # title below them.
    text <- as.character(labels)
    wide <- sum(graphics::strwidth(text, cex = graphics::par("cex.axis"))) * 1.3 >
      diff(graphics::par("usr")[1:2])
    if (wide) {
      tall <- max(graphics::strwidth(text, units = "inches"))
      cex <- max(0.5, min(0.9, 3 * graphics::par("csi") / tall))
      graphics::axis(1, at = pos, labels = text, las = 2, cex.axis = cex)
      graphics::title(xlab = xlab, line = 4)
    } else {
      graphics::axis(1, at = pos, labels = text)
      graphics::title(xlab = xlab)
    }
  }
  base <- rep(0, length(pos))
  for (j in seq_along(components)) {
    graphics::rect(pos - width / 2, base, pos + width / 2, base + heights[, j],
                   col = col[j], border = NA)
    base <- base + heights[, j]
  }
  graphics::lines(pos, total, lwd = 2)
  graphics::points(pos, total, pch = 19, cex = 0.7)
  best.at <- pos[match(best, o)]
  graphics::points(best.at, scores$total[best], pch = 1, cex = 2.2, lwd = 2, col = "#1B9E77")
  graphics::abline(v = best.at, lty = 3, col = "#1B9E77")
  graphics::mtext(sprintf("least error %s at %s = %s", format(scores$total[best], digits = 4),
                          x, as.character(scores[[x]][best])),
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
#' shaded band (neighbouring regions in alternating shades), the true breaks
#' as solid lines (red when no guess is in the region: a false negative),
#' the guesses as dashed lines coloured by what they count as (see
#' [guessDetails()]), and, when given, the signal itself; returns the tables
#' of [breakDetails()] and [guessDetails()]. The legend lists only what the
#' plot holds. Base graphics only.
#' ```r
#' plotSequence(breaks = c(40, 70), guess = c(38, 45, 71), last.base = 100)
#' ```
#'
#' A break or guess at position `p` ends a segment at base `p`, so it is
#' drawn between bases `p` and `p + 1`, at `p + 0.5`.
#'
#' @inheritSection seamLoss Positions
#' @inheritParams seamLoss
#' @param breaks The true breaks, or with several annotators a list of
#'   them, one vector per annotator (named by annotator): the first
#'   annotator's breaks are scored (the regions and the guesses' colours are
#'   theirs), and every other annotator's breaks are drawn over them, each
#'   in a line type and colour of its own, named in the legend.
#' @param signal Optional: the signal, drawn as points (or as `type` says).
#'   Without `positions`, one value per base from `first.base` to
#'   `last.base`.
#' @param positions Optional: the base at which each value of `signal` was
#'   measured (probes at scattered positions, say), whole numbers from
#'   `first.base` to `last.base`, as many as `signal` has values.
#' @param first.base The first base of the sequence (1 by default): the
#'   bases are drawn, and the positions given, from `first.base` to
#'   `last.base`, as [breakDetails()] takes it (years 1871 to 1970, say).
#' @param main Title.
#' @param col Three colours for guesses that are a detection, a false
#'   positive and unidentified.
#' @param legend Whether to draw the legend, `TRUE` or `FALSE`.
#' @param type How to draw the signal: `"p"` (points), `"l"` (lines), `"b"`,
#'   `"o"` or `"s"`, as for [graphics::plot.default()].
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
#' # Probes at scattered bases, drawn as a line:
#' at <- sort(sample(1:1000, 100))
#' plotSequence(c(400, 700), c(390, 720), 1000, signal = ifelse(at > 400 & at <= 700, 2, 0) +
#'              rnorm(100, sd = 0.3), positions = at, type = "l")
plotSequence <- function(breaks, guess, last.base, signal = NULL, positions = NULL, main = NULL,
                         col = c(detection = "#1B9E77", false.positive = "#D95F02",
                                 unidentified = "#7570B3"),
                         legend = TRUE, type = "p", first.base = 1, ...) {
  call <- sys.call()
  # Several annotators: the first one's breaks are scored and drawn as one
  # truth is; every annotator's are drawn over them in a line of its own.
  annotators <- NULL
  if (is.list(breaks) && !is.data.frame(breaks) && !is.object(breaks)) {
    if (!length(breaks))
      .abort("'breaks' is an empty list; give one vector of breaks per annotator", call = call)
    annotators <- breaks
    if (is.null(names(annotators))) names(annotators) <- seq_along(annotators)
    for (k in seq_along(annotators)) {
      # Checked on the sequence's own bases, from first.base.
      shifted <- .shift_one(annotators[[k]], integer(), last.base, first.base, call)
      .with_call(errorDetails(shifted$breaks, integer(), shifted$last.base), call)
    }
    breaks <- annotators[[1L]]
  }
  # Scored as shifted to start at 1, drawn on the user's bases.
  one <- if (missing(first.base)) list(breaks = breaks, guess = guess, last.base = last.base, offset = 0L)
         else .shift_one(breaks, guess, last.base, first.base, call)
  d <- .with_call(errorDetails(one$breaks, one$guess, one$last.base), call)
  bd <- .shift_out_frame(.break_frame(d), .break_positions, one$offset)
  gd <- .shift_out_frame(.guess_frame(d), .guess_positions, one$offset)
  n <- as.numeric(.as_last_base(last.base, call))
  fb <- one$offset + 1
  .check_flag(legend, "legend", call)
  if (!is.character(type) || length(type) != 1L || !type %in% c("p", "l", "b", "o", "s"))
    .abort("'type' must be one of \"p\", \"l\", \"b\", \"o\", \"s\" (how to draw the signal)", call = call)
  if (length(col) != 3L) .abort("'col' must hold three colours", call = call)
  if (!is.null(signal)) {
    if (!is.numeric(signal) || is.object(signal))
      .abort("'signal' must be a numeric vector", call = call)
    if (is.null(positions)) {
      if (length(signal) != n - fb + 1)
        .abort("'signal' must hold one value per base, %s values (or give 'positions', the base of each value), not %d",
               format(n - fb + 1), length(signal), call = call)
      positions <- seq(fb, n)
    } else {
      positions <- .whole_numbers(positions, "'positions'", call = call)
      if (length(positions) != length(signal))
        .abort("'positions' must give the base of each value of 'signal': %d values, not %d",
               length(signal), length(positions), call = call)
      if (anyNA(positions) || .position_check(positions, n + 1, lower = fb, repeats = FALSE)$status)
        .abort("'positions' must be bases from %s to last.base = %s",
               if (fb == 1) "1" else sprintf("first.base = %s", format(fb)), format(n), call = call)
    }
  } else if (!is.null(positions)) {
    .abort("'positions' gives the bases of 'signal', which is missing", call = call)
  }
  finite <- if (is.null(signal)) numeric() else signal[is.finite(signal)]
  ylim <- if (length(finite)) range(finite) else c(0, 1)
  if (diff(ylim) == 0) ylim <- ylim + c(-0.5, 0.5)
  args <- list(...)
  if (!is.null(args$ylim)) ylim <- args$ylim
  # The lines stop at the top of the data; the band above holds the legend,
  # so that it hides neither the signal nor a guess.
  line.top <- ylim[2L]
  args$ylim <- if (legend) c(ylim[1L], ylim[2L] + 0.3 * diff(ylim)) else ylim
  if (is.null(args$xlab)) args$xlab <- "base"
  if (is.null(args$ylab)) args$ylab <- if (is.null(signal)) "" else "signal"
  if (is.null(signal) && is.null(args$yaxt)) args$yaxt <- "n"
  do.call(graphics::plot, c(list(x = c(fb - 0.5, n + 0.5), y = args$ylim, type = "n",
                                 main = main), args))
  usr <- graphics::par("usr")
  shades <- c("#EDEDED", "#D6D6D6")
  if (nrow(bd))
    graphics::rect(bd$left, usr[3L], bd$right + 1, line.top, border = NA,
                   col = rep_len(shades, nrow(bd)))
  if (length(finite)) {
    draw <- if (type == "p") graphics::points else function(x, y, ...) graphics::lines(x, y, type = type, ...)
    draw(positions, signal, pch = 20, cex = 0.5, col = "#404040")
  }
  missed <- bd$false.negative > 0
  if (nrow(bd))
    graphics::segments(bd$position + 0.5, usr[3L], bd$position + 0.5, line.top, lwd = 2,
                       col = ifelse(missed, "#E41A1C", "black"))
  ann.col <- grDevices::hcl.colors(max(3L, length(annotators)), "Dark 3")
  for (k in seq_along(annotators)[-1L]) {
    p <- annotators[[k]]
    if (length(p))
      graphics::segments(p + 0.5, usr[3L], p + 0.5, line.top, lwd = 2, lty = k,
                         col = ann.col[k])
  }
  if (nrow(gd)) {
    gcol <- col[as.integer(gd$counts.as)]
    graphics::segments(gd$position + 0.5, usr[3L], gd$position + 0.5, line.top,
                       lty = 2, lwd = 2, col = gcol)
    graphics::points(gd$position + 0.5, rep(line.top, nrow(gd)), pch = 25, bg = gcol,
                     col = gcol)
  }
  if (legend) {
    kinds <- levels(gd$counts.as)
    entries <- data.frame(
      label = c("region of a break", "true break", "missed break (false negative)",
                paste("guess:", c("detection", "false positive", "unidentified"))),
      shown = c(nrow(bd) > 0L, any(!missed), any(missed), kinds %in% gd$counts.as),
      lty = c(NA, 1, 1, 2, 2, 2), fill = c(shades[2L], NA, NA, NA, NA, NA),
      col = c(NA, "black", "#E41A1C", unname(col)), stringsAsFactors = FALSE)
    if (length(annotators) > 1L)
      entries <- rbind(entries, data.frame(
        label = paste("annotator", names(annotators), c("(scored)", rep("", length(annotators) - 1L))),
        shown = TRUE, lty = seq_along(annotators), fill = NA,
        col = c("black", ann.col[seq_along(annotators)[-1L]]), stringsAsFactors = FALSE))
    entries <- entries[entries$shown, ]
    if (nrow(entries))
      graphics::legend("top", entries$label, lty = entries$lty, lwd = 2, ncol = 3,
                       col = entries$col, fill = entries$fill,
                       border = ifelse(is.na(entries$fill), NA, "grey40"),
                       bty = "n", cex = 0.75)
  }
  invisible(list(breaks = bd, guesses = gd))
}
