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
#'   are no model columns.
#' @param object,x A result of `seamLossDataset()`.
#' @param ... Ignored.
#' @export
summary.seamLossDataset <- function(object, ...) {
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
  structure(list(n.sequences = n.sequences, n.models = nrow(bm), n.breaks = n.breaks,
                 n.missing = sum(bm$n.missing), best = best, models = models,
                 path.edge = .dataset_path_edge(bm, mcols, best)),
            class = "summary.seamLossDataset")
}

#' @rdname seamLossDataset
#' @export
print.summary.seamLossDataset <- function(x, ...) {
  cat(sprintf("seamLoss scores of %d sequence%s x %d model%s, %d true break%s\n",
              x$n.sequences, if (x$n.sequences == 1L) "" else "s", x$n.models,
              if (x$n.models == 1L) "" else "s", x$n.breaks, if (x$n.breaks == 1L) "" else "s"))
  if (x$n.missing)
    cat(sprintf("(sequence, model) pairs with no row in the guesses: %d\n", x$n.missing))
  if (x$n.models) {
    b <- x$best
    mcols <- setdiff(names(x$models), c(.component_columns, "total", "n.best"))
    cat(sprintf("Least error over the data set: %s, total %s (%s false positive, %s false negative, %s imprecision, %s unidentified)\n",
                .model_label(lapply(b[mcols], `[`, 1L)), format(b$total, digits = 4),
                format(b$false.positive), format(b$false.negative),
                format(b$imprecision, digits = 4), format(b$guess.unidentified)))
    if (isTRUE(x$path.edge))
      cat("! The least-error model has the most guesses of the path, so the path may be too short: a longer one (a larger 'max.breaks') may do better\n")
    cat("Each model's error, and the number of sequences on which it has least error:\n")
    shown <- utils::head(x$models, 20L)
    names(shown)[match(.component_columns, names(shown))] <- .component_labels
    print(shown, row.names = FALSE, digits = 4)
    if (nrow(x$models) > 20L) cat(sprintf("... and %d more models\n", nrow(x$models) - 20L))
  }
  invisible(x)
}

#' @rdname seamLossDataset
#' @export
print.seamLossDataset <- function(x, ...) {
  print(summary(x))
  cat(sprintf("Tables: $by.sequence (%d rows), $by.model (%d rows)\n",
              nrow(x$by.sequence), nrow(x$by.model)))
  invisible(x)
}
