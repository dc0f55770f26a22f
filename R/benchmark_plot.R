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
#'     spaced in the order given, every value labelled, the least-error
#'     value marked. The panels share one error axis, so that methods
#'     compare at a glance; when the largest total is more than 20 times a
#'     method's least, the axis is on a log(1 + error) scale, so that the
#'     least error stays visible (set `log`). Values at
#'     which every run failed are left out. An end of a grid that reaches
#'     the method's least error (the result's `grid.edge`) is marked by a
#'     red arrow pointing beyond it, labelled with the way to extend the
#'     grid.}
#'   \item{`"time"`}{the run time of each method: the seconds of every run
#'     (one sequence, one parameter value) as a box plot on a log scale,
#'     with each method's total below its name. A run timed 0 took less
#'     than the clock resolves: it is no point of the box, but drawn as an
#'     open triangle below the dotted line of the clock's resolution, which
#'     the subtitle states (the resolution the benchmark recorded, or else
#'     the least step between its recorded times).}
#'   \item{`"rates"`}{precision, recall and region F1 (see [detectionRates()])
#'     against the parameter, one panel per method.}
#' }
#'
#' @param x A result of [benchmarkSegmenters()].
#' @param what Which view: `"best"` (the default), `"parameters"`,
#'   `"time"` or `"rates"`.
#' @param main Title; by default one that says what is drawn. For
#'   `"parameters"`, the panels are titled by method and `main`, when
#'   given, goes above them all.
#' @param col Four colours for false positives, false negatives, imprecision
#'   and unidentified guesses.
#' @param log For `"parameters"`: whether the shared error axis is on a
#'   log(1 + error) scale; by default when the totals span more than a
#'   factor of 20 of the least.
#' @param ... Further graphical parameters for the plotting function
#'   ([graphics::barplot()], [plotModelPath()] or [graphics::boxplot()]).
#' @return Invisibly, what is drawn: the `best` table, the rows of
#'   `by.parameter` drawn, a data frame of the run times per method (with the clock's
#'   `resolution` and the number of runs `below.resolution`), or the long
#'   table of rates.
#' @seealso [benchmarkSegmenters()].
#' @export
#' @examples
#' p <- simulatedProfiles
#' b <- benchmarkSegmenters(p$signal, p$breaks, p$last.base, methods = "binseg")
#' plot(b)
#' plot(b, "parameters")
#' plot(b, "time")
plot.seamLossBenchmark <- function(x, what = c("best", "parameters", "time", "rates"),
                                   main = NULL,
                                   col = c("#D95F02", "#7570B3", "#E6AB02", "#A6761D"),
                                   log = NULL, ...) {
  # Errors name the call as the user wrote it, plot(...).
  call <- sys.call()
  call[[1L]] <- as.name("plot")
  x <- .plain_tables(x)
  what <- .one_of(what, "what", c("best", "parameters", "time", "rates"), call = call)
  if (length(col) != 4L) .abort("'col' must hold four colours", call = call)
  if (!is.null(log)) .check_flag(log, "log", call)
  methods <- unique(x$by.parameter$method)
  switch(what,
         best = invisible(.plot_benchmark_best(x, main, col, call, ...)),
         parameters = invisible(.plot_benchmark_parameters(x, methods, main, col, log, ...)),
         rates = invisible(.plot_benchmark_rates(x, methods, main, ...)),
         time = invisible(.plot_benchmark_time(x, methods, main, ...)))
}

# plot(what = "best"): each method's error at its least-error parameter, as
# stacked bars of the components with the total on top.
.plot_benchmark_best <- function(x, main, col, call, ...) {
  components <- .component_columns
  b <- x$best
  if (!nrow(b)) .abort("every run of every method failed; there is nothing to plot", call = call)
  heights <- t(as.matrix(b[components]))
  top <- max(b$total, 1)
  labels <- sprintf("%s\n%s", b$method, .parameter_label(b$parameter))
  bp <- graphics::barplot(heights, names.arg = labels, col = col, border = NA,
                          ylim = c(0, top * 1.35), ylab = "error, summed over the sequences",
                          main = "", mgp = c(3, 1.6, 0), ...)
  .fit_title(if (is.null(main)) "Each method at its least-error parameter" else main)
  note <- ifelse(b$n.failed > 0L, sprintf("\n(%d failed)", b$n.failed), "")
  graphics::text(bp, b$total, paste0(format(b$total, digits = 4), note), pos = 3, cex = 0.85)
  graphics::legend("topright", c("false positive", "false negative", "imprecision",
                                 "unidentified guess"),
                   fill = col, border = NA, bg = "white", cex = 0.9, ncol = 2)
  b
}

# plot(what = "parameters"): a panel per method with the error of each of
# its parameters, every panel on one error axis; the rows drawn.
.plot_benchmark_parameters <- function(x, methods, main, col, log, ...) {
  n <- length(methods)
  layout <- if (n <= 3L) c(1L, n) else c(ceiling(n / 3), 3L)
  old <- graphics::par(mfrow = layout, oma = if (is.null(main)) c(0, 0, 0, 0) else c(0, 0, 2, 0))
  on.exit(graphics::par(old))
  drawn <- list()
  # One error axis for every panel, on the log(1 + error) scale when the
  # totals span too much for the least to show on a linear one.
  ok <- x$by.parameter[x$by.parameter$n.sequences > 0L, , drop = FALSE]
  if (is.null(log)) log <- nrow(ok) > 0L && .wants_log(list(total = ok$total,
                                                            least = .least_of_each(ok)))
  top <- max(ok$total, 1)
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
    args <- list(...)
    if (is.null(args$ylim))
      args$ylim <- c(0, if (log) expm1(log1p(top) * 1.3) else top * 1.3)
    drawn.d <- d
    drawn.d$parameter <- factor(value, levels = unique(value))
    do.call(plotModelPath, c(list(drawn.d, x = "parameter", main = methods[i],
                                  xlab = "parameter", col = col,
                                  legend = i == 1L, log = log), args))
    .mark_grid_edges(x$grid.edge, methods[i], value, d$parameter)
    drawn[[i]] <- d
  }
  if (!is.null(main)) graphics::mtext(main, outer = TRUE, cex = 1.2, font = 2)
  out <- do.call(rbind, drawn)
  rownames(out) <- NULL
  out
}

# plot(what = "time"): the run times of each method as boxes on a log axis,
# the runs too quick for the clock as points below its resolution.
.plot_benchmark_time <- function(x, methods, main, ...) {
  times <- summary(x)$times
  runs <- .benchmark_times(x)
  res <- .timed_resolution(x)
  f <- factor(runs$method, methods)
  # A run timed 0 took less than the clock resolves: no value of the box,
  # but a point of its own below the resolution's line.
  low <- runs$below.resolution
  secs <- ifelse(low, NA_real_, runs$seconds)
  range.y <- range(c(res / 4, res, runs$seconds[!low & is.finite(runs$seconds)]))
  graphics::boxplot(secs ~ f, log = "y", col = "grey90", xlab = "",
                    ylab = "seconds per run (log scale)", ylim = range.y,
                    main = if (is.null(main)) "Run time of each method" else main, ...)
  graphics::abline(h = res, lty = 3, col = "grey40")
  if (any(low)) {
    at <- as.integer(f[low])
    graphics::points(jitter(at, amount = 0.15), rep(res / 2, sum(low)), pch = 6, cex = 0.8,
                     col = "grey30")
  }
  graphics::mtext(.time_subtitle(res, sum(low), nrow(runs)), side = 3, line = 0.3, cex = 0.8)
  graphics::mtext(sprintf("total %s s", vapply(times$seconds, format, "", digits = 3)), side = 1, line = 2.2,
                  at = seq_along(methods), cex = 0.8)
  times$resolution <- res
  times$below.resolution <- as.vector(tapply(low, f, sum))
  times
}

# The subtitle of the run-time plot: the clock's resolution, and how many
# runs were too quick for it.
.time_subtitle <- function(res, n.low, n) {
  sprintf("clock resolution %s s (dotted)%s", format(res),
          if (n.low) sprintf("; %d of %d runs below it (triangles)", n.low, n) else "")
}

.below_text <- function(res) sprintf("below the clock's resolution (%s s)", format(res))

# Every run's time, and whether it was below the clock's resolution (timed
# 0). Failed runs keep the time they took.
.benchmark_times <- function(x) {
  sc <- x$scores
  methods <- unique(x$by.parameter$method)
  out <- data.frame(method = factor(sc$method, methods), parameter = sc$parameter,
                    sequence = sc$sequence, seconds = sc$seconds, stringsAsFactors = FALSE)
  out$below.resolution <- !is.na(sc$seconds) & sc$seconds <= 0
  out
}

# The resolution of the clock the runs were timed with: the one the
# benchmark recorded, where it did (`run$clock.resolution`), else the
# least step between the distinct times it recorded (a millisecond clock
# records multiples of 0.001), else a microsecond.
.timed_resolution <- function(x) {
  recorded <- c(x$run$clock.resolution, x$run$resolution, attr(x$scores$seconds, "resolution"),
                x$clock$resolution)
  recorded <- recorded[is.numeric(recorded) & is.finite(recorded) & recorded > 0]
  if (length(recorded)) return(recorded[[1L]])
  s <- sort(unique(x$scores$seconds[is.finite(x$scores$seconds) & x$scores$seconds >= 0]))
  step <- if (length(s) > 1L) min(diff(s)) else if (length(s) && s[1L] > 0) s[1L] else 1e-6
  # A step of the clock, as a power of ten: 0.001 for a millisecond clock.
  10^floor(log10(step) + 1e-9)
}

# The rates against the parameter, a panel per method.
.plot_benchmark_rates <- function(x, methods, main, ...) {
  long <- fortify.seamLossBenchmark(x, what = "rates")
  n <- length(methods)
  layout <- if (n <= 3L) c(1L, n) else c(ceiling(n / 3), 3L)
  old <- graphics::par(mfrow = layout, oma = if (is.null(main)) c(0, 0, 0, 0) else c(0, 0, 2, 0))
  on.exit(graphics::par(old))
  for (m in methods) {
    d <- long[long$method == m, , drop = FALSE]
    .plot_rates(d, m, "parameter", legend = m == methods[1L], ...)
  }
  if (!is.null(main)) graphics::mtext(main, outer = TRUE, cex = 1.2, font = 2)
  long
}

# Precision, recall and F1 as lines over the positions of a long table of
# rates (.rates_long()), every position labelled.
.plot_rates <- function(d, main, xlab, legend = TRUE, ...) {
  rate.col <- c(precision = "#1B9E77", recall = "#D95F02", `region F1` = "#7570B3")
  key <- unique(d[c("x", "label")])
  if (!nrow(key)) {
    graphics::plot.new()
    graphics::title(main = main)
    graphics::text(0.5, 0.5, "every run failed")
    return(invisible())
  }
  graphics::plot(range(key$x) + c(-0.5, 0.5), c(0, if (legend) 1.25 else 1.05), type = "n",
                 main = main, xlab = "", ylab = "rate", xaxt = "n", yaxt = "n", ...)
  graphics::axis(2, at = seq(0, 1, 0.25))
  .every_label(key$x, key$label, xlab)
  for (r in names(rate.col)) {
    e <- d[d$rate == r, , drop = FALSE]
    e <- e[order(e$x), , drop = FALSE]
    graphics::lines(e$x, e$value, col = rate.col[[r]], lwd = 2)
    graphics::points(e$x, e$value, col = rate.col[[r]], pch = 19, cex = 0.7)
  }
  if (legend)
    graphics::legend("top", names(rate.col), col = rate.col, lwd = 2, ncol = 3, bty = "n",
                     cex = 0.9)
}

# The row of each method's least total in a by.parameter table.
.least_of_each <- function(d) {
  least <- logical(nrow(d))
  for (m in unique(d$method)) {
    r <- which(d$method == m)
    least[r[which.min(d$total[r])]] <- TRUE
  }
  least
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
