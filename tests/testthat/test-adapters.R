# asGuesses(): segmenters' outputs to the long guess table. The real
# packages are run on small seeded signals, and every total through
# asGuesses() and seamLossDataset() must be identical to seamLoss() on the
# raw output; hand-made fixtures cover what a real run cannot show.

# DNAcopy ---------------------------------------------------------------

test_that("real DNAcopy fits, one sample and several, score as seamLoss() on their loc.end", {
  # Needs the real DNAcopy (Bioconductor); the fixtures further down do not.
  skip_if_not_installed("DNAcopy")
  set.seed(5)
  # Three chromosomes, probes every 7 bases from base 1007, so that map
  # locations and indices differ. Per chromosome: the indices of the last
  # probe of each true segment but the last, and the segment means.
  n.chr <- c(40L, 30L, 50L)
  chr <- c(1, 2, 7)
  ends <- list(c(15L, 28L), integer(), c(10L, 35L))
  means <- list(c(0, 2.5, 0.5), 0, c(-2, 1.5, 0))
  maploc <- lapply(n.chr, function(n) 1000 + 7 * seq_len(n))
  samples <- c("s1", "s2", "s3")
  signal <- sapply(samples, function(s) unlist(lapply(seq_along(chr), function(k)
    piecewise_signal(n.chr[k], ends[[k]], means[[k]]))))
  seqs <- as.vector(outer(chr, samples, function(k, s) paste(s, k, sep = ".")))
  truth <- setNames(rep(lapply(seq_along(chr), function(k) maploc[[k]][ends[[k]]]), 3), seqs)
  last.base <- setNames(rep(vapply(maploc, max, 0), 3), seqs)
  truth.table <- truth_table(truth, seqs)

  CNA <- getExportedValue("DNAcopy", "CNA")
  segment <- getExportedValue("DNAcopy", "segment")
  cna <- function(cols) CNA(signal[, cols, drop = FALSE], rep(chr, n.chr), unlist(maploc),
                            data.type = "logratio", sampleid = samples[cols])
  # DNAcopy's default alpha has its significance boundary precomputed; any
  # other alpha would recompute it on every call, which is slow.
  fits <- list(one = segment(cna(1), verbose = 0),
               all = segment(cna(1:3), verbose = 0),
               undo = segment(cna(1:3), verbose = 0, undo.splits = "sdundo", undo.SD = 1))
  # By hand from the raw segment table: every loc.end but the last of each
  # sample and chromosome, which segment() lists in order.
  raw_study <- function(fit) {
    out <- fit$output
    key <- paste(out$ID, out$chrom, sep = ".")
    lapply(split(out$loc.end, factor(key, unique(key))), function(e) list(DNAcopy = head(e, -1)))
  }
  for (name in c("one", "all")) {
    fit <- fits[[name]]
    study <- raw_study(fit)
    in.fit <- names(study)
    expect_setequal(in.fit, if (name == "one") seqs[1:3] else seqs)
    g <- asGuesses(fit)
    expect_identical(names(g), c("sequence", "model", "position"))
    expect_identical(unique(g$sequence), in.fit)
    expect_true(is.integer(g$position))
    hand <- hand_totals(study, truth, last.base)
    scores <- seamLossDataset(truth.table[truth.table$sequence %in% in.fit, ], g,
                              last.base[in.fit])
    expect_identical(dataset_totals(scores, hand), hand$total)
    expect_equal(scores$by.model$total, sum(hand$total))
    # Some guesses must be off the truth, or the test shows little.
    expect_gt(sum(hand$total), 0)
  }
  # A list of fits is one fit per model: here with and without undoing.
  both <- asGuesses(list(none = fits$all, sdundo = fits$undo))
  hand <- rbind(transform(hand_totals(raw_study(fits$all), truth, last.base), model = "none"),
                transform(hand_totals(raw_study(fits$undo), truth, last.base), model = "sdundo"))
  scores <- seamLossDataset(truth.table, both, last.base)
  expect_identical(dataset_totals(scores, hand), hand$total)
  expect_identical(scores$by.model$model, c("none", "sdundo"))
  # The segment table alone reads as the fit.
  expect_identical(asGuesses(fits$all$output), asGuesses(fits$all))
})

test_that("DNAcopy outputs with several samples and chromosomes in any order", {
  # Rows shuffled across samples and chromosomes; t1.2 and t2.2 have one
  # segment each, so no break but an explicit model.
  fit <- dnacopy_fixture(ID = c("t2", "t1", "t2", "t1", "t1", "t2", "t1"),
                         chrom = c("X", "10", "X", "2", "10", "2", "10"),
                         loc.start = c(501, 1, 1, 5, 301, 1, 101),
                         loc.end = c(900, 100, 500, 800, 700, 40, 300))
  want <- data.frame(sequence = c("t2.X", "t1.10", "t1.10", "t1.2", "t2.2"),
                     model = "DNAcopy", position = c(500L, 100L, 300L, NA, NA),
                     stringsAsFactors = FALSE)
  expect_identical(asGuesses(fit), want)
  expect_identical(asGuesses(fit$output), want)
  # Factors, numbers for chromosomes, a label and a naming function.
  fit$output$ID <- factor(fit$output$ID)
  named <- asGuesses(fit, model = "cbs",
                     sequence = function(sample, chromosome) paste0(sample, ":chr", chromosome))
  expect_identical(named, transform(want, model = "cbs",
                                    sequence = sub("\\.", ":chr", want$sequence)))
  expect_identical(asGuesses(fit, sequence = function(s, k) paste(s, k, sep = "_"))$sequence,
                   sub("\\.", "_", want$sequence))
  one <- dnacopy_fixture("a", 1, 1, 250)
  expect_identical(asGuesses(one), data.frame(sequence = "a.1", model = "DNAcopy",
                                              position = NA_integer_))
  # Scored: a sequence of one segment has its breaks as false negatives.
  scores <- seamLossDataset(data.frame(sequence = c("a.1", "a.1"), position = c(50, 90)),
                            asGuesses(one), c(a.1 = 250))
  expect_identical(scores$by.sequence$false.negative, 2)
})

# changepoint -----------------------------------------------------------

test_that("real changepoint fits score as seamLoss() on cpts() and the rows of cpts.full()", {
  # Needs the real changepoint: its fits are S4 objects of its classes.
  skip_if_not_installed("changepoint")
  set.seed(7)
  n <- c(A = 120L, B = 80L, C = 60L, D = 20L)
  ends <- list(A = c(30L, 70L), B = 50L, C = integer(), D = 10L)
  means <- list(A = c(0, 2, -0.5), B = c(0, 1.5), C = 0, D = c(0, 4))
  # A and B are measured at bases other than their indices; C and D at
  # bases 1 to n, where the indices are the positions.
  at <- list(A = 501L + 3L * (seq_len(n[["A"]]) - 1L), B = 10L * seq_len(n[["B"]]),
             C = seq_len(n[["C"]]), D = seq_len(n[["D"]]))
  y <- lapply(names(n), function(s) piecewise_signal(n[[s]], ends[[s]], means[[s]]))
  names(y) <- names(n)
  truth <- lapply(names(n), function(s) at[[s]][ends[[s]]])
  names(truth) <- names(n)
  last.base <- vapply(at, function(p) as.double(max(p)), 0)
  truth.table <- truth_table(truth, names(n))

  # Single models: PELT for the mean, and for mean and variance.
  single <- lapply(y, function(v) list(
    pelt = cp("cpt.mean")(v, method = "PELT"),
    meanvar = cp("cpt.meanvar")(v, method = "PELT", minseglen = 3)))
  g <- asGuesses(single, positions = at)
  hand.study <- lapply(names(n), function(s)
    lapply(single[[s]], function(f) at[[s]][cp("cpts")(f)]))
  names(hand.study) <- names(n)
  hand <- hand_totals(hand.study, truth, last.base)
  scores <- seamLossDataset(truth.table, g, last.base)
  expect_identical(dataset_totals(scores, hand), hand$total)
  expect_gt(sum(hand$total), 0)
  # Without positions the indices are the positions.
  expect_identical(asGuesses(single$C$pelt, sequence = "C")$position, cpt_positions(single$C$pelt))

  # Whole paths: BinSeg with Q above the breaks found (NA padding, and on D,
  # too short for Q splits of 5 points, 0 padding), and SegNeigh.
  paths <- list(
    binseg = lapply(y, function(v) suppressWarnings(
      cp("cpt.mean")(v, method = "BinSeg", Q = 4, minseglen = 5))),
    segneigh = lapply(y[c("A", "B", "C")], function(v) suppressWarnings(
      cp("cpt.mean")(v, method = "SegNeigh", Q = 4, penalty = "BIC"))))
  expect_true(any(cp("cpts.full")(paths$binseg$D) == 0, na.rm = TRUE))
  expect_lt(length(cp("cpts")(paths$binseg$A)), 4L)
  for (method in names(paths)) {
    fits <- paths[[method]]
    g <- asGuesses(fits, positions = at)
    # By hand: each row of cpts.full without its padding, the model with no
    # break, each labelled by its number of breaks.
    hand.study <- lapply(names(fits), function(s) {
      full <- cp("cpts.full")(fits[[s]])
      rows <- c(list(integer()), lapply(seq_len(nrow(full)), function(i) {
        r <- full[i, ]
        at[[s]][r[!is.na(r) & r != 0]]
      }))
      rows <- rows[!duplicated(lengths(rows))]
      setNames(rows, lengths(rows))
    })
    names(hand.study) <- names(fits)
    hand <- hand_totals(hand.study, truth, last.base)
    # D's path stops at one break: it has no row for the larger models,
    # which are left out here (they are not in 'hand').
    scores <- seamLossDataset(truth.table[truth.table$sequence %in% names(fits), ], g,
                              last.base[names(fits)], missing = "drop")
    expect_identical(dataset_totals(scores, hand), hand$total)
    expect_true(is.integer(g$model))
    # Each model has as many guesses as its label says.
    bs <- scores$by.sequence
    row <- match(paste(hand$sequence, hand$model), paste(bs$sequence, bs$model))
    expect_identical(bs$n.guesses[row], bs$model[row])
    # D's larger models are missing, and left out, not scored as no guesses.
    if (method == "binseg") {
      expect_false(any(bs$sequence == "D" & bs$model > 1L))
      bm <- scores$by.model
      expect_identical(bm$n.missing, vapply(bm$model, function(m)
        sum(!names(fits) %in% g$sequence[g$model == m]), 0L))
    }
  }
  # On a matrix, cpt.mean() gives one fit per row, i.e. per sequence: the
  # documented way to convert them, one by one.
  fits <- cp("cpt.mean")(rbind(y$A[1:80], y$B), method = "PELT")
  g <- do.call(rbind, Map(asGuesses, fits, sequence = c("A", "B")))
  expect_identical(g$position[g$sequence == "B"], as.integer(cp("cpts")(fits[[2]])))
  # path = FALSE takes the model the fit selected, as cpts() gives it.
  sel <- asGuesses(paths$binseg$A, sequence = "A", positions = at$A, path = FALSE)
  expect_identical(sel$position, at$A[cp("cpts")(paths$binseg$A)])
  expect_identical(unique(sel$model), "BinSeg")
})

test_that("changepoint structures a real run rarely shows: no break, padding, rows out of order", {
  skip_if_not_installed("changepoint")   # the fixtures are changepoint's S4 classes
  set.seed(3)
  y <- c(rnorm(50), rnorm(50, 3))
  f <- cp("cpt.mean")(y, method = "PELT")
  # No changepoint: the slot holds n alone.
  f@cpts <- 100
  expect_identical(asGuesses(f, sequence = "s"),
                   data.frame(sequence = "s", model = "PELT", position = NA_integer_))
  expect_identical(asGuesses(f, sequence = "s", positions = 1:100 * 2L)$position, NA_integer_)
  # cpts.full rows in the order of CROPS (most breaks first), NA padding, a
  # row without breaks, BinSeg's 0 padding repeating a smaller model.
  b <- suppressWarnings(cp("cpt.mean")(y, method = "BinSeg", Q = 3))
  b@cpts.full <- rbind(c(40, 12, 25, NA), c(40, NA, NA, NA), c(NA, NA, NA, NA),
                       c(12, 40, 0, NA), c(12, 40, 0, 0))
  want <- data.frame(sequence = "s", model = c(0L, 1L, 2L, 2L, 3L, 3L, 3L),
                     position = c(NA, 40L, 12L, 40L, 12L, 25L, 40L), stringsAsFactors = FALSE)
  expect_identical(asGuesses(b, sequence = "s"), want)
  expect_identical(asGuesses(b, sequence = "s", positions = 1:100 + 1000L)$position,
                   want$position + 1000L)
  # The selected model of the same fit.
  b@cpts <- c(25, 100)
  expect_identical(asGuesses(b, sequence = "s", path = FALSE, model = 3)$position, 25L)
  # A path whose rows all have the model with no break.
  b@cpts.full <- matrix(NA_real_, 2, 2)
  expect_identical(asGuesses(b)$position, NA_integer_)
  # A list of two fits of one sequence, named, mixed with a plain vector.
  f@cpts <- c(50, 100)
  g <- asGuesses(list(pelt = f, truth = 50L, none = NULL), sequence = "s", positions = 1:100)
  expect_identical(g$model, c("pelt", "truth", "none"))
  expect_identical(g$position, c(50L, 50L, NA))
})

# Plain lists and tables --------------------------------------------------

test_that("lists of positions: empty models, names, unnamed paths, nested sequences", {
  tab <- function(sequence, model, position)
    data.frame(sequence = sequence, model = model, position = position,
               stringsAsFactors = FALSE)
  cases <- list(
    list(x = list(a = NULL, b = integer(0), c = c(30, 10)), sequence = "chr1",
         want = tab("chr1", c("a", "b", "c", "c"), c(NA, NA, 10L, 30L))),
    # Unnamed: labelled by their places, as seamLossModels() labels them,
    # also when two have the same number of guesses.
    list(x = list(c(9L, 4L), NULL, 7), sequence = NULL,
         want = tab("1", c("[[1]]", "[[1]]", "[[2]]", "[[3]]"), c(4L, 9L, NA, 7L))),
    list(x = list(1, 2), sequence = "s", want = tab("s", c("[[1]]", "[[2]]"), 1:2)),
    list(x = NULL, sequence = "q", want = tab("q", "guess", NA_integer_)),
    list(x = integer(0), sequence = 3, want = tab("3", "guess", NA_integer_)),
    list(x = c(5, 2), sequence = NULL, want = tab("1", "guess", c(2L, 5L))),
    # Sequences, each a named or an unnamed list of models.
    list(x = list(s2 = list(m1 = 4, m2 = NULL), s1 = list(NULL, 8)), sequence = NULL,
         want = tab(c("s2", "s2", "s1", "s1"), c("m1", "m2", "[[1]]", "[[2]]"), c(4L, NA, NA, 8L))),
    # An empty list is a sequence without models, and adds no row.
    list(x = list(a = list(), b = list(x = 3)), sequence = NULL, want = tab("b", "x", 3L)),
    list(x = list(), sequence = NULL, want = tab(character(), character(), integer())))
  for (k in cases) {
    got <- if (is.null(k$sequence)) asGuesses(k$x) else asGuesses(k$x, sequence = k$sequence)
    expect_identical(got, k$want)
  }
  expect_identical(asGuesses(c(5, 2), sequence = "x", model = 0.5)$model, c(0.5, 0.5))
})

test_that("random nested studies: the table as described, idempotent, scored as seamLoss()", {
  set.seed(23)
  for (rep in 1:40) {
    seqs <- sprintf("chr%d", sample(1:30, sample(1:5, 1)))
    lb <- setNames(sample(c(2L, 10L, 100L, 5000L), length(seqs), replace = TRUE), seqs)
    study <- lapply(seqs, function(s) {
      models <- sprintf("m%d", sample(1:9, sample(1:4, 1)))
      setNames(lapply(models, function(m) {
        k <- sample(0:6, 1)
        if (k == 0) return(if (runif(1) < 0.5) NULL else integer())
        p <- sample.int(lb[[s]] - 1L, min(k, lb[[s]] - 1L))
        if (runif(1) < 0.5) as.double(p) else p
      }), models)
    })
    names(study) <- seqs
    g <- asGuesses(study)
    expect_identical(g, long_table(study))
    expect_identical(asGuesses(g), g)
    # Shuffled, with a spare NA row in a model that has guesses, the table
    # comes back the same but for the order of first appearance.
    shuffled <- g[sample(nrow(g)), ]
    back <- asGuesses(rbind(shuffled, transform(shuffled[1, ], position = NA)))
    o <- function(d) {
      d <- d[order(d$sequence, d$model, d$position), ]
      rownames(d) <- NULL
      d
    }
    expect_identical(o(back), o(g))
    truth <- lapply(lb, function(n) sample.int(n - 1L, min(sample(0:4, 1), n - 1L)))
    truth.table <- truth_table(truth, seqs)
    hand <- hand_totals(study, truth, lb)
    # Sequences whose paths are shorter have no rows for the larger models.
    expect_identical(dataset_totals(seamLossDataset(truth.table, g, lb, missing = "drop"), hand),
                     hand$total)
  }
})

test_that("long tables: checked, passed through, open columns filled", {
  d <- data.frame(sequence = factor(c("b", "a", "b", "b")), model = c(1, 1, 2, 2),
                  position = c(NA, 3, 9, 5), extra = "dropped")
  expect_identical(asGuesses(d), data.frame(sequence = c("b", "b", "b", "a"),
                                            model = c(1, 2, 2, 1),
                                            position = c(NA, 5L, 9L, 3L),
                                            stringsAsFactors = FALSE))
  # Without a model column, one model: labelled by 'model'; without a
  # sequence column, one sequence: named by 'sequence'.
  # Without the model column, b's NA row declares nothing: b has guesses.
  expect_identical(asGuesses(d[c("sequence", "position")], model = "x"),
                   data.frame(sequence = c("b", "b", "a"), model = "x",
                              position = c(5L, 9L, 3L), stringsAsFactors = FALSE))
  expect_identical(asGuesses(d[c("model", "position")], sequence = "s"),
                   data.frame(sequence = "s", model = c(1, 2, 2), position = c(3L, 5L, 9L),
                              stringsAsFactors = FALSE))
  expect_identical(asGuesses(data.frame(position = integer())),
                   data.frame(sequence = "1", model = "guess", position = NA_integer_))
  # binarySegmentation() gives this table already.
  p <- simulatedProfiles
  bs <- binarySegmentation(p$signal, max.breaks = 3)
  expect_identical(asGuesses(bs), bs)
})

# Errors ------------------------------------------------------------------

test_that("what each method refuses, and what it says", {
  seg <- dnacopy_fixture(c("a", "a"), c(1, 1), c(1, 51), c(50, 100))
  overlap <- dnacopy_fixture(c("a", "a"), c(1, 1), c(1, 40), c(50, 100))
  cases <- list(
    refusal(asGuesses("10"), "'x' is a character vector; asGuesses() takes DNAcopy fits"),
    refusal(asGuesses(TRUE), "'x' is a logical vector"),
    refusal(asGuesses(factor(3)), "'x' is a factor"),
    refusal(asGuesses(list(a = 1, b = "2")), "'x[[\"b\"]]' is a character vector"),
    refusal(asGuesses(c(0, 4)), "'x' has position 0; positions are bases from 1"),
    refusal(asGuesses(c(2.5, 4)), "'x' must hold whole numbers"),
    refusal(asGuesses(c(4, NA)), "'x' has NA at element 2"),
    refusal(asGuesses(list(a = c(4, 4))), "'x[[\"a\"]]' has position 4 twice"),
    refusal(asGuesses(list(a = 1, 2)), "'x' has names, but element 2 has none"),
    refusal(asGuesses(list(a = 1, a = 2)), "'x' has the name 'a' twice"),
    refusal(asGuesses(list(a = 1, b = list(c = 2))),
            "'x' mixes kinds of elements: x[[\"a\"]] is a single model, x[[\"b\"]] is the models of one sequence"),
    refusal(asGuesses(list(list(a = 1), list(a = 2))),
            "without names: name its elements by sequence"),
    refusal(asGuesses(list(seg, seg)), "without names: name its elements by model"),
    refusal(asGuesses(list(a = list(), b = 1)), "'x[[\"a\"]]' is an empty list among single models"),
    refusal(asGuesses(list(data.frame(sequence = "a", model = 1, position = 2))),
            "bind them with rbind()"),
    refusal(asGuesses(list(a = 1), sequence = c("x", "y")),
            "'sequence' must be a single name"),
    refusal(asGuesses(list(s = list(a = 1)), sequence = "x"),
            "but 'x' names its own sequences"),
    refusal(asGuesses(seg, sequence = "x"), "but 'x' names its own sequences"),
    refusal(asGuesses(1, sequence = function(sample, chromosome) sample),
            "'sequence' is a function, which names the sequences of DNAcopy fits"),
    refusal(asGuesses(seg, sequence = function(sample, chromosome) 1),
            "'sequence' must name the sequences of 'x$output' with a character vector"),
    refusal(asGuesses(data.frame(sequence = "a", model = "m", position = 1), model = "x"),
            "but 'x' labels its own models"),
    refusal(asGuesses(1, model = c("a", "b")), "'model' must be a single label"),
    refusal(asGuesses(list(a = 1), model = "x"), "a list labels its models by its names"),
    refusal(asGuesses(1, postions = 1:3),
            "asGuesses() on a vector of positions takes sequence, model; it got 'postions'"),
    refusal(asGuesses(seg, positions = 1:3), "it got 'positions'"),
    refusal(asGuesses(list(a = 1), positions = 1:3), "'x' holds no changepoint fit"),
    refusal(asGuesses(list(a = 1), path = NA), "'path' must be TRUE or FALSE"),
    refusal(asGuesses(structure(list(), class = "DNAcopy")),
            "'x' has class 'DNAcopy' but no segment table"),
    refusal(asGuesses(data.frame(ID = "a", chrom = 1, loc.start = 1.5, loc.end = 2.5)),
            "column 'loc.start' has 1.5 in row 1: breaks are bases"),
    refusal(asGuesses(data.frame(ID = "a", chrom = 1, loc.start = 1e15 + 0.5, loc.end = 2e15)),
            "column 'loc.start' has 1000000000000000.5 in row 1"),
    refusal(asGuesses(dnacopy_fixture(c("a", "a"), 1, c(0, 1), c(0, 5))),
            "'x$output' column 'loc.end' has position 0"),
    refusal(asGuesses(dnacopy_fixture(c("a", NA), 1, 1:2, 1:2)),
            "column 'ID' has NA in row 2"),
    refusal(asGuesses(dnacopy_fixture("a", 1, 10, 5)), "row 1 has loc.start 10 after loc.end 5"),
    refusal(asGuesses(dnacopy_fixture(c("a.1", "a"), c("2", "1.2"), 1, 5)),
            "the sequence name 'a.1.2' is given to both sample 'a.1', chromosome '2' and sample 'a', chromosome '1.2'"),
    refusal(asGuesses(overlap),
            "overlapping segments for sample 'a', chromosome '1' (rows 1 and 2)"),
    refusal(asGuesses(data.frame(a = 1)), "'x' is a data frame with neither a column 'position'"),
    refusal(asGuesses(data.frame(ID = "a", chrom = 1, loc.end = 3)),
            "'x' must have the columns 'ID', 'chrom', 'loc.start', 'loc.end'; missing: 'loc.start'"),
    refusal(asGuesses(data.frame(sequence = NA, position = 3)), "column 'sequence' has NA in row 1"),
    refusal(asGuesses(data.frame(model = c("a", NA), position = 3)), "column 'model' has NA in row 2"),
    refusal(asGuesses(data.frame(position = c(-1, 3))), "has position -1"),
    refusal(asGuesses(data.frame(sequence = "a", model = 1, position = c(3, 3))),
            "'x' has position 3 twice for sequence 'a', model '1'"),
    refusal(asGuesses(structure(list(), class = "cpt")),
            "'x' has class 'cpt' but is not the S4 object that changepoint makes"),
    refusal(asGuesses(data.frame(sequence = "a", model = c(1i, 2i), position = 3:4)),
            "'x' column 'model' must hold numbers, text, logical values or a factor naming the models, not complex numbers"),
    refusal(asGuesses(data.frame(model = as.raw(1:2), position = 3:4)), "not raw bytes"),
    # A value past 15 digits is written in full.
    refusal(asGuesses(1e15 + 1),
            "'x' must hold whole numbers within the 32-bit range, not 1000000000000001"),
    # A list a third deep is refused before it is read: one nested
    # thousands deep would exhaust the C stack on the way down.
    refusal(asGuesses(list(s = list(m = list(1)))),
            "'x[[\"s\"]][[\"m\"]]' is a list inside a list inside a list; asGuesses() reads at most a list of lists"),
    refusal(asGuesses(Reduce(function(x, i) list(x), 1:3000, 5)),
            "'x[[1]][[1]]' is a list inside a list inside a list"))
  # Messages are raised as the user's call, not as a method's.
  expect_refusals(cases, call = "asGuesses")
})

test_that("what changepoint fits are refused for", {
  skip_if_not_installed("changepoint")   # the fits are changepoint's S4 objects
  set.seed(4)
  y <- c(rnorm(30), rnorm(30, 3))
  f <- cp("cpt.mean")(y, method = "PELT")
  b <- suppressWarnings(cp("cpt.mean")(y, method = "BinSeg", Q = 3))
  short <- cp("cpt.mean")(y[1:40], method = "PELT")
  two <- b
  two@cpts.full <- rbind(c(5, NA), c(7, NA))
  beyond <- b
  beyond@cpts.full <- rbind(c(60, NA), c(5, 60))
  crops <- b
  crops@cpts <- numeric()
  ends.wrong <- f
  ends.wrong@cpts <- c(30, 59)
  na.cpt <- f
  na.cpt@cpts <- c(NA, 60)
  cases <- list(
    refusal(asGuesses(two),
            "two different models with 1 changepoint in slot 'cpts.full' (rows 1 and 2)"),
    refusal(asGuesses(beyond), "row 1 of slot 'cpts.full' has changepoint 60, outside 1 to 59"),
    refusal(asGuesses(crops, path = FALSE), "holds no segmentation in its slot 'cpts'"),
    refusal(asGuesses(ends.wrong), "slot 'cpts' must end with the number of data points, 60"),
    # NA is no changepoint: read as none, the model would have lost a break.
    refusal(asGuesses(na.cpt), "'x' slot 'cpts' has NA at element 1"),
    refusal(asGuesses(b, model = "x"), "but 'x' labels its own models"),
    refusal(asGuesses(f, path = FALSE), "it got 'path'"),
    refusal(asGuesses(f, positions = 1:10),
            "'positions' has 10 elements, but the changepoint fits of 'x' have 60 data points"),
    refusal(asGuesses(f, positions = c(1:58, 100, 80)),
            "'positions' must increase strictly, but element 59 is 100 and element 60 is 80"),
    refusal(asGuesses(f, positions = c(0:59)), "'positions' has position 0"),
    refusal(asGuesses(f, positions = as.character(1:60)), "'positions' must be a numeric vector"),
    refusal(asGuesses(list(s = list(a = f, b = short))),
            "sequence 's' has changepoint fits of 40 and 60 data points"),
    refusal(asGuesses(list(a = f, b = short), positions = 1:60),
            "sequence '1' has changepoint fits of 40 and 60 data points"),
    refusal(asGuesses(list(s = b, t = list(short = short)), positions = 1:60),
            "'positions' is one vector, but the changepoint fits in 'x' have 40 and 60 data points"),
    refusal(asGuesses(list(s = b, t = list(short = short)), positions = list(s = 1:60)),
            "'positions' has no element for sequence 't'"),
    refusal(asGuesses(list(s = b), positions = list(1:60)),
            "'positions' as a list must name each of its vectors by sequence"),
    refusal(asGuesses(list(f, b)), "'x' mixes kinds of elements"))
  expect_refusals(cases, call = "asGuesses")
  # Fits of several sequences, mapped each by its own positions.
  g <- asGuesses(list(s = b, t = list(short = short)), positions = list(s = 1:60 * 2, t = 1:40 * 3))
  expect_identical(g$position[g$sequence == "t"], cpt_positions(short, function(i) i * 3))
})

test_that("numeric sequence ids are written as seamLossDataset() matches them", {
  g <- asGuesses(c(50, 120), sequence = 1e5)
  expect_identical(g$sequence, c("100000", "100000"))
  s <- seamLossDataset(data.frame(sequence = 1e5, position = c(48, 125)), g,
                       data.frame(sequence = 1e5, last.base = 200))
  expect_identical(s$by.sequence$total, seamLoss(c(48, 125), c(50, 120), 200))
  # Ids that differ past 15 digits stay apart.
  g <- asGuesses(list(a = 5, b = 7), sequence = 1e15 + 1)
  expect_identical(unique(g$sequence), "1000000000000001")
  d <- data.frame(sequence = c(0.1 + 0.2, 0.3), model = 1L, position = c(3, 4))
  expect_identical(unique(asGuesses(d)$sequence), c("0.30000000000000004", "0.3"))
})
