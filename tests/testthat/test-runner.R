# benchmarkSegmenters()' dispatch: how the tasks are cut into futures, what
# a run may leave behind and the runner puts back (sinks, options, working
# directory), the per-run time limit, a worker killed by its process id
# (its future's runs failed with the cause, the rest kept, the plan's reset
# named), and workers that must load seamLoss from where the session
# loaded it, or stop before any task with what to set.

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
    started <- Sys.time()
    b <- run_runner(methods, timeout = 0.4)
    expect_lt(as.double(Sys.time() - started, units = "secs"), 30)
    sc <- b$scores
    stopped <- sc$method == "stubborn" | (sc$method == "endless" & sc$parameter == 2)
    expect_true(all(grepl("^stopped at the time limit: the run took [0-9.]+ s, more than timeout = 0.4 s$",
                          sc$error[stopped])))
    expect_true(all(sc$seconds[stopped] >= 0.4))
    expect_true(all(is.na(sc$error[!stopped])))
    expect_identical(b$run$timeout, 0.4)
    # The runs within the limit are the same as without it.
    expect_identical(strip_times(b)$scores[sc$method == "jumps", ], strip_times(reference)$scores)
  }
  # The limit is lifted after the runs.
  t0 <- Sys.time()
  while (Sys.time() - t0 < 0.6) NULL
  succeed()
  # (Its refusals are in the table of test-benchmark.R.)
})

test_that("a worker killed by its process id costs its future's runs alone, and the call says how to reset the plan", {
  skip_without_future()
  session <- Sys.getpid()
  victim <- runner_data$last.base$sequence[2]
  first <- runner_data$signal$signal[runner_data$signal$sequence == victim][1]
  # The killed worker's socket outlives the plan that cannot stop it: it is
  # closed when the test ends, after the plans.
  open.before <- getAllConnections()
  withr::defer(for (con in setdiff(getAllConnections(), open.before))
    if (summary.connection(con)$class == "sockconn") try(close(getConnection(con)), silent = TRUE))
  methods <- list(jumps = segmenter(jumps, 1:2), killer = segmenter(function(signal, parameter) {
    if (Sys.getpid() != session && identical(signal$signal[1], first)) tools::pskill(Sys.getpid(), 9L)
    jumps(signal, parameter)
  }, 1))
  local_plan(future::sequential)
  alone <- run_runner(methods)
  local_plan(future::multisession, workers = 2)
  w <- expect_warning(b <- run_runner(methods), class = "seamLoss_lost_futures")
  expect_match(conditionMessage(w), "1 of 2 futures was lost, and the 6 runs it carried are recorded as failed (the rest are kept)",
               fixed = TRUE)
  expect_match(conditionMessage(w), "reset the plan with future::plan(future::sequential) and set yours again, e.g. future::plan(future::multisession)",
               fixed = TRUE)
  expect_identical(w$futures, 2L)
  expect_identical(b$run$n.futures, 2L)
  expect_identical(b$run$n.lost, 1L)
  # The sequences dealt to the lost future: the second and the fourth.
  sc <- b$scores
  lost <- sc$sequence %in% runner_data$last.base$sequence[c(2, 4)]
  expect_true(all(grepl("^its future \\(2 of 2\\) was lost \\(its worker or job died\\?\\): MultisessionFuture .* failed", sc$error[lost])))
  expect_true(all(is.na(sc$seconds[lost])) && all(is.na(sc$total[lost])))
  # The rest is what the sequential run gave.
  kept <- strip_times(b)$scores[!lost, ]
  expect_identical(kept, strip_times(alone)$scores[!lost, ])
  expect_identical(b$by.parameter$n.failed, c(2L, 2L, 2L))
  # The dead worker is still in the plan: the next call ends in failed runs
  # and the same advice, not in an error.
  expect_warning(again <- run_runner(methods["jumps"]), class = "seamLoss_lost_futures")
  expect_true(any(!is.na(again$scores$error)))
  # Reset as the warning says, the plan works again.
  future::plan(future::sequential)
  future::plan(future::multisession, workers = 2)
  expect_identical(strip_times(run_runner(methods["jumps"])), strip_times(run_runner(methods["jumps"], chunk.size = 1)))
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
  err <- expect_refusal(run_runner(list(jumps = segmenter(jumps, 1:2))),
                        "no future could be started under the plan 'multisession', so no task ran: ",
                        class = c("seamLoss_worker_error", "seamLoss_error"), call = "benchmarkSegmenters")
  expect_match(conditionMessage(err), "future.globals.maxSize", fixed = TRUE)
})
