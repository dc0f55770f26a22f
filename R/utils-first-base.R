# Sequences that do not start at base 1: years 1871 to 1970, a window of a
# genome from base 5,000,001. The last-base table may carry a column
# first.base (1 where it is absent). Such a sequence is scored as its
# positions shifted to start at 1: position p becomes p - (first.base - 1),
# the last base last.base - (first.base - 1). Everything the user sees (the
# positions of tables, messages, plots) stays in the user's coordinates:
# positions are shifted in where they are read and out where they are shown,
# and nothing else of the scoring knows of it.
#
# Only the first region of a sequence depends on where it starts: it reaches
# from first.base (rather than from 1) to halfway to the second break, so a
# guess below the first break has its distance taken relative to
# break - first.base. Distances above a break and every count stay as they
# are.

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

# The user's last base of sequences s.
.user_last_base <- function(seqs, s) seqs$last.base[s] + seqs$offset[s]

# Positions of sequences s (one per position) shifted in: as doubles, so that
# a position far outside its sequence stays far outside and never wraps;
# the positions themselves when no sequence is shifted.
.shift_in <- function(pos, seqs, s) {
  if (!isTRUE(seqs$shifted)) return(pos)
  pos - as.double(seqs$offset[s])
}

# The valid positions of a sequence, as messages give them:
# "1 to 99 (last.base 100)", or "1871 to 1969 (first.base 1871, last.base
# 1970)" for one that starts elsewhere.
.range_text <- function(first.base, last.base) {
  if (first.base == 1L) sprintf("1 to %d (last.base %d)", last.base - 1L, last.base)
  else sprintf("%d to %d (first.base %d, last.base %d)", first.base, last.base - 1L,
               first.base, last.base)
}

.span_text <- function(seqs, s) .range_text(seqs$first.base[s], .user_last_base(seqs, s))

# ---- one sequence: breakDetails(), guessDetails(), plotSequence() -----------

# The first base of one sequence, checked against its last base.
.as_first_base <- function(first.base, last.base, call) {
  .check_whole_number(first.base, "first.base", call, min = 1)
  first.base <- as.integer(first.base)
  if (first.base > last.base)
    .abort("'first.base' (%d) must not exceed 'last.base' (%d): the sequence runs from its first base to its last",
           first.base, last.base, call = call)
  first.base
}

# The breaks, guesses and last base of one sequence that starts at
# first.base, checked in the user's coordinates (the guesses first, as the
# scoring checks them, with the errors of seamLoss() but the range from
# first.base) and shifted in. With first.base = 1 the arguments come back as
# they were, for the scoring to check.
.shift_one <- function(breaks, guess, last.base, first.base, call) {
  last.base <- .as_last_base(last.base, call)
  first.base <- .as_first_base(first.base, last.base, call)
  if (first.base == 1L)
    return(list(breaks = breaks, guess = guess, last.base = last.base, offset = 0L))
  x <- list(guess = .as_positions(guess, "guess", call), breaks = .as_positions(breaks, "breaks", call))
  for (arg in c("guess", "breaks")) {
    check <- .position_check(x[[arg]], last.base, lower = first.base)
    if (!check$status) next
    what <- if (arg == "guess") "guess" else "break"
    index <- unname(check$index)
    value <- unname(check$value)
    msg <- if (check$status == 1L)
      sprintf("%s out of range: %s[%d] is %d; positions lie from first.base = %d to last.base - 1 = %d",
              what, arg, index, value, first.base, last.base - 1L)
    else sprintf("duplicate %s: %s[%d] and %s[%d] are both %d; give each position once",
                 what, arg, index[1L], arg, index[2L], value)
    .abort(msg, class = "seamLoss_position_error", call = call,
           fields = list(argument = arg, status = check$status + if (arg == "guess") 0L else 2L,
                         index = index, value = value))
  }
  offset <- first.base - 1L
  shift <- function(v) { v[] <- v - offset; v }
  list(breaks = shift(x$breaks), guess = shift(x$guess), last.base = last.base - offset,
       offset = offset)
}

# The position columns of a details frame shifted back out.
.shift_out_frame <- function(d, columns, offset) {
  if (offset) for (j in intersect(columns, names(d))) d[[j]] <- d[[j]] + offset
  d
}
