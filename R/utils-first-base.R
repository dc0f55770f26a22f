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

# The user's last base of sequences s (the data-set reader's messages and
# the runner's signal check both use it).
.user_last_base <- function(seqs, s) seqs$last.base[s] + seqs$offset[s]

# Positions of sequences s (one per position) shifted in: as doubles, so that
# a position far outside its sequence stays far outside and never wraps;
# the positions themselves when no sequence is shifted. Only the data-set
# reader shifts positions in today; it stays here as one half of the rule,
# beside .shift_out_frame(), so that both directions read alike.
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
    cond <- .position_condition(x[[arg]], arg, last.base, call, lower = first.base)
    if (!is.null(cond)) stop(cond)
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
