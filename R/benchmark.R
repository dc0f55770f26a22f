#' Benchmark segmentation methods over a data set, in parallel
#'
#' Gives the error of every method, at each of its parameter values, on
#' every sequence of a data set, each method at its least-error parameter,
#' and the run times. The methods run through the future framework under
#' whatever [future::plan()] is set (sequentially by default); the package
#' never sets a plan itself.
#' ```r
#' p <- simulatedProfiles
#' b <- benchmarkSegmenters(p$signal, p$breaks, p$last.base)
#' b$best
#' ```
#'
#' @section Failures:
#' A run that stops with an error, or returns what is not one model of
#' guesses for its sequence, is recorded as failed: its row in `scores`
#' holds the message in `error` and `NA` scores, and the sums leave it out
#' and count it in `n.failed`. Nothing else stops. Runs stopped at the
#' time limit, runs that leave a sink wrong and the runs of a future whose
#' worker or job died are recorded so too (see Lost workers and time
#' limits). "When a run fails" in `vignette("running-benchmarks",
#' package = "seamLoss")` has the rules.
#'
#' @section Least error at an end of the grid:
#' A least error at either end of a method's grid says nothing of the values
#' beyond it: the error may go on falling. So when an end of a method's
#' numeric grid reaches its least total (the value reported in `best`, or
#' one that ties with it), `benchmarkSegmenters()` warns once, with a
#' warning of class `seamLoss_grid_edge` that names each such method, the
#' value and the direction in which to extend the grid (the ends as the
#' field `edges`); the result lists them in `grid.edge`, and `print()`,
#' `summary()` and `plot(x, "parameters")` mark them. The ends are those of
#' the values the method is ranked on (see `best`). Not reported: grids
#' that are not numeric or hold one value, a least total of 0 (which no
#' value can beat), and the lowest end of a built-in method's grid when it
#' is 0, the lowest value the method takes.
#' For the built-in binseg and PELT, whose penalty is scaled by a noise
#' estimate, a lowest end reached where that estimate collapsed on some
#' sequences (and the signal's standard deviation stood in for it; see
#' [segmenter()]) is named in the warning as the likely cause, and the
#' warning's field `collapsed` counts those sequences for each end.
#'
#' @section Random numbers and reproducibility:
#' Every run (one sequence, one parameter value) starts from a random-number
#' stream of its own, drawn from `seed`, so the results are the same, bit
#' for bit but for the `seconds` column, under every plan and number of
#' workers, and the session's own random-number state is left as it was.
#' "Random numbers and reproducibility" in `vignette("running-benchmarks")`
#' says which stream
#' each run gets.
#'
#' @section Parallel runs and progress:
#' With the package future installed, the tasks (one method on one
#' sequence, over all its parameter values) go out as futures under the
#' current plan, a chunk of tasks in each: by default one chunk per worker
#' ([future::nbrOfWorkers()]), and under a batch scheduler (a plan of
#' future.batchtools) as many jobs as the plan has workers but each of at
#' least 50 tasks. `chunk.size` overrides both, and `$run` reports how many
#' futures (jobs) ran. Without future, or under `plan(sequential)`, they run
#' one after another in this session. Each worker loads seamLoss from the
#' library this session loaded it from (also by `lib.loc` alone); where no
#' worker can, the call stops before any task with an error of class
#' `seamLoss_worker_error` that says what to set. Progress is reported
#' through progressr, one step per task, once progress handlers are enabled
#' (e.g. `progressr::handlers(global = TRUE)`); under a batch scheduler it
#' arrives as each job's results are collected, not live. "Parallel runs
#' and progress" in `vignette("running-benchmarks")` has the details.
#'
#' @section Lost workers and time limits:
#' A future that is lost (its worker killed or out of memory, its job
#' cancelled or past the scheduler's time limit, no result long after its
#' runs' time limits) has its runs sent again, once, one run per future, on
#' the workers of the plan (never in this session, which a run that kills
#' its worker would kill); a run lost again is recorded as failed with both
#' causes, every other run is kept, and the call ends with a warning of
#' class `seamLoss_lost_futures` that says how many were lost again and how
#' to reset the plan. (future 1.31 may give a worker that died more work:
#' the runs sent to it fail with "it could not be started".) `timeout`
#' limits the elapsed time of each run in every plan; a run past it fails
#' with "stopped at the time limit". An error, `invokeRestart("abort")` or a
#' result that cannot be checked (one too large for the memory) fails its
#' run alone. A method's warnings are its own: they are kept by run in
#' `warnings`, never signalled or turned into errors (whatever
#' `options(warn)` or a caller's [suppressWarnings()] say), so that the
#' results are the same under every plan; one warning of class
#' `seamLoss_method_warnings` says how many there were. The runner's own
#' warnings come once the result is whole, and under `options(warn = 2)`
#' as warnings, not errors.
#'
#' After every run the options, the working directory and the output sinks
#' are put back, and a run that leaves a [sink()] open or closes one it did
#' not open fails. After each task (one method on one sequence) the
#' graphics devices it opened are closed, and the environment variables
#' (those the session has, `TZ`, `LANG`, the `LC_` ones and a few more;
#' others new are removed at the end of the call or the future), the
#' locale, the umask, the search path and the global environment's names
#' are put back. What cannot be put back: the values of existing global
#' variables a method changed, namespaces it loaded, devices or
#' connections of the session it closed, graphics parameters, files it
#' wrote and processes it started. "Lost workers, time limits and what a
#' run leaves behind" in `vignette("running-benchmarks")` has the rules.
#'
#' @section Batch schedulers:
#' For SLURM the package ships a job template,
#' `system.file("templates", "slurm.tmpl", package = "seamLoss")`, for
#' `future::plan(future.batchtools::batchtools_slurm, template = ,
#' resources = list(partition = , walltime = , memory = ))`: it runs each
#' job with the R and the library paths of the session that submitted it.
#' "On a cluster" in `vignette("running-benchmarks")` says how to adapt it
#' and how to use the
#' templates of other schedulers (SGE, LSF, PBS/Torque).
#'
#' @param signal The signals: a data frame with columns `sequence`,
#'   `position` (whole numbers from 1, or the sequence's `first.base`, to
#'   its last base, distinct within a sequence) and `signal` (finite
#'   numbers), in any order, as [binarySegmentation()] takes it. Other
#'   columns are handed to the methods too. A value that is not finite (NA,
#'   NaN, Inf) or a position given twice is refused, with their number and
#'   first rows, so that every method runs on the same data points (no
#'   method is left to drop values that another fails on); see `mend`.
#' @param breaks The true breaks: a data frame with columns `sequence` and
#'   `position`, and optionally `annotator`, as for [seamLossDataset()]. With
#'   annotators, every run is scored against each annotator of its sequence
#'   (`by.annotator`), and `scores` holds the mean over the sequence's
#'   annotators of `n.breaks`, each component and the total, formed as
#'   [seamLossDataset()] forms them (section "Several annotators"); the sums
#'   of `by.parameter` and the choice of `best` are made from those means.
#' @param last.base The last base of every sequence, a data frame with
#'   columns `sequence` and `last.base` (and optionally `first.base`) or a
#'   numeric vector named by sequence, as for [seamLossDataset()]. The
#'   methods get the positions as they are; their guesses are scored as
#'   [seamLossDataset()] scores them. It lists the sequences of the
#'   benchmark, each of which must have rows in `signal`.
#' @param methods The methods: a character vector of built-in names, or a
#'   list whose elements are built-in names, [segmenter()]s, lists
#'   `list(fun = , parameters = )` (checked as [segmenter()] checks them),
#'   or functions, each run once per sequence with `parameter = NA`.
#'   Names of the list name the methods; an unnamed built-in is named by its
#'   name, and every other element needs a name. By default the three
#'   built-in methods, of which those whose package is missing are left out
#'   with a message. The parameters of all the methods must be of one type
#'   (numbers, text or logical values; a method without parameters, `NA`,
#'   goes with any), as they share the column `parameter` of the results:
#'   methods of different types are refused, rather than have their values
#'   turned into text.
#' @param seed The seed of the random-number streams of the runs, a whole
#'   number (see Random numbers and reproducibility).
#' @param chunk.size How many tasks go to a worker at once (one future, or
#'   one job of a batch scheduler), or `NULL` (the default) for one chunk
#'   per worker, or under a batch scheduler jobs of at least 50 tasks (see
#'   Parallel runs and progress).
#' @param mend If `TRUE`, the signal is mended before anything runs, as
#'   [binarySegmentation()] mends it: rows whose signal is not finite are
#'   left out, and the rows of a sequence at one position are made one
#'   holding the mean of their signal (and the other columns of the first of
#'   them), with a message of class `seamLoss_signal_mended` that says how
#'   many rows it changed.
#' @param timeout The longest a run may take, in seconds, or `Inf` (the
#'   default) for no limit; a run stopped at it is recorded as failed (see
#'   Lost workers, time limits and what a run leaves behind).
#' @return A list of class `seamLossBenchmark`:
#'   \describe{
#'     \item{scores}{one row per method, parameter value and sequence (by
#'       method, in the order of `methods`; by parameter, in the order
#'       given; by sequence, in the order of `last.base`): `method`,
#'       `parameter`, `sequence`, `n.breaks`, `n.guesses`,
#'       `false.positive`, `false.negative`, `imprecision`,
#'       `guess.unidentified`, `total` (each exactly what [seamLoss()] and
#'       [errorDetails()] give for that sequence and result; `NA` where the
#'       run failed, but for `n.breaks`, the sequence's own), `seconds` (the method's own run time on that sequence
#'       and parameter value, from the call of its function to its return,
#'       on the clock named in `run`)
#'       and `error` (`NA` where it ran, else the message).}
#'     \item{by.parameter}{one row per method and parameter value:
#'       `method`, `parameter`, `n.sequences` (the sequences scored),
#'       `n.failed`, the sums over the scored sequences of `n.breaks`,
#'       `n.guesses`, the components and `total` (as [seamLossDataset()]
#'       sums them: in the order of the sequences in `last.base`, one
#'       addition at a time; `NA` where every run failed), and `seconds`, the sum of
#'       the run times of all its runs.}
#'     \item{best}{one row of `by.parameter` per method: its least-error
#'       parameter value, among the values with the fewest failures (so that
#'       a value is not preferred for failing where it would have erred);
#'       ties go to the value given first. A method that failed everywhere
#'       has no row.}
#'     \item{by.annotator}{only with an `annotator` column in `breaks`: one
#'       row per run that did not fail and annotator of its sequence,
#'       `method`, `parameter`, `sequence`, `annotator` and the score
#'       columns, each run scored against that annotator's breaks alone.}
#'     \item{guesses}{the guesses of every run that did not fail, the long
#'       table `method`, `parameter`, `sequence`, `position` (one row with
#'       position `NA` for a run without guesses): for [plotSequence()].}
#'     \item{warnings}{the warnings of the runs, one row each: `method`,
#'       `parameter`, `sequence` and `warning` (the message); no rows when
#'       there are none.}
#'     \item{grid.edge}{the ends of the grids that reach their method's
#'       least error (see Least error at an end of the grid): `method`,
#'       `parameter` (the value at the end), `end` (`"lowest"` or
#'       `"highest"`), `total` (the least total) and `best` (the value in
#'       `best`); no rows when there are none.}
#'     \item{run}{how it ran: `parallel` (whether the tasks went out as
#'       futures: `FALSE` under `plan(sequential)` and without future),
#'       `plan` (the class of the plan, e.g. `"multisession"`), `workers`,
#'       `n.futures` (how many futures, or jobs, ran: 0 in this session),
#'       under a parallel plan `n.lost` (how many of them were lost),
#'       `chunk.size` (the tasks of the largest) and `n.retried` (the runs
#'       of lost futures sent again), `seconds` (the wall time of the whole
#'       call), `seed`, `n.tasks`, `timeout`, and `clock` and
#'       `clock.resolution`: the clock of the run times (`Sys.time()`) and
#'       its resolution in seconds, a microsecond or better.}
#'   }
#'   `print()` shows the methods at their best, with every component of
#'   their totals, the ends of grids that reach the least error and the
#'   failures;
#'   `summary()` returns those tables, the grid ends (`grid.edge`) and the
#'   run times per method, and prints more than `print()` does: `spread`,
#'   each method's totals over the sequences at its least-error parameter
#'   (`method`, `parameter`, `n.sequences` scored, their least `min`,
#'   quartiles `q1`, `median`, `q3` and largest `max`), and `runs`, each
#'   method's runs at every parameter (`method`, `n.runs`, `n.failed`,
#'   `n.warned`, the runs that gave a warning, and the quantiles of their
#'   run times in seconds, `min` to `max`); prints fit 80 columns;
#'   `plot()` draws them (see [plot.seamLossBenchmark()]).
#'
#'   Malformed input (the tables, the methods, the seed) stops the call
#'   before any method runs, with an error of class `seamLoss_error`.
#' @seealso [segmenter()] for the methods, [seamLossDataset()], which scores
#'   the results, [plot.seamLossBenchmark()], [penaltyError()] to choose a
#'   penalty of one method exactly.
#' @export
#' @examples
#' p <- simulatedProfiles
#' b <- benchmarkSegmenters(p$signal, p$breaks, p$last.base, methods = "binseg")
#' b
#' head(b$scores)
#' b$best
#'
#' # A method of one's own beside it, with a parameter grid:
#' jumps <- function(signal, parameter) {
#'   d <- abs(diff(signal$signal))
#'   signal$position[sort(order(d, decreasing = TRUE)[seq_len(parameter)])]
#' }
#' b2 <- benchmarkSegmenters(p$signal, p$breaks, p$last.base,
#'                           methods = list(binseg = "binseg",
#'                                          jumps = segmenter(jumps, 0:4)))
#' b2$best
#' plot(b2, "parameters")
#'
#' \dontrun{
#' # In parallel on the cores of this machine; the results are the same.
#' future::plan(future::multisession, workers = 2)
#' b3 <- benchmarkSegmenters(p$signal, p$breaks, p$last.base)
#' future::plan(future::sequential)
#' }
benchmarkSegmenters <- function(signal, breaks, last.base,
                                methods = c("binseg", "DNAcopy", "PELT"),
                                seed = 1, chunk.size = NULL, mend = FALSE, timeout = Inf) {
  call <- sys.call()
  started <- .now()
  .check_whole_number(seed, "seed", call)
  .check_whole_number(chunk.size, "chunk.size", call, min = 1, max = Inf, null = TRUE)
  .check_flag(mend, "mend", call)
  timeout <- .check_timeout(timeout, call)
  # The true breaks and last bases, checked as seamLossDataset() checks
  # them, before anything runs.
  truth <- .dataset_truth(breaks, last.base, call)
  seqs <- truth$seqs
  sig <- .benchmark_signals(signal, seqs, call = call, mend = mend)
  methods <- .benchmark_methods(methods, call = call)
  n.seq <- seqs$nrow
  n.met <- length(methods)

  # Tasks sequence by sequence, every method of a sequence side by side, so
  # that each chunk holds a mix of cheap and costly methods.
  streams <- .sequence_streams(seed, n.seq)
  tasks <- vector("list", n.seq * n.met)
  for (s in seq_len(n.seq)) for (m in seq_len(n.met)) {
    tasks[[(s - 1L) * n.met + m]] <- list(
      method = m, sequence = s, label = sprintf("%s on %s", names(methods)[m], seqs$key[s]),
      signal = sig[[s]], last.base = .user_last_base(seqs, s), first.base = seqs$first.base[s],
      seed = streams[[s]])
  }
  run.methods <- lapply(methods, function(m) list(fun = m$fun, parameters = m$parameters))
  progress <- .progressor(length(tasks))
  sent <- .dispatch_tasks(tasks, run.methods, progress, chunk.size, timeout, n.met, call)
  out <- .benchmark_assemble(sent$results, methods, seqs, truth$breaks)
  out$run <- c(sent$run, list(seconds = .now() - started, seed = seed, n.tasks = length(tasks),
                              timeout = timeout, clock = "Sys.time()",
                              clock.resolution = .clock_resolution()))
  # The runner's own warnings come once the result is whole, and under
  # options(warn = 2) as warnings, printed at once, rather than errors that
  # would lose it.
  .keep_result({
    for (w in sent$warnings) warning(w)
    .warn_method_warnings(out$warnings, call)
    .warn_grid_edges(out$grid.edge, call, .grid_edge_collapsed(out$grid.edge, methods, sig),
                     length(sig))
  })
  # Built as data frames; returned in the class the signal came in (or,
  # for a plain signal, the true breaks), as the other functions return
  # their tables.
  .like_input(out, if (.is_table_kind(signal)) signal else breaks)
}

.keep_result <- function(expr) {
  if (isTRUE(getOption("warn") >= 2)) {
    old <- options(warn = 1)
    on.exit(options(old))
  }
  expr
}

# One warning for the warnings of the methods' runs, which are in the
# result's `warnings`; the runs stand.
.warn_method_warnings <- function(warnings, call) {
  n <- nrow(warnings)
  if (!n) return(invisible())
  runs <- nrow(unique(warnings[c("method", "parameter", "sequence")]))
  .warn("benchmarkSegmenters(): %d run%s gave %d warning%s, kept in $warnings (the runs are scored as they returned); the first: %s, parameter %s, sequence '%s': %s",
        runs, if (runs == 1L) "" else "s", n, if (n == 1L) "" else "s", warnings$method[1L],
        .id_text(warnings$parameter[1L]), warnings$sequence[1L], warnings$warning[1L],
        class = "seamLoss_method_warnings", call = call, fields = list(n.runs = runs))
}

.progressor <- function(steps) {
  if (!.have("progressr")) return(function(...) invisible())
  # progressor() reports to whatever handlers the caller has enabled, and
  # finishes when the calling function (benchmarkSegmenters) returns.
  getExportedValue("progressr", "progressor")(steps = steps, envir = parent.frame())
}

# The signal of every sequence of the benchmark, in the order of last.base:
# its rows sorted by position, the sequence column dropped, row names 1..n.
.benchmark_signals <- function(signal, seqs, call, mend = FALSE) {
  .signal_table(signal, call)
  sig <- .read_signal(signal, mend, call)
  signal <- sig$table
  pos <- sig$pos
  key <- sig$key
  rm(sig)
  s <- match(key, seqs$key)
  if (anyNA(s)) {
    i <- which(is.na(s))[1L]
    .abort("'signal' has rows for sequence '%s' (row %d), which has no last base in 'last.base'",
           key[i], i, call = call)
  }
  check <- .position_check(pos, .user_last_base(seqs, s) + 1, lower = seqs$first.base[s],
                           repeats = FALSE)
  if (check$status) {
    i <- check$index
    .abort("'signal' has position %d for sequence '%s' (row %d), outside %s to its last base %d",
           pos[i], key[i], i,
           if (seqs$first.base[s[i]] == 1L) "1" else sprintf("its first base %d", seqs$first.base[s[i]]),
           .user_last_base(seqs, s[i]), call = call)
  }
  rows.of <- .signal_rows(s, pos, seqs$key, call = call)
  empty <- which(tabulate(s, seqs$nrow) == 0L)
  if (length(empty))
    .abort("sequence '%s' of 'last.base' has no rows in 'signal'; give its signal, or leave it out of 'last.base'",
           seqs$key[empty[1L]], call = call)
  keep <- setdiff(names(signal), "sequence")
  # Each method gets its sequence's rows of every column.
  for (j in keep) .check_column(signal[[j]], "signal", j, call)
  cols <- lapply(keep, function(j) signal[[j]])
  names(cols) <- keep
  cols$position <- pos
  lapply(rows.of, function(r) structure(lapply(cols, `[`, r), class = "data.frame",
                                        row.names = .set_row_names(length(r))))
}

# The methods as a named list of segmenters; built-ins whose package is
# missing are left out with a message.
.benchmark_methods <- function(methods, call) {
  if (is.character(methods)) {
    if (!length(methods) || anyNA(methods))
      .abort("'methods' must name at least one method", call = call)
    methods <- as.list(methods)
  } else if (inherits(methods, "seamLossSegmenter") || !is.list(methods) || is.object(methods)) {
    .abort("'methods' must be a character vector of built-in methods or a named list of methods, not %s",
           if (inherits(methods, "seamLossSegmenter")) "a single segmenter (put it in a named list)"
           else .describe(methods), call = call)
  }
  if (!length(methods)) .abort("'methods' is empty; give at least one method", call = call)
  nm <- names(methods)
  if (is.null(nm)) nm <- character(length(methods))
  nm[is.na(nm)] <- ""
  for (i in seq_along(methods)) {
    if (nzchar(nm[i])) next
    m <- methods[[i]]
    if (is.character(m) && length(m) == 1L && !is.na(m)) nm[i] <- m
    else .abort("method %d of 'methods' has no name; name every method that is not a built-in given by its name", i, call = call)
  }
  dup <- anyDuplicated(nm)
  if (dup) .abort("'methods' has two methods named '%s'; give each its own name", nm[dup], call = call)
  out <- list()
  for (i in seq_along(methods)) {
    m <- methods[[i]]
    what <- sprintf("method '%s' of 'methods'", nm[i])
    if (inherits(m, "seamLossSegmenter")) {
      seg <- .segmenter(m$fun, m$parameters, what, call = call)
      seg$package <- m$package
      seg$builtin <- m$builtin
      # Parameters changed after segmenter() checked them.
      if (is.character(m$builtin) && length(m$builtin) == 1L && m$builtin %in% names(.builtin_methods))
        .builtin_parameters(seg$parameters, m$builtin, what, call)
    } else if (is.character(m)) {
      seg <- .segmenter(m, NULL, what, call = call)
    } else if (is.function(m)) {
      seg <- .segmenter(m, NA, what, call = call)
    } else if (is.list(m) && !is.object(m)) {
      extra <- setdiff(names(m), c("fun", "parameters"))
      if (is.null(names(m)) || !"fun" %in% names(m) || length(extra))
        .abort("%s must be a list with the elements 'fun' and 'parameters'%s",
               what, if (length(extra)) sprintf(", not %s", .quote_list(extra)) else "", call = call)
      seg <- .segmenter(m$fun, if ("parameters" %in% names(m)) m$parameters
                                     else if (is.character(m$fun)) NULL else NA, what, call = call)
    } else {
      .abort("%s must be the name of a built-in method, a segmenter(), a list(fun = , parameters = ) or a function, not %s",
             what, .describe(m), call = call)
    }
    if (!is.null(seg$package) && !.have(seg$package)) {
      .inform("benchmarkSegmenters(): %s is not installed, so the built-in method '%s' is left out (%s)",
              seg$package, nm[i], .builtin_methods[[seg$builtin]]$install,
              class = "seamLoss_method_skipped")
      next
    }
    out[[nm[i]]] <- seg
  }
  if (!length(out))
    .abort("no method is left to run: the packages of every built-in method given are missing", call = call)
  .one_parameter_type(out, call)
  out
}

# Every method's parameters go into the one column 'parameter' of the
# results, so they must be of one type: numbers, text or logical values (NA
# alone, a method without parameters, goes with any). Put together, 1 and
# "a" would both become text, and TRUE the number 1, with no word.
.one_parameter_type <- function(methods, call) {
  type <- vapply(methods, function(m) {
    p <- m$parameters
    if (length(p) == 1L && is.na(p)) NA_character_
    else if (is.numeric(p)) "numbers" else if (is.character(p)) "text" else "logical values"
  }, "")
  known <- which(!is.na(type))
  kinds <- unique(type[known])
  if (length(kinds) < 2L) return(invisible())
  at <- known[match(kinds[1:2], type[known])]
  as <- if ("text" %in% kinds) "text" else "numbers"
  .abort("the parameters of the methods are of different types: method '%s' has %s, method '%s' %s; the results hold them in one column 'parameter', which would turn them all into %s: give every method parameters of one type (as.character() of the numbers, say), or benchmark them in separate calls",
         names(methods)[at[1L]], kinds[1L], names(methods)[at[2L]], kinds[2L], as, call = call)
}

# The runs put together and scored: the positions of every run that did
# not fail, checked and sorted by .result_positions(), go to the batch
# scoring once, a scoring per run; failed runs are left out and counted.
# `breaks` are the checked true breaks (.dataset_truth()).
.benchmark_assemble <- function(results, methods, seqs, breaks) {
  n.seq <- seqs$nrow
  n.met <- length(methods)
  n.par <- vapply(methods, function(m) length(m$parameters), 0L, USE.NAMES = FALSE)
  n.set <- sum(n.par)
  # Row r of the score table: setting (method and parameter) by sequence.
  set.method <- rep(seq_len(n.met), n.par)
  parameter <- unlist(lapply(methods, `[[`, "parameters"), use.names = FALSE)
  row.set <- rep(seq_len(n.set), each = n.seq)
  row.seq <- rep(seq_len(n.seq), n.set)
  runs <- .benchmark_rows(results, n.par, n.seq)
  seconds <- runs$seconds
  error <- runs$error
  pos <- runs$positions
  ok <- is.na(error)
  sc <- which(ok)
  len <- lengths(pos)
  g.pos <- unlist(pos[sc], use.names = FALSE)
  if (is.null(g.pos)) g.pos <- integer()
  # Scored as shifted to start at 1; the guess table keeps the user's bases.
  if (isTRUE(seqs$shifted)) g.pos <- g.pos - rep.int(seqs$offset[row.seq[sc]], len[sc])
  truths <- .score_truths(seqs$last.base, breaks, g.pos, rep.int(seq_along(sc), len[sc]),
                         row.seq[sc])
  scored <- truths$rows

  scores <- data.frame(method = names(methods)[set.method[row.set]],
                       parameter = parameter[row.set], sequence = seqs$sequence[row.seq],
                       n.breaks = .sequence_breaks(breaks, n.seq)[row.seq],
                       stringsAsFactors = FALSE)
  for (j in setdiff(.score_columns, "n.breaks")) {
    v <- rep(if (j == "n.guesses") NA_integer_ else NA_real_, length(row.set))
    v[sc] <- scored[[j]]
    scores[[j]] <- v
  }
  scores$seconds <- seconds
  scores$error <- error

  by.parameter <- .benchmark_by_parameter(scored, methods, set.method, parameter, row.set,
                                          ok, sc, seconds)
  best.table <- .benchmark_best(by.parameter, set.method, n.met)
  # Labels (method, parameter, sequence) of rows of the score table.
  label <- function(rows)
    data.frame(method = names(methods)[set.method[row.set[rows]]],
               parameter = parameter[row.set[rows]], sequence = seqs$sequence[row.seq[rows]],
               stringsAsFactors = FALSE)
  # The guesses of every run that did not fail: by sequence, in the order
  # the runs first give it, then by setting.
  runs.in <- sc[order(match(row.seq[sc], unique(row.seq[sc])), row.set[sc], method = "radix")]
  guesses <- .run_guesses(pos[runs.in])
  guess.table <- label(runs.in[guesses$run])
  guess.table$position <- guesses$position
  # The warnings of the runs, one row each, in the order of the scores.
  warning.table <- label(rep.int(seq_along(runs$warnings), lengths(runs$warnings)))
  warning.table$warning <- as.character(unlist(runs$warnings, use.names = FALSE))
  out <- list(scores = scores, by.parameter = by.parameter, best = best.table,
              guesses = guess.table, grid.edge = .grid_edges(by.parameter, methods, best.table))
  if (breaks$annotated) {
    r <- sc[truths$ann.sc]
    out$by.annotator <- .score_frame(
      list(method = names(methods)[set.method[row.set[r]]], parameter = parameter[row.set[r]],
           sequence = seqs$sequence[row.seq[r]],
           annotator = breaks$annotators[breaks$truth.annotator[truths$ann.truth]]),
      truths$by.annotator)
  }
  out$warnings <- warning.table
  structure(out, class = "seamLossBenchmark")
}

# The runs' results by row of the score table (setting by sequence) from
# the results by task (task t = (s - 1) * n.met + m holds the settings of
# method m on sequence s): seconds, error, positions and warnings.
.benchmark_rows <- function(results, n.par, n.seq) {
  n.met <- length(n.par)
  n.rows <- sum(n.par) * n.seq
  seconds <- double(n.rows)
  error <- character(n.rows)
  positions <- vector("list", n.rows)
  warnings <- vector("list", n.rows)
  set.first <- c(0L, cumsum(n.par))[seq_len(n.met)]
  for (m in seq_len(n.met)) for (j in seq_len(n.par[m])) {
    rows <- (set.first[m] + j - 1L) * n.seq + seq_len(n.seq)
    res <- results[(seq_len(n.seq) - 1L) * n.met + m]
    seconds[rows] <- vapply(res, function(x) x$seconds[j], 0)
    error[rows] <- vapply(res, function(x) x$error[j], "")
    positions[rows] <- lapply(res, function(x) x$positions[[j]])
    warnings[rows] <- lapply(res, function(x) x$warnings[[j]])
  }
  list(seconds = seconds, error = error, positions = positions, warnings = warnings)
}

# One row per setting (method and parameter): the scorings counted, the
# failed runs, the sums over each setting's scorings in the order of the
# sequences, as seamLossDataset() sums a model's (NA for a setting that
# failed everywhere), and the run times.
.benchmark_by_parameter <- function(scored, methods, set.method, parameter, row.set, ok, sc,
                                    seconds) {
  n.set <- length(set.method)
  by.parameter <- data.frame(method = names(methods)[set.method], parameter = parameter,
                             n.sequences = tabulate(row.set[ok], n.set),
                             n.failed = tabulate(row.set[!ok], n.set), stringsAsFactors = FALSE)
  set.of <- row.set[sc]
  at <- match(seq_len(n.set), sort(unique(set.of)))
  for (j in .score_columns) {
    v <- scored[[j]]
    if (length(v)) v <- unname(rowsum(v, set.of, reorder = TRUE)[, 1L])
    by.parameter[[j]] <- v[at]
  }
  # (A run whose future was lost has no time: NA, left out of the sum.)
  by.parameter$seconds <- vapply(split(seconds, factor(row.set, seq_len(n.set))), sum, 0,
                                 na.rm = TRUE, USE.NAMES = FALSE)
  by.parameter
}

# Each method's least-error setting among those with the fewest failures;
# ties go to the value given first; no row for a method that failed
# everywhere.
.benchmark_best <- function(by.parameter, set.method, n.met) {
  best <- integer()
  for (m in seq_len(n.met)) {
    r <- which(set.method == m & by.parameter$n.sequences > 0L)
    if (!length(r)) next
    r <- r[by.parameter$n.failed[r] == min(by.parameter$n.failed[r])]
    best <- c(best, r[which.min(by.parameter$total[r])])
  }
  best.table <- by.parameter[best, , drop = FALSE]
  rownames(best.table) <- NULL
  best.table
}

# Each sequence's number of true breaks: with annotators, the mean over its
# annotators, formed as the scores' means are (.annotator_means()).
.sequence_breaks <- function(breaks, n.seq) {
  if (!breaks$annotated) return(tabulate(breaks$group, n.seq))
  k <- breaks$n.truths
  .annotator_means(list(n.breaks = tabulate(breaks$group, length(breaks$truth.seq))),
                   breaks$truth.seq, sequence(k), k, "n.breaks")$n.breaks
}

# The positions of runs as the rows of a guess table: one row per guess,
# or one NA row for a run without guesses; `run` is the place of each row's
# run in `pos`.
.run_guesses <- function(pos) {
  len <- lengths(pos)
  n.rows <- pmax(len, 1L)
  position <- rep(NA_integer_, sum(n.rows))
  position[rep.int(len > 0L, n.rows)] <- unlist(pos, use.names = FALSE)
  list(run = rep.int(seq_along(pos), n.rows), position = position)
}

# ---- print and summary -------------------------------------------------------

#' @rdname benchmarkSegmenters
#' @param object,x A result of `benchmarkSegmenters()`.
#' @param ... Ignored.
#' @export
summary.seamLossBenchmark <- function(object, ...) {
  object <- .plain_tables(object)
  sc <- object$scores
  failed <- sc[!is.na(sc$error), c("method", "parameter", "sequence", "error"), drop = FALSE]
  rownames(failed) <- NULL
  methods <- unique(object$by.parameter$method)
  f <- factor(sc$method, methods)
  times <- data.frame(method = methods,
                      n.runs = as.vector(table(f)),
                      seconds = as.vector(tapply(sc$seconds, f, sum, na.rm = TRUE)),
                      median.seconds = as.vector(tapply(sc$seconds, f, stats::median, na.rm = TRUE)),
                      max.seconds = as.vector(tapply(sc$seconds, f, max, -Inf, na.rm = TRUE)),
                      stringsAsFactors = FALSE)
  # Per method: the spread of its totals over the sequences at its
  # least-error parameter, and its runs: failed, warned, and their times.
  quantiles <- function(v) {
    v <- v[!is.na(v)]
    q <- if (length(v)) stats::quantile(v, c(0, 0.25, 0.5, 0.75, 1), names = FALSE, type = 7)
         else rep(NA_real_, 5L)
    stats::setNames(as.list(q), c("min", "q1", "median", "q3", "max"))
  }
  b <- object$best
  spread <- do.call(rbind, c(lapply(seq_len(nrow(b)), function(i) {
    at <- sc$method == b$method[i] & .id_text(sc$parameter) == .id_text(b$parameter[i])
    data.frame(method = b$method[i], parameter = b$parameter[i],
               n.sequences = sum(at & is.na(sc$error)), quantiles(sc$total[at & is.na(sc$error)]),
               stringsAsFactors = FALSE)
  }), list(make.row.names = FALSE)))
  if (is.null(spread))
    spread <- data.frame(method = character(), parameter = b$parameter[0],
                         n.sequences = integer(), min = double(), q1 = double(),
                         median = double(), q3 = double(), max = double())
  w <- object$warnings
  warned <- if (is.null(w) || !nrow(w)) character()
            else unique(w[c("method", "parameter", "sequence")])$method
  runs <- do.call(rbind, c(lapply(methods, function(m) {
    at <- sc$method == m
    data.frame(method = m, n.runs = sum(at), n.failed = sum(at & !is.na(sc$error)),
               n.warned = sum(warned == m), quantiles(sc$seconds[at]),
               stringsAsFactors = FALSE)
  }), list(make.row.names = FALSE)))
  structure(list(n.methods = length(methods), n.sequences = length(unique(sc$sequence)),
                 n.settings = nrow(object$by.parameter), n.runs = nrow(sc),
                 n.failed = nrow(failed), best = object$best, failed = failed, times = times,
                 run = object$run, skipped = setdiff(methods, object$best$method),
                 grid.edge = object$grid.edge,
                 n.warnings = if (is.null(object$warnings)) 0L else nrow(object$warnings),
                 spread = spread, runs = runs),
            class = "summary.seamLossBenchmark")
}

#' @rdname benchmarkSegmenters
#' @export
print.summary.seamLossBenchmark <- function(x, ...) {
  .print_benchmark_head(x)
  if (!is.null(x$spread) && nrow(x$spread)) {
    .say("Each method's total over the sequences at its least-error parameter (least, quartiles, largest):")
    shown <- x$spread
    shown$parameter <- .id_text(shown$parameter)
    shown$method <- .clip(shown$method, 24L)
    .print_fitted(shown, row.names = FALSE, digits = 3)
  }
  if (!is.null(x$runs) && nrow(x$runs)) {
    .say("Each method's runs at every parameter: how many failed or gave warnings, and their run times in seconds (least, quartiles, largest):")
    shown <- x$runs
    shown$method <- .clip(shown$method, 24L)
    .print_fitted(shown, row.names = FALSE, digits = 3)
  }
  invisible(x)
}

# What print() of a benchmark shows and its summary too: the sizes, how it
# ran, each method at its best, the ends of grids and the failures.
.print_benchmark_head <- function(x) {
  plural <- function(n, what) sprintf("%d %s%s", n, what, if (n == 1L) "" else "s")
  cat(sprintf("seamLoss benchmark: %s x %s, %s, %s%s\n", plural(x$n.methods, "method"),
              plural(x$n.sequences, "sequence"), plural(x$n.settings, "setting"),
              plural(x$n.runs, "run"),
              if (x$n.failed) sprintf(" (%d failed)", x$n.failed) else ""))
  r <- x$run
  if (!is.null(r$seconds))
    .say(sprintf("Ran in %.2f s (the methods' own run times add up to %.2f s) %s", r$seconds,
                sum(x$times$seconds),
                if (isTRUE(r$parallel)) sprintf("under future plan '%s' with %s%s%s", r$plan,
                                                plural(r$workers, "worker"),
                                                if (is.null(r$n.futures)) ""
                                                else paste(", in", plural(r$n.futures, "future")),
                                                if (isTRUE(r$n.lost > 0L)) sprintf(" (%d lost)", r$n.lost) else "")
                else if (identical(r$plan, "sequential")) "one task after another in this session (plan 'sequential')"
                else "one task after another, without future"))
  cat("Each method at its least-error parameter (sums over the sequences scored):\n")
  if (nrow(x$best)) {
    b <- x$best
    # Every component of the total, the unidentified guesses too; an end of
    # a grid that reaches the least error is marked "!" by its value.
    edges <- x$grid.edge
    edge <- !is.null(edges) & b$method %in% edges$method
    shown <- data.frame(method = b$method,
                        parameter = paste0(.id_text(b$parameter), ifelse(edge, " !", "")),
                        false.pos = b$false.positive, false.neg = b$false.negative,
                        imprecision = b$imprecision, unidentified = b$guess.unidentified,
                        total = b$total, stringsAsFactors = FALSE)
    if (any(b$n.failed > 0L)) shown$n.failed <- b$n.failed
    print(shown, row.names = FALSE, digits = 4)
    cat(sprintf("Seconds at that parameter: %s\n",
                paste(b$method, format(b$seconds, digits = 3), collapse = ", ")))
  }
  if (!is.null(x$grid.edge) && nrow(x$grid.edge))
    .say(sprintf("! Least error at an end of the grid, so a value beyond it may do better: %s",
                paste(.grid_edge_text(x$grid.edge), collapse = "; ")))
  if (length(x$skipped))
    .say(sprintf("Failed on every sequence at every parameter, so not shown: %s",
                paste(x$skipped, collapse = ", ")))
  if (any(x$best$n.failed > 0L))
    .say("Methods with failures are summed over fewer sequences than the others: compare totals with that in mind.")
  if (isTRUE(x$n.warnings > 0L))
    .say(sprintf("The methods' runs gave %d warning%s, kept in $warnings (the runs are scored).",
                 x$n.warnings, if (x$n.warnings == 1L) "" else "s"))
  if (x$n.failed) {
    cat(sprintf("Failed runs: %d; the first:\n", x$n.failed))
    f <- utils::head(x$failed, 3L)
    for (i in seq_len(nrow(f)))
      cat(strwrap(sprintf("%s, parameter %s, sequence '%s': %s", f$method[i],
                          .id_text(f$parameter[i]), f$sequence[i], f$error[i]),
                  width = .print_width(), indent = 2L, exdent = 4L), sep = "\n")
  }
  invisible(x)
}

#' @rdname benchmarkSegmenters
#' @export
print.seamLossBenchmark <- function(x, ...) {
  .print_benchmark_head(summary(x))
  x <- .plain_tables(x)
  rows <- function(n) sprintf("%d row%s", n, if (n == 1L) "" else "s")
  .say("summary(x) adds each method's spread over the sequences and its runs' times")
  .say(sprintf("Tables: $scores (%s), $by.parameter (%s), $best (%s), $guesses; plot(x, \"best\"), plot(x, \"parameters\"), plot(x, \"time\")",
               rows(nrow(x$scores)), rows(nrow(x$by.parameter)), rows(nrow(x$best))))
  invisible(x)
}
