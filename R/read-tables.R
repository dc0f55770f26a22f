# The reading layer: one reader per kind of input table. Each checks its
# table once, in the order the messages promise, and returns the checked,
# normalised columns; every exported function reads its tables through
# these and works on what they return, so that a table is refused (or
# taken) alike wherever it is given.
#
#   last bases  .last_base_table() (with first.base: .with_first_base())
#   positions   .checked_positions() for breaks and guesses, after
#               .dataset_tables() has checked the tables' shape and columns;
#               the true breaks with their optional annotator column,
#               .read_breaks(); the truth of a data set, .dataset_truth()
#   models      .model_names(), .read_models(), .sorted_models()
#   signals     .signal_table(), .read_signal()
#
# A further column of a table (an optional column of the breaks, say) is
# read here as one more: named in .dataset_tables(), its values checked and
# normalised row by row beside .position_sequences(), and returned with the
# sorted positions by .checked_positions_pass(), so that every function that
# takes the table gets it alike.
#
# The readers call down into utils-*.R only; the feature files call them.

# ---- the tables of a data set ----------------------------------------------

# The sequences of a data set and its checked true breaks (sorted by
# sequence and position, with their sequences as groups), checked in the
# order seamLossDataset() checks them.
.dataset_truth <- function(breaks, last.base, call) {
  .need_tables(c(breaks = base::missing(breaks), last.base = base::missing(last.base)), call)
  seqs <- .dataset_tables(breaks, last.base, call)
  b <- .read_breaks(breaks, seqs, call)
  .need_annotators(b, seqs, seq_len(seqs$nrow), call)
  list(seqs = seqs, breaks = b)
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

# ---- the true breaks, with their annotators -----------------------------------

# The true breaks of a data set, checked by .checked_positions(). Without an
# `annotator` column each sequence has one truth: `pos`, sorted by sequence
# and position, and `group`, each break's sequence. With one, a truth is a
# (sequence, annotator) pair: rows are checked within their pair (a
# position twice for one annotator is refused, the same position for two is
# not), a row with position NA declares an annotator who marked no break on
# its sequence, and `group` is each break's truth, the truths sorted by
# sequence and, within one, in the order its annotators first appear for it
# in the table. Also given: `annotated`, and with the column
# `truth.seq` and `truth.annotator` (each truth's sequence and annotator),
# `annotators` (one value per annotator, as the column holds it; a factor
# as text) and `n.truths` (each sequence's number of annotators).
.read_breaks <- function(breaks, seqs, call) {
  if (!"annotator" %in% names(breaks)) {
    b <- .checked_positions(breaks, "breaks", seqs, NULL, NULL, 1L, call)
    b$annotated <- FALSE
    return(b)
  }
  a <- breaks[["annotator"]]
  .check_column(a, "breaks", "annotator", call)
  .atomic_column(a, "'breaks'", "annotator", call = call)
  u <- .distinct_first(a)
  # Annotators told apart by value, as sequences are, and named by their
  # text.
  key <- .id_text(u$values)
  values <- u$values
  if (is.factor(values)) values <- as.character(values)
  attr(values, "names") <- NULL
  label <- function(k) sprintf("annotator '%s'", key[k])
  n.ann <- length(key)
  b <- .checked_positions(breaks, "breaks", seqs, u$at, label, n.ann, call)
  # The truths come sorted by sequence and annotator number; within a
  # sequence they are put in the order its annotators first appear for it
  # (the order their scores are added in), and the breaks with them, still
  # sorted by position within each truth (radix order is stable).
  s <- match(.sequence_key(breaks[["sequence"]], "'breaks'", call = call), seqs$key)
  first.row <- match((as.double(b$pair.seq) - 1) * n.ann + b$pair.model,
                     (as.double(s) - 1) * n.ann + u$at)
  o <- order(b$pair.seq, first.row, method = "radix")
  renumber <- integer(length(o))
  renumber[o] <- seq_along(o)
  group <- .group_of_rows(b, renumber)
  po <- order(group, method = "radix")
  list(pos = b$pos[po], group = group[po], annotated = TRUE, truth.seq = b$pair.seq[o],
       truth.annotator = b$pair.model[o], annotators = values, annotator.key = key,
       n.truths = tabulate(b$pair.seq, seqs$nrow))
}

# With an annotator column, every sequence that is scored (`scored`, by
# number) needs at least one annotator: refused otherwise, naming the first.
.need_annotators <- function(b, seqs, scored, call) {
  if (!b$annotated) return(invisible())
  none <- scored[b$n.truths[scored] == 0L]
  if (length(none))
    .abort("'breaks' has no row for sequence '%s', which is scored: with an 'annotator' column, give each of its annotators at least one row (a row with position NA for an annotator who marked no break on it)",
           seqs$key[none[1L]], class = "seamLoss_annotator_error", call = call)
}

# ---- positions: breaks and guesses --------------------------------------------

# The positions of a long table, checked once, as the native code would
# check them but with the table, row, sequence and model named: every
# sequence known, whole numbers, within 1 to last.base - 1, no position
# twice for one sequence (and model). Returns the positions sorted by group
# and position, with their groups: the sequence s (no model.index), or the
# number of the (sequence, model) pair among the pairs with rows, NA
# positions included (which declare a model without guesses), sorted by
# sequence and model: pair.seq and pair.model. Nothing is held per pair that
# has no row. Where the pairs fit in one integer key they come without
# `group`: the sorted rows fall in runs of one pair each, of lengths
# `run.len`, run r of pair `run.pair[r]`, so that the caller makes the
# vector of each row's pair (or of what it numbers the pairs as) once, with
# rep.int(); .group_of_rows() gives it either way.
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

# Each sorted row's pair of checked guesses g, numbered as `number` numbers
# the pairs (by default as they come): from the runs where
# .checked_positions() gave them, else from `group`.
.group_of_rows <- function(g, number = NULL) {
  if (is.null(g$group)) rep.int(if (is.null(number)) g$run.pair else number[g$run.pair], g$run.len)
  else if (is.null(number)) g$group else number[g$group]
}

# One pass of .checked_positions(): with ranges.first = FALSE it gives
# NULL where the table must be checked again with the range first.
.checked_positions_pass <- function(df, arg, seqs, model.index, model.label, n.mod, call,
                                    ranges.first) {
  s <- .position_sequences(df, arg, seqs, model.index, model.label, call)
  pos <- .whole_numbers(df[["position"]], sprintf("'%s' column 'position'", arg), call = call)
  if (is.null(model.index) && anyNA(pos)) {
    i <- which(is.na(pos))[1L]
    .abort("'%s' has position NA for %s (row %d)", arg,
           .position_where(seqs$key[s[i]], model.index, model.label, i), i, call = call)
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
  seq.of <- if (!is.null(model.index) && one.key) function(i) (group[i] - 1L) %/% n.mod + 1L
            else function(i) s[i]
  if (!is.null(model.index) && one.key) rm(s)
  # The first row out of range, or else the first row of the table that
  # repeats an earlier one of its group; NA rows are skipped.
  # In the first pass a group held in one vector is sorted and tested for
  # repeats here, which only tells whether there is one (the second pass
  # names it), and its runs are kept for what follows.
  n.keys <- if (is.null(model.index)) seqs$nrow else as.double(seqs$nrow) * n.mod
  check <- if (!by.row && !is.list(group)) .sorted_repeats(pos, group, n.keys)
           else if (is.na(out)) .position_check(pos, Inf, group, first = "rows", lower = -Inf)
           else list(status = 1L, index = out)
  if (check$status && !by.row) return(NULL)
  if (check$status)
    .position_failure(check, arg, user, seqs, seq.of, model.index, model.label, call)
  o <- check$order
  runs <- check$runs
  g.o <- check$g.o
  # The rows that declare a model without guesses, before the positions are
  # sorted (shifted positions are doubles; the scoring takes integers).
  na <- if (is.null(model.index) || !anyNA(pos)) integer() else which(is.na(pos))
  pos <- if (!is.null(check$x.o)) check$x.o else if (is.integer(pos)) pos[o] else as.integer(pos[o])
  rm(user, check)
  if (is.null(model.index)) {
    s.o <- if (is.null(g.o)) s[o] else g.o
    if (!by.row) {
      if (is.null(runs)) runs <- .sorted_runs(s.o, n.keys)
      if (!.runs_within_at(pos, runs$len, seqs$last.base[runs$key])) return(NULL)
    }
    return(list(pos = pos, group = s.o))
  }
  if (!one.key) {
    rm(group)
    return(.position_pairs_two_keys(pos, s, model.index, o, na, seqs, by.row))
  }
  # The pairs: one per run of the sorted rows, and those of the NA rows,
  # sorted together and numbered.
  if (is.null(runs)) runs <- .sorted_runs(group[o], n.keys)
  rm(o, g.o)
  pair.key <- runs$key
  if (!by.row && !.runs_within_at(pos, runs$len, seqs$last.base[(pair.key - 1L) %/% n.mod + 1L]))
    return(NULL)
  pair.key <- c(pair.key, group[na])
  rm(group)
  # Each run's pair, numbered from 1, then each sorted row's (the runs
  # renumbered before they are repeated, so that one vector as long as the
  # rows is made, or none where the caller takes the runs).
  run.pair <- seq_along(runs$len)
  if (length(na)) {
    po <- order(pair.key, method = "radix")
    pair.key <- pair.key[po]
    first <- .run_starts(pair.key)
    pair <- integer(length(po))
    pair[po] <- cumsum(first)
    pair.key <- pair.key[first]
    run.pair <- pair[run.pair]
  }
  pair.key <- pair.key - 1L
  list(pos = pos, pair.seq = pair.key %/% n.mod + 1L, pair.model = pair.key %% n.mod + 1L,
       run.pair = run.pair, run.len = runs$len)
}

# Each row's sequence, as its number among the last bases; a row whose
# sequence has no last base is refused.
.position_sequences <- function(df, arg, seqs, model.index, model.label, call) {
  x <- df[["sequence"]]
  s <- .match_sequence_ids(x, seqs$key, sprintf("'%s'", arg), call = call)
  # anyNA() first: which(is.na()) would make two vectors as long as the
  # table to find none.
  if (anyNA(s)) {
    i <- which(is.na(s))[1L]
    .abort("'%s' has %s for %s (row %d), which has no last base in 'last.base'",
           arg, arg, .position_where(.id_text(x[i]), model.index, model.label, i), i,
           call = call)
  }
  s
}

# Row i of a position table as messages name it: its sequence (written as
# `key`) and, for guesses, its model.
.position_where <- function(key, model.index, model.label, i) {
  w <- sprintf("sequence '%s'", key)
  if (!is.null(model.index)) w <- paste0(w, ", ", model.label(model.index[i]))
  w
}

# The error of a failed check of a position table (status 1, a row out of
# range; 2, a repeat), naming the row, its sequence (seq.of(i)) and model,
# with the position as the user gave it (user).
.position_failure <- function(check, arg, user, seqs, seq.of, model.index, model.label, call) {
  index <- check$index
  i <- index[length(index)]
  key <- seqs$key[seq.of(i)]
  where <- .position_where(key, model.index, model.label, i)
  msg <- if (check$status == 1L)
    sprintf("'%s' has position %d for %s (row %d), outside %s",
            arg, user[i], where, i, .span_text(seqs, seq.of(i)))
  else sprintf("'%s' has position %d twice for %s (rows %d and %d)",
               arg, user[i], where, index[1L], i)
  .abort(msg, class = "seamLoss_position_error", call = call,
         fields = list(argument = arg,
         status = check$status + if (is.null(model.index)) 2L else 0L,
         index = index, value = user[i], sequence = key,
         model = if (is.null(model.index)) NULL else model.label(model.index[i])))
}

# The pairs of guesses whose (sequence, model) numbers do not fit in one
# integer key: the rows sorted (o) by sequence, model and position, the NA
# rows (na) declaring pairs of their own. NULL where a run of a pair lies
# out of range and the range was not yet tested row by row.
.position_pairs_two_keys <- function(pos, s, model.index, o, na, seqs, by.row) {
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

# The first element of the positions x (NA skipped) outside 1 to the last
# base of its sequence - 1, the sequence of element i being s[i] among the
# last bases lb; NA when every one is within. No vector of every element's
# last base is held.
.first_out_of_range <- function(x, lb, s)
  .first_where(length(x), function(i) {
    v <- x[i]
    v < 1L | v >= lb[s[i]]
  })

# The first pass's sort and test for repeats of positions x grouped by one
# vector of whole numbers from 1 to n.keys: the order of the rows by group
# and position, NA positions left out (`order`, as .position_check() sorts
# them), the sorted positions (`x.o`) and groups (`g.o`, NULL where they
# were not needed), the runs of the
# groups (`runs`, .sorted_runs()), and `status` 2 where some group holds a
# position twice, else 0. Which rows repeat is left to .position_check().
# Where the runs are long, each is tested for ascending strictly, a test
# that holds no vector; short ones are compared with their neighbours.
.sorted_repeats <- function(x, group, n.keys) {
  o <- .order_known(list(group), x)
  x.o <- x[o]
  # Keys counted in a table are counted as well unsorted (the rows with NA
  # positions taken off the count), and the sorted groups are not made:
  # where neighbours are compared, the groups of the few equal positions
  # are looked up through the order.
  by.table <- .keys_by_table(n.keys, length(o))
  g.o <- if (by.table) NULL else group[o]
  runs <- if (by.table) {
    count <- tabulate(group, n.keys)
    if (length(o) < length(x)) count <- count - tabulate(group[which(is.na(x))], n.keys)
    key <- which(count > 0L)
    list(key = key, len = count[key])
  } else .sorted_runs(g.o, n.keys)
  len <- runs$len
  long.runs <- length(len) * .long_runs <= length(o)
  repeated <- if (long.runs) {
    last <- cumsum(len)
    first <- last - (len - 1L)
    long <- which(len > 1L)
    any(vapply(long, function(r) is.unsorted(x.o[first[r]:last[r]], strictly = TRUE), NA))
  } else {
    at <- .equal_to_previous(x.o)
    length(at) > 0L && (if (is.null(g.o)) any(group[o[at]] == group[o[at - 1L]])
                        else any(g.o[at] == g.o[at - 1L]))
  }
  list(status = if (repeated) 2L else 0L, order = o, x.o = x.o, g.o = g.o, runs = runs)
}

# Runs this long on average are tested one by one for repeats.
.long_runs <- 64

# The runs of equal keys of x, sorted whole numbers from 1 to n.keys: the
# key of each run (`key`, ascending) and its length (`len`). Keys of a range
# not much wider than x are counted in a table indexed by key, one pass that
# holds nothing as long as x; wider ones are compared with their neighbours.
.sorted_runs <- function(x, n.keys) {
  if (.keys_by_table(n.keys, length(x))) {
    count <- tabulate(x, n.keys)
    key <- which(count > 0L)
    return(list(key = key, len = count[key]))
  }
  start <- which(.run_starts(x))
  list(key = x[start], len = diff(c(start, length(x) + 1L)))
}

# Whether n.keys keys of n elements are counted in a table indexed by key:
# where the table is not much longer than the elements.
.keys_by_table <- function(n.keys, n) n.keys <= max(4 * n, 65536) && n.keys <= .int_max

# Whether the positions x, sorted within consecutive runs of lengths len,
# all lie within 1 to their run's last base - 1 (lb.run, one per run): each
# run's first at 1 or above, its last below lb.run. A position that did not
# fit in an integer is NA here, and fails.
.runs_within_at <- function(x, len, lb.run) {
  if (!length(x)) return(TRUE)
  last <- cumsum(len)
  first <- last - (len - 1L)
  isTRUE(all(x[first] >= 1L) && all(x[last] < lb.run))
}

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


# ---- models ------------------------------------------------------------------

# The `model` argument: the names of distinct columns, none of them a column
# of the result (`reserved`).
.model_names <- function(model, reserved, call) {
  if (!is.character(model) || !length(model) || anyNA(model) || anyDuplicated(model))
    .abort("'model' must name one or more distinct columns of 'guesses'", call = call)
  clash <- intersect(model, reserved)
  if (length(clash))
    .abort("'model' cannot use the column name %s, which the result uses",
           .quote_list(clash), call = call)
  invisible(model)
}

# The model columns of the guesses, each one of numbers, text, logical
# values or a factor. NA is a value of a model column like any other (a
# method without a parameter, in a benchmark's guesses): it labels a model,
# and sorts after every other value. Returns the columns by name, read with
# [[ so that a data.table or a tibble is read as a plain data frame would
# be; the table and its columns are checked by the caller (.need_columns()).
.read_models <- function(guesses, model, call) {
  mcols <- lapply(model, function(m) guesses[[m]])
  names(mcols) <- model
  for (m in model) {
    v <- mcols[[m]]
    if (!is.atomic(v) || is.null(v) || is.raw(v) || is.complex(v))
      .abort("'guesses' column '%s' must hold numbers, text, logical values or a factor naming the models, not %s",
             m, if (is.raw(v)) "raw bytes" else if (is.complex(v)) "complex numbers"
                else paste("values of type", typeof(v)), call = call)
  }
  mcols
}

# The models of the model columns mcols: their distinct combinations of
# values, sorted by the columns in radix order (the same order in every
# locale). Models are told apart by value, not by their printed form, so
# that doubles such as 0.1 + 0.2 and 0.3 stay two models. Returns the
# models' values (`models`, by column), their number `n`, each row's model
# (`index`) and a labeller for messages (`label`, by model number).
.sorted_models <- function(mcols) {
  one <- if (length(mcols) == 1L) .sorted_values(mcols[[1L]]) else NULL
  if (is.null(one)) return(.sorted_combinations(mcols))
  models <- list(one$values)
  names(models) <- names(mcols)
  list(models = models, n = length(one$values), index = one$index,
       label = .model_labeller(models))
}

# The same for any model columns, by their combinations of values.
.sorted_combinations <- function(mcols) {
  # The first row of each model, by any numbering: the models are sorted by
  # their values next.
  model.id <- .combination_id(mcols, numbered = FALSE)
  first <- .first_rows(model.id, numbered = FALSE)
  if (length(first))
    first <- first[do.call(order, c(unname(lapply(mcols, `[`, first)), method = "radix"))]
  models <- lapply(mcols, function(v) { v <- v[first]; attr(v, "names") <- NULL; v })
  n.mod <- length(first)
  index <- integer(max(model.id, 0L))
  index[model.id[first]] <- seq_len(n.mod)
  index <- index[model.id]
  rm(model.id)
  list(models = models, n = n.mod, index = index, label = .model_labeller(models))
}

# The models of one model column of numbers, text or logical values: its
# distinct values in radix order (`values`, the first of values that match()
# takes for one, as 0 and -0) and each row's place among them (`index`).
# Integers of a narrow range are counted in a table indexed by value, whose
# order is theirs; other values are sorted once distinct and matched. NULL
# for a column of another kind, which is numbered by combination.
.sorted_values <- function(v) {
  n <- length(v)
  if (!n || is.object(v) || !(is.integer(v) || is.double(v) || is.character(v) || is.logical(v)))
    return(NULL)
  if (is.integer(v)) {
    r <- .ends(v)
    if (!anyNA(r) && r[1L] > -.int_max && r[2L] - as.double(r[1L]) < max(4 * n, 65536)) {
      # Values from 1 are their own codes, and where every value of the
      # range is present each code is its place: no vector as long as v is
      # made for the first, one (the codes) for the second.
      bare <- is.null(attributes(v))
      plain <- r[1L] == 1L && bare
      code <- if (plain) v else v - (r[1L] - 1L)
      present <- tabulate(code, r[2L] - r[1L] + 1L) > 0L
      return(list(values = which(present) + (r[1L] - 1L),
                  index = if (bare && all(present)) code else cumsum(present)[code]))
    }
  }
  u <- sort(unique(v), method = "radix", na.last = TRUE)
  list(values = u, index = match(v, u))
}

# Model m as messages name it, from the sorted models. Made apart from
# .sorted_models() so that the labeller holds the models alone, not each
# row's model.
.model_labeller <- function(models) function(m) .model_label(lapply(models, `[`, m))

# ---- signals -----------------------------------------------------------------

# A signal table: a data frame with the columns sequence, position and
# signal, each one value per row.
.signal_table <- function(signal, call) {
  if (!is.data.frame(signal))
    .abort("'signal' must be a data frame with columns 'sequence', 'position' and 'signal'", call = call)
  .need_columns(signal, "signal", c("sequence", "position", "signal"), call = call)
  # A multivariate series (readTCPD() gives one a column 'dimension') is
  # not for the univariate methods.
  dim <- signal[["dimension"]]
  if (!is.null(dim) && length(unique(dim)) > 1L)
    .abort("'signal' has a column 'dimension' with %d dimensions (a multivariate series): this method is univariate; give it the rows of one dimension, e.g. signal[signal$dimension == 1, ]",
           length(unique(dim)), call = call)
  invisible(signal)
}

# A signal table, its shape checked (.signal_table()), read alike by every
# function that takes one: mended first
# with mend = TRUE (.mend_signal()), its signal finite numbers (no class:
# a classed column is no plain number), its positions whole numbers without
# NA. Returns the table as read (mended), the signal `y`, the positions
# `pos` and each row's sequence as text, `key`. Where the positions must lie
# is the caller's: from 1 (.signal_below()), or within a last-base table.
.read_signal <- function(signal, mend, call) {
  if (mend) signal <- .mend_signal(signal, call)
  y <- signal[["signal"]]
  .signal_values(y, "signal", call)
  # Every method sees the same data points: none of them is left to drop
  # what another fails on.
  .finite_signal(y, call)
  pos <- .whole_numbers(signal[["position"]], "'signal' column 'position'", call = call)
  if (anyNA(pos))
    .abort("'signal' column 'position' has NA in row %d", which(is.na(pos))[1L], call = call)
  key <- .sequence_key(signal[["sequence"]], "'signal'", call = call)
  list(table = signal, y = y, pos = pos, key = key)
}

# A signal column: plain numbers (a classed or non-numeric column refused),
# of the table `arg`.
.signal_values <- function(y, arg, call) {
  if (!is.numeric(y) || is.object(y))
    .abort("'%s' column 'signal' must be finite numbers without NA, not %s", arg, .describe(y),
           call = call)
  invisible(y)
}
