#' @keywords internal
#' @useDynLib seamLoss
"_PACKAGE"
