# Several annotators: an `annotator` column in the breaks. Each (sequence,
# model) is scored against every annotator of its sequence, and the tables
# above by.annotator take the mean over them, formed in a fixed order.

# A random data set: 1 to 4 sequences, each with 1 to 5 annotators (ids
# shared between sequences, so that their first appearance in the table
# differs from their order within a sequence), none to many breaks per
# annotator (an annotator without breaks has one NA row), and guesses of
# 1 to 4 models, some pairs declared without guesses. The rows come
# shuffled.
random_annotated <- function() {
  n.seq <- sample(1:4, 1L)
  seqs <- sprintf("s%d", seq_len(n.seq))
  lb <- stats::setNames(sample(c(2L, 5L, 30L, 200L), n.seq, replace = TRUE), seqs)
  ids <- sample(c("ann", "bob", "cy", "dee", "eve"))
  breaks <- do.call(rbind, lapply(seqs, function(s) {
    who <- sample(ids, sample(1:5, 1L))
    do.call(rbind, lapply(who, function(a) {
      at <- sample.int(lb[[s]] - 1L, sample(0:min(6L, lb[[s]] - 1L), 1L))
      data.frame(sequence = s, annotator = a, position = if (length(at)) at else NA)
    }))
  }))
  breaks <- breaks[sample(nrow(breaks)), ]
  n.mod <- sample(1:4, 1L)
  guesses <- do.call(rbind, lapply(seqs, function(s) do.call(rbind, lapply(seq_len(n.mod), function(m) {
    at <- sample.int(lb[[s]] - 1L, sample(0:min(8L, lb[[s]] - 1L), 1L))
    data.frame(sequence = s, model = m, position = if (length(at)) at else NA)
  }))))
  guesses <- guesses[sample(nrow(guesses)), ]
  list(breaks = breaks, guesses = guesses, last.base = lb)
}

# The scores as written from the definitions: each (sequence, model,
# annotator) from errorDetails() and seamLoss(); each (sequence, model) the
# values of its annotators added one at a time, in the order the annotators
# first appear for that sequence in the breaks, from the first one's,
# divided by their number (n.guesses, the same for each, stays the pair's
# own); each model the sum of its sequences' means in sequence order.
annotated_model <- function(breaks, guesses, last.base) {
  cols <- c("n.breaks", "n.guesses", "false.positive", "false.negative", "imprecision",
            "guess.unidentified", "total")
  by.annotator <- list()
  by.sequence <- list()
  for (s in names(last.base)) for (m in sort(unique(guesses$model))) {
    g <- sort(guesses$position[guesses$sequence == s & guesses$model == m & !is.na(guesses$position)])
    who <- unique(breaks$annotator[breaks$sequence == s])
    rows <- lapply(who, function(a) {
      b <- sort(breaks$position[breaks$sequence == s & breaks$annotator == a & !is.na(breaks$position)])
      d <- errorDetails(b, g, last.base[[s]])
      data.frame(sequence = s, model = m, annotator = a, n.breaks = length(b),
                 n.guesses = length(g), false.positive = sum(d$false.positive),
                 false.negative = sum(d$false.negative), imprecision = sum(d$imprecision),
                 guess.unidentified = sum(d$guess.unidentified),
                 total = seamLoss(b, g, last.base[[s]]), stringsAsFactors = FALSE)
    })
    one <- do.call(rbind, rows)
    by.annotator[[length(by.annotator) + 1L]] <- one
    mean.row <- data.frame(sequence = s, model = m, stringsAsFactors = FALSE)
    for (j in cols) {
      v <- as.double(one[[j]])
      acc <- v[1L]
      for (x in v[-1L]) acc <- acc + x
      mean.row[[j]] <- acc / length(v)
    }
    mean.row$n.guesses <- length(g)
    by.sequence[[length(by.sequence) + 1L]] <- mean.row
  }
  by.sequence <- do.call(rbind, by.sequence)
  by.model <- do.call(rbind, lapply(sort(unique(by.sequence$model)), function(m) {
    r <- by.sequence[by.sequence$model == m, ]
    out <- data.frame(model = m)
    for (j in cols) out[[j]] <- Reduce("+", r[[j]], 0)
    out
  }))
  list(by.annotator = do.call(rbind, by.annotator), by.sequence = by.sequence, by.model = by.model)
}

test_that("each sequence's scores are the mean over its annotators, as the model forms it", {
  set.seed(25)
  cols <- c("n.breaks", "n.guesses", "false.positive", "false.negative", "imprecision",
            "guess.unidentified", "total")
  several <- FALSE
  for (trial in 1:150) {
    d <- random_annotated()
    got <- seamLossDataset(d$breaks, d$guesses, d$last.base)
    want <- annotated_model(d$breaks, d$guesses, d$last.base)
    info <- paste("trial", trial)
    ba <- got$by.annotator
    expect_identical(ba$sequence, want$by.annotator$sequence, info = info)
    expect_identical(ba$annotator, want$by.annotator$annotator, info = info)
    for (j in cols) {
      expect_identical(as.double(ba[[j]]), as.double(want$by.annotator[[j]]), info = paste(info, j))
      expect_identical(as.double(got$by.sequence[[j]]), as.double(want$by.sequence[[j]]),
                       info = paste(info, j))
      expect_identical(as.double(got$by.model[[j]]), want$by.model[[j]], info = paste(info, j))
    }
    expect_identical(got$by.sequence$n.guesses, want$by.sequence$n.guesses, info = info)
    expect_identical(got$by.sequence$sequence, want$by.sequence$sequence, info = info)
    expect_identical(as.double(got$by.sequence$model), as.double(want$by.sequence$model), info = info)
    # The best model is the least mean total.
    expect_identical(summary(got)$best$total, min(want$by.model$total), info = info)
    several <- several || any(table(paste(ba$sequence, ba$model)) > 1L)
  }
  expect_true(several)
})

test_that("one annotator per sequence, or none, gives today's results bit for bit", {
  set.seed(251)
  for (trial in 1:60) {
    d <- random_annotated()
    plain <- d$breaks[!is.na(d$breaks$position) & d$breaks$annotator == d$breaks$annotator[1L],
                      c("sequence", "position")]
    # Each sequence its own annotator (a factor, say), with an NA row where it
    # marked nothing.
    seqs <- names(d$last.base)
    who <- factor(sample(c("x", "y"), length(seqs), replace = TRUE))
    marked <- transform(plain, annotator = who[match(sequence, seqs)])
    empty <- setdiff(seqs, plain$sequence)
    if (length(empty))
      marked <- rbind(marked, data.frame(sequence = empty, position = NA,
                                         annotator = who[match(empty, seqs)]))
    marked <- marked[sample(nrow(marked)), ]
    for (missing in c("no.guesses", "drop")) {
      g <- d$guesses[-1L, ]
      want <- seamLossDataset(plain, g, d$last.base, missing = missing)
      got <- seamLossDataset(marked, g, d$last.base, missing = missing)
      info <- paste("trial", trial, missing)
      expect_identical(got$by.sequence, want$by.sequence, info = info)
      expect_identical(got$by.model, want$by.model, info = info)
      expect_identical(summary(got), summary(want), info = info)
      expect_identical(detectionRates(got)[c("by.sequence", "by.model")],
                       detectionRates(want)[c("by.sequence", "by.model")], info = info)
      expect_identical(got$by.annotator[names(want$by.sequence)], want$by.sequence, info = info)
    }
  }
  # The benchmark alike, and its runs scored against several annotators are
  # what seamLossDataset() gives for its guesses.
  p <- simulatedProfiles
  seqs <- p$last.base$sequence[1:3]
  sig <- p$signal[p$signal$sequence %in% seqs, ]
  lb <- p$last.base[p$last.base$sequence %in% seqs, ]
  br <- p$breaks[p$breaks$sequence %in% seqs, ]
  # (A sequence without breaks has one NA row per annotator.)
  br <- rbind(br, data.frame(sequence = setdiff(seqs, br$sequence), position = NA))
  want <- benchmarkSegmenters(sig, br[!is.na(br$position), ], lb, methods = "binseg")
  got <- benchmarkSegmenters(sig, transform(br, annotator = 7), lb, methods = "binseg")
  for (j in c("scores", "by.parameter", "best", "guesses"))
    expect_identical(got[[j]][names(got[[j]]) != "seconds"], want[[j]][names(want[[j]]) != "seconds"])
  second <- transform(br, annotator = 8, position = position + 3L)
  two <- rbind(transform(br, annotator = 7), second)
  b2 <- benchmarkSegmenters(sig, two, lb, methods = "binseg")
  again <- seamLossDataset(two, b2$guesses, lb, model = c("method", "parameter"))
  s <- b2$scores[order(match(b2$scores$sequence, lb$sequence), b2$scores$parameter), ]
  for (j in c("n.breaks", "n.guesses", "false.positive", "false.negative", "imprecision",
              "guess.unidentified", "total"))
    expect_identical(as.double(again$by.sequence[[j]]), as.double(s[[j]]), info = j)
  expect_identical(nrow(b2$by.annotator), 2L * nrow(b2$scores))
  expect_identical(b2$best$total, min(b2$by.parameter$total))
  expect_false(identical(b2$by.parameter$total, want$by.parameter$total))
})

test_that("penalty selection and detection rates take the means over annotators", {
  set.seed(252)
  p <- simulatedProfiles
  path <- binarySegmentation(p$signal, max.breaks = 5, costs = TRUE)
  shifted <- transform(p$breaks, position = pmax(1L, position - 4L))
  two <- rbind(transform(p$breaks, annotator = "a"), transform(shifted, annotator = "b"))
  two <- two[!duplicated(two[c("sequence", "annotator", "position")]), ]
  empty <- setdiff(p$last.base$sequence, p$breaks$sequence)
  two <- rbind(two, data.frame(sequence = rep(empty, 2), position = NA,
                               annotator = rep(c("a", "b"), each = length(empty))))
  two <- two[sample(nrow(two)), ]
  scores <- seamLossDataset(two, path$guesses, p$last.base)
  # The same choice as from the hand-made table of means.
  one <- function(k) two[two$annotator == k & !is.na(two$position), c("sequence", "position")]
  a <- seamLossDataset(one("a"), path$guesses, p$last.base)$by.sequence
  b <- seamLossDataset(one("b"), path$guesses, p$last.base)$by.sequence
  # (Two terms add alike in either order.)
  first <- a
  other <- b
  means <- first
  for (j in c("n.breaks", "n.guesses", "false.positive", "false.negative", "imprecision",
              "guess.unidentified", "total"))
    means[[j]] <- if (j == "n.guesses") first[[j]]
                  else (as.double(first[[j]]) + as.double(other[[j]])) / 2
  expect_identical(scores$by.sequence, means)
  expect_identical(penaltyError(path$costs, scores), penaltyError(path$costs, means))
  folds <- penaltyCrossValidation(path$costs, scores, folds = 3, seed = 4)
  expect_identical(folds, penaltyCrossValidation(path$costs, means, folds = 3, seed = 4))
  # Rates: each annotator's own, and those of the mean counts.
  r <- detectionRates(scores)
  expect_identical(r$by.annotator$detected,
                   as.integer(scores$by.annotator$n.breaks - scores$by.annotator$false.negative))
  bs <- r$by.sequence
  expect_equal(bs$detected, bs$n.breaks - bs$false.negative)
  expect_true(all(bs$detected >= 0 & bs$detected <= bs$n.guesses))
  expect_equal(r$by.model$recall, with(r$by.model, ifelse(n.breaks > 0, detected / n.breaks, 1)))
  # A table of means given alone is refused with the way to rate it.
  three <- seamLossDataset(data.frame(sequence = "a", position = c(12, 40, NA),
                                      annotator = c("p", "q", "r")),
                           data.frame(sequence = "a", position = c(10, 50), model = 1), c(a = 100))
  expect_refusal(detectionRates(three$by.sequence),
                 "'scores' column 'n.breaks' must hold whole numbers of 0 or more; fractions such as these are means over several annotators: give detectionRates() the whole result (with its 'by.annotator'), which rates those means",
                 call = "detectionRates")
})

test_that("plotSequence() draws each annotator's breaks", {
  drawn <- character()
  record <- function() drawn <<- c(drawn, paste(get("x0", parent.frame()), collapse = " "))
  suppressMessages(trace("segments", tracer = bquote(.(record)()), where = asNamespace("graphics"), print = FALSE))
  on.exit(suppressMessages(untrace("segments", where = asNamespace("graphics"))))
  d <- with_null_device(plotSequence(list(a = c(40, 70), b = c(42, 71), c = integer()),
                                     c(38, 71), 100))
  expect_true("42.5 71.5" %in% drawn)
  drawn <- character()
  # The first annotator's breaks are scored, as one truth's are.
  expect_identical(d, with_null_device(plotSequence(c(40, 70), c(38, 71), 100)))
  expect_false("42.5 71.5" %in% drawn)
  # Every annotator's breaks are checked as breaks.
  expect_refusal(with_null_device(plotSequence(list(a = 40, b = 150), 38, 100)), "breaks[1] is 150",
                 call = "plotSequence")
  # on the sequence's own bases, from its first base.
  expect_refusal(with_null_device(plotSequence(list(a = 60, b = 30), 65, 100, first.base = 50)),
                 "breaks[1] is 30; positions lie from first.base = 50", call = "plotSequence")
})
