# How benchmarkSegmenters() sends its tasks out and gets their results
# back. The tasks go in chunks, each one future; a future that is lost (its
# worker or job died, it could not be sent) costs the runs it carried and
# nothing else; and every run leaves the process as it found it (sinks,
# options, working directory, time limit), so that one bad method cannot
# spoil the runs after it or the session.

# A job of a batch scheduler costs seconds before its first task (the queue,
# R starting on its node, the packages loading): by default each job carries
# at least this many tasks.
.tasks_per_job <- 50L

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
# how they ran. Under plan(sequential), or without future, they run in this
# session; under any other plan, as futures, one per chunk.
.dispatch_tasks <- function(tasks, methods, progress, chunk.size, timeout, n.met, call) {
  if (!.have("future")) {
    .say_sequential()
    return(list(results = .run_tasks(tasks, methods, progress, timeout),
                run = list(parallel = FALSE, plan = "none (future not used)", workers = 1,
                           n.futures = 0L)))
  }
  future <- function(name) getExportedValue("future", name)
  plan <- future("plan")("next")
  plan.name <- setdiff(class(plan), c("FutureStrategy", "tweaked"))[1L]
  workers <- as.numeric(future("nbrOfWorkers")())
  if (inherits(plan, "sequential")) {
    # One future in this session would only add its cost and capture the
    # output: the tasks run here, as they would in it.
    return(list(results = .run_tasks(tasks, methods, progress, timeout),
                run = list(parallel = FALSE, plan = plan.name, workers = 1, n.futures = 0L)))
  }
  batch <- inherits(plan, "batchtools")
  chunks <- .task_chunks(length(tasks), n.met, workers, batch, chunk.size)
  shipped <- .method_globals(methods)
  # The workers load seamLoss from where this session loaded it (which need
  # not be in their library paths), the same version, before anything of
  # it reaches them: the tasks and methods travel serialized, unpacked only
  # once the namespace is there.
  common <- c(.worker_library(), list(.seamLoss.attach = "seamLoss" %in% shipped$packages))
  packages <- setdiff(shipped$packages, "seamLoss")
  futures <- vector("list", length(chunks))
  for (i in seq_along(chunks)) {
    payload <- serialize(list(tasks = tasks[chunks[[i]]], methods = methods,
                              progress = progress, timeout = timeout), NULL)
    futures[[i]] <- tryCatch(
      future("future")(.chunk_expression, substitute = FALSE, envir = globalenv(),
                       globals = c(list(.seamLoss.payload = payload), common, shipped$globals),
                       packages = packages, seed = FALSE, lazy = FALSE,
                       label = sprintf("seamLoss-%d-of-%d", i, length(chunks))),
      error = function(e) e)
  }
  # A job's state is read from the scheduler and batchtools' files: poll
  # those at most twice a second, workers of this machine every 20 ms.
  outcome <- .collect_futures(futures, future, if (batch) 0.5 else 0.02)
  results <- vector("list", length(tasks))
  lost <- character(length(chunks))
  for (i in seq_along(chunks)) {
    v <- outcome[[i]]
    if (inherits(v, "error")) {
      lost[i] <- .first_line(.condition_text(v))
      why <- if (inherits(futures[[i]], "error")) "it could not be started"
             else "its worker or job died?"
    } else if (!is.null(v$unloadable)) {
      lost[i] <- sprintf("the worker on %s could not load seamLoss: %s", v$node,
                         .first_line(v$unloadable))
      why <- "no task ran"
    } else {
      results[chunks[[i]]] <- v
      next
    }
    failed <- sprintf("its future (%d of %d) was lost (%s): %s", i, length(chunks), why, lost[i])
    results[chunks[[i]]] <- lapply(tasks[chunks[[i]]], function(t)
      .failed_task(length(methods[[t$method]]$parameters), failed))
    progress(amount = length(chunks[[i]]))
  }
  bad <- which(nzchar(lost))
  unloadable <- vapply(outcome, function(v) !inherits(v, "error") && !is.null(v$unloadable), NA)
  if (length(bad) && all(unloadable))
    .abort("no worker of the plan '%s' could load seamLoss, so no task ran: %s. This session loaded seamLoss %s from '%s': give the workers that library (e.g. .libPaths(c(\"%s\", .libPaths())) before the plan starts them, or R_LIBS=%s in their environment; under a batch scheduler the package's job template, system.file(\"templates\", \"slurm.tmpl\", package = \"seamLoss\"), passes it on, with the library on a file system the nodes share), or install that version where they run",
           plan.name, outcome[[1L]]$unloadable, common$.seamLoss.version, common$.seamLoss.lib,
           common$.seamLoss.lib, common$.seamLoss.lib, class = "seamLoss_worker_error", call = call)
  if (length(bad) && all(vapply(futures, inherits, NA, "error")))
    .abort("no future could be started under the plan '%s', so no task ran: %s%s",
           plan.name, sub("[.]$", "", lost[1L]),
           if (batch) "" else ". If a worker of the plan died, reset the plan with future::plan(future::sequential) and set yours again",
           class = "seamLoss_worker_error", call = call)
  if (length(bad)) {
    n.runs <- sum(vapply(chunks[bad], function(ch) sum(vapply(tasks[ch], function(t)
      length(methods[[t$method]]$parameters), 0L)), 0L))
    advice <- if (batch) {
      "A job that died (cancelled, out of memory, past its time limit) has left its log in batchtools' registry (the folder .future): give the jobs more time or memory (the plan's resources), or smaller chunks (chunk.size), and run those sequences again"
    } else {
      sprintf("A worker that died stays in the plan, and futures sent to it later fail too: reset the plan with future::plan(future::sequential) and set yours again%s",
              if (exists(plan.name, envir = asNamespace("future"), inherits = FALSE))
                sprintf(", e.g. future::plan(future::%s)", plan.name) else "")
    }
    .warn("benchmarkSegmenters(): %d of %d futures %s lost, and the %d runs %s carried are recorded as failed (the rest are kept); the first: %s. %s",
          length(bad), length(chunks), if (length(bad) == 1L) "was" else "were", n.runs,
          if (length(bad) == 1L) "it" else "they", lost[bad[1L]], advice,
          class = "seamLoss_lost_futures", call = call,
          fields = list(futures = bad, causes = lost[bad]))
  }
  list(results = results,
       run = list(parallel = TRUE, plan = plan.name, workers = workers,
                  n.futures = length(chunks), n.lost = length(bad),
                  chunk.size = max(lengths(chunks))))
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

# Runs tasks one after another; a task that stops outside its methods'
# runs fails whole, and the others go on.
.run_tasks <- function(tasks, methods, progress, timeout) {
  guard <- .run_guard()
  on.exit(guard$close())
  lapply(tasks, function(task) tryCatch(
    .benchmark_task(task, methods, progress, timeout, guard),
    error = function(e) .failed_task(length(methods[[task$method]]$parameters),
                                     sprintf("the task stopped outside its method: %s",
                                             .condition_text(e)))))
}

.failed_task <- function(k, error) {
  list(positions = vector("list", k), seconds = rep(NA_real_, k), error = rep(error, k))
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
# most `max.wait` seconds between polls.
.collect_futures <- function(futures, future, max.wait) {
  resolved <- future("resolved")
  value <- future("value")
  out <- vector("list", length(futures))
  pending <- integer()
  for (i in seq_along(futures)) {
    if (inherits(futures[[i]], "error")) out[[i]] <- futures[[i]] else pending <- c(pending, i)
  }
  wait <- 0.002
  while (length(pending)) {
    done <- logical(length(pending))
    for (j in seq_along(pending)) {
      i <- pending[j]
      ready <- tryCatch(resolved(futures[[i]]), error = function(e) e)
      if (isFALSE(ready)) next
      out[i] <- list(if (inherits(ready, "error")) ready
                     else tryCatch(value(futures[[i]]), error = function(e) e))
      done[j] <- TRUE
    }
    pending <- pending[!done]
    if (length(pending) && !any(done)) {
      Sys.sleep(wait)
      wait <- min(1.5 * wait, max.wait)
    }
  }
  out
}

# ---- one run, and what it may leave behind ----------------------------------

# A method's run under the time limit: its result, or the error it stopped
# with. The limit is lifted however the run ends.
.timed_run <- function(fun, signal, parameter, timeout) {
  tryCatch({
    setTimeLimit(elapsed = timeout, transient = TRUE)
    fun(signal, parameter)
  }, error = function(e) e, finally = setTimeLimit(elapsed = Inf))
}

# What the runs may change and the runner puts back after each: the output
# sinks (a run that closes a sink it did not open, or leaves one open,
# fails), the options and the working directory (put back, the run
# stands); and, after each task, the message sink (its runs fail: which of
# them diverted it, the runner cannot tell). A null sink, split, stands
# under the runs so that a stray sink() closes it rather than the caller's.
# What the runs must leave is taken once, for all the tasks of a chunk, and
# each check costs microseconds: they run after every run.
.run_guard <- function() {
  con <- file(nullfile(), "w")
  base <- sink.number()
  msg <- sink.number(type = "message")
  # (A copy of the option list's cells, pointing to the same values: it
  # compares with .Options without copying anything.)
  opts <- as.pairlist(as.list(.Options))
  wd <- getwd()
  n.ns <- length(loadedNamespaces())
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
    # After a task: puts the message sink back; returns why the task's
    # runs fail, or NULL.
    messages = function() {
      if (sink.number(type = "message") == msg) return(NULL)
      if (msg == 2L) sink(type = "message")
      else try(sink(getConnection(msg), type = "message"), silent = TRUE)
      "the method diverted messages (sink(type = \"message\")) and did not end it; the runner did"
    },
    # After the chunk: the null sink and anything above it go.
    close = function() {
      n <- sink.number()
      if (n > base) for (i in seq_len(n - base)) sink()
      close(con)
    })
}

.time_limit_text <- function(seconds, timeout) {
  sprintf("stopped at the time limit: the run took %.3g s, more than timeout = %s s", seconds,
          format(timeout))
}
