# seamLossDataset(): long tables in, one row per sequence and model and one
# per model out, with clear errors for malformed tables.

toy <- function() {
  list(
    breaks = data.frame(sequence = c("a", "a", "b"), position = c(10L, 30L, 5L)),
    guesses = data.frame(sequence = c("a", "a", "a", "b", "b", "c", "a"),
                         model = c(1L, 2L, 2L, 1L, 2L, 2L, 0L),
                         position = c(11L, 10L, 31L, 6L, 6L, 4L, NA)),
    last.base = data.frame(sequence = c("a", "b", "c"), last.base = c(40L, 20L, 9L)))
}

test_that("each row is identical to seamLossModels() on its sequence", {
  set.seed(11)
  seqs <- sprintf("s%02d", 1:12)
  lb <- setNames(sample(c(2L, 15L, 60L, 500L), 12, replace = TRUE), seqs)
  breaks <- do.call(rbind, lapply(seqs, function(s) {
    p <- sample.int(lb[[s]] - 1L, min(sample(0:5, 1), lb[[s]] - 1L))
    data.frame(sequence = rep(s, length(p)), position = p)
  }))
  guesses <- do.call(rbind, lapply(seqs, function(s) do.call(rbind, lapply(0:4, function(m) {
    p <- sample.int(lb[[s]] - 1L, min(sample(0:6, 1), lb[[s]] - 1L))
    # Some sequences leave some models out altogether.
    if (m > 0 && runif(1) < 0.2) return(NULL)
    data.frame(sequence = s, model = m, position = c(NA, p))
  }))))
  guesses <- guesses[sample(nrow(guesses)), ]   # order must not matter
  res <- seamLossDataset(breaks, guesses, lb, missing = "no.guesses")
  bs <- res$by.sequence
  expect_identical(nrow(bs), 12L * 5L)
  expect_identical(bs$sequence, rep(seqs, each = 5))
  expect_identical(bs$model, rep(0:4, times = 12))
  for (s in seqs) {
    path <- lapply(0:4, function(m) {
      p <- guesses$position[guesses$sequence == s & guesses$model == m]
      p[!is.na(p)]
    })
    names(path) <- 0:4
    want <- seamLossModels(breaks$position[breaks$sequence == s], path, lb[[s]])
    got <- bs[bs$sequence == s, names(want)[-1]]
    rownames(got) <- NULL
    expect_identical(got, want[-1])
    # A model with no row at all for the sequence is flagged as missing.
    declared <- vapply(0:4, function(m) any(guesses$sequence == s & guesses$model == m), NA)
    expect_identical(bs$missing[bs$sequence == s], !declared)
    # And the totals of the plain-R model, independent of both.
    expect_identical(got$total, vapply(path, function(p) model_total(model_details(
      breaks$position[breaks$sequence == s], p, lb[[s]])), 0, USE.NAMES = FALSE))
  }
  bm <- res$by.model
  expect_identical(bm$model, 0:4)
  expect_identical(bm$n.sequences, rep(12L, 5))
  # Sums of whole numbers are exact in any order, so they must be identical;
  # the sums of imprecision and total may differ in the last bits with the
  # order of the additions.
  for (j in c("n.breaks", "n.guesses", "false.positive", "false.negative", "guess.unidentified"))
    expect_identical(bm[[j]], as.vector(tapply(bs[[j]], bs$model, sum)), info = j)
  for (j in c("imprecision", "total"))
    expect_equal(bm[[j]], as.vector(tapply(bs[[j]], bs$model, sum)), info = j)
})

test_that("empty models, sequences without breaks or guesses, and NA declarations", {
  t <- toy()
  # Sequence b has no row for model 0, c none for models 0 and 1: three
  # missing pairs, scored as having no guesses, with a warning.
  w <- NULL
  res <- withCallingHandlers(seamLossDataset(t$breaks, t$guesses, t$last.base),
                             seamLoss_missing_models = function(c) {
                               w <<- c
                               invokeRestart("muffleWarning")
                             })
  expect_match(conditionMessage(w), "^3 \\(sequence, model\\) pairs have no row in 'guesses' \\(sequence 'b', model '0'; sequence 'c', model '0'; sequence 'c', model '1'\\): scored as having no guesses")
  expect_identical(w$pairs, data.frame(sequence = c("b", "c", "c"), model = c(0L, 0L, 1L)))
  bs <- res$by.sequence
  expect_identical(bs$missing, c(FALSE, FALSE, FALSE, TRUE, FALSE, FALSE, TRUE, TRUE, FALSE))
  expect_identical(res$by.model$n.missing, c(2L, 1L, 0L))
  expect_identical(bs$sequence, rep(c("a", "b", "c"), each = 3))
  expect_identical(bs$model, rep(0:2, 3))
  # Model 0 is declared by an NA row only; sequence b has no row for it.
  expect_identical(bs$n.guesses, c(0L, 1L, 2L, 0L, 1L, 1L, 0L, 0L, 1L))
  expect_identical(bs$total[bs$sequence == "a"],
                   c(2, seamLoss(c(10, 30), 11, 40), seamLoss(c(10, 30), c(10, 31), 40)))
  # Sequence c has no breaks: its guess is unidentified.
  expect_identical(bs$guess.unidentified[bs$sequence == "c"], c(0, 0, 1))
  expect_identical(res$by.model$total, c(3, sum(bs$total[bs$model == 1]),
                                         sum(bs$total[bs$model == 2])))
  # A data set whose guesses are all NA: every break is a false negative.
  g <- data.frame(sequence = c("a", "b", "c"), model = "none", position = NA)
  res <- seamLossDataset(t$breaks, g, t$last.base)
  expect_identical(res$by.sequence$total, c(2, 1, 0))
  expect_identical(res$by.model$n.breaks, 3L)
  # No guesses at all: no models, and two empty tables of the usual columns.
  res <- seamLossDataset(t$breaks, t$guesses[0, ], t$last.base)
  expect_identical(vapply(res, nrow, 1L), c(by.sequence = 0L, by.model = 0L))
  expect_identical(names(res$by.model), c("model", "n.sequences", "n.missing", "n.breaks",
                                          "n.guesses", "false.positive", "false.negative",
                                          "imprecision", "guess.unidentified", "total"))
  expect_identical(names(res$by.sequence), c("sequence", "model", "n.breaks", "n.guesses",
                                             "false.positive", "false.negative", "imprecision",
                                             "guess.unidentified", "total", "missing"))
  # Of the usual types too: the counts integer, the components and totals double.
  types <- c(n.breaks = "integer", n.guesses = "integer", false.positive = "double",
             false.negative = "double", imprecision = "double", guess.unidentified = "double",
             total = "double")
  for (tab in res) expect_identical(vapply(tab[names(types)], typeof, ""), types)
})

test_that("several model columns, factors and a named last.base vector", {
  t <- toy()
  g <- rbind(cbind(method = "x", t$guesses), cbind(method = "w", t$guesses[1:3, ]))
  g$sequence <- factor(g$sequence)
  res <- seamLossDataset(t$breaks, g, c(a = 40, b = 20, c = 9), model = c("method", "model"),
                         missing = "no.guesses")
  bm <- res$by.model
  expect_identical(names(bm)[1:3], c("method", "model", "n.sequences"))
  expect_identical(paste(bm$method, bm$model), c("w 1", "w 2", "x 0", "x 1", "x 2"))
  expect_identical(nrow(res$by.sequence), 15L)
  one <- seamLossDataset(t$breaks, t$guesses, t$last.base, missing = "no.guesses")
  expect_identical(bm[bm$method == "x", "total"], one$by.model$total)
})

test_that("malformed tables give errors that name the sequence and the model", {
  t <- toy()
  run <- function(breaks = t$breaks, guesses = t$guesses, last.base = t$last.base, ...)
    seamLossDataset(breaks, guesses, last.base, missing = "no.guesses", ...)
  g.bad <- function(row, ...) { g <- t$guesses; g[row, names(list(...))] <- list(...); g }
  b.bad <- function(row, ...) { b <- t$breaks; b[row, names(list(...))] <- list(...); b }
  cases <- list(
    refusal(run(last.base = t$last.base[-1, ]),
            "'breaks' has breaks for sequence 'a' (row 1), which has no last base in 'last.base'"),
    refusal(run(guesses = g.bad(6, sequence = "d")),
            "'guesses' has guesses for sequence 'd', model '2' (row 6), which has no last base in 'last.base'"),
    refusal(run(guesses = g.bad(3, position = 40L)),
            "'guesses' has position 40 for sequence 'a', model '2' (row 3), outside 1 to 39 (last.base 40)"),
    refusal(run(guesses = g.bad(3, position = 0L)),
            "'guesses' has position 0 for sequence 'a', model '2' (row 3), outside 1 to 39 (last.base 40)"),
    refusal(run(guesses = g.bad(3, position = 10L)),
            "'guesses' has position 10 twice for sequence 'a', model '2' (rows 2 and 3)"),
    refusal(run(guesses = g.bad(3, position = 10.5)),
            "'guesses' column 'position' must hold whole numbers within the 32-bit range, not 10.5"),
    refusal(run(breaks = b.bad(3, position = 20L)),
            "'breaks' has position 20 for sequence 'b' (row 3), outside 1 to 19 (last.base 20)"),
    refusal(run(breaks = b.bad(2, position = 10L)),
            "'breaks' has position 10 twice for sequence 'a' (rows 1 and 2)"),
    refusal(run(breaks = b.bad(2, position = NA)),
            "'breaks' has position NA for sequence 'a' (row 2)"),
    refusal(run(breaks = b.bad(2, sequence = NA)), "'breaks' column 'sequence' has NA in row 2"),
    refusal(run(last.base = rbind(t$last.base, t$last.base[2, ])),
            "'last.base' lists sequence 'b' more than once (rows 2 and 4)"),
    refusal(run(last.base = data.frame(sequence = "a", last.base = NA_integer_)),
            "'last.base' of sequence 'a' must be a whole number of 1 or more, not NA"),
    refusal(run(last.base = c(40, 20)),
            "'last.base' must be a data frame with columns 'sequence' and 'last.base', or a numeric vector named by sequence"),
    refusal(run(last.base = data.frame(sequence = "a", n = 3)),
            "'last.base' must have the columns 'sequence', 'last.base'; missing: 'last.base'"),
    refusal(run(guesses = t$guesses[c("sequence", "position")]),
            "'guesses' must have the columns 'sequence', 'position', 'model'; missing: 'model'"),
    refusal(run(breaks = list(sequence = "a", position = 3)),
            "'breaks' must be a data frame, not a list"),
    refusal(run(model = "total"),
            "'model' cannot use the column name 'total', which the result uses"),
    refusal(run(model = character()), "'model' must name one or more distinct columns of 'guesses'"),
    refusal(run(guesses = transform(t$guesses, position = as.character(position))),
            "'guesses' column 'position' must hold whole numbers, not values of type character"),
    # bit64's integer64 (as data.table::fread() reads large integers): the
    # class, not the doubles its bits are stored in.
    refusal(run(guesses = transform(t$guesses, position = structure(as.double(position), class = "integer64"))),
            "'guesses' column 'position' must hold whole numbers, not 64-bit integers (class 'integer64'); convert the column with as.integer() (or as.numeric()) first, as bit64 provides"),
    refusal(run(guesses = g.bad(3, position = 1e15 + 1)),
            "'guesses' column 'position' must hold whole numbers within the 32-bit range, not 1000000000000001"),
    refusal(run(guesses = transform(t$guesses, model = as.complex(model))),
            "'guesses' column 'model' must hold numbers, text, logical values or a factor naming the models, not complex numbers")
  )
  expect_refusals(cases, call = "seamLossDataset")
})

test_that("models are told apart by exact value, not by their printed form", {
  b <- data.frame(sequence = "s", position = 15L)
  g <- data.frame(sequence = "s", model = c(0.1 + 0.2, 0.3, 0.3), position = c(10, 20, 80))
  res <- seamLossDataset(b, g, c(s = 100))
  bm <- res$by.model
  expect_identical(bm$model, c(0.3, 0.1 + 0.2))
  expect_identical(bm$n.guesses, c(2L, 1L))
  expect_identical(bm$total, c(model_total(model_details(15, c(20, 80), 100)),
                               model_total(model_details(15, 10, 100))))
  # The same position in the two models is no duplicate; within one it is,
  # and the message shows the model with all the digits that tell it apart.
  g$position <- c(10, 10, 20)
  expect_identical(seamLossDataset(b, g, c(s = 100))$by.model$n.guesses, c(2L, 1L))
  g$position <- c(100, 10, 20)
  expect_refusal(seamLossDataset(b, g, c(s = 100)),
                 "'guesses' has position 100 for sequence 's', model '0.30000000000000004' (row 1), outside 1 to 99")
  # 0 and -0 are one model; with several model columns each is matched by value.
  g <- data.frame(sequence = "s", method = c("a", "a", "b"), k = c(0, -0, 0),
                  position = c(10, 20, 30))
  res <- seamLossDataset(b, g, c(s = 100), model = c("method", "k"))
  expect_identical(res$by.model$method, c("a", "b"))
  expect_identical(res$by.model$n.guesses, c(2L, 1L))
})

test_that("a named last.base vector is named as such in messages", {
  b <- data.frame(sequence = "a", position = 3)
  g <- data.frame(sequence = "a", model = 1, position = 4)
  # Anchored: the data-frame wording ends with the same words.
  expect_refusal(seamLossDataset(b, g, c(a = 10.5)),
                 "^'last.base' must hold whole numbers within the 32-bit range, not 10[.]5$", fixed = FALSE)
  expect_refusal(seamLossDataset(b, g, data.frame(sequence = "a", last.base = 10.5)),
                 "'last.base' column 'last.base' must hold whole numbers")
})

test_that("missing pairs: an error, quietly as no guesses, or left out", {
  t <- toy()
  expect_refusal(seamLossDataset(t$breaks, t$guesses, t$last.base, missing = "error"),
                 "3 (sequence, model) pairs have no row in 'guesses' (sequence 'b', model '0'; sequence 'c', model '0'; sequence 'c', model '1'); declare a model without guesses by a row whose position is NA")
  quiet <- expect_silent(seamLossDataset(t$breaks, t$guesses, t$last.base, missing = "no.guesses"))
  dropped <- seamLossDataset(t$breaks, t$guesses, t$last.base, missing = "drop")
  kept <- !quiet$by.sequence$missing
  bs <- quiet$by.sequence[kept, ]
  rownames(bs) <- NULL
  expect_identical(dropped$by.sequence, bs)
  expect_identical(dropped$by.model$n.sequences, c(1L, 2L, 3L))
  expect_identical(dropped$by.model$n.missing, c(2L, 1L, 0L))
  expect_identical(dropped$by.model$total,
                   vapply(0:2, function(m) sum(bs$total[bs$model == m]), 0))
  expect_refusal(seamLossDataset(t$breaks, t$guesses, t$last.base, missing = "skip"),
                 "'missing' must be one of \"warning\", \"error\", \"no.guesses\", \"drop\"")
  # A declared model without guesses is not missing.
  g <- rbind(t$guesses, data.frame(sequence = c("b", "c", "c"), model = c(0L, 0L, 1L),
                                   position = NA))
  res <- expect_silent(seamLossDataset(t$breaks, g, t$last.base))
  expect_false(any(res$by.sequence$missing))
  expect_identical(res$by.sequence$total, quiet$by.sequence$total)
})

test_that("sequence ids are matched by exact value and shown in full", {
  b <- data.frame(sequence = c(1e15 + 1, 1e15 + 2), position = c(5L, 7L))
  g <- data.frame(sequence = c(1e15 + 1, 1e15 + 2), model = 1L, position = c(5L, 8L))
  lb <- data.frame(sequence = c(1e15 + 1, 1e15 + 2), last.base = c(10L, 20L))
  res <- seamLossDataset(b, g, lb)
  expect_identical(res$by.sequence$sequence, c(1e15 + 1, 1e15 + 2))
  expect_identical(res$by.sequence$total, c(0, seamLoss(7, 8, 20)))
  g$position[2] <- 20L
  expect_refusal(seamLossDataset(b, g, lb),
                 "for sequence '1000000000000002', model '1' (row 2), outside 1 to 19")
  # A number meets the name that writes it.
  res <- seamLossDataset(data.frame(sequence = 100000, position = 3L),
                         data.frame(sequence = 100000, model = 1L, position = 3L), c("100000" = 10))
  expect_identical(res$by.sequence$total, 0)
})

test_that("model columns of any atomic type but raw, and pairs that fit", {
  t <- toy()
  g <- t$guesses
  g$model <- as.raw(g$model)
  expect_refusal(seamLossDataset(t$breaks, g, t$last.base),
                 "'guesses' column 'model' must hold numbers, text, logical values or a factor naming the models, not raw bytes")
  g$model <- factor(c("b", "c", "c", "b", "c", "c", "a"), levels = c("c", "b", "a"))
  res <- seamLossDataset(t$breaks, g, t$last.base, missing = "no.guesses")
  expect_identical(res$by.model$model, factor(c("c", "b", "a"), levels = c("c", "b", "a")))
  # 46341 sequences and 46341 models would make more pairs than a call scores.
  lb <- data.frame(sequence = seq_len(46341), last.base = 10L)
  g <- data.frame(sequence = 1L, model = seq_len(46341), position = NA)
  expect_refusal(seamLossDataset(t$breaks[0, ], g, lb),
                 "46341 sequences and 46341 models make 2147488281 (sequence, model) pairs, more than the 2147483647 that one call scores")
})

test_that("tables from data.table come back as data.tables of the same numbers, safe to modify", {
  skip_if_not_installed("data.table")
  t <- toy()
  dt <- getExportedValue("data.table", "as.data.table")
  res <- seamLossDataset(dt(t$breaks), dt(t$guesses), dt(t$last.base), missing = "no.guesses")
  plain <- seamLossDataset(t$breaks, t$guesses, t$last.base, missing = "no.guesses")
  expect_identical(lapply(unclass(res), as.data.frame), unclass(plain)[c("by.sequence", "by.model")])
  expect_identical(class(res$by.model), c("data.table", "data.frame"))
  expect_identical(class(res$by.sequence), c("data.table", "data.frame"))
  bm <- res$by.model
  getExportedValue("data.table", "setDT")(bm)
  expect_silent(getExportedValue("data.table", "set")(bm, j = "x", value = 1))
  expect_identical(bm$x, rep(1, 3))
})

test_that("print() and summary() give the sizes and the best models", {
  t <- toy()
  res <- seamLossDataset(t$breaks, t$guesses, t$last.base, missing = "no.guesses")
  s <- summary(res)
  expect_identical(s[c("n.sequences", "n.models", "n.breaks", "n.missing")],
                   list(n.sequences = 3L, n.models = 3L, n.breaks = 3L, n.missing = 3L))
  expect_identical(s$best$model, res$by.model$model[which.min(res$by.model$total)])
  # Per sequence, the least total, and the first model on a tie.
  by <- split(res$by.sequence, res$by.sequence$sequence)
  want <- tabulate(vapply(by, function(d) d$model[which.min(d$total)], 0L) + 1L, 3L)
  expect_identical(s$models$n.best, want)
  out <- capture.output(print(res))
  expect_match(out[1], "seamLoss scores of 3 sequences x 3 models, 3 true breaks", fixed = TRUE)
  expect_true(any(grepl("Least error over the data set: model '", out, fixed = TRUE)))
  expect_match(out[length(out)], "Tables: $by.sequence (9 rows), $by.model (3 rows)", fixed = TRUE)
})

test_that("a sequence is scored with no guesses on the models its path lacks", {
  sig <- rbind(data.frame(sequence = "long", position = 1:50, signal = rep(c(0, 3), each = 25)),
               data.frame(sequence = "short", position = 1:3, signal = c(0, 0, 5)))
  g <- binarySegmentation(sig, max.breaks = 4)
  breaks <- data.frame(sequence = c("long", "short"), position = c(25L, 2L))
  # binarySegmentation() leaves no gap: the short path carries its full model.
  expect_identical(unique(g$model[g$sequence == "short"]), 0:4)
  res <- seamLossDataset(breaks, g, c(long = 51, short = 4))
  short <- res$by.sequence[res$by.sequence$sequence == "short", ]
  expect_identical(short$n.guesses, c(0L, 1L, 2L, 2L, 2L))
  expect_identical(short$false.negative, c(1, 0, 0, 0, 0))
  # Without the carried models, the path has a gap: missing pairs, scored
  # as having no guesses, with a warning.
  g <- g[!(g$sequence == "short" & g$model > 2), ]
  expect_warning(res <- seamLossDataset(breaks, g, c(long = 51, short = 4)),
                 class = "seamLoss_missing_models")
  short <- res$by.sequence[res$by.sequence$sequence == "short", ]
  expect_identical(short$model, 0:4)
  expect_identical(short$n.guesses, c(0L, 1L, 2L, 0L, 0L))
  expect_identical(short$false.negative, c(1, 0, 0, 1, 1))
  expect_identical(short$total[4:5], c(1, 1))
  expect_identical(short$missing, c(FALSE, FALSE, FALSE, TRUE, TRUE))
})

test_that("missing arguments, unnamed last bases, and the sizes after pairs are left out", {
  t <- toy()
  for (args in list(list(guesses = t$guesses, last.base = t$last.base),
                    list(breaks = t$breaks, last.base = t$last.base),
                    list(breaks = t$breaks, guesses = t$guesses))) {
    expect_refusal(do.call(seamLossDataset, args), "^'(breaks|guesses|last.base)' is missing: give ",
                   fixed = FALSE, info = paste("given", paste(names(args), collapse = ", ")))
  }
  expect_refusal(seamLossDataset(t$breaks, t$guesses, setNames(c(40, 20, 9), c("a", NA, "c"))),
                 "'last.base' has no name (NA) for element 2: name every last base by its sequence")
  # Sequence b has rows only for models 1 and 2, c only for model 2: left
  # out, they still count in the sizes of the data set.
  g <- t$guesses[t$guesses$sequence != "b", ]
  s <- summary(seamLossDataset(t$breaks, g, t$last.base, missing = "drop"))
  expect_identical(c(s$n.sequences, s$n.breaks), c(3L, 3L))
  # The warning's table of missing pairs keeps the model columns' names.
  g <- t$guesses
  names(g)[names(g) == "model"] <- "my model"
  w <- tryCatch(seamLossDataset(t$breaks, g, t$last.base, model = "my model"),
                seamLoss_missing_models = identity)
  expect_identical(names(w$pairs), c("sequence", "my model"))
})

# A data set whose models are labelled per sequence: each sequence draws its
# own labels (doubles, from a pool large enough that few are shared), and
# some sequences have no guess rows at all.
labelled_per_sequence <- function(n.seq, seed) {
  set.seed(seed)
  seqs <- sprintf("q%04d", seq_len(n.seq))
  lb <- setNames(sample(c(2L, 30L, 400L, 5000L), n.seq, replace = TRUE), seqs)
  breaks <- do.call(rbind, lapply(seqs, function(s) {
    p <- sample.int(lb[[s]] - 1L, min(sample(0:6, 1), lb[[s]] - 1L))
    data.frame(sequence = rep(s, length(p)), position = p)
  }))
  pool <- round(runif(3 * n.seq), 6)
  guesses <- do.call(rbind, lapply(seqs, function(s) {
    if (runif(1) < 0.1) return(NULL)
    do.call(rbind, lapply(unique(sample(pool, sample(1:4, 1))), function(m) {
      p <- sample.int(lb[[s]] - 1L, min(sample(0:8, 1), lb[[s]] - 1L))
      data.frame(sequence = s, model = m, position = if (length(p)) p else NA)
    }))
  }))
  list(breaks = breaks, guesses = guesses[sample(nrow(guesses)), ], last.base = lb)
}

test_that("models labelled per sequence are scored where they have rows, however many pairs", {
  d <- labelled_per_sequence(150, 31)
  dropped <- seamLossDataset(d$breaks, d$guesses, d$last.base, missing = "drop")
  bs <- dropped$by.sequence
  # One row per (sequence, model) pair with rows, by sequence in the order of
  # the last bases, the models sorted within.
  pairs <- unique(d$guesses[c("sequence", "model")])
  pairs <- pairs[order(match(pairs$sequence, names(d$last.base)), pairs$model), ]
  expect_identical(bs$sequence, pairs$sequence)
  expect_identical(bs$model, pairs$model)
  expect_false(any(bs$missing))
  for (s in unique(bs$sequence)) {
    here <- bs[bs$sequence == s, ]
    path <- lapply(here$model, function(m) {
      p <- d$guesses$position[d$guesses$sequence == s & d$guesses$model == m]
      p[!is.na(p)]
    })
    b <- d$breaks$position[d$breaks$sequence == s]
    want <- seamLossModels(b, path, d$last.base[[s]])
    got <- here[names(want)[-1]]
    rownames(got) <- NULL
    expect_identical(got, want[-1], info = s)
    expect_identical(here$total, vapply(path, function(p) model_total(model_details(
      b, p, d$last.base[[s]])), 0), info = s)
  }
  bm <- dropped$by.model
  expect_identical(bm$model, sort(unique(d$guesses$model)))
  expect_identical(bm$n.sequences, as.vector(table(factor(bs$model, levels = bm$model))))
  expect_identical(bm$n.missing, 150L - bm$n.sequences)
  expect_identical(bm$total, vapply(bm$model, function(m) sum(bs$total[bs$model == m]), 0))
  # Scored as having no guesses instead, every pair has a row, and those
  # with rows in the guesses are the rows above.
  quiet <- seamLossDataset(d$breaks, d$guesses, d$last.base, missing = "no.guesses")
  expect_identical(nrow(quiet$by.sequence), 150L * nrow(bm))
  kept <- quiet$by.sequence[!quiet$by.sequence$missing, ]
  rownames(kept) <- NULL
  expect_identical(kept, bs)
  expect_identical(quiet$by.model$n.missing, bm$n.missing)
  missing.rows <- quiet$by.sequence[quiet$by.sequence$missing, ]
  expect_identical(missing.rows$false.negative, as.double(missing.rows$n.breaks))
})

test_that("left out, pairs beyond what one call could score in full are no limit", {
  # 46341 sequences, each with a model of its own: 46341^2 pairs would be
  # more than one call scores, but only 46341 have rows.
  n <- 46341L
  lb <- data.frame(sequence = seq_len(n), last.base = 100L)
  b <- data.frame(sequence = seq_len(n), position = 50L)
  g <- data.frame(sequence = seq_len(n), model = n + 1L - seq_len(n), position = c(NA, 40:99)[seq_len(n) %% 61L + 1L])
  res <- seamLossDataset(b, g, lb, missing = "drop")
  expect_identical(nrow(res$by.sequence), n)
  expect_identical(res$by.sequence$model, n + 1L - seq_len(n))
  some <- c(1L, 2L, 60L, 61L, 62L, sample(n, 50))
  expect_identical(res$by.sequence$total[some], vapply(some, function(s) {
    p <- g$position[s]
    seamLoss(50L, if (is.na(p)) NULL else p, 100L)
  }, 0))
  expect_identical(res$by.model$model, seq_len(n))
  expect_identical(res$by.model$n.missing, rep(n - 1L, n))
  expect_refusal(seamLossDataset(b, g, lb, missing = "no.guesses"),
                 "46341 sequences and 46341 models make 2147488281 (sequence, model) pairs, more than the 2147483647 that one call scores")
})

test_that("scored in chunks of scorings, a data set scores the same as in one pass", {
  d <- labelled_per_sequence(80, 37)
  whole <- seamLossDataset(d$breaks, d$guesses, d$last.base, missing = "no.guesses")
  for (chunk in c(1L, 3L, 17L)) {
    local_internal(.chunk_guesses = chunk)
    expect_identical(seamLossDataset(d$breaks, d$guesses, d$last.base, missing = "no.guesses"),
                     whole, info = chunk)
  }
  # Scorings that do not come by sequence (as the benchmark scores them)
  # take every sequence's breaks in each chunk.
  set.seed(38)
  lb <- c(50L, 300L, 9L, 1000L)
  breaks <- lapply(lb, function(l) sort(sample.int(l - 1L, min(3L, l - 1L))))
  sc.seq <- sample(rep(1:4, 6))
  g.list <- lapply(sc.seq, function(s) sort(sample.int(lb[s] - 1L, min(lb[s] - 1L, sample(0:7, 1)))))
  args <- list(lb, unlist(breaks), rep(seq_along(lb), lengths(breaks)), unlist(g.list),
               rep(seq_along(g.list), lengths(g.list)), sc.seq)
  want <- do.call(seamLoss:::.score_engine, c(args, in.one = TRUE))
  local_internal(.chunk_guesses = 4L)
  expect_identical(do.call(seamLoss:::.score_engine, args), want)
  expect_identical(want$total, mapply(function(s, g) seamLoss(breaks[[s]], g, lb[s]), sc.seq, g.list))
})

# A random data set for the per-pair check below: up to 5 sequences (ids
# text or a factor, some with first bases), each with no breaks, a few or
# more than .steps_max; up to 5 models (numbers or text), each pair missing,
# declared by an NA row only, with a few guesses, with many, or with about as
# many as its breaks and near them; NA rows sprinkled; rows shuffled.
random_data_set <- function(seed) {
  set.seed(seed)
  n.seq <- sample(1:5, 1)
  ids <- sample(sprintf("s%d", 1:9), n.seq)
  lb <- sample(c(3L, 60L, 2000L, 100000L), n.seq, TRUE)
  fb <- if (runif(1) < 0.3) pmax(1L, lb - sample(c(1L, 40L, 1500L, 90000L), n.seq, TRUE)) else rep(1L, n.seq)
  span <- lb - fb + 1L
  nb <- vapply(span, function(s) min(s - 1L, sample(c(0L, sample(1:64, 1), sample(65:300, 1)), 1)), 1L)
  bl <- lapply(seq_len(n.seq), function(i) sort(sample.int(span[i] - 1L, nb[i])) + (fb[i] - 1L))
  mods <- sample(0:9, sample(1:5, 1))
  rows <- list(data.frame(sequence = character(), model = integer(), position = integer()))
  for (i in seq_len(n.seq)) for (m in mods) {
    kind <- sample(c("missing", "na", "few", "many", "alone"), 1, prob = c(.15, .1, .3, .2, .25))
    if (kind == "missing") next
    k <- min(span[i] - 1L, switch(kind, na = 0L, few = sample(0:10, 1), many = sample(0:400, 1),
                                  alone = max(1L, nb[i] %/% sample(1:4, 1) + sample(0:3, 1))))
    near <- if (nb[i] && kind == "alone") bl[[i]][sample.int(nb[i], min(k, nb[i]))] + sample(-3:3, 1)
    p <- unique(c(near, sample.int(span[i] - 1L, k) + (fb[i] - 1L)))
    p <- head(p[p >= fb[i] & p < lb[i]], k)
    na <- if (kind == "na" || runif(1) < 0.2) NA_integer_
    p <- c(p, na)
    rows[[length(rows) + 1L]] <- data.frame(sequence = rep(ids[i], length(p)), model = rep(m, length(p)),
                                            position = p)
  }
  guesses <- do.call(rbind, rows)
  guesses <- guesses[sample(nrow(guesses)), , drop = FALSE]
  breaks <- data.frame(sequence = rep(ids, nb), position = unlist(bl))
  breaks <- breaks[sample(nrow(breaks)), , drop = FALSE]
  if (seed %% 3 == 0) {
    guesses$sequence <- factor(guesses$sequence, levels = sort(ids))
    breaks$sequence <- factor(breaks$sequence, levels = sort(ids))
  }
  if (seed %% 4 == 1) guesses$model <- as.character(guesses$model)
  last.base <- data.frame(sequence = ids, last.base = lb)
  if (any(fb > 1L)) last.base$first.base <- fb
  list(breaks = breaks, guesses = guesses, last.base = last.base, ids = ids, lb = lb, fb = fb, bl = bl)
}

test_that("random data sets score each pair as errorDetails() and seamLoss() do, by every road", {
  # Each pair scored on its own, its positions shifted to start at 1, the
  # components summed by sum(), the total seamLoss()'s; by.model added up in
  # sequence order from 0. The data-set scoring is run with small chunks,
  # batches of terms and NA-dropping sizes, so that those paths are taken on
  # small data, and at times without its sample check against the .C entry,
  # so that its own sums are compared whole.
  cols <- c("n.breaks", "n.guesses", "false.positive", "false.negative", "imprecision",
            "guess.unidentified", "total")
  plants <- list(list(), list(.block_size = 7L, .chunk_guesses = 5L, .order_drop_rows = 0L),
                 list(.block_size = 150L, .chunk_guesses = 300L, .order_drop_rows = 10L),
                 list(.block_size = 1L, .chunk_guesses = 1L, .order_drop_rows = 1L))
  reached <- c(no.breaks = FALSE, steps = FALSE, long = FALSE, alone = FALSE, missing = FALSE)
  for (seed in 1:160) {
    d <- random_data_set(seed)
    missing <- c("drop", "no.guesses", "warning", "error")[seed %% 4 + 1]
    mods <- sort(unique(d$guesses$model))
    want <- list()
    for (i in seq_along(d$ids)) for (m in mods) {
      rows <- d$guesses$sequence == d$ids[i] & d$guesses$model == m
      if (!any(rows) && missing == "drop") next
      off <- d$fb[i] - 1L
      b <- d$bl[[i]] - off
      g <- sort(d$guesses$position[rows & !is.na(d$guesses$position)]) - off
      e <- errorDetails(b, g, d$lb[i] - off)
      want[[length(want) + 1L]] <- list(
        sequence = d$ids[i], model = m, n.breaks = length(b), n.guesses = length(g),
        false.positive = sum(e$false.positive), false.negative = sum(e$false.negative),
        imprecision = sum(e$imprecision), guess.unidentified = sum(e$guess.unidentified),
        total = seamLoss(b, g, d$lb[i] - off), missing = !any(rows))
    }
    want <- lapply(setNames(nm = c("sequence", "model", cols, "missing")), function(j) {
      v <- unlist(lapply(want, `[[`, j))
      if (is.null(v)) v <- switch(j, sequence = character(), model = d$guesses$model[0],
                                  missing = logical(), integer())
      if (j %in% c("n.breaks", "n.guesses")) as.integer(v)
      else if (j %in% cols) as.double(v) else v
    })
    info <- paste("seed", seed)
    plant <- plants[[seed %% 4 + 1]]
    if (seed %% 2) plant$.confirm_totals <- function(total, rows, native, ...) total
    local({
      if (length(plant)) do.call(local_internal, plant)
      if (missing == "error" && any(want$missing)) {
        expect_error(seamLossDataset(d$breaks, d$guesses, d$last.base, missing = missing),
                     class = "seamLoss_error", info = info)
        return()
      }
      got <- suppressWarnings(seamLossDataset(d$breaks, d$guesses, d$last.base, missing = missing))
      bs <- got$by.sequence
      expect_identical(as.character(bs$sequence), want$sequence, info = info)
      expect_identical(bs$model, want$model, info = info)
      expect_identical(bs$missing, want$missing, info = info)
      expect_identical(as.list(bs[cols]), want[cols], info = info)
      expect_identical(got$by.model$model, mods, info = info)
      for (j in cols) {
        zero <- if (is.integer(want[[j]])) 0L else 0
        expect_identical(got$by.model[[j]],
                         vapply(mods, function(m) Reduce(`+`, want[[j]][want$model == m], zero), zero, USE.NAMES = FALSE),
                         info = paste(info, j))
      }
    })
    long <- want$n.breaks > 64L
    reached <- reached | c(any(want$n.breaks == 0L), any(want$n.breaks > 0L & !long),
                           any(long & want$n.breaks > 4L * want$n.guesses),
                           any(long & want$n.breaks <= 4L * want$n.guesses), any(want$missing))
  }
  expect_identical(reached, c(no.breaks = TRUE, steps = TRUE, long = TRUE, alone = TRUE, missing = TRUE))
})

test_that("sums are made in their documented order, to the last bit", {
  # Imprecisions of very different sizes near the top of the 32-bit range,
  # where adding them in another order changes the last bit: each check
  # first makes sure its case tells the orders apart, so that a sum in the
  # wrong order cannot pass.
  top <- 2147483647L
  b <- c(1127365772L, 1196643089L, 1936524485L, 2059514196L)
  g <- c(1115228590L, 1196643092L, 1940057976L, 2059514193L)
  # Within a scoring: sum() of the breaks' imprecisions in the order of
  # their positions, for the path scorer (a short path and a long one) and
  # for the data set alike.
  x <- errorDetails(b, g, top)$imprecision
  expect_false(identical(sum(x), sum(rev(x))))
  expect_identical(seamLossModels(b, list(g), top)$imprecision, sum(x))
  long <- seamLossModels(b, c(list(g), rep(list(NULL), 300)), top)
  expect_identical(long$imprecision[1], sum(x))
  one <- seamLossDataset(data.frame(sequence = "s", position = rev(b)),
                         data.frame(sequence = "s", model = 1, position = rev(g)), c(s = top))
  expect_identical(one$by.sequence$imprecision, sum(x))

  # Over the sequences: by.model adds the rows of by.sequence in the order
  # of last.base, from 0, one double addition at a time; the benchmark's
  # by.parameter the same.
  s <- c("s4", "s1", "s3", "s2")
  truth <- data.frame(sequence = s, position = b)
  lb <- data.frame(sequence = s, last.base = top)
  d <- seamLossDataset(truth, data.frame(sequence = s, model = 1, position = g), lb)
  t <- d$by.sequence$total
  expect_identical(d$by.sequence$sequence, s)
  expect_false(identical(Reduce(`+`, t, 0), Reduce(`+`, rev(t), 0)))
  expect_identical(d$by.model$total, Reduce(`+`, t, 0))
  expect_identical(d$by.model$imprecision, Reduce(`+`, d$by.sequence$imprecision, 0))
  # Many sequences of one model, whose imprecisions a sum() in any other
  # order (or in more precision) would round otherwise.
  set.seed(32)
  s30 <- sprintf("q%02d", 30:1)
  truth30 <- data.frame(sequence = rep(s30, each = 3), position = c(100, 300, 700))
  g30 <- data.frame(sequence = rep(s30, each = 2), model = 1,
                    position = c(replicate(30, sort(sample.int(999L, 2L)))))
  d30 <- seamLossDataset(truth30, g30, setNames(rep(1000, 30), s30))
  imp <- d30$by.sequence$imprecision
  expect_identical(d30$by.sequence$sequence, s30)
  expect_false(identical(Reduce(`+`, imp, 0), sum(imp)))
  expect_false(identical(Reduce(`+`, imp, 0), Reduce(`+`, rev(imp), 0)))
  expect_false(identical(Reduce(`+`, imp, 0), sum(sort(imp))))
  expect_identical(d30$by.model$imprecision, Reduce(`+`, imp, 0))
  expect_identical(d30$by.model$total, Reduce(`+`, d30$by.sequence$total, 0))
  signal <- data.frame(sequence = rep(s, each = 2), position = c(rbind(b - 1L, b + 1L)),
                       signal = 0, guess = rep(g, each = 2))
  bench <- benchmarkSegmenters(signal, truth, lb,
                               methods = list(fixed = function(signal, parameter) signal$guess[1L]))
  expect_identical(bench$scores$total, t)
  expect_identical(bench$by.parameter$total, Reduce(`+`, t, 0))
})

test_that("the row named for a bad position is the one a row-by-row check finds first", {
  # The model: rows in table order, the first outside its sequence's range
  # (first.base to last.base - 1), or else the first that repeats an
  # earlier row of its group, named with that earlier row. Faults are
  # planted in random rows of random tables, alone and together, so that a
  # repeat often comes before the row out of range.
  first_fault <- function(pos, seq, group, first.base, last.base) {
    lo <- first.base[seq]
    hi <- last.base[seq]
    bad <- which(!is.na(pos) & (pos < lo | pos >= hi))
    if (length(bad)) return(list(status = 1L, index = bad[1L]))
    key <- paste(group, pos)
    for (i in which(!is.na(pos))) {
      j <- which(key[seq_len(i - 1L)] == key[i] & !is.na(pos[seq_len(i - 1L)]))
      if (length(j)) return(list(status = 2L, index = c(j[1L], i)))
    }
    list(status = 0L)
  }
  set.seed(31)
  for (trial in 1:300) {
    n.seq <- sample(1:4, 1)
    ids <- paste0("s", seq_len(n.seq))
    lb <- sample(5:40, n.seq, TRUE)
    fb <- if (trial %% 3L == 0L) vapply(lb, function(l) sample.int(l - 2L, 1), 0L) else rep(1L, n.seq)
    last <- data.frame(sequence = ids, last.base = lb, first.base = fb)
    rows <- function(n, what) {
      s <- sample.int(n.seq, n, TRUE)
      p <- vapply(s, function(k) sample(fb[k]:(lb[k] - 1L), 1), 0L)
      # Plant 0 to 2 faults: a position out of range (below or at the end),
      # or a copy of another row.
      for (f in seq_len(sample(0:2, 1))) {
        i <- sample.int(n, 1)
        if (runif(1) < 0.5) p[i] <- if (runif(1) < 0.5) fb[s[i]] - 1L else lb[s[i]]
        else { j <- sample.int(n, 1); s[i] <- s[j]; p[i] <- p[j] }
      }
      list(s = s, p = p)
    }
    b <- rows(sample(1:8, 1))
    g <- rows(sample(1:30, 1))
    model <- sample(1:3, length(g$s), TRUE)
    if (trial %% 2L == 0L) g$p[sample.int(length(g$p), 1)] <- NA
    breaks <- data.frame(sequence = ids[b$s], position = b$p)
    guesses <- data.frame(sequence = ids[g$s], model = model, position = g$p)
    want.b <- first_fault(b$p, b$s, b$s, fb, lb)
    want.g <- first_fault(g$p, g$s, paste(g$s, model), fb, lb)
    want <- if (want.b$status) list(arg = "breaks", status = want.b$status + 2L, index = want.b$index)
            else if (want.g$status) list(arg = "guesses", status = want.g$status, index = want.g$index)
    e <- tryCatch(seamLossDataset(breaks, guesses, last, missing = "drop"), error = identity)
    info <- paste("trial", trial)
    if (is.null(want)) {
      expect_s3_class(e, "seamLossDataset")
      next
    }
    expect_s3_class(e, "seamLoss_position_error")
    expect_identical(e$argument, want$arg, info = info)
    expect_identical(e$status, want$status, info = info)
    expect_identical(as.integer(e$index), as.integer(want$index), info = info)
  }
})
