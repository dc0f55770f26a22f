# Combinations of the values of several columns, numbered by exact value,
# against the plain form of the rule: each column's values numbered by
# match(), the combinations of the numbers numbered in the order they first
# appear.
reference_ids <- function(cols) {
  n <- if (length(cols)) length(cols[[1L]]) else 0L
  key <- rep("", n)
  for (v in cols) key <- paste(key, match(v, unique(v)))
  match(key, unique(key))
}

test_that("combinations are numbered by exact value in the order they first appear", {
  set.seed(43)
  column <- function(n) switch(sample(8, 1),
    sample.int(5L, n, TRUE), sample(c(-3L, 0L, 7L, 1000000000L), n, TRUE),
    sample(c(0.1 + 0.2, 0.3, -0, 0, 2, 1e300), n, TRUE), as.double(sample(-2:3, n, TRUE)),
    sample(c(letters[1:3], "1", "1.0"), n, TRUE), factor(sample(letters[1:4], n, TRUE)),
    sample(c(TRUE, FALSE), n, TRUE), sample(c(1, 2^53, 2^53 + 2), n, TRUE))
  for (rep in 1:400) {
    n <- sample(c(0:6, 40L, 3000L), 1)
    cols <- lapply(seq_len(sample(0:3, 1)), function(j) column(n))
    want <- reference_ids(cols)
    info <- paste(deparse(lapply(cols, utils::head, 8)), collapse = "")
    expect_identical(seamLoss:::.combination_id(cols), want, info = info)
    # Unnumbered, equal exactly where the combinations are.
    loose <- seamLoss:::.combination_id(cols, numbered = FALSE)
    expect_true(is.integer(loose) && all(loose >= 1L), info = info)
    expect_identical(match(loose, unique(loose)), want, info = info)
  }
  # 0 and -0 are one value; 0.1 + 0.2 and 0.3 are two; wide whole numbers too.
  expect_identical(seamLoss:::.combination_id(list(c(0, -0, 0.3, 0.1 + 0.2, 1e9, -1e9))),
                   c(1L, 1L, 2L, 3L, 4L, 5L))
  expect_identical(seamLoss:::.first_rows(c(1L, 1L, 2L, 1L, 3L, 2L)), c(1L, 3L, 5L))
  expect_identical(seamLoss:::.first_rows(integer()), integer())
})

test_that("long id columns give the ids unique() and match() give, in the order they first appear", {
  # The sample is made small so that short columns take the long path: ids
  # in runs, shuffled, mostly distinct (the plain way), rare ids the sample
  # misses, numbers with 0 and -0.
  local_internal(.id_sample = 16L)
  set.seed(47)
  column <- function(n) switch(sample(6, 1),
    rep(sprintf("s%03d", seq_len(ceiling(n / 40))), each = 40)[seq_len(n)],
    sample(sprintf("s%03d", 1:30), n, TRUE),
    sprintf("d%05d", sample.int(n)),
    c(sample(c("a", "b"), n - 3L, TRUE), "rare1", "rare2", "rare1")[sample.int(n)],
    sample(c(-0, 0, 0.1 + 0.2, 0.3, 5, 1e15 + 1), n, TRUE),
    sample(c(-7L, 3L, 2147483647L, 40L), n, TRUE))
  for (rep in 1:200) {
    x <- column(sample(c(17L, 100L, 2000L), 1))
    u <- unique(x)
    got <- seamLoss:::.sequence_ids(x, "'x'", call = NULL)
    expect_identical(got$key, seamLoss:::.id_text(u))
    expect_identical(got$at, match(x, u))
  }
})

test_that("the first row of each id is found block by block as in one pass", {
  set.seed(59)
  for (rep in 1:200) {
    n <- sample(c(1:6, 50L), 1)
    x <- sample.int(sample(1:8, 1), n, TRUE)
    id <- match(x, unique(x))
    want <- which(!duplicated(id))
    local_internal(.block_size = sample(c(1L, 2L, 3L, 7L, 100L), 1))
    expect_identical(seamLoss:::.first_rows(id), want)
  }
})

# A position table's sequence ids are matched against the last bases' keys
# directly where they are text or a factor: the same places as matching
# their written keys, on every kind of id column.
test_that("sequence ids matched directly are those matched by their written keys", {
  ns <- asNamespace("seamLoss")
  key <- c("s2", "10", "s1", "100000", "0.1", "TRUE", "1e-20")
  set.seed(4)
  pick <- function(v, n = 200) v[sample.int(length(v), n, replace = TRUE)]
  cases <- list(
    text = pick(c(key, "unknown")),
    text.named = setNames(pick(key, 5), letters[1:5]),
    factor = factor(pick(key)),
    factor.unused.levels = factor(pick(key[1:3]), levels = c("zz", rev(key))),
    factor.unknown = factor(pick(c(key, "zz"))),
    integer = pick(c(10L, 100000L, 7L)),
    double = pick(c(10, 1e5, 0.1, -0, 1e-20, 2^60)),
    logical = pick(c(TRUE, FALSE)),
    empty.text = character(),
    empty.factor = factor(character()))
  for (name in names(cases)) {
    x <- cases[[name]]
    expect_identical(ns$.match_sequence_ids(x, key, "'guesses'", NULL),
                     match(ns$.sequence_key(x, "'guesses'", NULL), key), info = name)
  }
  # The row named for an unknown id, on either road, reads the same.
  for (ids in list(c("s1", "s9", "s1"), factor(c("s1", "s9", "s1")), c(1, 9, 1))) {
    one <- ids[1L]
    expect_refusal(seamLossDataset(data.frame(sequence = one, position = 2L),
                                   data.frame(sequence = ids, model = 1L, position = 3L),
                                   data.frame(sequence = one, last.base = 10L)),
                   sprintf("'guesses' has guesses for sequence '%s', model '1' (row 2), which has no last base",
                           ids[2L]), info = class(ids))
  }
})
