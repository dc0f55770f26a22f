#' Error of many guessed segmentations of one sequence
#'
#' Scores every model of a path (a list of guess vectors, for example the
#' models with 0, 1, ..., K guessed breaks, or one model per penalty) against
#' the same true breaks, in one call.
#'
#' @param breaks The true break positions of the sequence, as for
#'   [seamLoss()].
#' @param guesses A list of guess vectors, one per model, each in the form
#'   that [seamLoss()] takes; `NULL` or a vector of length 0 is a model
#'   without guesses. The names of the list name the models.
#' @inheritParams seamLoss
#' @return A data frame with one row per model, in the order of `guesses`:
#'   \describe{
#'     \item{model}{the names of `guesses`, or their indices (integer) when
#'       the list has no names.}
#'     \item{breaks, guesses}{integer: the numbers of true breaks and of
#'       guesses.}
#'     \item{false.positive, false.negative, imprecision,
#'       guess.unidentified}{double: each component of [errorDetails()],
#'       summed over the breaks or the guesses.}
#'     \item{total}{double: the total error, identical to the last bit to
#'       `seamLoss(breaks, guesses[[i]], last.base)`.}
#'   }
#'   An error in any model stops the call, with a message that names the
#'   model.
#' @seealso [seamLossDataset()] for many sequences at once,
#'   [plotModelPath()] to draw the result.
#' @export
#' @examples
#' path <- list(`0` = NULL, `1` = 50, `2` = c(50, 120), `3` = c(50, 90, 120))
#' scores <- seamLossModels(breaks = c(48, 125), guesses = path, last.base = 200)
#' scores
#' scores$model[which.min(scores$total)]
seamLossModels <- function(breaks, guesses, last.base) {
  call <- sys.call()
  if (!is.list(guesses) || is.object(guesses))
    .toolkit_error(call, sprintf(
      "'guesses' must be a list of guess vectors, one per model, not %s; for one model use list(guess)",
      if (is.data.frame(guesses)) "a data frame (see seamLossDataset())"
      else if (is.null(guesses)) "NULL" else paste("a", class(guesses)[1L])))
  model <- names(guesses)
  if (is.null(model)) model <- seq_along(guesses)
  rows <- lapply(seq_along(guesses), function(i)
    .score_model(call, breaks, guesses[[i]], last.base,
                 sprintf("model '%s'", model[i])))
  .score_frame(list(model = model), rows)
}

# The score of one model: the numbers of positions, the four summed
# components and the total. The total comes from seamLoss() itself rather
# than from adding the components here, because the native code adds them in
# its own fixed order and the batch results must match it bit for bit.
.score_model <- function(call, breaks, guess, last.base, where) {
  tryCatch({
    d <- errorDetails(breaks, guess, last.base)
    c(breaks = length(d$breaks), guesses = length(d$guess),
      false.positive = sum(d$false.positive),
      false.negative = sum(d$false.negative),
      imprecision = sum(d$imprecision),
      guess.unidentified = sum(d$guess.unidentified),
      total = seamLoss(breaks, guess, last.base))
  }, error = function(e) .toolkit_error(call, paste0(where, ": ", conditionMessage(e))))
}

.score_columns <- c("breaks", "guesses", "false.positive", "false.negative",
                    "imprecision", "guess.unidentified", "total")

# Binds the key columns (a list of equal-length vectors) to the scores.
.score_frame <- function(keys, rows) {
  m <- matrix(as.numeric(unlist(rows, use.names = FALSE)), ncol = length(.score_columns),
              byrow = TRUE, dimnames = list(NULL, .score_columns))
  out <- data.frame(keys, stringsAsFactors = FALSE, check.names = FALSE)
  if (!length(rows)) out <- out[0L, , drop = FALSE]
  for (j in .score_columns)
    out[[j]] <- if (j %in% c("breaks", "guesses")) as.integer(m[, j]) else m[, j]
  rownames(out) <- NULL
  out
}
