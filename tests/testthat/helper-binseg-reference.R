# The first implementation of the binary segmentation path, kept as an
# independent model of the fast one: every segment in one list in the order
# it was made, each step taking the first segment of largest gain, removing
# it and appending its two pieces, and summing the list for the cost. It is
# quadratic in the breaks, so it is run on short signals only.
reference_binseg_path <- function(y, max.breaks) {
  n <- length(y)
  m <- if (length(y)) max(abs(y)) else 0
  e <- if (m == 0) 0 else floor(log2(m)) + 1
  times_pow2 <- function(x, e) {
    while (e != 0) {
      step <- max(-1000, min(1000, e))
      x <- x * 2^step
      e <- e - step
    }
    x
  }
  y <- times_pow2(y, -e)
  max.breaks <- as.integer(min(max.breaks, n - 1))
  rss <- function(first, last) {
    v <- y[first:last]
    sum((v - mean.default(v))^2)
  }
  cost <- double(max(max.breaks, 0L) + 1L)
  if (n) cost[1L] <- rss(1L, n)
  if (max.breaks < 1L) return(list(splits = integer(), cost = times_pow2(cost, 2 * e)))
  csum <- c(0, cumsum(y))
  best_split <- function(first, last) {
    if (last <= first) return(c(NA, -Inf))
    t <- first:(last - 1L)
    n1 <- t - first + 1
    n2 <- last - t
    s1 <- csum[t + 1L] - csum[first]
    s2 <- csum[last + 1L] - csum[t + 1L]
    gain <- (s1 / n1 - s2 / n2)^2 * n1 * n2 / (n1 + n2)
    i <- which.max(gain)
    c(t[i], gain[i])
  }
  seg.first <- 1L
  seg.last <- n
  cand <- best_split(1L, n)
  seg.split <- cand[1L]
  seg.gain <- cand[2L]
  seg.rss <- cost[1L]
  splits <- integer(max.breaks)
  for (k in seq_len(max.breaks)) {
    i <- which.max(seg.gain)
    t <- as.integer(seg.split[i])
    splits[k] <- t
    a <- best_split(seg.first[i], t)
    b <- best_split(t + 1L, seg.last[i])
    seg.rss <- c(seg.rss[-i], rss(seg.first[i], t), rss(t + 1L, seg.last[i]))
    seg.first <- c(seg.first[-i], seg.first[i], t + 1L)
    seg.last <- c(seg.last[-i], t, seg.last[i])
    seg.split <- c(seg.split[-i], a[1L], b[1L])
    seg.gain <- c(seg.gain[-i], a[2L], b[2L])
    cost[k + 1L] <- sum(seg.rss)
  }
  list(splits = splits, cost = times_pow2(cost, 2 * e))
}

# The built-in "binseg" method as it was first written: the whole path up to
# the number of breaks at which the penalty alone exceeds the cost of the
# model without breaks, then the model of least penalised cost.
reference_binseg_method <- function(y, parameter) {
  n <- length(y)
  if (n < 2L) return(integer())
  sigma2 <- seamLoss:::.noise_sd(y)^2
  step <- parameter * log(n)
  rss0 <- sum((y - mean(y))^2)
  reach <- if (step > 0) floor(rss0 / sigma2 / step) else n - 1
  path <- reference_binseg_path(y, min(n - 1, reach))
  k <- seq_along(path$cost) - 1L
  chosen <- k[which.min(path$cost / sigma2 + step * k)]
  sort.int(path$splits[seq_len(chosen)])
}

# Random signals of the kinds where the two could part: levels with noise,
# pure noise, whole numbers (ties of gain everywhere), few distinct values,
# constant runs, spikes, and very short ones.
random_binseg_signal <- function(n) {
  kind <- sample(6L, 1L)
  switch(kind,
         rep(rnorm(4, 0, 3), length.out = n)[sort(sample(n))] + rnorm(n),
         rnorm(n),
         as.double(sample(0:3, n, replace = TRUE)),
         rep(sample(c(-1, 0, 2), 3), length.out = n)[sort(sample(n))],
         { y <- rep(0, n); y[sample(n, min(n, 2L))] <- 5; y },
         round(cumsum(rnorm(n)), 1))
}
