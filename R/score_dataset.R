#' Error of every model on every sequence of a data set
#'
#' Gives the error of every model on every sequence of a data set
#' (`by.sequence`) and of every model summed over the data set (`by.model`),
#' from long tables: the true breaks of many sequences (say copy-number
#' profiles, one per chromosome and sample), the guesses of one or more
#' models per sequence, and the last base of each sequence.
#' ```r
#' p <- simulatedProfiles
#' guesses <- binarySegmentation(p$signal, max.breaks = 6)
#' scores <- seamLossDataset(p$breaks, guesses, p$last.base)
#' ```
#'
#' A model is one value of the `model` column (or one combination of the
#' values of the `model` columns, e.g. a method and its parameter). The
#' models are those found anywhere in `guesses`. A row whose position is `NA`
#' adds no guess: it declares a model for a sequence, which is how a model
#' without any guess (the first model of a path, or a method that found no
#' break) enters the table; [asGuesses()] and [binarySegmentation()] write
#' such rows.
#'
#' A (sequence, model) pair with no row at all is *missing*: a method that
#' failed on that sequence, or a table that lost its rows. It is never scored
#' silently. By default it is scored as having no guesses (every break of
#' the sequence a false negative) with a warning of class
#' `seamLoss_missing_models` that says how many pairs are missing and names
#' the first few; `missing` chooses otherwise.
#'
#' @inheritSection seamLoss Positions
#'
#' @section Sequences that do not start at base 1:
#' Years 1871 to 1970, or a window of a genome from base 5,000,001: give
#' the last-base table a column `first.base`, the first base of each
#' sequence (a whole number from 1 to its last base; 1 where the column is
#' absent, and for a named vector). Positions then lie from `first.base` to
#' `last.base - 1`, and one below `first.base` is refused as one below 1
#' is. Every table, message and plot keeps the positions as given; the
#' scoring takes them as shifted to start at 1, position `p` as
#' `p - first.base + 1` and the last base as `last.base - first.base + 1`.
#'
#' Only the first region of a sequence depends on it: it reaches from
#' `first.base` (not from 1) to halfway to the second break, so a guess
#' below the first break `b` is `(b - guess) / (b - first.base)` off. Every
#' other region, distances above a break and every count stay as they are.
#' For Nile's break at 1898 (`first.base` 1871), a guess at 1890 is 8/27
#' off; with the years given from 1 it would be 8/1897. Shifting a sequence
#' (its positions, `first.base` and `last.base` alike) changes no score.
#'
#' @param breaks A data frame of the true breaks, with columns `sequence` and
#'   `position`, one row per break. A sequence without breaks has no rows.
#' @param guesses A data frame of the guesses, with columns `sequence`,
#'   `position` and the columns named by `model`, one row per guessed break
#'   (or `NA` position, see Details).
#' @param last.base The index of the last base of every sequence: a data
#'   frame with columns `sequence` and `last.base` (and optionally
#'   `first.base`, see "Sequences that do not start at base 1"), or a named
#'   numeric vector whose names are the sequences. It lists the sequences of
#'   the data set; every sequence in `breaks` and `guesses` must appear in
#'   it, once.
#' @param model The names of the columns of `guesses` that identify a model,
#'   a character vector of one or more names.
#' @param missing What to do with a missing (sequence, model) pair:
#'   `"warning"` (score it as having no guesses, and warn), `"error"` (stop,
#'   naming the first few), `"no.guesses"` (score it as having no guesses,
#'   quietly) or `"drop"` (leave it out: the model is summed over the
#'   sequences that have rows for it).
#' @return A list of class `seamLossDataset` with two data frames (of the
#'   class of `guesses`: a data.table or a tibble in, the same out):
#'   \describe{
#'     \item{by.sequence}{one row per scored sequence and model, sequence by
#'       sequence in the order of `last.base`, and within a sequence the
#'       models sorted by the `model` columns. Columns: `sequence`, the
#'       `model` columns (of the type they have in `guesses`), then the
#'       columns of [seamLossModels()] (`n.breaks`, `n.guesses`,
#'       `false.positive`, `false.negative`, `imprecision`,
#'       `guess.unidentified`, `total`), and `missing`, `TRUE` where the pair
#'       had no row in `guesses` and was scored as having no guesses. Each
#'       row holds the same numbers as `seamLossModels()` for that sequence
#'       and model.}
#'     \item{by.model}{one row per model: the `model` columns, `n.sequences`
#'       (the number of sequences scored on it), `n.missing` (how many
#'       sequences had no row for it, scored or dropped), and the score
#'       columns of `by.sequence` summed over the sequences.}
#'   }
#'   The order of the sums is fixed, so that the same data give the same
#'   bits: a row's `imprecision` is [sum()] of its breaks' imprecisions in
#'   the order of the breaks' positions (as
#'   `sum(errorDetails(...)$imprecision)`), its `total` the library's own
#'   sum (see [seamLoss()]); each column of `by.model` adds the rows of
#'   `by.sequence` for the model in the order of the sequences in
#'   `last.base`, one double addition at a time from 0, as
#'   `Reduce("+", x, 0)` adds them. Sums of fractions in another order (say
#'   over the sequences from the last) may differ in the last bit.
#'   `print()` shows the sizes, the model with least error and how many
#'   sequences each model is best for; `summary()` returns those numbers.
#'
#'   Sequences are matched by their text, so factor and character columns
#'   and the names of a vector can be mixed; numbers are written out in full
#'   for that (so ids such as 1e15 + 1 and 1e15 + 2 stay apart, and 100000
#'   meets the name "100000"). Models are told apart by their exact values:
#'   two doubles that print alike, such as `0.1 + 0.2` and `0.3`, are two
#'   models. Malformed input stops the call with an error of class
#'   `seamLoss_error` that names the table, the row, the sequence and, for
#'   guesses, the model: a sequence without a last base, a position that is
#'   not a whole number, lies outside 1 to `last.base - 1` (class
#'   `seamLoss_position_error`, as for [seamLoss()], with the row as `index`
#'   and the fields `sequence` and `model`), or is given twice; a column
#'   that holds more than one value per row (a matrix or a data frame as a
#'   column), as every function of the package that reads a table refuses
#'   it.
#' @seealso [seamLossModels()] for one sequence, [asGuesses()] to make the
#'   guess table from a segmenter's output, [binarySegmentation()] for a
#'   simple method to try it on, [plotModelPath()] to draw `by.model`.
#' @export
#' @examples
#' p <- simulatedProfiles
#' guesses <- binarySegmentation(p$signal, max.breaks = 6)
#' scores <- seamLossDataset(p$breaks, guesses, p$last.base)
#' scores
#' head(scores$by.sequence)
#' # The model with least error over the data set:
#' scores$by.model[which.min(scores$by.model$total), ]
#'
#' # A sequence that lost its rows for a model is reported, not scored
#' # silently:
#' some <- guesses[!(guesses$sequence == "sample1.chr2" & guesses$model == 3), ]
#' s <- seamLossDataset(p$breaks, some, p$last.base, missing = "drop")
#' s$by.model[c("model", "n.sequences", "n.missing", "total")]
#'
#' # Years 1871 to 1970: a guess 8 years before the break at 1898 is 8/27 off.
#' nile <- data.frame(sequence = "Nile", first.base = 1871, last.base = 1970)
#' seamLossDataset(data.frame(sequence = "Nile", position = 1898),
#'                 data.frame(sequence = "Nile", model = 1, position = 1890),
#'                 nile)$by.sequence$imprecision
seamLossDataset <- function(breaks, guesses, last.base, model = "model",
                            missing = c("warning", "error", "no.guesses", "drop")) {
  call <- sys.call()
  # `missing` names an argument here, so the function is called as base's.
  .need_tables(c(breaks = base::missing(breaks), guesses = base::missing(guesses),
                 last.base = base::missing(last.base)), call)
  missing <- .one_of(missing, "missing", c("warning", "error", "no.guesses", "drop"), call = call)
  if (!is.character(model) || !length(model) || anyNA(model) || anyDuplicated(model))
    .abort("'model' must name one or more distinct columns of 'guesses'", call = call)
  clash <- intersect(model, c("sequence", "position", "n.sequences", "n.missing", "missing",
                              .score_columns))
  if (length(clash))
    .abort("'model' cannot use the column name %s, which the result uses",
           .quote_list(clash), call = call)
  seqs <- .dataset_tables(breaks, last.base, call, guesses, model)

  # Models: the distinct values of the model columns, sorted by them. They
  # are told apart by value, not by their printed form, so that doubles
  # such as 0.1 + 0.2 and 0.3 stay two models. Columns are read with [[ so
  # that a data.table or a tibble is read as a plain data frame would be.
  mcols <- lapply(model, function(m) guesses[[m]])
  names(mcols) <- model
  for (m in model) {
    v <- mcols[[m]]
    if (!is.atomic(v) || is.null(v) || is.raw(v) || is.complex(v))
      .abort("'guesses' column '%s' must hold numbers, text, logical values or a factor naming the models, not %s",
             m, if (is.raw(v)) "raw bytes" else if (is.complex(v)) "complex numbers"
                else paste("values of type", typeof(v)), call = call)
    if (anyNA(v))
      .abort("'guesses' column '%s' has NA in row %d", m, which(is.na(v))[1L], call = call)
  }
  # The first row of each model, by any numbering: the models are sorted by
  # their values next.
  model.id <- .combination_id(mcols, numbered = FALSE)
  first <- .first_rows(model.id, numbered = FALSE)
  # Radix order: the same order in every locale.
  if (length(first))
    first <- first[do.call(order, c(unname(lapply(mcols, `[`, first)), method = "radix"))]
  models <- lapply(mcols, function(v) { v <- v[first]; attr(v, "names") <- NULL; v })
  n.mod <- length(first)
  model.index <- integer(max(model.id, 0L))
  model.index[model.id[first]] <- seq_len(n.mod)
  model.index <- model.index[model.id]
  rm(model.id)
  model.label <- function(m) .model_label(lapply(models, `[`, m))

  n.seq <- seqs$nrow
  # Every pair is scored unless missing pairs are dropped; dropped, only the
  # pairs with rows are held, however many sequences and models there are.
  if (missing != "drop" && as.double(n.seq) * n.mod > .int_max)
    .abort("%d sequences and %d models make %.0f (sequence, model) pairs, more than the %d that one call scores; score the data set in parts, or set missing = \"drop\"",
           n.seq, n.mod, as.double(n.seq) * n.mod, .int_max, call = call)

  b <- .checked_positions(breaks, "breaks", seqs, NULL, NULL, 1L, call = call)
  g <- .checked_positions(guesses, "guesses", seqs, model.index, model.label, n.mod, call = call)
  rm(model.index)

  # Pairs with no row at all, declared or not, are missing. The scorings:
  # the pairs with rows (sorted by sequence and model), or every pair,
  # scoring r = (s - 1) * n.mod + m then scoring sequence s on model m.
  n.missing <- n.seq - tabulate(g$pair.model, n.mod)
  if (missing == "drop") {
    sc.seq <- g$pair.seq
    sc.model <- g$pair.model
    g.sc <- g$group
    sc.missing <- logical(length(sc.seq))
  } else {
    n.pairs <- n.seq * n.mod
    present <- (g$pair.seq - 1L) * n.mod + g$pair.model
    sc.missing <- rep.int(TRUE, n.pairs)
    sc.missing[present] <- FALSE
    sc.model <- rep.int(seq_len(n.mod), n.seq)
    if (length(present) < n.pairs)
      .missing_pairs(which(sc.missing), sc.model, n.mod, seqs, models, model.label, missing,
                     call)
    sc.seq <- rep(seq_len(n.seq), each = n.mod)
    g.sc <- present[g$group]
  }
  rows <- .score_engine(seqs$last.base, b$pos, b$group, g$pos, g.sc, sc.seq)
  rm(g, g.sc)

  by.sequence <- .score_frame(c(list(sequence = seqs$sequence[sc.seq]),
                                lapply(models, `[`, sc.model)), rows)
  by.sequence$missing <- sc.missing

  # Every model has a row somewhere, so it has scorings, and rowsum() gives
  # one sum per model, in model order.
  sums <- lapply(rows[.score_columns], function(v) {
    if (!length(v)) return(v)
    unname(rowsum(v, sc.model, reorder = TRUE)[, 1L])
  })
  by.model <- structure(c(models, list(n.sequences = tabulate(sc.model, n.mod),
                                       n.missing = n.missing),
                          sums),
                        class = "data.frame", row.names = .set_row_names(n.mod))
  # The sizes of the data set itself, which by.sequence does not show when
  # pairs are left out.
  .like_input(structure(list(by.sequence = by.sequence, by.model = by.model),
                       class = "seamLossDataset", n.sequences = n.seq, n.breaks = length(b$pos)),
              guesses)
}

# The first element of the positions x (NA skipped) outside 1 to the last
# base of its sequence - 1, the sequence of element i being s[i] among the
# last bases lb; NA when every one is within. No vector of every element's
# last base is held.
.first_out_of_range <- function(x, lb, s)
  .first_where(length(x), function(i) {
    v <- x[i]
    v < 1L | v >= lb[s[i]]
  })

# Whether the positions x, sorted within runs (start marks each run's
# first element), all lie within 1 to their run's last base - 1 (lb.run,
# one per run): each run's first at 1 or above, its last below lb.run.
# A position that did not fit in an integer is NA here, and fails.
.runs_within <- function(x, start, lb.run) {
  n <- length(x)
  if (!n) return(TRUE)
  first <- which(start)
  isTRUE(all(x[first] >= 1L) && all(x[c(first[-1L] - 1L, n)] < lb.run))
}

# The pairs (sequence, model) that have no row in the guesses, by their
# numbers (s - 1) * n.mod + m: an error, a warning of class
# seamLoss_missing_models with the pairs as a table, or nothing, as
# `missing` says.
.missing_pairs <- function(which.missing, pair.model, n.mod, seqs, models, model.label,
                           missing, call) {
  shown <- utils::head(which.missing, 3L)
  seq.of.pair <- (shown - 1L) %/% n.mod + 1L
  named <- paste0(sprintf("sequence '%s', %s", seqs$key[seq.of.pair],
                          vapply(pair.model[shown], model.label, "")), collapse = "; ")
  more <- if (length(which.missing) > 3L) sprintf("; and %d more", length(which.missing) - 3L) else ""
  what <- sprintf("%d (sequence, model) pair%s %s no row in 'guesses' (%s%s)",
                  length(which.missing), if (length(which.missing) == 1L) "" else "s",
                  if (length(which.missing) == 1L) "has" else "have", named, more)
  advice <- "declare a model without guesses by a row whose position is NA"
  if (missing == "error")
    .abort("%s; %s, or set missing = \"drop\" or \"no.guesses\"", what, advice, call = call)
  if (missing == "warning")
    .warn("%s: scored as having no guesses; %s, or set missing = \"drop\" to leave such pairs out or \"no.guesses\" to score them quietly",
          what, advice, class = "seamLoss_missing_models", call = call,
          fields = list(pairs = data.frame(
            sequence = seqs$sequence[(which.missing - 1L) %/% n.mod + 1L],
            lapply(models, `[`, pair.model[which.missing]),
            check.names = FALSE, stringsAsFactors = FALSE)))
}

# The sequences of a data set and its checked true breaks (sorted by
# sequence and position, with their sequences as groups), checked in the
# order seamLossDataset() checks them.
.dataset_truth <- function(breaks, last.base, call) {
  .need_tables(c(breaks = base::missing(breaks), last.base = base::missing(last.base)), call)
  seqs <- .dataset_tables(breaks, last.base, call)
  list(seqs = seqs, breaks = .checked_positions(breaks, "breaks", seqs, NULL, NULL, 1L, call))
}

# The tables of a data set, what each holds, as a missing one is asked for.
.table_roles <- c(
  breaks = "the table of true breaks (columns sequence and position)",
  guesses = "the table of guesses (columns sequence, position and the model columns)",
  last.base = "the last base of every sequence (a table or a named vector)")

# Refuses the first of the tables that the caller was not given: `absent`
# is, by table name, whether its argument is missing.
.need_tables <- function(absent, call) {
  arg <- names(absent)[absent][1L]
  if (!is.na(arg)) .abort("'%s' is missing: give %s", arg, .table_roles[[arg]], call = call)
}

# The sequences of the last-base table, after the shape of the breaks (and
# the guesses, with the model columns, when given) is checked: each a data
# frame, then each with its columns.
.dataset_tables <- function(breaks, last.base, call, guesses, model) {
  seqs <- .last_base_table(last.base, call = call)
  .check_table(breaks, "breaks", call)
  if (!missing(guesses)) .check_table(guesses, "guesses", call)
  .need_columns(breaks, "breaks", c("sequence", "position"), call = call)
  if (!missing(guesses))
    .need_columns(guesses, "guesses", c("sequence", "position", model), call = call)
  seqs
}

# The sequences of a last-base table (as .last_base_table() reads them: the
# user's last bases in `last.base`) with their first bases: `first.base` (the
# user's, integer), `offset` (first.base - 1), `shifted` (whether any
# sequence has an offset), and `last.base` replaced by the last base in
# shifted positions, which is what the scoring takes. `table` is the
# argument as the user gave it; a named vector has no first bases.
.with_first_base <- function(seqs, table, call) {
  n <- seqs$nrow
  fb <- rep.int(1L, n)
  if (is.data.frame(table) && "first.base" %in% names(table)) {
    fb <- .whole_numbers(table[["first.base"]], "'last.base' column 'first.base'", call = call)
    bad <- which(is.na(fb) | fb < 1L | fb > seqs$last.base)
    if (length(bad)) {
      i <- bad[1L]
      .abort("'last.base' column 'first.base' of sequence '%s' must be a whole number from 1 to its last base %d, not %s; it is the first base of the sequence (1 when the column is absent)",
             seqs$key[i], seqs$last.base[i], if (is.na(fb[i])) "NA" else fb[i], call = call)
    }
  }
  seqs$first.base <- fb
  seqs$offset <- fb - 1L
  seqs$shifted <- any(seqs$offset != 0L)
  if (seqs$shifted) seqs$last.base <- seqs$last.base - seqs$offset
  seqs
}

# A sequence's valid positions, as messages give them (.range_text()).
.span_text <- function(seqs, s) .range_text(seqs$first.base[s], .user_last_base(seqs, s))

# A table argument, refused unless it is a data frame.
.check_table <- function(x, arg, call) {
  if (!is.data.frame(x))
    .abort("'%s' must be a data frame, not %s", arg,
           if (is.null(x)) "NULL" else paste("a", class(x)[1L]), call = call)
  x
}

# The sequences of the data set and their last bases, from a data frame or a
# named vector.
.last_base_table <- function(last.base, call) {
  if (is.data.frame(last.base)) {
    .need_columns(last.base, "last.base", c("sequence", "last.base"), call = call)
    sequence <- last.base[["sequence"]]
    lb <- last.base[["last.base"]]
  } else if (is.numeric(last.base) && !is.object(last.base) && !is.null(names(last.base))) {
    sequence <- names(last.base)
    if (anyNA(sequence))
      .abort("'last.base' has no name (NA) for element %d: name every last base by its sequence",
             which(is.na(sequence))[1L], call = call)
    lb <- unname(last.base)
  } else {
    .abort("'last.base' must be a data frame with columns 'sequence' and 'last.base', or a numeric vector named by sequence", call = call)
  }
  key <- .sequence_key(sequence, "'last.base'", call = call)
  lb <- .whole_numbers(lb, if (is.data.frame(last.base)) "'last.base' column 'last.base'"
                                 else "'last.base'", call = call)
  bad <- which(is.na(lb) | lb < 1L)
  if (length(bad))
    .abort("'last.base' of sequence '%s' must be a whole number of 1 or more, not %s",
           key[bad[1L]], lb[bad[1L]], call = call)
  dup <- anyDuplicated(key)
  if (dup)
    .abort("'last.base' lists sequence '%s' more than once (rows %d and %d)",
           key[dup], match(key[dup], key), dup, call = call)
  if (is.factor(sequence)) sequence <- as.character(sequence)
  .with_first_base(list(sequence = sequence, key = key, last.base = lb, nrow = length(key)),
                   last.base, call)
}

# The positions of a long table, checked once, as the native code would
# check them but with the table, row, sequence and model named: every
# sequence known, whole numbers, within 1 to last.base - 1, no position
# twice for one sequence (and model). Returns the positions sorted by group
# and position, with their groups: the sequence s (no model.index), or the
# number of the (sequence, model) pair among the pairs with rows, NA
# positions included (which declare a model without guesses), sorted by
# sequence and model: pair.seq and pair.model. Nothing is held per pair that
# has no row.
.checked_positions <- function(df, arg, seqs, model.index, model.label, n.mod, call) {
  # The range is first tested on the sorted rows, where each run of a group
  # needs only its first and last position tested. Where some position is
  # out of range, or a repeat is found (which a row out of range would come
  # before), the first pass gives NULL, and the table is checked again with
  # the range tested first, row by row, to find the row to name; the first
  # pass's vectors are gone by then.
  checked <- .checked_positions_pass(df, arg, seqs, model.index, model.label, n.mod, call,
                                     ranges.first = FALSE)
  if (is.null(checked))
    checked <- .checked_positions_pass(df, arg, seqs, model.index, model.label, n.mod, call,
                                       ranges.first = TRUE)
  checked
}

# One pass of .checked_positions(): with ranges.first = FALSE it gives
# NULL where the table must be checked again with the range first.
.checked_positions_pass <- function(df, arg, seqs, model.index, model.label, n.mod, call,
                                    ranges.first) {
  # Each distinct id is written out and looked up once.
  ids <- .sequence_ids(df[["sequence"]], sprintf("'%s'", arg), call = call)
  u.key <- ids$key
  u.at <- ids$at
  s <- match(u.key, seqs$key)[u.at]
  key <- function(i) u.key[u.at[i]]
  where <- function(i) {
    w <- sprintf("sequence '%s'", key(i))
    if (!is.null(model.index)) w <- paste0(w, ", ", model.label(model.index[i]))
    w
  }
  unknown <- which(is.na(s))
  if (length(unknown))
    .abort("'%s' has %s for %s (row %d), which has no last base in 'last.base'",
           arg, arg, where(unknown[1L]), unknown[1L], call = call)
  # Every id is known now, and written as the last-base table writes it.
  seq.of <- function(i) s[i]
  key <- function(i) seqs$key[seq.of(i)]
  rm(ids, u.at)
  pos <- .whole_numbers(df[["position"]], sprintf("'%s' column 'position'", arg), call = call)
  if (is.null(model.index) && anyNA(pos)) {
    i <- which(is.na(pos))[1L]
    .abort("'%s' has position NA for %s (row %d)", arg, where(i), i, call = call)
  }
  # Checked and scored as shifted to start at 1; named as the user gave them.
  user <- pos
  pos <- .shift_in(pos, seqs, s)
  # Shifted positions (doubles, which may lie beyond an integer) have their
  # range tested row by row before they are converted, in the first pass.
  by.row <- ranges.first || is.double(pos)
  out <- if (by.row) .first_out_of_range(pos, seqs$last.base, s) else NA_integer_
  # A pair is one integer key where the pairs fit in one, else two keys.
  one.key <- as.double(seqs$nrow) * n.mod <= .int_max
  group <- if (is.null(model.index)) s
           else if (one.key) (s - 1L) * n.mod + model.index
           else list(s, model.index)
  # Each row's sequence, where the group holds it: s is then given back
  # while the rows are sorted.
  if (!is.null(model.index) && one.key) {
    rm(s)
    seq.of <- function(i) (group[i] - 1L) %/% n.mod + 1L
  }
  # The first row out of range, or else the first row of the table that
  # repeats an earlier one of its group; NA rows are skipped.
  check <- if (is.na(out)) .position_check(pos, Inf, group, first = "rows", lower = -Inf)
           else list(status = 1L, index = out)
  if (check$status && !by.row) return(NULL)
  if (check$status) {
    index <- check$index
    i <- index[length(index)]
    msg <- if (check$status == 1L)
      sprintf("'%s' has position %d for %s (row %d), outside %s",
              arg, user[i], where(i), i, .span_text(seqs, seq.of(i)))
    else sprintf("'%s' has position %d twice for %s (rows %d and %d)",
                 arg, user[i], where(i), index[1L], i)
    .abort(msg, class = "seamLoss_position_error", call = call,
           fields = list(argument = arg,
           status = check$status + if (is.null(model.index)) 2L else 0L,
           index = index, value = user[i], sequence = key(i),
           model = if (is.null(model.index)) NULL else model.label(model.index[i])))
  }
  o <- check$order
  rm(user, check)
  # The rows that declare a model without guesses, before the positions are
  # sorted (shifted positions are doubles; the scoring takes integers).
  na <- if (is.null(model.index)) integer() else which(is.na(pos))
  pos <- if (is.integer(pos)) pos[o] else as.integer(pos[o])
  if (is.null(model.index)) {
    s.o <- s[o]
    new <- .run_starts(s.o)
    if (!by.row && !.runs_within(pos, new, seqs$last.base[s.o[new]])) return(NULL)
    return(list(pos = pos, group = s.o))
  }
  if (one.key) {
    # The pairs: one per run of the sorted rows, and those of the NA rows,
    # sorted together and numbered.
    g.o <- group[o]
    rm(o)
    new <- .run_starts(g.o)
    key <- g.o[new]
    if (!by.row && !.runs_within(pos, new, seqs$last.base[(key - 1L) %/% n.mod + 1L]))
      return(NULL)
    key <- c(key, group[na])
    rm(g.o, group)
    run <- cumsum(new)
    if (length(na)) {
      po <- order(key, method = "radix")
      key <- key[po]
      first <- .run_starts(key)
      pair <- integer(length(po))
      pair[po] <- cumsum(first)
      key <- key[first]
      run <- pair[run]
    }
    key <- key - 1L
    return(list(pos = pos, group = run, pair.seq = key %/% n.mod + 1L,
                pair.model = key %% n.mod + 1L))
  }
  rm(group)
  # The pairs: one per run of the sorted rows, and those of the NA rows,
  # sorted together and numbered.
  s.o <- s[o]
  m.o <- model.index[o]
  new <- .run_starts(s.o, m.o)
  run <- which(new)
  if (!by.row && !.runs_within(pos, new, seqs$last.base[s.o[run]])) return(NULL)
  ps <- c(s.o[run], s[na])
  pm <- c(m.o[run], model.index[na])
  rm(s.o, m.o)
  po <- order(ps, pm, method = "radix")
  ps <- ps[po]
  pm <- pm[po]
  n <- length(po)
  first <- .run_starts(ps, pm)
  pair <- integer(n)
  pair[po] <- cumsum(first)
  list(pos = pos, group = pair[cumsum(new)], pair.seq = ps[first], pair.model = pm[first])
}
