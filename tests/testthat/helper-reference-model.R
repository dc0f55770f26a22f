# A slow, plain-R model of the scoring, written from the definitions rather
# than from the native algorithm: a guess belongs to the nearest break (the
# lower one when it lies midway), a region runs halfway to each neighbour,
# and the imprecision is the distance scaled by the region's extent on the
# guess's side of the break. Positions are handled as doubles, which hold
# every 32-bit value and every sum of two exactly.

# Returns the result list of errorDetails(), or the message of the first
# failed check as a single string.
model_details <- function(breaks, guess, last.base) {
  b <- sort(as.double(breaks))
  g <- sort(as.double(guess))
  lb <- as.double(last.base)
  for (i in seq_along(g)) {
    if (g[i] <= 0 || g[i] >= lb) return("guess out of range")
    if (i > 1 && g[i] == g[i - 1]) return("duplicate guess")
  }
  for (k in seq_along(b)) {
    if (b[k] <= 0 || b[k] >= lb) return("break out of range")
    if (k > 1 && b[k] == b[k - 1]) return("duplicate break")
  }
  nb <- length(b)
  right <- if (nb) c(floor((b[-nb] + b[-1]) / 2), lb - 1) else double()
  left <- if (nb) c(1, right[-nb] + 1) else double()
  score <- rep(NA_real_, length(g))  # relative distance to the owning break
  owner <- rep(NA_integer_, length(g))
  for (i in seq_along(g)) {
    if (nb == 0) next
    dist <- abs(g[i] - b)
    k <- which(dist == min(dist))[1]  # ties go to the lower break
    owner[i] <- k
    score[i] <- if (g[i] < b[k]) (b[k] - g[i]) / (b[k] - left[k])
                else if (g[i] == b[k]) 0
                else (g[i] - b[k]) / (right[k] - b[k])
  }
  fp <- fn <- imp <- double(nb)
  for (k in seq_len(nb)) {
    mine <- which(owner == k)
    n <- length(mine)
    fp[k] <- if (n) n - 1 else 0
    fn[k] <- if (n) 0 else 1
    imp[k] <- if (n) min(score[mine]) else 0
  }
  list(breaks = as.integer(b), guess = as.integer(g),
       false.positive = fp, false.negative = fn, imprecision = imp,
       guess.unidentified = ifelse(is.na(owner), 1, 0) + double(length(g)),
       left = as.integer(left), right = as.integer(right))
}

# The total in the library's fixed order: each break's
# (false positive + false negative) + imprecision, then each guess's flag.
model_total <- function(details) {
  if (is.character(details)) return(details)
  total <- 0
  for (k in seq_along(details$breaks))
    total <- total + ((details$false.positive[k] + details$false.negative[k]) +
                      details$imprecision[k])
  for (u in details$guess.unidentified) total <- total + u
  total
}

# The result of f(...), or the message of its error; for a failed position
# check, the fixed text that its message begins with (which the model gives),
# after checking that the rest names an element of the caller's vector that
# does hold the value the condition reports.
result_or_message <- function(f, breaks, guess, last.base) {
  tryCatch(f(breaks, guess, last.base), seamLoss_position_error = function(e) {
    x <- if (e$argument == "guess") guess else breaks
    fixed <- sub(":.*", "", conditionMessage(e))
    ok <- length(e$index) %in% 1:2 && all(as.integer(x)[e$index] == e$value) &&
      startsWith(conditionMessage(e), paste0(fixed, ": ", e$argument, "[", e$index[1L], "]"))
    if (ok) fixed else paste("malformed position error:", conditionMessage(e))
  }, error = conditionMessage)
}

# A copy that shares no memory with x, so that a change made to x in place
# by native code cannot change the copy as well.
deep_copy <- function(x) unserialize(serialize(x, NULL))

# Random cases: mostly valid lists of distinct positions, some with
# duplicates or positions out of range, some placed at the top of the 32-bit
# range, where sums of neighbouring breaks overflow 32 bits.
random_case <- function(max_n = 40) {
  shift <- sample(c(0, 0, 0, 2147483647 - 200), 1)
  last.base <- sample(2:150, 1) + shift
  if (runif(1) < 0.05) last.base <- sample(-3:1, 1)
  valid <- max(last.base - 1, 0)
  draw <- function() {
    n <- sample(0:max_n, 1)
    lo <- if (shift > 0) max(1, valid - 160) else 1
    pool <- if (valid >= lo) seq(lo, valid) else double()
    if (runif(1) < 0.8) {
      n <- min(n, length(pool))
      x <- pool[sample.int(length(pool), n)]
    } else {
      x <- c(pool, 0, -1, last.base, last.base + 1)[sample.int(length(pool) + 4, n, replace = TRUE)]
    }
    as.integer(x)
  }
  list(breaks = draw(), guess = draw(), last.base = as.integer(last.base))
}

# identical() to the last bit (+0 and -0 differ); waldo's report on failure.
# Cheap enough to run thousands of times, unlike expect_identical().
expect_same <- function(got, want, info = NULL) {
  if (identical(got, want, num.eq = FALSE)) return(invisible(succeed()))
  expect_identical(got, want, info = info)
  fail(paste("results differ to the last bit", info))
}
