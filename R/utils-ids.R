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
  u <- .distinct_first(x)
  list(key = .id_text(u$values), at = u$at)
}

# Each element's place among the ids written as `key` (the text of
# .sequence_key(), NA where it is not there). Text ids are their own text,
# and a factor's ids the text of its levels, so that these are matched
# against the keys directly: one lookup per row in a hash table of the keys,
# which is small, with no table of the column's own distinct ids. Ids of
# other types are written out once per distinct id first.
.match_sequence_ids <- function(x, key, arg, call) {
  .atomic_column(x, arg, "sequence", call = call)
  if (is.character(x) && !is.object(x)) return(match(x, key))
  # A factor indexes by its codes.
  if (is.factor(x)) return(match(levels(x), key)[x])
  u <- .distinct_first(x)
  match(.id_text(u$values), key)[u$at]
}

# A column of ids or labels: an atomic vector without NA. `what` names the
# table as the message shows it ("'signal'").
.atomic_column <- function(v, what, col, call) {
  if (!is.atomic(v) || is.null(v))
    .abort("%s column '%s' must be an atomic vector", what, col, call = call)
  if (anyNA(v))
    .abort("%s column '%s' has NA in row %d", what, col, which(is.na(v))[1L], call = call)
}

# unique(x) and match(x, unique(x)) together. A long column of few
# distinct ids is first matched against the ids of a sample of its rows
# (every k-th), whose hash table fits in the cache, where unique() would
# hash all of it into a table twice its length and reach it at random;
# the rows the sample missed are added after, and the ids put back in the
# order they first appear. A column where the sample misses many rows (ids
# mostly distinct) goes the plain way. Of values that unique() takes for one
# (0 and -0, a text in two encodings), the one kept may come from a later
# row than unique()'s: they are one id, written alike.
.distinct_first <- function(x) {
  plain <- function() {
    u <- unique(x)
    list(values = u, at = match(x, u))
  }
  n <- length(x)
  if (n <= .id_sample || is.object(x) || !(is.character(x) || is.numeric(x))) return(plain())
  u <- unique(x[seq.int(1L, n, length.out = .id_sample)])
  at <- match(x, u)
  miss <- which(is.na(at))
  if (length(miss) > n %/% 8L) return(plain())
  if (length(miss)) {
    xm <- x[miss]
    v <- unique(xm)
    at[miss] <- length(u) + match(xm, v)
    u <- c(u, v)
  }
  # Each id's first row, and the ids ranked by it.
  first <- integer(length(u))
  first[at[n:1]] <- n:1
  ord <- order(first)
  rank <- integer(length(u))
  rank[ord] <- seq_along(ord)
  list(values = u[ord], at = rank[at])
}

# The rows of the sample that .distinct_first() takes of a long column.
.id_sample <- 262144L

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
# the same. Combinations are numbered 1, 2, ... in the order they first
# appear. Whole numbers of a narrow range (sequence numbers, model sizes)
# and the combinations of two columns are numbered through a table indexed
# by value instead of a hash table, which is quicker on long columns.
# With numbered = FALSE the numbers need not be consecutive nor in that
# order (they run from 1 to at most a few times the rows, or 65536): for a
# caller that only counts and looks up combinations.
.combination_id <- function(cols, numbered = TRUE) {
  n <- if (length(cols)) length(cols[[1L]]) else 0L
  id <- NULL
  for (v in cols) {
    u <- .dense_codes(v, n)
    u <- if (is.null(u)) match(v, unique(v))
         else if (numbered) .first_appearance(u, max(u, 0L)) else u
    if (is.null(id)) {
      id <- u
      next
    }
    k <- max(id, 0L) * as.double(max(u, 0L))
    id <- if (k <= max(4 * n, 65536) && k <= .int_max) {
      key <- (id - 1L) * max(u, 0L) + u
      if (numbered) .first_appearance(key, k) else key
    } else {
      key <- (id - 1) * max(u, 0L) + u
      match(key, unique(key))
    }
  }
  if (is.null(id)) rep.int(1L, n) else id
}

# Whole numbers (integers, or doubles that are all whole) whose range is at
# most a few times their number, as codes from 1 that are equal exactly
# where the values are; NULL for any other column.
.dense_codes <- function(v, n) {
  if (!n || is.object(v) || !(is.integer(v) || is.double(v))) return(NULL)
  r <- .ends(v)
  if (!all(is.finite(r)) || r[2L] - as.double(r[1L]) >= min(max(4 * n, 65536), .int_max - 1)) return(NULL)
  if (is.double(v) && any(v != trunc(v))) return(NULL)
  if (is.double(v)) v <- v - r[1L] + 1 else v <- v - as.integer(r[1L]) + 1L
  as.integer(v)
}

# Codes from 1 to k renumbered 1, 2, ... in the order they first appear,
# through tables of k elements: the first row of each code, then the codes
# ranked by it.
.first_appearance <- function(code, k) {
  n <- length(code)
  if (!n) return(integer())
  back <- n:1
  first <- integer(k)
  first[code[back]] <- back
  rows <- sort.int(first[first > 0L], method = "radix")
  num <- integer(k)
  num[code[rows]] <- seq_along(rows)
  num[code]
}

# A model as messages name it, from its values of the model columns.
.model_label <- function(values) {
  v <- vapply(values, .id_text, "")
  if (length(v) == 1L) sprintf("model '%s'", v)
  else sprintf("model (%s)", paste0(names(v), " = '", v, "'", collapse = ", "))
}

# The first row of each id, for ids numbered 1, 2, ... in the order they
# first appear (as .combination_id() numbers them): the rows where the id
# passes every id before it. Unnumbered ids (numbered = FALSE) by a table
# of the first row of every number, in order of the ids.
.first_rows <- function(id, numbered = TRUE) {
  n <- length(id)
  if (!n) return(integer())
  if (numbered) {
    # Block by block, each block's running maximum starting from the one
    # before.
    top <- 0L
    out <- lapply(.index_blocks(n), function(i) {
      v <- id[i]
      run <- cummax(c(top, v))
      top <<- run[length(run)]
      i[v > run[-length(run)]]
    })
    return(unlist(out, use.names = FALSE))
  }
  back <- n:1
  first <- integer(max(id))
  first[id[back]] <- back
  first[first > 0L]
}
