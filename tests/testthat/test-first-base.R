# Sequences that start at first.base: scored as their positions shifted to
# start at 1, shown in the user's bases.

# A random data set whose sequences start at random first bases: the tables
# in the user's bases and the same tables shifted by hand to start at 1.
random_shifted_study <- function(n.seq) {
  seqs <- sprintf("s%d", seq_len(n.seq))
  span <- sample(c(2L, 5L, 30L, 200L), n.seq, replace = TRUE)
  first <- sample(c(1L, 2L, 1871L, 5000001L, 2147483000L - 200L), n.seq, replace = TRUE)
  breaks <- guesses <- list()
  for (i in seq_len(n.seq)) {
    nb <- sample(0:min(4L, span[i] - 1L), 1L)
    breaks[[i]] <- data.frame(sequence = rep(seqs[i], nb),
                              position = sort(sample.int(span[i] - 1L, nb)))
    for (m in 0:3) {
      ng <- sample(0:min(5L, span[i] - 1L), 1L)
      guesses[[length(guesses) + 1L]] <- data.frame(
        sequence = seqs[i], model = m,
        position = if (ng) sample.int(span[i] - 1L, ng) else NA_integer_)
    }
  }
  at1 <- list(breaks = do.call(rbind, breaks), guesses = do.call(rbind, guesses),
              last.base = data.frame(sequence = seqs, last.base = span))
  shift <- function(df) {
    df$position <- df$position + first[match(df$sequence, seqs)] - 1L
    df
  }
  list(at1 = at1,
       user = list(breaks = shift(at1$breaks), guesses = shift(at1$guesses),
                   last.base = data.frame(sequence = seqs, first.base = first,
                                          last.base = span + first - 1L)),
       first = first, seqs = seqs)
}

test_that("a data set that starts at first.base scores as its positions shifted to 1", {
  set.seed(171)
  for (r in 1:40) {
    st <- random_shifted_study(sample(1:6, 1L))
    got <- seamLossDataset(st$user$breaks, st$user$guesses, st$user$last.base)
    want <- seamLossDataset(st$at1$breaks, st$at1$guesses, st$at1$last.base)
    expect_identical(got, want, info = sprintf("study %d", r))
    # And each pair as the reference model scores the shifted positions.
    for (i in which(got$by.sequence$n.breaks > 0L)[1:2]) {
      if (is.na(i)) next
      row <- got$by.sequence[i, ]
      b <- st$at1$breaks$position[st$at1$breaks$sequence == row$sequence]
      g <- st$at1$guesses$position[st$at1$guesses$sequence == row$sequence &
                                     st$at1$guesses$model == row$model]
      lb <- st$at1$last.base$last.base[st$at1$last.base$sequence == row$sequence]
      expect_equal(row$total, model_total(model_details(b, g[!is.na(g)], lb)),
                   info = sprintf("study %d, row %d", r, i))
    }
  }
})

test_that("only the first region depends on first.base: Nile's years", {
  truth <- data.frame(sequence = "Nile", position = 1898)
  early <- data.frame(sequence = "Nile", model = c("early", "late"), position = c(1890, 1906))
  from1871 <- data.frame(sequence = "Nile", first.base = 1871, last.base = 1970)
  s <- seamLossDataset(truth, early, from1871)$by.sequence
  expect_identical(s$imprecision, c(8 / 27, 8 / 71))
  # Without first.base the first region reaches back to base 1.
  s1 <- seamLossDataset(truth, early, c(Nile = 1970))$by.sequence
  expect_identical(s1$imprecision, c(8 / 1897, 8 / 71))
  # A first.base of 1 is the default; a named vector has none.
  expect_identical(seamLossDataset(truth, early, transform(from1871, first.base = 1L)),
                   seamLossDataset(truth, early, c(Nile = 1970)))
})

test_that("the benchmark runs methods on the user's bases and scores them shifted", {
  set.seed(5)
  y <- c(rnorm(30), rnorm(25, 3), rnorm(45))
  at1 <- data.frame(sequence = rep(c("a", "b"), each = 100), position = rep(1:100, 2),
                    signal = c(y, rev(y)))
  truth1 <- data.frame(sequence = c("a", "a", "b", "b"), position = c(30, 55, 45, 70))
  lb1 <- data.frame(sequence = c("a", "b"), last.base = c(100, 100))
  first <- c(a = 5000001L, b = 1871L)
  shift <- function(df) transform(df, position = position + first[sequence] - 1L)
  user <- shift(at1)
  truth <- shift(truth1)
  lb <- data.frame(sequence = c("a", "b"), first.base = first, last.base = 100 + first - 1L)
  # A method that sees positions: its guesses are the data points' own.
  seen <- new.env()
  jumps <- function(signal, parameter) {
    assign(as.character(signal$position[1L]), TRUE, envir = seen)
    signal$position[order(abs(diff(signal$signal)), decreasing = TRUE)[seq_len(parameter)]]
  }
  methods <- list(binseg = "binseg", jumps = segmenter(jumps, 1:3))
  got <- benchmarkSegmenters(user, truth, lb, methods = methods)
  want <- benchmarkSegmenters(at1, truth1, lb1, methods = methods)
  drop_time <- function(d) d[setdiff(names(d), "seconds")]
  expect_identical(drop_time(got$scores), drop_time(want$scores))
  expect_identical(drop_time(got$by.parameter), drop_time(want$by.parameter))
  expect_identical(sort(ls(seen)), sort(c("1", "1871", "5000001")))
  expect_identical(got$guesses$position,
                   want$guesses$position + unname(first[want$guesses$sequence]) - 1L)
  # The guesses of the benchmark score again with the same table.
  again <- seamLossDataset(truth, got$guesses, lb, model = c("method", "parameter"))
  expect_identical(again$by.model$total, got$by.parameter$total)
})

test_that("one sequence's details and plot are in the user's bases", {
  breaks <- c(1898, 1930)
  guess <- c(1890, 1899, 1960)
  for (f in list(breakDetails, guessDetails)) {
    got <- f(breaks, guess, 1970, first.base = 1871)
    at1 <- f(breaks - 1870, guess - 1870, 100)
    pos <- intersect(names(got), c("position", "left", "right", "nearest", "break.position"))
    for (j in pos) at1[[j]] <- at1[[j]] + 1870L
    expect_identical(got, at1)
  }
  expect_identical(breakDetails(breaks, guess, 1970, first.base = 1871)$left, c(1871L, 1915L))
  drawn <- with_null_device({
    d <- plotSequence(breaks, guess, 1970, first.base = 1871, signal = as.numeric(Nile))
    list(d = d, usr = graphics::par("usr"))
  })
  expect_identical(drawn$d$breaks, breakDetails(breaks, guess, 1970, first.base = 1871))
  expect_identical(drawn$d$guesses, guessDetails(breaks, guess, 1970, first.base = 1871))
  # The axis holds the years, not bases from 0.
  expect_true(drawn$usr[1L] > 1860 && drawn$usr[1L] < 1871 && drawn$usr[2L] > 1970)
})

test_that("first.base and positions below it are refused", {
  truth <- data.frame(sequence = "Nile", position = 1898)
  g <- data.frame(sequence = "Nile", model = 1, position = 1890)
  lb <- data.frame(sequence = "Nile", first.base = 1871, last.base = 1970)
  sig <- data.frame(sequence = "Nile", position = 1871:1970, signal = as.numeric(Nile))
  low <- function(signal, parameter) signal$position[1L] - 1L
  expect_refusals(list(
    refusal(seamLossDataset(truth, g, transform(lb, first.base = NA)),
            "'last.base' column 'first.base' of sequence 'Nile' must be a whole number from 1 to its last base 1970, not NA"),
    refusal(seamLossDataset(truth, g, transform(lb, first.base = 0)), "from 1 to its last base 1970, not 0"),
    refusal(seamLossDataset(truth, g, transform(lb, first.base = 1971)), "not 1971"),
    refusal(seamLossDataset(truth, g, transform(lb, first.base = 1871.5)), "whole numbers"),
    refusal(seamLossDataset(truth, g, transform(lb, first.base = "1871")), "whole numbers"),
    refusal(seamLossDataset(truth, transform(g, position = 1870), lb),
            "'guesses' has position 1870 for sequence 'Nile', model '1' (row 1), outside 1871 to 1969 (first.base 1871, last.base 1970)",
            class = "seamLoss_position_error",
            fields = list(argument = "guesses", status = 1L, index = 1L, value = 1870L)),
    refusal(seamLossDataset(transform(truth, position = 1870), g, lb),
            "'breaks' has position 1870 for sequence 'Nile' (row 1), outside 1871 to 1969",
            class = "seamLoss_position_error", fields = list(value = 1870L, status = 3L)),
    refusal(seamLossDataset(truth, transform(g, position = 1970), lb), "outside 1871 to 1969"),
    # Far below: no wrap past the integers.
    refusal(seamLossDataset(truth, transform(g, position = -2147483647), lb),
            "position -2147483647 for sequence 'Nile'", class = "seamLoss_position_error"),
    refusal(seamLossDataset(truth, rbind(g, g), lb), "'guesses' has position 1890 twice",
            fields = list(value = 1890L))),
    call = "seamLossDataset")
  expect_refusals(list(
    refusal(benchmarkSegmenters(sig[-1, ], truth, transform(lb, first.base = 1873), methods = "binseg"),
            "'signal' has position 1872 for sequence 'Nile' (row 1), outside its first base 1873 to its last base 1970")),
    call = "benchmarkSegmenters")
  expect_refusals(list(
    refusal(breakDetails(1898, 1870, 1970, first.base = 1871),
            "guess out of range: guess[1] is 1870; positions lie from first.base = 1871 to last.base - 1 = 1969",
            class = "seamLoss_position_error", call = "breakDetails",
            fields = list(argument = "guess", status = 1L, index = 1L, value = 1870L)),
    refusal(guessDetails(c(1898, 1898), 1890, 1970, first.base = 1871),
            "duplicate break: breaks[1] and breaks[2] are both 1898", call = "guessDetails",
            fields = list(argument = "breaks", status = 4L)),
    refusal(guessDetails(1898, 1890, 1970, first.base = 1971),
            "'first.base' (1971) must not exceed 'last.base' (1970)", call = "guessDetails"),
    refusal(plotSequence(1898, 1890, 1970, first.base = 0),
            "'first.base' must be a single whole number of 1 or more", call = "plotSequence"),
    refusal(plotSequence(1898, 1890, 1970, first.base = 1871, signal = 1:100, positions = 1:100),
            "'positions' must be bases from first.base = 1871 to last.base = 1970",
            call = "plotSequence"),
    refusal(plotSequence(1898, 1890, 1970, first.base = 1871, signal = 1:99),
            "one value per base, 100 values", call = "plotSequence")))
  # A method's guess below first.base fails its run, with the range.
  b <- benchmarkSegmenters(sig, truth, lb, methods = list(low = segmenter(low, 1)))
  expect_identical(b$scores$error,
                   "the result holds position 1870, outside 1871 to 1969 (first.base 1871, last.base 1970)")
})
