#' Every component of the error of a guessed segmentation
#'
#' Gives every component of the error of guessed break positions against the
#' true ones, per break and per guess, with the regions of the breaks: the
#' numbers that [seamLoss()] adds up. [breakDetails()] gives the same as
#' tables.
#' ```r
#' errorDetails(breaks = c(10, 30), guess = c(15, 12), last.base = 40)
#' ```
#'
#' @inheritSection seamLoss Positions
#' @inheritParams seamLoss
#' @return A list of eight elements, all from the native scoring:
#'   \describe{
#'     \item{breaks}{integer: the true breaks, sorted ascending. It is a copy:
#'       the caller's vector is unchanged. Attributes of the argument, such as
#'       names, stay on the copy as they were; only the values are sorted.}
#'     \item{guess}{integer: the guesses, sorted ascending (a copy).}
#'     \item{false.positive}{double, per break: the number of guesses in its
#'       region beyond the first.}
#'     \item{false.negative}{double, per break: 1 if its region holds no
#'       guess, else 0.}
#'     \item{imprecision}{double, per break: the distance of the nearest guess
#'       in its region relative to the region's extent on that side, from 0 to
#'       1; 0 when its region holds no guess.}
#'     \item{guess.unidentified}{double, per guess: 1 if it lies in no region
#'       (only when there are no breaks), else 0.}
#'     \item{left}{integer, per break: the first base of its region.}
#'     \item{right}{integer, per break: the last base of its region.}
#'   }
#'   Element k of every per-break vector belongs to element k of `breaks`,
#'   the k-th smallest break; element i of `guess.unidentified` to the i-th
#'   smallest guess. The four components add up to [seamLoss()], but only
#'   up to rounding when summed in just any order: [seamLoss()] adds, break
#'   by break in ascending order of the breaks,
#'   `(false.positive + false.negative) + imprecision`, then the
#'   `guess.unidentified` of each guess, and that fixed order gives its exact
#'   total (see the example).
#'
#'   Errors are raised as by [seamLoss()], with the same messages and
#'   conditions.
#' @seealso [seamLoss()] for the total alone.
#' @export
#' @examples
#' d <- errorDetails(breaks = c(7, 3), guess = c(9, 2, 3), last.base = 10)
#' str(d)
#' # One row per break, in ascending order of the breaks.
#' as.data.frame(d[c("breaks", "left", "right", "false.positive",
#'                   "false.negative", "imprecision")])
#' # The total, added in the order that seamLoss() uses, is its result to
#' # the last bit; a sum in another order may differ in the last bit.
#' total <- 0
#' for (k in seq_along(d$breaks))
#'   total <- total + ((d$false.positive[k] + d$false.negative[k]) + d$imprecision[k])
#' for (u in d$guess.unidentified) total <- total + u
#' identical(total, seamLoss(breaks = c(7, 3), guess = c(9, 2, 3), last.base = 10))
errorDetails <- function(breaks, guess, last.base) {
  # The same quick test as in seamLoss(); anything else takes the checked road.
  if (!is.integer(breaks) || is.object(breaks) || !is.integer(guess) || is.object(guess) ||
      !is.integer(last.base) || is.object(last.base) || length(last.base) != 1L ||
      is.na(last.base) || length(breaks) > 1400L || length(guess) > 1400L ||
      anyNA(breaks) || anyNA(guess))
    return(.details_checked(breaks, guess, last.base, sys.call()))
  # The entry raises its four fixed messages; the handler turns them into
  # the package's position errors, with the offending element.
  withCallingHandlers(.Call(.errorDetails_entry, breaks, guess, last.base),
                      error = function(e) .details_failed(e, breaks, guess, last.base,
                                                          environment()))
}

.details_checked <- function(breaks, guess, last.base, call) {
  breaks <- .as_positions(breaks, "breaks", call)
  guess <- .as_positions(guess, "guess", call)
  last.base <- .as_last_base(last.base, call)
  if (length(breaks) > .sort_above || length(guess) > .sort_above)
    return(.details_sorted(breaks, guess, last.base, call))
  withCallingHandlers(.Call(.errorDetails_entry, breaks, guess, last.base),
                      error = function(e) .details_failed(e, breaks, guess, last.base, call))
}

# The entry's failure as the package's position error. `call` is the user's
# call, or the environment of the quick path's handler, whose enclosing
# frame is errorDetails()' own: its call is looked up only now, so that
# success pays nothing for it.
.details_failed <- function(e, breaks, guess, last.base, call) {
  status <- match(conditionMessage(e), .status_text)
  if (is.na(status)) return()
  if (is.environment(call)) {
    frame <- parent.env(call)
    at <- which(vapply(sys.frames(), identical, NA, frame))
    call <- if (length(at)) sys.call(at[length(at)]) else conditionCall(e)
  }
  .position_error(status, breaks, guess, last.base, call)
}

# Long lists: sorted by R's radix sort with their attributes where they
# stood, as the entry's own sorted copies would hold them, and checked in R
# on the sorted positions, where that is one cheap pass; the entry then
# finds them in order and cannot fail.
.details_sorted <- function(breaks, guess, last.base, call) {
  sb <- .sorted_like(breaks)
  sg <- .sorted_like(guess)
  if (!.sorted_valid(sg, last.base)) .position_error(1L, breaks, guess, last.base, call)
  if (!.sorted_valid(sb, last.base)) .position_error(3L, breaks, guess, last.base, call)
  .Call(.errorDetails_entry, sb, sg, last.base)
}
