# The sequence names and the nested data sets of the scale benchmark,
# sourced by bench/scale_bench.R and bench/margin_bench.R, which time
# their functions on the same shape.
ids_of <- function(n) sprintf("s%06d", seq_len(n))

# A data set of n sequences with a nested path of n.mod models each (model
# 0 is one row with position NA, model k holds the first k guesses of the
# path), in long format.
nested_set <- function(n.seq, n.mod, len.range, max.breaks) {
  ids <- ids_of(n.seq)
  len <- sample(len.range[1]:len.range[2], n.seq, replace = TRUE)
  nb <- sample(0:max.breaks, n.seq, replace = TRUE)
  true <- lapply(seq_len(n.seq), function(s) sort(sample.int(len[s] - 1L, nb[s])))
  path <- vapply(len, function(n) sample.int(n - 1L, n.mod - 1L), integer(n.mod - 1L))
  path <- matrix(path, nrow = n.mod - 1L)
  k <- rep.int(seq_len(n.mod - 1L), seq_len(n.mod - 1L))
  within <- sequence(seq_len(n.mod - 1L))
  per <- length(k) + 1L
  list(breaks = data.frame(sequence = rep(ids, nb), position = unlist(true)),
       guesses = data.frame(sequence = rep(ids, each = per), model = rep.int(c(0L, k), n.seq),
                            position = as.vector(rbind(NA_integer_, path[within, , drop = FALSE]))),
       last.base = data.frame(sequence = ids, last.base = len))
}
