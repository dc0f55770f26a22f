# The batch scoring behind seamLossModels() and seamLossDataset(): many
# scorings (a sequence's breaks against one model's guesses), all checked
# beforehand, scored in one pass.
#
# Inputs, all already checked (whole numbers in range, no position twice
# within a sequence's breaks or a scoring's guesses):
#   last.base  integer, one per sequence
#   b.pos      integer break positions, sorted by sequence and position;
#   b.seq      the sequence of each (non-decreasing)
#   g.pos      integer guess positions, sorted by scoring and position;
#   g.sc       the scoring of each (non-decreasing)
#   sc.seq     the sequence of each scoring
# Returns the columns of a score table, one element per scoring. Many
# guesses are scored in chunks of scorings (.score_engine_in_chunks()), each
# with in.one = TRUE, all at once.
# The components come from vectorised R that repeats the native matching
# exactly: the same regions, the same one division per guess, counts that
# are whole numbers. The total of each scoring is added up from them in the
# library's fixed order, one IEEE addition at a time, and a sample of the
# totals is compared with the .C entry on the sorted positions (which need
# no further check there): the batch results must equal seamLoss() to the
# last bit.
.score_engine <- function(last.base, b.pos, b.seq, g.pos, g.sc, sc.seq, in.one = FALSE) {
  n.seq <- length(last.base)
  n.sc <- length(sc.seq)
  if (!in.one && length(g.pos) > .chunk_guesses && n.sc > 1L)
    return(.score_engine_in_chunks(last.base, b.pos, b.seq, g.pos, g.sc, sc.seq))
  nb.of.seq <- tabulate(b.seq, n.seq)
  n.breaks <- nb.of.seq[sc.seq]
  n.guesses <- tabulate(g.sc, n.sc)
  # Scorings of many breaks and about as many guesses take their
  # components from the .Call entry one by one, which costs less than
  # matching their guesses here.
  alone <- n.breaks > .steps_max & n.breaks <= 4 * n.guesses
  if (any(alone))
    return(.score_engine_alone(last.base, b.pos, b.seq, g.pos, g.sc, sc.seq, alone, in.one,
                              nb.of.seq, n.guesses))

  reg <- .engine_regions(last.base, b.pos, b.seq)
  g.seq <- sc.seq[g.sc]
  span <- max(c(as.double(last.base), 1))
  if (n.seq * span > 2^52) {
    # Beyond what doubles hold exactly on one axis: score the sequences in
    # parts that fit.
    return(.score_engine_in_parts(last.base, b.pos, b.seq, g.pos, g.sc, sc.seq,
                                  floor(2^52 / span)))
  }
  m <- .engine_match(g.pos, g.seq, b.seq, reg$left, span, nb.of.seq)
  cells <- .engine_cells(m$mi, m$mj, g.sc, g.seq, nb.of.seq, n.breaks, n.seq, n.sc, sc.seq)
  nearest <- .engine_nearest(m$mi, m$mj, cells$run, cells$count, g.pos, b.pos, reg)
  parts <- .engine_components(cells$m.sc, cells$hit.sc, nearest, n.breaks, n.sc)
  # Not ifelse(), which gives a logical vector where there are no scorings.
  unidentified <- as.double(n.guesses)
  unidentified[n.breaks != 0L] <- 0
  by.steps <- n.breaks > 0L & n.breaks <= .steps_max
  many <- n.breaks > .steps_max
  total <- .engine_step_totals(unidentified, by.steps, n.breaks, cells, nearest, n.sc)
  total <- .engine_long_totals(total, many, n.breaks, cells, nearest, n.sc)
  total <- .engine_confirmed_totals(total, by.steps, many, last.base, b.pos, g.pos, sc.seq,
                                    nb.of.seq, n.guesses)

  list(n.breaks = n.breaks, n.guesses = n.guesses, false.positive = parts$false.positive,
       false.negative = parts$false.negative, imprecision = parts$imprecision,
       guess.unidentified = unidentified,
       total = total)
}

# The steps of .score_engine(), in the order it takes them. Each takes the
# checked inputs it needs (named as there) and what the steps before gave.

# Regions, as the native code lays them out: a break's region ends halfway
# to the next one (the sum in double is exact for 32-bit positions), the
# last ends at last.base - 1; each starts after the one before, or at 1.
# Gives, one element per break, `b` (its position as a double) and the
# region's `left` and `right` ends.
.engine_regions <- function(last.base, b.pos, b.seq) {
  nb <- length(b.pos)
  last.of.seq <- if (nb) c(b.seq[-1L] != b.seq[-nb], TRUE) else logical()
  first.of.seq <- if (nb) c(TRUE, b.seq[-1L] != b.seq[-nb]) else logical()
  b <- as.double(b.pos)
  right <- (b + c(b[-1L], 0)) %/% 2
  right[last.of.seq] <- last.base[b.seq[last.of.seq]] - 1
  left <- if (nb) c(1, right[-nb] + 1) else double()
  left[first.of.seq] <- 1
  list(b = b, left = left, right = right)
}

# Each guess's break: the last region of its sequence starting at or below
# it. Sequences are laid end to end on one axis of span max(last.base)
# (g.seq is each guess's sequence, left the regions' starts), so that one
# findInterval() serves them all. The guesses of a sequence with breaks are
# the matched ones: a checked position lies from 1 to below its last base,
# which is at most the span, so it lands in a region of its own sequence,
# whose first region starts at 1. The guesses of a sequence without breaks
# are unidentified. Gives `mi`, the matched guesses, and `mj`, the break of
# each.
.engine_match <- function(g.pos, g.seq, b.seq, left, span, nb.of.seq) {
  has.breaks <- nb.of.seq > 0L
  axis <- (b.seq - 1) * span + left
  if (all(has.breaks)) {
    mi <- seq_along(g.pos)
    mj <- findInterval((g.seq - 1) * span + g.pos, axis)
  } else {
    mi <- which(has.breaks[g.seq])
    mj <- findInterval((g.seq[mi] - 1) * span + g.pos[mi], axis)
  }
  list(mi = mi, mj = mj)
}

# A cell is a scoring and one break of its sequence: cell = the first cell
# of the scoring + the break's place in its sequence, numbered as doubles
# (scorings times breaks may pass 2^31). Only the cells that guesses hit
# are held: a scoring's other breaks are its false negatives. Takes the
# matched guesses (mi, mj) and gives, per matched guess, `m.sc` (its
# scoring); per hit cell, `run` (its first guess among the matched),
# `hit.sc` (its scoring), `hit` (its number) and `count` (its guesses); and
# `cell.start` per scoring.
.engine_cells <- function(mi, mj, g.sc, g.seq, nb.of.seq, n.breaks, n.seq, n.sc, sc.seq) {
  first.break <- cumsum(c(1, nb.of.seq))[seq_len(n.seq)]
  cell.start <- cumsum(c(1, n.breaks))[seq_len(n.sc)]
  # The guesses come sorted by scoring and position, so each scoring's
  # matched guesses reach its breaks in ascending order: the guesses of a
  # cell are one run, and the runs come in ascending cell order, without a
  # sort.
  m.sc <- g.sc[mi]
  k <- length(mi)
  n.cells <- sum(as.double(n.breaks))
  if (.keys_by_table(n.cells, k)) {
    # Cells not many more than the guesses: each matched guess's cell (the
    # scoring's first cell less its sequence's first break, plus its
    # break), and the runs counted in a table indexed by cell, in one pass.
    off <- as.integer(cell.start - first.break[sc.seq])
    count <- tabulate(off[m.sc] + mj, n.cells)
    hit <- which(count > 0L)
    count <- count[hit]
    run <- cumsum(count) - (count - 1L)
    return(list(m.sc = m.sc, run = run, hit.sc = m.sc[run], hit = hit, count = count,
                cell.start = cell.start))
  }
  start <- .run_starts(m.sc, mj)
  run <- which(start)
  hit.sc <- m.sc[run]
  hit <- cell.start[hit.sc] + (mj[run] - first.break[g.seq[mi[run]]])
  count <- diff(c(run, k + 1L))
  list(m.sc = m.sc, run = run, hit.sc = hit.sc, hit = hit, count = count,
       cell.start = cell.start)
}

# Along a run the positions ascend, so the relative distance from the
# break falls to it and rises past it: the nearest guess is the last at or
# below the break or the first above it. Their distances come from the
# same division as the native code's, so that the smaller of the two is the
# cell's imprecision to the last bit. The guesses at or below the break are
# the first of their run, so the two are found from how many of each run's
# guesses lie at or below it: a count per run, from one running count over
# the matched guesses. Takes the matched guesses (mi, mj), each run's first
# (run, among the matched) and its guesses (count), and the regions (reg);
# gives the imprecision of each hit cell.
.engine_nearest <- function(mi, mj, run, count, g.pos, b.pos, reg) {
  n.run <- length(run)
  nearest <- rep.int(Inf, n.run)
  k <- length(mi)
  if (k) {
    b <- reg$b
    G <- g.pos[mi]
    at.or.below <- cumsum(G <= b.pos[mj])
    last <- run + (count - 1L)
    n.le <- at.or.below[last] - c(0L, at.or.below[last[-n.run]])
    # The last at or below the break, in the runs that have one.
    r <- which(n.le > 0L)
    at <- run[r] + (n.le[r] - 1L)
    at.j <- mj[at]
    Ga <- as.double(G[at])
    Ba <- b[at.j]
    d <- double(length(at))
    bl <- which(Ga < Ba)
    d[bl] <- (Ba[bl] - Ga[bl]) / (Ba[bl] - reg$left[at.j[bl]])
    nearest[r] <- d
    # The first above it, in the runs that have one.
    r <- which(n.le < count)
    at <- run[r] + n.le[r]
    at.j <- mj[at]
    Ga <- as.double(G[at])
    Ba <- b[at.j]
    d <- (Ga - Ba) / (reg$right[at.j] - Ba)
    nearest[r] <- pmin(nearest[r], d)
  }
  nearest
}

# Whole numbers: each matched guess beyond the first of its cell is a false
# positive, each break whose cell no guess hit a false negative. The
# imprecisions are summed per scoring as sum() adds them, the same as
# sum(errorDetails(...)$imprecision): the terms of the other breaks are 0,
# which changes no sum, and a sum of one term is that term exactly. Takes
# the scoring of each matched guess (m.sc) and of each hit cell (hit.sc)
# with the cell's imprecision (nearest); gives the three columns.
.engine_components <- function(m.sc, hit.sc, nearest, n.breaks, n.sc) {
  n.hit <- tabulate(hit.sc, n.sc)
  false.positive <- as.double(tabulate(m.sc, n.sc) - n.hit)
  false.negative <- as.double(n.breaks - n.hit)
  nonzero <- nearest != 0
  imprecision <- double(n.sc)
  imprecision[hit.sc[nonzero]] <- nearest[nonzero]
  several <- tabulate(hit.sc[nonzero], n.sc) > 1L
  if (any(several)) {
    keep <- several[hit.sc] & nonzero
    imprecision[several] <- .sums_by_run(nearest[keep], hit.sc[keep], n.sc)[several]
  }
  list(false.positive = false.positive, false.negative = false.negative,
       imprecision = imprecision)
}

# The totals. The library adds, break by break in ascending order,
# (false positive + false negative) + imprecision, one IEEE double
# addition at a time, then each guess's flag (0 when there are breaks, so
# the sum of n guesses' 1s without). R's double arithmetic is the same
# IEEE arithmetic, so the same additions made here, for all scorings at
# once break by break, give the same bits; scorings with many breaks,
# which would take as many steps, are added up one at a time instead (see
# .engine_long_totals()). Only these scorings' cells are laid out in full,
# at most .steps_max each. Takes the unidentified flags' sums (the
# totals of the scorings without breaks), the scorings added up here
# (by.steps), the hit cells (cells, from .engine_cells()) and their
# imprecisions (nearest); gives the totals, those of the scorings with many
# breaks still to come.
.engine_step_totals <- function(unidentified, by.steps, n.breaks, cells, nearest, n.sc) {
  total <- unidentified
  steps <- min(max(c(0L, n.breaks[by.steps])), .steps_max)
  if (steps) {
    # The scorings added up here by decreasing number of breaks: step k
    # adds the k-th term of each of the first n.active[k]. Their terms are
    # laid out by step and then rank, slot(k, r) = block[k] + r, so that
    # each step reads one stretch of memory.
    sc <- which(by.steps)
    sc <- sc[order(n.breaks[sc], decreasing = TRUE, method = "radix")]
    n.active <- rev(cumsum(rev(tabulate(n.breaks[sc], steps))))
    block <- cumsum(c(0, n.active))
    rank <- integer(n.sc)
    rank[sc] <- seq_along(sc)
    # A break without a guess adds (0 + 1) + 0; a hit one (count - 1 + 0) +
    # its imprecision.
    term <- rep(1, block[steps + 1L])
    h <- which(by.steps[cells$hit.sc])
    hit.sc <- cells$hit.sc[h]
    k <- cells$hit[h] - cells$cell.start[hit.sc] + 1
    term[block[k] + rank[hit.sc]] <- ((cells$count[h] - 1) + 0) + nearest[h]
    acc <- total[sc]
    for (k in seq_len(steps)) {
      # Compact sequences: `[` reads them without a vector of indices.
      a <- seq_len(n.active[k])
      acc[a] <- acc[a] + term[seq.int(block[k] + 1, length.out = n.active[k])]
    }
    total[sc] <- acc
  }
  total
}

# The totals of the scorings with many breaks (`many`): each one's breaks'
# terms laid out in break order, 1 for a break no guess hit and
# (count - 1) + imprecision for a hit one, then added one by one
# (.sequential_sums()), in batches of .term_batches(). The hit cells come
# in ascending cell order, so a scoring's are one run of them.
.engine_long_totals <- function(total, many, n.breaks, cells, nearest, n.sc) {
  if (!any(many)) return(total)
  hit.before <- cumsum(c(0L, tabulate(cells$hit.sc, n.sc)))
  rows <- which(many)
  for (batch in .term_batches(n.breaks[rows])) {
    r.of <- rows[batch]
    total[r.of] <- .sequential_sums(lapply(r.of, function(r) {
      at <- seq.int(hit.before[r] + 1L, length.out = hit.before[r + 1L] - hit.before[r])
      term <- rep.int(1, n.breaks[r])
      term[cells$hit[at] - cells$cell.start[r] + 1] <- (cells$count[at] - 1) + nearest[at]
      term
    }))
  }
  total
}

# The sum of each vector of a list as the library forms its totals: one
# IEEE double addition at a time, from 0, in order. sum(), colSums() and
# cumsum() accumulate in long double and may round differently; rowsum()
# adds each row into its group's sum in plain double, one row after
# another, so the vectors of one length, laid side by side as the columns
# of a matrix and summed as one group of rows, come out as a loop of R's
# `+` would add each, in one pass in C.
.sequential_sums <- function(x) {
  len <- lengths(x)
  out <- double(length(x))
  for (l in unique(len[len > 0L])) {
    of <- which(len == l)
    m <- unlist(x[of], use.names = FALSE)
    dim(m) <- c(l, length(of))
    out[of] <- rowsum(m, rep.int(1L, l), reorder = FALSE)[1L, ]
  }
  out
}

# Consecutive batches of the scorings whose terms number `len`, as lists
# of their places 1..length(len), each batch about .block_size terms: the
# terms of a batch are held at once, a few MB however many scorings there
# are.
.term_batches <- function(len) {
  if (!length(len)) return(list())
  batch <- cumsum(as.double(len)) %/% .block_size
  .split_by(seq_along(len), match(batch, unique(batch)), length(unique(batch)))
}

# The totals added up here, checked: a sample of those added up step by
# step (by.steps) and of those added up one scoring at a time (many) is
# compared with the .C entry, and on any difference (R's arithmetic not
# IEEE double on some platform) every one of that kind is taken from the
# entry. Gives every total.
.engine_confirmed_totals <- function(total, by.steps, many, last.base, b.pos, g.pos, sc.seq,
                                     nb.of.seq, n.guesses) {
  native <- .native_total_of(.scoring_slices(b.pos, g.pos, sc.seq, nb.of.seq, n.guesses),
                             last.base, sc.seq, nb.of.seq, n.guesses)
  total <- .confirm_totals(total, which(by.steps), native)
  total <- .confirm_totals(total, which(many), native, .long_sample(which(many)))
  if (any(total < 0))   # not reachable while the checks above hold
    .abort("the native scoring refused a checked scoring: status %s", -min(total))
  total
}

# A scoring's positions: slices of the two lists, which are grouped, the
# breaks by sequence and the guesses by scoring. breaks(r) and guesses(r)
# give scoring r's.
.scoring_slices <- function(b.pos, g.pos, sc.seq, nb.of.seq, n.guesses) {
  b.before <- cumsum(c(0, nb.of.seq))
  g.before <- cumsum(c(0, n.guesses))
  # seq.int() gives a compact sequence, which `[` reads without a vector of
  # indices.
  list(breaks = function(r) {
         s <- sc.seq[r]
         b.pos[seq.int(b.before[s] + 1, length.out = nb.of.seq[s])]
       },
       guesses = function(r) g.pos[seq.int(g.before[r] + 1, length.out = n.guesses[r])])
}

# A function of r that gives scoring r's total from the .C entry, on the
# positions of .scoring_slices() (slice).
.native_total_of <- function(slice, last.base, sc.seq, nb.of.seq, n.guesses) {
  function(r) {
    s <- sc.seq[r]
    .C(.seamLoss_entry, slice$breaks(r), nb.of.seq[s], slice$guesses(r), n.guesses[r],
       last.base[s], 0)[[6L]]
  }
}

# A sample of the totals added up here (rows), compared with the .C entry
# (native(r) gives scoring r's); on any difference every one of them is
# taken from the entry. The sample is `size` rows spread evenly.
.confirm_totals <- function(total, rows, native, size = 8L) {
  sample <- rows[unique(round(seq(1, length(rows), length.out = min(length(rows), size))))]
  if (!identical(vapply(sample, native, 0), total[sample]))
    for (r in rows) total[r] <- native(r)
  total
}

# The sample for scorings of many breaks, each of which costs the entry
# about as much to score again as it cost here: one in 64 of them, at least
# 2 (the first and the last) and at most 8. A platform whose arithmetic
# rounds otherwise shows in the long sums of any one of them.
.long_sample <- function(rows) min(8L, max(2L, length(rows) %/% 64L))

# Scorings with at most this many breaks have their totals added up one
# break at a time for all of them at once; more breaks than this would take
# more steps than adding up each such scoring on its own.
.steps_max <- 64L

# The same, over parts of the sequences whose axis fits in a double.
.score_engine_in_parts <- function(last.base, b.pos, b.seq, g.pos, g.sc, sc.seq, per.part) {
  part.of.seq <- (seq_along(last.base) - 1L) %/% per.part + 1L
  res <- NULL
  for (p in seq_len(max(part.of.seq))) {
    seqs <- which(part.of.seq == p)
    sc <- which(part.of.seq[sc.seq] == p)
    bk <- part.of.seq[b.seq] == p
    gk <- part.of.seq[sc.seq[g.sc]] == p
    part <- .score_engine(last.base[seqs], b.pos[bk], match(b.seq[bk], seqs),
                          g.pos[gk], match(g.sc[gk], sc), match(sc.seq[sc], seqs))
    if (is.null(res)) res <- lapply(part, function(v) vector(typeof(v), length(sc.seq)))
    for (col in names(part)) res[[col]][sc] <- part[[col]]
  }
  res
}

# The scorings marked `alone` scored one by one through the .Call entry
# (the components of errorDetails() summed as sum() adds them, the total
# added up from them as the library adds them), the others by
# .score_engine(), which gives the breaks of each sequence (nb.of.seq) and
# the guesses of each scoring (n.guesses) as it counted them.
.score_engine_alone <- function(last.base, b.pos, b.seq, g.pos, g.sc, sc.seq, alone, in.one,
                                nb.of.seq, n.guesses) {
  n.sc <- length(sc.seq)
  rest <- which(!alone)
  if (length(rest)) {
    keep <- !alone[g.sc]
    renumber <- integer(n.sc)
    renumber[rest] <- seq_along(rest)
    part <- .score_engine(last.base, b.pos, b.seq, g.pos[keep], renumber[g.sc[keep]], sc.seq[rest],
                          in.one)
    out <- lapply(part, function(v) {
      x <- vector(typeof(v), n.sc)
      x[rest] <- v
      x
    })
  } else {
    # Every scoring is scored here: no regions to lay out for the others.
    out <- list(n.breaks = integer(n.sc), n.guesses = integer(n.sc), false.positive = double(n.sc),
                false.negative = double(n.sc), imprecision = double(n.sc),
                guess.unidentified = double(n.sc), total = double(n.sc))
  }
  details <- .errorDetails_entry
  slice <- .scoring_slices(b.pos, g.pos, sc.seq, nb.of.seq, n.guesses)
  native <- .native_total_of(slice, last.base, sc.seq, nb.of.seq, n.guesses)
  # The scorings of one sequence come one after another: its breaks are
  # sliced once for all of them. Each scoring's breaks' terms are added up
  # by batches (.term_batches(), .sequential_sums()).
  s.breaks <- 0L
  a <- which(alone)
  fp <- fn <- imp <- gu <- total <- double(length(a))
  for (batch in .term_batches(nb.of.seq[sc.seq[a]])) {
    terms <- vector("list", length(batch))
    for (j in seq_along(batch)) {
      i <- batch[j]
      r <- a[i]
      s <- sc.seq[r]
      if (s != s.breaks) {
        breaks <- slice$breaks(r)
        s.breaks <- s
      }
      d <- .Call(details, breaks, slice$guesses(r), last.base[s])
      fp[i] <- sum(d[[3L]])
      fn[i] <- sum(d[[4L]])
      imp[i] <- sum(d[[5L]])
      gu[i] <- sum(d[[6L]])
      # The library adds each break's (false positive + false negative) +
      # imprecision, then the guesses' flags, which are all 0 where there
      # are breaks and every guess is checked in range; were one not (their
      # sum, of 0s and 1s, above 0), the entry gives the total.
      if (gu[i] == 0) terms[[j]] <- (d[[3L]] + d[[4L]]) + d[[5L]]
    }
    total[batch] <- .sequential_sums(terms)
    for (i in batch[gu[batch] != 0]) total[i] <- native(a[i])
  }
  out$n.breaks[a] <- nb.of.seq[sc.seq[a]]
  out$n.guesses[a] <- n.guesses[a]
  out$false.positive[a] <- fp
  out$false.negative[a] <- fn
  out$imprecision[a] <- imp
  out$guess.unidentified[a] <- gu
  out$total[a] <- total
  out$total <- .confirm_totals(out$total, a, native, .long_sample(a))
  if (any(out$total < 0))   # not reachable while the checks hold
    .abort("the native scoring refused a checked scoring: status %s", -min(out$total))
  out
}

# Scorings are scored in chunks of about this many guesses: every step
# below holds a few vectors as long as the guesses, and vectors of this size
# are taken from and given back to the memory R already has, where vectors
# of tens of millions of elements would each be mapped fresh from the system
# (and their pages faulted in one by one), which costs more than the
# scoring itself and holds many times the input at once. Scorings of more
# guesses than this are chunked.
.chunk_guesses <- 1048576L

# The guesses of a chunk where n guesses are chunked: a twelfth of them,
# from a quarter of .chunk_guesses to all of it. A chunk's vectors then hold
# little beside the guesses themselves at a few million guesses too, where
# a chunk of a million (a third of 3 million) set the peak of the whole
# call; the scoring takes as long (the calls are few beside the work of a
# chunk), and scorings of up to .chunk_guesses guesses are not chunked.
.chunk_size <- function(n) min(.chunk_guesses, max(1L, .chunk_guesses %/% 4L, n %/% 12L))

# The scorings in consecutive runs of about .chunk_size() guesses each,
# each run scored on its own: a scoring's result does not depend on the
# others. When the scorings come by sequence (sc.seq non-decreasing, as the
# data-set scoring gives them), each run takes only its sequences' breaks.
.score_engine_in_chunks <- function(last.base, b.pos, b.seq, g.pos, g.sc, sc.seq) {
  n.sc <- length(sc.seq)
  g.before <- c(0L, cumsum(tabulate(g.sc, n.sc)))
  chunk <- g.before[-1L] %/% .chunk_size(length(g.pos))
  ends <- c(which(chunk[-1L] != chunk[-n.sc]), n.sc)
  starts <- c(1L, ends[-length(ends)] + 1L)
  by.seq <- !is.unsorted(sc.seq)
  b.before <- c(0L, cumsum(tabulate(b.seq, length(last.base))))
  parts <- vector("list", length(ends))
  for (p in seq_along(ends)) {
    sc <- starts[p]:ends[p]
    g <- seq.int(g.before[starts[p]] + 1L, length.out = g.before[ends[p] + 1L] - g.before[starts[p]])
    if (by.seq) {
      s0 <- sc.seq[starts[p]] - 1L
      s1 <- sc.seq[ends[p]]
      b <- seq.int(b.before[s0 + 1L] + 1L, length.out = b.before[s1 + 1L] - b.before[s0 + 1L])
      parts[[p]] <- .score_engine(last.base[(s0 + 1L):s1], b.pos[b], b.seq[b] - s0,
                                  g.pos[g], g.sc[g] - (starts[p] - 1L), sc.seq[sc] - s0, TRUE)
    } else {
      parts[[p]] <- .score_engine(last.base, b.pos, b.seq, g.pos[g], g.sc[g] - (starts[p] - 1L),
                                  sc.seq[sc], TRUE)
    }
  }
  out <- lapply(names(parts[[1L]]), function(col) unlist(lapply(parts, `[[`, col), use.names = FALSE))
  names(out) <- names(parts[[1L]])
  out
}

# Binds the key columns (a list of equal-length vectors) to the score
# columns of .score_engine(). The frame is put together directly: data.frame()
# and its methods would cost more than the scoring of a short path.
.score_frame <- function(keys, rows) {
  structure(c(keys, rows[.score_columns]), class = "data.frame",
            row.names = .set_row_names(length(rows$total)))
}

# The sum of each group of x, groups numbered 1..n in g (non-decreasing, so
# each group one run), as sum() adds each group's elements in turn; 0 for a
# group without elements. Groups of the same size are added together as the
# columns of one matrix: colSums() adds a column as sum() adds a vector, from
# 0 in long double one element at a time, so that the bits are the same for
# a fraction of the calls.
.sums_by_run <- function(x, g, n) {
  len <- tabulate(g, n)
  first <- cumsum(c(1L, len))[seq_len(n)]
  out <- double(n)
  for (l in unique(len[len > 0L])) {
    of <- which(len == l)
    at <- rep(first[of], each = l) + rep.int(seq_len(l) - 1L, length(of))
    out[of] <- colSums(matrix(x[at], nrow = l))
  }
  out
}

# The scorings of a data set against its true breaks `b` (.read_breaks()),
# with the engine's inputs for the scorings (g.pos, g.sc, sc.seq). Without
# annotators a sequence is one truth, and `rows` are the engine's. With
# them, each scoring is scored against every truth of its sequence
# (`by.annotator`, one row per annotator's scoring: scoring `ann.sc`, truth
# `ann.truth`, the scorings in order and within one its truths in the order
# of its annotators), and `rows` holds each scoring's mean over them.
.score_truths <- function(last.base, b, g.pos, g.sc, sc.seq) {
  if (!b$annotated) return(list(rows = .score_engine(last.base, b$pos, b$group, g.pos, g.sc, sc.seq)))
  n.sc <- length(sc.seq)
  k <- b$n.truths[sc.seq]
  first.truth <- cumsum(c(1L, b$n.truths))[sc.seq]
  ann.sc <- rep.int(seq_len(n.sc), k)
  within <- sequence(k)
  ann.truth <- first.truth[ann.sc] + within - 1L
  # Each scoring's guesses, once per truth it is scored against; they stay
  # sorted by scoring and position.
  ng <- tabulate(g.sc, n.sc)
  g.before <- cumsum(c(0L, ng))[seq_len(n.sc)]
  ng.a <- ng[ann.sc]
  take <- rep.int(g.before[ann.sc], ng.a) + sequence(ng.a)
  rows <- .score_engine(last.base[b$truth.seq], b$pos, b$group, g.pos[take],
                        rep.int(seq_along(ann.sc), ng.a), ann.truth)
  list(rows = .annotator_means(rows, ann.sc, within, k), by.annotator = rows, ann.sc = ann.sc,
       ann.truth = ann.truth)
}

# Each scoring's mean over its truths of every score column: the values of
# its truths added in their order, one IEEE double addition at a time from
# the first truth's value, then divided by their number k. With one truth
# per scoring that is each value itself (x / 1 is x), and the columns keep
# their types. A scoring's guesses are the same against every truth, so
# its n.guesses is its own, an integer.
.annotator_means <- function(rows, ann.sc, within, k, columns = .score_columns) {
  if (all(k == 1L)) return(rows[columns])
  first <- which(within == 1L)
  steps <- seq_len(max(c(1L, k)))[-1L]
  means <- lapply(rows[columns], function(v) {
    v <- as.double(v)
    acc <- v[first]
    for (j in steps) {
      at <- which(within == j)
      acc[ann.sc[at]] <- acc[ann.sc[at]] + v[at]
    }
    acc / k
  })
  if ("n.guesses" %in% columns) means$n.guesses <- rows$n.guesses[first]
  means
}
