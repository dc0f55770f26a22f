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
#'     \item{n.breaks, n.guesses}{integer: the numbers of true breaks and of
#'       guesses.}
#'     \item{false.positive, false.negative, imprecision,
#'       guess.unidentified}{double: each component of [errorDetails()],
#'       summed over the breaks or the guesses.}
#'     \item{total}{double: the total error, identical to the last bit to
#'       `seamLoss(breaks, guesses[[i]], last.base)`.}
#'   }
#'   An error in any model stops the call, with a message that names the
#'   model. `breaks` and `last.base` are checked first, once, even when
#'   `guesses` is empty, and a fault in them is reported as theirs.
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
  # The breaks and the last base are checked once, even for an empty list,
  # so that a fault in them is reported as theirs and not as the first
  # model's; the sorted integer copies then take the quick path of every
  # per-model call.
  d <- tryCatch(errorDetails(breaks, NULL, last.base), error = function(e) {
    # The argument checks name their argument; the position checks, which
    # fail here only on the breaks, do not.
    msg <- conditionMessage(e)
    .toolkit_error(call, if (startsWith(msg, "'")) msg else paste0("'breaks': ", msg))
  })
  model <- names(guesses)
  if (is.null(model)) model <- seq_along(guesses)
  rows <- .score_rows(call, list(d$breaks), as.integer(last.base), guesses,
                      rep.int(1L, length(guesses)), seq_along(guesses),
                      function(i) sprintf("model '%s'", model[i]))
  .score_frame(list(model = model), rows)
}

# Scores row i of a batch: the breaks breaks[[b.of[i]]] with last base
# last.base[b.of[i]] against the guesses guesses[[g.of[i]]]. Returns a
# matrix of the .score_columns, one row per i.
#
# Each row calls errorDetails() once, for the checks and the components, and
# then the .C entry on the sorted integer copies that it returns, which need
# no further checks. The total comes from the native scoring rather than
# from adding the components here: the native code adds them in its own
# fixed order, and the batch results must match seamLoss() bit for bit.
# One handler covers the whole loop; `where(i)` builds the label of the
# failing row only when there is an error.
.score_rows <- function(call, breaks, last.base, guesses, b.of, g.of, where) {
  n <- length(g.of)
  fp <- fn <- imp <- unid <- total <- double(n)
  nb <- ng <- integer(n)
  entry <- .seamLoss_entry
  i <- 0L
  tryCatch(
    for (i in seq_len(n)) {
      j <- b.of[i]
      lb <- last.base[j]
      d <- errorDetails(breaks[[j]], guesses[[g.of[i]]], lb)
      t <- .C(entry, d$breaks, length(d$breaks), d$guess, length(d$guess), lb,
              total = double(1L), NAOK = TRUE)$total
      if (t < 0) stop(.failure_message(t, d$breaks, d$guess), call. = FALSE)
      nb[i] <- length(d$breaks)
      ng[i] <- length(d$guess)
      fp[i] <- sum(d$false.positive)
      fn[i] <- sum(d$false.negative)
      imp[i] <- sum(d$imprecision)
      unid[i] <- sum(d$guess.unidentified)
      total[i] <- t
    },
    error = function(e) .toolkit_error(call, paste0(where(i), ": ", conditionMessage(e))))
  list(n.breaks = nb, n.guesses = ng, false.positive = fp, false.negative = fn,
       imprecision = imp, guess.unidentified = unid, total = total)
}

.score_columns <- c("n.breaks", "n.guesses", "false.positive", "false.negative",
                    "imprecision", "guess.unidentified", "total")

# Binds the key columns (a list of equal-length vectors) to the score
# columns of .score_rows(). The frame is put together directly: data.frame()
# and its methods would cost more than the scoring of a short path.
.score_frame <- function(keys, rows) {
  structure(c(keys, rows[.score_columns]), class = "data.frame",
            row.names = .set_row_names(length(rows$total)))
}
