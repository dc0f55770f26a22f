# breakDetails() and guessDetails(): the components of errorDetails() as
# tables, and which guess counts as what.

# Brute force: a guess belongs to the nearest break (the lower on a tie), and
# the detection of a break is its nearest guess by relative distance.
brute_guesses <- function(breaks, guess, last.base) {
  b <- sort(breaks); g <- sort(guess)
  right <- if (length(b)) c(floor((head(b, -1) + b[-1]) / 2), last.base - 1) else numeric()
  left <- if (length(b)) c(1, head(right, -1) + 1) else numeric()
  owner <- vapply(g, function(x) if (length(b)) which.min(abs(x - b)) else NA_integer_, 1L)
  dist <- mapply(function(x, k) {
    if (is.na(k)) NA_real_
    else if (x < b[k]) (b[k] - x) / (b[k] - left[k])
    else if (x == b[k]) 0 else (x - b[k]) / (right[k] - b[k])
  }, g, owner)
  role <- rep("unidentified", length(g))
  for (k in unique(owner[!is.na(owner)])) {
    mine <- which(owner == k)
    role[mine] <- "false.positive"
    role[mine[which.min(dist[mine])]] <- "detection"
  }
  list(owner = b[owner], distance = as.numeric(dist), role = role)
}

test_that("guess roles and distances agree with a brute-force model and with errorDetails()", {
  set.seed(3)
  for (r in 1:150) {
    lb <- sample(c(2L, 3L, 12L, 50L, 400L), 1L)
    breaks <- sample.int(lb - 1L, min(sample(0:5, 1L), lb - 1L))
    guess <- sample.int(lb - 1L, min(sample(0:9, 1L), lb - 1L))
    gd <- guessDetails(breaks, guess, lb)
    bd <- breakDetails(breaks, guess, lb)
    d <- errorDetails(breaks, guess, lb)
    want <- brute_guesses(breaks, guess, lb)
    hit <- !is.na(bd$nearest)
    expect_identical(
      list(gd$position, gd$break.position, gd$distance, as.character(gd$counts.as),
           gd$guess.unidentified, bd$position,
           bd[c("left", "right", "false.positive", "false.negative", "imprecision")]),
      list(d$guess, as.integer(want$owner), want$distance, want$role,
           d$guess.unidentified, d$breaks,
           as.data.frame(d[c("left", "right", "false.positive", "false.negative",
                             "imprecision")])), info = paste("case", r))
    # The detection's distance is the imprecision, to the last bit, and the
    # other guesses of a region are its false positives.
    expect_identical(
      list(bd$imprecision[hit], hit, bd$n.guesses, sum(gd$counts.as == "false.positive")),
      list(gd$distance[match(bd$nearest[hit], gd$position)], bd$false.negative == 0,
           as.integer(bd$false.positive + hit), as.integer(sum(d$false.positive))),
      info = paste("case", r))
  }
})

test_that("a tie in distance goes to the lower guess, and empty inputs give empty tables", {
  # Break 10 with region 1..19: guesses 5 and 15 are both at distance 5/9 and 5/9.
  gd <- guessDetails(10, c(15, 5), 20)
  expect_identical(gd$distance, c(5 / 9, 5 / 9))
  expect_identical(as.character(gd$counts.as), c("detection", "false.positive"))
  expect_identical(breakDetails(10, c(15, 5), 20)$nearest, 5L)
  gd <- guessDetails(c(3, 7), NULL, 10)
  expect_identical(nrow(gd), 0L)
  expect_identical(levels(gd$counts.as), c("detection", "false.positive", "unidentified"))
  bd <- breakDetails(NULL, c(3, 7), 10)
  expect_identical(nrow(bd), 0L)
  expect_identical(names(bd), c("position", "left", "right", "n.guesses", "nearest",
                                "false.positive", "false.negative", "imprecision"))
  bd <- breakDetails(c(7, 3), NULL, 10)
  expect_identical(bd$position, c(3L, 7L))
  expect_identical(bd$nearest, c(NA_integer_, NA_integer_))
  expect_identical(bd$false.negative, c(1, 1))
})

test_that("errors are those of errorDetails()", {
  expect_refusals(list(
    refusal(breakDetails(c(3, 3), 4, 10), "duplicate break: breaks[1] and breaks[2] are both 3",
            call = "breakDetails", fields = list(argument = "breaks", status = 4L)),
    refusal(guessDetails(3, 10, 10), "guess out of range: guess[1] is 10", call = "guessDetails",
            fields = list(argument = "guess", status = 1L))),
    class = c("seamLoss_position_error", "seamLoss_error"))
})
