# The long tables behind the plots, and the same plots in ggplot2.
#
# Every plot of the package draws one of a few shapes: the components of
# the error stacked over a position (a model, a parameter value, a fold, an
# interval of penalties), the total as a line over them, and a mark at the
# least error. The long tables below hold those shapes, one row per
# component of each position, with the bottom and top of its stretch of the
# stack already added up; the base plots and autoplot() draw from them, and
# fortify() gives them to whoever wants to draw them another way. ggplot2 is
# only suggested: its generics are registered for it when it is loaded
# (NAMESPACE's S3method(ggplot2::autoplot, ...)), and autoplot() says
# plainly when it is missing.

# The names that the long tables give the four components, in the order
# they are stacked from the axis up.
.component_names <- c("false positive", "false negative", "imprecision", "unidentified guess")

# The default colours of the components, in that order.
.component_colours <- c("#D95F02", "#7570B3", "#E6AB02", "#A6761D")

# The stacks of a wide score table: `keys` (a list of columns, one value
# per row of `df`) repeated for each component, `component` (a factor of
# .component_names), `error` (its value), `ymin` and `ymax` (where its
# stretch of the stack starts and ends, summed from the axis up in the
# order of the components) and `total`.
.stack_long <- function(df, keys) {
  n <- nrow(df)
  parts <- lapply(.component_columns, function(j) as.double(df[[j]]))
  top <- Reduce(`+`, parts, accumulate = TRUE)
  bottom <- c(list(numeric(n)), top[-length(top)])
  out <- lapply(keys, function(v) rep(v, times = 4L))
  out$component <- factor(rep(.component_names, each = n), levels = .component_names)
  out$error <- unlist(parts, use.names = FALSE)
  out$ymin <- unlist(bottom, use.names = FALSE)
  out$ymax <- unlist(top, use.names = FALSE)
  out$total <- rep(as.double(df$total), times = 4L)
  .long_frame(out)
}

# The model columns of a data set's by.model table: every column that is
# no count, no score and no rate.
.dataset_model_columns <- function(bm)
  setdiff(names(bm), c("n.sequences", "n.missing", .score_columns, .rate_columns))

# Each model of a by.model table as text: its value, or its values joined
# by ", " when there are several model columns.
.model_text <- function(df, mcols) {
  if (!length(mcols)) return(rep("", nrow(df)))
  parts <- lapply(df[mcols], .id_text)
  do.call(paste, c(parts, sep = ", "))
}

# The models of a data set along the axis of its plot: one numeric model
# column at its values (the number of breaks of a path, a penalty), other
# models evenly in the order of by.model. Gives the table with `x` (the
# position), `label` and `least` (the model with least total, the first
# along x on a tie) added.
.dataset_axis <- function(bm) {
  mcols <- .dataset_model_columns(bm)
  one <- length(mcols) == 1L && is.numeric(bm[[mcols]]) && !is.factor(bm[[mcols]]) &&
    !anyDuplicated(bm[[mcols]]) && all(is.finite(bm[[mcols]]))
  x <- if (one) as.double(bm[[mcols]]) else as.double(seq_len(nrow(bm)))
  label <- .model_text(bm, mcols)
  o <- order(x)
  least <- logical(nrow(bm))
  if (nrow(bm)) least[o[which.min(bm$total[o])]] <- TRUE
  list(table = bm, x = x, label = label, least = least, mcols = mcols,
       name = if (length(mcols) == 1L) mcols else "model", numeric = one)
}

#' The long tables behind the plots
#'
#' `fortify()` (for ggplot2) and `as.data.frame()` give the table that
#' [autoplot()][autoplot.seamLossDataset] and `plot()` draw from: one row per
#' component of the error at each position of the plot (a model, a
#' parameter value, a fold of a cross-validation, an interval of
#' penalties), with `component` (`"false positive"`, `"false negative"`,
#' `"imprecision"`, `"unidentified guess"`), its `error`, `ymin` and `ymax`
#' (its stretch of the stacked bar, summed from 0 in that order) and the
#' position's `total`. The rates view holds one row per rate instead
#' (`rate`, `value`). The numbers are those of the result, unchanged.
#'
#' `as.data.frame()` of a [penaltyError()] table stays the plain table, as
#' it always was; `fortify()` gives its long form.
#'
#' @param model,x A result of [seamLossDataset()], [benchmarkSegmenters()],
#'   [penaltyError()] or [penaltyCrossValidation()].
#' @param data Ignored (ggplot2's argument).
#' @param what Which table: for a data set `"models"` (the `by.model` sums,
#'   the default), `"sequences"` (each sequence at the model of least total
#'   error), `"rates"` (precision, recall and region F1 of each model, see
#'   [detectionRates()]) or `"annotators"` (with several annotators, each
#'   one's error of each model, summed over the sequences, with `annotator`); for a benchmark `"best"`, `"parameters"`,
#'   `"time"` or `"rates"`, as [plot()][plot.seamLossBenchmark] draws them.
#' @param row.names,optional Ignored (as.data.frame()'s arguments).
#' @param ... Ignored.
#' @return A data frame. For a data set's models and a benchmark's
#'   parameters: the model or `method` and `parameter` columns, `x` (the
#'   position along the axis), `label` (its text), `least` (`TRUE` at the
#'   least total), and the stacks. For a benchmark's `"time"`: one row per
#'   run, `method`, `parameter`, `sequence`, `seconds`, and
#'   `below.resolution`, `TRUE` where the run took less than the clock
#'   resolves (its `seconds` is 0). For a penalty table: the method columns,
#'   `method` (their text), `min.penalty`, `max.penalty`, `least.error` and
#'   the stacks.
#' @seealso [autoplot.seamLossDataset()] for the plots drawn from them.
#' @name fortify.seamLoss
#' @examples
#' p <- simulatedProfiles
#' ds <- seamLossDataset(p$breaks, binarySegmentation(p$signal, 4), p$last.base)
#' head(as.data.frame(ds))
#' head(as.data.frame(ds, what = "rates"))
NULL

#' @rdname fortify.seamLoss
#' @exportS3Method ggplot2::fortify
fortify.seamLossDataset <- function(model, data,
                                    what = c("models", "sequences", "rates", "annotators"), ...) {
  call <- sys.call()
  what <- .one_of(what, "what", c("models", "sequences", "rates", "annotators"), call = call)
  model <- .plain_tables(model)
  if (what == "sequences") return(.dataset_sequences_long(model))
  if (what == "annotators") return(.dataset_annotators_long(model, call))
  a <- .dataset_axis(model$by.model)
  bm <- a$table
  keys <- c(as.list(bm[a$mcols]), list(x = a$x, label = a$label, least = a$least))
  if (what == "rates") return(.rates_long(bm, keys))
  .stack_long(bm, keys)
}

#' @rdname fortify.seamLoss
#' @export
as.data.frame.seamLossDataset <- function(x, row.names = NULL, optional = FALSE,
                                          what = c("models", "sequences", "rates", "annotators"),
                                          ...)
  fortify.seamLossDataset(x, what = what)

# Each annotator's error of each model, summed over the sequences (as
# by.model sums the means over the annotators): the stacks of every
# (annotator, model), the models at the positions of the data set's plot,
# the least of each annotator marked.
.dataset_annotators_long <- function(ds, call) {
  ba <- ds$by.annotator
  if (is.null(ba))
    .abort("the data set has no scores per annotator: its true breaks had no 'annotator' column",
           call = call)
  a <- .dataset_axis(ds$by.model)
  bm <- a$table
  ids <- .combination_id(lapply(a$mcols, function(m) c(bm[[m]], ba[[m]])))
  k <- match(ids[nrow(bm) + seq_len(nrow(ba))], ids[seq_len(nrow(bm))])
  who <- as.character(ba$annotator)
  annotators <- unique(who)
  group <- (match(who, annotators) - 1L) * nrow(bm) + k
  n <- length(annotators) * nrow(bm)
  sums <- lapply(c(.component_columns, "total"), function(j)
    as.vector(tapply(ba[[j]], factor(group, seq_len(n)), sum)))
  wide <- .long_frame(stats::setNames(sums, c(.component_columns, "total")))
  at <- rep(seq_len(nrow(bm)), length(annotators))
  ann <- factor(rep(annotators, each = nrow(bm)), annotators)
  least <- logical(n)
  for (i in seq_along(annotators)) {
    r <- (i - 1L) * nrow(bm) + order(a$x)
    least[r[which.min(wide$total[r])]] <- TRUE
  }
  keys <- c(lapply(bm[a$mcols], `[`, at),
            list(annotator = ann, x = a$x[at], label = a$label[at], least = least))
  .stack_long(wide, keys)
}

# Each sequence at the model of least total error over the data set.
.dataset_sequences_long <- function(ds) {
  a <- .dataset_axis(ds$by.model)
  bm <- a$table
  bs <- ds$by.sequence
  best <- which(a$least)
  if (!length(best)) return(.stack_long(bs[0, ], list(sequence = character(), x = double())))
  ids <- .combination_id(lapply(a$mcols, function(m) c(bm[[m]][best], bs[[m]])))
  rows <- which(ids[-1L] == ids[1L])
  rows <- rows[order(-bs$total[rows], seq_along(rows))]
  s <- bs[rows, , drop = FALSE]
  .stack_long(s, list(sequence = as.character(s$sequence), x = as.double(seq_along(rows)),
                      label = as.character(s$sequence),
                      model = rep(a$label[best], length(rows))))
}

# The rates of a score table, long: `keys` repeated for precision, recall
# and F1, `rate` and `value`.
.rates_long <- function(df, keys) {
  r <- .add_rates(df, "'x'", NULL)
  # Precision, recall and the F1 column, whatever detectionRates() names it.
  rates <- c("precision", "recall", setdiff(.rate_columns, c("detected", "precision", "recall"))[1L])
  n <- nrow(r)
  out <- lapply(keys, function(v) rep(v, times = length(rates)))
  out$rate <- factor(rep(c("precision", "recall", "region F1"), each = n),
                     levels = c("precision", "recall", "region F1"))
  out$value <- unlist(lapply(rates, function(j) r[[j]]), use.names = FALSE)
  .long_frame(out)
}

#' @rdname fortify.seamLoss
#' @exportS3Method ggplot2::fortify
fortify.seamLossBenchmark <- function(model, data, what = c("best", "parameters", "time", "rates"),
                                      ...) {
  call <- sys.call()
  what <- .one_of(what, "what", c("best", "parameters", "time", "rates"), call = call)
  x <- .plain_tables(model)
  if (what == "time") return(.benchmark_times(x))
  if (what == "best") {
    b <- x$best
    return(.stack_long(b, list(method = b$method, parameter = b$parameter,
                               x = as.double(seq_len(nrow(b))),
                               label = .parameter_label(b$parameter), least = rep(TRUE, nrow(b)),
                               n.failed = b$n.failed)))
  }
  d <- x$by.parameter[x$by.parameter$n.sequences > 0L, , drop = FALSE]
  # Each method's values evenly spaced in the order given, as the panels
  # of plot(x, "parameters") draw them.
  method.id <- match(d$method, unique(d$method))
  pos <- stats::ave(seq_along(method.id), method.id, FUN = seq_along)
  least <- logical(nrow(d))
  for (m in unique(method.id)) {
    r <- which(method.id == m)
    least[r[which.min(d$total[r])]] <- TRUE
  }
  label <- ifelse(is.na(d$parameter), "(no parameter)", .id_text(d$parameter))
  keys <- list(method = factor(d$method, unique(d$method)), parameter = d$parameter,
               x = as.double(pos), label = label, least = least)
  if (what == "rates") return(.rates_long(d, keys))
  .stack_long(d, keys)
}

#' @rdname fortify.seamLoss
#' @export
as.data.frame.seamLossBenchmark <- function(x, row.names = NULL, optional = FALSE,
                                            what = c("best", "parameters", "time", "rates"), ...)
  fortify.seamLossBenchmark(x, what = what)

#' @rdname fortify.seamLoss
#' @exportS3Method ggplot2::fortify
fortify.seamLossPenaltyError <- function(model, data, ...) {
  model <- .plain_tables(model)
  p <- .penalty_plot_intervals(model, .component_colours, TRUE, sys.call())
  e <- as.data.frame(model)[p$o, , drop = FALSE]
  least <- logical(length(p$o))
  least[p$least] <- TRUE
  method.names <- .penalty_method_names(e)
  # `method` holds the methods' text (a method column of that name, as it
  # is); the other method columns come as they are.
  keys <- c(as.list(e[setdiff(method.names, "method")]),
            list(method = factor(p$labels[p$m], unique(p$labels)), min.penalty = p$lo,
                 max.penalty = p$hi, least.error = least))
  .stack_long(e, keys)
}

# The method columns of a penalty table: every column that is no penalty,
# no score, no mark and no rate.
.penalty_method_names <- function(errors)
  setdiff(names(errors), c("min.penalty", "max.penalty", .score_columns, "least.error",
                           .rate_columns))

#' @rdname fortify.seamLoss
#' @exportS3Method ggplot2::fortify
fortify.seamLossCrossValidation <- function(model, data, ...) {
  f <- .plain_tables(model$by.fold)
  mcols <- setdiff(names(f), c("fold", "n.train", "n.test", "min.penalty", "max.penalty",
                               "train.total", "penalty", .score_columns))
  method <- if (length(mcols)) .model_text(f, mcols) else rep("", nrow(f))
  method.id <- match(method, unique(method))
  pos <- stats::ave(seq_along(method.id), method.id, FUN = seq_along)
  .stack_long(f, c(as.list(f[setdiff(mcols, "method")]),
                   list(method = factor(method, unique(method)), fold = f$fold,
                        x = as.double(pos), label = as.character(f$fold), penalty = f$penalty,
                        train.total = f$train.total)))
}

#' @rdname fortify.seamLoss
#' @export
as.data.frame.seamLossCrossValidation <- function(x, row.names = NULL, optional = FALSE, ...)
  fortify.seamLossCrossValidation(x)

# ---- autoplot ----------------------------------------------------------------

.need_ggplot <- function(call) {
  if (!.have("ggplot2"))
    .abort("autoplot() needs the package ggplot2, which is not installed: install.packages(\"ggplot2\") (Debian: apt-get install r-cran-ggplot2), or draw the same with plot()",
           class = "seamLoss_missing_package", call = call)
}

# The columns that the layers' aes() name, which R CMD check would take for
# undefined variables.
if (getRversion() >= "2.15.1") utils::globalVariables(c("x", "ymin", "ymax", "component", "total", "label", "least", "value",
                         "rate", "method", "seconds", "min.penalty", "max.penalty", "xmin",
                         "xmax", "least.error", "floor.seconds", "below.resolution",
                         "total.text"))

# The stacked components over evenly or numerically spaced positions, the
# total as a line with points, and the least total circled; faceted by
# `facet` when given, each panel with its own positions.
.gg_stacks <- function(long, title, xlab, facet = NULL, labels = TRUE, width = 0.8,
                       log = FALSE, path = TRUE) {
  gg <- asNamespace("ggplot2")
  half <- width / 2
  if (nrow(long)) {
    # Bars as wide as `width` of the least gap between positions of a panel.
    group <- if (is.null(facet)) rep(1L, nrow(long)) else as.integer(factor(long[[facet]]))
    gap <- stats::ave(long$x, group, FUN = function(v) {
      u <- sort(unique(v))
      rep(if (length(u) > 1L) min(diff(u)) else 1, length(v))
    })
    half <- width * gap / 2
  }
  long$xmin <- long$x - half
  long$xmax <- long$x + half
  totals <- long[long$component == .component_names[1L], , drop = FALSE]
  # Models of a path are joined by their total, the least circled; bars
  # side by side (methods, folds, sequences) carry their total above them.
  p <- gg$ggplot(long) +
    gg$geom_rect(gg$aes(xmin = xmin, xmax = xmax, ymin = ymin, ymax = ymax, fill = component)) +
    gg$geom_point(data = totals, gg$aes(x = x, y = total), size = 1.5)
  p <- p + if (path)
    list(gg$geom_line(data = totals, gg$aes(x = x, y = total)),
         gg$geom_point(data = totals[totals$least, , drop = FALSE], gg$aes(x = x, y = total),
                       shape = 1, size = 5, stroke = 1.2, colour = .least_mark))
  else
    gg$geom_text(data = transform(totals, total.text = vapply(total, format, "", digits = 3)),
                 gg$aes(x = x, y = total, label = total.text), vjust = -0.6, size = 3)
  p <- p +
    gg$scale_fill_manual(values = stats::setNames(.component_colours, .component_names),
                         name = NULL, drop = FALSE) +
    gg$labs(title = title, x = xlab, y = "error") +
    gg$theme(legend.position = "top")
  if (log) p <- p + gg$scale_y_continuous(trans = "log1p", breaks = .log1p_breaks(long$ymax))
  if (labels && nrow(totals)) {
    # Every position labelled with its text, whatever its spacing.
    key <- unique(totals[c("x", "label")])
    if (is.null(facet) && !anyDuplicated(key$x))
      p <- p + gg$scale_x_continuous(breaks = key$x, labels = key$label)
  }
  if (!is.null(facet))
    p <- p + gg$facet_wrap(facet, scales = "free_x")
  p
}

#' ggplot2 versions of the package's plots
#'
#' `autoplot()` draws the same content as `plot()` as a ggplot object, to
#' be themed, faceted, combined or saved as any other: the components of
#' the error stacked, the total as a line with the least error circled,
#' faceted by method (a benchmark, several methods of a penalty table or a
#' cross-validation). The data behind each plot is the table of
#' [fortify()][fortify.seamLoss]. ggplot2 is suggested, not required; without
#' it `autoplot()` stops with an error of class `seamLoss_missing_package`
#' that says so, and `plot()` draws the same in base graphics.
#'
#' @param object A result of [seamLossDataset()], [benchmarkSegmenters()],
#'   [penaltyError()] or [penaltyCrossValidation()].
#' @param what Which view (see [fortify()][fortify.seamLoss] and
#'   [plot()][plot.seamLossBenchmark]).
#' @param title The title; by default one that says what is drawn.
#' @param log Whether the error axis is on a log(1 + error) scale, which
#'   keeps a small least error visible beside totals a hundred times
#'   larger. By default, for a benchmark's parameters, when the totals
#'   span more than a factor of 20 of the least.
#' @param ... Ignored.
#' @return A ggplot object.
#' @name autoplot.seamLossDataset
#' @examples
#' if (requireNamespace("ggplot2", quietly = TRUE)) {
#'   p <- simulatedProfiles
#'   ds <- seamLossDataset(p$breaks, binarySegmentation(p$signal, 4), p$last.base)
#'   print(ggplot2::autoplot(ds))
#'   print(ggplot2::autoplot(ds, "rates") + ggplot2::theme_minimal())
#' }
NULL

#' @rdname autoplot.seamLossDataset
#' @exportS3Method ggplot2::autoplot
autoplot.seamLossDataset <- function(object, what = c("models", "sequences", "rates", "annotators"),
                                     title = NULL, ...) {
  call <- sys.call()
  .need_ggplot(call)
  what <- .one_of(what, "what", c("models", "sequences", "rates", "annotators"), call = call)
  gg <- asNamespace("ggplot2")
  object <- .plain_tables(object)
  long <- fortify.seamLossDataset(object, what = what)
  a <- .dataset_axis(object$by.model)
  if (what == "rates")
    return(.gg_rates(long, if (is.null(title)) "Detection rates of each model" else title, a$name,
                     labels = !a$numeric))
  if (what == "annotators")
    return(.gg_stacks(long, if (is.null(title)) "Error of each model against each annotator"
                            else title, a$name, facet = "annotator"))
  if (what == "sequences")
    return(.gg_stacks(long, if (is.null(title))
                              sprintf("Each sequence at %s = %s, the least error", a$name,
                                      long$model[1L]) else title,
                      "sequence", path = FALSE) + gg$theme(axis.text.x = gg$element_text(angle = 90, hjust = 1)))
  .gg_stacks(long, if (is.null(title)) .dataset_title(object$by.model, a) else title, a$name,
             labels = !a$numeric)
}

# "Error of each model, least 10.16 at model = 1": the data set's title.
.dataset_title <- function(bm, a) {
  if (!nrow(bm)) return("Error of each model")
  i <- which(a$least)
  sprintf("Error of each model, least %s at %s = %s", format(bm$total[i], digits = 4),
          a$name, a$label[i])
}

# Rates as lines with points, one colour per rate.
.gg_rates <- function(long, title, xlab, facet = NULL, labels = TRUE) {
  gg <- asNamespace("ggplot2")
  p <- gg$ggplot(long, gg$aes(x = x, y = value, colour = rate)) +
    gg$geom_line() + gg$geom_point() +
    gg$scale_y_continuous(limits = c(0, 1)) +
    gg$labs(title = title, x = xlab, y = "rate", colour = NULL) +
    gg$theme(legend.position = "top")
  if (labels && nrow(long) && is.null(facet)) {
    key <- unique(long[c("x", "label")])
    p <- p + gg$scale_x_continuous(breaks = key$x, labels = key$label)
  }
  if (!is.null(facet)) p <- p + gg$facet_wrap(facet, scales = "free_x")
  p
}

#' @rdname autoplot.seamLossDataset
#' @exportS3Method ggplot2::autoplot
autoplot.seamLossBenchmark <- function(object, what = c("best", "parameters", "time", "rates"),
                                       title = NULL, log = NULL, ...) {
  call <- sys.call()
  .need_ggplot(call)
  what <- .one_of(what, "what", c("best", "parameters", "time", "rates"), call = call)
  gg <- asNamespace("ggplot2")
  long <- fortify.seamLossBenchmark(object, what = what)
  if (what == "time") {
    res <- .timed_resolution(object)
    long$floor.seconds <- pmax(long$seconds, res / 2)
    p <- gg$ggplot(long, gg$aes(x = method, y = floor.seconds)) +
      gg$geom_boxplot(data = long[!long$below.resolution, , drop = FALSE], outlier.size = 0.8) +
      gg$geom_jitter(gg$aes(shape = below.resolution), width = 0.15, height = 0, size = 0.8) +
      gg$scale_shape_manual(values = c(`FALSE` = 16, `TRUE` = 6), name = NULL,
                            labels = c(`FALSE` = "run", `TRUE` = .below_text(res))) +
      gg$scale_y_log10() +
      gg$geom_hline(yintercept = res, linetype = 3) +
      gg$labs(title = if (is.null(title)) "Run time of each method" else title, x = NULL,
              y = "seconds per run (log scale)",
              caption = sprintf("clock resolution %s s (dotted)", format(res))) +
      gg$theme(legend.position = "top")
    return(p)
  }
  if (what == "rates")
    return(.gg_rates(long, if (is.null(title)) "Detection rates at every parameter" else title,
                     "parameter", facet = "method") +
             gg$scale_x_continuous(breaks = unique(long$x), labels = NULL))
  if (what == "best")
    return(.gg_stacks(long, if (is.null(title)) "Each method at its least-error parameter"
                            else title, NULL, path = FALSE) +
             gg$scale_x_continuous(breaks = long$x, labels = paste(long$method, long$label,
                                                                   sep = "\n")))
  if (is.null(log)) log <- .wants_log(long)
  p <- .gg_stacks(long, if (is.null(title)) "Error at every parameter of each method" else title,
                  "parameter", facet = "method", log = log)
  # Each panel's positions labelled by its own values.
  key <- unique(long[c("method", "x", "label")])
  p + gg$geom_text(data = key, gg$aes(x = x, y = 0, label = label), vjust = 1.5, size = 2.8,
                   inherit.aes = FALSE) +
    gg$theme(axis.text.x = gg$element_blank(), axis.ticks.x = gg$element_blank())
}

#' @rdname autoplot.seamLossDataset
#' @exportS3Method ggplot2::autoplot
autoplot.seamLossPenaltyError <- function(object, what = c("error", "rates"), title = NULL, ...) {
  call <- sys.call()
  .need_ggplot(call)
  what <- .one_of(what, "what", c("error", "rates"), call = call)
  gg <- asNamespace("ggplot2")
  if (what == "rates") {
    long <- .penalty_rates_long(object, call)
    x <- .penalty_plot_x(long$min.penalty, long$max.penalty)
    long$xmin <- .penalty_to_x(long$min.penalty, x$edge)
    long$xmax <- .penalty_to_x(long$max.penalty, x$edge)
    ticks <- .penalty_ticks(x)
    p <- gg$ggplot(long) +
      gg$geom_segment(gg$aes(x = xmin, xend = xmax, y = value, yend = value, colour = rate),
                      linewidth = 0.9) +
      gg$scale_x_continuous(breaks = ticks$at, labels = ticks$label) +
      gg$scale_y_continuous(limits = c(0, 1)) +
      gg$labs(title = if (is.null(title)) "Detection rates of every penalty" else title,
              x = "penalty (log scale)", y = "rate", colour = NULL) +
      gg$theme(legend.position = "top")
    if (nlevels(long$method) > 1L) p <- p + gg$facet_wrap("method")
    return(p)
  }
  long <- fortify.seamLossPenaltyError(object)
  x <- .penalty_plot_x(long$min.penalty, long$max.penalty)
  # 0 and Inf at the edges of the log scale, as plotPenaltyError() draws them.
  long$xmin <- .penalty_to_x(long$min.penalty, x$edge)
  long$xmax <- .penalty_to_x(long$max.penalty, x$edge)
  several <- nlevels(long$method) > 1L
  totals <- long[long$component == .component_names[1L], , drop = FALSE]
  ticks <- .penalty_ticks(x)
  p <- gg$ggplot(long)
  if (!several)
    p <- p + gg$geom_rect(gg$aes(xmin = xmin, xmax = xmax, ymin = ymin, ymax = ymax,
                                 fill = component)) +
      gg$scale_fill_manual(values = stats::setNames(.component_colours, .component_names),
                           name = NULL, drop = FALSE)
  p <- p + gg$geom_segment(data = totals, gg$aes(x = xmin, xend = xmax, y = total, yend = total),
                           linewidth = 0.8) +
    gg$geom_segment(data = totals[totals$least.error, , drop = FALSE],
                    gg$aes(x = xmin, xend = xmax, y = total, yend = total),
                    linewidth = 2.5, colour = .least_mark) +
    gg$scale_x_continuous(breaks = ticks$at, labels = ticks$label) +
    gg$labs(title = if (is.null(title)) "Error of every penalty" else title,
            x = "penalty (log scale)", y = "error") +
    gg$theme(legend.position = "top")
  # The same default range as plotPenaltyError(): the region around the
  # least error, the largest totals cut off and said so.
  o <- order(as.integer(totals$method), totals$min.penalty)
  t <- totals[o, , drop = FALSE]
  cut <- .penalty_plot_top(t$total, t$min.penalty, t$max.penalty, as.integer(t$method),
                           which(t$least.error))
  if (!is.null(cut))
    p <- p + gg$coord_cartesian(ylim = c(0, cut$top * 1.05)) +
      gg$labs(caption = sprintf("cut at %s: totals up to %s at penalties below %s are off the plot",
                                format(cut$top * 1.05, digits = 3), format(max(t$total), digits = 4),
                                format(cut$below, digits = 3)))
  if (several) p <- p + gg$facet_wrap("method")
  p
}

#' @rdname autoplot.seamLossDataset
#' @exportS3Method ggplot2::autoplot
autoplot.seamLossCrossValidation <- function(object, title = NULL, ...) {
  call <- sys.call()
  .need_ggplot(call)
  long <- fortify.seamLossCrossValidation(object)
  several <- nlevels(long$method) > 1L
  # Each fold labelled with the penalty its training folds chose, as plot()
  # labels it.
  long$label <- paste0(long$label, "\npenalty ", vapply(long$penalty, format, "", digits = 3))
  .gg_stacks(long, if (is.null(title)) .cv_title(object) else title, "fold",
             facet = if (several) "method", path = FALSE)
}

# "Held-out error of each fold: 12.3 in all, penalty 4.5 for new data".
.cv_title <- function(cv) {
  o <- cv$overall
  if (nrow(o) != 1L) return("Held-out error of each fold")
  sprintf("Held-out error of each fold: total %s, penalty for new data %s",
          format(o$total, digits = 4), format(o$penalty, digits = 3))
}

# Penalties as positions on the log scale of the penalty plots: 0 and Inf
# at the edges.
.penalty_to_x <- function(v, edge)
  ifelse(v <= 0, edge[1L], ifelse(is.infinite(v), edge[2L], log10(v)))

# The ticks of the penalty axis, as .penalty_plot_axis() draws them, as
# positions and text.
.penalty_ticks <- function(x) {
  left <- x$left
  right <- x$right
  if (right - left >= 1) {
    at <- ceiling(left):floor(right)
    if (length(at) > 8L) at <- at[at %% ceiling(length(at) / 8) == 0]
    lab <- mapply(function(v, sci) format(v, scientific = sci, drop0trailing = TRUE), 10^at,
                  abs(at) > 4, USE.NAMES = FALSE)
  } else {
    ticks <- pretty(10^c(left, right))
    ticks <- ticks[ticks > 0]
    at <- log10(ticks)
    lab <- format(ticks, drop0trailing = TRUE)
  }
  keep <- at > x$edge[1L] + x$pad / 2 & at < x$edge[2L] - x$pad / 2
  list(at = c(x$edge[1L], at[keep], x$edge[2L]), label = c("0", lab[keep], "Inf"))
}

# Whether a stack of totals reads better on the log(1 + error) scale: when
# the largest total is more than 20 times the least of its panel's.
.wants_log <- function(long) {
  t <- long$total[long$least]
  length(t) > 0L && max(long$total) > 20 * max(min(t), 0.5)
}

# Ticks for a log(1 + y) axis up to `top`: 0, then 1, 2, 5 of each decade.
.log1p_breaks <- function(top) {
  top <- max(top, 1)
  d <- 10^(0:ceiling(log10(top)))
  b <- c(0, sort(c(d, 2 * d, 5 * d)))
  b[b <= top * 1.05]
}

# A list of columns of one length as a data frame, as it is.
.long_frame <- function(cols) {
  n <- if (length(cols)) length(cols[[1L]]) else 0L
  structure(cols, class = "data.frame", row.names = .set_row_names(n))
}

#' @rdname autoplot.seamLossDataset
#' @exportS3Method ggplot2::autoplot
autoplot.seamLossRates <- function(object, title = NULL, ...) {
  call <- sys.call()
  .need_ggplot(call)
  if (inherits(object, "seamLossPenaltyError"))
    return(autoplot.seamLossPenaltyError(object, what = "rates", title = title))
  long <- .rates_table_long(object, call)
  .gg_rates(long, if (is.null(title)) "Detection rates" else title, attr(long, "xlab"))
}
