# The prints of every result: within 80 columns whatever the console's
# width, the caller's options untouched; what the cross-validation, the
# data set's summary and a selection of a penalty table print. And tables
# that come back in the class they came in.

print_results <- local({
  cache <- NULL
  function() {
    if (!is.null(cache)) return(cache)
    r <- simulated_results()
    p <- r$p
    path <- r$path
    ds <- r$ds
    # Two methods with long names, so that the tables have method columns.
    long <- "a method with a name far longer than any column"
    costs <- rbind(transform(path$costs, method = "binseg"), transform(path$costs, method = long))
    scores <- rbind(transform(ds$by.sequence, method = "binseg"),
                    transform(ds$by.sequence, method = long))
    cache <<- list(p = p, path = path, ds = ds, pe = r$pe,
                   pe2 = penaltyError(costs, scores),
                   cv = r$cv,
                   cv2 = penaltyCrossValidation(costs, scores, folds = 4, seed = 1),
                   b = benchmarkSegmenters(p$signal, p$breaks, p$last.base, methods = "binseg",
                                           seed = 1))
    cache
  }
})

test_that("every print fits 80 columns, and leaves the caller's options as they were", {
  r <- print_results()
  prints <- list(
    "data set" = function() print(r$ds), "its summary" = function() print(summary(r$ds)),
    "penalty table" = function() print(r$pe), "all of it" = function() print(r$pe, n = Inf),
    "two methods" = function() print(r$pe2), "a selection" = function() print(r$pe[r$pe$least.error, ]),
    "cross-validation" = function() print(r$cv), "of two methods" = function() print(r$cv2),
    "benchmark" = function() print(r$b), "its summary" = function() print(summary(r$b)))
  for (width in c(200L, 80L)) {
    withr::local_options(width = width)
    before <- options()
    for (what in names(prints)) {
      out <- capture.output(prints[[what]]())
      expect_true(all(nchar(out) <= 80L),
                  info = sprintf("%s at width %d: %s", what, width,
                                 paste(out[nchar(out) > 80L], collapse = " | ")))
      expect_identical(options(), before, info = what)
    }
  }
  # A narrower console is followed.
  withr::local_options(width = 60L)
  out <- capture.output(print(r$ds))
  expect_true(all(nchar(out) <= 60L), info = paste(out[nchar(out) > 60L], collapse = " | "))
})

test_that("a cross-validation prints its error, every component, and each fold's penalty", {
  r <- print_results()
  names <- c("false.pos", "false.neg", "imprecision", "unidentified")
  for (cv in list(r$cv, r$cv2)) {
    expect_s3_class(cv, "seamLossCrossValidation")
    expect_identical(names(cv), c("folds", "by.fold", "overall"))
    out <- capture.output(print(cv))
    expect_match(out[1L], "Cross-validated penalty: 4 folds of 8 sequences", fixed = TRUE)
    expect_components_add_up(out, names, "print(cross-validation)")
    # Wider than 80 columns with its method column, a table is printed one
    # block per method.
    tables <- printed_tables(out)
    folds <- do.call(rbind, Filter(function(t) "fold" %in% names(t), tables))
    overall <- do.call(rbind, Filter(function(t) !"fold" %in% names(t), tables))
    expect_identical(as.numeric(overall$penalty), signif(cv$overall$penalty, 4))
    expect_identical(as.numeric(folds$penalty), signif(cv$by.fold$penalty, 4))
    expect_identical(as.numeric(folds$n.test), as.numeric(cv$by.fold$n.test))
  }
})

test_that("a data set's summary says more than its print: each model's spread and each sequence's least", {
  r <- print_results()
  ds <- r$ds
  s <- summary(ds)
  bs <- ds$by.sequence
  # The spread against quantile() of each model's totals.
  for (k in seq_len(nrow(ds$by.model))) {
    t <- bs$total[bs$model == ds$by.model$model[k]]
    expect_identical(unlist(s$spread[k, c("min", "q1", "median", "q3", "max")]),
                     stats::quantile(t, c(0, 0.25, 0.5, 0.75, 1), names = FALSE), ignore_attr = TRUE)
  }
  # Each sequence's least total, its first model on a tie, and the total of
  # the data set's best model there.
  best <- ds$by.model$model[which.min(ds$by.model$total)]
  for (i in seq_len(nrow(s$sequences))) {
    q <- bs[bs$sequence == s$sequences$sequence[i], ]
    expect_identical(s$sequences$least[i], min(q$total))
    expect_identical(s$sequences$model[i], as.character(q$model[which.min(q$total)]))
    expect_identical(s$sequences$at.best[i], q$total[q$model == best])
  }
  printed <- capture.output(print(ds))
  summarised <- capture.output(print(s))
  expect_gt(length(summarised), length(printed))
  # What print() shows of the models, the summary shows too.
  expect_identical(printed_tables(printed), printed_tables(summarised))
  expect_true(any(grepl("total over the sequences (least, quartiles, largest)", summarised,
                        fixed = TRUE)))
  expect_true(all(s$sequences$sequence %in% trimws(substr(summarised, 1, 14))))
})

test_that("a data set's first line counts the breaks as one truth's, or as several annotators' marks", {
  guesses <- data.frame(sequence = rep(c("s", "t"), each = 2L), model = 1:2, position = c(12, 40))
  cases <- list(
    list(breaks = data.frame(sequence = "s", position = c(12, 40)),
         first = "seamLoss scores of 1 sequence x 2 models, 2 true breaks", k = NULL),
    list(breaks = data.frame(sequence = "s", annotator = "A", position = c(12, 40)),
         first = "seamLoss scores of 1 sequence x 2 models, 2 true breaks", k = NULL),
    list(breaks = data.frame(sequence = "s", annotator = c("A", "B", "C"), position = c(12, 40, NA)),
         first = "seamLoss scores of 1 sequence x 2 models, 2 breaks marked by 3 annotators", k = 3L),
    list(breaks = data.frame(sequence = "s", annotator = c("A", "B"), position = c(12, NA)),
         first = "seamLoss scores of 1 sequence x 2 models, 1 break marked by 2 annotators", k = 2L),
    # An annotator to each sequence: their breaks are one truth.
    list(breaks = data.frame(sequence = c("s", "t"), annotator = c("A", "B"), position = c(12, 40)),
         first = "seamLoss scores of 2 sequences x 2 models, 2 true breaks", k = NULL))
  for (case in cases) {
    seqs <- unique(case$breaks$sequence)
    ds <- seamLossDataset(case$breaks, guesses[guesses$sequence %in% seqs, ], c(s = 100, t = 100)[seqs])
    expect_identical(summary(ds)$n.annotators, case$k, info = case$first)
    for (out in list(capture.output(print(ds)), capture.output(print(summary(ds)))))
      expect_identical(out[1L], case$first)
  }
})

test_that("a benchmark's summary says more than its print: each method's spread, its runs and their times", {
  p <- print_results()$p
  # A method that fails on one sequence at one value and warns at another.
  first <- p$signal$signal[p$signal$sequence == p$last.base$sequence[1L]]
  picky <- function(signal, parameter) {
    if (parameter == 2 && identical(signal$signal, first)) stop("no fit here")
    if (parameter == 1) warning("a rough fit")
    d <- abs(diff(signal$signal))
    signal$position[sort(order(d, decreasing = TRUE)[seq_len(parameter)])]
  }
  b <- suppressWarnings(benchmarkSegmenters(p$signal, p$breaks, p$last.base, seed = 1,
                                            methods = list(binseg = "binseg",
                                                           picky = segmenter(picky, 0:3))))
  s <- summary(b)
  sc <- b$scores
  q <- c("min", "q1", "median", "q3", "max")
  expect_identical(s$spread$method, b$best$method)
  for (i in seq_len(nrow(b$best))) {
    at <- sc$method == b$best$method[i] & sc$parameter == b$best$parameter[i] & is.na(sc$error)
    expect_identical(unlist(s$spread[i, q]), stats::quantile(sc$total[at], c(0, 0.25, 0.5, 0.75, 1),
                                                             names = FALSE), ignore_attr = TRUE)
    expect_identical(s$spread$n.sequences[i], sum(at))
  }
  warned <- unique(b$warnings[c("method", "parameter", "sequence")])
  for (m in c("binseg", "picky")) {
    r <- s$runs[s$runs$method == m, ]
    expect_identical(r$n.runs, sum(sc$method == m))
    expect_identical(r$n.failed, sum(sc$method == m & !is.na(sc$error)))
    expect_identical(r$n.warned, sum(warned$method == m))
    expect_identical(unlist(r[q]), stats::quantile(sc$seconds[sc$method == m],
                                                   c(0, 0.25, 0.5, 0.75, 1), names = FALSE),
                     ignore_attr = TRUE)
  }
  expect_identical(s$runs$n.failed[s$runs$method == "picky"], 1L)
  expect_identical(s$runs$n.warned[s$runs$method == "picky"], nrow(p$last.base))
  printed <- capture.output(print(b))
  summarised <- capture.output(print(s))
  # The summary is the print's head and then more: not the print again.
  head <- printed[seq_len(length(printed) - 3L)]
  expect_identical(summarised[seq_along(head)], head)
  more <- summarised[-seq_along(head)]
  expect_true(any(grepl("total over the sequences at its least-error parameter", more, fixed = TRUE)))
  expect_true(any(grepl("n.runs n.failed n.warned", more, fixed = TRUE)))
  expect_true(all(nchar(summarised) <= 80L))
})

test_that("a selection of a penalty table's rows says so; the whole table says it covers every penalty", {
  r <- print_results()
  pe <- r$pe
  cases <- list(
    list(x = pe, first = sprintf("Error of every penalty: %d intervals of penalties from 0 to Inf",
                                 nrow(pe))),
    list(x = pe[pe$least.error, ],
         first = sprintf("Error of 1 selected interval of penalties, from %s to %s",
                         format(pe$min.penalty[pe$least.error], digits = 3),
                         format(pe$max.penalty[pe$least.error], digits = 3))),
    list(x = pe[2:4, ], first = sprintf("Error of 3 selected intervals of penalties, from %s to %s",
                                        format(pe$min.penalty[2], digits = 3),
                                        format(pe$max.penalty[4], digits = 3))),
    # Rows in another order still cover every penalty.
    list(x = pe[rev(seq_len(nrow(pe))), ], first = "Error of every penalty:"),
    list(x = r$pe2, first = sprintf("Error of every penalty: %d intervals of penalties from 0 to Inf, 2 methods",
                                    nrow(r$pe2))),
    list(x = r$pe2[r$pe2$method == "binseg", ], first = "Error of every penalty: 32 intervals of penalties from 0 to Inf, 1 method"),
    list(x = r$pe2[r$pe2$method == "binseg", ][-1, ], first = "Error of 31 selected intervals"))
  for (case in cases) {
    out <- capture.output(print(case$x))
    expect_true(startsWith(out[1L], case$first), info = out[1L])
  }
  # The least-error row alone is shown once.
  out <- capture.output(print(pe[pe$least.error, ]))
  expect_length(printed_tables(out), 1L)
})

test_that("a data.table or tibble in gives the same class out, with the numbers of a data frame", {
  r <- print_results()
  p <- r$p
  kinds <- list(
    if (requireNamespace("data.table", quietly = TRUE))
      list(make = data.table::as.data.table, class = c("data.table", "data.frame")),
    if (requireNamespace("tibble", quietly = TRUE))
      list(make = tibble::as_tibble, class = c("tbl_df", "tbl", "data.frame")))
  kinds <- Filter(Negate(is.null), kinds)
  if (!length(kinds)) skip("neither data.table nor tibble is installed")
  plain <- function(x) if (is.data.frame(x)) as.data.frame(x) else lapply(unclass(x), as.data.frame)
  for (kind in kinds) {
    sig <- kind$make(p$signal)
    path <- binarySegmentation(sig, max.breaks = 6, costs = TRUE)
    guesses <- binarySegmentation(sig, max.breaks = 6)
    ds <- seamLossDataset(kind$make(p$breaks), path$guesses, kind$make(p$last.base))
    pe <- penaltyError(path$costs, ds)
    cv <- penaltyCrossValidation(path$costs, ds, folds = 4, seed = 1)
    cases <- list(
      list(what = "binarySegmentation()", got = guesses, want = r$path$guesses),
      list(what = "its costs", got = path$costs, want = r$path$costs),
      list(what = "seamLossDataset()$by.sequence", got = ds$by.sequence, want = r$ds$by.sequence),
      list(what = "seamLossDataset()$by.model", got = ds$by.model, want = r$ds$by.model),
      list(what = "penaltyError()", got = pe, want = as.data.frame(r$pe)),
      list(what = "penaltyCrossValidation()$by.fold", got = cv$by.fold, want = r$cv$by.fold),
      list(what = "penaltyCrossValidation()$overall", got = cv$overall, want = r$cv$overall),
      list(what = "asGuesses()", got = asGuesses(kind$make(r$path$guesses)),
           want = asGuesses(r$path$guesses)))
    for (case in cases) {
      info <- paste(case$what, kind$class[1L])
      expect_identical(setdiff(class(case$got), "seamLossPenaltyError"), kind$class, info = info)
      expect_identical(as.data.frame(case$got), case$want, info = info)
    }
    expect_s3_class(pe, "seamLossPenaltyError")
    # Printed, plotted and summarised as the plain tables are.
    expect_identical(capture.output(print(pe)), capture.output(print(r$pe)))
    expect_identical(capture.output(print(ds)), capture.output(print(r$ds)))
    expect_identical(capture.output(print(cv)), capture.output(print(r$cv)))
    expect_identical(with_null_device(plot(ds)), r$ds$by.model[which.min(r$ds$by.model$total), ])
    # A benchmark's tables, from a signal of that class or, with a plain
    # signal, from true breaks of it; its run times left aside.
    timeless <- function(df) as.data.frame(df)[setdiff(names(df), "seconds")]
    for (b in list(benchmarkSegmenters(sig, p$breaks, p$last.base, methods = "binseg", seed = 1),
                   benchmarkSegmenters(p$signal, kind$make(p$breaks), p$last.base,
                                       methods = "binseg", seed = 1))) {
      tables <- setdiff(names(r$b), "run")
      for (j in tables) {
        info <- paste("benchmarkSegmenters()$", j, " ", kind$class[1L], sep = "")
        expect_identical(class(b[[j]]), kind$class, info = info)
        expect_identical(timeless(b[[j]]), timeless(r$b[[j]]), info = info)
      }
      expect_identical(class(b), class(r$b))
      expect_identical(summary(b)$best[setdiff(names(b$best), "seconds")],
                       timeless(r$b$best))
      expect_identical(timeless(with_null_device(plot(b))), timeless(r$b$best))
      expect_identical(recorded_plot(plotSequence(p$breaks, b, p$last.base))$value,
                       recorded_plot(plotSequence(p$breaks, r$b, p$last.base))$value)
    }
  }
})

test_that("the demo, run from R without a folder, writes nothing and leaves the options as they were", {
  skip_if(!nzchar(system.file("demo", "seamLoss.R", package = "seamLoss")),
          "the installed package has no demo")
  withr::local_envvar(SEAMLOSS_DEMO_WITHOUT = "DNAcopy,changepoint")
  withr::local_options(width = 150L, seamLoss.demo.output = NULL)
  before <- options()
  files <- list.files(tempdir(), recursive = TRUE, all.files = TRUE)
  # demo() runs in the global environment: what it leaves there goes.
  globals <- ls(globalenv(), all.names = TRUE)
  withr::defer(rm(list = setdiff(ls(globalenv(), all.names = TRUE), globals), envir = globalenv()))
  out <- withr::with_dir(tempdir(), capture.output(
    demo("seamLoss", package = "seamLoss", ask = FALSE, echo = FALSE)))
  expect_identical(options(), before)
  expect_identical(list.files(tempdir(), recursive = TRUE, all.files = TRUE), files)
  expect_true(all(nchar(out) <= 80L), info = paste(out[nchar(out) > 80L], collapse = " | "))
  expect_true(any(grepl("No files written: set options(seamLoss.demo.output", out, fixed = TRUE)))
  expect_true(any(grepl("Least error per method:", out, fixed = TRUE)))
})
