# segmenter(): a segmentation method and its parameter values, checked, as
# benchmarkSegmenters() runs it.

#' A segmentation method and its parameter values, for benchmarkSegmenters()
#'
#' Gives one method of a benchmark: a function that segments one sequence
#' for one parameter value, and the values to run it with. The built-in
#' methods are made by name.
#' ```r
#' jumps <- function(signal, parameter)   # a break at each jump above parameter
#'   signal$position[which(abs(diff(signal$signal)) > parameter)]
#' methods <- list(binseg = segmenter("binseg", parameters = c(1, 2, 4)),
#'                 jumps = segmenter(jumps, parameters = c(1, 2, 3)))
#' ```
#'
#' @section Built-in methods:
#' \describe{
#'   \item{`"binseg"`}{least-squares binary segmentation of the mean (as
#'     [binarySegmentation()]), the number of breaks chosen per sequence by
#'     the penalised cost `rss / sigma^2 + m * log(n) * k`, where `rss` is
#'     the residual sum of squares of the model with `k` breaks, `n` the
#'     number of data points and `sigma` the noise estimate
#'     `mad(diff(signal)) / sqrt(2)`, or the standard deviation of the
#'     signal where that estimate collapses: where it is 0; where ties
#'     (equal neighbours, as on flat stretches and signals that change in
#'     steps or are rounded) pull it below half of the same estimate over
#'     the differences that are not 0; or, on 50 data points or more, where
#'     it is below half of the estimate from points two apart,
#'     `mad(diff(signal, lag = 2)) / sqrt(2)` (a level that moves in steps
#'     every few points). A level that drifts (a trend, a random walk) also
#'     leaves neighbours closer than the noise a segment holds, but shifts
#'     the two estimates alike and is not caught: the difference estimate
#'     stays, and every parameter may overfit such a signal.
#'     The standard deviation holds the steps as well as the noise, so it
#'     penalises more; a least error at the lowest end of the grid on such
#'     signals is warned of as likely the collapse's doing.
#'     The parameter is the multiplier `m`; by default `c(0.5, 1, 2, 4, 8)`.
#'     The path is followed as far as any model can win: it stops once the
#'     penalty of one more break alone exceeds the least penalised cost
#'     found so far, so the choice is exact over all numbers of breaks.
#'     Needs no other package.}
#'   \item{`"DNAcopy"`}{circular binary segmentation, DNAcopy's `segment()`
#'     at its default `alpha`, with the probes at the positions of the
#'     signal. The parameter is `undo.SD` (splits are undone when the means
#'     of neighbouring segments differ by less than that many standard
#'     deviations); 0 undoes nothing. By default `c(0, 0.5, 1, 2, 3)`.
#'     DNAcopy tests its splits on random permutations: the runs are seeded
#'     (see [benchmarkSegmenters()]). Needs DNAcopy (Bioconductor; Debian:
#'     r-bioc-dnacopy).}
#'   \item{`"PELT"`}{changepoint's `cpt.mean()` with `method = "PELT"` on the
#'     signal divided by the noise estimate above, with the manual penalty
#'     `m * log(n)` per change. The parameter is `m`; by default
#'     `c(0.5, 1, 2, 4, 8)`. Needs changepoint (CRAN).}
#' }
#' A built-in method whose package is not installed is left out of a
#' benchmark with a message.
#'
#' @inheritSection seamLoss Positions
#'
#' @param fun A function of two arguments, `signal` and `parameter`, that
#'   segments one sequence, or the name of a built-in method: `"binseg"`,
#'   `"DNAcopy"` or `"PELT"` (see Built-in methods). `signal` is a data
#'   frame of the rows of one sequence, sorted by position, with the columns
#'   of the signal table but `sequence` (so at least `position` and
#'   `signal`) and row names 1 to `n`; `parameter` is one element of
#'   `parameters`. It returns the guessed breaks of that one model, as
#'   [asGuesses()] reads one model of one sequence: a vector of positions
#'   (bases, see Positions; `NULL` or `integer(0)` for
#'   none), a changepoint fit (`"cpt"`, or a `"cpt.range"` fit's selected
#'   model), whose indices are mapped to the positions of the signal's rows,
#'   a DNAcopy fit of the one sequence, or a data frame with a column
#'   `position`. To map indices of data points to bases yourself, return
#'   `signal$position[i]`.
#' @param parameters The parameter values to run `fun` with: a vector of
#'   distinct numbers, text or logical values. The default `NA` runs a
#'   method without parameters once per sequence (`fun` still gets
#'   `parameter = NA`). For a built-in method, `NULL` (the default there)
#'   takes its default grid; its values must be numbers of 0 or more (see
#'   Built-in methods), and any other is refused here, before any run.
#' @return A list of class `seamLossSegmenter` with `fun`, `parameters`,
#'   `package` (the package a built-in method needs, or `NULL`) and
#'   `builtin` (its name, or `NULL`).
#' @seealso [benchmarkSegmenters()], which runs them.
#' @export
#' @examples
#' segmenter("binseg")
#' segmenter("binseg", parameters = c(1, 2, 3))
#' # A method of one's own: the k largest jumps between neighbouring points.
#' jumps <- segmenter(function(signal, parameter) {
#'   d <- abs(diff(signal$signal))
#'   signal$position[sort(order(d, decreasing = TRUE)[seq_len(parameter)])]
#' }, parameters = 0:4)
#' jumps
segmenter <- function(fun, parameters = if (is.character(fun)) NULL else NA) {
  call <- sys.call()
  .segmenter(fun, parameters, "'fun'", call = call)
}

# Checks one method and returns it as a segmenter; `what` names it in the
# messages ("'fun'", or "method 'x' of 'methods'").
.segmenter <- function(fun, parameters, what, call) {
  builtin <- NULL
  package <- NULL
  if (is.character(fun)) {
    if (length(fun) != 1L || is.na(fun) || !fun %in% names(.builtin_methods))
      .abort("%s must be a function of (signal, parameter) or the name of a built-in method, one of %s; not %s",
             what, .quote_list(names(.builtin_methods)),
             if (length(fun) == 1L && !is.na(fun)) sprintf("'%s'", fun)
             else .what_value(fun), call = call)
    b <- .builtin_methods[[fun]]
    builtin <- fun
    package <- b$package
    if (is.null(parameters)) parameters <- b$parameters
    fun <- b$fun
  } else if (!is.function(fun)) {
    .abort("%s must be a function of (signal, parameter) or the name of a built-in method, not %s",
           what, .describe(fun), call = call)
  } else {
    f <- names(formals(args(fun)))
    if (length(f) < 2L && !"..." %in% f)
      .abort("%s must take two arguments, the signal of one sequence and one parameter value; it takes %s",
             what, if (length(f)) paste0("only ", .quote_list(f)) else "none", call = call)
  }
  if (is.factor(parameters)) parameters <- as.character(parameters)
  if (is.null(parameters) || !is.atomic(parameters) || is.object(parameters) ||
      !(is.numeric(parameters) || is.character(parameters) || is.logical(parameters)))
    .abort("the parameters of %s must be a vector of numbers, text or logical values, not %s",
           what, .describe(parameters), call = call)
  if (!length(parameters))
    .abort("the parameters of %s are empty; give at least one value (NA for a method without parameters)",
           what, call = call)
  if (anyNA(parameters) && length(parameters) > 1L)
    .abort("the parameters of %s hold NA among other values; NA stands alone, for a method without parameters",
           what, call = call)
  if (is.double(parameters) && any(is.nan(parameters) | is.infinite(parameters)))
    .abort("the parameters of %s must be finite numbers", what, call = call)
  dup <- anyDuplicated(parameters)
  if (dup)
    .abort("the parameters of %s hold the value %s twice; give each value once",
           what, .id_text(parameters[dup]), call = call)
  if (!is.null(builtin)) .builtin_parameters(parameters, builtin, what, call)
  structure(list(fun = fun, parameters = unname(parameters), package = package,
                 builtin = builtin), class = "seamLossSegmenter")
}

# The parameters of a built-in method, refused here rather than in every
# run: each takes numbers of 0 or more.
.builtin_parameters <- function(parameters, builtin, what, call) {
  bad <- if (!is.numeric(parameters)) 1L else which(is.na(parameters) | parameters < 0)
  if (length(bad)) {
    v <- parameters[bad[1L]]
    .abort("the parameters of %s, the built-in method \"%s\", are %s, numbers of 0 or more; not %s",
           what, builtin, .builtin_methods[[builtin]]$takes,
           if (is.character(v)) sprintf("\"%s\"", v) else .id_text(v), call = call)
  }
}

#' @rdname segmenter
#' @param x A segmenter.
#' @param ... Ignored.
#' @export
print.seamLossSegmenter <- function(x, ...) {
  what <- if (is.null(x$builtin)) "a segmentation method of one's own"
          else sprintf("the built-in method \"%s\"%s", x$builtin,
                       if (is.null(x$package)) "" else sprintf(" (needs %s)", x$package))
  cat(sprintf("seamLoss segmenter: %s, %d parameter value%s: %s\n", what,
              length(x$parameters), if (length(x$parameters) == 1L) "" else "s",
              paste(.id_text(x$parameters), collapse = ", ")))
  invisible(x)
}
