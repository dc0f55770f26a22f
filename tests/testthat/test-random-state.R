# benchmarkSegmenters() hands out streams of L'Ecuyer-CMRG and runs methods
# that draw from them; the session's random-number state is left as it was
# in each of four sessions: with a .Random.seed or without one yet, with
# future or without it.

# A method that draws from the random numbers of its run.
draws <- function(signal, parameter) sort(sample(signal$position[-nrow(signal)], parameter))

# The session's state as the next draws see it, after f() has run in a
# session whose state is `seeded` (set.seed(7)) or has no .Random.seed yet,
# under the default generators; the state is put back afterwards.
state_after <- function(f, seeded) {
  kind <- RNGkind()
  had <- exists(".Random.seed", envir = globalenv(), inherits = FALSE)
  saved <- if (had) get(".Random.seed", envir = globalenv())
  on.exit({
    do.call(RNGkind, as.list(kind))
    if (had) assign(".Random.seed", saved, envir = globalenv())
    else if (exists(".Random.seed", envir = globalenv())) rm(".Random.seed", envir = globalenv())
  })
  RNGkind("default", "default", "default")
  if (seeded) set.seed(7) else rm(".Random.seed", envir = globalenv())
  before <- if (seeded) .Random.seed
  f()
  list(kind = RNGkind(), seed.kept = if (seeded) identical(.Random.seed, before)
                                     else !exists(".Random.seed", envir = globalenv()),
       next.draw = { set.seed(1); runif(1) })
}

test_that("the random-number state is left as it was, with or without a seed and future", {
  d <- simulatedProfiles
  keep <- d$last.base$sequence[1:2]
  signal <- d$signal[d$signal$sequence %in% keep, ]
  breaks <- d$breaks[d$breaks$sequence %in% keep, ]
  last.base <- d$last.base[d$last.base$sequence %in% keep, ]
  methods <- list(draws = segmenter(draws, 1:2), binseg = "binseg")
  if (requireNamespace("DNAcopy", quietly = TRUE)) methods$DNAcopy <- segmenter("DNAcopy", 0)
  run <- function() suppressMessages(quiet_ends(benchmarkSegmenters(signal, breaks, last.base, methods = methods)))
  with.future <- requireNamespace("future", quietly = TRUE)
  for (future in c(TRUE, FALSE)) for (seeded in c(TRUE, FALSE)) {
    if (future && !with.future) next
    info <- sprintf("future: %s, seed present: %s", future, seeded)
    got <- local({
      if (!future)
        local_internal(.have = function(pkg) pkg != "future" &&
                         requireNamespace(pkg, quietly = TRUE))
      state_after(run, seeded)
    })
    expect_identical(got$kind, c("Mersenne-Twister", "Inversion", "Rejection"), info = info)
    expect_true(got$seed.kept, info = info)
    # What set.seed(1); runif(1) gives under the default generator.
    expect_equal(got$next.draw, 0.2655087, tolerance = 1e-6, info = info)
  }
})
