#' Total error of a guessed segmentation
#'
#' Gives the total error of guessed break positions against the true ones, a
#' single number; [errorDetails()] gives every component instead of their
#' sum, [seamLossDataset()] scores many sequences and models at once.
#' ```r
#' seamLoss(breaks = c(10, 30), guess = c(15, 12), last.base = 40)   # 2.2
#' ```
#'
#' Every true break owns a region of bases reaching halfway to its
#' neighbouring breaks (the first region starts at base 1, the last ends at
#' base `last.base - 1`), and each guess counts for the break whose region
#' holds it. Per break, the error adds the guesses in its region beyond the
#' first (false positives), 1 if its region holds no guess (false negative),
#' and the imprecision of the nearest guess in its region: its distance from
#' the break relative to the region's extent on that side, from 0 to 1. Per
#' guess, it adds 1 for a guess in no region, which happens only when there
#' are no breaks. The score is computed exactly in native code.
#'
#' @section Positions:
#' A break at position `p` ends a segment at base `p`: bases `p` and `p + 1`
#' lie in different segments, so breaks and guesses lie from 1 to
#' `last.base - 1`. DNAcopy's breaks are the `loc.end` of every segment but
#' the last of each sample and chromosome (not the `loc.start` of the next);
#' changepoint's are the indices that `cpts()` gives, mapped to the bases of
#' those data points; [asGuesses()] reads both. A convention off by one is
#' not an error the scoring can see: it puts every guess a base beside its
#' break, which costs imprecision, or past the edge of its region, which
#' costs a false negative there and a false positive in the next. Only a
#' position outside 1 to `last.base - 1` is refused, so check the convention
#' before trusting a score. Where a table of last bases gives a sequence a
#' `first.base` (see [seamLossDataset()]), its positions lie from
#' `first.base` to `last.base - 1` instead.
#'
#' Indices counted from 0 (Python, TCPD, ruptures) are positions as they
#' stand, with data point `i` (0-based) at base `i + 1`: a change index `c`,
#' the 0-based index of the first point of a new segment (TCPD's locations,
#' most Python tools), is the break at position `c`, the segment before it
#' ending at base `c`; location 0 is the start of the sequence, no break.
#' ruptures' lists of segment ends (exclusive) are positions too, but end
#' with the number of points `n`, the last base, which is no break: drop
#' it. A tool that gives the 0-based index of the last point before the
#' change says `c - 1` for the same change: add 1. [readTCPD()] and
#' [readTCPDResults()] read TCPD's files by these rules, as the Python
#' package's `from_ruptures()`, `from_change_indices()` and `read_tcpd()` do.
#'
#' @section Large and interrupted calls:
#' A native call cannot be interrupted: Ctrl-C during it takes effect when it
#' returns, which matters from about 10^7 breaks and guesses (measured: 0.17 s
#' for 10^6 of each, about 3 s for 10^7, some 30 to 40 s for 10^8). Split a
#' list that large, or wait for the call.
#'
#' @param breaks The true break positions: integers, or whole-number doubles,
#'   in any order. `NULL` or a vector of length 0 means no breaks.
#' @param guess The guessed break positions, in the same form as `breaks`.
#'   `NULL` means no guesses.
#' @param last.base The index of the last base of the sequence, a single whole
#'   number. Every position must lie from 1 to `last.base - 1`.
#' @return The total error, a single double of 0 or more.
#'
#'   An argument that is not of the form described above is refused with an
#'   error that names it. Positions that fail a check are refused with an
#'   error of class `seamLoss_position_error` whose message begins with
#'   "guess out of range", "duplicate guess", "break out of range" or
#'   "duplicate break" (the guesses are checked first) and goes on with the
#'   offending element, for example `guess out of range: guess[2] is 0;
#'   positions lie from 1 to last.base - 1 = 9`. Its fields are
#'   `argument` ("guess" or "breaks"), `status` (1 to 4, in that order), `index` (the
#'   element's index in the argument; for a duplicate, the indices of both
#'   elements) and `value`. Every error of the package inherits class
#'   `seamLoss_error`. The caller's vectors are never changed.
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
#'
#' # A failed check, caught by class, with the offending element.
#' e <- tryCatch(seamLoss(c(10, 30), c(15, 40), 40),
#'               seamLoss_position_error = function(e) e)
#' conditionMessage(e)
#' c(e$argument, e$index, e$value)
seamLoss <- function(breaks, guess, last.base) {
  # The common case, plain integer vectors without NA of up to a few
  # thousand positions and an integer last base, goes straight to the
  # native call; anything else takes the checked road, which converts and
  # refuses with the argument named. Each test here costs about a twentieth
  # of the call, so there are as few as the checks allow.
  if (!is.integer(breaks) || is.object(breaks) || !is.integer(guess) || is.object(guess) ||
      !is.integer(last.base) || is.object(last.base) || length(last.base) != 1L ||
      is.na(last.base) || (nb <- length(breaks)) > 1400L || (ng <- length(guess)) > 1400L ||
      anyNA(breaks) || anyNA(guess))
    return(.seamLoss_checked(breaks, guess, last.base, sys.call()))
  # .C works on copies of its arguments: the caller's vectors keep their
  # order. A failed check shows only in the sign of the total, so the
  # error that names the element costs nothing on success. The total's
  # vector is the constant 0, which .C copies like every argument.
  total <- .C(.seamLoss_entry, breaks, nb, guess, ng, last.base, 0)[[6L]]
  if (total < 0) .failed_total(total, breaks, guess, last.base, sys.call())
  total
}

# Every argument converted and checked; lists of more than .sort_above
# positions sorted by R's radix sort, which the native qsort then finds in
# order (the same total; the caller's vectors are not touched).
.seamLoss_checked <- function(breaks, guess, last.base, call) {
  breaks <- .as_positions(breaks, "breaks", call)
  guess <- .as_positions(guess, "guess", call)
  last.base <- .as_last_base(last.base, call)
  b <- if (length(breaks) > .sort_above) .sort_positions(breaks) else breaks
  g <- if (length(guess) > .sort_above) .sort_positions(guess) else guess
  total <- .C(.seamLoss_entry, b, length(b), g, length(g), last.base, 0)[[6L]]
  if (total < 0) .failed_total(total, breaks, guess, last.base, call)
  total
}

# Positions sorted as .seamLoss_checked() hands long lists on.
.sort_positions <- function(x) sort.int(x, method = "radix")

# A negative total of the .C entry as the error it stands for: a failed
# check (1 to 4), the library's out-of-memory result (5), or else a result
# the library never gives.
.failed_total <- function(total, breaks, guess, last.base, call) {
  status <- -total
  if (status %in% 1:4) .position_error(as.integer(status), breaks, guess, last.base, call)
  if (status == 5)
    .abort("out of memory for the scratch space of %d breaks and %d guesses",
           length(breaks), length(guess), call = call)
  .abort("unexpected result %s from the native scoring", format(total), call = call)
}
