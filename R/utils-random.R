# Random numbers. The package never leaves a trace on the session's
# random-number state: whatever draws (the runner's streams, a method run on
# its stream) runs under .rng_keeper(), which puts the state back. The folds
# of cross-validation come from a generator of their own (.fold_draw()),
# which owes nothing to R's.

# The session's random-number state as it is now, and a function that puts
# it back: .Random.seed, or its absence, and the kinds of the generators,
# which R keeps apart from .Random.seed. Putting .Random.seed back restores
# both; when there was none, it is removed, and the kinds, where a draw
# changed them, are set back (which writes a .Random.seed, removed too), so
# that the next draw seeds the generator the session had.
.rng_keeper <- function() {
  kind <- RNGkind()
  had <- exists(".Random.seed", envir = globalenv(), inherits = FALSE)
  old <- if (had) get(".Random.seed", envir = globalenv(), inherits = FALSE)
  function() {
    if (had) {
      assign(".Random.seed", old, envir = globalenv())
    } else {
      if (exists(".Random.seed", envir = globalenv(), inherits = FALSE))
        rm(".Random.seed", envir = globalenv())
      # A generator that drew has left its kind behind; setting the kind
      # back writes a .Random.seed, which goes too.
      if (!identical(RNGkind(), kind)) {
        suppressWarnings(do.call(RNGkind, as.list(kind)))
        rm(".Random.seed", envir = globalenv())
      }
    }
  }
}

# One L'Ecuyer-CMRG stream per sequence from the seed, made without
# touching the session's random-number state.
.sequence_streams <- function(seed, n) {
  restore <- .rng_keeper()
  on.exit(restore())
  RNGkind("L'Ecuyer-CMRG", "Inversion", "Rejection")
  set.seed(as.integer(seed))
  s <- get(".Random.seed", envir = globalenv())
  out <- vector("list", n)
  for (i in seq_len(n)) {
    s <- parallel::nextRNGStream(s)
    out[[i]] <- s
  }
  out
}

# n fold numbers, an even split of 1..folds in a random order drawn from
# seed. The generator is L'Ecuyer's (1988) combination of two multiplicative
# congruential generators, every product below 2^53 so that doubles hold it
# exactly: it owes nothing to R's generator, whose state stays untouched.
.fold_draw <- function(n, folds, seed) {
  m1 <- 2147483563
  m2 <- 2147483399
  seed <- seed %% (m1 - 1) + 1
  x1 <- seed
  x2 <- (seed * 69069 + 1) %% (m2 - 1) + 1
  u <- double(n)
  # A few steps first, so that neighbouring seeds part ways.
  for (i in seq_len(n + 10L)) {
    x1 <- (40014 * x1) %% m1
    x2 <- (40692 * x2) %% m2
    if (i > 10L) u[i - 10L] <- (x1 - x2) %% (m1 - 1)
  }
  rep_len(seq_len(folds), n)[order(u, method = "radix")]
}
