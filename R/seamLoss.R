#' Total error of a guessed segmentation
#'
#' Scores guessed break positions against the true ones and returns the sum
#' of all error components. Every true break owns a region of bases reaching
#' halfway to its neighbouring breaks (the first region starts at base 1, the
#' last ends at base `last.base - 1`), and each guess counts for the break
#' whose region holds it. Per break, the error adds the guesses in its region
#' beyond the first (false positives), 1 if its region holds no guess (false
#' negative), and the imprecision of the nearest guess in its region: its
#' distance from the break relative to the region's extent on that side, from
#' 0 to 1. Per guess, it adds 1 for a guess in no region, which happens only
#' when there are no breaks.
#'
#' The score is computed exactly in native code; [errorDetails()] gives every
#' component instead of their sum.
#'
#' @param breaks The true break positions: integers, or whole-number doubles,
#'   in any order. `NULL` or a vector of length 0 means no breaks.
#' @param guess The guessed break positions, in the same form as `breaks`.
#'   `NULL` means no guesses.
#' @param last.base The index of the last base of the sequence, a single whole
#'   number. Every position must lie from 1 to `last.base - 1`.
#' @return The total error, a single double of 0 or more.
#'
#'   An error is raised when an argument is not of the form described above
#'   (the message names the argument), or when the positions fail a check:
#'   "guess out of range", "duplicate guess", "break out of range" or
#'   "duplicate break". The guesses are checked first. The caller's vectors
#'   are never changed.
#' @seealso [errorDetails()] for the components.
#' @export
#' @examples
#' # Breaks at 10 and 30 in a sequence of 40 bases. Two guesses in the region
#' # of the first break: one false positive, imprecision 2/10 for the nearer
#' # guess; none near the second break: a false negative. Total 2.2.
#' seamLoss(breaks = c(10, 30), guess = c(15, 12), last.base = 40)
#'
#' # No guesses: every break is a false negative.
#' seamLoss(c(10, 30), NULL, 40)
#'
#' # Scoring many models in a loop.
#' models <- list(exact = c(10, 30), near = c(12, 29), one = 20, none = NULL)
#' sapply(models, function(g) seamLoss(c(10, 30), g, 40))
seamLoss <- function(breaks, guess, last.base) {
  # A plain integer vector without NA needs no conversion: test it here and
  # save a function call on the common path.
  if (!is.integer(breaks) || is.object(breaks) || length(breaks) > .int_max || anyNA(breaks))
    breaks <- .as_positions(breaks, "breaks")
  if (!is.integer(guess) || is.object(guess) || length(guess) > .int_max || anyNA(guess))
    guess <- .as_positions(guess, "guess")
  if (!is.integer(last.base) || length(last.base) != 1L || is.object(last.base) ||
      is.na(last.base))
    last.base <- .as_last_base(last.base)
  # .C works on copies of its arguments: the caller's vectors keep their order.
  # NAOK skips a second scan for NA, which the checks above have done.
  total <- .C(.seamLoss_entry, breaks, length(breaks), guess, length(guess),
              last.base, total = double(1L), NAOK = TRUE)$total
  if (total < 0) stop(simpleError(.failure_message(total, breaks, guess), sys.call()))
  total
}

# The negative totals of the .C entry, as the messages that the .Call entry
# raises for the same failures.
.failure_message <- function(total, breaks, guess) {
  switch(as.character(-total),
         "1" = "guess out of range",
         "2" = "duplicate guess",
         "3" = "break out of range",
         "4" = "duplicate break",
         "5" = sprintf("out of memory for the scratch space of %d breaks and %d guesses",
                       length(breaks), length(guess)),
         sprintf("unexpected result %s from the native scoring", format(total)))
}
