# The built-in methods of benchmarkSegmenters(): each a function of one
# sequence's signal and one parameter value, giving its guessed breaks.

# A robust estimate of the noise's standard deviation from the differences
# of neighbouring points, which a change in the mean barely moves:
# mad(diff(y)) / sqrt(2). It holds only while neighbouring points differ by
# the noise alone. On real series it can collapse: equal neighbours (a flat
# stretch, a value that changes in steps, values rounded to few digits) pull
# the median of the differences to 0, and a level that moves every few
# points (in small steps, or drifting) leaves neighbours far closer than
# the points a segment of a mean model holds. A collapsed scale
# makes every penalty far too small, and every parameter overfits. So where
# the estimate is 0, or ties or frequent steps show it collapsed (see
# .noise_collapse(); a drift moves both of its estimates alike and is not
# seen), the standard deviation of the signal stands in for it:
# too large where there are steps, but never 0 and never below what a model
# without breaks leaves. Returns the scale and, in `collapsed`, why the
# difference estimate was set aside (NA when it was not).
.noise_scale <- function(y) {
  n <- length(y)
  s <- if (n > 2L) stats::mad(diff(y)) / sqrt(2) else NA
  why <- NA_character_
  if (n > 2L) why <- if (!is.finite(s) || s <= 0) "zero" else .noise_collapse(y, s)
  if (!is.na(why) || !is.finite(s) || s <= 0) s <- if (n > 1L) stats::sd(y) else NA
  if (!is.finite(s) || s <= 0) s <- 1
  list(sd = s, collapsed = why)
}

.noise_sd <- function(y) .noise_scale(y)$sd

# Why mad(diff(y)) / sqrt(2), `s`, cannot be the noise of y, or NA. Ties:
# the differences that are 0 pull it below half of what the other
# differences give; with continuous noise no difference is 0 and this never
# fires. Steps: the same estimate from points two apart is more than twice
# it, as where the level moves every few points; with independent noise
# the two agree, and segments of 5 points or more (whose steps touch few
# of the differences two apart) leave it below twice as a rule; 50 points are
# enough to tell from chance.
.noise_collapse <- function(y, s) {
  d <- diff(y)
  moved <- d[d != 0]
  if (length(moved) < length(d) && length(moved) > 1L &&
      s < stats::mad(moved) / sqrt(2) / 2)
    return("ties")
  if (length(y) >= 50L && s < stats::mad(diff(y, lag = 2L)) / sqrt(2) / 2)
    return("steps")
  NA_character_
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
