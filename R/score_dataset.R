#' Error of every model on every sequence of a data set
#'
#' Scores a whole data set at once: many sequences (say copy-number profiles,
#' one per chromosome and sample), their true breaks, and the guesses of one
#' or more models per sequence, all in long format. Every sequence is scored
#' on every model, and the scores are summed per model over the data set.
#'
#' A model is one value of the `model` column (or one combination of the
#' values of the `model` columns, e.g. a method and its number of breaks).
#' The models are those found anywhere in `guesses`, and a sequence that has
#' no rows for a model has no guesses in it: its breaks count as false
#' negatives. A row whose position is `NA` adds no guess; it declares a model
#' for a sequence, which is how a model without any guess (the first model of
#' a path) enters the table.
#'
#' @param breaks A data frame of the true breaks, with columns `sequence` and
#'   `position`, one row per break. A sequence without breaks has no rows.
#' @param guesses A data frame of the guesses, with columns `sequence`,
#'   `position` and the columns named by `model`, one row per guessed break
#'   (or `NA` position, see Details).
#' @param last.base The index of the last base of every sequence: a data
#'   frame with columns `sequence` and `last.base`, or a named numeric vector
#'   whose names are the sequences. It lists the sequences of the data set;
#'   every sequence in `breaks` and `guesses` must appear in it, once.
#' @param model The names of the columns of `guesses` that identify a model,
#'   a character vector of one or more names.
#' @return A list of two data frames:
#'   \describe{
#'     \item{by.sequence}{one row per sequence and model, sequence by
#'       sequence in the order of `last.base`, and within a sequence the
#'       models sorted by the `model` columns. Columns: `sequence`, the
#'       `model` columns, then the columns of [seamLossModels()] (`n.breaks`,
#'       `n.guesses`, `false.positive`, `false.negative`, `imprecision`,
#'       `guess.unidentified`, `total`). Each row holds the same numbers as
#'       `seamLossModels()` for that sequence and model.}
#'     \item{by.model}{one row per model: the `model` columns, `n.sequences`
#'       (the number of sequences), and the columns of `by.sequence` summed
#'       over the sequences.}
#'   }
#'   Every sequence gets a row for every model. A sequence that has no rows
#'   for a model is scored on it as having no guesses, so all its breaks
#'   count as false negatives. Remove those rows, or compare such models
#'   with care. ([binarySegmentation()] gives every sequence rows for every
#'   model, so its paths have no such gaps.)
#'
#'   Sequences are matched by their text, so factor and character columns
#'   can be mixed. Models are told apart by their exact values: two doubles
#'   that print alike, such as `0.1 + 0.2` and `0.3`, are two models. Malformed input stops the call with a message that names
#'   the table, the sequence and, for guesses, the model: a sequence without
#'   a last base, a position that is not a whole number, lies outside 1 to
#'   `last.base - 1`, or is given twice.
#' @seealso [seamLossModels()] for one sequence, [binarySegmentation()] for a
#'   simple method to try it on, [plotModelPath()] to draw `by.model`.
#' @export
#' @examples
#' p <- simulatedProfiles
#' guesses <- binarySegmentation(p$signal, max.breaks = 6)
#' scores <- seamLossDataset(p$breaks, guesses, p$last.base)
#' head(scores$by.sequence)
#' scores$by.model
#' # The model with least error over the data set:
#' scores$by.model[which.min(scores$by.model$total), ]
seamLossDataset <- function(breaks, guesses, last.base, model = "model") {
  call <- sys.call()
  if (!is.character(model) || !length(model) || anyNA(model) || anyDuplicated(model))
    .toolkit_error(call, "'model' must name one or more distinct columns of 'guesses'")
  clash <- intersect(model, c("sequence", "position", "n.sequences", .score_columns))
  if (length(clash))
    .toolkit_error(call, sprintf("'model' cannot use the column name %s, which the result uses",
                                 .quote_list(clash)))
  seqs <- .last_base_table(call, last.base)
  for (arg in c("breaks", "guesses")) {
    df <- get(arg)
    if (!is.data.frame(df))
      .toolkit_error(call, sprintf("'%s' must be a data frame, not %s", arg,
                                   if (is.null(df)) "NULL" else paste("a", class(df)[1L])))
  }
  .need_columns(call, breaks, "breaks", c("sequence", "position"))
  .need_columns(call, guesses, "guesses", c("sequence", "position", model))

  # Models: the distinct values of the model columns, sorted by them. They
  # are told apart by value, not by their printed form, so that doubles
  # such as 0.1 + 0.2 and 0.3 stay two models.
  for (m in model) {
    v <- guesses[[m]]
    if (!is.atomic(v) || is.null(v))
      .toolkit_error(call, sprintf("'guesses' column '%s' must be an atomic vector", m))
    if (anyNA(v))
      .toolkit_error(call, sprintf("'guesses' column '%s' has NA in row %d", m, which(is.na(v))[1L]))
  }
  model.id <- .combination_id(guesses[model])
  first <- which(!duplicated(model.id))
  if (length(first))
    first <- first[do.call(order, unname(as.list(guesses[first, model, drop = FALSE])))]
  models <- guesses[first, model, drop = FALSE]
  rownames(models) <- NULL
  model.index <- match(model.id, model.id[first])
  # Labels for messages, made only when one is needed.
  model.label <- function(m) .model_label(models[m, , drop = FALSE])

  n.seq <- nrow(seqs)
  n.mod <- nrow(models)
  b <- .positions_by_sequence(call, breaks, "breaks", seqs, NULL, NULL, 1L, na.ok = FALSE)
  g <- .positions_by_sequence(call, guesses, "guesses", seqs, model.index, model.label,
                              n.mod, na.ok = TRUE)

  # Row r = (s - 1) * n.mod + m scores sequence s on model m; the guesses
  # were split in that order, so every look-up is by number.
  seq.of <- rep(seq_len(n.seq), each = n.mod)
  rows <- .score_rows(call, b, seqs$last.base, g, seq.of, seq_len(n.seq * n.mod),
                      function(r) sprintf("sequence '%s', %s", seqs$key[seq.of[r]],
                                          model.label((r - 1L) %% n.mod + 1L)))
  keys <- c(list(sequence = rep(seqs$sequence, each = n.mod)),
            lapply(models, function(v) rep(v, times = n.seq)))
  by.sequence <- .score_frame(keys, rows)

  group <- rep(seq_len(n.mod), times = n.seq)
  sums <- if (length(group)) rowsum(as.matrix(by.sequence[.score_columns]), group, reorder = TRUE)
  by.model <- models
  by.model$n.sequences <- rep(n.seq, n.mod)
  for (j in .score_columns) {
    v <- if (n.mod) sums[, j] else numeric()
    by.model[[j]] <- if (j %in% c("n.breaks", "n.guesses")) as.integer(v) else unname(v)
  }
  list(by.sequence = by.sequence, by.model = by.model)
}

# The number of each row's combination of values of the columns of df, by
# exact value: match() tells apart doubles that print alike, and takes 0
# and -0 for the same.
.combination_id <- function(df) {
  id <- rep.int(1L, nrow(df))
  for (v in df) {
    u <- match(v, unique(v))
    id <- (id - 1) * max(u, 0L) + u
    id <- match(id, unique(id))
  }
  id
}

.model_label <- function(row) {
  v <- vapply(row, .value_text, "")
  if (length(v) == 1L) sprintf("model '%s'", v)
  else sprintf("model (%s)", paste0(names(v), " = '", v, "'", collapse = ", "))
}

# A model value as text: as R prints it, or with all 17 digits when that
# would not tell it apart from a neighbouring double.
.value_text <- function(x) {
  v <- as.character(x)
  if (is.double(x) && !is.object(x) && as.double(v) != x) v <- sprintf("%.17g", x)
  v
}

# The sequences of the data set and their last bases, from a data frame or a
# named vector.
.last_base_table <- function(call, last.base) {
  if (is.data.frame(last.base)) {
    .need_columns(call, last.base, "last.base", c("sequence", "last.base"))
    sequence <- last.base$sequence
    lb <- last.base$last.base
  } else if (is.numeric(last.base) && !is.object(last.base) && !is.null(names(last.base))) {
    sequence <- names(last.base)
    lb <- unname(last.base)
  } else {
    .toolkit_error(call, "'last.base' must be a data frame with columns 'sequence' and 'last.base', or a numeric vector named by sequence")
  }
  key <- .sequence_key(call, sequence, "'last.base'")
  lb <- .whole_numbers(call, lb, if (is.data.frame(last.base)) "'last.base' column 'last.base'"
                                 else "'last.base'")
  bad <- which(is.na(lb) | lb < 1L)
  if (length(bad))
    .toolkit_error(call, sprintf("'last.base' of sequence '%s' must be a whole number of 1 or more, not %s",
                                 key[bad[1L]], lb[bad[1L]]))
  dup <- anyDuplicated(key)
  if (dup)
    .toolkit_error(call, sprintf("'last.base' lists sequence '%s' more than once", key[dup]))
  data.frame(sequence = sequence, key = key, last.base = lb, stringsAsFactors = FALSE)
}

# The positions of a long table, checked and split into a list indexed by
# number: element s for sequence s (no model.index), or element
# (s - 1) * n.mod + m for sequence s and model m, with an empty vector where
# a sequence has no rows. The checks repeat those of the native code, so that
# a message can say which sequence, which model and which position.
.positions_by_sequence <- function(call, df, arg, seqs, model.index, model.label, n.mod,
                                   na.ok) {
  key <- .sequence_key(call, df$sequence, sprintf("'%s'", arg))
  s <- match(key, seqs$key)
  where <- function(i) {
    w <- sprintf("sequence '%s'", key[i])
    if (!is.null(model.index)) w <- paste0(w, ", ", model.label(model.index[i]))
    w
  }
  unknown <- which(is.na(s))
  if (length(unknown))
    .toolkit_error(call, sprintf("'%s' has %s for %s, which has no last base in 'last.base'",
                                 arg, arg, where(unknown[1L])))
  pos <- .whole_numbers(call, df$position, sprintf("'%s' column 'position'", arg))
  if (!na.ok && anyNA(pos)) {
    i <- which(is.na(pos))[1L]
    .toolkit_error(call, sprintf("'%s' has position NA for %s (row %d)", arg, where(i), i))
  }
  lb <- seqs$last.base[s]
  bad <- which(!is.na(pos) & (pos < 1L | pos >= lb))
  if (length(bad)) {
    i <- bad[1L]
    .toolkit_error(call, sprintf("'%s' has position %d for %s, outside 1 to %d (last.base %d)",
                                 arg, pos[i], where(i), lb[i] - 1L, lb[i]))
  }
  group <- if (is.null(model.index)) s else (s - 1L) * n.mod + model.index
  keep <- which(!is.na(pos))
  # A repeated position: after a stable sort by group and position, a row
  # equal to the one before it repeats an earlier row. The first such row of
  # the table is reported.
  o <- keep[order(group[keep], pos[keep])]
  k <- length(o)
  same <- which(group[o][-1L] == group[o][-k] & pos[o][-1L] == pos[o][-k])
  if (length(same)) {
    i <- min(o[same + 1L])
    .toolkit_error(call, sprintf("'%s' has position %d twice for %s", arg, pos[i], where(i)))
  }
  n.groups <- nrow(seqs) * n.mod
  split(pos[keep], structure(group[keep], levels = as.character(seq_len(n.groups)),
                             class = "factor"))
}
