# The built-in methods of benchmarkSegmenters(): each a function of one
# sequence's signal and one parameter value, giving its guessed breaks.

# A robust estimate of the noise's standard deviation from the differences
# of neighbouring points, which a change in the mean barely moves.
.noise_sd <- function(y) {
  s <- if (length(y) > 2L) stats::mad(diff(y)) / sqrt(2) else NA
  if (!is.finite(s) || s <= 0) s <- if (length(y) > 1L) stats::sd(y) else NA
  if (!is.finite(s) || s <= 0) s <- 1
  s
}

.binseg_method <- function(signal, parameter) {
  y <- signal$signal
  if (!is.numeric(parameter) || !is.finite(parameter) || parameter < 0)
    .abort("the parameter of \"binseg\" is the penalty multiplier, a number of 0 or more")
  if (anyNA(y) || any(!is.finite(y)))
    .abort("binary segmentation needs finite signal values; this sequence has NA or infinite ones")
  n <- length(y)
  if (n < 2L) return(integer())
  sigma2 <- .noise_sd(y)^2
  step <- parameter * log(n)
  rss0 <- sum((y - mean(y))^2)
  # No model of k breaks beats the model without any once the penalty
  # alone, step * k, exceeds its whole cost: the path need go no further.
  reach <- if (step > 0) floor(rss0 / sigma2 / step) else n - 1
  signal$position[sort.int(.binseg_choose(y, sigma2, step, min(n - 1, reach)))]
}

.dnacopy_method <- function(signal, parameter) {
  if (!is.numeric(parameter) || !is.finite(parameter) || parameter < 0)
    .abort("the parameter of \"DNAcopy\" is undo.SD, a number of 0 or more (0: undo no split)")
  n <- nrow(signal)
  if (n < 2L) return(integer())
  cna <- getExportedValue("DNAcopy", "CNA")(signal$signal, rep(1L, n), signal$position,
                                            data.type = "logratio", sampleid = "s")
  fit <- getExportedValue("DNAcopy", "segment")(
    cna, verbose = 0, undo.splits = if (parameter > 0) "sdundo" else "none",
    undo.SD = if (parameter > 0) parameter else 3)
  # The loc.end of every segment but the last is the position of the last
  # probe before a break.
  ends <- fit$output$loc.end
  ends[-length(ends)]
}

.pelt_method <- function(signal, parameter) {
  if (!is.numeric(parameter) || !is.finite(parameter) || parameter < 0)
    .abort("the parameter of \"PELT\" is the penalty multiplier, a number of 0 or more")
  y <- signal$signal
  n <- length(y)
  if (n < 2L) return(integer())
  # cpt.mean()'s normal model has unit variance: the signal is scaled by
  # the noise estimate first.
  fit <- suppressWarnings(getExportedValue("changepoint", "cpt.mean")(
    y / .noise_sd(y), method = "PELT", penalty = "Manual", pen.value = parameter * log(n)))
  signal$position[getExportedValue("changepoint", "cpts")(fit)]
}

.builtin_methods <- list(
  binseg = list(fun = .binseg_method, parameters = c(0.5, 1, 2, 4, 8), package = NULL,
                install = "", takes = "penalty multipliers"),
  DNAcopy = list(fun = .dnacopy_method, parameters = c(0, 0.5, 1, 2, 3), package = "DNAcopy",
                 install = "Bioconductor; Debian: apt-get install r-bioc-dnacopy",
                 takes = "values of undo.SD (0: undo no split)"),
  PELT = list(fun = .pelt_method, parameters = c(0.5, 1, 2, 4, 8), package = "changepoint",
              install = "CRAN: install.packages(\"changepoint\")", takes = "penalty multipliers")
)
