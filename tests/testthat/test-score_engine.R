# The batch scoring's road for scorings of many breaks and about as many
# guesses, which are scored one by one through the .Call entry (their breaks
# sliced once per sequence, their totals added up in R), beside scorings
# that the vectorised matching scores, and alone when every scoring takes
# it. Each row must be the plain-R model's scoring of its pair, to the last
# bit.

# A data set of sequences with many breaks (more than .steps_max), a few
# breaks, or none, each with models of many or few guesses; with every =
# TRUE, only sequences of many breaks, each model with at least a quarter as
# many guesses, so that every scoring takes the road.
engine_case <- function(seed, steps.max, every = FALSE) {
  set.seed(seed)
  n.seq <- sample(2:5, 1)
  len <- sample(c(400L, 3000L, 2147483647L), n.seq, replace = TRUE)
  nb <- vapply(seq_len(n.seq), function(s)
    sample(c(0L, 3L, steps.max + sample(1:40, 1)), 1, prob = if (every) c(0, 0, 1)
           else c(0.15, 0.25, 0.6)), 0L)
  ids <- sprintf("s%d", seq_len(n.seq))
  pick <- function(l, n) sort(l - sample.int(min(l - 1L, 1000L), n))
  truth <- lapply(seq_len(n.seq), function(s) pick(len[s], nb[s]))
  rows <- lapply(seq_len(n.seq), function(s) {
    ng <- if (every) sample(seq.int((nb[s] + 3L) %/% 4L, 2L * nb[s]), 4, replace = TRUE)
          else sample(c(0L, 2L, steps.max %/% 2L, 2L * steps.max), 4, replace = TRUE)
    pos <- lapply(ng, function(k) if (k) pick(len[s], k) else NA_integer_)
    data.frame(sequence = ids[s], model = rep.int(1:4, lengths(pos)), position = unlist(pos))
  })
  list(breaks = data.frame(sequence = rep(ids, nb), position = unlist(truth)),
       guesses = do.call(rbind, rows), last.base = data.frame(sequence = ids, last.base = len),
       truth = setNames(truth, ids), len = setNames(len, ids))
}

test_that("scorings of many breaks score as the plain model does, alone or beside the others", {
  cols <- c("false.positive", "false.negative", "imprecision", "guess.unidentified")
  # The road as it is, and with the bar lowered so that small cases take it
  # (every scoring of many breaks, or every scoring with a break).
  for (steps.max in c(64L, 6L, 0L)) for (seed in 1:8) {
    d <- engine_case(seed, max(steps.max, 2L), every = seed > 6L)
    local_internal(.steps_max = steps.max)
    got <- seamLossDataset(d$breaks, d$guesses, d$last.base, missing = "no.guesses")$by.sequence
    info <- sprintf("steps.max %d, seed %d", steps.max, seed)
    for (i in seq_len(nrow(got))) {
      s <- got$sequence[i]
      g <- d$guesses$position[d$guesses$sequence == s & d$guesses$model == got$model[i]]
      want <- model_details(d$truth[[s]], g[!is.na(g)], d$len[[s]])
      for (col in cols) expect_same(got[[col]][i], sum(want[[col]]), info = paste(info, i, col))
      expect_same(got$total[i], model_total(want), info = paste(info, i))
    }
  }
})

test_that("runs counted in a table by key and runs found by neighbours give the same scores and errors", {
  # The sorted rows' runs (pairs of the guesses, sequences of the breaks)
  # and the matching's cells are counted in a table indexed by key where the
  # keys are few, else compared with their neighbours: every result, and
  # every refusal, the same both ways.
  # Repeats are looked for run by run where the runs are long, else among
  # neighbours: forced each way with the table, then the other way.
  by <- function(table, expr) {
    local_internal(.keys_by_table = function(n.keys, n) table,
                   .long_runs = if (table) 0 else Inf)
    tryCatch(expr, error = function(e) list(class(e), conditionMessage(e), e$index))
  }
  for (seed in 1:30) {
    d <- engine_case(seed, sample(c(2L, 6L, 64L), 1), every = seed %% 5L == 0L)
    set.seed(seed)
    g <- d$guesses
    g$model <- sample(c(1, 2.5, 1e6, NA), 4)[g$model]
    if (seed %% 3L == 0L) g <- g[-sample(nrow(g), 2), ]
    if (seed %% 4L == 0L) {
      # A repeat, or a position beyond its sequence, planted in one row.
      i <- sample(which(!is.na(g$position)), 1)
      g <- rbind(g, g[i, ])
      if (seed %% 2L == 0L) g$position[nrow(g)] <- d$len[[g$sequence[i]]]
    }
    for (missing in c("no.guesses", "drop")) {
      run <- function() seamLossDataset(d$breaks, g, d$last.base, missing = missing)
      expect_identical(by(TRUE, run()), by(FALSE, run()), info = paste(seed, missing))
      # And the breaks, with a repeat planted.
      if (seed %% 4L == 0L && nrow(d$breaks)) {
        b <- d$breaks[c(seq_len(nrow(d$breaks)), sample(nrow(d$breaks), 1)), ]
        run <- function() seamLossDataset(b, d$guesses, d$last.base, missing = missing)
        got <- by(TRUE, run())
        expect_identical(got, by(FALSE, run()), info = paste(seed, missing))
        expect_identical(got[[1L]][1L], "seamLoss_position_error")
      }
    }
  }
})

test_that("the totals of many-break scorings, added up in batches, are a loop of + over each", {
  # One IEEE addition at a time from 0, as Reduce() adds: vectors of several
  # lengths (one of none), fractions whose long-double sum() rounds
  # otherwise for some of them.
  set.seed(41)
  x <- lapply(c(70L, 3L, 70L, 0L, 500L, 70L, 1L, 500L), function(n) sample(0:2, n, TRUE) + runif(n)^3)
  want <- vapply(x, function(v) Reduce(`+`, v, 0), 0)
  expect_identical(seamLoss:::.sequential_sums(x), want)
  expect_false(identical(vapply(x, sum, 0), want))
  # Batches of any size give the same scores: the batches' edges fall
  # between and, for a batch smaller than a scoring, at every scoring.
  for (seed in c(2L, 7L, 8L)) {
    d <- engine_case(seed, 64L, every = seed > 6L)
    whole <- seamLossDataset(d$breaks, d$guesses, d$last.base, missing = "no.guesses")
    for (size in c(1L, 150L)) {
      local_internal(.block_size = size)
      expect_identical(seamLossDataset(d$breaks, d$guesses, d$last.base, missing = "no.guesses"),
                       whole, info = paste(seed, size))
    }
  }
})
