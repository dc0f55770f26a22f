#' Simulated profiles with known breaks
#'
#' Eight seeded simulated copy-number-like profiles (two samples, four
#' chromosomes each), with their true breaks at base positions: a small data
#' set for trying the scoring toolkit. Each profile is piecewise constant
#' with Gaussian noise of standard deviation 0.6; one profile of each sample
#' has no break at all. The script that made them is `data-raw/` in the
#' source repository.
#'
#' @format A list of three data frames, in the long format that
#'   [seamLossDataset()] and [binarySegmentation()] take:
#'   \describe{
#'     \item{signal}{1840 rows: `sequence` (character, e.g.
#'       `"sample1.chr1"`), `position` (integer, the base, 1 to the last
#'       base) and `signal` (double).}
#'     \item{breaks}{the true breaks: `sequence` and `position` (integer);
#'       a break at `p` ends a segment at base `p`.}
#'     \item{last.base}{one row per profile: `sequence` and `last.base`
#'       (integer, the number of bases).}
#'   }
#' @examples
#' str(simulatedProfiles)
#' table(simulatedProfiles$breaks$sequence)
#' @docType data
#' @name simulatedProfiles
#' @usage simulatedProfiles
#' @keywords datasets
NULL
