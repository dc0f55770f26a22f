# benchmark_dispatch.R: how the tasks are cut into futures, what a run may
# leave behind and the runner puts back (sinks, options, working directory;
# after each task devices, environment variables, locale, umask, search
# path and new globals), the per-run time limit, the methods' warnings,
# aborts and failures in reading a result, contained alike in every plan,
# a worker killed by its process id (its future's runs sent again one per
# future, the one that kills again lost with both causes, the rest kept),
# the bounded collection of futures, and workers that must load seamLoss
# from where the session loaded it, or stop before any task with what to
# set.

runner_data <- local({
  p <- simulatedProfiles
  keep <- p$last.base$sequence[1:4]
  list(signal = p$signal[p$signal$sequence %in% keep, ],
       breaks = p$breaks[p$breaks$sequence %in% keep, ],
       last.base = p$last.base[p$last.base$sequence %in% keep, ])
})

# The cheap methods here are often best at an end of their small grids:
# that warning is test-edges.R's subject, not this file's.
run_runner <- function(methods, ...) {
  d <- runner_data
  quiet_ends(benchmarkSegmenters(d$signal, d$breaks, d$last.base, methods = methods, ...))
}

strip_times <- function(b) {
  b$scores$seconds <- NULL
  b$by.parameter$seconds <- NULL
  b$best$seconds <- NULL
  b[c("scores", "by.parameter", "best", "guesses")]
}

# A cheap method of our own: the k largest jumps.
jumps <- function(signal, parameter) {
  d <- abs(diff(signal$signal))
  sort(signal$position[order(d, decreasing = TRUE)[seq_len(parameter)]])
}

skip_without_future <- function() skip_if_not_installed("future")

# Sets a plan until the calling test ends.
local_plan <- function(..., env = parent.frame()) {
  old <- future::plan("list")
  withr::defer(future::plan(old), envir = env)
  future::plan(...)
}

test_that("the tasks are cut into one chunk per worker, or jobs of useful size under a scheduler", {
  chunks <- seamLoss:::.task_chunks
  cases <- list(
    # n.tasks, n.met, workers, batch, chunk.size; expected number of chunks
    list(24, 3, 4, FALSE, NULL, 4L),
    list(24, 3, 100, FALSE, NULL, 24L),
    list(600, 3, 8, FALSE, NULL, 8L),
    list(24, 3, 100, TRUE, NULL, 1L),
    list(600, 3, 100, TRUE, NULL, 12L),
    list(60000, 3, 100, TRUE, NULL, 100L),
    list(600, 3, 4, TRUE, NULL, 4L),
    list(24, 3, Inf, TRUE, NULL, 1L),
    list(24, 3, 100, TRUE, 4, 6L),
    list(25, 5, 2, FALSE, 10, 3L),
    list(7, 1, 3, FALSE, NULL, 3L))
  for (case in cases) {
    info <- paste(format(case[1:4]), collapse = " ")
    ch <- chunks(case[[1]], case[[2]], case[[3]], case[[4]], case[[5]])
    expect_length(ch, case[[6]])
    # Every task once, in order within its chunk.
    expect_identical(sort(unlist(ch)), seq_len(case[[1]]), info = info)
    expect_false(any(vapply(ch, is.unsorted, NA)), info = info)
    if (!is.null(case[[5]])) {
      expect_true(all(lengths(ch) <= case[[5]]), info = info)
    } else if (case[[1]] / case[[2]] >= length(ch)) {
      # Sequences are dealt whole: the tasks of a sequence share a chunk,
      # and chunks differ by at most one sequence.
      of <- rep(seq_along(ch), lengths(ch))[order(unlist(ch))]
      expect_true(all(tapply(of, rep(seq_len(case[[1]] / case[[2]]), each = case[[2]]),
                             function(x) length(unique(x))) == 1L), info = info)
      expect_lte(diff(range(lengths(ch))), case[[2]])
    }
  }
  # Chromosomes in their order of size go round the workers.
  expect_identical(chunks(12, 1, 3, FALSE)[[1]], c(1L, 4L, 7L, 10L))
})

test_that("a run's sinks, options and working directory are put back, and a sink left wrong fails the run", {
  wd <- getwd()
  sinks <- sink.number()
  spare <- tempfile()
  dir.create(spare)
  on.exit(unlink(spare, recursive = TRUE), add = TRUE)
  methods <- list(
    jumps = segmenter(jumps, 1:2),
    closes = segmenter(function(signal, parameter) { sink(); jumps(signal, parameter) }, 1:2),
    leaves = segmenter(function(signal, parameter) {
      sink(tempfile()); sink(tempfile()); jumps(signal, parameter) }, 1),
    messages = segmenter(function(signal, parameter) {
      sink(file(tempfile(), "w"), type = "message"); jumps(signal, parameter) }, 1),
    settles = segmenter(function(signal, parameter) {
      options(digits = 3, seamLoss.test.option = "set in a run", warn = 1)
      setwd(spare)
      jumps(signal, parameter)
    }, 1))
  errors <- c(jumps = NA, closes = "the method closed an output sink it had not opened (a sink() too many)",
              leaves = "the method left 2 output sinks open (sink() without the sink() that ends it); the runner closed them",
              messages = "the method diverted messages (sink(type = \"message\")) and did not end it; the runner did",
              settles = NA)
  plans <- list(sequential = list(future::sequential), multisession = list(future::multisession, workers = 2))
  if (!requireNamespace("future", quietly = TRUE)) plans <- plans[1]
  results <- list()
  for (p in names(plans)) {
    if (requireNamespace("future", quietly = TRUE)) do.call(local_plan, plans[[p]])
    digits <- getOption("digits")
    b <- run_runner(methods)
    sc <- b$scores
    for (m in names(errors))
      expect_identical(unique(sc$error[sc$method == m]), unname(errors[m]), info = paste(p, m))
    # The session is as it was.
    expect_identical(sink.number(), sinks, info = p)
    expect_identical(sink.number(type = "message"), 2L, info = p)
    expect_identical(getwd(), wd, info = p)
    expect_identical(getOption("digits"), digits, info = p)
    expect_null(getOption("seamLoss.test.option"))
    # Runs after the faulty ones are scored as without them.
    alone <- run_runner(methods[c("jumps", "settles")])
    kept <- strip_times(b)$scores[sc$method %in% c("jumps", "settles"), ]
    rownames(kept) <- NULL
    expect_identical(strip_times(alone)$scores, kept, info = p)
    results[[p]] <- strip_times(b)
  }
  if (length(results) == 2L) expect_identical(results$sequential, results$multisession)
})

test_that("a method that runs for ever stops at the time limit, in every plan", {
  methods <- list(jumps = segmenter(jumps, 1:2),
                  endless = segmenter(function(signal, parameter) {
                    if (parameter == 2) repeat {} else jumps(signal, parameter) }, 1:2),
                  stubborn = segmenter(function(signal, parameter) {
                    # catches the limit and goes on: its result comes too late
                    tryCatch(repeat {}, error = function(e) NULL)
                    t0 <- Sys.time()
                    while (Sys.time() - t0 < 0.3) NULL
                    integer() }, 1L))
  plans <- list(list(future::sequential), list(future::multisession, workers = 2))
  if (!requireNamespace("future", quietly = TRUE)) plans <- plans[1]
  reference <- run_runner(methods["jumps"])
  for (p in plans) {
    if (requireNamespace("future", quietly = TRUE)) do.call(local_plan, p)
    b <- run_runner(methods, timeout = 0.4)
    sc <- b$scores
    stopped <- sc$method == "stubborn" | (sc$method == "endless" & sc$parameter == 2)
    # Every endless run of the four sequences was stopped, the rest ran.
    expect_identical(sum(stopped), 8L)
    expect_true(all(grepl("^stopped at the time limit: the run took [0-9.]+ s, more than timeout = 0.4 s$",
                          sc$error[stopped])))
    expect_true(all(sc$seconds[stopped] >= 0.4))
    expect_true(all(is.na(sc$error[!stopped])))
    expect_identical(b$run$timeout, 0.4)
    # The runs within the limit are the same as without it.
    expect_identical(strip_times(b)$scores[sc$method == "jumps", ], strip_times(reference)$scores)
  }
  # The limit is lifted after the runs: a loop past it ends as it would.
  lifted <- tryCatch({
    t0 <- Sys.time()
    while (Sys.time() - t0 < 0.6) NULL
    "lifted"
  }, error = conditionMessage)
  expect_identical(lifted, "lifted")
  # (Its refusals are in the table of test-benchmark.R.)
})

# A method that kills the worker that runs it on the second sequence:
# `once` the first time (a marker file says it did), else every time.
killer_methods <- function(once) {
  session <- Sys.getpid()
  victim <- runner_data$last.base$sequence[2]
  first <- runner_data$signal$signal[runner_data$signal$sequence == victim][1]
  marker <- tempfile()
  list(jumps = segmenter(jumps, 1:2), killer = segmenter(function(signal, parameter) {
    if (Sys.getpid() != session && identical(signal$signal[1], first) &&
        !(once && file.exists(marker))) {
      file.create(marker)
      tools::pskill(Sys.getpid(), 9L)
    }
    jumps(signal, parameter)
  }, 1))
}

# The killed workers' sockets outlive the plans that cannot stop them: they
# are closed when the test ends, after the plans.
close_dead_sockets <- function(env = parent.frame()) {
  open.before <- getAllConnections()
  withr::defer(for (con in setdiff(getAllConnections(), open.before))
    if (summary.connection(con)$class == "sockconn") try(close(getConnection(con)), silent = TRUE),
    envir = env)
}

test_that("a worker killed by its process id: its future's runs go out again, one per future, and nothing is lost", {
  skip_without_future()
  close_dead_sockets()
  methods <- killer_methods(once = TRUE)
  local_plan(future::sequential)
  alone <- run_runner(methods)
  local_plan(future::multisession, workers = 2)
  w <- expect_warning(b <- run_runner(methods), class = "seamLoss_lost_futures")
  expect_match(conditionMessage(w), "1 of 2 futures was lost; the 6 runs it carried were run again, one per future, and none was lost again (the rest are kept); the first loss: its future (2 of 2) was lost (its worker or job died?)",
               fixed = TRUE)
  expect_match(conditionMessage(w), "reset the plan with future::plan(future::sequential) and set yours again, e.g. future::plan(future::multisession)",
               fixed = TRUE)
  expect_identical(w$futures, 2L)
  expect_identical(w$n.lost.runs, 0L)
  expect_identical(b$run$n.futures, 2L)
  expect_identical(b$run$n.lost, 1L)
  expect_identical(b$run$n.retried, 6L)
  # Every run is what the session gave, with its time.
  expect_identical(strip_times(b), strip_times(alone))
  expect_false(anyNA(b$scores$seconds))
  # The plan keeps working: a later call gives the same again.
  # (future 1.31 gives the dead worker futures, which are lost and sent
  # again: the runs are kept all the same.)
  lost_ok <- function(expr) withCallingHandlers(expr,
    seamLoss_lost_futures = function(w) invokeRestart("muffleWarning"))
  again <- lost_ok(run_runner(methods["jumps"]))
  expect_identical(strip_times(again), strip_times(lost_ok(run_runner(methods["jumps"], chunk.size = 1))))
})

test_that("a run that kills its worker every time is lost alone, with both causes, under any chunking", {
  skip_without_future()
  close_dead_sockets()
  methods <- killer_methods(once = FALSE)
  local_plan(future::sequential)
  alone <- run_runner(methods)
  for (size in list(NULL, 1)) {
    # Three fresh workers: the run kills one, and one more when it is sent
    # again; the third is left for the others.
    local_plan(future::multisession, workers = 3)
    w <- expect_warning(b <- run_runner(methods, chunk.size = size), class = "seamLoss_lost_futures")
    info <- if (is.null(size)) "default chunks" else "chunk.size = 1"
    sc <- b$scores
    victim <- sc$method == "killer" & sc$sequence == runner_data$last.base$sequence[2]
    # (future 1.31 may send it to the worker it killed: "could not be started".)
    expect_match(sc$error[victim], "^its future \\([0-9]+ of [0-9]+\\) was lost \\(its worker or job died\\?\\): .+; run again alone, its future was lost too \\((its worker or job died\\?|it could not be started)\\): .+",
                 info = info)
    expect_true(is.na(sc$total[victim]) && is.na(sc$seconds[victim]), info = info)
    # Every other run is what the session gave, or, where future gives a
    # dead worker more work (as 1.31 does, under chunk.size = 1, once two of
    # the three are dead), failed with the cause of both losses.
    same <- vapply(seq_len(nrow(sc)), function(r)
      identical(strip_times(b)$scores[r, ], strip_times(alone)$scores[r, ]), NA)
    expect_true(all(same[!victim] | grepl("; run again alone, its future was lost too (it could not be started)",
                                          sc$error[!victim], fixed = TRUE)), info = info)
    expect_identical(w$n.lost.runs, sum(!is.na(sc$error)), info = info)
    # A future that relaunches dead workers loses the one run alone.
    if (is.null(size) || utils::packageVersion("future") >= "1.40") {
      expect_match(conditionMessage(w), "and 1 was lost again and is recorded as failed with the cause",
                   fixed = TRUE, info = info)
      expect_identical(b$by.parameter$n.failed, c(0L, 0L, 1L), info = info)
    }
    future::plan(future::sequential)
  }
})

test_that("collecting futures: a polling that raises loses the future at once, and every future has a bound", {
  calls <- 0L
  fake <- function(resolved) function(name) switch(name, resolved = resolved,
                                                  value = function(f) stop("no value here"))
  ok <- structure(list(), class = "Future")
  # (The future framework's "connection to the worker is corrupt" can recur
  # for ever: it is not asked again.)
  out <- seamLoss:::.collect_futures(list(ok), fake(function(f) {
    calls <<- calls + 1L
    stop("connection to the worker is corrupt")
  }), 0.01, limits = 1)
  expect_s3_class(out[[1]], "error")
  expect_identical(conditionMessage(out[[1]]), "connection to the worker is corrupt")
  expect_identical(calls, 1L)
  # A future never resolved is lost at its bound; one resolved is taken.
  polls <- 0L
  out <- seamLoss:::.collect_futures(list(ok, ok), function(name) switch(name,
    resolved = function(f) { polls <<- polls + 1L; FALSE }, value = function(f) 1),
    0.01, limits = c(0.05, 0.05))
  expect_true(all(vapply(out, inherits, NA, "seamLoss_late_future")))
  expect_gt(polls, 2L)
  out <- seamLoss:::.collect_futures(list(ok, simpleError("not started")), function(name)
    switch(name, resolved = function(f) TRUE, value = function(f) { warning("from the worker"); 7 }),
    0.01)
  expect_identical(out[[1]], 7)
  expect_identical(conditionMessage(out[[2]]), "not started")
  # The value's warnings are kept for later, not signalled.
  expect_identical(vapply(attr(out, "warnings"), conditionMessage, ""), "from the worker")
})

test_that("futures: one per worker by default, chunk.size overrides, and $run counts them", {
  skip_without_future()
  local_plan(future::sequential)
  alone <- run_runner(list(binseg = "binseg", jumps = segmenter(jumps, 1:3)))
  expect_identical(alone$run$n.futures, 0L)
  expect_false(alone$run$parallel)
  local_plan(future::multisession, workers = 3)
  for (size in list(NULL, 1, 3, 100)) {
    b <- run_runner(list(binseg = "binseg", jumps = segmenter(jumps, 1:3)), chunk.size = size)
    expect_identical(strip_times(b), strip_times(alone))
    expect_identical(b$run$n.futures, if (is.null(size)) 3L else as.integer(ceiling(8 / size)))
    expect_identical(b$run$n.lost, 0L)
  }
  # Forked workers, where the platform has them, give the same.
  if (future::supportsMulticore()) {
    local_plan(future::multicore, workers = 2)
    forked <- run_runner(list(binseg = "binseg", jumps = segmenter(jumps, 1:3)))
    expect_identical(strip_times(forked), strip_times(alone))
    expect_identical(forked$run$n.futures, 2L)
  }
})

test_that("workers load seamLoss from where the session loaded it, with lib.loc alone", {
  skip_without_future()
  lib <- dirname(system.file(package = "seamLoss"))
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script), add = TRUE)
  writeLines(c(
    sprintf("lib <- %s", deparse(lib)),
    "if (nzchar(system.file(package = 'seamLoss'))) { cat('SKIP: seamLoss is in the default library\\n'); quit(status = 0) }",
    "library(seamLoss, lib.loc = lib)",
    "stopifnot(!lib %in% .libPaths())",
    "p <- simulatedProfiles",
    "strip <- function(b) { b$scores$seconds <- NULL; b$by.parameter$seconds <- NULL; b$best$seconds <- NULL; b[c('scores', 'by.parameter', 'best', 'guesses')] }",
    "helper <- function(signal, k) signal$position[seq_len(k) * 10]",
    "methods <- list(binseg = 'binseg', mine = segmenter(function(signal, parameter) helper(signal, parameter), 1:2),",
    "                attached = segmenter(function(signal, parameter) asGuesses(helper(signal, parameter))$position, 1))",
    "future::plan(future::sequential)",
    "a <- benchmarkSegmenters(p$signal, p$breaks, p$last.base, methods = methods)",
    "for (plan in c('multisession', 'cluster')) {",
    "  future::plan(plan, workers = 2)",
    "  b <- benchmarkSegmenters(p$signal, p$breaks, p$last.base, methods = methods)",
    "  future::plan(future::sequential)",
    "  cat(plan, b$run$n.futures, identical(strip(a), strip(b)), all(is.na(b$scores$error)), '\\n')",
    "}"), script)
  # The child has this session's libraries but the one that holds seamLoss,
  # which it knows only as the lib.loc it is given.
  others <- setdiff(normalizePath(.libPaths()), normalizePath(lib))
  env <- c(paste0("R_LIBS=", paste(others, collapse = .Platform$path.sep)), "R_LIBS_USER=NULL",
           "R_TESTS=")
  out <- system2(file.path(R.home("bin"), "Rscript"), script, stdout = TRUE, stderr = TRUE, env = env)
  if (any(grepl("^SKIP", out))) skip(out[grepl("^SKIP", out)][1])
  expect_identical(attr(out, "status"), NULL, info = paste(out, collapse = "\n"))
  expect_true("multisession 2 TRUE TRUE " %in% out, info = paste(out, collapse = "\n"))
  expect_true("cluster 2 TRUE TRUE " %in% out, info = paste(out, collapse = "\n"))
})

test_that("workers that cannot load this seamLoss stop the call before any task, saying what to set", {
  skip_without_future()
  local_plan(future::multisession, workers = 2)
  where <- seamLoss:::.worker_library()
  # Workers that find only another version, as on nodes without the
  # session's library.
  local_internal(.worker_library = function() list(.seamLoss.lib = file.path(tempdir(), "no-such-library"),
                                                   .seamLoss.version = "0.0.0.9"))
  ran <- tempfile()
  on.exit(unlink(ran), add = TRUE)
  marker <- segmenter(function(signal, parameter) { cat("ran\n", file = ran, append = TRUE); integer() }, 1)
  err <- expect_refusal(run_runner(list(marker = marker)),
                        "no worker of the plan 'multisession' could load seamLoss, so no task ran: ",
                        class = c("seamLoss_worker_error", "seamLoss_error"), call = "benchmarkSegmenters")
  expect_match(conditionMessage(err), "This session loaded seamLoss 0.0.0.9 from", fixed = TRUE)
  expect_match(conditionMessage(err), "system.file(\"templates\", \"slurm.tmpl\", package = \"seamLoss\")", fixed = TRUE)
  expect_false(file.exists(ran))
  expect_false(identical(where$.seamLoss.version, "0.0.0.9"))
})

test_that("futures that cannot be started stop the call before any task, with future's reason", {
  skip_without_future()
  local_plan(future::multisession, workers = 2)
  withr::local_options(future.globals.maxSize = 5000)
  # future 1.31 refuses such a future as it is made; later versions take it
  # and lose it: every run, sent again alone, is lost with the reason.
  res <- tryCatch(withCallingHandlers(run_runner(list(jumps = segmenter(jumps, 1:2))),
                                      seamLoss_lost_futures = function(w) invokeRestart("muffleWarning")),
                  seamLoss_worker_error = function(e) e)
  if (utils::packageVersion("future") < "1.40" || inherits(res, "error")) {
    err <- expect_refusal(stop(res),
                          "no future could be started under the plan 'multisession', so no task ran: ",
                          class = c("seamLoss_worker_error", "seamLoss_error"), call = "benchmarkSegmenters")
    expect_match(conditionMessage(err), "future.globals.maxSize", fixed = TRUE)
  } else if (all(is.na(res$scores$error))) {
    # (A future that does not apply the limit to these globals.)
    withr::with_options(list(future.globals.maxSize = NULL), {
      future::plan(future::sequential)
      expect_identical(strip_times(res), strip_times(run_runner(list(jumps = segmenter(jumps, 1:2)))))
    })
  } else {
    expect_true(all(grepl("future.globals.maxSize", res$scores$error, fixed = TRUE)))
  }
})

test_that("a method's warnings, aborts and unreadable results are its run's alone, alike in every plan and whatever the caller's warning options", {
  big <- function(signal, parameter) if (parameter == 2) seq_len(3e8) else jumps(signal, parameter)
  methods <- list(
    jumps = segmenter(jumps, 1:2),
    warns = segmenter(function(signal, parameter) {
      if (parameter == 2) { warning("careful"); warning("very careful") }
      jumps(signal, parameter)
    }, 1:2),
    aborts = segmenter(function(signal, parameter) {
      if (parameter == 1) invokeRestart("abort")
      jumps(signal, parameter)
    }, 1:2))
  callers <- list(plain = function(f) f(),
                  warn.2 = function(f) withr::with_options(list(warn = 2), f()),
                  suppressed = function(f) suppressWarnings(f()))
  plans <- list(sequential = list(future::sequential), multisession = list(future::multisession, workers = 2))
  if (!requireNamespace("future", quietly = TRUE)) plans <- plans[1]
  results <- list()
  for (p in names(plans)) {
    if (requireNamespace("future", quietly = TRUE)) do.call(local_plan, plans[[p]])
    for (k in names(callers)) {
      info <- paste(p, k)
      said <- list()
      b <- withCallingHandlers(callers[[k]](function() run_runner(methods)),
                               seamLoss_method_warnings = function(w) {
                                 said[[length(said) + 1L]] <<- w
                                 invokeRestart("muffleWarning")
                               })
      sc <- b$scores
      # The warnings are kept by run, and the runs that warned are scored.
      warned <- sc$method == "warns" & sc$parameter == 2
      expect_true(all(is.na(sc$error[warned])), info = info)
      expect_identical(b$warnings$warning, rep(c("careful", "very careful"), 4), info = info)
      expect_identical(unique(b$warnings[c("method", "parameter")]),
                       data.frame(method = "warns", parameter = 2L), info = info)
      expect_identical(b$warnings$sequence, rep(runner_data$last.base$sequence, each = 2), info = info)
      if (k != "suppressed") {
        expect_length(said, 1L)
        expect_match(conditionMessage(said[[1]]), "4 runs gave 8 warnings, kept in $warnings", fixed = TRUE, info = info)
      }
      # An abort fails its run alone.
      aborted <- sc$method == "aborts" & sc$parameter == 1
      expect_identical(sum(aborted), 4L, info = info)
      expect_identical(unique(sc$error[aborted]), "the method aborted its run (invokeRestart(\"abort\"))", info = info)
      expect_true(all(is.na(sc$error[!aborted])), info = info)
      expect_output(print(b), "The methods' runs gave 8 warnings, kept in $warnings (the runs are scored).",
                    fixed = TRUE, info = info)
      results[[info]] <- strip_times(b)
      results[[info]]$warnings <- b$warnings
    }
  }
  for (r in results[-1]) expect_identical(r, results[[1]])
  # A result that cannot be checked (here, where memory runs short) fails
  # its run alone, as the method's.
  check <- seamLoss:::.result_positions
  local_internal(.result_positions = function(r, ...)
    if (length(r) > 1e6) stop("cannot allocate vector of size 1.1 Gb") else check(r, ...))
  local_plan(future::sequential)
  b <- run_runner(list(jumps = segmenter(jumps, 1:2), big = segmenter(big, 1:3)))
  sc <- b$scores
  huge <- sc$method == "big" & sc$parameter == 2
  expect_identical(unique(sc$error[huge]), "its result could not be checked: cannot allocate vector of size 1.1 Gb")
  expect_true(all(is.na(sc$error[!huge])))
})

test_that("under the chunk's one set of handlers, a fault is put down to its run or its task, and the tasks after it run", {
  # Three tasks of two runs: the first task's second run aborts, the
  # second task's progress step fails (outside its method: the task fails
  # whole, what it left in the session put back), the third warns in its
  # first run. A warning outside the runs reaches the caller; the
  # random-number state is the caller's again after the last task.
  sig <- list(position = 1:20, signal = rep(0:1, each = 10))
  seed <- seamLoss:::.sequence_streams(7, 1)[[1]]
  draws <- function(signal, parameter) {
    if (parameter == 2 && identical(signal$tag, "a")) invokeRestart("abort")
    if (parameter == 1 && identical(signal$tag, "c")) warning("careful")
    sort(sample(19L, 2L))
  }
  methods <- list(list(fun = draws, parameters = 1:2))
  task <- function(tag) list(method = 1L, label = tag, signal = c(sig, tag = tag),
                             last.base = 20L, first.base = 1L, seed = seed)
  progress <- function(..., message = "") {
    if (message == "b") { assign("left.by.progress", 1, envir = globalenv()); stop("no progress") }
    if (message == "c") warning("after the runs")
  }
  set.seed(1)
  before <- .Random.seed
  expect_warning(out <- seamLoss:::.run_tasks(list(task("a"), task("b"), task("c")), methods,
                                              progress, Inf),
                 "after the runs")
  expect_identical(.Random.seed, before)
  expect_false(exists("left.by.progress", envir = globalenv()))
  expect_identical(out[[1]]$error, c(NA, "the method aborted its run (invokeRestart(\"abort\"))"))
  expect_identical(out[[2]]$error, rep("the task stopped outside its method: no progress", 2))
  expect_identical(out[[2]]$positions, list(NULL, NULL))
  expect_identical(out[[3]]$error, c(NA_character_, NA_character_))
  expect_identical(out[[3]]$warnings, list("careful", NULL))
  # Each run drew from its own substream: the same draws in every task.
  expect_identical(out[[3]]$positions, {
    s2 <- parallel::nextRNGSubStream(seed)
    withr::with_preserve_seed({
      assign(".Random.seed", seed, envir = globalenv()); a <- sort(sample(19L, 2L))
      assign(".Random.seed", s2, envir = globalenv()); b <- sort(sample(19L, 2L))
      list(a, b)
    })
  })
  expect_identical(out[[1]]$positions[[1]], out[[3]]$positions[[1]])
  # In a session without a .Random.seed, the runs' seed is no new global of
  # theirs, and one that is goes after its task: the next task's runs do
  # not see it; after the last, neither is left.
  withr::with_preserve_seed({
    if (exists(".Random.seed", envir = globalenv())) rm(".Random.seed", envir = globalenv())
    leaves <- function(signal, parameter) {
      seen <- exists("left.by.run", envir = globalenv())
      if (identical(signal$tag, "a")) assign("left.by.run", 1, envir = globalenv())
      if (seen) 5L else integer()
    }
    out <- seamLoss:::.run_tasks(list(task("a"), task("b")), list(list(fun = leaves, parameters = 1:2)),
                                 function(...) invisible(), Inf)
    expect_identical(lapply(out, `[[`, "positions"), list(list(integer(), 5L), list(integer(), integer())))
    expect_false(exists("left.by.run", envir = globalenv()))
    expect_false(exists(".Random.seed", envir = globalenv()))
  })
})

test_that("a result too large for the memory fails its run alone, as the method's", {
  skip_on_os("windows")
  # (AddressSanitizer maps terabytes of shadow memory: no limit on virtual
  # memory leaves it room.)
  skip_if(nzchar(Sys.getenv("ASAN_OPTIONS")) || grepl("asan", Sys.getenv("LD_PRELOAD")),
          "under AddressSanitizer, which cannot run under ulimit -v")
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script), add = TRUE)
  writeLines(c(
    sprintf("library(seamLoss, lib.loc = %s)", deparse(dirname(system.file(package = "seamLoss")))),
    "p <- simulatedProfiles",
    "keep <- p$last.base$sequence[1:2]",
    "big <- function(signal, parameter) if (parameter == 2) seq_len(3e8) else signal$position[seq_len(parameter)]",
    "b <- suppressWarnings(benchmarkSegmenters(p$signal[p$signal$sequence %in% keep, ], p$breaks[p$breaks$sequence %in% keep, ], p$last.base[p$last.base$sequence %in% keep, ], methods = list(big = segmenter(big, 1:3))))",
    "cat(paste0('RESULT ', b$scores$parameter, ' ', ifelse(is.na(b$scores$error), 'scored', b$scores$error)), sep = '\\n')"),
    script)
  cmd <- sprintf("ulimit -v 2000000 && exec %s %s", shQuote(file.path(R.home("bin"), "Rscript")), shQuote(script))
  out <- system2("bash", c("-c", shQuote(cmd)), stdout = TRUE, stderr = TRUE)
  res <- sub("^RESULT ", "", grep("^RESULT ", out, value = TRUE))
  expect_identical(sum(startsWith(res, "1 scored")), 2L, info = paste(out, collapse = "\n"))
  expect_identical(sum(startsWith(res, "3 scored")), 2L, info = paste(out, collapse = "\n"))
  expect_true(all(grepl("^2 its result could not be checked: cannot allocate", res[startsWith(res, "2 ")])),
              info = paste(out, collapse = "\n"))
})

test_that("what a method changes of the session is put back after each of its tasks", {
  if (requireNamespace("future", quietly = TRUE)) local_plan(future::sequential)
  log <- tempfile()
  on.exit(unlink(log), add = TRUE)
  other.collate <- if (identical(Sys.getlocale("LC_COLLATE"), "C")) "en_US.UTF-8" else "C"
  state <- function() c(tz = Sys.getenv("TZ", unset = "<unset>"), home = Sys.getenv("HOME"),
                        collate = Sys.getlocale("LC_COLLATE"), umask = format(Sys.umask(NA)),
                        attached = "seamLoss_test_attached" %in% search(),
                        global = exists("seamLoss_test_global", envir = globalenv()),
                        devices = length(grDevices::dev.list()), current = grDevices::dev.cur())
  before <- state()
  messy <- function(signal, parameter) {
    cat(parameter, paste(state(), collapse = "|"), "\n", file = log, append = TRUE)
    Sys.setenv(TZ = "Pacific/Auckland", HOME = tempdir(), SEAMLOSS_TEST_VAR = "set")
    suppressWarnings(Sys.setlocale("LC_COLLATE", other.collate))
    Sys.umask("077")
    attach(list(x = 1), name = "seamLoss_test_attached", warn.conflicts = FALSE)
    assign("seamLoss_test_global", 1, envir = globalenv())
    grDevices::pdf(NULL)
    jumps(signal, parameter)
  }
  b <- run_runner(list(messy = segmenter(messy, 1:2), jumps = segmenter(jumps, 1)))
  expect_true(all(is.na(b$scores$error)))
  expect_identical(state(), before)
  expect_identical(Sys.getenv("SEAMLOSS_TEST_VAR", unset = NA), NA_character_)
  # Each task's first run found the session as it was.
  seen <- strsplit(trimws(readLines(log)), " ")
  first <- vapply(seen[vapply(seen, `[`, "", 1L) == "1"], `[`, "", 2L)
  expect_length(first, 4L)
  expect_identical(unique(first), paste(before, collapse = "|"))
})

test_that("run times come from a clock of a microsecond or better, and cheap runs take time", {
  b <- run_runner(list(jumps = segmenter(jumps, 1:3), none = segmenter(function(signal, parameter) NULL, 1:3)))
  # The recorded figure is the smallest step seen between two readings, so
  # it includes the cost of a reading and grows on a busy machine (1.4 us
  # seen under load): what must hold is that the clock is far finer than
  # the millisecond of proc.time(), which timed a third of cheap runs as 0.
  expect_lt(b$run$clock.resolution, 1e-4)
  expect_identical(b$run$clock, "Sys.time()")
  expect_true(all(b$scores$seconds > 0))
})

# Debian's future (1.31) and a current one from CRAN handle a worker that
# died differently (the newer one starts it again): the tests above run
# under both. tools/install-deps.sh puts the CRAN one in a library of its
# own; this runs this file in a child R with that library first.
test_that("the runner's tests hold under the current future from CRAN too", {
  skip_if(nzchar(Sys.getenv("SEAMLOSS_FUTURE_CRAN_RUN")), "this is that run")
  skip_without_future()
  lib <- Sys.getenv("SEAMLOSS_FUTURE_CRAN_LIB", "/opt/seamloss/future-cran")
  skip_if_not(file.exists(file.path(lib, "future", "DESCRIPTION")),
              sprintf("no future from CRAN in %s (tools/install-deps.sh installs one there)", lib))
  here <- normalizePath(test_path("test-benchmark_dispatch.R"))
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script), add = TRUE)
  writeLines(c(
    "cat('future', format(packageVersion('future')), 'from', dirname(system.file(package = 'future')), '\\n')",
    "r <- as.data.frame(testthat::test_file(commandArgs(TRUE)[1], package = 'seamLoss', load_package = 'installed', reporter = 'summary'))",
    "cat('\\nRESULT', sum(r$failed), sum(r$error), sum(r$skipped), nrow(r), '\\n')"), script)
  env <- c(paste0("R_LIBS=", paste(c(lib, .libPaths()), collapse = .Platform$path.sep)),
           "SEAMLOSS_FUTURE_CRAN_RUN=1", "R_TESTS=")
  out <- system2(file.path(R.home("bin"), "Rscript"), c(script, shQuote(here)), stdout = TRUE,
                 stderr = TRUE, env = env)
  text <- paste(out, collapse = "\n")
  expect_true(any(grepl(paste0("^future .* from ", normalizePath(lib)), out)), info = text)
  result <- scan(text = sub("^RESULT ", "", grep("^RESULT ", out, value = TRUE)), quiet = TRUE)
  expect_length(result, 4L)
  # No failure, no error, and the tests of a worker that died ran.
  expect_identical(result[1:2], c(0, 0), info = text)
  expect_lt(result[3], result[4] - 10)
})
