#' Print the error of every penalty
#'
#' The table of [penaltyError()] has one row per interval of penalties, and
#' often hundreds of them. Printed, it shows first the least-error interval
#' of each method, then its first `n` intervals (as a tibble would), each
#' with its penalties `[min.penalty, max.penalty)` (to three digits, or as
#' many more as tell the two apart), the
#' number of guesses and every component of the total (`false.pos`,
#' `false.neg`, `imprecision`, `unidentified`, four digits each, which add
#' up to `total`), and how many
#' intervals are not shown. The table stays a data frame: `x$total`,
#' `x[x$least.error, ]` and [plotPenaltyError()] read it as before, and
#' `as.data.frame(x)` gives the plain table, printed in full.
#'
#' A table that lacks the columns of [penaltyError()] (a selection of its
#' columns, say) is printed as the data frame it is. A selection of its
#' rows (`x[x$least.error, ]`, say) is printed as above, its first line
#' saying how many intervals were selected and the penalties they span,
#' since they no longer cover every penalty from 0 to Inf. The print fits 80
#' columns, without changing any option.
#'
#' @param x A result of [penaltyError()].
#' @param n How many intervals to show after the least-error ones; `Inf`
#'   for all of them. A table of at most `n + 5` rows is shown whole.
#' @param ... Passed to [print.data.frame()] where the table is printed as
#'   a plain data frame.
#' @return `x`, invisibly.
#' @seealso [penaltyError()].
#' @export
#' @examples
#' p <- simulatedProfiles
#' path <- binarySegmentation(p$signal, max.breaks = 6, costs = TRUE)
#' errors <- penaltyError(path$costs, seamLossDataset(p$breaks, path$guesses, p$last.base))
#' errors
#' print(errors, n = Inf)
print.seamLossPenaltyError <- function(x, n = 10, ...) {
  call <- sys.call()
  call[[1L]] <- as.name("print")
  if (!is.numeric(n) || length(n) != 1L || is.na(n) || n < 0)
    .abort("'n' must be a single number of 0 or more, or Inf", call = call)
  needed <- c("min.penalty", "max.penalty", "n.guesses", .component_columns, "total",
              "least.error")
  plain <- as.data.frame(x)
  if (!all(needed %in% names(x)) || !is.logical(x$least.error)) {
    print(plain, ...)
    return(invisible(x))
  }
  method.names <- setdiff(names(x), c("min.penalty", "max.penalty", .score_columns,
                                      "least.error", .rate_columns))
  n.methods <- if (length(method.names)) nrow(unique(plain[method.names])) else 1L
  methods.text <- if (length(method.names)) sprintf(", %d method%s", n.methods,
                                                    if (n.methods == 1L) "" else "s") else ""
  # A selection of rows no longer covers every penalty: the header says
  # what the rows hold, not what the whole table held.
  if (.covers_penalties(plain, method.names))
    .say("Error of every penalty: %d interval%s of penalties from 0 to Inf%s",
         nrow(x), if (nrow(x) == 1L) "" else "s", methods.text)
  else
    .say("Error of %d selected interval%s of penalties%s%s", nrow(x),
         if (nrow(x) == 1L) "" else "s",
         if (nrow(x)) sprintf(", from %s to %s", format(min(x$min.penalty), digits = 3),
                              format(max(x$max.penalty), digits = 3)) else "",
         methods.text)
  if (!nrow(x)) return(invisible(x))
  least <- which(x$least.error %in% TRUE)
  if (length(least)) {
    cat("Least error:\n")
    .print_by_method(.penalty_rows_shown(plain, least, method.names), method.names,
                     row.names = FALSE, digits = 4)
    edge <- intersect(least, .path_edge_rows(plain))
    if (length(edge))
      .say("! The least error is at penalty 0, where every sequence selects its least-cost model: the path of models may be too short; a longer one (a larger 'max.breaks') may do better")
  }
  all <- nrow(x) <= n + 5
  rows <- if (all) seq_len(nrow(x)) else seq_len(n)
  # Rows that are the least-error ones alone were just shown.
  if (all && identical(rows, least)) rows <- integer()
  if (length(rows)) {
    cat(if (all) "Every interval:\n" else sprintf("The first %d intervals:\n", length(rows)))
    .print_by_method(.penalty_rows_shown(plain, rows, method.names), method.names,
                     row.names = FALSE, digits = 4)
  }
  if (!all)
    .say("... and %d more intervals: print(x, n = Inf) shows them all", nrow(x) - length(rows))
  invisible(x)
}

# Whether the rows of a penalty table hold every penalty of each method,
# end to end from 0 to Inf, as penaltyError() gives them.
.covers_penalties <- function(x, method.names) {
  if (!nrow(x)) return(TRUE)
  id <- if (length(method.names)) .combination_id(x[method.names]) else rep.int(1L, nrow(x))
  o <- order(id, x$min.penalty)
  lo <- x$min.penalty[o]
  hi <- x$max.penalty[o]
  m <- id[o]
  n <- length(o)
  start <- c(TRUE, m[-1L] != m[-n])
  end <- c(m[-1L] != m[-n], TRUE)
  all(lo[start] == 0) && all(is.infinite(hi[end])) && all(hi[!end] == lo[-1L][!end[-n]])
}

# The rows of a penaltyError() table as they are printed: the method
# columns, the interval, the guesses, every component and the total.
.penalty_rows_shown <- function(x, rows, method.names) {
  out <- lapply(x[rows, method.names, drop = FALSE], function(v) .id_text(v))
  # Three digits, or as many more as it takes to tell an interval's ends
  # apart.
  interval <- function(a, b) {
    d <- 3L
    while (d < 17L && format(a, digits = d) == format(b, digits = d)) d <- d + 1L
    sprintf("[%s, %s)", format(a, digits = d), format(b, digits = d))
  }
  out$penalties <- mapply(interval, x$min.penalty[rows], x$max.penalty[rows], USE.NAMES = FALSE)
  if (!length(rows)) out$penalties <- character()
  out$n.guesses <- x$n.guesses[rows]
  out$false.pos <- x$false.positive[rows]
  out$false.neg <- x$false.negative[rows]
  out$imprecision <- x$imprecision[rows]
  out$unidentified <- x$guess.unidentified[rows]
  out$total <- x$total[rows]
  structure(out, class = "data.frame", row.names = .set_row_names(length(rows)))
}

# A selection of rows keeps the class, and prints as above; a selection
# that lacks the columns of the table is a plain data frame.
#' @export
`[.seamLossPenaltyError` <- function(x, ...) {
  out <- NextMethod()
  if (is.data.frame(out) && !all(c("min.penalty", "max.penalty", .score_columns, "least.error")
                                 %in% names(out)))
    class(out) <- setdiff(class(out), "seamLossPenaltyError")
  out
}

#' Print a cross-validation of the penalty
#'
#' Shows a result of [penaltyCrossValidation()] in a few lines that fit 80
#' columns: the number of folds and sequences, the cross-validated error of
#' each method (every sequence held out once) with every component of the
#' total and the penalty to use on new data, then each fold's chosen penalty
#' and its error on the sequences it held out. The result stays the list it
#' is: `x$by.fold`, `x$overall` and `x$folds` are its tables.
#'
#' @param x A result of [penaltyCrossValidation()].
#' @param ... Ignored.
#' @return `x`, invisibly.
#' @seealso [penaltyCrossValidation()], and `plot(x)`
#'   ([plot.seamLossCrossValidation()]) to see the folds.
#' @export
#' @examples
#' p <- simulatedProfiles
#' path <- binarySegmentation(p$signal, max.breaks = 6, costs = TRUE)
#' scores <- seamLossDataset(p$breaks, path$guesses, p$last.base)
#' penaltyCrossValidation(path$costs, scores, folds = 4, seed = 1)
print.seamLossCrossValidation <- function(x, ...) {
  x <- .plain_tables(x)
  o <- x$overall
  f <- x$by.fold
  mcols <- setdiff(names(o), c("n.sequences", "penalty", .score_columns))
  n.folds <- length(unique(f$fold))
  n.seq <- nrow(x$folds)
  .say("Cross-validated penalty: %d fold%s of %d sequence%s%s", n.folds,
       if (n.folds == 1L) "" else "s", n.seq, if (n.seq == 1L) "" else "s",
       if (length(mcols)) sprintf(", %d method%s", nrow(o), if (nrow(o) == 1L) "" else "s") else "")
  .say("Error on the held-out sequences, every sequence held out once, and the penalty chosen on all of them, for new data:")
  .print_by_method(.cv_rows_shown(o, mcols, c("n.sequences"), "penalty"), mcols,
                   row.names = FALSE, digits = 4)
  .say("Each fold: the penalty chosen on the other folds, and its error on the sequences held out:")
  .print_by_method(.cv_rows_shown(f, mcols, c("fold", "n.test", "penalty"), character()), mcols,
                   row.names = FALSE, digits = 4)
  .say("Tables: $overall, $by.fold, $folds; plot(x) draws the folds")
  invisible(x)
}

# The rows of a cross-validation's table as they are printed: the method
# columns, the columns `front`, every component and the total, then the
# columns `back`.
.cv_rows_shown <- function(t, mcols, front, back) {
  out <- lapply(t[mcols], .id_text)
  for (j in front) out[[j]] <- if (is.double(t[[j]])) signif(t[[j]], 4) else t[[j]]
  out[.component_labels] <- t[.component_columns]
  out$total <- t$total
  for (j in back) out[[j]] <- signif(t[[j]], 4)
  structure(out, class = "data.frame", row.names = .set_row_names(nrow(t)))
}
