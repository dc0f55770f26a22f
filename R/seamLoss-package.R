#' seamLoss: exact error of a guessed segmentation
#'
#' Scores guessed break positions in a sequence of bases against the true
#' breaks. [seamLoss()] gives the total error, [errorDetails()] every
#' component of it with the regions of the breaks. The scoring is native code
#' that R finds by name: the library registers no routines.
#'
#' @docType package
#' @name seamLoss-package
#' @keywords internal
#' @useDynLib seamLoss
NULL
