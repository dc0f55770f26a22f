# The field's scores of a segmentation (F1 with a margin, covering,
# Hausdorff, Rand index), from the same tables as seamLossDataset(), for
# putting beside the published tables of change-point benchmarks.
#
# Every score is computed from the boundaries of the segments, never base
# by base: a (sequence, model, annotator) item costs O((breaks + guesses)
# log guesses), with the work laid out over all items at once (one vector
# operation per rank of a break, not one R call per item). The guesses of
# every pair are held once, sorted, in one vector; each item finds its
# place in it by findInterval() on keys pair * stride + position.

#' F1 with a margin, covering, Hausdorff distance and Rand index
#'
#' Gives, for every sequence and model of a data set, the scores that
#' change-point benchmarks publish, beside which the error of
#' [seamLossDataset()] can be reported: the precision, recall and F1 of the
#' guesses with a margin and the covering of the true segmentation, as the
#' Turing change-point benchmark (TCPD; van den Burg and Williams, 2020)
#' defines them, and the Hausdorff distance and the Rand index as Python's
#' change-point tools report them.
#' ```r
#' marginScores(breaks, guesses, last.base, margin = 5)
#' ```
#'
#' A break at position `p` ends a segment at base `p`; `n` is the number of
#' bases of the sequence. Each sequence may have several annotators (an
#' `annotator` column in `breaks`); the guesses of a model are `X`, the
#' breaks of annotator `k` are `T_k`.
#' \describe{
#'   \item{precision, recall, f1}{With `start = TRUE` (as the benchmark
#'     does) the start of the sequence counts as a change point of every
#'     annotator and of the guesses. A set of breaks `T` is matched to `X`
#'     one to one: `T`'s breaks in increasing order, each taking the nearest
#'     guess not yet taken within `margin` bases (a guess exactly `margin`
#'     bases off is taken; on a tie, the smaller guess). `precision` is the
#'     number of breaks of the union of all annotators' sets that are
#'     matched, over `|X|`; `recall` the mean over annotators of the breaks
#'     of `T_k` matched over `|T_k|`; `f1 = 2 * precision * recall /
#'     (precision + recall)`, and 0 when both are 0.}
#'   \item{covering}{The covering of each annotator's segmentation `A` by
#'     the guesses' segmentation `G`: `1/n` times the sum over the segments
#'     `a` of `A` of `|a|` times the largest Jaccard index over the segments
#'     `g` of `G` (the number of bases in both `a` and `g` over the number
#'     in either); the mean over annotators. It does not depend on `start` or `margin`.}
#'   \item{hausdorff}{The larger of the distance from the farthest break to
#'     its nearest guess and from the farthest guess to its nearest break
#'     (breaks and guesses only: neither the start nor the end counts); the
#'     mean over the annotators for whom it is defined.}
#'   \item{rand.index}{The share of the pairs of bases `i < j` that both
#'     segmentations put in one segment, or both in different segments; the
#'     mean over annotators.}
#' }
#' These are *detections within a margin*: a guess 4 bases off a break is as
#' good as an exact one for the F1 with margin 5, and one 6 bases off is a
#' false positive and a missed break; seamLoss's error charges both with
#' imprecision only (while they lie in the break's region). They are not
#' the region detections of [detectionRates()].
#'
#' The means over annotators add the annotators' scores in the order the
#' annotators first appear for the sequence in `breaks`, as
#' [seamLossDataset()] adds them, so that the Python package's
#' `margin_scores()` gives the same doubles.
#'
#' @section Undefined scores:
#' A score is `NA` where its definition divides by zero: `precision` with
#' no guesses when `start = FALSE`; an annotator's recall when they marked
#' no break and `start = FALSE` (the mean is over the annotators whose
#' recall is defined, `NA` when there are none); `f1` where precision or
#' recall is `NA`; `hausdorff` for an annotator who marked no break or a
#' model without guesses (the mean is over the annotators for whom it is
#' defined, `NA` when there are none); `rand.index` for a sequence of one
#' base, which has no pair of bases.
#'
#' @section Several annotators:
#' With a column `annotator` in `breaks`, read as [seamLossDataset()] reads
#' it, each row is one break marked by one annotator, and a row whose
#' position is `NA` declares an annotator who marked no break on that
#' sequence (an annotator with breaks needs no such row). Every scored
#' sequence must then have rows of at least one annotator (else an error of
#' class `seamLoss_annotator_error`). Without the column each sequence has one annotator, whose
#' breaks are its rows (a sequence without rows has no break).
#' [readTCPD()] gives the breaks of TCPD in this form.
#'
#' @inheritSection seamLoss Positions
#'
#' @param breaks A data frame of the true breaks, with columns `sequence`,
#'   `position` and optionally `annotator` (see "Several annotators").
#' @param guesses A data frame of the guesses, as [seamLossDataset()] takes
#'   it: columns `sequence`, `position` and the `model` columns, a row with
#'   position `NA` declaring a model without guesses.
#' @param last.base The last base of every sequence, as
#'   [seamLossDataset()] takes it (a table, optionally with `first.base`, or
#'   a named vector). Positions are scored as shifted to start at 1.
#' @param margin The largest distance, in bases, at which a guess detects a
#'   break for the F1: a whole number of 0 or more.
#' @param model The names of the model columns of `guesses`.
#' @param start Whether the start of each sequence counts as a change point
#'   of every set for the F1 (`TRUE`, as the benchmark does).
#' @param missing What to do with a (sequence, model) pair without rows in
#'   `guesses`, as in [seamLossDataset()].
#' @return A data frame with one row per scored sequence and model, in the
#'   order of [seamLossDataset()]'s `by.sequence`: `sequence`, the
#'   `model` columns, `n.annotators`, `n.guesses`, `precision`, `recall`, `f1`,
#'   `covering`, `hausdorff`, `rand.index` and `missing`.
#' @references van den Burg, G. J. J. and Williams, C. K. I. (2020). An
#'   evaluation of change point detection algorithms. arXiv:2003.06222.
#' @seealso [seamLossDataset()] for seamLoss's error on the same tables,
#'   [detectionRates()] for its region detections, [readTCPD()] for TCPD.
#' @export
#' @examples
#' # TCPD's businv: the consensus breaks and binary segmentation's guesses.
#' breaks <- data.frame(sequence = "businv", position = c(119, 203, 213))
#' guesses <- data.frame(sequence = "businv", model = "binseg", position = c(171, 248))
#' marginScores(breaks, guesses, c(businv = 300))
#'
#' # Two annotators, one of whom marked no break:
#' breaks <- data.frame(sequence = "s", annotator = c(1, 1, 2),
#'                      position = c(40, 70, NA))
#' guesses <- data.frame(sequence = "s", model = 1, position = c(38, 90))
#' marginScores(breaks, guesses, c(s = 100))
marginScores <- function(breaks, guesses, last.base, margin = 5, model = "model",
                         start = TRUE,
                         missing = c("warning", "error", "no.guesses", "drop")) {
  call <- sys.call()
  .need_tables(c(breaks = base::missing(breaks), guesses = base::missing(guesses),
                 last.base = base::missing(last.base)), call)
  missing <- .one_of(missing, "missing", c("warning", "error", "no.guesses", "drop"), call = call)
  margin <- .margin_value(margin, call)
  if (!is.logical(start) || length(start) != 1L || is.na(start))
    .abort("'start' must be TRUE or FALSE: whether the start of a sequence counts as a change point for the F1",
           call = call)
  .model_names(model, c("sequence", "position", "annotator", .margin_columns), call)
  seqs <- .dataset_tables(breaks, last.base, call, guesses, model)
  m <- .sorted_models(.read_models(guesses, model, call))
  n.mod <- m$n
  truth <- .annotated_breaks(breaks, seqs, call)
  g <- .checked_positions(guesses, "guesses", seqs, m$index, m$label, n.mod, call = call)

  n.seq <- seqs$nrow
  if (missing != "drop" && as.double(n.seq) * n.mod > .int_max)
    .abort("%d sequences and %d models make more (sequence, model) pairs than one call scores; score the data set in parts, or set missing = \"drop\"",
           n.seq, n.mod, call = call)
  pairs <- .scored_pairs(g, n.seq, n.mod, seqs, m$models, m$label, missing, call)
  sc.seq <- pairs$seq
  sc.model <- pairs$model
  g.sc <- pairs$group
  sc.missing <- pairs$missing
  rm(pairs)
  # With an annotator column, a scored sequence without any annotator has
  # no truth to score against.
  .need_annotators(truth$read, seqs, unique(sc.seq), call)
  truth$read <- NULL

  sc <- .margin_engine(seqs$last.base, truth, g$pos, g.sc, sc.seq, margin, start)
  out <- c(list(sequence = seqs$sequence[sc.seq]), lapply(m$models, `[`, sc.model),
           list(n.annotators = truth$n.ann[sc.seq]), sc, list(missing = sc.missing))
  structure(out, class = "data.frame", row.names = .set_row_names(length(sc.seq)))
}

.margin_columns <- c("n.annotators", "n.guesses", "precision", "recall", "f1", "covering",
                     "hausdorff", "rand.index", "missing")

.margin_value <- function(margin, call) {
  if (!is.numeric(margin) || is.object(margin) || length(margin) != 1L || is.na(margin) ||
      !is.finite(margin) || margin < 0 || margin != trunc(margin))
    .abort("'margin' must be one whole number of 0 or more (the largest distance in bases at which a guess detects a break), not %s",
           if (is.numeric(margin) && length(margin) == 1L) format(margin)
           else if (is.numeric(margin)) sprintf("%d numbers", length(margin))
           else paste("a", class(margin)[1L]), call = call)
  as.double(margin)
}

# The true breaks with their annotators, as .read_breaks() reads them
# (without an 'annotator' column, one annotator per sequence), laid out for
# the scorings: the breaks sorted by sequence, annotator (in the order the
# annotators first appear for the sequence, the order their scores are
# added in) and position (`pos`); set k holds pos[set.first[k] + 0:(set.n[k]
# - 1)]; a sequence's sets are consecutive, from seq.first[s], n.ann[s] of
# them. The union of a sequence's sets is held the same way (union.pos,
# union.first, union.n by sequence). `read` is what the reader gave.
.annotated_breaks <- function(breaks, seqs, call) {
  n.seq <- seqs$nrow
  b <- .read_breaks(breaks, seqs, call)
  first_of <- function(n) cumsum(c(1L, n))[seq_along(n)]
  if (!b$annotated) {
    set.n <- tabulate(b$group, n.seq)
    first <- first_of(set.n)
    return(list(pos = b$pos, set.first = first, set.n = set.n, seq.first = seq_len(n.seq),
                n.ann = rep.int(1L, n.seq), union.pos = b$pos, union.first = first,
                union.n = set.n, read = b))
  }
  set.n <- tabulate(b$group, length(b$truth.seq))
  n.ann <- b$n.truths
  # The union: each sequence's distinct positions, sorted.
  s.of <- b$truth.seq[b$group]
  o <- order(s.of, b$pos, method = "radix")
  us <- s.of[o]
  up <- b$pos[o]
  keep <- .run_starts(us, up)
  us <- us[keep]
  union.n <- tabulate(us, n.seq)
  list(pos = b$pos, set.first = first_of(set.n), set.n = set.n,
       seq.first = first_of(n.ann), n.ann = n.ann, union.pos = up[keep],
       union.first = first_of(union.n), union.n = union.n, read = b)
}

# The scores of the scorings (sequence sc.seq[r], guesses gpos[g.sc == r],
# g.sc sorted), against the annotated breaks `truth`. Pairs are taken in
# chunks whose keys pair * stride + position stay exact in a double.
.margin_engine <- function(lb, truth, gpos, g.sc, sc.seq, margin, start) {
  n.pairs <- length(sc.seq)
  stride <- as.double(max(lb, 1L)) + 1
  chunk <- max(1, floor(2^50 / stride^2))
  if (n.pairs <= chunk)
    return(.margin_chunk(lb, truth, gpos, g.sc, sc.seq, margin, start))
  ng <- tabulate(g.sc, n.pairs)
  gend <- cumsum(ng)
  parts <- lapply(split(seq_len(n.pairs), ceiling(seq_len(n.pairs) / chunk)), function(p) {
    lo <- p[1L]
    hi <- p[length(p)]
    gi <- seq.int(gend[lo] - ng[lo] + 1, length.out = gend[hi] - gend[lo] + ng[lo])
    .margin_chunk(lb, truth, gpos[gi], g.sc[gi] - (lo - 1L), sc.seq[p], margin, start)
  })
  lapply(stats::setNames(nm = names(parts[[1L]])),
         function(j) unlist(lapply(parts, `[[`, j), use.names = FALSE))
}

.margin_chunk <- function(lb, truth, gpos, g.sc, sc.seq, margin, start) {
  n.pairs <- length(sc.seq)
  stride <- as.double(max(lb, 1L)) + 1
  ng <- tabulate(g.sc, n.pairs)
  gend <- cumsum(ng)
  gfirst <- gend - ng + 1L
  gkey <- g.sc * stride + gpos
  n <- lb[sc.seq]
  # The pairs of bases within each segment between two guesses of a pair,
  # summed from the first guess of the chunk (exact: whole numbers).
  d <- c(0, diff(gpos))
  d[gfirst[ng > 0L]] <- 0
  cs <- cumsum(d * (d - 1) / 2)
  rm(d)
  guess <- list(pos = gpos, key = gkey, first = gfirst, n = ng, stride = stride, cs = cs)

  # The items: one per pair and annotator of its sequence, pair by pair.
  k <- truth$n.ann[sc.seq]
  item.pair <- rep.int(seq_len(n.pairs), k)
  rank <- sequence(k)
  item.set <- truth$seq.first[sc.seq][item.pair] + rank - 1L
  items <- list(pair = item.pair, first = truth$set.first[item.set],
                n = truth$set.n[item.set])
  geo <- .segment_scores(items, truth$pos, guess, n)
  haus <- .hausdorff(items, truth$pos, guess)

  # The matching: the union once per pair, each annotator's set once per
  # item; where a sequence has one annotator its set is the union.
  pairs.u <- list(pair = seq_len(n.pairs), first = truth$union.first[sc.seq],
                  n = truth$union.n[sc.seq])
  matched.u <- .margin_matches(pairs.u, truth$union.pos, guess, margin)
  single <- k[item.pair] == 1L
  matched <- numeric(length(item.pair))
  matched[single] <- matched.u[item.pair[single]]
  if (!all(single)) {
    multi <- which(!single)
    # One matching per rank of annotator, so no two items of a pass share
    # the guesses of a pair.
    for (r in unique(rank[multi])) {
      i <- multi[rank[multi] == r]
      matched[i] <- .margin_matches(lapply(items, `[`, i), truth$pos, guess, margin)
    }
  }
  s <- as.double(start)
  rec <- ifelse(items$n + s > 0, (matched + s) / (items$n + s), NA_real_)
  precision <- ifelse(ng + s > 0, (matched.u + s) / (ng + s), NA_real_)
  recall <- .mean_by_rank(rec, item.pair, rank, n.pairs)
  f1 <- ifelse(is.na(precision) | is.na(recall), NA_real_,
               ifelse(precision + recall > 0, 2 * precision * recall / (precision + recall), 0))
  list(n.guesses = ng, precision = precision, recall = recall, f1 = f1,
       covering = .mean_by_rank(geo$covering, item.pair, rank, n.pairs),
       hausdorff = .mean_by_rank(haus, item.pair, rank, n.pairs),
       rand.index = .mean_by_rank(geo$rand, item.pair, rank, n.pairs))
}

# The mean over each pair's items of x, added in the order of the items
# (so that every language that adds them in that order gets the same
# double), over the items where x is not NA; NA where all are.
.mean_by_rank <- function(x, pair, rank, n.pairs) {
  if (length(x) == n.pairs && all(rank == 1L)) return(x)
  sum <- numeric(n.pairs)
  cnt <- integer(n.pairs)
  for (r in seq_len(max(rank, 0L))) {
    i <- which(rank == r & !is.na(x))
    p <- pair[i]
    sum[p] <- sum[p] + x[i]
    cnt[p] <- cnt[p] + 1L
  }
  ifelse(cnt > 0L, sum / cnt, NA_real_)
}

# The number of breaks of each item's set matched to the guesses of its
# pair, the breaks taken in increasing order, each taking the nearest guess
# not yet taken within the margin (the smaller on a tie). No two items may
# share a pair. Round r handles the r-th break of every item; within it,
# each item walks outwards from its break past the guesses already taken.
.margin_matches <- function(items, bpos, guess, margin) {
  n.items <- length(items$pair)
  matched <- numeric(n.items)
  taken <- logical(length(guess$pos))
  for (r in seq_len(max(items$n, 0L))) {
    i <- which(items$n >= r)
    p <- items$pair[i]
    t <- bpos[items$first[i] + r - 1L]
    lo <- guess$first[p]
    hi <- lo + guess$n[p] - 1L
    left <- findInterval(p * guess$stride + t, guess$key)
    right <- left + 1L
    repeat {
      dl <- ifelse(left >= lo, t - guess$pos[pmax(left, 1L)], Inf)
      dr <- ifelse(right <= hi, guess$pos[pmin(right, length(guess$pos) + 0L)] - t, Inf)
      go.left <- dl <= dr
      d <- ifelse(go.left, dl, dr)
      near <- d <= margin
      if (!any(near)) break
      i <- i[near]; t <- t[near]; lo <- lo[near]; hi <- hi[near]
      left <- left[near]; right <- right[near]; go.left <- go.left[near]
      cand <- ifelse(go.left, left, right)
      free <- !taken[cand]
      taken[cand[free]] <- TRUE
      matched[i[free]] <- matched[i[free]] + 1
      busy <- !free
      if (!any(busy)) break
      i <- i[busy]; t <- t[busy]; lo <- lo[busy]; hi <- hi[busy]
      go.left <- go.left[busy]
      left <- left[busy] - go.left
      right <- right[busy] + !go.left
    }
  }
  matched
}

# The Hausdorff distance between each item's breaks and its pair's
# guesses; NA where either is empty. The farthest break from the guesses
# is found by each break's nearest guess; the farthest guess from the
# breaks is the first guess, the last, or one of the two guesses beside
# the midpoint of two consecutive breaks.
.hausdorff <- function(items, bpos, guess) {
  n.items <- length(items$pair)
  out <- rep.int(NA_real_, n.items)
  ng <- guess$n[items$pair]
  ok <- which(items$n > 0L & ng > 0L)
  if (!length(ok)) return(out)
  nb <- items$n[ok]
  p <- items$pair[ok]
  e <- rep.int(seq_along(ok), nb)
  t <- bpos[rep.int(items$first[ok], nb) + sequence(nb) - 1L]
  # Each break to its nearest guess.
  d1 <- .nearest_distance(t, p[e], guess)
  # The candidate guesses, each to its nearest break.
  lo <- guess$first[p]
  hi <- lo + guess$n[p] - 1L
  gaps <- nb - 1L
  eg <- rep.int(seq_along(ok), gaps)
  inner <- sequence(gaps)
  tb <- t[cumsum(c(0L, nb))[eg] + inner]
  mid <- tb + (t[cumsum(c(0L, nb))[eg] + inner + 1L] - tb) %/% 2L
  at <- findInterval(p[eg] * guess$stride + mid, guess$key)
  cand <- c(lo, hi, at, at + 1L)
  ce <- c(seq_along(ok), seq_along(ok), eg, eg)
  inside <- cand >= lo[ce] & cand <= hi[ce]
  cand <- cand[inside]
  ce <- ce[inside]
  # Each candidate's nearest break, within its item's breaks.
  bkey <- e * guess$stride + t
  x <- guess$pos[cand]
  j <- findInterval(ce * guess$stride + x, bkey)
  bfirst <- cumsum(c(1L, nb))[seq_along(ok)]
  blast <- bfirst + nb - 1L
  dl <- ifelse(j >= bfirst[ce], x - t[pmax(j, 1L)], Inf)
  dr <- ifelse(j + 1L <= blast[ce], t[pmin(j + 1L, length(t))] - x, Inf)
  d2 <- pmin(dl, dr)
  out[ok] <- pmax(.group_max(d1, e, length(ok)), .group_max(d2, ce, length(ok)))
  out
}

# The distance from each position t (of pair p) to its nearest guess of
# that pair, which has at least one.
.nearest_distance <- function(t, p, guess) {
  lo <- guess$first[p]
  hi <- lo + guess$n[p] - 1L
  left <- findInterval(p * guess$stride + t, guess$key)
  dl <- ifelse(left >= lo, t - guess$pos[pmax(left, 1L)], Inf)
  dr <- ifelse(left + 1L <= hi, guess$pos[pmin(left + 1L, length(guess$pos))] - t, Inf)
  pmin(dl, dr)
}

# The largest of x (whole numbers of 0 or more) in each group 1..n.
.group_max <- function(x, group, n) {
  out <- rep.int(-Inf, n)
  if (!length(x)) return(out)
  o <- order(group, -x, method = "radix")
  first <- o[.run_starts(group[o])]
  out[group[first]] <- x[first]
  out
}

# The covering of each item's segmentation by its pair's guesses', and the
# Rand index between them, from the segments' boundaries. For a segment a
# = (lo, hi] of the breaks, the guesses' segments that meet it are those
# from the one holding lo + 1 to the one holding hi; those strictly between
# lie inside a, and of them only the longest can have the largest Jaccard
# index, |g| / |a|.
.segment_scores <- function(items, bpos, guess, n.pair) {
  n.items <- length(items$pair)
  p.item <- items$pair
  n <- n.pair[p.item]
  na <- items$n + 1L
  e <- rep.int(seq_len(n.items), na)
  r <- sequence(na)
  # The bounds of each segment a, 0 and n at the ends.
  bnd <- function(k) {
    out <- numeric(length(k))
    inner <- k >= 1L & k <= items$n[e]
    out[inner] <- bpos[items$first[e][inner] + k[inner] - 1L]
    end <- k > items$n[e]
    out[end] <- n[e][end]
    out
  }
  lo <- bnd(r - 1L)
  hi <- bnd(r)
  p <- p.item[e]
  gl <- guess$first[p]
  ngp <- guess$n[p]
  # j1: the guesses <= lo; j2: the guesses < hi (numbers within the pair).
  key0 <- p * guess$stride
  j1 <- findInterval(key0 + lo, guess$key) - gl + 1L
  j1 <- pmax(j1, 0L)
  j2 <- pmax(findInterval(key0 + hi - 1, guess$key) - gl + 1L, 0L)
  # Bounds of guess segment j (0-based within the pair): (x_j, x_{j+1}].
  gx <- function(j) ifelse(j <= 0L, 0, ifelse(j > ngp, n[e], guess$pos[gl + pmax(j, 1L) - 1L]))
  len <- hi - lo
  jac <- function(j) {
    s0 <- gx(j)
    s1 <- gx(j + 1L)
    inter <- pmin(hi, s1) - pmax(lo, s0)
    list(jac = inter / (len + (s1 - s0) - inter), inter = inter)
  }
  first <- jac(j1)
  last <- jac(j2)
  best <- pmax(first$jac, last$jac)
  # The segments inside: j1 + 1 .. j2 - 1, their longest and their pairs of
  # bases (by the prefix sums of each pair's segments).
  inside <- j2 - j1 - 1L
  longest <- .longest_inside(guess, p, j1, inside)
  has <- inside > 0L
  best[has] <- pmax(best[has], longest[has] / len[has])
  cover.term <- len * best
  # Pairs of bases within one piece of a and g.
  c2 <- function(x) x * (x - 1) / 2
  same.ag <- ifelse(j1 == j2, c2(len), c2(first$inter) + c2(last$inter)) +
    .pairs_inside(guess, p, j1, inside)
  same.a <- c2(len)
  # Sums by item, in the order of the segments.
  covering <- numeric(n.items)
  for (k in seq_len(max(na))) {
    i <- which(r == k)
    covering[e[i]] <- covering[e[i]] + cover.term[i]
  }
  covering <- covering / n
  sa <- rowsum(same.a, e, reorder = TRUE)[, 1L]
  sag <- rowsum(same.ag, e, reorder = TRUE)[, 1L]
  sg <- .pairs_of_guess_segments(guess, n.pair, p.item)
  total <- c2(as.double(n))
  rand <- ifelse(total > 0, (total - sa - sg + 2 * sag) / total, NA_real_)
  list(covering = covering, rand = unname(rand))
}

# The longest guess segment j1 + 1 .. j1 + inside of pair p (segments
# numbered from 0 within the pair; segment j is (x_j, x_{j+1}], and inside
# ones never reach the ends). Walked one offset at a time over the segments
# that have that many; an item with very many is taken whole.
.longest_inside <- function(guess, p, j1, inside) {
  out <- numeric(length(p))
  gp <- guess$pos
  many <- inside > 64L
  # The items by decreasing number of segments inside: those that have an
  # o-th one are the first few.
  o.items <- which(inside > 0L & !many)
  o.items <- o.items[order(inside[o.items], decreasing = TRUE, method = "radix")]
  k <- inside[o.items]
  at <- guess$first[p[o.items]] + j1[o.items]
  best <- numeric(length(o.items))
  for (o in seq_len(if (length(k)) k[1L] else 0L)) {
    m <- sum(k >= o)
    i <- seq_len(m)
    best[i] <- pmax(best[i], gp[at[i] + o] - gp[at[i] + o - 1L])
  }
  out[o.items] <- best
  for (i in which(many)) {
    x <- gp[guess$first[p[i]] + j1[i] + 0:inside[i]]
    out[i] <- max(diff(x))
  }
  out
}

# Pairs of bases within the guess segments j1 + 1 .. j1 + inside of pair p,
# from the prefix sums of the segments' pairs within each pair's guesses.
.pairs_inside <- function(guess, p, j1, inside) {
  out <- numeric(length(p))
  has <- which(inside > 0L)
  if (!length(has)) return(out)
  from <- guess$first[p[has]] + j1[has] + 1L
  out[has] <- guess$cs[from + inside[has] - 1L] - guess$cs[from - 1L]
  out
}

# Pairs of bases within one guess segment, for each item's pair: the
# segments (0, x_1], those between guesses, and (x_m, n].
.pairs_of_guess_segments <- function(guess, n, p.item) {
  c2 <- function(x) x * (x - 1) / 2
  gp <- guess$pos
  nn <- as.double(n)
  has <- guess$n > 0L
  gl <- guess$first[has]
  gh <- gl + guess$n[has] - 1L
  s <- c2(nn)
  s[has] <- guess$cs[gh] - guess$cs[gl] + c2(gp[gl]) + c2(nn[has] - gp[gh])
  s[p.item]
}
