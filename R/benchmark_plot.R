#' Plot a benchmark of segmentation methods
#'
#' Draws a result of [benchmarkSegmenters()] in one of three views, in base
#' graphics, and returns what it drew.
#' ```r
#' p <- simulatedProfiles
#' b <- benchmarkSegmenters(p$signal, p$breaks, p$last.base)
#' plot(b, "parameters")
#' ```
#'
#' The views:
#' \describe{
#'   \item{`"best"`}{the methods side by side, each at its least-error
#'     parameter (the `best` table): the components of the error summed over
#'     the sequences, stacked, with the total above each bar and the number
#'     of failed runs where there were any.}
#'   \item{`"parameters"`}{the error against the parameter, one panel per
#'     method, drawn by [plotModelPath()] with the parameter values evenly
#'     spaced in the order given, the least-error value marked. Values at
#'     which every run failed are left out. An end of a grid that reaches
#'     the method's least error (the result's `grid.edge`) is marked by a
#'     red arrow pointing beyond it, labelled with the way to extend the
#'     grid.}
#'   \item{`"time"`}{the run time of each method: the seconds of every run
#'     (one sequence, one parameter value) as a box plot on a log scale,
#'     with each method's total below its name.}
#' }
#'
#' @param x A result of [benchmarkSegmenters()].
#' @param what Which view: `"best"` (the default), `"parameters"` or
#'   `"time"`.
#' @param main Title; by default one that says what is drawn. For
#'   `"parameters"`, the panels are titled by method and `main`, when
#'   given, goes above them all.
#' @param col Four colours for false positives, false negatives, imprecision
#'   and unidentified guesses.
#' @param ... Further graphical parameters for the plotting function
#'   ([graphics::barplot()], [plotModelPath()] or [graphics::boxplot()]).
#' @return Invisibly, what is drawn: the `best` table, the `by.parameter`
#'   rows drawn, or a data frame of the run times per method.
#' @seealso [benchmarkSegmenters()].
#' @export
#' @examples
#' p <- simulatedProfiles
#' b <- benchmarkSegmenters(p$signal, p$breaks, p$last.base, methods = "binseg")
#' plot(b)
#' plot(b, "parameters")
#' plot(b, "time")
plot.seamLossBenchmark <- function(x, what = c("best", "parameters", "time"), main = NULL,
                                   col = c("#D95F02", "#7570B3", "#E6AB02", "#A6761D"), ...) {
  # Errors name the call as the user wrote it, plot(...).
  call <- sys.call()
  call[[1L]] <- as.name("plot")
  what <- .one_of(what, "what", c("best", "parameters", "time"), call = call)
  if (length(col) != 4L) .abort("'col' must hold four colours", call = call)
  components <- .component_columns
  methods <- unique(x$by.parameter$method)
  if (what == "best") {
    b <- x$best
    if (!nrow(b)) .abort("every run of every method failed; there is nothing to plot", call = call)
    heights <- t(as.matrix(b[components]))
    top <- max(b$total, 1)
    labels <- sprintf("%s\n%s", b$method, .parameter_label(b$parameter))
    bp <- graphics::barplot(heights, names.arg = labels, col = col, border = NA,
                            ylim = c(0, top * 1.35), ylab = "error, summed over the sequences",
                            main = if (is.null(main)) "Each method at its least-error parameter" else main,
                            mgp = c(3, 1.6, 0), ...)
    note <- ifelse(b$n.failed > 0L, sprintf("\n(%d failed)", b$n.failed), "")
    graphics::text(bp, b$total, paste0(format(b$total, digits = 4), note), pos = 3, cex = 0.85)
    graphics::legend("topright", c("false positive", "false negative", "imprecision",
                                   "unidentified guess"),
                     fill = col, border = NA, bg = "white", cex = 0.8, ncol = 2)
    return(invisible(b))
  }
  if (what == "parameters") {
    n <- length(methods)
    layout <- if (n <= 3L) c(1L, n) else c(ceiling(n / 3), 3L)
    old <- graphics::par(mfrow = layout, oma = if (is.null(main)) c(0, 0, 0, 0) else c(0, 0, 2, 0))
    on.exit(graphics::par(old))
    drawn <- list()
    for (i in seq_len(n)) {
      d <- x$by.parameter[x$by.parameter$method == methods[i] & x$by.parameter$n.sequences > 0L, ,
                          drop = FALSE]
      if (!nrow(d)) {
        graphics::plot.new()
        graphics::title(main = methods[i])
        graphics::text(0.5, 0.5, "every run failed")
        next
      }
      # Labels in the order given (the rows' order), a method without
      # parameters as one labelled value.
      value <- ifelse(is.na(d$parameter), "(no parameter)", .id_text(d$parameter))
      plotModelPath(cbind(d, value = factor(value, levels = unique(value))), x = "value",
                    main = methods[i], xlab = "parameter", col = col, legend = i == 1L, ...)
      .mark_grid_edges(x$grid.edge, methods[i], value, d$parameter)
      drawn[[i]] <- d
    }
    if (!is.null(main)) graphics::mtext(main, outer = TRUE, cex = 1.2, font = 2)
    out <- do.call(rbind, drawn)
    rownames(out) <- NULL
    return(invisible(out))
  }
  times <- summary(x)$times
  sc <- x$scores
  f <- factor(sc$method, methods)
  # A run timed at 0 (below the clock's resolution) is drawn at the floor of
  # the log scale.
  secs <- pmax(sc$seconds, 1e-6)
  graphics::boxplot(secs ~ f, log = "y", col = "grey90", xlab = "",
                    ylab = "seconds per run (log scale)",
                    main = if (is.null(main)) "Run time of each method" else main, ...)
  graphics::mtext(sprintf("total %s s", vapply(times$seconds, format, "", digits = 3)), side = 1, line = 2.2,
                  at = seq_along(methods), cex = 0.8)
  invisible(times)
}

.parameter_label <- function(p) {
  ifelse(is.na(p), "(no parameter)", paste("parameter", .id_text(p)))
}

# In a panel of plot(x, "parameters"), the ends of the method's grid that
# reach its least error: a red arrow at the end, pointing the way to extend
# the grid, labelled so. The values are drawn at
# 1, 2, ... in the order of `value`.
.mark_grid_edges <- function(edges, method, value, parameter) {
  if (is.null(edges)) return(invisible())
  e <- edges[edges$method == method, , drop = FALSE]
  if (!nrow(e)) return(invisible())
  usr <- graphics::par("usr")
  y <- usr[3L] + 0.5 * (usr[4L] - usr[3L])
  for (i in seq_len(nrow(e))) {
    at <- match(e$parameter[i], parameter)
    if (is.na(at)) next
    way <- if (e$end[i] == "highest") 1 else -1
    # Arrows point along the axis towards the values beyond the end, which
    # lies on the right or the left as the grid was given.
    side <- if (at == length(value)) 1 else if (at == 1L) -1 else way
    graphics::arrows(at, y, at + side * 0.45, y, length = 0.08, lwd = 2, col = "#E7298A")
    graphics::text(at + side * 0.2, y, sprintf("extend %s %s", if (way > 0) "above" else "below",
                                               .id_text(e$parameter[i])),
                   pos = 3, cex = 0.75, col = "#E7298A", xpd = NA)
  }
  invisible()
}
