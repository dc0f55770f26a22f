#' Benchmark segmentation methods over a data set, in parallel
#'
#' Runs every method, at each of its parameter values, on every sequence of
#' a data set; scores every result against the true breaks; and reports
#' each method at its least-error parameter and the run times. The methods
#' run as tasks (one method on one sequence, over all its parameter values)
#' through the future framework under whatever [future::plan()] is set:
#' sequentially by default, on the cores of one machine with
#' `plan(multisession)` or `plan(multicore)`, on a cluster or a batch
#' scheduler with the plans of future and its back ends. The package never
#' sets a plan itself.
#'
#' @section Failures:
#' A method that stops with an error on a sequence, or returns what is not
#' one model of guesses there (positions that are not whole numbers, lie
#' outside 1 to `last.base - 1`, repeat, or an object [asGuesses()] cannot
#' read), is recorded as failed for that sequence and parameter value: its
#' row in `scores` holds the message in `error` and `NA` scores, and it is
#' left out of the sums, which count it in `n.failed`. It is not scored as
#' having no guesses, and nothing else stops. Warnings of the methods reach
#' the session as they would without the runner. So do runs stopped at the
#' time limit, runs that leave a sink wrong, and the runs of a future whose
#' worker or job died (see Lost workers, time limits and what a run leaves
#' behind).
#'
#' @section Random numbers and reproducibility:
#' Every run of a method (one sequence, one parameter value) starts from a
#' random-number stream of its own (L'Ecuyer-CMRG, as [parallel::nextRNGStream()]
#' makes them): sequence `i` (in the order of `last.base`) has the `i`-th
#' stream after `set.seed(seed)`, and its `k`-th parameter value the
#' `k`-th substream of it. So the results are the same, bit for bit but
#' for the `seconds` column, whatever the plan, the number of workers, the
#' chunks and the order in which the tasks run, and a run's result does not
#' change when methods are added, or parameter values after its own (its
#' substream is that of its place in `parameters`, so a value keeps its
#' results as long as it keeps its place). The session's own random-number
#' state is left as it was.
#'
#' @section Parallel runs and progress:
#' With the package future installed, the tasks go out as futures under the
#' current plan, a chunk of tasks in each future; under `plan(sequential)`,
#' or without future (with a message, once per session, that says so), they
#' run one after another in this session. By default there is one chunk per
#' worker of the plan ([future::nbrOfWorkers()]), the sequences dealt to
#' the chunks in turn with all their methods: each future costs of the
#' order of a tenth of a second to create and collect under multisession,
#' which cheap methods do not earn back with smaller chunks. Under a plan of
#' future.batchtools (a batch scheduler), where each future is a job with
#' seconds of cost of its own (the queue, batchtools' scheduler latency
#' after each submission, R starting on a node), the default is as many jobs
#' as the plan has workers but each of at least 50 tasks: 24 tasks make one
#' job, 600 tasks 12, 60,000 tasks with 100 workers 100 jobs of 600.
#' `chunk.size` overrides either rule; `$run` reports how many futures (jobs)
#' ran and how many tasks the largest carried.
#'
#' The globals and packages of each method's function are found as future
#' finds them and sent to the workers with it, so a function that calls
#' helpers of the global environment runs on them too. Each task takes the
#' signal of its own sequence alone. Each worker loads seamLoss from the
#' library this session loaded it from (also when that was by `lib.loc`
#' alone, not in [.libPaths()]), and must have the same version; a worker
#' that cannot runs none of its tasks, and when no worker can the call stops
#' with an error of class `seamLoss_worker_error` that says where the
#' session's seamLoss is and what to set. Packages that the methods need
#' are loaded from the workers' own library paths.
#'
#' Progress is signalled through progressr (when installed), one step per
#' task: it is silent unless progress handlers are enabled, e.g.
#' `progressr::with_progress(benchmarkSegmenters(...))` or
#' `progressr::handlers(global = TRUE)` (outside an interactive session
#' progressr reports only with `options(progressr.enable = TRUE)`). Under
#' multisession and cluster plans it arrives as the workers make it; under a
#' batch scheduler it arrives as each job's results are collected, not live,
#' a job's tasks at once.
#'
#' @section Lost workers, time limits and what a run leaves behind:
#' A future that is lost (its worker was killed or ran out of memory, its
#' job was cancelled or hit the scheduler's time limit, it could not be
#' sent) costs the runs it carried, no more: they are recorded as failed,
#' with `error` "its future (i of n) was lost" and the cause future gave,
#' and `seconds` `NA`; every other run is kept, and the call ends with a
#' warning of class `seamLoss_lost_futures` (fields `futures`, `causes`). A
#' worker that died stays in a multisession or cluster plan, and futures
#' sent to it later fail too: reset the plan with
#' `future::plan(future::sequential)` and set it again. When not one future
#' can be started (a dead plan, globals above `future.globals.maxSize`),
#' the call stops before any task with an error of class
#' `seamLoss_worker_error` that gives future's reason.
#'
#' `timeout` limits the elapsed time of each run (one method on one
#' sequence at one parameter value) in every plan, through
#' [setTimeLimit()]: a run that takes longer is stopped and recorded as
#' failed with "stopped at the time limit", and a run that returns after
#' the limit (compiled code, which R can interrupt only when it returns, or
#' a method that catches the interruption) is recorded so too. Whether a run
#' near the limit makes it depends on the machine's load, so the results of
#' a benchmark whose runs meet the limit can differ from run to run.
#'
#' After every run the runner puts back what the method changed of the
#' process: the options (new options go, unless the run loaded a package,
#' whose own stay) and the working directory, and the run stands; and the
#' output sinks, where a run that leaves a [sink()] open or closes one it
#' did not open fails (so a method's stray `sink()` cannot end the
#' benchmark or leave the session's output diverted). A method that
#' diverts messages (`sink(type = "message")`) fails on that sequence.
#'
#' @section Batch schedulers:
#' On a cluster, run the same call under a plan of future.batchtools. For
#' SLURM the package ships a job template that runs each job with the R of
#' the submitting session and its library paths, so that the jobs load
#' seamLoss and the methods' packages without an `R_LIBS` of one's own:
#' \preformatted{future::plan(future.batchtools::batchtools_slurm,
#'   template = system.file("templates", "slurm.tmpl", package = "seamLoss"),
#'   resources = list(partition = "short", walltime = 3600, memory = 2000))}
#' Its resources are optional (left out, the cluster's default holds):
#' `partition`, `walltime` (seconds a job may run), `memory` (megabytes a
#' job may use), `ncpus` (CPUs a job) and `account`. For anything else
#' (modules to load, other `#SBATCH` lines) copy the file, edit the copy and
#' give its path as `template`. The library, like batchtools' registry (the
#' folder `.future` under the working directory), must be on a file system
#' the nodes share. Other schedulers have plans of their own:
#' `batchtools_sge` (Grid Engine), `batchtools_lsf` (LSF),
#' `batchtools_torque` (PBS/Torque), `batchtools_openlava`, each with a
#' template of the same kind; batchtools ships examples
#' (`system.file("templates", package = "batchtools")`): copy one and end
#' it as seamLoss's SLURM template ends, with the library paths and the
#' session's R. Give each job minutes of work: with cheap methods, set
#' `chunk.size` larger than the default's 50 tasks.
#'
#' @param signal The signals: a data frame with columns `sequence`,
#'   `position` (whole numbers from 1 to the sequence's last base, distinct
#'   within a sequence) and `signal` (numeric), in any order, as
#'   [binarySegmentation()] takes it. Other columns are handed to the
#'   methods too.
#' @param breaks The true breaks: a data frame with columns `sequence` and
#'   `position`, as for [seamLossDataset()].
#' @param last.base The last base of every sequence, a data frame with
#'   columns `sequence` and `last.base` or a numeric vector named by
#'   sequence, as for [seamLossDataset()]. It lists the sequences of the
#'   benchmark, each of which must have rows in `signal`.
#' @param methods The methods: a character vector of built-in names, or a
#'   list whose elements are built-in names, [segmenter()]s, lists
#'   `list(fun = , parameters = )` (checked as [segmenter()] checks them),
#'   or functions, each run once per sequence with `parameter = NA`.
#'   Names of the list name the methods; an unnamed built-in is named by its
#'   name, and every other element needs a name. By default the three
#'   built-in methods, of which those whose package is missing are left out
#'   with a message.
#' @param seed The seed of the random-number streams of the runs, a whole
#'   number (see Random numbers and reproducibility).
#' @param chunk.size How many tasks go to a worker at once (one future, or
#'   one job of a batch scheduler), or `NULL` (the default) for one chunk
#'   per worker, or under a batch scheduler jobs of at least 50 tasks (see
#'   Parallel runs and progress).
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
#'       and parameter value, from the call of its function to its return)
#'       and `error` (`NA` where it ran, else the message).}
#'     \item{by.parameter}{one row per method and parameter value:
#'       `method`, `parameter`, `n.sequences` (the sequences scored),
#'       `n.failed`, the sums over the scored sequences of `n.breaks`,
#'       `n.guesses`, the components and `total` (as [seamLossDataset()]
#'       sums them; `NA` where every run failed), and `seconds`, the sum of
#'       the run times of all its runs.}
#'     \item{best}{one row of `by.parameter` per method: its least-error
#'       parameter value, among the values with the fewest failures (so that
#'       a value is not preferred for failing where it would have erred);
#'       ties go to the value given first. A method that failed everywhere
#'       has no row.}
#'     \item{guesses}{the guesses of every run that did not fail, the long
#'       table `method`, `parameter`, `sequence`, `position` (one row with
#'       position `NA` for a run without guesses): for [plotSequence()].}
#'     \item{run}{how it ran: `parallel` (whether the tasks went out as
#'       futures: `FALSE` under `plan(sequential)` and without future),
#'       `plan` (the class of the plan, e.g. `"multisession"`), `workers`,
#'       `n.futures` (how many futures, or jobs, ran: 0 in this session),
#'       under a parallel plan `n.lost` (how many of them were lost) and
#'       `chunk.size` (the tasks of the largest), `seconds` (the wall time of
#'       the whole call), `seed`, `n.tasks` and `timeout`.}
#'   }
#'   `print()` shows the methods at their best and the failures;
#'   `summary()` returns those tables and the run times per method;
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
                                seed = 1, chunk.size = NULL, timeout = Inf) {
  call <- sys.call()
  started <- .now()
  .check_whole_number(seed, "seed", call)
  .check_whole_number(chunk.size, "chunk.size", call, min = 1, max = Inf, null = TRUE)
  timeout <- .check_timeout(timeout, call)
  # The true breaks and last bases, checked as seamLossDataset() checks
  # them, before anything runs.
  truth <- .dataset_truth(breaks, last.base, call)
  seqs <- truth$seqs
  sig <- .benchmark_signals(signal, seqs, call = call)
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
      signal = sig[[s]], last.base = seqs$last.base[s], seed = streams[[s]])
  }
  run.methods <- lapply(methods, function(m) list(fun = m$fun, parameters = m$parameters))
  progress <- .progressor(length(tasks))
  sent <- .dispatch_tasks(tasks, run.methods, progress, chunk.size, timeout, n.met, call)
  results <- sent$results
  run <- sent$run
  out <- .benchmark_assemble(results, methods, seqs, truth$breaks)
  out$run <- c(run, list(seconds = .now() - started, seed = seed, n.tasks = length(tasks),
                         timeout = timeout))
  out
}

.now <- function() proc.time()[[3L]]

# Whether an optional package can be used. (Tests replace it to act as a
# machine without some of them.)
.have <- function(pkg) requireNamespace(pkg, quietly = TRUE)

.runner_state <- new.env(parent = emptyenv())
.runner_state$said.sequential <- FALSE

.say_sequential <- function() {
  if (.runner_state$said.sequential) return(invisible())
  .runner_state$said.sequential <- TRUE
  .inform("benchmarkSegmenters(): future is not available, so the tasks run one after another in this session; install future (Debian: r-cran-future) to run them in parallel under a future plan (said once per session)",
          class = "seamLoss_sequential")
}

.progressor <- function(steps) {
  if (!.have("progressr")) return(function(...) invisible())
  # progressor() reports to whatever handlers the caller has enabled, and
  # finishes when the calling function (benchmarkSegmenters) returns.
  getExportedValue("progressr", "progressor")(steps = steps, envir = parent.frame())
}

# The signal of every sequence of the benchmark, in the order of last.base:
# its rows sorted by position, the sequence column dropped, row names 1..n.
.benchmark_signals <- function(signal, seqs, call) {
  if (!is.data.frame(signal))
    .abort("'signal' must be a data frame with columns 'sequence', 'position' and 'signal'", call = call)
  .need_columns(signal, "signal", c("sequence", "position", "signal"), call = call)
  y <- signal[["signal"]]
  if (!is.numeric(y) || is.object(y))
    .abort("'signal' column 'signal' must be numeric, not %s", .describe(y), call = call)
  pos <- .whole_numbers(signal[["position"]], "'signal' column 'position'", call = call)
  if (anyNA(pos))
    .abort("'signal' column 'position' has NA in row %d", which(is.na(pos))[1L], call = call)
  key <- .sequence_key(signal[["sequence"]], "'signal'", call = call)
  s <- match(key, seqs$key)
  if (anyNA(s)) {
    i <- which(is.na(s))[1L]
    .abort("'signal' has rows for sequence '%s' (row %d), which has no last base in 'last.base'",
           key[i], i, call = call)
  }
  bad <- which(pos < 1L | pos > seqs$last.base[s])
  if (length(bad)) {
    i <- bad[1L]
    .abort("'signal' has position %d for sequence '%s' (row %d), outside 1 to its last base %d",
           pos[i], key[i], i, seqs$last.base[s[i]], call = call)
  }
  rows.of <- .signal_rows(s, pos, seqs$key, call = call)
  empty <- which(tabulate(s, seqs$nrow) == 0L)
  if (length(empty))
    .abort("sequence '%s' of 'last.base' has no rows in 'signal'; give its signal, or leave it out of 'last.base'",
           seqs$key[empty[1L]], call = call)
  keep <- setdiff(names(signal), "sequence")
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
  out
}

# The globals that each method's function needs, found as future finds
# them, so that a function calling helpers of the global environment finds
# them on a worker; and the packages they come from.
.method_globals <- function(methods) {
  find <- getExportedValue("future", "getGlobalsAndPackages")
  globals <- list()
  packages <- character()
  for (m in methods) {
    env <- environment(m$fun)
    if (is.null(env) || isNamespace(env)) next
    # (No size limit here: future() applies the session's to what is sent.)
    gp <- find(quote(.seamLoss.method.fun(signal, parameter)),
               envir = list2env(list(.seamLoss.method.fun = m$fun), parent = env), maxSize = Inf)
    g <- gp$globals
    g <- g[setdiff(names(g), c(".seamLoss.method.fun", "signal", "parameter"))]
    for (j in names(g)) globals[[j]] <- g[[j]]
    packages <- union(packages, gp$packages)
  }
  list(globals = globals, packages = packages)
}

# One task: one method on one sequence over all its parameter values. Each
# run starts from its own substream of the sequence's stream, and the
# random-number state of the process is put back afterwards; each runs
# under the time limit, and what it changed of the process (sinks, options,
# working directory) is put back after it by `guard` (.run_guard()).
# Returns the positions of every run (NULL where it failed), its
# seconds and its error.
.benchmark_task <- function(task, methods, progress, timeout, guard) {
  m <- methods[[task$method]]
  par <- m$parameters
  k <- length(par)
  restore <- .rng_keeper()
  on.exit(restore())
  positions <- vector("list", k)
  seconds <- double(k)
  error <- rep(NA_character_, k)
  stream <- task$seed
  limited <- is.finite(timeout)
  for (j in seq_len(k)) {
    assign(".Random.seed", stream, envir = globalenv())
    t0 <- .now()
    r <- if (limited) .timed_run(m$fun, task$signal, par[[j]], timeout)
         else tryCatch(m$fun(task$signal, par[[j]]), error = function(e) e)
    seconds[j] <- .now() - t0
    left <- guard$leave()
    if (seconds[j] >= timeout) {
      # Past the limit, whatever the method made of it: a limit that a
      # method caught, or compiled code that returned late.
      error[j] <- .time_limit_text(seconds[j], timeout)
    } else if (inherits(r, "error")) {
      error[j] <- .condition_text(r)
    } else if (!is.null(left)) {
      error[j] <- left
    } else {
      g <- .result_positions(r, task$signal, task$last.base)
      if (is.character(g)) error[j] <- g else positions[[j]] <- g
    }
    stream <- parallel::nextRNGSubStream(stream)
  }
  left <- guard$messages()
  if (!is.null(left)) {
    error[] <- left
    positions <- vector("list", k)
  }
  progress(message = task$label)
  list(positions = positions, seconds = seconds, error = error)
}

.condition_text <- function(e) {
  msg <- conditionMessage(e)
  if (!length(msg) || !nzchar(msg[1L])) "an error without a message" else msg[1L]
}

# The guessed breaks of one run, sorted, as integers; or, when the result
# is not one model of valid guesses for this sequence, the reason as text.
.result_positions <- function(r, signal, last.base) {
  if (is.null(r)) return(integer())
  if (is.numeric(r) && !is.object(r)) {
    p <- r
  } else {
    where <- sprintf("the result (%s)", .describe(r))
    g <- tryCatch({
      args <- list(r)
      if (inherits(r, c("cpt", "cpt.range"))) {
        args$positions <- signal$position
        if (inherits(r, "cpt.range")) args$path <- FALSE
      }
      if (inherits(r, "DNAcopy"))
        args$sequence <- function(sample, chromosome) paste(sample, chromosome, sep = ".")
      else if (!is.list(r) || is.data.frame(r)) args$sequence <- "1"
      do.call(asGuesses, args)
    }, error = function(e) e)
    if (inherits(g, "error"))
      return(sprintf("%s is not guesses that asGuesses() reads: %s", where, .condition_text(g)))
    n.seq <- length(unique(g$sequence))
    n.mod <- length(unique(g$model))
    if (n.seq > 1L || n.mod > 1L)
      return(sprintf("%s holds %d sequences and %d models; a method returns one model of one sequence",
                     where, n.seq, n.mod))
    p <- g$position[!is.na(g$position)]
  }
  if (!length(p)) return(integer())
  if (anyNA(p)) return("the result holds NA; return integer(0) or NULL for a model without guesses")
  if (any(!is.finite(p) | p != trunc(p)))
    return(sprintf("the result holds %s, which is not a whole number",
                   format(p[which(!is.finite(p) | p != trunc(p))[1L]])))
  # Integers sort much faster; beyond their range a position fails anyway.
  s <- sort.int(if (max(abs(p)) <= .int_max) as.integer(p) else p, method = "radix")
  if (.sorted_valid(s, last.base)) return(s)
  check <- .position_check(p, last.base, first = "rows")
  if (check$status == 1L)
    return(sprintf("the result holds position %s, outside 1 to %d (last.base %d)",
                   format(check$value), last.base - 1L, last.base))
  # The smallest position given twice: the first failure in sorted order.
  sprintf("the result holds position %d twice", as.integer(.position_check(s, last.base)$value))
}

# The runs put together and scored: the positions of every run that did
# not fail, checked and sorted by .result_positions(), go to the batch
# scoring once, a scoring per run; failed runs are left out and counted.
# `breaks` are the checked true breaks (.dataset_truth()).
.benchmark_assemble <- function(results, methods, seqs, breaks) {
  n.seq <- seqs$nrow
  n.met <- length(methods)
  n.par <- vapply(methods, function(m) length(m$parameters), 0L, USE.NAMES = FALSE)
  set.first <- c(0L, cumsum(n.par))[seq_len(n.met)]
  n.set <- sum(n.par)
  # Row r of the score table: setting (method and parameter) by sequence.
  # Task t = (s - 1) * n.met + m holds the settings of method m on s.
  set.method <- rep(seq_len(n.met), n.par)
  parameter <- unlist(lapply(methods, `[[`, "parameters"), use.names = FALSE)
  row.set <- rep(seq_len(n.set), each = n.seq)
  row.seq <- rep(seq_len(n.seq), n.set)
  seconds <- double(length(row.set))
  error <- character(length(row.set))
  pos <- vector("list", length(row.set))
  for (m in seq_len(n.met)) for (j in seq_len(n.par[m])) {
    rows <- (set.first[m] + j - 1L) * n.seq + seq_len(n.seq)
    res <- results[(seq_len(n.seq) - 1L) * n.met + m]
    seconds[rows] <- vapply(res, function(x) x$seconds[j], 0)
    error[rows] <- vapply(res, function(x) x$error[j], "")
    pos[rows] <- lapply(res, function(x) x$positions[[j]])
  }
  ok <- is.na(error)
  sc <- which(ok)
  len <- lengths(pos)
  g.pos <- unlist(pos[sc], use.names = FALSE)
  if (is.null(g.pos)) g.pos <- integer()
  scored <- .score_engine(seqs$last.base, breaks$pos, breaks$group, g.pos,
                          rep.int(seq_along(sc), len[sc]), row.seq[sc])

  scores <- data.frame(method = names(methods)[set.method[row.set]],
                       parameter = parameter[row.set], sequence = seqs$sequence[row.seq],
                       n.breaks = tabulate(breaks$group, n.seq)[row.seq],
                       stringsAsFactors = FALSE)
  for (j in c("n.guesses", "false.positive", "false.negative", "imprecision",
              "guess.unidentified", "total")) {
    v <- rep(if (j == "n.guesses") NA_integer_ else NA_real_, length(row.set))
    v[sc] <- scored[[j]]
    scores[[j]] <- v
  }
  scores$seconds <- seconds
  scores$error <- error

  by.parameter <- data.frame(method = names(methods)[set.method], parameter = parameter,
                             n.sequences = tabulate(row.set[ok], n.set),
                             n.failed = tabulate(row.set[!ok], n.set), stringsAsFactors = FALSE)
  # Sums over each setting's scorings in the order of the sequences, as
  # seamLossDataset() sums a model's; NA for a setting that failed everywhere.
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

  best <- integer()
  for (m in seq_len(n.met)) {
    r <- which(set.method == m & by.parameter$n.sequences > 0L)
    if (!length(r)) next
    r <- r[by.parameter$n.failed[r] == min(by.parameter$n.failed[r])]
    best <- c(best, r[which.min(by.parameter$total[r])])
  }
  best.table <- by.parameter[best, , drop = FALSE]
  rownames(best.table) <- NULL

  # The guesses of every run that did not fail: by sequence, in the order
  # the runs first give it, then by setting.
  runs <- sc[order(match(row.seq[sc], unique(row.seq[sc])), row.set[sc], method = "radix")]
  guesses <- .run_guesses(pos[runs])
  run <- runs[guesses$run]
  guess.table <- data.frame(method = names(methods)[set.method[row.set[run]]],
                            parameter = parameter[row.set[run]],
                            sequence = seqs$sequence[row.seq[run]],
                            position = guesses$position, stringsAsFactors = FALSE)
  structure(list(scores = scores, by.parameter = by.parameter, best = best.table,
                 guesses = guess.table),
            class = "seamLossBenchmark")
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
  structure(list(n.methods = length(methods), n.sequences = length(unique(sc$sequence)),
                 n.settings = nrow(object$by.parameter), n.runs = nrow(sc),
                 n.failed = nrow(failed), best = object$best, failed = failed, times = times,
                 run = object$run, skipped = setdiff(methods, object$best$method)),
            class = "summary.seamLossBenchmark")
}

#' @rdname benchmarkSegmenters
#' @export
print.summary.seamLossBenchmark <- function(x, ...) {
  plural <- function(n, what) sprintf("%d %s%s", n, what, if (n == 1L) "" else "s")
  cat(sprintf("seamLoss benchmark: %s x %s, %s, %s%s\n", plural(x$n.methods, "method"),
              plural(x$n.sequences, "sequence"), plural(x$n.settings, "setting"),
              plural(x$n.runs, "run"),
              if (x$n.failed) sprintf(" (%d failed)", x$n.failed) else ""))
  r <- x$run
  if (!is.null(r$seconds))
    cat(sprintf("Ran in %.2f s (the methods' own run times add up to %.2f s) %s\n", r$seconds,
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
    shown <- data.frame(method = b$method, parameter = .id_text(b$parameter),
                        n.failed = b$n.failed, false.positive = b$false.positive,
                        false.negative = b$false.negative, imprecision = b$imprecision,
                        total = b$total, seconds = b$seconds, stringsAsFactors = FALSE)
    print(shown, row.names = FALSE, digits = 4)
  }
  if (length(x$skipped))
    cat(sprintf("Failed on every sequence at every parameter, so not shown: %s\n",
                paste(x$skipped, collapse = ", ")))
  if (any(x$best$n.failed > 0L))
    cat("Methods with failures are summed over fewer sequences than the others: compare totals with that in mind.\n")
  if (x$n.failed) {
    cat(sprintf("Failed runs: %d; the first:\n", x$n.failed))
    f <- utils::head(x$failed, 3L)
    for (i in seq_len(nrow(f)))
      cat(sprintf("  %s, parameter %s, sequence '%s': %s\n", f$method[i], .id_text(f$parameter[i]),
                  f$sequence[i], f$error[i]))
  }
  invisible(x)
}

#' @rdname benchmarkSegmenters
#' @export
print.seamLossBenchmark <- function(x, ...) {
  print(summary(x))
  rows <- function(n) sprintf("%d row%s", n, if (n == 1L) "" else "s")
  cat(sprintf("Tables: $scores (%s), $by.parameter (%s), $best (%s), $guesses; plot(x, \"best\"), plot(x, \"parameters\"), plot(x, \"time\")\n",
              rows(nrow(x$scores)), rows(nrow(x$by.parameter)), rows(nrow(x$best))))
  invisible(x)
}
