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
#' columns, say) is printed as the data frame it is.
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
  cat(sprintf("Error of every penalty: %d interval%s of penalties from 0 to Inf%s\n",
              nrow(x), if (nrow(x) == 1L) "" else "s",
              if (length(method.names)) sprintf(", %d method%s", n.methods,
                                                if (n.methods == 1L) "" else "s")
              else ""))
  if (!nrow(x)) return(invisible(x))
  least <- which(x$least.error %in% TRUE)
  if (length(least)) {
    cat("Least error:\n")
    print(.penalty_rows_shown(plain, least, method.names), row.names = FALSE, digits = 4)
    edge <- intersect(least, .path_edge_rows(plain))
    if (length(edge))
      cat("! The least error is at penalty 0, where every sequence selects its least-cost model: the path of models may be too short; a longer one (a larger 'max.breaks') may do better\n")
  }
  all <- nrow(x) <= n + 5
  rows <- if (all) seq_len(nrow(x)) else seq_len(n)
  if (length(rows)) {
    cat(if (all) "Every interval:\n" else sprintf("The first %d intervals:\n", length(rows)))
    print(.penalty_rows_shown(plain, rows, method.names), row.names = FALSE, digits = 4)
  }
  if (!all)
    cat(sprintf("... and %d more intervals: print(x, n = Inf) shows them all\n",
                nrow(x) - length(rows)))
  invisible(x)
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
