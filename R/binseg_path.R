# Least-squares binary segmentation along its path, in time that grows with
# the breaks followed and the lengths of the segments split, not with the
# square of the breaks.
#
# Every segment ever made has an id in the order it was made: the whole
# signal is 1, the two pieces of the k-th split are 2k (the left one) and
# 2k + 1 (the right one). Each segment keeps its best split and its gain;
# a split retires its segment (its gain becomes -Inf) and adds its two
# pieces. The next split is the live segment of largest gain, found through
# the largest gain of each block of ids, so a step looks at the blocks'
# maxima and a few blocks rather than at every segment.
#
# Ties: within a segment the first (leftmost) split of largest gain wins;
# between segments of equal gain the one made first wins (so the left piece
# of a split before its right one). That is the order of the ids, which
# which.max() takes first.
#
# The cost of the model with k splits is the sum of the sums of squares of
# its segments taken in the order they were made, in one call of sum(); a
# retired segment counts as 0, which adds nothing to that sum, so the cost
# is the sum over the vector of every segment's sum of squares by id.

# The walk itself. y is the signal scaled by a power of two (see
# .binseg_path()). With rss = FALSE the segments' sums of squares are not
# taken (nobody asked for costs). With `penalty` (a list of sigma2, the
# noise variance in the scaled units, and step, the penalty per break), the
# walk stops as soon as no later model can have a smaller penalised cost
# cost / sigma2 + step * k than the best one so far (see .binseg_choose()).
.binseg_walk <- function(y, max.breaks, rss = TRUE, penalty = NULL) {
  n <- length(y)
  K <- as.integer(min(max.breaks, n - 1))
  K <- max(K, 0L)
  m <- 2L * K + 1L
  stopping <- !is.null(penalty)
  ss <- if (rss || stopping) double(m) else NULL
  if (length(ss) && n) ss[1L] <- .seg_rss(y, 1L, n)
  out <- list(splits = integer(), ss = ss, split.id = integer(), n.steps = 0L)
  if (K < 1L) return(out)
  csum <- c(0, cumsum(y))
  # The segments by id: their ends, best split and its gain, and each
  # block's largest gain; at first the whole signal alone.
  B <- .binseg_block_size(m)
  n.blocks <- (m - 1L) %/% B + 1L
  gain <- rep(-Inf, n.blocks * B)
  block.max <- rep(-Inf, n.blocks)
  first <- integer(m)
  last <- integer(m)
  at <- integer(m)
  cand <- .binseg_best_split(csum, 1L, n)
  first[1L] <- 1L
  last[1L] <- n
  at[1L] <- as.integer(cand[1L])
  gain[1L] <- cand[2L]
  block.max[1L] <- cand[2L]
  splits <- integer(K)
  split.id <- integer(K)
  if (stopping) {
    sigma2 <- penalty$sigma2
    step <- penalty$step
    margin <- .binseg_margin(n, K, ss[1L], sigma2, step)
    approx <- ss[1L]
    p.min <- approx / sigma2
    approx.p <- double(K + 1L)
    approx.p[1L] <- p.min
  }
  steps <- K
  for (k in seq_len(K)) {
    # The live segment of largest gain, through the block that holds it.
    b <- which.max(block.max)
    lo <- (b - 1L) * B
    i <- lo + which.max(gain[(lo + 1L):(lo + B)])
    g.i <- gain[i]
    t <- at[i]
    f <- first[i]
    l <- last[i]
    splits[k] <- t
    split.id[k] <- i
    # Its two pieces, each with its best split. A piece of one data point
    # has no split, and its sum of squares is 0 (the mean of one number is
    # that number).
    a <- if (t > f) .binseg_best_split(csum, f, t) else .binseg_no_split
    z <- if (l > t + 1L) .binseg_best_split(csum, t + 1L, l) else .binseg_no_split
    j <- 2L * k
    first[j] <- f
    last[j] <- t
    at[j] <- as.integer(a[1L])
    gain[j] <- a[2L]
    first[j + 1L] <- t + 1L
    last[j + 1L] <- l
    at[j + 1L] <- as.integer(z[1L])
    gain[j + 1L] <- z[2L]
    # The segment retired; the blocks of it and of its pieces updated.
    gain[i] <- -Inf
    block.max[b] <- .binseg_block_max(gain, b, B)
    b1 <- (j - 1L) %/% B + 1L
    if (b1 != b) block.max[b1] <- .binseg_block_max(gain, b1, B)
    b2 <- j %/% B + 1L
    if (b2 != b1 && b2 != b) block.max[b2] <- .binseg_block_max(gain, b2, B)
    if (rss) {
      if (t > f) ss[j] <- .seg_rss(y, f, t)
      if (l > t + 1L) ss[j + 1L] <- .seg_rss(y, t + 1L, l)
    }
    if (stopping) {
      approx <- approx - g.i
      p <- approx / sigma2 + step * k
      approx.p[k + 1L] <- p
      if (p < p.min) p.min <- p
      # Every cost is 0 or more, so no model of more than k splits has a
      # penalised cost below step * (k + 1).
      if (step * (k + 1) > p.min + 2 * margin) {
        steps <- k
        break
      }
    }
  }
  out$splits <- splits[seq_len(steps)]
  out$split.id <- split.id[seq_len(steps)]
  out$ss <- ss
  out$n.steps <- steps
  if (stopping) {
    out$approx.p <- approx.p[seq_len(steps + 1L)]
    out$margin <- margin
    out$first <- first
    out$last <- last
  }
  out
}

# The best split of first..last and its gain, the fall in the sum of
# squares from splitting after t (the first t of largest gain), from the
# cumulative sums csum = c(0, cumsum(y)): for t in first..last - 1, n1 =
# t - first + 1 points on the left, n2 = last - t on the right, their sums
# s1 and s2. n1 + n2 is the same for every t and is divided by once as a
# number.
.binseg_best_split <- function(csum, first, last) {
  if (last <= first) return(.binseg_no_split)
  len <- last - first
  n1 <- as.double(seq_len(len))
  n2 <- len:1
  ct <- csum[(first + 1L):last]
  s1 <- ct - csum[first]
  s2 <- csum[last + 1L] - ct
  gain <- (s1 / n1 - s2 / n2)^2 * n1 * n2 / (len + 1)
  i <- which.max(gain)
  c(first - 1L + i, gain[i])
}

# A segment without a split: no position, and a gain that never wins.
.binseg_no_split <- c(NA, -Inf)

# The ids per block, for m segments at most: a step scans the blocks'
# maxima once and about four blocks.
.binseg_block_size <- function(m) max(32L, as.integer(ceiling(sqrt(m) / 2)))

# The largest gain of block b (ids (b - 1) * B + 1 to b * B).
.binseg_block_max <- function(gain, b, B) max(gain[((b - 1L) * B + 1L):(b * B)])

# The margin of the walk's stopping rule, in penalised units. The costs the
# walk follows are the first cost ss1 less the gains so far, which the
# segments' own sums of squares are not taken for. They are a little off
# the exact costs. Every |y| < 1, so each cumulative sum is off by at most
# E (n additions of long doubles below n, then one rounding to double); a
# gain, (s1 / n1 - s2 / n2)^2 n1 n2 / (n1 + n2) with both means below 1, by
# at most 4 E + n E^2 and its own rounding; an exact cost, and the running
# sum, by a few n roundings of the first cost. The margin bounds the whole
# difference, twice over.
.binseg_margin <- function(n, K, ss1, sigma2, step) {
  E <- n^2 * 2^-64 + n * 2^-52
  2 * ((K + 1) * (4 * E + n * E^2) + 16 * (K + n + 1) * 2^-52 * ss1) / sigma2 +
    2^-40 * (ss1 / sigma2 + step * K)
}

# A segment's sum of squares around its own mean: a difference of
# cumulative sums would lose the digits that a signal far from zero keeps. A
# piece of one data point has 0 (the mean of one number is that number).
.seg_rss <- function(y, first, last) {
  if (last <= first) return(0)
  v <- y[first:last]
  sum((v - mean.default(v))^2)
}

# The exact cost of the models with 0 to walk$n.steps splits (`models`:
# which of them, 0-based), each the sum of its live segments' sums of
# squares in the order they were made.
.binseg_exact_costs <- function(walk, models = 0:walk$n.steps) {
  ss <- walk$ss
  out <- double(length(models))
  if (!length(ss)) return(out)
  for (r in seq_along(models)) {
    k <- models[r]
    if (k == 0L) {
      out[r] <- ss[1L]
      next
    }
    v <- ss[seq_len(2L * k + 1L)]
    v[walk$split.id[seq_len(k)]] <- 0
    out[r] <- sum(v)
  }
  out
}

# Every cost along the path, replayed split by split on one vector of sums
# of squares by id, a retired segment set to 0 (sum() adds nothing for it).
.binseg_all_costs <- function(walk) {
  K <- walk$n.steps
  ss <- walk$ss
  cost <- double(K + 1L)
  if (!length(ss)) return(cost)
  cost[1L] <- ss[1L]
  if (K < 1L) return(cost)
  # The vector summed grows by doubling, so that each step sums at most
  # twice the segments made so far (the ones not yet made are 0 too).
  part <- ss[1L]
  for (k in seq_len(K)) {
    if (2L * k + 1L > length(part))
      part <- c(part, double(min(length(ss), 4L * k + 2L) - length(part)))
    part[walk$split.id[k]] <- 0
    part[2L * k] <- ss[2L * k]
    part[2L * k + 1L] <- ss[2L * k + 1L]
    cost[k + 1L] <- sum(part)
  }
  cost
}

# The path of least-squares binary segmentation: `splits`, the split points
# in the order they are found (element k is the index of the last data point
# before the k-th split), and `cost`, the residual sum of squares of the
# models with 0, 1, ... splits (NULL with costs = FALSE). max.breaks may be
# a double as large as Inf: the path stops at n - 1 splits anyway.
#
# The signal is scaled by a power of two first. With its largest magnitude
# below 1, no cumulative sum or gain can overflow (and none underflows for a
# tiny signal), and since such a scaling is exact, every gain is the
# unscaled one times the same power of four: the splits are those of the
# unscaled signal whenever its arithmetic would have stayed finite.
.binseg_path <- function(y, max.breaks, costs = TRUE) {
  e <- .pow2_exponent(y)
  walk <- .binseg_walk(.times_pow2(y, -e), max.breaks, rss = costs)
  list(splits = walk$splits,
       cost = if (costs) .times_pow2(.binseg_all_costs(walk), 2 * e))
}

# The splits of the model that least-squares binary segmentation of y picks
# for a penalty: the model of least cost / sigma2 + step * k among those of
# 0 to max.breaks splits (the first of them on a tie), as the whole path up
# to max.breaks would give it. The path is followed only while a larger
# model can still win, and only the costs of the models within rounding of
# the least penalised one are summed exactly.
.binseg_choose <- function(y, sigma2, step, max.breaks) {
  if (!(max.breaks >= 1 && length(y) > 1L)) return(integer())
  e <- .pow2_exponent(y)
  ys <- .times_pow2(y, -e)
  sigma2.s <- .times_pow2(sigma2, -2 * e)
  exact_p <- function(walk, models)
    .times_pow2(.binseg_exact_costs(walk, models), 2 * e) / sigma2 + step * models
  if (is.finite(sigma2.s) && sigma2.s > 0 && is.finite(step)) {
    walk <- .binseg_walk(ys, max.breaks, rss = FALSE,
                         penalty = list(sigma2 = sigma2.s, step = step))
    ap <- walk$approx.p
    if (all(is.finite(ap)) && is.finite(walk$margin)) {
      near <- which(ap <= min(ap) + 2 * walk$margin) - 1L
      # The sums of squares of the segments those models are made of.
      ids <- seq_len(2L * max(near) + 1L)[-1L]
      walk$ss[ids] <- vapply(ids, function(i) .seg_rss(ys, walk$first[i], walk$last[i]), 0)
      k <- near[which.min(exact_p(walk, near))]
      return(walk$splits[seq_len(k)])
    }
  }
  # Far outside the doubles' comfortable range: the whole path, every cost.
  walk <- .binseg_walk(ys, max.breaks, rss = TRUE)
  models <- 0:walk$n.steps
  k <- models[which.min(exact_p(walk, models))]
  walk$splits[seq_len(k)]
}

# ---- the size of a path's table, checked before any of it is made -----------

# The rows of binarySegmentation()'s guess table for sequences of n data
# points and models 0 to K: model k of a sequence holds min(k, n - 1) rows,
# or one (position NA) when that is 0. In doubles, as they may pass the
# integers.
.binseg_rows <- function(n, K) {
  c1 <- pmax(n - 1, 0)
  m <- pmin(K, c1)
  sum(ifelse(c1 == 0, K + 1, 1 + m * (m + 1) / 2 + (K - m) * c1))
}

# The bytes binarySegmentation() holds at its peak per row of the guess
# table (its columns and the vectors they are made from), as measured on
# this code.
.binseg_bytes_per_row <- 40

# The memory the system can give now, in bytes, where it says so (Linux's
# MemAvailable); NA elsewhere.
.available_memory <- function() {
  info <- tryCatch(suppressWarnings(readLines("/proc/meminfo", n = 40L)),
                   error = function(e) character())
  hit <- grep("^MemAvailable:", info, value = TRUE)
  if (!length(hit)) return(NA_real_)
  as.numeric(gsub("[^0-9]", "", hit[1L])) * 1024
}

.format_bytes <- function(b) {
  if (b >= 2^30) sprintf("%.1f GB", b / 2^30) else sprintf("%.0f MB", max(1, b / 2^20))
}

# Refuses, before any path is followed, a max.breaks whose guess table
# would not fit: more rows than a data frame holds, or more bytes than the
# memory available. The message gives the size it would need and the
# largest max.breaks that fits. n: the data points of every sequence.
.binseg_check_size <- function(n, max.breaks, call, available = .available_memory()) {
  if (!length(n)) return(invisible())
  top <- max(n) - 1
  K <- min(max.breaks, top)
  rows <- .binseg_rows(n, K)
  limit <- .Machine$integer.max
  fits <- function(r) r <= limit && (is.na(available) || r * .binseg_bytes_per_row <= available)
  if (fits(rows)) return(invisible())
  # The largest number of models that fits: the rows grow with K.
  lo <- 0
  hi <- K
  while (hi - lo > 1) {
    mid <- floor((lo + hi) / 2)
    if (fits(.binseg_rows(n, mid))) lo <- mid else hi <- mid
  }
  what <- if (is.infinite(max.breaks)) "'max.breaks = Inf' (the whole path)"
          else sprintf("'max.breaks = %.0f'", max.breaks)
  need <- sprintf("%s needs a guess table of %.0f rows (about %s)", what, rows,
                  .format_bytes(rows * .binseg_bytes_per_row))
  why <- c(if (rows > limit) sprintf("more than a data frame holds (%d rows)", limit),
           if (!is.na(available) && rows * .binseg_bytes_per_row > available)
             sprintf("more than the %s of memory available", .format_bytes(available)))
  why <- paste(why, collapse = " and ")
  .abort("%s, %s; give max.breaks = %.0f or less (%.0f rows)",
    need, why, lo, .binseg_rows(n, lo), call = call)
}
