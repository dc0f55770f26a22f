# Makes data/simulatedProfiles.rda: seeded simulated copy-number-like
# profiles with known breaks. Run from the top of the repository:
#   Rscript data-raw/simulated_profiles.R
# The generator and the seed are fixed, so the data come out the same on
# every R since 3.6 (the sampling method of sample() changed there).
RNGkind("Mersenne-Twister", "Inversion", "Rejection")
set.seed(20261222)

# Two samples, four chromosomes each. The number of breaks per profile is
# chosen so that the set has a profile without breaks (where every guess is
# unidentified) and one with several close breaks (hard for any method).
lengths <- c(chr1 = 320L, chr2 = 240L, chr3 = 160L, chr4 = 200L)
n.breaks <- list(sample1 = c(3L, 1L, 0L, 2L), sample2 = c(5L, 2L, 1L, 0L))
min.segment <- 5L

profile <- function(n, k) {
  # Breaks at least min.segment bases apart and from either end.
  repeat {
    breaks <- sort(sample.int(n - 1L, k))
    ends <- c(0L, breaks, n)
    if (all(diff(ends) >= min.segment)) break
  }
  # Levels around 0 (two copies), with jumps of at least 0.5, under noise
  # of standard deviation 0.6: small jumps and short segments are hard.
  level <- numeric(k + 1L)
  for (j in seq_len(k)) {
    repeat {
      cand <- round(rnorm(1, 0, 1), 2)
      if (abs(cand - level[j]) >= 0.5) break
    }
    level[j + 1L] <- cand
  }
  mean <- rep(level, diff(c(0L, breaks, n)))
  list(breaks = breaks, signal = round(mean + rnorm(n, sd = 0.6), 3))
}

signal <- list(); breaks <- list(); last.base <- list()
for (s in names(n.breaks)) for (j in seq_along(lengths)) {
  id <- paste(s, names(lengths)[j], sep = ".")
  n <- lengths[[j]]
  p <- profile(n, n.breaks[[s]][j])
  signal[[id]] <- data.frame(sequence = id, position = seq_len(n), signal = p$signal)
  breaks[[id]] <- data.frame(sequence = rep(id, length(p$breaks)), position = p$breaks)
  last.base[[id]] <- data.frame(sequence = id, last.base = n)
}
bind <- function(x) { x <- do.call(rbind, unname(x)); rownames(x) <- NULL; x }
simulatedProfiles <- list(signal = bind(signal), breaks = bind(breaks),
                          last.base = bind(last.base))
simulatedProfiles$breaks$position <- as.integer(simulatedProfiles$breaks$position)
simulatedProfiles$last.base$last.base <- as.integer(simulatedProfiles$last.base$last.base)
save(simulatedProfiles, file = "data/simulatedProfiles.rda", compress = "xz", version = 2)
