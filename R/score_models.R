#' Error of many guessed segmentations of one sequence
#'
#' Gives the error of every model of a path (a list of guess vectors, for
#' example the models with 0, 1, ..., K guessed breaks, or one model per
#' penalty) against the same true breaks: a data frame with one row per
#' model, its components and its total.
#' ```r
#' path <- list(`0` = NULL, `1` = 50, `2` = c(50, 120))
#' seamLossModels(breaks = c(48, 125), guesses = path, last.base = 200)
#' ```
#'
#' @inheritSection seamLoss Positions
#' @param breaks The true break positions of the sequence, as for
#'   [seamLoss()].
#' @param guesses A list of guess vectors, one per model, each in the form
#'   that [seamLoss()] takes; `NULL` or a vector of length 0 is a model
#'   without guesses. The names of the list name the models; two models
#'   of one name (or a name such as `"[[2]]"` that an unnamed element's
#'   label repeats) are refused.
#' @inheritParams seamLoss
#' @return A data frame with one row per model, in the order of `guesses`:
#'   \describe{
#'     \item{model}{character: the names of `guesses`; an element without a
#'       name is labelled by its place in the list, `"[[3]]"` for the third,
#'       so that a label is never taken for a number of breaks ([asGuesses()]
#'       labels an unnamed list the same way).}
#'     \item{n.breaks, n.guesses}{integer: the numbers of true breaks and of
#'       guesses.}
#'     \item{false.positive, false.negative, imprecision,
#'       guess.unidentified}{double: each component of [errorDetails()],
#'       summed over the breaks or the guesses (the imprecisions as `sum()`
#'       adds them, in the order of the breaks' positions: the sum of
#'       `errorDetails()`' `imprecision`, to the last bit).}
#'     \item{total}{double: the total error, identical to the last bit to
#'       `seamLoss(breaks, guesses[[i]], last.base)`.}
#'   }
#'   Every argument is checked once, before anything is scored; a fault
#'   stops the call with an error of class `seamLoss_error` that names the
#'   model (and, for a
#'   position that fails a check, the element and its value, as
#'   [seamLoss()] does). `breaks` and `last.base` are checked even when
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
  if (missing(breaks))
    .abort("'breaks' is missing: give the true break positions (NULL for none)", call = call)
  if (missing(guesses))
    .abort("'guesses' is missing: give a list of guess vectors, one per model", call = call)
  if (missing(last.base))
    .abort("'last.base' is missing: give the index of the last base of the sequence", call = call)
  if (!is.list(guesses) || is.object(guesses))
    .abort("'guesses' must be a list of guess vectors, one per model, not %s; for one model use list(guess)",
           if (is.data.frame(guesses)) "a data frame (see seamLossDataset())"
           else if (is.null(guesses)) "NULL" else paste("a", class(guesses)[1L]), call = call)
  # The breaks and the last base first, once, even for an empty list, so
  # that a fault in them is reported as theirs and not as the first model's.
  breaks <- .as_positions(breaks, "breaks", call)
  last.base <- .as_last_base(last.base, call)
  sorted.breaks <- sort.int(as.vector(breaks), method = "radix")
  if (!.sorted_valid(sorted.breaks, last.base))
    stop(.position_condition(breaks, "breaks", last.base, call))

  model <- names(guesses)
  if (is.null(model)) model <- character(length(guesses))
  unnamed <- is.na(model) | !nzchar(model)
  model[unnamed] <- sprintf("[[%d]]", which(unnamed))
  label <- function(m) if (unnamed[m]) sprintf("model %s", model[m]) else sprintf("model '%s'", model[m])
  # Two models of one name would be two rows that nothing tells apart.
  dup <- anyDuplicated(model)
  if (dup) {
    first <- match(model[dup], model)
    .abort("'guesses' has two models labelled '%s' (elements %d and %d); give each model its own name",
           model[dup], first, dup, call = call)
  }

  g <- .guess_list(guesses, label, call = call)
  lengths <- lengths(g)
  pos <- unlist(g, use.names = FALSE)
  if (is.null(pos)) pos <- integer()
  of <- rep.int(seq_along(g), lengths)
  # The first model with a position that fails a check, and in it the first
  # failure in the order the native code tests them, named by its index in
  # that model.
  check <- .position_check(pos, last.base, group = of)
  o <- check$order
  if (check$status) {
    m <- of[check$index[1L]]
    check$index <- check$index - c(0L, cumsum(lengths))[m]
    cond <- .position_condition(g[[m]], "guess", last.base, call, check)
    cond$message <- paste0(label(m), ": ", cond$message)
    cond$model <- model[m]
    stop(cond)
  }
  # A long path is scored like a data set, whose vectorised steps cost the
  # same for any number of models; a short one model by model.
  rows <- if (length(g) > 300L)
    .score_engine(last.base, sorted.breaks, rep.int(1L, length(sorted.breaks)), pos[o], of[o],
                  rep.int(1L, length(g)))
  else .score_path(sorted.breaks, .split_by(pos[o], of[o], length(g)), last.base)
  .score_frame(list(model = model), rows)
}

# The scores of one sequence's models: its sorted breaks against each
# model's sorted guesses, all checked, through the two entries directly
# (which can no longer fail): the components from the .Call entry, summed
# here, and the total from the .C entry. For a path of a few models this is
# quicker than the data-set scoring, whose vectorised steps cost the same
# for any number of scorings.
.score_path <- function(breaks, guesses, last.base) {
  n <- length(guesses)
  nb <- length(breaks)
  fp <- fn <- imp <- unid <- total <- double(n)
  ng <- lengths(guesses, use.names = FALSE)
  details <- .errorDetails_entry
  sum.of <- .seamLoss_entry
  for (m in seq_len(n)) {
    g <- guesses[[m]]
    d <- .Call(details, breaks, g, last.base)
    fp[m] <- sum(d[[3L]])
    fn[m] <- sum(d[[4L]])
    imp[m] <- sum(d[[5L]])
    unid[m] <- sum(d[[6L]])
    total[m] <- .C(sum.of, breaks, nb, g, ng[m], last.base, 0)[[6L]]
  }
  list(n.breaks = rep.int(nb, n), n.guesses = ng, false.positive = fp, false.negative = fn,
       imprecision = imp, guess.unidentified = unid, total = total)
}

# The guess vectors of a list as integer vectors, each checked as seamLoss()
# checks an argument, with the model named in any message. Plain integer
# vectors without NA, the common case, are taken as they are.
.guess_list <- function(guesses, label, call) {
  # Primitives only, applied to every element: quicker than one R function
  # per model.
  plain <- (vapply(guesses, is.integer, NA, USE.NAMES = FALSE) &
              !vapply(guesses, is.object, NA, USE.NAMES = FALSE) &
              !vapply(guesses, anyNA, NA, USE.NAMES = FALSE)) |
    vapply(guesses, is.null, NA, USE.NAMES = FALSE)
  for (m in which(!plain)) {
    guesses[m] <- list(withCallingHandlers(
      .as_positions(guesses[[m]], "guess", call),
      seamLoss_error = function(e) .abort(paste0(label(m), ": ", conditionMessage(e)), call = call)))
  }
  guesses
}

