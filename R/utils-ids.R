# Ids of sequences and models: written as text that tells every value
# apart, numbered by combination, and named in messages.

# Sequences are matched by their text, so that a factor column in one table
# and a character column in another, or the names of a vector, name the same
# sequences. Numbers are written exactly (see .id_text()), so that ids that
# differ only past 15 digits stay apart and 100000 meets the name "100000".
.sequence_key <- function(x, arg, call) {
  id <- .sequence_ids(x, arg, call = call)
  id$key[id$at]
}

# The same as the distinct ids, each written out once, and the place of
# every row's id among them: key[at] is .sequence_key().
.sequence_ids <- function(x, arg, call) {
  .atomic_column(x, arg, "sequence", call = call)
  u <- unique(x)
  list(key = .id_text(u), at = match(x, u))
}

# Ids and model values as text that tells every value apart and reads as it
# was written: whole numbers in full (100000, 1000000000000001, not 1e+05
# or 1e+15), other doubles as R prints them where that gives the value back
# and with 17 digits where it does not; -0 as 0, which matches it.
.id_text <- function(x) {
  if (!is.double(x) || is.object(x)) return(as.character(x))
  x <- x + 0
  out <- as.character(x)
  whole <- is.finite(x) & x == trunc(x) & abs(x) < 2^53
  out[whole] <- sprintf("%.0f", x[whole])
  inexact <- !whole & is.finite(x) & as.double(out) != x
  out[inexact] <- sprintf("%.17g", x[inexact])
  out
}

# The number of each row's combination of values of the columns, by exact
# value: match() tells apart doubles that print alike, and takes 0 and -0 for
# the same.
.combination_id <- function(cols) {
  n <- if (length(cols)) length(cols[[1L]]) else 0L
  id <- rep.int(1, n)
  for (v in cols) {
    u <- match(v, unique(v))
    id <- (id - 1) * max(u, 0L) + u
    id <- match(id, unique(id))
  }
  as.integer(id)
}

# A model as messages name it, from its values of the model columns.
.model_label <- function(values) {
  v <- vapply(values, .id_text, "")
  if (length(v) == 1L) sprintf("model '%s'", v)
  else sprintf("model (%s)", paste0(names(v), " = '", v, "'", collapse = ", "))
}
