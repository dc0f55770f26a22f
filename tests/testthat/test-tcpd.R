# readTCPD() and readTCPDResults(): TCPD's files as the package's tables, on
# small hand-made files (good and malformed) and on the shipped sample.

skip_if_not_installed("jsonlite")

# Writes `text` to a file `name` in the folder `dir`, made as needed.
write_file <- function(dir, name, text) {
  f <- file.path(dir, name)
  dir.create(dirname(f), recursive = TRUE, showWarnings = FALSE)
  writeLines(text, f)
  f
}

series_json <- function(name = "toy", raw = "[1, 2, null, 4, 5, 6]", n = 6, extra = "") {
  sprintf('{"name": "%s", "longname": "Toy", "n_obs": %s, "n_dim": 1,
            "time": {"index": [0, 1, 2, 3, 4, 5]},
            "series": [{"label": "V1", "type": "float", "raw": %s}]%s}', name, n, raw, extra)
}

test_that("readTCPD() reads series, annotations and last bases by the 0-based rule", {
  dir <- tempfile("tcpd")
  write_file(dir, "datasets/toy/toy.json", series_json())
  write_file(dir, "datasets/two/two.json",
             '{"name": "two", "n_obs": 3, "n_dim": 2,
               "series": [{"raw": [1, 2, 3]}, {"raw": [4.5, null, 6]}]}')
  write_file(dir, "annotations.json",
             '{"toy": {"1": [0, 3], "2": [], "3": [4, 2]}, "two": {"1": [1]}, "other": {"1": [5]}}')
  expect_message(t <- readTCPD(dir), "location 0 (the start of the series, no break) is dropped from 'toy' by annotator 1",
                 fixed = TRUE, class = "seamLoss_tcpd_dropped")
  expect_identical(t$signal, data.frame(
    sequence = rep(c("toy", "two"), c(6, 6)), position = c(1:6, 1:3, 1:3),
    signal = c(1, 2, NA, 4, 5, 6, 1, 2, 3, 4.5, NA, 6), dimension = c(rep(1L, 9), 2L, 2L, 2L)))
  # Location t is the break at position t: a new segment starts after base t.
  expect_identical(t$breaks, data.frame(sequence = c("toy", "toy", "toy", "toy", "two"),
                                        annotator = c("1", "2", "3", "3", "1"),
                                        position = c(3L, NA, 2L, 4L, 1L)))
  expect_identical(t$last.base, data.frame(sequence = c("toy", "two"), last.base = c(6L, 3L)))
  expect_identical(t$series$n_dim, 1:2)
  # One file, its annotations found beside the checkout; or none.
  one <- suppressMessages(readTCPD(file.path(dir, "datasets/toy/toy.json")))
  expect_identical(one$breaks, t$breaks[1:4, ])
  expect_identical(names(one$signal), c("sequence", "position", "signal"))
  expect_null(readTCPD(file.path(dir, "datasets/toy/toy.json"), annotations = FALSE)$breaks)
  # The tables go straight to the scorings; the multivariate series does not
  # go to a univariate method.
  uni <- one$signal
  uni$signal[3] <- 3
  r <- marginScores(one$breaks, binarySegmentation(uni, 1), one$last.base, margin = 1)
  expect_identical(r$n.annotators, c(3L, 3L))
  expect_refusal(binarySegmentation(t$signal, 1),
                 "'signal' has a column 'dimension' with 2 dimensions (a multivariate series): this method is univariate",
                 call = "binarySegmentation")
})

test_that("readTCPD() names the file and field of a malformed file", {
  dir <- tempfile("bad")
  f <- function(name, text) write_file(dir, name, text)
  ann <- f("ann.json", '{"toy": {"1": [3]}}')
  expect_refusals(list(
    refusal(readTCPD(f("a.json", '{"name": "toy", "series": [{"raw": [1]}]}'), ann),
            "has no field 'n_obs': a series' file has 'name', 'n_obs', 'n_dim' and 'series'"),
    refusal(readTCPD(f("b.json", '{"n_obs": 1, "series": [{"raw": [1]}]}'), ann),
            "has no field 'name'"),
    refusal(readTCPD(f("c.json", '{"name": "toy", "n_obs": 6}'), ann), "has no field 'series'"),
    refusal(readTCPD(f("d.json", series_json(raw = "[1, 2]")), ann),
            "has a malformed field 'series[1].raw': it must hold n_obs = 6 values, not 2"),
    refusal(readTCPD(f("e.json", series_json(raw = '[1, 2, "x", 4, 5, 6]')), ann),
            "field 'series[1].raw': value 3 is not a number or null"),
    refusal(readTCPD(f("g.json", series_json(n = 1.5)), ann),
            "field 'n_obs': it must be a whole number of 1 or more"),
    refusal(readTCPD(f("h.json", sub('"n_dim": 1', '"n_dim": 2', series_json())), ann),
            "field 'n_dim': it is 2, but 'series' holds 1"),
    refusal(readTCPD(f("i.json", "{not json"), ann), "is not valid JSON"),
    refusal(readTCPD(f("j.json", series_json()), f("ann2.json", '{"toy": {"1": [6]}}')),
            "field 'toy.1' has 6, which is no 0-based index of a series of 6 observations (0 to 5)"),
    refusal(readTCPD(f("k.json", series_json()), f("ann3.json", '{"toy": {"1": [2.5]}}')),
            "field 'toy.1' has 2.5"),
    refusal(readTCPD(f("l.json", series_json()), f("ann4.json", '{"other": {"1": [2]}}')),
            "has no annotations of the series 'toy'"),
    refusal(readTCPD(file.path(dir, "nothing.json")), "'path' names no file or folder"),
    refusal(readTCPD(f("m.json", series_json()), annotations = 3), "'annotations' must name TCPD's annotations file")),
    call = "readTCPD")
})

test_that("readTCPDResults() reads cplocations, dropping the start and the last index", {
  dir <- tempfile("res")
  write_file(dir, "binseg/a.json", '{"dataset": "toy", "method": "binseg",
    "parameters": {"penalty": "MBIC", "Q": 5}, "status": "SUCCESS",
    "result": {"cplocations": [0, 2, 5], "runtime": 0.1}}')
  write_file(dir, "zero/b.json", '{"dataset": "toy", "result": {"cplocations": [0]}}')
  write_file(dir, "ruptures/c.json", '{"dataset": "toy", "cplocations": [3, 6]}')
  lb <- data.frame(sequence = "toy", last.base = 6L)
  said <- list()
  r <- withCallingHandlers(readTCPDResults(dir, lb), message = function(m) {
    said[[length(said) + 1L]] <<- m
    invokeRestart("muffleMessage")
  })
  # One message per file with something dropped, naming the file and what.
  expect_true(all(vapply(said, inherits, NA, "seamLoss_tcpd_dropped")))
  expect_identical(sub(".*/([a-z]+/[a-z]\\.json)' \\(series 'toy'\\) has the locations? ([0-9, ]+):.*", "\\1 \\2",
                       vapply(said, conditionMessage, "")),
                   c("binseg/a.json 0, 5", "ruptures/c.json 6", "zero/b.json 0"))
  expect_match(conditionMessage(said[[1]]),
               "the last index (n_obs - 1 = 5, which changepoint 2.3 and later add)", fixed = TRUE)
  expect_identical(r[c("sequence", "method", "parameter", "position")], data.frame(
    sequence = "toy", method = c("binseg", "ruptures", "zero"),
    parameter = c("penalty=MBIC;Q=5", "c", "b"), position = c(2L, 3L, NA)))
  # The guesses score with the model columns method and parameter.
  s <- marginScores(data.frame(sequence = "toy", position = 2), r, lb, margin = 0,
                    model = c("method", "parameter"))
  expect_identical(s$precision, c(1, 1 / 2, 1))
  bad <- write_file(dir, "bad/x.json", '{"dataset": "toy", "result": {"runtime": 1}}')
  expect_refusals(list(
    refusal(readTCPDResults(bad, lb), "has no field 'cplocations' (nor 'result.cplocations')"),
    refusal(readTCPDResults(write_file(dir, "bad/y.json", '{"result": {"cplocations": [1]}}'), lb),
            "has no text field 'dataset'"),
    refusal(readTCPDResults(write_file(dir, "bad/z.json", '{"dataset": "toy", "cplocations": [7]}'), lb),
            "field 'cplocations' has 7, which is no 0-based index of a series of 6 observations (0 to 6)"),
    refusal(readTCPDResults(write_file(dir, "bad/w.json", '{"dataset": "nope", "cplocations": [1]}'), lb),
            "is of series 'nope', which has no last base in 'last.base'"),
    refusal(readTCPDResults(bad), "'last.base' is missing")),
    call = "readTCPDResults")
})

test_that("readTCPDResults() skips the files of failed runs with one warning naming them", {
  dir <- tempfile("failed")
  ok <- '{"dataset": "toy", "method": "binseg", "status": "SUCCESS", "result": {"cplocations": [2]}}'
  # The file of each row, beside a good one, is skipped for the reason given.
  failed <- data.frame(stringsAsFactors = FALSE, text = c(
    '{"dataset": "toy", "method": "binseg", "status": "FAIL", "result": {"cplocations": null, "runtime": null}}',
    '{"dataset": "toy", "method": "binseg", "status": "TIMEOUT", "result": {"cplocations": [3], "runtime": 9}}',
    '{"dataset": "toy", "method": "binseg", "result": {"cplocations": null}}',
    '{"dataset": "toy", "method": "binseg", "cplocations": null}',
    '{"dataset": "toy", "method": "binseg", "result": null}',
    '{"method": "binseg", "status": "FAIL", "result": null}'),
    why = c("(series 'toy', status 'FAIL')", "(series 'toy', status 'TIMEOUT')",
            "(series 'toy', 'result.cplocations' null)", "(series 'toy', 'cplocations' null)",
            "(series 'toy', 'result' null)", "(status 'FAIL')"))
  lb <- data.frame(sequence = c("toy", "other"), last.base = 6L)
  for (i in seq_len(nrow(failed))) {
    d <- file.path(dir, i)
    good <- write_file(d, "a.json", ok)
    bad <- write_file(d, "b.json", failed$text[i])
    w <- expect_warning(r <- readTCPDResults(d, lb), class = "seamLoss_tcpd_failed_runs")
    expect_identical(conditionMessage(w), sprintf(
      "1 result file of a run that failed or wrote no result, skipped: '%s' %s. Their (sequence, model) pairs are missing from the guesses; seamLossDataset()'s 'missing' says what becomes of them",
      bad, failed$why[i]), info = failed$text[i])
    expect_identical(w$files, bad)
    expect_identical(r$file, good, info = failed$text[i])
  }
  # Several failed files make one warning; the pairs they leave out are
  # seamLossDataset()'s missing pairs, which it warns about or drops.
  d <- file.path(dir, "many")
  write_file(d, "a.json", ok)
  write_file(d, "b.json", '{"dataset": "other", "method": "binseg", "status": "FAIL", "result": {"cplocations": null}}')
  write_file(d, "c.json", '{"dataset": "other", "method": "pelt", "result": {"cplocations": null}}')
  write_file(d, "d.json", '{"dataset": "toy", "method": "pelt", "status": "SUCCESS", "result": {"cplocations": [4]}}')
  w <- expect_warning(r <- readTCPDResults(d, lb), class = "seamLoss_tcpd_failed_runs")
  expect_match(conditionMessage(w), "^2 result files of a run that failed")
  expect_identical(basename(w$files), c("b.json", "c.json"))
  expect_identical(r[c("sequence", "method", "position")],
                   data.frame(sequence = "toy", method = c("binseg", "pelt"), position = c(2L, 4L)))
  truth <- data.frame(sequence = c("toy", "other"), position = c(2L, 3L))
  expect_warning(seamLossDataset(truth, r, lb, model = "method"), class = "seamLoss_missing_models")
  expect_identical(seamLossDataset(truth, r, lb, model = "method", missing = "drop")$by.model$n.missing,
                   c(1L, 1L))
  # Only failed runs: an empty guess table of the usual columns.
  d <- file.path(dir, "none")
  write_file(d, "b.json", '{"dataset": "toy", "status": "FAIL", "result": {"cplocations": null}}')
  expect_warning(r <- readTCPDResults(d, lb), class = "seamLoss_tcpd_failed_runs")
  expect_identical(r, data.frame(sequence = character(), method = character(),
                                 parameter = character(), position = integer(), file = character()))
})

test_that("the shipped sample is TCPD's files as read, with their licences", {
  root <- system.file("extdata", "tcpd", package = "seamLoss")
  t <- suppressMessages(readTCPD(root))
  t$series$file <- basename(t$series$file)
  expect_identical(t, tcpdSample)
  expect_identical(t$series$sequence, c("nile", "seatbelts", "well_log"))
  for (s in t$series$sequence)
    expect_true(file.exists(file.path(root, "datasets", s, "README.md")), info = s)
  expect_true(all(file.exists(file.path(root, c("LICENSE", "datasets/nile/LICENSE",
                                                "datasets/seatbelts/LICENSE")))))
  # Every annotator of the sample has rows; Nile's break of 1898 is location
  # 28 (0-based) from 1871, the break at position 28.
  expect_identical(as.vector(table(unique(t$breaks[1:2])$sequence)), c(5L, 5L, 5L))
  expect_identical(unique(na.omit(t$breaks$position[t$breaks$sequence == "nile"])), 28L)
})
