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
#'   one method at a time); or a result of [seamLossDataset()] itself, whose
#'   `by.model` is drawn against its model column when there is one numeric
#'   model column (the number of breaks of a path, a penalty), else with the
#'   models evenly spaced and labelled.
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
#' @param log Whether the error axis is on a log(1 + error) scale, with
#'   ticks at 0, 1, 2, 5, 10, ...: a least error of 1.4 stays visible
#'   beside totals of 150. Each component keeps its stretch of the stack,
#'   drawn on that scale.
#' @param ... Further graphical parameters for [graphics::plot.default()],
#'   such as `ylim`. Totals above a `ylim` given are drawn cut, with a mark
#'   at the top of the plot.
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
                          legend = TRUE, log = FALSE, ...) {
  call <- sys.call()
  path <- .plain_tables(scores)
  returned <- NULL
  if (inherits(path, "seamLossDataset")) {
    a <- .dataset_axis(path$by.model)
    path <- returned <- path$by.model
    if (missing(x)) {
      x <- if (a$numeric) a$mcols else "model"
      if (!a$numeric) path$model <- factor(a$label, unique(a$label))
    }
    if (missing(main)) main <- .dataset_title(path, a)
  }
  .check_model_path(path, x, even, legend, log, col, call)
  at <- path[[x]]
  # Numbers along their scale, or evenly; anything else evenly, in row (or
  # level) order.
  numeric.x <- is.numeric(at) && !is.factor(at)
  o <- if (numeric.x) order(at) else if (is.factor(at)) order(as.integer(at)) else seq_along(at)
  labels <- at[o]
  evenly <- even || !numeric.x
  pos <- if (evenly) seq_along(o) else labels
  total <- path$total[o]
  best <- o[which.min(total)]
  width <- if (length(pos) > 1L) 0.8 * min(diff(pos)) else 0.8
  # On the log scale every height is drawn at log(1 + height).
  to_y <- if (log) log1p else identity
  .model_path_frame(pos, width, total, evenly, log, legend, main, xlab, ylab, list(...))
  if (evenly) .every_label(pos, as.character(labels), xlab)
  .draw_model_path(pos, width, as.matrix(path[o, .component_columns]), total, col, to_y)
  best.at <- pos[match(best, o)]
  graphics::points(best.at, to_y(path$total[best]), pch = 1, cex = 2.2, lwd = 2, col = "#1B9E77")
  graphics::abline(v = best.at, lty = 3, col = "#1B9E77")
  graphics::mtext(sprintf("least error %s at %s = %s", format(path$total[best], digits = 4),
                          x, as.character(path[[x]][best])),
                  side = 3, line = 0.2, cex = 0.8, col = "#1B9E77")
  if (legend)
    graphics::legend(if (total[length(total)] > total[1L]) "topleft" else "topright",
                     c("false positive", "false negative", "imprecision",
                       "unidentified guess", "total"),
                     fill = c(col, NA), border = c(rep("black", 4L), NA),
                     lty = c(rep(NA, 4L), 1), lwd = c(rep(NA, 4L), 2),
                     bg = "white", cex = 0.9, y.intersp = 0.9)
  # A data set's row as its by.model holds it, whatever labels were drawn.
  invisible(if (is.null(returned)) path[best, , drop = FALSE] else returned[best, , drop = FALSE])
}

# plotModelPath()'s arguments checked: a table of one model path, with
# numeric components and total and distinct values of column x.
.check_model_path <- function(scores, x, even, legend, log, col, call) {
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
  .check_flag(log, "log", call)
  if (length(col) != 4L) .abort("'col' must hold four colours", call = call)
  at <- scores[[x]]
  .atomic_column(at, "'scores'", x, call = call)
  if (anyDuplicated(at))
    .abort("'scores' column '%s' has the value %s twice; plot one model path at a time",
           x, format(at[anyDuplicated(at)]), call = call)
  invisible()
}

# plotModelPath()'s empty plot: its error axis (on the log scale, ticks of
# its own) with headroom for the legend, and the axis of x drawn to scale.
.model_path_frame <- function(pos, width, total, evenly, log, legend, main, xlab, ylab, dots) {
  to_y <- if (log) log1p else identity
  given <- dots$ylim
  top <- if (is.null(given)) max(total, 1) else given[2L]
  # Headroom for the legend, which goes to the lower end of the curve.
  ylim <- if (is.null(given)) c(0, to_y(top) * if (legend) 1.35 else 1.05) else to_y(given)
  dots$ylim <- NULL
  do.call(graphics::plot, c(list(range(pos) + c(-width, width), ylim, type = "n", main = main,
                                 xlab = if (evenly) "" else xlab, ylab = ylab,
                                 xaxt = if (evenly) "n" else "s", yaxt = if (log) "n" else "s"),
                            dots))
  if (log) {
    ticks <- .log1p_breaks(top)
    graphics::axis(2, at = log1p(ticks), labels = format(ticks, drop0trailing = TRUE, trim = TRUE),
                   las = 1, cex.axis = 0.85)
  }
  invisible()
}

# The components of each model's error stacked as bars, the total as a
# line over them; totals above the plot's range stand cut, marked so.
.draw_model_path <- function(pos, width, heights, total, col, to_y) {
  base <- rep(0, length(pos))
  for (j in seq_len(ncol(heights))) {
    graphics::rect(pos - width / 2, to_y(base), pos + width / 2, to_y(base + heights[, j]),
                   col = col[j], border = NA)
    base <- base + heights[, j]
  }
  graphics::lines(pos, to_y(total), lwd = 2)
  graphics::points(pos, to_y(total), pch = 19, cex = 0.7)
  usr <- graphics::par("usr")
  over <- to_y(total) > usr[4L]
  if (any(over))
    graphics::points(pos[over], rep(usr[4L], sum(over)), pch = 24, bg = "black", cex = 0.9,
                     xpd = NA)
  invisible()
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
#' drawn between bases `p` and `p + 1`, at `p + 0.5`. A guess on the very
#' base of a true break is drawn over it and both stay visible: the break
#' as a broad solid line with a mark below the data, the guess as a narrower
#' dashed line with a mark above it.
#'
#' The title says the total error of the guess and its components, unless
#' `main` is given.
#'
#' @section Whole tables:
#' `breaks`, `guess`, `last.base` and `signal` may be the long tables of a
#' data set, as [seamLossDataset()] and [binarySegmentation()] take them:
#' `sequence` names the sequence to draw (by default the first of
#' `last.base`), and `model` the model of the guess table to draw, a named
#' list of values of its model columns (by default its first model). `guess`
#' may also be a result of [benchmarkSegmenters()]: by default the first
#' method at its least-error parameter, or `model = list(method = "binseg",
#' parameter = 2)`.
#' ```r
#' p <- simulatedProfiles
#' plotSequence(p$breaks, binarySegmentation(p$signal, 4), p$last.base,
#'              signal = p$signal, sequence = "sample1.chr2", model = list(model = 3))
#' ```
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
#' @param main Title; by default the total error and its components.
#' @param sequence,model With whole tables (see Whole tables): the sequence
#'   and the model to draw.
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
                         legend = TRUE, type = "p", first.base = 1, sequence = NULL,
                         model = NULL, ...) {
  call <- sys.call()
  input <- .sequence_input(breaks, guess, last.base, signal, positions, first.base,
                           !missing(first.base), sequence, model, call)
  annotators <- .sequence_annotators(input$breaks, input$last.base, input$first.base, call)
  truth <- if (is.null(annotators)) input$breaks else annotators[[1L]]
  # Scored as shifted to start at 1, drawn on the user's bases.
  one <- if (!input$shifted) list(breaks = truth, guess = input$guess,
                                  last.base = input$last.base, offset = 0L)
         else .shift_one(truth, input$guess, input$last.base, input$first.base, call)
  d <- .with_call(errorDetails(one$breaks, one$guess, one$last.base), call)
  bd <- .shift_out_frame(.break_frame(d), .break_positions, one$offset)
  gd <- .shift_out_frame(.guess_frame(d), .guess_positions, one$offset)
  n <- as.numeric(.as_last_base(input$last.base, call))
  fb <- one$offset + 1
  .check_flag(legend, "legend", call)
  if (!is.character(type) || length(type) != 1L || !type %in% c("p", "l", "b", "o", "s"))
    .abort("'type' must be one of \"p\", \"l\", \"b\", \"o\", \"s\" (how to draw the signal)", call = call)
  if (length(col) != 3L) .abort("'col' must hold three colours", call = call)
  values <- input$signal
  at <- .sequence_positions(values, input$positions, n, fb, call)
  finite <- if (is.null(values)) numeric() else values[is.finite(values)]
  args <- list(...)
  if (is.null(main))
    main <- .sequence_title(d, seamLoss(one$breaks, one$guess, one$last.base), input$title.prefix)
  frame <- .sequence_frame(finite, is.null(values), fb, n, legend, main, args)
  shades <- c("#EDEDED", "#D6D6D6")
  if (nrow(bd))
    graphics::rect(bd$left, frame$bottom, bd$right + 1, frame$top, border = NA,
                   col = rep_len(shades, nrow(bd)))
  if (length(finite)) {
    draw <- if (type == "p") graphics::points else function(x, y, ...) graphics::lines(x, y, type = type, ...)
    draw(at, values, pch = 20, cex = 0.5, col = "#404040")
  }
  ann.col <- grDevices::hcl.colors(max(3L, length(annotators)), "Dark 3")
  .draw_sequence_breaks(bd, annotators, ann.col, frame)
  .draw_sequence_guesses(gd, col, frame)
  if (legend) {
    entries <- .sequence_legend_entries(bd, gd, annotators, col, shades, ann.col)
    if (nrow(entries)) .sequence_legend(entries, frame$top)
  }
  invisible(list(breaks = bd, guesses = gd))
}

# plotSequence()'s inputs as positions of one sequence: whole tables cut to
# the sequence and model asked for, with whether the bases are shifted and
# the title's prefix naming them.
.sequence_input <- function(breaks, guess, last.base, signal, positions, first.base, shifted,
                            sequence, model, call) {
  if (is.data.frame(breaks) || is.data.frame(guess) || inherits(guess, "seamLossBenchmark")) {
    t <- .sequence_of_tables(breaks, guess, last.base, signal, sequence, model, call)
    if (!is.null(t$first.base)) {
      first.base <- t$first.base
      shifted <- TRUE
    }
    return(list(breaks = t$breaks, guess = t$guess, last.base = t$last.base, signal = t$signal,
                positions = t$positions, first.base = first.base, shifted = shifted,
                title.prefix = t$label))
  }
  if (!is.null(sequence) || !is.null(model))
    .abort("'sequence' and 'model' choose from whole tables; 'breaks' and 'guess' are the positions of one sequence already",
           call = call)
  list(breaks = breaks, guess = guess, last.base = last.base, signal = signal,
       positions = positions, first.base = first.base, shifted = shifted, title.prefix = NULL)
}

# Several annotators: the first one's breaks are scored and drawn as one
# truth is; every annotator's are drawn over them in a line of its own.
# The list of them, each checked and named, or NULL for one truth.
.sequence_annotators <- function(breaks, last.base, first.base, call) {
  if (!is.list(breaks) || is.data.frame(breaks) || is.object(breaks)) return(NULL)
  if (!length(breaks))
    .abort("'breaks' is an empty list; give one vector of breaks per annotator", call = call)
  annotators <- breaks
  if (is.null(names(annotators))) names(annotators) <- seq_along(annotators)
  for (k in seq_along(annotators)) {
    # Checked on the sequence's own bases, from first.base.
    checked <- .shift_one(annotators[[k]], integer(), last.base, first.base, call)
    .with_call(errorDetails(checked$breaks, integer(), checked$last.base), call)
  }
  annotators
}

# The base of each value of the signal, checked against it: one per base
# from fb to n unless given; NULL without a signal.
.sequence_positions <- function(signal, positions, n, fb, call) {
  if (is.null(signal)) {
    if (!is.null(positions))
      .abort("'positions' gives the bases of 'signal', which is missing", call = call)
    return(NULL)
  }
  if (!is.numeric(signal) || is.object(signal))
    .abort("'signal' must be a numeric vector", call = call)
  if (is.null(positions)) {
    if (length(signal) != n - fb + 1)
      .abort("'signal' must hold one value per base, %s values (or give 'positions', the base of each value), not %d",
             format(n - fb + 1), length(signal), call = call)
    return(seq(fb, n))
  }
  at <- .whole_numbers(positions, "'positions'", call = call)
  if (length(at) != length(signal))
    .abort("'positions' must give the base of each value of 'signal': %d values, not %d",
           length(signal), length(at), call = call)
  if (anyNA(at) || .position_check(at, n + 1, lower = fb, repeats = FALSE)$status)
    .abort("'positions' must be bases from %s to last.base = %s",
           if (fb == 1) "1" else sprintf("first.base = %s", format(fb)), format(n), call = call)
  at
}

# plotSequence()'s empty plot over bases fb to n, with its title: the
# range of the data below and, with a legend, a band above for it. Gives
# the bottom of the plot and the top of the data, where the lines stop.
.sequence_frame <- function(finite, no.signal, fb, n, legend, main, args) {
  ylim <- if (length(finite)) range(finite) else c(0, 1)
  if (diff(ylim) == 0) ylim <- ylim + c(-0.5, 0.5)
  if (!is.null(args$ylim)) ylim <- args$ylim
  # The lines stop at the top of the data; the band above holds the legend,
  # so that it hides neither the signal nor a guess.
  line.top <- ylim[2L]
  args$ylim <- if (legend) c(ylim[1L], ylim[2L] + 0.3 * diff(ylim)) else ylim
  if (is.null(args$xlab)) args$xlab <- "base"
  if (is.null(args$ylab)) args$ylab <- if (no.signal) "" else "signal"
  if (no.signal && is.null(args$yaxt)) args$yaxt <- "n"
  do.call(graphics::plot, c(list(x = c(fb - 0.5, n + 0.5), y = args$ylim, type = "n",
                                 main = ""), args))
  .fit_title(main)
  list(bottom = graphics::par("usr")[3L], top = line.top)
}

# The true breaks, red where missed, and every other annotator's breaks in
# a line type and colour of their own. A break broad and solid with its
# mark at the foot, a guess narrow and dashed over it with its mark at the
# head: on the same base both show.
.draw_sequence_breaks <- function(bd, annotators, ann.col, frame) {
  if (nrow(bd)) {
    bcol <- ifelse(bd$false.negative > 0, "#E41A1C", "black")
    graphics::segments(bd$position + 0.5, frame$bottom, bd$position + 0.5, frame$top, lwd = 4,
                       col = bcol)
    graphics::points(bd$position + 0.5, rep(frame$bottom, nrow(bd)), pch = 17, col = bcol,
                     cex = 1.2, xpd = NA)
  }
  for (k in seq_along(annotators)[-1L]) {
    p <- annotators[[k]]
    if (length(p))
      graphics::segments(p + 0.5, frame$bottom, p + 0.5, frame$top, lwd = 2, lty = k,
                         col = ann.col[k])
  }
  invisible()
}

# The guesses, dashed, coloured by what they count as, marked at the head.
.draw_sequence_guesses <- function(gd, col, frame) {
  if (!nrow(gd)) return(invisible())
  gcol <- col[as.integer(gd$counts.as)]
  graphics::segments(gd$position + 0.5, frame$bottom, gd$position + 0.5, frame$top,
                     lty = 2, lwd = 1.5, col = gcol)
  graphics::points(gd$position + 0.5, rep(frame$top, nrow(gd)), pch = 25, bg = gcol,
                   col = gcol)
  invisible()
}

# The entries of plotSequence()'s legend, only those the plot holds.
.sequence_legend_entries <- function(bd, gd, annotators, col, shades, ann.col) {
  kinds <- levels(gd$counts.as)
  missed <- bd$false.negative > 0
  # With several annotators the scored one's line is the true break's,
  # named so; one who marked nothing on this sequence is named without a
  # line, as nothing of theirs is drawn.
  several <- length(annotators) > 1L
  who <- if (several) paste("annotator", names(annotators))
  entries <- data.frame(
    label = c("region of a break",
              if (several) paste(who[1L], "(scored)") else "true break",
              "missed break (false negative)",
              paste("guess:", c("detection", "false positive", "unidentified"))),
    shown = c(nrow(bd) > 0L, if (several) nrow(bd) > 0L else any(!missed), any(missed),
              kinds %in% gd$counts.as),
    lty = c(NA, 1, 1, 2, 2, 2), lwd = c(NA, 4, 4, 1.5, 1.5, 1.5),
    fill = c(shades[2L], NA, NA, NA, NA, NA),
    col = c(NA, if (several && !any(!missed)) "#E41A1C" else "black", "#E41A1C", unname(col)),
    stringsAsFactors = FALSE)
  if (several) {
    marked <- lengths(annotators) > 0L
    others <- seq_along(annotators)[-1L]
    entries <- rbind(entries, data.frame(
      label = paste0(who[others], ifelse(marked[others], "", ": no breaks")),
      shown = TRUE, lty = ifelse(marked[others], others, NA),
      lwd = ifelse(marked[others], 2, NA), fill = NA,
      col = ifelse(marked[others], ann.col[others], NA), stringsAsFactors = FALSE))
    if (!marked[1L])
      entries <- rbind(entries, data.frame(label = paste(who[1L], "(scored): no breaks"),
                                           shown = TRUE, lty = NA, lwd = NA, fill = NA,
                                           col = NA, stringsAsFactors = FALSE))
  }
  entries[entries$shown, ]
}

# plotSequence()'s legend, in the band above the data: in three columns
# when they fit the plot's width, else in fewer, and smaller where even one
# column is too wide or the rows too many for the band.
.sequence_legend <- function(entries, line.top) {
  usr <- graphics::par("usr")
  draw <- function(ncol, cex, plot = TRUE)
    graphics::legend("top", entries$label, lty = entries$lty, lwd = entries$lwd, ncol = ncol,
                     col = entries$col, fill = entries$fill,
                     border = ifelse(is.na(entries$fill), NA, "grey40"),
                     bty = "n", cex = cex, plot = plot)$rect
  cex <- 0.75
  ncol <- min(3L, nrow(entries))
  while (ncol > 1L && draw(ncol, cex, FALSE)$w > diff(usr[1:2])) ncol <- ncol - 1L
  r <- draw(ncol, cex, FALSE)
  shrink <- min(1, diff(usr[1:2]) / r$w, (usr[4L] - line.top) / r$h)
  if (shrink < 1) cex <- max(0.4, cex * shrink * 0.98)
  draw(ncol, cex)
  invisible()
}

# plotSequence()'s default title: the total error of the guess and every
# component of it (and, for whole tables, which sequence and model).
.sequence_title <- function(d, total, prefix = NULL) {
  fp <- sum(d$false.positive)
  fn <- sum(d$false.negative)
  imp <- sum(d$imprecision)
  un <- sum(d$guess.unidentified)
  text <- sprintf("total error %s = %s false pos. + %s false neg. + %s imprecision + %s unidentified",
                  format(total, digits = 4), format(fp), format(fn), format(imp, digits = 3),
                  format(un))
  if (is.null(prefix)) text else paste0(prefix, "\n", text)
}

# A title drawn as large as the title font, or smaller where it would run
# past the plot's width.
.fit_title <- function(main, line = NA, outer = FALSE) {
  if (is.null(main) || !length(main) || all(!nzchar(main))) return(invisible())
  cex <- graphics::par("cex.main")
  lines <- strsplit(as.character(main), "\n", fixed = TRUE)[[1L]]
  # The title is centred over the plot: it has the plot's width and the
  # narrower of the two side margins on either side.
  room <- if (outer) graphics::par("din")[1L] * 0.95
          else 0.95 * (graphics::par("pin")[1L] + 2 * min(graphics::par("mai")[c(2L, 4L)]))
  wide <- max(graphics::strwidth(lines, units = "inches", cex = cex, font = 2))
  if (wide > room) cex <- cex * room / wide
  graphics::title(main = main, cex.main = cex, line = line, outer = outer)
}

# Every label of an evenly spaced axis, none left out: R's axis() drops a
# label that would overlap its neighbour, so each is drawn by a call of its
# own. Labels that do not fit side by side stand upright, made small enough
# to stand in three lines of the margin, with the axis title below them.
.every_label <- function(pos, text, xlab) {
  graphics::axis(1, at = pos, labels = FALSE)
  cex <- graphics::par("cex.axis")
  wide <- sum(graphics::strwidth(text, cex = cex)) * 1.3 > diff(graphics::par("usr")[1:2])
  if (wide) {
    tall <- max(graphics::strwidth(text, units = "inches"))
    cex <- max(0.5, min(0.9, 3 * graphics::par("csi") / tall))
  } else {
    # Side by side, each as small as it takes to fit its share of the axis.
    share <- diff(graphics::par("usr")[1:2]) / length(text)
    cex <- min(cex, 0.95 * share / max(graphics::strwidth(text, cex = 1)))
  }
  for (i in seq_along(pos))
    graphics::axis(1, at = pos[i], labels = text[i], las = if (wide) 2 else 0, cex.axis = cex,
                   tick = FALSE)
  graphics::title(xlab = xlab, line = if (wide) 4 else 2.5)
}

# The plot() of each result of the package. Every one follows one pattern,
# which a new result (the scores per annotator, say) takes too: a fortify()
# method in autoplot.R giving its long table (.stack_long() of its score
# table, keyed by what the axis shows), plot() drawing that table with
# .plot_stacks() or plotModelPath(), and autoplot() with .gg_stacks(),
# faceted by the column that splits it (method, sequence, annotator).

#' Plot a data set's scores, a penalty table or a cross-validation
#'
#' `plot()` on a result of the package draws what one looks at first; the
#' same plots as ggplot objects come from
#' [autoplot()][autoplot.seamLossDataset], and their data from
#' [fortify()][fortify.seamLoss].
#' \describe{
#'   \item{A data set's scores ([seamLossDataset()])}{`"models"` (the
#'     default): the error of each model summed over the data set, by
#'     [plotModelPath()]; `"sequences"`: each sequence's error at the model
#'     of least total, largest first, so that the sequences where it errs
#'     stand out; `"rates"`: the precision, recall and region F1 of each model (see
#'     [detectionRates()]); `"annotators"`, with several annotators: each
#'     annotator's total of each model summed over the sequences, a line
#'     each, beside their mean (the `by.model` total).}
#'   \item{A penalty table ([penaltyError()])}{`"error"` (the default): the
#'     error of every penalty, by [plotPenaltyError()]; `"rates"`: the
#'     precision, recall and region F1 of every penalty (see [detectionRates()]), on
#'     the same log scale of penalties.}
#'   \item{A cross-validation ([penaltyCrossValidation()])}{each fold's
#'     error on its held-out sequences at the penalty its training set
#'     chose, the components stacked, the penalty below each fold; one panel
#'     per method.}
#' }
#' A table of rates (of class `seamLossRates`, from [detectionRates()]) is
#' drawn as its precision, recall and region F1, row by row, each row labelled by
#' what it scores (its model, sequence or method); a penalty table with its
#' rates as the rates of every penalty.
#' A benchmark has a `plot()` of its own: [plot.seamLossBenchmark()].
#'
#' @param x The result to draw.
#' @param what For a data set: `"models"`, `"sequences"`, `"rates"` or
#'   `"annotators"`; for
#'   a penalty table: `"error"` or `"rates"`.
#' @param main Title; by default one that says what is drawn, with the least
#'   error.
#' @param ... Further graphical parameters for the plotting function
#'   ([plotModelPath()], [graphics::barplot()], [plotPenaltyError()]).
#' @return Invisibly, what is drawn: the row of least error (a data set's
#'   models, a penalty table), or the long table drawn (see
#'   [fortify()][fortify.seamLoss]).
#' @export
#' @examples
#' p <- simulatedProfiles
#' path <- binarySegmentation(p$signal, max.breaks = 6, costs = TRUE)
#' ds <- seamLossDataset(p$breaks, path$guesses, p$last.base)
#' plot(ds)
#' plot(ds, "sequences")
#' plot(ds, "rates")
#' plot(penaltyError(path$costs, ds))
#' plot(penaltyCrossValidation(path$costs, ds, folds = 4))
plot.seamLossDataset <- function(x, what = c("models", "sequences", "rates", "annotators"),
                                 main = NULL, ...) {
  call <- sys.call()
  call[[1L]] <- as.name("plot")
  what <- .one_of(what, "what", c("models", "sequences", "rates", "annotators"), call = call)
  x <- .plain_tables(x)
  if (!nrow(x$by.model)) .abort("the data set has no models to plot", call = call)
  if (what == "models")
    return(if (is.null(main)) plotModelPath(x, ...) else plotModelPath(x, main = main, ...))
  a <- .dataset_axis(x$by.model)
  if (what == "rates") {
    long <- fortify.seamLossDataset(x, what = "rates")
    .plot_rates(long, if (is.null(main)) "Detection rates of each model" else main, a$name, ...)
    return(invisible(long))
  }
  if (what == "annotators") {
    long <- .dataset_annotators_long(x, call)
    .plot_annotators(long, x$by.model, a,
                     if (is.null(main)) "Error of each model against each annotator" else main, ...)
    return(invisible(long))
  }
  long <- fortify.seamLossDataset(x, what = "sequences")
  .plot_stacks(long, if (is.null(main)) sprintf("Each sequence at %s = %s, the least error", a$name, long$model[1L]) else main,
               "", ...)
  invisible(long)
}

#' @rdname plot.seamLossDataset
#' @export
plot.seamLossPenaltyError <- function(x, what = c("error", "rates"), main = NULL, ...) {
  call <- sys.call()
  call[[1L]] <- as.name("plot")
  what <- .one_of(what, "what", c("error", "rates"), call = call)
  if (what == "error")
    return(plotPenaltyError(x, main = if (is.null(main)) "Error of every penalty" else main, ...))
  long <- .penalty_rates_long(x, call)
  .plot_penalty_rates(long, if (is.null(main)) "Detection rates of every penalty" else main, ...)
  invisible(long)
}

# The rates of every interval of a penalty table, long: the method, the
# interval, and each rate's value.
.penalty_rates_long <- function(x, call) {
  x <- .plain_tables(x)
  p <- .penalty_plot_intervals(x, .component_colours, TRUE, call)
  e <- as.data.frame(x)[p$o, , drop = FALSE]
  .rates_long(e, list(method = factor(p$labels[p$m], unique(p$labels)), min.penalty = p$lo,
                      max.penalty = p$hi))
}

# Precision, recall and F1 as step lines over the penalties, on the log
# scale of plotPenaltyError() (0 and Inf at its edges), one panel per method.
.plot_penalty_rates <- function(long, main, ...) {
  rate.col <- c(precision = "#1B9E77", recall = "#D95F02", `region F1` = "#7570B3")
  x <- .penalty_plot_x(long$min.penalty, long$max.penalty)
  methods <- levels(long$method)
  n <- length(methods)
  old <- graphics::par(mfrow = if (n <= 3L) c(1L, n) else c(ceiling(n / 3), 3L),
                       oma = if (n > 1L) c(0, 0, 2, 0) else c(0, 0, 0, 0))
  on.exit(graphics::par(old))
  for (m in methods) {
    graphics::plot(x$edge, c(0, 1.2), type = "n", xaxs = "i", xaxt = "n", yaxt = "n",
                   main = if (n > 1L) m else "", xlab = "penalty (log scale)", ylab = "rate", ...)
    if (n == 1L) .fit_title(main)
    graphics::axis(2, at = seq(0, 1, 0.25))
    .penalty_plot_axis(x)
    for (r in names(rate.col)) {
      d <- long[long$method == m & long$rate == r, , drop = FALSE]
      xl <- .penalty_to_x(d$min.penalty, x$edge)
      xr <- .penalty_to_x(d$max.penalty, x$edge)
      graphics::lines(c(rbind(xl, xr)), rep(d$value, each = 2L), col = rate.col[[r]], lwd = 2)
    }
    if (m == methods[1L])
      graphics::legend("top", names(rate.col), col = rate.col, lwd = 2, ncol = 3, bty = "n",
                       cex = 0.9)
  }
  if (n > 1L) graphics::mtext(main, outer = TRUE, cex = 1.1, font = 2)
}

#' @rdname plot.seamLossDataset
#' @export
plot.seamLossCrossValidation <- function(x, main = NULL, ...) {
  long <- fortify.seamLossCrossValidation(x)
  methods <- levels(long$method)
  n <- length(methods)
  layout <- if (n <= 3L) c(1L, n) else c(ceiling(n / 3), 3L)
  old <- graphics::par(mfrow = layout, oma = if (n > 1L) c(0, 0, 2, 0) else c(0, 0, 0, 0))
  on.exit(graphics::par(old))
  title <- if (is.null(main)) .cv_title(x) else main
  for (m in methods) {
    d <- long[long$method == m, , drop = FALSE]
    pen <- d[d$component == .component_names[1L], , drop = FALSE]
    .plot_stacks(d, if (n > 1L) m else title,
                 "fold (penalty chosen on the others below)",
                 sub = paste0("penalty ", format(pen$penalty, digits = 3)), legend = m == methods[1L],
                 ...)
  }
  if (n > 1L) graphics::mtext(title, outer = TRUE, cex = 1.1, font = 2)
  invisible(long)
}

# Each annotator's total of each model as a line of its own, the mean over
# the annotators (by.model's total) broad and black over them, each
# annotator's least marked.
.plot_annotators <- function(long, bm, a, main, ...) {
  t <- long[long$component == .component_names[1L], , drop = FALSE]
  annotators <- levels(t$annotator)
  ann.col <- grDevices::hcl.colors(max(3L, length(annotators)), "Dark 3")
  o <- order(a$x)
  top <- max(t$total, bm$total, 1)
  graphics::plot(range(a$x) + c(-0.5, 0.5), c(0, top * 1.3), type = "n", main = "",
                 xlab = if (a$numeric) a$name else "", ylab = "error",
                 xaxt = if (a$numeric) "s" else "n", ...)
  .fit_title(main)
  if (!a$numeric) .every_label(a$x[o], a$label[o], a$name)
  for (i in seq_along(annotators)) {
    d <- t[t$annotator == annotators[i], , drop = FALSE]
    d <- d[order(d$x), , drop = FALSE]
    graphics::lines(d$x, d$total, col = ann.col[i], lwd = 1.5, lty = i)
    graphics::points(d$x[d$least], d$total[d$least], pch = 1, cex = 2, lwd = 2, col = ann.col[i])
  }
  graphics::lines(a$x[o], bm$total[o], lwd = 3)
  graphics::legend("top", c(paste("annotator", annotators), "mean over the annotators"),
                   col = c(ann.col[seq_along(annotators)], "black"),
                   lty = c(seq_along(annotators), 1), lwd = c(rep(1.5, length(annotators)), 3),
                   ncol = 2L, bty = "n", cex = 0.9)
}

# Stacked bars of a long table (.stack_long()) at its positions `x`, each
# labelled by `label` (and `sub`, a second line, when given), the total
# above each bar.
.plot_stacks <- function(long, main, xlab, sub = NULL, legend = TRUE,
                         col = .component_colours, ...) {
  first <- long[long$component == .component_names[1L], , drop = FALSE]
  heights <- matrix(long$error, nrow = 4L, byrow = TRUE)
  labels <- if (is.null(sub)) first$label else paste(first$label, sub, sep = "\n")
  top <- max(first$total, 1)
  bp <- graphics::barplot(heights, names.arg = rep("", ncol(heights)), col = col, border = NA,
                          ylim = c(0, top * if (legend) 1.35 else 1.1), ylab = "error",
                          main = main, ...)
  for (i in seq_along(bp))
    graphics::axis(1, at = bp[i], labels = labels[i], tick = FALSE, las = if (is.null(sub)) 2 else 0,
                   cex.axis = if (is.null(sub)) 0.7 else 0.8, line = if (is.null(sub)) -0.5 else 0.3)
  if (nzchar(xlab)) graphics::title(xlab = xlab, line = 3.2)
  graphics::text(bp, first$total, vapply(first$total, format, "", digits = 3), pos = 3, cex = 0.75)
  if (legend)
    graphics::legend("topright", .component_names, fill = col, border = NA, bg = "white",
                     cex = 0.85, ncol = 2)
  invisible(bp)
}

# One sequence and one model out of the long tables of a data set, for
# plotSequence(): the positions of its breaks and of the model's guesses,
# its last (and first) base, its signal, and a label naming both.
.sequence_of_tables <- function(breaks, guess, last.base, signal, sequence, model, call) {
  truth <- .plain_tables(breaks)
  chosen <- .guesses_to_draw(guess, model, call)
  if (!is.data.frame(truth) || !is.data.frame(chosen$guess))
    .abort("with whole tables, 'breaks' and 'guess' must both be tables (with columns 'sequence' and 'position'), or a benchmark for 'guess'",
           call = call)
  .need_columns(truth, "breaks", c("sequence", "position"), call = call)
  .need_columns(chosen$guess, "guess", c("sequence", "position"), call = call)
  lb <- .last_bases_of_tables(.plain_tables(last.base), call)
  seqs <- as.character(lb$sequence)
  if (is.null(sequence)) sequence <- seqs[1L]
  if (!is.atomic(sequence) || length(sequence) != 1L || !as.character(sequence) %in% seqs)
    .abort("'sequence' must name one sequence of 'last.base', such as '%s'", seqs[1L], call = call)
  name <- as.character(sequence)
  g <- .model_guesses(chosen$guess, name, chosen$model, call)
  at <- match(name, seqs)
  fb <- if ("first.base" %in% names(lb)) lb$first.base[at]
  s <- .signal_of_sequence(.plain_tables(signal), name, call)
  label <- if (length(g$model))
    sprintf("%s, %s", name, .model_label(g$model)) else name
  list(breaks = .breaks_of_sequence(truth, name), guess = g$positions,
       last.base = lb$last.base[at], first.base = fb, signal = s$signal, positions = s$positions,
       label = label)
}

# The guess table to draw from, and the model asked for: a benchmark's
# guesses, by default at its first method's least-error parameter.
.guesses_to_draw <- function(guess, model, call) {
  if (!inherits(guess, "seamLossBenchmark")) return(list(guess = guess, model = model))
  b <- .plain_tables(guess)
  if (is.null(model)) {
    if (!nrow(b$best)) .abort("every run of the benchmark failed; there is nothing to plot", call = call)
    model <- list(method = b$best$method[1L], parameter = b$best$parameter[1L])
  }
  list(guess = b$guesses, model = model)
}

# The last bases as a table with columns sequence and last.base, from a
# table or a vector named by sequence.
.last_bases_of_tables <- function(last.base, call) {
  if (is.data.frame(last.base)) {
    .need_columns(last.base, "last.base", c("sequence", "last.base"), call = call)
    last.base
  } else if (is.numeric(last.base) && !is.null(names(last.base))) {
    data.frame(sequence = names(last.base), last.base = unname(last.base), stringsAsFactors = FALSE)
  } else {
    .abort("with whole tables, 'last.base' must be a table with columns 'sequence' and 'last.base', or a vector named by sequence",
           call = call)
  }
}

# The positions of one model's guesses on one sequence, with the model (by
# default the first one of the sequence, or of the table).
.model_guesses <- function(guess, sequence, model, call) {
  mcols <- setdiff(names(guess), c("sequence", "position"))
  rows <- as.character(guess$sequence) == sequence
  if (is.null(model) && length(mcols)) {
    first <- which(rows)[1L]
    if (is.na(first)) first <- 1L
    model <- lapply(guess[first, mcols, drop = FALSE], function(v) v[[1L]])
  }
  if (length(model)) {
    if (!is.list(model) || is.null(names(model)) || !all(names(model) %in% mcols))
      .abort("'model' must be a named list of values of the model columns of the guesses (%s)",
             .quote_list(mcols), call = call)
    for (m in names(model))
      rows <- rows & .id_text(guess[[m]]) %in% .id_text(model[[m]])
  }
  g <- guess$position[rows]
  list(positions = g[!is.na(g)], model = model)
}

# One sequence's signal and the positions of its values, from the long
# signal table; NULLs without one.
.signal_of_sequence <- function(signal, sequence, call) {
  if (is.null(signal)) return(list(signal = NULL, positions = NULL))
  if (!is.data.frame(signal))
    .abort("with whole tables, 'signal' must be a table with columns 'sequence', 'position' and 'signal'",
           call = call)
  .need_columns(signal, "signal", c("sequence", "position", "signal"), call = call)
  here <- as.character(signal$sequence) == sequence
  list(signal = signal$signal[here], positions = signal$position[here])
}

# One sequence's true breaks; with an annotator column, each annotator's
# breaks, in the order the annotators first appear, as plotSequence() takes
# several.
.breaks_of_sequence <- function(breaks, sequence) {
  here <- as.character(breaks$sequence) == sequence
  if (!"annotator" %in% names(breaks)) return(breaks$position[here])
  who <- as.character(breaks$annotator)
  lapply(stats::setNames(nm = unique(who)), function(a) {
    v <- breaks$position[here & who == a]
    v[!is.na(v)]
  })
}

#' @rdname plot.seamLossDataset
#' @export
plot.seamLossRates <- function(x, main = NULL, ...) {
  call <- sys.call()
  call[[1L]] <- as.name("plot")
  # A penalty table with its rates: the rates of every penalty.
  if (inherits(x, "seamLossPenaltyError"))
    return(plot.seamLossPenaltyError(x, what = "rates", main = main, ...))
  long <- .rates_table_long(x, call)
  .plot_rates(long, if (is.null(main)) "Detection rates" else main, attr(long, "xlab"), ...)
  invisible(long)
}

# The rates of a score table that detectionRates() gave, long, one position
# per row in the order of the rows, labelled by the columns that name what
# the row scores (the model, the sequence, the method and parameter).
.rates_table_long <- function(x, call) {
  x <- .plain_tables(x)
  df <- as.data.frame(x)
  if (!nrow(df)) .abort("'x' has no rows to plot", call = call)
  named <- setdiff(names(df), c(.score_columns, .rate_columns, "f1", "missing", "n.sequences",
                                "n.missing", "n.failed", "error", "seconds", "least.error"))
  named <- named[vapply(df[named], is.atomic, NA)]
  label <- if (length(named)) .model_text(df, named) else as.character(seq_len(nrow(df)))
  out <- .rates_long(df, list(x = as.double(seq_len(nrow(df))), label = label))
  attr(out, "xlab") <- if (length(named)) paste(named, collapse = ", ") else "row"
  out
}
