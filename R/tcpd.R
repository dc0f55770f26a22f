# Reading the Turing change-point dataset (TCPD) and its benchmark's result
# files into the package's tables. TCPD writes 0-based indices: a location
# t says that a new segment starts at index t, i.e. after base t, which is
# the break at position t. Location 0 is the start of the series, no break.

#' Read TCPD series, their annotations and the benchmark's results
#'
#' `readTCPD()` reads series of the Turing change-point dataset (TCPD; van
#' den Burg and Williams, 2020) as the dataset ships them, and the
#' annotations of its five annotators per series, into the tables that
#' [seamLossDataset()], [marginScores()] and [benchmarkSegmenters()] take.
#' `readTCPDResults()` reads the result files of the dataset's benchmark
#' into a guess table.
#' ```r
#' tcpd <- readTCPD("TCPD")     # a checkout: datasets/<name>/<name>.json
#' marginScores(tcpd$breaks, guesses, tcpd$last.base)
#' ```
#'
#' @section Index conventions:
#' TCPD, its benchmark and Python's tools count from 0. A TCPD location `t`
#' says that a new segment starts at index `t` (0-based): it is the break
#' at position `t`, which ends a segment at base `t` (bases count from 1).
#' Location 0 is the start of the series, not a break, and is dropped with
#' a message. Values are read at position `index + 1`: the first value is
#' at base 1, the last at base `n_obs`, and `last.base` is `n_obs`.
#'
#' The benchmark's result files hold `cplocations`, read by the same rule.
#' Its changepoint wrapper wrote changepoint's change points as
#' `cpts - 1`, so that a break changepoint puts at position `p` (the last
#' base of a segment) is read at `p - 1`; the published scores were
#' computed on the values as written, which is what reproduces them. Run
#' under changepoint 2.3 or later, whose `cpts()` end with the series'
#' length, that wrapper also wrote the series' last index `n_obs - 1`: a
#' valid position, which would be scored silently as a break before the
#' last base. `readTCPDResults()` drops the location `n_obs - 1` with a
#' message, as it drops 0; a location of `n_obs` (a list ending in the
#' length, as ruptures writes them) is dropped alike.
#'
#' @section Failed runs:
#' The benchmark writes a result file for a run that failed or timed out
#' too, with a `status` other than `"SUCCESS"` and `cplocations` null.
#' `readTCPDResults()` skips such a file (a `status` that is not
#' `"SUCCESS"`, or `cplocations` or `result` written as null), with one
#' warning of class `seamLoss_tcpd_failed_runs` that names the files (its
#' field `files` holds them), so that nothing of a folder is lost and
#' nothing is scored silently: the run's (sequence, model) pair is missing
#' from the guess table, and the `missing` argument of [seamLossDataset()]
#' says what becomes of it (a warning, by default).
#'
#' @section The shipped sample:
#' The package ships three TCPD series whose licences allow it, laid out
#' as a checkout under `system.file("extdata", "tcpd", package =
#' "seamLoss")`, with their annotations, READMEs and licences; see
#' [tcpdSample], which holds them as read.
#'
#' @param path A series' JSON file, or a folder: a TCPD checkout (its
#'   `datasets/<name>/<name>.json` files are read) or a folder of series'
#'   JSON files (read recursively; `annotations.json` is not a series).
#' @param annotations The annotations file (`annotations.json`: series ->
#'   annotator id -> 0-based locations). `NULL` looks for `annotations.json`
#'   in the folder of `path` and up to two folders above it (the top of a
#'   checkout); `FALSE` reads no annotations.
#' @return `readTCPD()`: a list of
#'   \describe{
#'     \item{signal}{`sequence` (the series' `name`), `position` (1 to
#'       `n_obs`) and `signal` (`NA` where the file has `null`); for a series
#'       of several dimensions a column `dimension` (1 to `n_dim`) too, one
#'       row per position and dimension. Univariate methods refuse a table
#'       with more than one dimension: give them the rows of one.}
#'     \item{breaks}{`sequence`, `annotator` (the annotator's id, as text)
#'       and `position`; a row with position `NA` for an annotator who
#'       marked no break. `NULL` without annotations.}
#'     \item{last.base}{`sequence` and `last.base` (`n_obs`).}
#'     \item{series}{`sequence`, `longname`, `n_obs`, `n_dim` and `file`.}
#'   }
#' @references van den Burg, G. J. J. and Williams, C. K. I. (2020). An
#'   evaluation of change point detection algorithms. arXiv:2003.06222.
#' @seealso [marginScores()], [seamLossDataset()], [tcpdSample].
#' @export
#' @examples
#' tcpd <- readTCPD(system.file("extdata", "tcpd", package = "seamLoss"))
#' tcpd$series
#' head(tcpd$breaks)
#' nile <- tcpd$signal[tcpd$signal$sequence == "nile", ]
#' guesses <- binarySegmentation(nile, max.breaks = 2)
#' marginScores(tcpd$breaks[tcpd$breaks$sequence == "nile", ], guesses,
#'              tcpd$last.base[tcpd$last.base$sequence == "nile", ])
readTCPD <- function(path, annotations = NULL) {
  call <- sys.call()
  .need_json(call)
  files <- .tcpd_files(path, call)
  read <- lapply(files, .tcpd_series, call = call)
  names <- vapply(read, `[[`, "", "name")
  dup <- anyDuplicated(names)
  if (dup)
    .abort("the files '%s' and '%s' both hold the series '%s': read one of them",
           files[match(names[dup], names)], files[dup], names[dup], call = call)
  multi <- any(vapply(read, function(r) r$n_dim > 1L, NA))
  signal <- do.call(rbind, lapply(read, function(r) {
    d <- data.frame(sequence = rep.int(r$name, r$n_obs * r$n_dim),
                    position = rep.int(seq_len(r$n_obs), r$n_dim),
                    signal = unlist(r$values, use.names = FALSE), stringsAsFactors = FALSE)
    if (multi) d$dimension <- rep(seq_len(r$n_dim), each = r$n_obs)
    d
  }))
  last.base <- data.frame(sequence = names, last.base = vapply(read, `[[`, 1L, "n_obs"),
                          stringsAsFactors = FALSE)
  series <- data.frame(sequence = names, longname = vapply(read, `[[`, "", "longname"),
                       n_obs = last.base$last.base, n_dim = vapply(read, `[[`, 1L, "n_dim"),
                       file = files, stringsAsFactors = FALSE)
  ann.file <- .tcpd_annotations_file(path, annotations, call)
  breaks <- if (is.null(ann.file)) NULL
            else .tcpd_breaks(ann.file, names, last.base$last.base, call)
  rownames(signal) <- NULL
  list(signal = signal, breaks = breaks, last.base = last.base, series = series)
}

#' @rdname readTCPD
#' @param last.base The last base of every series the results are of (a
#'   table or a named vector, as [seamLossDataset()] takes it; the
#'   `last.base` of `readTCPD()`), for the rule of the last index.
#' @param method The name of the method, for the `method` column; `NULL`
#'   takes each file's `method` field, or else the name of the folder the
#'   file is in.
#' @return `readTCPDResults()`: a guess table with columns `sequence` (the
#'   file's `dataset` field), `method`, `parameter` (the file's
#'   `parameters` written as `name=value` pairs, or the file's name without them),
#'   `position` (`NA` for a run that found no change point) and `file`, one
#'   row per change point, ready for [seamLossDataset()] and
#'   [marginScores()] with `model = c("method", "parameter")`. A failed run
#'   has no row (see the section on failed runs).
#' @export
#' @examples
#'
#' # A result file of the benchmark, as its changepoint wrapper wrote one
#' # under changepoint 2.3 (ending with the last index, 99):
#' f <- tempfile(fileext = ".json")
#' writeLines('{"dataset": "nile", "method": "binseg", "parameters": {"penalty": "MBIC"},
#'   "status": "SUCCESS", "result": {"cplocations": [0, 27, 99]}}', f)
#' readTCPDResults(f, tcpd$last.base)
readTCPDResults <- function(path, last.base, method = NULL) {
  call <- sys.call()
  .need_json(call)
  if (base::missing(last.base))
    .abort("'last.base' is missing: give the last base of every series (readTCPD()$last.base), which the rule of the last index needs",
           call = call)
  seqs <- .last_base_table(last.base, call = call)
  if (!is.null(method) && (!is.character(method) || length(method) != 1L || is.na(method)))
    .abort("'method' must be one name, or NULL to take it from the files", call = call)
  files <- .json_files(path, "path", call)
  failed <- character()
  rows <- lapply(files, function(f) {
    x <- .read_json(f, call)
    why <- .tcpd_no_result(x)
    if (!is.null(why)) {
      name <- if (is.character(x$dataset) && length(x$dataset) == 1L) x$dataset else NA
      failed <<- c(failed, sprintf("'%s' (%s%s)", f,
                                   if (is.na(name)) "" else sprintf("series '%s', ", name), why))
      return(NULL)
    }
    res <- if (is.list(x$result) && !is.null(x$result$cplocations)) x$result else x
    if (is.null(res$cplocations))
      .abort("the result file '%s' has no field 'cplocations' (nor 'result.cplocations'): give a result file of the benchmark",
             f, call = call)
    name <- x$dataset
    if (!is.character(name) || length(name) != 1L || is.na(name))
      .abort("the result file '%s' has no text field 'dataset' naming its series", f, call = call)
    s <- match(.sequence_key(name, "'dataset'", call), seqs$key)
    if (is.na(s))
      .abort("the result file '%s' is of series '%s', which has no last base in 'last.base'",
             f, name, call = call)
    n <- .user_last_base(seqs, s)
    loc <- .json_locations(res$cplocations, sprintf("the result file '%s' field 'cplocations'", f),
                           n, call, end.ok = TRUE)
    drop <- loc %in% c(0, n - 1, n)
    if (any(drop))
      .inform("the result file '%s' (series '%s') has the location%s %s: the start (0), the last index (n_obs - 1 = %d, which changepoint 2.3 and later add) and the length (%d) are no change points, and are dropped",
              f, name, if (sum(drop) > 1L) "s" else "", paste(loc[drop], collapse = ", "),
              n - 1L, n, class = "seamLoss_tcpd_dropped", call = call)
    loc <- sort(unique(loc[!drop]))
    m <- if (!is.null(method)) method
         else if (is.character(x$method) && length(x$method) == 1L) x$method
         else basename(dirname(f))
    par <- .tcpd_parameters(x$parameters, f)
    data.frame(sequence = name, method = m, parameter = par,
               position = if (length(loc)) as.integer(loc) else NA_integer_, file = f,
               stringsAsFactors = FALSE)
  })
  if (length(failed))
    .warn("%d result file%s of a run that failed or wrote no result, skipped: %s. Their (sequence, model) pairs are missing from the guesses; seamLossDataset()'s 'missing' says what becomes of them",
          length(failed), if (length(failed) > 1L) "s" else "", paste(failed, collapse = ", "),
          class = "seamLoss_tcpd_failed_runs", call = call,
          fields = list(files = files[vapply(rows, is.null, NA)]))
  rows <- rows[!vapply(rows, is.null, NA)]
  out <- if (length(rows)) do.call(rbind, rows)
         else data.frame(sequence = character(), method = character(), parameter = character(),
                         position = integer(), file = character(), stringsAsFactors = FALSE)
  rownames(out) <- NULL
  out
}

# Why a result file holds no result, or NULL when it holds one: a status
# other than SUCCESS, or 'cplocations' (or 'result') written as null, as
# the benchmark writes the file of a run that failed or timed out.
.tcpd_no_result <- function(x) {
  if (!is.list(x) || is.null(names(x))) return(NULL)
  st <- x$status
  if (is.character(st) && length(st) == 1L && !is.na(st) && st != "SUCCESS")
    return(sprintf("status '%s'", st))
  res <- x$result
  if (is.list(res) && !is.null(names(res)) && "cplocations" %in% names(res) &&
      is.null(res$cplocations) && is.null(x$cplocations))
    return("'result.cplocations' null")
  if ("cplocations" %in% names(x) && is.null(x$cplocations) &&
      !(is.list(res) && !is.null(res$cplocations)))
    return("'cplocations' null")
  if ("result" %in% names(x) && is.null(res) && is.null(x$cplocations))
    return("'result' null")
  NULL
}

#' Three TCPD series with their annotations
#'
#' A small sample of the Turing change-point dataset (TCPD), the series
#' whose licences allow them to ship with the package, as [readTCPD()]
#' reads them from the files under `system.file("extdata", "tcpd", package
#' = "seamLoss")` (laid out as a TCPD checkout, with the series' READMEs
#' and licences), for examples, tests and an offline run.
#' \describe{
#'   \item{nile}{The volume of the Nile at Aswan, 1871-1970 (100
#'     observations). From R's `datasets` package (`Nile`), which is part of
#'     R and licensed under the GNU General Public License version 2; the
#'     file is GPL-2 as well (its README and LICENSE are shipped with it).}
#'   \item{seatbelts}{UK drivers killed or seriously injured, 1969-1984 (192
#'     months). From R's `datasets` package (`UKDriverDeaths`), GPL-2 as
#'     above.}
#'   \item{well_log}{The well-log data of O Ruanaidh and Fitzgerald (1996),
#'     every sixth observation (675), from the bocpdms repository, under the
#'     MIT licence.}
#' }
#' The annotations (`annotations.json`, five annotators per series,
#' 0-based) are TCPD's, under its MIT licence (`LICENSE` at the top of the
#' sample).
#'
#' @format The list that [readTCPD()] returns: `signal` (967 rows),
#'   `breaks` (the annotators' breaks, with `annotator`), `last.base` and
#'   `series`.
#' @source van den Burg, G. J. J. and Williams, C. K. I. (2020). An
#'   evaluation of change point detection algorithms. arXiv:2003.06222;
#'   the TCPD repository on GitHub, alan-turing-institute/TCPD.
#'   The script that made this object is `data-raw/tcpd_sample.R`.
#' @examples
#' tcpdSample$series
#' table(tcpdSample$breaks$sequence, tcpdSample$breaks$annotator)
#' @docType data
#' @name tcpdSample
#' @usage tcpdSample
#' @keywords datasets
NULL

.need_json <- function(call) {
  if (!requireNamespace("jsonlite", quietly = TRUE))
    .abort("reading TCPD's JSON files needs the package jsonlite: install it with install.packages(\"jsonlite\")",
           call = call)
}

.read_json <- function(f, call) {
  tryCatch(jsonlite::fromJSON(f, simplifyVector = FALSE),
           error = function(e) .abort("the file '%s' is not valid JSON: %s", f,
                                      conditionMessage(e), call = call))
}

# The JSON files of `path`: the file itself, or those of a folder.
.json_files <- function(path, arg, call) {
  if (!is.character(path) || length(path) != 1L || is.na(path))
    .abort("'%s' must be one file or folder name", arg, call = call)
  if (dir.exists(path)) {
    files <- sort(list.files(path, pattern = "\\.json$", recursive = TRUE, full.names = TRUE))
    files <- files[basename(files) != "annotations.json"]
    if (!length(files)) .abort("the folder '%s' holds no JSON file", path, call = call)
    return(files)
  }
  if (!file.exists(path)) .abort("'%s' names no file or folder: '%s'", arg, path, call = call)
  path
}

# The series' files of a checkout (datasets/<name>/<name>.json), or of a
# folder of them, or the file given.
.tcpd_files <- function(path, call) {
  if (is.character(path) && length(path) == 1L && !is.na(path) &&
      dir.exists(file.path(path, "datasets"))) {
    d <- list.dirs(file.path(path, "datasets"), recursive = FALSE)
    f <- file.path(d, paste0(basename(d), ".json"))
    f <- sort(f[file.exists(f)])
    if (!length(f))
      .abort("the checkout '%s' holds no datasets/<name>/<name>.json file", path, call = call)
    return(f)
  }
  .json_files(path, "path", call)
}

# One series' file, its fields checked: name, n_obs, n_dim (if given, the
# number of series), series[].raw (n_obs numbers or null each).
.tcpd_series <- function(f, call) {
  x <- .read_json(f, call)
  bad <- function(field, what)
    .abort("the TCPD file '%s' %s field '%s'%s", f,
           if (is.null(what)) "has no" else "has a malformed", field,
           if (is.null(what)) ": a series' file has 'name', 'n_obs', 'n_dim' and 'series'"
           else paste0(": ", what), call = call)
  if (!is.list(x) || is.null(names(x))) bad("name", NULL)
  if (is.null(x$name)) bad("name", NULL)
  if (!is.character(x$name) || length(x$name) != 1L || !nzchar(x$name))
    bad("name", "it must be one text")
  if (is.null(x$n_obs)) bad("n_obs", NULL)
  n <- x$n_obs
  if (!is.numeric(n) || length(n) != 1L || n < 1 || n != trunc(n) || n > .int_max)
    bad("n_obs", "it must be a whole number of 1 or more")
  if (is.null(x$series)) bad("series", NULL)
  if (!is.list(x$series) || !length(x$series) || !is.null(names(x$series)))
    bad("series", "it must be a list of one or more series")
  d <- length(x$series)
  if (!is.null(x$n_dim) && !identical(as.double(x$n_dim), as.double(d)))
    bad("n_dim", sprintf("it is %s, but 'series' holds %d", format(x$n_dim), d))
  values <- lapply(seq_len(d), function(j) {
    raw <- x$series[[j]]$raw
    field <- sprintf("series[%d].raw", j)
    if (is.null(raw)) bad(field, NULL)
    if (!is.list(raw) || length(raw) != n)
      bad(field, sprintf("it must hold n_obs = %d values, not %d", as.integer(n), length(raw)))
    ok <- vapply(raw, function(v) is.null(v) || (is.numeric(v) && length(v) == 1L), NA)
    if (!all(ok))
      bad(field, sprintf("value %d is not a number or null", which(!ok)[1L]))
    vapply(raw, function(v) if (is.null(v)) NA_real_ else as.double(v), 0)
  })
  long <- if (is.character(x$longname) && length(x$longname) == 1L) x$longname else NA_character_
  list(name = x$name, longname = long, n_obs = as.integer(n), n_dim = d, values = values)
}

# The annotations file to read: the one given, none (FALSE), or
# annotations.json beside `path` or up to two folders above it.
.tcpd_annotations_file <- function(path, annotations, call) {
  if (isFALSE(annotations)) return(NULL)
  if (!is.null(annotations)) {
    if (!is.character(annotations) || length(annotations) != 1L || is.na(annotations) ||
        !file.exists(annotations) || dir.exists(annotations))
      .abort("'annotations' must name TCPD's annotations file (annotations.json), or be NULL to look for it beside 'path', or FALSE",
             call = call)
    return(annotations)
  }
  dir <- if (dir.exists(path)) path else dirname(path)
  for (k in 0:2) {
    f <- file.path(dir, "annotations.json")
    if (file.exists(f)) return(f)
    dir <- dirname(dir)
  }
  .inform("no annotations.json beside '%s' nor up to two folders above it: the breaks are not read; give 'annotations'",
          path, class = "seamLoss_tcpd_no_annotations", call = call)
  NULL
}

# 0-based locations of a JSON list, checked: whole numbers from 0 to n - 1
# (to n where end.ok).
.json_locations <- function(x, what, n, call, end.ok = FALSE) {
  if (is.list(x)) {
    ok <- vapply(x, function(v) is.numeric(v) && length(v) == 1L, NA)
    if (!all(ok))
      .abort("%s must hold 0-based indices, but value %d is not a number", what,
             which(!ok)[1L], call = call)
    x <- vapply(x, as.double, 0)
  }
  if (!is.numeric(x)) .abort("%s must hold 0-based indices", what, call = call)
  top <- if (end.ok) n else n - 1
  bad <- which(is.na(x) | x != trunc(x) | x < 0 | x > top)
  if (length(bad))
    .abort("%s has %s, which is no 0-based index of a series of %d observations (0 to %d)",
           what, format(x[bad[1L]]), n, as.integer(top), call = call)
  as.double(x)
}

# The breaks of the series `names` (of n_obs `n`) from the annotations file.
.tcpd_breaks <- function(f, names, n, call) {
  a <- .read_json(f, call)
  if (!is.list(a) || (length(a) && is.null(names(a))))
    .abort("the annotations file '%s' must be an object: series -> annotator id -> 0-based locations",
           f, call = call)
  starts <- character()
  rows <- lapply(seq_along(names), function(i) {
    s <- names[i]
    one <- a[[s]]
    if (is.null(one))
      .abort("the annotations file '%s' has no annotations of the series '%s': give the annotations of every series read, or annotations = FALSE",
             f, s, call = call)
    if (!is.list(one) || (length(one) && is.null(names(one))))
      .abort("the annotations file '%s' field '%s' must be an object: annotator id -> 0-based locations",
             f, s, call = call)
    if (!length(one))
      .abort("the annotations file '%s' has no annotator for the series '%s'", f, s, call = call)
    do.call(rbind, lapply(names(one), function(k) {
      loc <- .json_locations(one[[k]], sprintf("the annotations file '%s' field '%s.%s'", f, s, k),
                             n[i], call)
      if (any(loc == 0)) starts <<- c(starts, sprintf("'%s' by annotator %s", s, k))
      loc <- sort(unique(loc[loc != 0]))
      data.frame(sequence = s, annotator = k,
                 position = if (length(loc)) as.integer(loc) else NA_integer_,
                 stringsAsFactors = FALSE)
    }))
  })
  if (length(starts))
    .inform("location 0 (the start of the series, no break) is dropped from %s", 
            paste(starts, collapse = ", "), class = "seamLoss_tcpd_dropped", call = call)
  out <- do.call(rbind, rows)
  rownames(out) <- NULL
  out
}

# A result file's parameters as one text: name=value pairs in the file's
# order, or the file's name where it has none.
.tcpd_parameters <- function(p, f) {
  if (!is.list(p) || !length(p) || is.null(names(p)))
    return(sub("\\.json$", "", basename(f)))
  val <- vapply(p, function(v) {
    if (is.null(v)) "null" else paste(format(unlist(v), scientific = FALSE, trim = TRUE),
                                      collapse = ",")
  }, "")
  paste0(names(p), "=", val, collapse = ";")
}
