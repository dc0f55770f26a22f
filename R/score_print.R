# Prints and summaries of a data set's scores.

#' @describeIn seamLossDataset The sizes of the data set, the model with least
#'   total error over it, and for each model the number of sequences on which
#'   it has the least error (ties go to the model that comes first): a list
#'   of class `summary.seamLossDataset` with `n.sequences`, `n.models`,
#'   `n.breaks`, `n.missing`, `best` (the row of `by.model`), `models` (a
#'   data frame of the model columns, the components `false.positive`,
#'   `false.negative`, `imprecision`, `guess.unidentified`, `total` and
#'   `n.best`) and `path.edge`: `TRUE` when the models are a path (one
#'   numeric model column, such as the number of breaks of
#'   [binarySegmentation()] or a penalty) whose least-error model is one
#'   with the most guesses and a total above 0, so that a longer path may do
#'   better; `print()` says so. The columns that [detectionRates()] adds
#'   are no model columns. It says more than `print()` does: `spread`, the
#'   distribution of each model's total over the sequences (its least,
#'   quartiles, median and largest, a data frame of the model columns and
#'   `min`, `q1`, `median`, `q3`, `max`), and `sequences`, each sequence's
#'   least total, the model that has it (the first on a tie) and how far the
#'   least-error model of the data set is from it (`sequence`, `model`,
#'   `least`, `at.best`). When some sequences were marked by several
#'   annotators, `n.annotators` is the number of annotators (each counted
#'   once, with breaks on a sequence or not; else `NULL`) and `n.breaks`
#'   counts every annotator's marks: the print says "N breaks marked by K
#'   annotators".
#'
#'   Prints fit 80 columns (or `getOption("width")` when narrower): long
#'   sentences are wrapped and the components' headers abbreviated
#'   (`false.pos`, `false.neg`, `unidentified`); no option is changed.
#' @param object,x A result of `seamLossDataset()`.
#' @param ... Ignored.
#' @export
summary.seamLossDataset <- function(object, ...) {
  object <- .plain_tables(object)
  bm <- object$by.model
  bs <- object$by.sequence
  # The columns of detectionRates(), where it has added them, are no model
  # columns.
  mcols <- setdiff(names(bm), c("n.sequences", "n.missing", .score_columns,
                                if (all(.rate_columns %in% names(bm))) .rate_columns))
  # Each row of by.sequence as the number of its model in by.model, by
  # exact value.
  ids <- .combination_id(lapply(mcols, function(m) c(bm[[m]], bs[[m]])))
  model.of <- match(ids[nrow(bm) + seq_len(nrow(bs))], ids[seq_len(nrow(bm))])
  seq.id <- match(bs$sequence, unique(bs$sequence))
  o <- order(seq.id, bs$total, model.of, method = "radix")
  winners <- o[!duplicated(seq.id[o])]
  n.best <- tabulate(model.of[winners], nrow(bm))
  best <- bm[which.min(bm$total), , drop = FALSE]
  models <- bm[c(mcols, .component_columns, "total")]
  models$n.best <- n.best
  n.sequences <- attr(object, "n.sequences")
  n.breaks <- attr(object, "n.breaks")
  if (is.null(n.sequences)) n.sequences <- length(unique(seq.id))
  if (is.null(n.breaks)) n.breaks <- sum(bs$n.breaks[!duplicated(seq.id)])
  # Each model's totals over the sequences, and each sequence's least.
  spread <- bm[mcols]
  q <- matrix(NA_real_, nrow(bm), 5L, dimnames = list(NULL, c("min", "q1", "median", "q3", "max")))
  # One pass over the rows, split by model, however many models there are.
  by.k <- split(bs$total, factor(model.of, seq_len(nrow(bm))))
  for (k in seq_len(nrow(bm))) {
    t <- by.k[[k]]
    if (length(t)) q[k, ] <- stats::quantile(t, c(0, 0.25, 0.5, 0.75, 1), names = FALSE, type = 7)
  }
  spread[colnames(q)] <- as.data.frame(q)
  best.k <- which.min(bm$total)
  at.best <- rep(NA_real_, max(seq.id, 0L))
  if (length(best.k)) {
    r <- which(model.of %in% best.k)
    at.best[seq.id[r]] <- bs$total[r]
  }
  label <- if (nrow(bm)) .model_text(bm, mcols) else character()
  sequences <- data.frame(sequence = bs$sequence[winners], model = label[model.of[winners]],
                          least = bs$total[winners], at.best = at.best[seq.id[winners]],
                          stringsAsFactors = FALSE)
  structure(list(n.sequences = n.sequences, n.models = nrow(bm), n.breaks = n.breaks,
                 n.missing = sum(bm$n.missing), best = best, models = models,
                 path.edge = .dataset_path_edge(bm, mcols, best), spread = spread,
                 sequences = sequences,
                 n.annotators = .several_annotators(object$by.annotator)),
            class = "summary.seamLossDataset")
}

# The number of annotators of a data set whose sequences some annotators
# marked together; NULL when each sequence has one annotator's breaks (or
# there is no annotator column), whose breaks are then one truth.
.several_annotators <- function(ba) {
  if (is.null(ba) || !nrow(ba)) return(NULL)
  pairs <- unique(data.frame(sequence = .id_text(ba$sequence), annotator = .id_text(ba$annotator),
                             stringsAsFactors = FALSE))
  if (!anyDuplicated(pairs$sequence)) return(NULL)
  length(unique(pairs$annotator))
}

# The width prints fill: 80 columns, or the console's when narrower.
.print_width <- function() min(80L, getOption("width", 80L))

# Writes a sentence wrapped to the print width, the lines after the first
# indented by `indent` spaces.
.say <- function(fmt, ..., indent = 2L) {
  text <- if (...length()) sprintf(fmt, ...) else fmt
  cat(strwrap(text, width = .print_width(), exdent = indent), sep = "\n")
}

# A data frame printed to fit the print width: print.data.frame() wraps
# its columns to getOption("width"), which is set for the call alone and
# put back however it ends.
.print_fitted <- function(df, ...) {
  old <- options(width = .print_width())
  on.exit(options(old))
  print(df, ...)
}

#' @rdname seamLossDataset
#' @export
print.summary.seamLossDataset <- function(x, ...) {
  .print_dataset_head(x)
  if (x$n.models && !is.null(x$spread)) {
    mcols <- setdiff(names(x$spread), c("min", "q1", "median", "q3", "max"))
    cat("Each model's total over the sequences (least, quartiles, largest):\n")
    shown <- utils::head(x$spread, 20L)
    shown[mcols] <- lapply(shown[mcols], .id_text)
    .print_fitted(shown, row.names = FALSE, digits = 3)
    if (nrow(x$spread) > 20L) cat(sprintf("... and %d more models\n", nrow(x$spread) - 20L))
  }
  if (x$n.models && !is.null(x$sequences) && nrow(x$sequences)) {
    s <- x$sequences
    .say("Each sequence's least total, the model that has it, and the total of the data set's least-error model there, the sequences it does worst on first:")
    s <- s[order(-(s$at.best - s$least), seq_len(nrow(s))), , drop = FALSE]
    shown <- utils::head(s, 10L)
    shown$sequence <- .clip(as.character(shown$sequence), 24L)
    .print_fitted(shown, row.names = FALSE, digits = 4)
    if (nrow(s) > 10L) cat(sprintf("... and %d more sequences\n", nrow(s) - 10L))
  }
  invisible(x)
}

# The part of a data set's summary that print() shows as well: the sizes,
# the least error, and each model's error.
.print_dataset_head <- function(x, n = 20L) {
  # With several annotators the breaks are every annotator's marks, so
  # they are counted as marks, not as one truth's breaks.
  k <- x$n.annotators
  breaks <- if (!is.null(k) && k > 1L)
    sprintf("%d break%s marked by %d annotators", x$n.breaks, if (x$n.breaks == 1L) "" else "s", k)
  else sprintf("%d true break%s", x$n.breaks, if (x$n.breaks == 1L) "" else "s")
  .say("seamLoss scores of %d sequence%s x %d model%s, %s",
       x$n.sequences, if (x$n.sequences == 1L) "" else "s", x$n.models,
       if (x$n.models == 1L) "" else "s", breaks)
  if (x$n.missing)
    .say("(sequence, model) pairs with no row in the guesses: %d", x$n.missing)
  if (x$n.models) {
    b <- x$best
    mcols <- setdiff(names(x$models), c(.component_columns, "total", "n.best"))
    .say("Least error over the data set: %s, total %s (%s false positive, %s false negative, %s imprecision, %s unidentified)",
         .model_label(lapply(b[mcols], `[`, 1L)), format(b$total, digits = 4),
         format(b$false.positive), format(b$false.negative),
         format(b$imprecision, digits = 4), format(b$guess.unidentified))
    if (isTRUE(x$path.edge))
      .say("! The least-error model has the most guesses of the path, so the path may be too short: a longer one (a larger 'max.breaks') may do better")
    .say("Each model's error, and the number of sequences on which it has least error:")
    shown <- utils::head(x$models, n)
    names(shown)[match(.component_columns, names(shown))] <- .component_labels
    .print_fitted(shown, row.names = FALSE, digits = 4)
    if (nrow(x$models) > n) cat(sprintf("... and %d more models\n", nrow(x$models) - n))
  }
}

# A table printed to fit the print width: as it is when it fits; else, when
# it has method columns, one block per method under a line naming it,
# without those columns; else wrapped by print.data.frame().
.print_by_method <- function(df, method.names, ...) {
  wide <- function(d) {
    old <- options(width = 10000L)
    on.exit(options(old))
    max(nchar(utils::capture.output(print(d, ...))))
  }
  method.names <- intersect(method.names, names(df))
  if (!length(method.names) || !nrow(df) || wide(df) <= .print_width())
    return(.print_fitted(df, ...))
  label <- do.call(paste, c(lapply(df[method.names], as.character), sep = ", "))
  rest <- df[setdiff(names(df), method.names)]
  for (m in unique(label)) {
    .say("%s %s:", paste(method.names, collapse = ", "), m)
    .print_fitted(rest[label == m, , drop = FALSE], ...)
  }
}

# Text cut to `n` characters, the cut marked by "...".
.clip <- function(text, n) ifelse(nchar(text) > n, paste0(substr(text, 1L, n - 3L), "..."), text)

#' @rdname seamLossDataset
#' @export
print.seamLossDataset <- function(x, ...) {
  .print_dataset_head(summary(x))
  .say("summary(x) adds each model's spread over the sequences; plot(x) draws the models")
  .say("Tables: $by.sequence (%d rows), $by.model (%d rows)%s", nrow(x$by.sequence),
       nrow(x$by.model),
       if (is.null(x$by.annotator)) "" else sprintf(", $by.annotator (%d rows)", nrow(x$by.annotator)))
  invisible(x)
}
