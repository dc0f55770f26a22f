# probeIndices(): positions in bases mapped to probe indices, checked against
# a plain count on random probe tables, scored both ways, and refused where
# probes cannot place a position.

test_that("a position becomes the number of probes at or before it", {
  set.seed(31)
  for (r in 1:40) {
    n.seq <- sample(1:3, 1)
    probes <- do.call(rbind, lapply(seq_len(n.seq), function(s)
      data.frame(sequence = sprintf("chr%d", s), position = sample(1e4, sample(1:30, 1)),
                 signal = 0)))
    probes <- probes[sample(nrow(probes)), ]
    at <- split(probes$position, probes$sequence)
    # Truth and guesses: distinct gaps of each sequence, each at a random
    # base from its probe up to the base before the next probe.
    draw <- function(s, k) {
      p <- sort(at[[s]])
      gaps <- sort(sample(length(p), min(k, length(p))))
      end <- c(p[-1] - 1, p[length(p)] + 1000)
      p[gaps] + floor(runif(length(gaps)) * (end[gaps] - p[gaps] + 1))
    }
    seqs <- names(at)
    breaks <- do.call(rbind, lapply(seqs, function(s) data.frame(sequence = s, position = draw(s, 3))))
    guesses <- do.call(rbind, lapply(seqs, function(s) rbind(
      data.frame(sequence = s, model = "m1", position = NA),
      data.frame(sequence = s, model = "m2", position = draw(s, 4)))))
    on <- probeIndices(probes, breaks, guesses)
    count <- function(df) mapply(function(s, x) if (is.na(x)) NA_integer_ else sum(at[[s]] <= x),
                                 df$sequence, df$position, USE.NAMES = FALSE)
    expect_identical(on$breaks, transform(breaks, position = count(breaks)))
    expect_identical(on$guesses, transform(guesses, position = count(guesses)))
    expect_identical(on$last.base, data.frame(sequence = unique(probes$sequence),
                                              last.base = lengths(at[unique(probes$sequence)],
                                                                  use.names = FALSE) + 1L))
    expect_identical(on$probes$index, unlist(lapply(lengths(at[unique(probes$sequence)]), seq_len),
                                             use.names = FALSE))
    expect_identical(on$probes$position, unlist(lapply(at[unique(probes$sequence)], sort),
                                                use.names = FALSE))
    # The mapped tables are what seamLossDataset() takes.
    s <- seamLossDataset(on$breaks, on$guesses, on$last.base)
    expect_identical(s$by.model$n.sequences, c(n.seq, n.seq))
  }
})

test_that("scoring on probes is scoring the signal laid out at positions 1 to n", {
  p <- simulatedProfiles
  # The same profiles with probes at uneven bases.
  sig <- p$signal
  sig$position <- sig$position * 20L + (sig$position %% 7L) * 2L
  map <- function(df) {
    m <- match(paste(df$sequence, df$position), paste(p$signal$sequence, p$signal$position))
    df$position <- sig$position[m]
    df
  }
  guesses <- map(binarySegmentation(p$signal, max.breaks = 5))
  breaks <- map(p$breaks)
  on <- probeIndices(sig, breaks, guesses)
  want <- seamLossDataset(p$breaks, binarySegmentation(p$signal, max.breaks = 5),
                          transform(p$last.base, last.base = last.base + 1L))
  expect_identical(seamLossDataset(on$breaks, on$guesses, on$last.base)$by.sequence,
                   want$by.sequence)
})

test_that("the hand case: a break in a wide gap, a guess one probe late", {
  probes <- data.frame(sequence = "chr1", position = c(10, 200, 400, 5000, 5100, 5200, 9000))
  on <- probeIndices(probes, data.frame(sequence = "chr1", position = 2000),
                     data.frame(sequence = "chr1", model = 1, position = c(5000, NA)))
  expect_identical(on$breaks$position, 3L)
  expect_identical(on$guesses$position, c(4L, NA))
  expect_identical(on$last.base$last.base, 8L)
  expect_identical(seamLossDataset(on$breaks, on$guesses, on$last.base)$by.model$imprecision, 0.25)
  # Positions at or after the last probe map to the last index.
  expect_identical(probeIndices(probes, data.frame(sequence = "chr1", position = c(9000, 5)[1]))$breaks$position, 7L)
  expect_null(probeIndices(probes)$breaks)
})

test_that("positions that probes cannot place are refused, named", {
  probes <- data.frame(sequence = c("a", "a", "a", "b"), position = c(10, 20, 30, 5))
  b <- function(position, sequence = "a") data.frame(sequence = sequence, position = position)
  gs <- function(position, model = 1) data.frame(sequence = "a", model = model, position = position)
  expect_refusals(list(
    refusal(probeIndices(probes, b(9)), "'breaks' has position 9 for sequence 'a' \\(row 1\\), before the first probe of the sequence \\(position 10\\)"),
    refusal(probeIndices(probes, b(c(12, 15))), "'breaks' has positions 12 \\(row 1\\) and 15 \\(row 2\\) for sequence 'a' in the same gap between probes \\(from the probe at 10 to the one at 20\\)"),
    refusal(probeIndices(probes, b(c(25, 12, 9, 15))), "'breaks' has position 9 for sequence 'a' \\(row 3\\), before the first probe"),
    refusal(probeIndices(probes, b(c(25, 12, 15, 28, 13))), "'breaks' has positions 12 \\(row 2\\) and 15 \\(row 3\\)"),
    refusal(probeIndices(probes, NULL, gs(c(31, 40))), "for sequence 'a', model '1' in the same gap between probes \\(at or after the last probe, at 30\\)"),
    refusal(probeIndices(probes, NULL, gs(5)), "'guesses' has position 5 for sequence 'a', model '1' \\(row 1\\), before the first probe"),
    refusal(probeIndices(probes, b(12, "c")), "'breaks' has a position for sequence 'c' \\(row 1\\), but 'probes' has no probes for that sequence"),
    refusal(probeIndices(probes, b(NA)), "'breaks' has position NA for sequence 'a' \\(row 1\\)"),
    refusal(probeIndices(probes, b(12.5)), "'breaks' column 'position' must hold whole numbers"),
    refusal(probeIndices(rbind(probes, probes[2, ])), "'probes' has position 20 twice for sequence 'a' \\(rows 2 and 5\\)",
            class = "seamLoss_signal_error", fields = list(rows = c(2L, 5L))),
    refusal(probeIndices(rbind(probes, probes[c(4, 1), ])), "'probes' has position 10 twice for sequence 'a' \\(rows 1 and 6\\)",
            class = "seamLoss_signal_error", fields = list(rows = c(1L, 6L))),
    refusal(probeIndices(transform(probes, position = c(10, NA, 30, 5))), "'probes' column 'position' has NA in row 2"),
    refusal(probeIndices(probes["sequence"]), "'probes' must have the columns 'sequence', 'position'"),
    refusal(probeIndices(1:3), "'probes' must be a data frame"),
    refusal(probeIndices(probes, list(1)), "'breaks' must be a data frame")),
    call = "probeIndices", fixed = FALSE)
  # Guesses of two models may share a gap.
  expect_identical(probeIndices(probes, NULL, gs(c(12, 15), model = 1:2))$guesses$position, c(1L, 1L))
})

test_that("a data.table is read as a plain data frame would be", {
  skip_if_not_installed("data.table")
  probes <- data.frame(sequence = "a", position = c(10, 20, 30))
  g <- data.frame(sequence = "a", method = c("x", "x", "y"), parameter = c(1, 1, 2),
                  position = c(12, 25, 12))
  dt <- getExportedValue("data.table", "as.data.table")
  expect_identical(probeIndices(dt(probes), NULL, dt(g)), probeIndices(probes, NULL, g))
  g$position[2] <- 15
  expect_refusal(probeIndices(probes, NULL, dt(g)),
                 "model \\(method = 'x', parameter = '1'\\) in the same gap", fixed = FALSE,
                 call = "probeIndices")
})
