#' Where a guessed segmentation goes wrong: one row per break or per guess
#'
#' Give the components of [errorDetails()] as data frames: `breakDetails()`
#' one row per true break with its region and its three components,
#' `guessDetails()` one row per guess with the break whose region holds it,
#' its distance from that break, and what it counts as.
#' ```r
#' breakDetails(breaks = c(30, 70), guess = c(28, 33, 90), last.base = 100)
#' guessDetails(breaks = c(30, 70), guess = c(28, 33, 90), last.base = 100)
#' ```
#'
#' Within a region, the guess nearest to the break (by the relative distance
#' that defines the imprecision) counts as its `"detection"`, and every other
#' guess there as a `"false.positive"`; when two guesses are equally near,
#' the lower one is the detection. A guess in no region, which happens only
#' when there are no breaks, is `"unidentified"`.
#'
#' @inheritSection seamLoss Positions
#' @inheritParams seamLoss
#' @param first.base The first base of the sequence, a whole number from 1
#'   to `last.base`: positions lie from `first.base` to `last.base - 1`, and
#'   every position of the result is one of the sequence's bases (see
#'   "Sequences that do not start at base 1" in [seamLossDataset()]).
#' @return `breakDetails()`: a data frame with one row per break, in
#'   ascending order of position, and the columns
#'   \describe{
#'     \item{position}{integer: the break.}
#'     \item{left, right}{integer: the first and last base of its region.}
#'     \item{n.guesses}{integer: the number of guesses in its region.}
#'     \item{nearest}{integer: its detection (the guess whose distance is its
#'       imprecision), `NA` when no guess is in its region.}
#'     \item{false.positive, false.negative, imprecision}{double: its
#'       components, as [errorDetails()] gives them.}
#'   }
#'
#'   `guessDetails()`: a data frame with one row per guess, in ascending
#'   order of position, and the columns
#'   \describe{
#'     \item{position}{integer: the guess.}
#'     \item{break.position}{integer: the break whose region holds it, `NA`
#'       when none does.}
#'     \item{distance}{double: its distance from that break relative to the
#'       region's extent on that side, from 0 to 1; `NA` when in no region.}
#'     \item{counts.as}{factor with the levels `"detection"`,
#'       `"false.positive"` and `"unidentified"`.}
#'     \item{guess.unidentified}{double: its component, as [errorDetails()]
#'       gives it.}
#'   }
#'   Errors are those of [errorDetails()].
#' @seealso [plotSequence()], which draws the same information.
#' @export
#' @examples
#' breakDetails(breaks = c(30, 70), guess = c(28, 33, 90), last.base = 100)
#' guessDetails(breaks = c(30, 70), guess = c(28, 33, 90), last.base = 100)
#' # Without breaks every guess is unidentified.
#' guessDetails(breaks = NULL, guess = c(10, 20), last.base = 100)
breakDetails <- function(breaks, guess, last.base, first.base = 1) {
  call <- sys.call()
  .details_frame(.break_frame, .break_positions, breaks, guess, last.base, first.base,
                 !missing(first.base), call)
}

#' @rdname breakDetails
#' @export
guessDetails <- function(breaks, guess, last.base, first.base = 1) {
  call <- sys.call()
  .details_frame(.guess_frame, .guess_positions, breaks, guess, last.base, first.base,
                 !missing(first.base), call)
}

# One frame of the details, `frame` of errorDetails()' result: where the
# user gave a first.base (`shift`) the positions are shifted in before the
# scoring and the frame's `columns` shifted back out.
.details_frame <- function(frame, columns, breaks, guess, last.base, first.base, shift, call) {
  if (!shift)
    return(frame(.with_call(errorDetails(breaks, guess, last.base), call)))
  x <- .shift_one(breaks, guess, last.base, first.base, call)
  .shift_out_frame(frame(.with_call(errorDetails(x$breaks, x$guess, x$last.base), call)),
                   columns, x$offset)
}

# The columns of the details frames that hold positions.
.break_positions <- c("position", "left", "right", "nearest")
.guess_positions <- c("position", "break.position")

.break_frame <- function(d) {
  m <- .match_guesses(d)
  n.in <- tabulate(m$region, nbins = length(d$breaks))
  nearest <- rep(NA_integer_, length(d$breaks))
  nearest[m$region[m$detection]] <- d$guess[m$detection]
  data.frame(position = unname(d$breaks), left = d$left, right = d$right,
             n.guesses = n.in, nearest = nearest,
             false.positive = d$false.positive, false.negative = d$false.negative,
             imprecision = d$imprecision)
}

.guess_frame <- function(d) {
  m <- .match_guesses(d)
  counts.as <- ifelse(is.na(m$region), "unidentified",
                      ifelse(m$detection, "detection", "false.positive"))
  data.frame(position = unname(d$guess), break.position = unname(d$breaks)[m$region],
             distance = m$distance,
             counts.as = factor(counts.as, levels = .counts_as_levels),
             guess.unidentified = d$guess.unidentified)
}

.counts_as_levels <- c("detection", "false.positive", "unidentified")

# For each guess of an errorDetails() result: the index of the break whose
# region holds it, its relative distance from that break, and whether it is
# the nearest guess of its region. The regions lie end to end from base 1,
# so the region of a guess is the last one starting at or below it.
.match_guesses <- function(d) {
  g <- d$guess
  region <- if (length(d$breaks)) findInterval(g, d$left) else rep(NA_integer_, length(g))
  region[region == 0L] <- NA_integer_
  b <- d$breaks[region]
  # The same divisions as the native code, so that the smallest distance in
  # a region is the break's imprecision exactly.
  distance <- ifelse(g < b, (b - g) / (b - d$left[region]),
                     ifelse(g == b, 0, (g - b) / (d$right[region] - b)))
  ord <- order(region, distance, g, na.last = TRUE)
  detection <- logical(length(g))
  first <- ord[!duplicated(region[ord]) & !is.na(region[ord])]
  detection[first] <- TRUE
  list(region = region, distance = as.numeric(distance), detection = detection)
}
