# The one position check behind every path that checks positions, against a
# plain loop over the rules: for "sorted", walk the positions in the order of
# group and position and stop at the first out of range or equal to the one
# before; for "rows", the first row out of range, or else the first row
# equal to an earlier row of its group; with repeats = FALSE, the first row
# out of range.
model_check <- function(x, upper, group, first, lower = 1L) {
  n <- length(x)
  if (length(upper) == 1L) upper <- rep(upper, n)
  if (length(lower) == 1L) lower <- rep(lower, n)
  if (is.null(group)) group <- rep(1L, n)
  out <- function(i) !is.na(x[i]) && (x[i] < lower[i] || x[i] >= upper[i])
  if (first == "range") {
    for (i in seq_len(n)) if (out(i)) return(list(status = 1L, index = i, value = x[i]))
    return(list(status = 0L, index = integer(), value = x[0L]))
  }
  if (first == "sorted") {
    o <- which(!is.na(x))
    o <- o[order(group[o], x[o], o)]
    for (k in seq_along(o)) {
      i <- o[k]
      if (out(i)) return(list(status = 1L, index = i, value = x[i]))
      if (k > 1L && group[o[k - 1L]] == group[i] && x[o[k - 1L]] == x[i])
        return(list(status = 2L, index = c(o[k - 1L], i), value = x[i]))
    }
    return(list(status = 0L, index = integer(), value = x[0L]))
  }
  for (i in seq_len(n)) if (out(i)) return(list(status = 1L, index = i, value = x[i]))
  for (i in seq_len(n)) {
    if (is.na(x[i])) next
    same <- which(seq_len(n) < i & !is.na(x) & x == x[i] & group == group[i])
    if (length(same)) return(list(status = 2L, index = c(max(same), i), value = x[i]))
  }
  list(status = 0L, index = integer(), value = x[0L])
}

test_that("the position check finds the failure a plain loop finds", {
  set.seed(41)
  for (rep in 1:600) {
    n <- sample(0:12, 1)
    x <- sample(c(-1L, 0L, 1:9, 10L, NA), n, replace = TRUE,
                prob = c(0.03, 0.05, rep(0.08, 9), 0.05, 0.05))
    grouped <- runif(1) < 0.5
    group <- if (grouped) sample(1:3, n, replace = TRUE)
    upper <- if (grouped && n) c(8L, 10L, 11L)[group] else 10L
    for (first in c("sorted", "rows")) {
      got <- seamLoss:::.position_check(x, upper, group, first = first)
      want <- model_check(x, upper, group, first)
      info <- paste(deparse(list(x = x, group = group, first = first)), collapse = "")
      expect_identical(got[c("status", "index", "value")], want, info = info)
      # The order is of the non-NA positions by group and position, ties
      # in row order.
      keep <- which(!is.na(x))
      g <- if (is.null(group)) rep(1L, n) else group
      expect_identical(got$order, keep[order(g[keep], x[keep], keep)], info = info)
      # Without the order, the same answer.
      quick <- seamLoss:::.position_check(x, upper, group, first = first, order = FALSE)
      expect_identical(quick[c("status", "index", "value")], want, info = info)
      # The group as two keys that sort as it does: the same answer and order.
      if (grouped)
        expect_identical(seamLoss:::.position_check(x, upper, list((group - 1L) %/% 2L, (group - 1L) %% 2L),
                                                    first = first), got, info = info)
    }
    # A lower bound by element, as a sequence's first base gives it, and the
    # range alone.
    lower <- if (grouped && n) c(1L, 3L, 0L)[group] else 2L
    for (first in c("sorted", "rows")) {
      got <- seamLoss:::.position_check(x, upper, group, first = first, lower = lower)
      info <- paste(deparse(list(x = x, group = group, first = first, lower = lower)),
                    collapse = "")
      expect_identical(got[c("status", "index", "value")],
                       model_check(x, upper, group, first, lower), info = info)
    }
    got <- seamLoss:::.position_check(x, upper, group, lower = lower, repeats = FALSE)
    expect_identical(got[c("status", "index", "value")],
                     model_check(x, upper, group, "range", lower), info = info)
  }
})

test_that("the first index where a test holds is found block by block as which() finds it", {
  set.seed(53)
  for (rep in 1:300) {
    n <- sample(c(0:5, 17L, 100L), 1)
    x <- sample(c(TRUE, FALSE, NA), n, TRUE, prob = c(0.05, 0.9, 0.05))
    local_internal(.block_size = sample(c(1L, 2L, 3L, 8L, 1000L), 1))
    expect_identical(seamLoss:::.first_where(n, function(i) x[i]), which(x)[1L])
  }
})

test_that("the sort of the known positions is order()'s with NA left out", {
  # Sorted last and dropped after, or left out by order() itself (as on
  # long vectors), the order is the one R gives when it leaves the NA rows
  # out: with none, with NA in the positions, in a key, or both; one key,
  # two, or none.
  set.seed(11)
  for (i in 1:60) {
    local_internal(.order_drop_rows = if (i %% 4L < 2L) 0L else 1048576L)
    n <- sample(c(0L, 1L, 5L, 200L), 1)
    x <- sample(c(1:20, if (i %% 2L) NA), n, replace = TRUE)
    keys <- lapply(seq_len(i %% 3L), function(k) sample(c(1:4, if (i %% 5L == 0L) NA), n, replace = TRUE))
    want <- do.call(order, c(keys, list(x, na.last = NA, method = "radix")))
    expect_identical(seamLoss:::.order_known(keys, x), want, info = i)
  }
})
