# Region detection rates of score tables: the breaks detected, precision,
# recall and F1 of region detections, from the counts that every score
# table holds. The F1 is named region.f1, apart from the F1 with a margin
# of marginScores(); the tables it gives still answer to the old name f1,
# with a deprecation warning.

#' Precision, recall and F1 of region detections beside the error
#'
#' Gives a score table with the rates that follow from the metric's matching
#' of guesses to breaks added: how many true breaks are detected, and the
#' precision, recall and F1 of the guesses. They are companions of the total
#' error, not another error: they count *region detections* (a guess
#' anywhere in a break's region detects it, however far off) and ignore
#' imprecision. They are not the F1 with a margin that change-point
#' benchmarks publish, which [marginScores()] gives: on TCPD's `businv`
#' (breaks 119, 203, 213 of 300; guesses 171 and 248) the region F1 is 0.8
#' and the F1 with margin 5 is 0.37, the guesses lying 32 and 35 bases off.
#' ```r
#' detectionRates(seamLossDataset(breaks, guesses, last.base))$by.model
#' ```
#'
#' Each true break owns a region, and is detected when its region holds at
#' least one guess; one guess in a region is its detection (the nearest, as
#' [guessDetails()] names it), and any
#' further guess in the same region (a false positive) or a guess in no
#' region (unidentified) detects nothing. So
#' \itemize{
#'   \item `detected = n.breaks - false.negative`;
#'   \item `precision = detected / n.guesses`, the share of guesses that
#'     detect a break, and 1 when there are no guesses (none is wrong);
#'   \item `recall = detected / n.breaks`, the share of breaks detected, and
#'     1 when there are no breaks (none is missed);
#'   \item `region.f1 = 2 * detected / (n.guesses + n.breaks)`, the
#'     harmonic mean of precision and recall, and 1 when there are neither
#'     guesses nor breaks.
#' }
#' The column `region.f1` was called `f1` before: `x$f1`, `x[["f1"]]` and
#' the name `"f1"` among the columns of `x[, j]` or `x[j]` on a table that
#' `detectionRates()` gives still return it, with a warning of class
#' `seamLoss_deprecated`; write `region.f1`.
#' On a table of sums (`by.model`, the rows of [penaltyError()]) the rates
#' are those of the summed counts, pooled over the sequences, not means of
#' each sequence's rates.
#'
#' With several annotators (a result with `by.annotator`, see
#' [seamLossDataset()]), `by.annotator` gets each annotator's rates, and the
#' other tables, whose counts are means over each sequence's annotators, get
#' the rates of those mean counts: `detected` is the mean number of breaks
#' detected (a double where some mean is no whole number, held within 0 to
#' `n.guesses`), and `recall` its share
#' of the mean number of breaks.
#'
#' @param scores A data frame with columns `n.breaks`, `n.guesses` and
#'   `false.negative` (whole numbers, as every score table of the package
#'   has them: [seamLossModels()], the tables of [seamLossDataset()],
#'   [penaltyError()]), or a list of such data frames, such as the result of
#'   [seamLossDataset()], or a result of [benchmarkSegmenters()], whose
#'   `scores`, `by.parameter` and `best` get the rates. A run that failed (a row with an `error`, or of
#'   `by.parameter` with `n.sequences` 0) has no scores, and its rates are
#'   `NA`.
#' @return `scores` with the columns `detected`, `precision`, `recall` and
#'   `region.f1` added at the end (replaced, if it had them), and the class
#'   `seamLossRates` before its own (which answers to the old name `f1`); a
#'   list has each data frame in it so extended.
#' @export
#' @examples
#' scores <- seamLossModels(breaks = c(48, 125), last.base = 200,
#'                          guesses = list(NULL, 50, c(50, 120), c(50, 60, 120), 180))
#' detectionRates(scores)
#' p <- simulatedProfiles
#' ds <- seamLossDataset(p$breaks, binarySegmentation(p$signal, 4), p$last.base)
#' detectionRates(ds)$by.model
detectionRates <- function(scores) {
  call <- sys.call()
  if (is.data.frame(scores)) return(.add_rates(scores, "'scores'", call))
  # Beside a table of annotators, the counts of the others are their means.
  means <- is.list(scores) && is.data.frame(scores[["by.annotator"]])
  if (inherits(scores, "seamLossBenchmark")) {
    for (j in intersect(c("scores", "by.parameter", "best", "by.annotator"), names(scores)))
      scores[[j]] <- .add_rates(scores[[j]], sprintf("'scores' element '%s'", j), call,
                                whole = !means || j == "by.annotator")
    return(scores)
  }
  if (!is.list(scores) || !length(scores))
    .abort("'scores' must be a data frame of scores, or a list of them such as the result of seamLossDataset()", call = call)
  for (i in seq_along(scores)) {
    if (!is.data.frame(scores[[i]]))
      .abort("'scores' element %s is not a data frame; give a score table or a list of them",
             .element_name(scores, i), call = call)
    scores[[i]] <- .add_rates(scores[[i]], sprintf("'scores' element %s",
                                                   .element_name(scores, i)), call,
                              whole = !means || identical(names(scores)[i], "by.annotator"))
  }
  scores
}

.element_name <- function(x, i) {
  nm <- names(x)[i]
  if (is.null(nm) || is.na(nm) || !nzchar(nm)) as.character(i) else sprintf("'%s'", nm)
}

.add_rates <- function(df, what, call, whole = TRUE) {
  .need_columns(df, substring(what, 2L, nchar(what) - 1L),
                c("n.breaks", "n.guesses", "false.negative"), call = call)
  # The failed runs of a benchmark have no scores: their rates are NA.
  failed <- if (is.character(df[["error"]])) !is.na(df[["error"]])
            else if (is.numeric(df[["n.sequences"]])) df[["n.sequences"]] %in% 0
            else logical(nrow(df))
  get <- function(j) {
    v <- df[[j]]
    if (!is.numeric(v) || is.object(v) || anyNA(v[!failed]) ||
        any(!is.finite(v[!failed]) | v[!failed] < 0 |
            (whole & v[!failed] != trunc(v[!failed]))))
      .abort(if (whole) "%s column '%s' must hold whole numbers of 0 or more%s%s"
             else "%s column '%s' must hold finite numbers of 0 or more%s%s", what, j,
             if (any(failed)) " where the run did not fail" else "",
             # Fractions alone are what a table of means over annotators holds.
             if (whole && is.numeric(v) && !is.object(v) && !anyNA(v[!failed]) &&
                 all(is.finite(v[!failed]) & v[!failed] >= 0))
               "; fractions such as these are means over several annotators: give detectionRates() the whole result (with its 'by.annotator'), which rates those means"
             else "", call = call)
    v <- as.double(v)
    v[failed] <- NA
    v
  }
  b <- get("n.breaks")
  g <- get("n.guesses")
  fn <- get("false.negative")
  detected <- b - fn
  # Means of counts may fall an ulp outside what their terms allow.
  if (!whole) {
    frac <- which(detected != trunc(detected))
    detected[frac] <- pmin(pmax(detected[frac], 0), g[frac])
  }
  bad <- which(!failed & (detected < 0 | detected > g))
  if (length(bad))
    .abort("%s row %d has %s false negatives for %s breaks and %s guesses; a score table has at most one false negative per break and at least one guess per detected break",
           what, bad[1L], format(fn[bad[1L]]), format(b[bad[1L]]), format(g[bad[1L]]), call = call)
  df$detected <- if (all(detected <= .Machine$integer.max & detected == trunc(detected), na.rm = TRUE))
                   as.integer(detected)
                 else detected
  df$precision <- ifelse(g > 0, detected / g, 1)
  df$recall <- ifelse(b > 0, detected / b, 1)
  df$region.f1 <- ifelse(g + b > 0, 2 * detected / (g + b), 1)
  if (!inherits(df, "seamLossRates")) class(df) <- c("seamLossRates", class(df))
  df
}

# The old name of region.f1, on the tables detectionRates() gives: it still
# reads the column, with a warning that names the new one.
.deprecated_f1 <- function(x, name) {
  is.character(name) && length(name) == 1L && identical(name, "f1") &&
    !"f1" %in% names(x) && "region.f1" %in% names(x)
}

.warn_f1 <- function()
  .warn("the column 'f1' of detectionRates() is now 'region.f1' (the F1 of region detections, not the F1 with a margin of marginScores()); 'f1' is deprecated: write 'region.f1'",
        class = c("seamLoss_deprecated", "deprecatedWarning"))

#' @export
`$.seamLossRates` <- function(x, name) {
  if (.deprecated_f1(x, name)) {
    .warn_f1()
    return(.subset2(x, "region.f1"))
  }
  NextMethod()
}

# A part of such a table without the column region.f1 has no old name to
# answer to, and is a table of its own class again. Columns asked for by
# the old name (x[, "f1"], x["f1"]) are region.f1, with the warning:
# NextMethod() passes on the names as changed here.
#' @export
`[.seamLossRates` <- function(x, i, j, ..., drop) {
  if (!"f1" %in% names(x) && "region.f1" %in% names(x)) {
    if (!missing(j)) {
      if (is.character(j) && length(old <- which(j == "f1"))) {
        .warn_f1()
        j[old] <- "region.f1"
      }
    } else if (nargs() == 2L && !missing(i) && is.character(i) && length(old <- which(i == "f1"))) {
      .warn_f1()
      i[old] <- "region.f1"
    }
  }
  out <- NextMethod()
  if (is.data.frame(out) && !"region.f1" %in% names(out))
    class(out) <- setdiff(class(out), "seamLossRates")
  out
}

#' @export
`[[.seamLossRates` <- function(x, i, ...) {
  if (!...length() && .deprecated_f1(x, i)) {
    .warn_f1()
    return(.subset2(x, "region.f1"))
  }
  NextMethod()
}

# The columns that detectionRates() adds (the score columns are in
# utils-columns.R).
.rate_columns <- c("detected", "precision", "recall", "region.f1")
