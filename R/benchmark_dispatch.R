# How benchmarkSegmenters() runs its tasks: here the tasks are sent out and
# their results come back, and here each task runs its method, one run per
# parameter value. benchmark.R reads the input, makes the tasks and scores
# what comes back; it calls into this file (.dispatch_tasks(), .now(),
# .have()) and this file calls nothing of it.
#
# The tasks go in chunks, each one future. A future that is lost (its worker
# or job died, it could not be sent, it gave no result in time) costs its
# runs one retry each, one run per future, on the workers of the plan; only
# a run that is lost again fails, with the cause. Every run starts from a
# random-number stream of its own and leaves the process as it found it
# (sinks, options, working directory, time limit), every task what it may
# change beyond that (devices, environment variables, locale, search path,
# the global environment's names, umask), and the chunk the session's
# random-number state, so that one bad method cannot spoil the runs after
# it or the session. A method's warnings are recorded with its run,
# never signalled, so that they read the same under every plan and every
# options(warn).

# A job of a batch scheduler costs seconds before its first task (the queue,
# R starting on its node, the packages loading): by default each job carries
# at least this many tasks.
.tasks_per_job <- 50L

# After a lost future, the most its collection waits beyond the time limits
# of the runs it carries: for the results to travel back.
.collect_slack <- 60

# The clock of the run times: the system's real-time clock, read by
# Sys.time() to a microsecond or better. (proc.time() counts whole
# milliseconds, which gives 0 s to many a cheap run.)
.now <- function() unclass(Sys.time())

# The clock's resolution in seconds: the smallest step seen between two
# readings, taken once per session.
.clock_resolution <- function() {
  if (is.null(.runner_state$resolution)) {
    step <- Inf
    for (i in 1:20) {
      a <- .now()
      repeat { b <- .now(); if (b != a) break }
      step <- min(step, b - a)
    }
    .runner_state$resolution <- signif(step, 2)
  }
  .runner_state$resolution
}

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

# The per-run time limit: a positive number of seconds, or Inf for none.
.check_timeout <- function(x, call) {
  if (!is.numeric(x) || is.object(x) || length(x) != 1L || is.na(x) || x <= 0)
    .abort("'timeout' must be a single positive number of seconds, or Inf for no limit, not %s",
           if (is.numeric(x) && length(x) == 1L && !is.na(x)) format(x) else .what_value(x),
           call = call)
  as.double(x)
}

# The tasks of each chunk, by their places. `n.met` tasks in a row belong
# to one sequence. Given chunk.size, chunks of that many tasks in order, as
# future.apply makes them. By default one chunk per worker, or, under a
# batch scheduler, jobs of at least .tasks_per_job tasks and no more jobs
# than workers; the sequences are dealt to the chunks in turn, so that
# sequences of similar size that stand together (chromosomes in their
# order) are spread over the workers.
.task_chunks <- function(n.tasks, n.met, workers, batch, chunk.size = NULL) {
  if (!is.null(chunk.size))
    return(unname(split(seq_len(n.tasks), ceiling(seq_len(n.tasks) / chunk.size))))
  workers <- if (is.finite(workers)) max(1, workers) else n.tasks
  k <- if (batch) max(1, min(workers, n.tasks %/% .tasks_per_job)) else min(workers, n.tasks)
  k <- as.integer(k)
  n.seq <- n.tasks %/% n.met
  of <- if (k <= n.seq) rep((seq_len(n.seq) - 1L) %% k + 1L, each = n.met)
        else (seq_len(n.tasks) - 1L) * k %/% n.tasks + 1L
  unname(split(seq_len(n.tasks), of))
}

# Runs the tasks and returns their results, in the order of the tasks, with
# how they ran and the warnings of the runner to give once the results are
# safe. Under plan(sequential), or without future, they run in this
# session; under any other plan, as futures, one per chunk.
.dispatch_tasks <- function(tasks, methods, progress, chunk.size, timeout, n.met, call) {
  in.session <- function(plan.name)
    list(results = .run_tasks(tasks, methods, progress, timeout),
         run = list(parallel = FALSE, plan = plan.name, workers = 1, n.futures = 0L))
  if (!.have("future")) {
    .say_sequential()
    return(in.session("none (future not used)"))
  }
  future <- function(name) getExportedValue("future", name)
  plan <- future("plan")("next")
  plan.name <- setdiff(class(plan), c("FutureStrategy", "tweaked"))[1L]
  workers <- as.numeric(future("nbrOfWorkers")())
  # One future in this session would only add its cost and capture the
  # output: the tasks run here, as they would in it.
  if (inherits(plan, "sequential")) return(in.session(plan.name))
  batch <- inherits(plan, "batchtools")
  chunks <- .task_chunks(length(tasks), n.met, workers, batch, chunk.size)
  send <- .future_sender(methods, timeout, future, batch)
  futures <- lapply(seq_along(chunks), function(i)
    send(tasks[chunks[[i]]], progress, sprintf("seamLoss-%d-of-%d", i, length(chunks))))
  outcome <- .collect_futures(futures, future, if (batch) 0.5 else 0.02,
                              .future_limits(chunks, tasks, methods, timeout, batch))
  relayed <- attr(outcome, "warnings")
  results <- vector("list", length(tasks))
  lost <- character(length(chunks))
  unloadable <- logical(length(chunks))
  for (i in seq_along(chunks)) {
    v <- outcome[[i]]
    if (inherits(v, "error")) {
      why <- if (inherits(futures[[i]], "error")) "it could not be started"
             else if (inherits(v, "seamLoss_late_future")) "no result in time"
             else "its worker or job died?"
      lost[i] <- sprintf("its future (%d of %d) was lost (%s): %s", i, length(chunks), why,
                         .first_line(.condition_text(v)))
    } else if (!is.null(v$unloadable)) {
      unloadable[i] <- TRUE
      lost[i] <- sprintf("the worker on %s could not load seamLoss: %s", v$node,
                         .first_line(v$unloadable))
    } else {
      results[chunks[[i]]] <- v
    }
  }
  bad <- which(nzchar(lost))
  if (length(bad) && all(unloadable))
    .abort("no worker of the plan '%s' could load seamLoss, so no task ran: %s. This session loaded seamLoss %s from '%s': give the workers that library (e.g. .libPaths(c(\"%s\", .libPaths())) before the plan starts them, or R_LIBS=%s in their environment; under a batch scheduler the package's job template, system.file(\"templates\", \"slurm.tmpl\", package = \"seamLoss\"), passes it on, with the library on a file system the nodes share), or install that version where they run",
           plan.name, outcome[[1L]]$unloadable, attr(send, "version"), attr(send, "lib"),
           attr(send, "lib"), attr(send, "lib"),
           class = "seamLoss_worker_error", call = call)
  retry <- NULL
  if (length(bad)) {
    retry <- .retry_runs(unlist(chunks[bad]), rep(bad, lengths(chunks[bad])), lost, tasks,
                         methods, send, future, workers, timeout, batch)
    # Not one future, first or sent again, could be started: nothing ran.
    if (all(vapply(futures, inherits, NA, "error")) && !retry$n.started)
      .abort("no future could be started under the plan '%s', so no task ran: %s%s",
             plan.name, sub("[.]$", "", .first_line(.condition_text(outcome[[1L]]))),
             if (batch) "" else ". If a worker of the plan died, reset the plan with future::plan(future::sequential) and set yours again",
             class = "seamLoss_worker_error", call = call)
    # Each task of a lost future steps the progress now: its runs went out
    # again without steps of their own.
    for (i in bad) progress(amount = length(chunks[[i]]))
    results[retry$tasks] <- retry$results
    relayed <- c(relayed, retry$relayed)
  }
  list(results = results,
       run = list(parallel = TRUE, plan = plan.name, workers = workers,
                  n.futures = length(chunks), n.lost = length(bad),
                  chunk.size = max(lengths(chunks)),
                  n.retried = if (is.null(retry)) 0L else retry$n.retried),
       warnings = c(if (length(bad)) list(.lost_warning(bad, lost, chunks, retry, plan.name, batch, call)),
                    relayed))
}

# A function that sends a list of tasks out as one future (or returns the
# error that stopped it), with the globals that the methods need. The
# workers load seamLoss from where this session loaded it (which need not
# be in their library paths), the same version, before anything of it
# reaches them: the tasks and methods travel serialized, unpacked only once
# the namespace is there.
.future_sender <- function(methods, timeout, future, batch) {
  shipped <- .method_globals(methods)
  common <- c(.worker_library(), list(.seamLoss.attach = "seamLoss" %in% shipped$packages))
  packages <- setdiff(shipped$packages, "seamLoss")
  make <- future("future")
  send <- function(tasks, progress, label) {
    payload <- serialize(list(tasks = tasks, methods = methods, progress = progress,
                              timeout = timeout), NULL)
    tryCatch(make(.chunk_expression, substitute = FALSE, envir = globalenv(),
                  globals = c(list(.seamLoss.payload = payload), common, shipped$globals),
                  packages = packages, seed = FALSE, lazy = FALSE, label = label),
             error = function(e) e)
  }
  structure(send, lib = common$.seamLoss.lib, version = common$.seamLoss.version)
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

# How long the collection waits for each future: its runs at the time limit
# and .collect_slack more; without a time limit, or under a batch
# scheduler (whose queue may hold a job for hours), as long as it takes.
.future_limits <- function(chunks, tasks, methods, timeout, batch) {
  if (batch || !is.finite(timeout)) return(rep(Inf, length(chunks)))
  vapply(chunks, function(ch) .task_runs(tasks[ch], methods) * timeout + .collect_slack, 0)
}

.task_runs <- function(tasks, methods) {
  sum(vapply(tasks, function(t) if (is.null(t$runs)) length(methods[[t$method]]$parameters)
                                else length(t$runs), 0L))
}

# The runs of the lost futures' tasks (`at`, their places in `tasks`, and
# `from`, the future each came in), each sent again alone, as many at a
# time as the plan has workers, so that a run that kills its worker costs
# itself alone; each runs once more at most. A run whose future could not
# be started was not run: it is sent again, as many times as there may be
# dead workers (up to ten). What
# a run that fails again records is the cause of both losses. The results
# come back by task, every run in place.
.retry_runs <- function(at, from, lost, tasks, methods, send, future, workers, timeout, batch) {
  out <- lapply(at, function(t) .failed_task(length(methods[[tasks[[t]]$method]]$parameters), ""))
  queue <- do.call(rbind, lapply(seq_along(at), function(i)
    cbind(i = i, j = seq_along(methods[[tasks[[at[i]]]$method]]$parameters), tries = 0L)))
  quiet <- function(...) invisible()
  width <- if (is.finite(workers)) max(1L, as.integer(workers)) else nrow(queue)
  # Tries to start each: more than the workers that may be dead.
  starts <- min(width, 8L) + 2L
  retried <- nrow(queue)
  relayed <- list()
  n.lost <- 0L
  n.started <- 0L
  while (nrow(queue)) {
    now <- queue[seq_len(min(width, nrow(queue))), , drop = FALSE]
    queue <- queue[-seq_len(nrow(now)), , drop = FALSE]
    fs <- lapply(seq_len(nrow(now)), function(r) {
      t <- tasks[[at[now[r, "i"]]]]
      t$runs <- now[r, "j"]
      send(list(t), quiet, sprintf("seamLoss-retry-%d", r))
    })
    limits <- if (batch || !is.finite(timeout)) rep(Inf, length(fs)) else rep(timeout + .collect_slack, length(fs))
    n.started <- n.started + sum(!vapply(fs, inherits, NA, "error"))
    got <- .collect_futures(fs, future, if (batch) 0.5 else 0.02, limits)
    relayed <- c(relayed, attr(got, "warnings"))
    for (r in seq_len(nrow(now))) {
      i <- now[r, "i"]
      j <- now[r, "j"]
      v <- got[[r]]
      if (!inherits(v, "error") && is.null(v$unloadable)) {
        one <- v[[1L]]
        out[[i]]$positions[j] <- one$positions
        out[[i]]$seconds[j] <- one$seconds
        out[[i]]$error[j] <- one$error
        out[[i]]$warnings[j] <- one$warnings
        next
      }
      if (inherits(fs[[r]], "error") && now[r, "tries"] < starts) {
        # A dead worker left in the plan may take the future and fail it
        # (future 1.31 does): from now on one at a time, so that the live
        # workers are free when it goes out.
        width <- 1L
        queue <- rbind(queue, cbind(i = i, j = j, tries = now[r, "tries"] + 1L))
        next
      }
      n.lost <- n.lost + 1L
      again <- if (inherits(v, "error")) .first_line(.condition_text(v))
               else sprintf("the worker on %s could not load seamLoss: %s", v$node, .first_line(v$unloadable))
      out[[i]]$error[j] <- sprintf("%s; run again alone, its future was lost too (%s): %s",
                                   lost[from[i]],
                                   if (inherits(fs[[r]], "error")) "it could not be started"
                                   else if (inherits(v, "seamLoss_late_future")) "no result in time"
                                   else "its worker or job died?", again)
    }
  }
  list(tasks = at, results = out, n.retried = retried, n.lost = n.lost, n.started = n.started,
       relayed = relayed)
}

# The warning of lost futures, made now and given once the results are
# safe: how many were lost, how their runs fared when run again, and how to
# reset the plan.
.lost_warning <- function(bad, lost, chunks, retry, plan.name, batch, call) {
  n.failed <- retry$n.lost
  n.runs <- retry$n.retried
  advice <- if (batch) {
    "A job that died (cancelled, out of memory, past its time limit) has left its log in batchtools' registry (the folder .future): give the jobs more time or memory (the plan's resources), or smaller chunks (chunk.size), and run those sequences again"
  } else {
    sprintf("A worker that died may stay in the plan, and futures sent to it later fail too: reset the plan with future::plan(future::sequential) and set yours again%s",
            if (exists(plan.name, envir = asNamespace("future"), inherits = FALSE))
              sprintf(", e.g. future::plan(future::%s)", plan.name) else "")
  }
  .condition("benchmarkSegmenters(): %d of %d futures %s lost; the %d run%s %s carried %s run again, one per future, and %s (the rest are kept); the first loss: %s. %s",
             length(bad), length(chunks), if (length(bad) == 1L) "was" else "were",
             n.runs, if (n.runs == 1L) "" else "s", if (length(bad) == 1L) "it" else "they",
             if (n.runs == 1L) "was" else "were",
             if (n.failed == 0L) "none was lost again"
             else sprintf("%d %s lost again and %s recorded as failed with the cause",
                          n.failed, if (n.failed == 1L) "was" else "were",
                          if (n.failed == 1L) "is" else "are"),
             lost[bad[1L]], advice, class = "seamLoss_lost_futures", call = call,
             fields = list(futures = bad, causes = lost[bad], n.lost.runs = n.failed),
             type = "warning")
}

# What each future evaluates. It names nothing of seamLoss until the
# namespace is loaded, so that future finds no package to load before it.
.chunk_expression <- quote({
  .seamLoss.ns <- tryCatch({
    if (!isNamespaceLoaded("seamLoss"))
      loadNamespace("seamLoss", lib.loc = c(.seamLoss.lib, .libPaths()))
    ns <- asNamespace("seamLoss")
    if (!identical(unname(getNamespaceVersion(ns)), .seamLoss.version))
      stop(sprintf("it has seamLoss %s from '%s', the session %s", getNamespaceVersion(ns),
                   dirname(getNamespaceInfo(ns, "path")), .seamLoss.version))
    if (.seamLoss.attach && !"package:seamLoss" %in% search()) attachNamespace(ns)
    ns
  }, error = function(e) e)
  if (inherits(.seamLoss.ns, "error")) {
    list(unloadable = conditionMessage(.seamLoss.ns), node = Sys.info()[["nodename"]])
  } else {
    get(".run_chunk", envir = .seamLoss.ns)(.seamLoss.payload)
  }
})

.run_chunk <- function(payload) {
  p <- unserialize(payload)
  .run_tasks(p$tasks, p$methods, p$progress, p$timeout)
}

# The runs of a task: one per parameter value of its method, or those of
# `runs` alone (a lost future's run sent again).
.n_runs <- function(task, methods)
  if (is.null(task$runs)) length(methods[[task$method]]$parameters) else length(task$runs)

.failed_task <- function(k, error) {
  list(positions = vector("list", k), seconds = rep(NA_real_, k), error = rep(error, k),
       warnings = vector("list", k))
}

# The gist of a condition's message: its first line, without the
# diagnostics that future appends (sizes of globals, a post-mortem).
.first_line <- function(x) {
  sub("^(.+?)[.]*\\s+(Post-mortem diagnostic|The total size of the|The last few lines of the logged output).*$",
      "\\1.", sub("\n.*", "", x), perl = TRUE)
}

# Where this session loaded seamLoss from, and its version: what the
# workers load.
.worker_library <- function() {
  list(.seamLoss.lib = dirname(system.file(package = "seamLoss")),
       .seamLoss.version = unname(getNamespaceVersion("seamLoss")))
}

# Waits for the futures and returns each one's value, or the error that
# stands for it (from its creation, its polling or its value). Polls them
# all, so that progress arrives from every worker as it is made, and takes
# each as it resolves, so that one lost future holds up no other; waits at
# most `max.wait` seconds between polls. A future whose polling raises an
# error is lost at once (it is not asked again: future's "connection to
# the worker is corrupt" can recur for ever), and so is one still
# unresolved `limits[i]` seconds after the collection began. Warnings that
# a value brings with it (from a worker, outside the runs, which keep
# their own) are kept, not signalled, and come back as the attribute
# "warnings": under options(warn = 2) they would turn the value into an
# error.
.collect_futures <- function(futures, future, max.wait, limits = rep(Inf, length(futures))) {
  resolved <- future("resolved")
  value <- future("value")
  out <- vector("list", length(futures))
  kept <- list()
  pending <- integer()
  for (i in seq_along(futures)) {
    if (inherits(futures[[i]], "error")) out[[i]] <- futures[[i]] else pending <- c(pending, i)
  }
  started <- .now()
  wait <- 0.002
  while (length(pending)) {
    done <- logical(length(pending))
    for (j in seq_along(pending)) {
      i <- pending[j]
      ready <- tryCatch(resolved(futures[[i]]), error = function(e) e)
      if (isFALSE(ready)) {
        if (.now() - started <= limits[i]) next
        ready <- .condition("no result %.0f s after the collection began, longer than its runs may take at the time limit and %d s more",
                            limits[i], as.integer(.collect_slack), class = "seamLoss_late_future")
      }
      out[i] <- list(if (inherits(ready, "error")) ready
                     else tryCatch(withCallingHandlers(value(futures[[i]]), warning = function(w) {
                       kept[[length(kept) + 1L]] <<- w
                       tryInvokeRestart("muffleWarning")
                     }), error = function(e) e))
      done[j] <- TRUE
    }
    pending <- pending[!done]
    if (length(pending) && !any(done)) {
      Sys.sleep(wait)
      wait <- min(1.5 * wait, max.wait)
    }
  }
  structure(out, warnings = kept)
}

# ---- one run, and what it may leave behind ----------------------------------

# The tasks of a chunk, one after another; each is one method on one
# sequence over all its parameter values (or those of task$runs). Each run
# starts from its own substream of the sequence's stream (which sets the
# generator's kinds too, so that no run sees what one before it drew or
# set), and the random-number state of the process is put back after the
# last task; each run goes under the time limit, and what it changed of
# the process (sinks, options, working directory) is put back after it by
# `guard` (.run_guard()), and after each task what its runs may change
# beyond that.
# Returns, by task and run, the positions (NULL where it failed), the
# seconds, the error and the warnings (NULL or the messages). A task that
# stops outside its method's runs fails whole, and the others go on.
#
# All the runs of the chunk go in one loop under one set of handlers,
# entered again after a run that fails: an error (the method's, the time
# limit's, or one in reading its result, such as a result too large to
# check), a restart "abort" (invokeRestart("abort")), and warnings, which
# are kept by run and muffled. The handlers are set up neither run by run
# nor task by task: that is most of what a cheap run costs. `step` says
# where the loop is, so that a failure is put down to the run, or to the
# task, it came from, and the loop goes on from there: 0 the task `ti` is
# done (or none began), 1 its runs go (`at` the run), 2 its end, 3 what it
# changed of the session put back.
.run_tasks <- function(tasks, methods, progress, timeout) {
  guard <- .run_guard()
  restore <- .rng_keeper()
  on.exit({
    restore()
    guard$close()
  })
  n <- length(tasks)
  out <- vector("list", n)
  limited <- is.finite(timeout)
  genv <- globalenv()
  ti <- 0L
  step <- 0L
  task <- fun <- par <- runs <- signal <- last.base <- first.base <- streams <- NULL
  seed <- NA
  subs <- NULL
  positions <- seconds <- error <- warned <- NULL
  k <- 0L
  at <- 0L
  t0 <- 0
  # The task ti set up: its runs and their streams. Run j's stream is
  # substream j - 1 of the task's.
  start <- function() {
    task <<- tasks[[ti]]
    m <- methods[[task$method]]
    fun <<- m$fun
    par <<- m$parameters
    runs <<- if (is.null(task$runs)) seq_along(par) else task$runs
    k <<- length(runs)
    signal <<- task$signal
    last.base <<- task$last.base
    first.base <<- task$first.base
    positions <<- vector("list", k)
    seconds <<- rep(NA_real_, k)
    error <<- rep(NA_character_, k)
    warned <<- vector("list", k)
    # The tasks of one sequence stand together and share its stream: its
    # substreams are made once, for the first of them.
    if (!identical(task$seed, seed)) {
      seed <<- task$seed
      subs <<- list(seed)
    }
    for (j in seq_len(if (k) max(runs) else 0L))
      if (j > length(subs)) subs[[j]] <<- parallel::nextRNGSubStream(subs[[j - 1L]])
    streams <<- subs[runs]
    at <<- 0L
  }
  # The runs of task ti from the one after `at`. (seconds[at] is NA while
  # run `at` is in its method. The clock is .now()'s, read inline.)
  go.runs <- function() {
    while (at < k) {
      at <<- at + 1L
      assign(".Random.seed", streams[[at]], envir = genv)
      t0 <<- unclass(Sys.time())
      # (The limit is set for each run and lifted once, after the last: a
      # run that returns before it has microseconds left for its checks.)
      if (limited) setTimeLimit(Inf, timeout, TRUE)
      r <- fun(signal, par[[runs[at]]])
      s <- unclass(Sys.time()) - t0
      seconds[at] <<- s
      left <- guard$leave()
      if (s >= timeout) {
        # Past the limit, whatever the method made of it: a limit that a
        # method caught, or compiled code that returned late.
        error[at] <<- .time_limit_text(s, timeout)
      } else if (inherits(r, "error")) {
        error[at] <<- .condition_text(r)
      } else if (!is.null(left)) {
        error[at] <<- left
      } else {
        g <- .result_positions(r, signal, last.base, first.base)
        if (is.character(g)) error[at] <<- g else positions[at] <<- list(g)
      }
    }
    if (limited) setTimeLimit(elapsed = Inf)
  }
  # After the runs of task ti: the message sink, the progress, its result.
  end <- function() {
    left <- guard$messages()
    if (!is.null(left)) {
      error[] <<- left
      positions <<- vector("list", k)
    }
    progress(message = task$label)
    out[[ti]] <<- list(positions = positions, seconds = seconds, error = error, warnings = warned)
  }
  go <- function() {
    repeat {
      if (step == 0L) {
        if (ti == n) return(invisible())
        ti <<- ti + 1L
        start()
        step <<- 1L
      }
      if (step == 1L) {
        go.runs()
        step <<- 2L
      }
      if (step == 2L) {
        end()
        step <<- 3L
      }
      guard$after_task()
      step <<- 0L
    }
  }
  # The run `at` failed with `why`: its time, what it changed put back,
  # and the reason, the time limit's first.
  fail <- function(why) {
    if (limited) setTimeLimit(elapsed = Inf)
    if (is.na(seconds[at])) {
      seconds[at] <<- .now() - t0
      guard$leave()
    } else if (limited && .now() - t0 >= timeout) {
      # Its checks ran into the limit: the run took it all.
      seconds[at] <<- .now() - t0
    } else {
      why <- sprintf("its result could not be checked: %s", why)
    }
    error[at] <<- if (seconds[at] >= timeout) .time_limit_text(seconds[at], timeout) else why
  }
  # An error outside the runs: the task fails whole (the session is put
  # back next); one in putting it back stops the call.
  stopped <- function(e) {
    if (step == 1L && at) return(run.failed(.condition_text(e)))
    if (step == 3L) stop(e)
    task.failed(e)
  }
  task.failed <- function(e) {
    out[[ti]] <<- .failed_task(.n_runs(tasks[[ti]], methods),
                               sprintf("the task stopped outside its method: %s", .condition_text(e)))
    step <<- 3L
  }
  run.failed <- function(why) tryCatch(fail(why), error = task.failed)
  interrupted <- FALSE
  repeat {
    withCallingHandlers(
      withRestarts(
        tryCatch(go(), error = stopped),
        abort = function() {
          if (interrupted) return()
          if (step == 1L && at) run.failed("the method aborted its run (invokeRestart(\"abort\"))")
          else invokeRestart("abort")
        }),
      warning = function(w) {
        if (step != 1L) return()
        if (at) warned[[at]] <<- c(warned[[at]], .condition_text(w))
        tryInvokeRestart("muffleWarning")
      },
      # An interrupt (the user's Ctrl-C) ends at the "abort" restart too:
      # it goes on to stop the call, as it would without the runner.
      interrupt = function(i) interrupted <<- TRUE)
    if (interrupted) {
      if (limited) setTimeLimit(elapsed = Inf)
      invokeRestart("abort")
    }
    if (step == 0L && ti == n) break
  }
  out
}

.condition_text <- function(e) {
  msg <- conditionMessage(e)
  if (!length(msg) || !nzchar(msg[1L])) "an error without a message" else msg[1L]
}

# The guessed breaks of one run, sorted, as integers; or, when the result
# is not one model of valid guesses for this sequence, the reason as text.
.result_positions <- function(r, signal, last.base, first.base = 1L) {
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
  # (Integers are whole, and in range: a result of many of them is tested
  # without vectors of the same length.)
  if (!is.integer(p) && any(!is.finite(p) | p != trunc(p)))
    return(sprintf("the result holds %s, which is not a whole number",
                   .id_text(p[which(!is.finite(p) | p != trunc(p))[1L]])))
  # Integers sort much faster; beyond their range a position fails anyway.
  # Most methods give their positions sorted, and sort.int() costs some 14
  # microseconds even on a few: only what is unsorted is sorted.
  # (Valid as given, they are sorted: the test of order is not made twice.)
  s <- if (is.integer(p) || max(abs(p)) <= .int_max) as.integer(p) else p
  if (.sorted_valid(s, last.base, first.base)) return(s)
  if (is.unsorted(s)) {
    s <- sort.int(s, method = "radix")
    if (.sorted_valid(s, last.base, first.base)) return(s)
  }
  check <- .position_check(p, last.base, first = "rows", lower = first.base)
  if (check$status == 1L)
    return(sprintf("the result holds position %s, outside %s",
                   .id_text(check$value), .range_text(first.base, last.base)))
  # The smallest position given twice: the first failure in sorted order.
  sprintf("the result holds position %d twice",
          as.integer(.position_check(s, last.base, lower = first.base)$value))
}

# What the runs may change and the runner puts back after each: the output
# sinks (a run that closes a sink it did not open, or leaves one open,
# fails), the options and the working directory (put back, the run
# stands); and, after each task, the message sink (its runs fail: which of
# them diverted it, the runner cannot tell), and, put back with the task
# standing, the graphics devices (those opened are closed, the current one
# made current again), the environment variables, the locale, the umask,
# the search path (what was attached is detached; namespaces loaded stay
# loaded) and the names new in the global environment. A null sink, split,
# stands under the runs so that a stray sink() closes it rather than the
# caller's. What the runs must leave is taken once, for all the tasks of a
# chunk, and each check costs microseconds: the first ones run after every
# run, the others, which cost tens of microseconds (reading the
# environment variables), after every task.
.run_guard <- function() {
  con <- file(nullfile(), "w")
  base <- sink.number()
  msg <- sink.number(type = "message")
  # (A copy of the option list's cells, pointing to the same values: it
  # compares with .Options without copying anything.)
  opts <- as.pairlist(as.list(.Options))
  wd <- getwd()
  n.ns <- length(loadedNamespaces())
  session <- .session_state()
  sink(con, split = TRUE)
  list(
    # Puts back what the run changed; returns why the run fails, or NULL.
    leave = function() {
      why <- NULL
      n <- sink.number()
      if (n > base + 1L) {
        for (i in seq_len(n - base - 1L)) sink()
        why <- sprintf("the method left %d output sink%s open (sink() without the sink() that ends it); the runner closed %s",
                       n - base - 1L, if (n - base - 1L == 1L) "" else "s",
                       if (n - base - 1L == 1L) "it" else "them")
      } else if (n < base + 1L) {
        why <- "the method closed an output sink it had not opened (a sink() too many)"
        if (n == base) sink(con, split = TRUE)
        else why <- paste0(why, "; the session's own output sinks were closed and cannot be put back")
      }
      if (!identical(.Options, opts)) {
        now <- as.list(.Options)
        old <- as.list(opts)
        # Options new since the run began go, unless a package loaded in
        # the run (and set its own, which stay); changed ones get their
        # values back.
        added <- setdiff(names(now), names(old))
        loaded <- length(loadedNamespaces()) != n.ns
        if (length(added) && !loaded)
          options(stats::setNames(vector("list", length(added)), added))
        changed <- names(old)[!vapply(names(old), function(o) identical(old[[o]], now[[o]]), NA)]
        if (length(changed)) options(old[changed])
        if (loaded) {
          opts <<- as.pairlist(as.list(.Options))
          n.ns <<- length(loadedNamespaces())
        }
      }
      if (!identical(getwd(), wd)) try(setwd(wd), silent = TRUE)
      why
    },
    # After a task's runs: puts the message sink back; returns why the
    # task's runs fail, or NULL.
    messages = function() {
      if (sink.number(type = "message") == msg) return(NULL)
      if (msg == 2L) sink(type = "message")
      else try(sink(getConnection(msg), type = "message"), silent = TRUE)
      "the method diverted messages (sink(type = \"message\")) and did not end it; the runner did"
    },
    # After a task, once its random-number state is back: the rest.
    after_task = function() .restore_session(session),
    # After the chunk: the null sink and anything above it go, and any
    # environment variable new since it began.
    close = function() {
      n <- sink.number()
      if (n > base) for (i in seq_len(n - base)) sink()
      close(con)
      .restore_session(session, all = TRUE)
    })
}

# The locale's categories that R can set.
.locale_categories <- c("LC_COLLATE", "LC_CTYPE", "LC_MONETARY", "LC_NUMERIC", "LC_TIME",
                        "LC_MESSAGES", "LC_PAPER", "LC_MEASUREMENT")

# Environment variables that a method may set and that change what runs
# after it (the time zone, the locale, threads, paths), watched after every
# task though the session has none of them.
.watched_env <- c("TZ", "LANG", "LANGUAGE", "LC_ALL", "LC_COLLATE", "LC_CTYPE", "LC_MESSAGES",
                  "LC_MONETARY", "LC_NUMERIC", "LC_TIME", "OMP_NUM_THREADS",
                  "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS", "R_LIBS", "R_LIBS_USER", "TMPDIR",
                  "PATH", "HOME", "R_DEFAULT_DEVICE", "DISPLAY")

.devices <- function() unlist(get0(".Devices", envir = baseenv(), ifnotfound = list()))

# What .restore_session() puts back, as it is now.
.session_state <- function() {
  env <- Sys.getenv()
  names <- union(names(env), .watched_env)
  list(devices = .devices(), device = grDevices::dev.cur(), open = grDevices::dev.list(),
       env = env, env.names = names, env.values = Sys.getenv(names, unset = NA),
       env.plain = Sys.getenv(names, unset = NA, names = FALSE),
       locale = Sys.getlocale(),
       categories = vapply(.locale_categories, function(c)
         tryCatch(Sys.getlocale(c), error = function(e) NA_character_), ""),
       umask = Sys.umask(NA), search = search(),
       globals = ls(globalenv(), all.names = TRUE, sorted = FALSE),
       n.globals = length(globalenv()),
       seeded = exists(".Random.seed", envir = globalenv(), inherits = FALSE))
}

# Puts back what a task changed of `state` (.session_state()); each step
# on its own, so that one that cannot be done leaves the others. Reading
# every environment variable costs some 30 microseconds, most of a cheap
# task's runs, so after a task the variables of the session and the
# watched ones are read (a new variable of another name is removed when
# the chunk ends, `all = TRUE`).
.restore_session <- function(state, all = FALSE) {
  # Devices opened and left open are closed; the current one is set again.
  if (!identical(.devices(), state$devices)) {
    for (d in setdiff(grDevices::dev.list(), state$open)) try(grDevices::dev.off(d), silent = TRUE)
    if (state$device %in% c(1L, grDevices::dev.list()) && grDevices::dev.cur() != state$device)
      try(grDevices::dev.set(state$device), silent = TRUE)
  }
  # (Unnamed, the values compare without names being set on them.)
  values <- Sys.getenv(state$env.names, unset = NA, names = FALSE)
  if (!identical(values, state$env.plain)) {
    old <- state$env.values
    gone <- is.na(old) & !is.na(values)
    if (any(gone)) Sys.unsetenv(state$env.names[gone])
    back <- !is.na(old) & (is.na(values) | values != old)
    if (any(back)) do.call(Sys.setenv, as.list(stats::setNames(old[back], state$env.names[back])))
  }
  if (all) {
    new <- setdiff(names(Sys.getenv()), names(state$env))
    if (length(new)) Sys.unsetenv(new)
  }
  if (!identical(Sys.getlocale(), state$locale)) {
    for (c in .locale_categories) {
      was <- state$categories[[c]]
      if (!is.na(was) && !identical(Sys.getlocale(c), was))
        try(suppressWarnings(Sys.setlocale(c, was)), silent = TRUE)
    }
  }
  if (!identical(Sys.umask(NA), state$umask)) Sys.umask(state$umask)
  if (!identical(search(), state$search)) {
    for (name in rev(setdiff(search(), state$search))) {
      at <- match(name, search())
      if (!is.na(at)) try(detach(pos = at, character.only = TRUE), silent = TRUE)
    }
  }
  # (The runs' .Random.seed, which the runner removes after the last task,
  # is not a new name.)
  n.globals <- length(globalenv())
  if (n.globals != state$n.globals &&
      (n.globals != state$n.globals + 1L || state$seeded ||
       !exists(".Random.seed", envir = globalenv(), inherits = FALSE))) {
    new <- setdiff(ls(globalenv(), all.names = TRUE, sorted = FALSE), c(state$globals, ".Random.seed"))
    if (length(new)) rm(list = new, envir = globalenv())
  }
  invisible()
}

.time_limit_text <- function(seconds, timeout) {
  sprintf("stopped at the time limit: the run took %.3g s, more than timeout = %s s", seconds,
          format(timeout))
}
