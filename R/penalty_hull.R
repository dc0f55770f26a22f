# The selection of each group: the lower convex hull of its (size, cost)
# points, the models that some penalty chooses.

# For every group (a sequence of one method), the models that some penalty
# selects and the interval of penalties that selects each. Returns a list of
# equal-length vectors, sorted by group and, within a group, by increasing
# size (so by decreasing penalty): `row` (the index of the model in the
# input), `group`, and `lower` and `upper` (the model is selected for
# lower <= lambda < upper; the first of a group has upper Inf, the last
# lower 0). Ties go as penaltyError() documents: fewer guesses first, then
# the earlier row.
#
# The lower convex hull is built by a monotone chain, run for all groups at
# once: step t pushes the t-th point of every group that has one, after
# popping from each stack the tops that the new point makes redundant. The
# stacks live side by side in one vector, group g's from its first row on,
# so a step costs the number of groups it touches and the whole run is
# linear in the rows (plus the pops, at most one per row). lam[i] is the
# penalty at which the point at stack position i and the one below it tie,
# Inf at the bottom: along a stack it falls strictly, and a top whose tie
# with the new point comes at a penalty no lower than lam (no interval left
# between them) is popped.
#
# Groups are independent of each other: many rows are taken in chunks of
# whole groups (of about .block_size rows), each chunk's rows in their
# order, so that the steps below work on vectors that stay in the cache
# and in the memory R already holds.
.selection_path <- function(group, size, cost, in.one = FALSE) {
  if (!in.one && length(group) > .block_size) {
    by.group <- order(group, method = "radix")
    g <- group[by.group]
    starts <- which(.run_starts(g))
    rm(g)
    # Each chunk begins at the first group that starts in its stretch.
    begin <- unique(starts[findInterval((seq_len(ceiling(length(group) / .block_size)) - 1) *
                                          .block_size + 1, starts)])
    end <- c(begin[-1L] - 1L, length(group))
    parts <- lapply(seq_along(begin), function(p) {
      rows <- by.group[begin[p]:end[p]]
      sel <- .selection_path(group[rows], size[rows], cost[rows], in.one = TRUE)
      sel$row <- rows[sel$row]
      sel
    })
    out <- lapply(names(parts[[1L]]), function(col) unlist(lapply(parts, `[[`, col), use.names = FALSE))
    names(out) <- names(parts[[1L]])
    return(out)
  }
  # The radix sort is stable: among equal keys, the earlier row first.
  o <- order(group, size, cost, method = "radix")
  # Of the models of equal size, the cheapest (then the first) alone can be
  # selected.
  o <- o[.run_starts(group[o], size[o])]
  g <- group[o]
  s <- size[o]
  cst <- cost[o]
  n <- length(o)
  start <- which(.run_starts(g))
  len <- diff(c(start, n + 1L))
  n.groups <- length(start)
  # The groups by decreasing length (rank r is group by.len[r]): step t
  # touches the groups of ranks 1 to n.active[t]. Points and stack slots are
  # laid out by step (or depth) and then rank, slot(d, r) = block[d] + r, so
  # that each step reads and writes one stretch of memory.
  by.len <- order(len, decreasing = TRUE, method = "radix")
  n.active <- rev(cumsum(rev(tabulate(len, max(len)))))
  block <- cumsum(c(0L, n.active))
  point <- start[by.len][sequence(n.active)] + rep.int(seq_along(n.active) - 1L, n.active)
  cst <- cst[point]
  s <- s[point]
  stk <- integer(n)
  lam <- double(n)
  top <- integer(n.groups)
  tie <- function(j, k) (cst[j] - cst[k]) / (s[k] - s[j])
  for (t in seq_len(max(len))) {
    a <- seq_len(n.active[t])
    k <- block[t] + a
    w <- which(top[a] >= 2L)
    while (length(w)) {
      at <- block[top[w]] + w
      pop <- tie(stk[at], k[w]) >= lam[at]
      w <- w[pop]
      top[w] <- top[w] - 1L
      w <- w[top[w] >= 2L]
    }
    ta <- top[a]
    lk <- rep.int(Inf, length(a))
    below <- which(ta >= 1L)
    lk[below] <- tie(stk[block[ta[below]] + below], k[below])
    at <- block[ta + 1L] + a
    stk[at] <- k
    lam[at] <- lk
    top[a] <- ta + 1L
  }
  # The hull runs on to the model of least cost and beyond; the points past
  # it tie with their predecessor at a penalty of 0 or less and are never
  # selected. Each group's stack, groups in order and from the bottom.
  rank <- integer(n.groups)
  rank[by.len] <- seq_len(n.groups)
  depth <- top[rank]
  pos <- block[sequence(depth)] + rep.int(rank, depth)
  upper <- lam[pos]
  kept <- upper > 0
  pos <- pos[kept]
  upper <- upper[kept]
  grp <- rep.int(g[start], depth)[kept]
  m <- length(pos)
  same.next <- c(grp[-1L] == grp[-m], FALSE)
  lower <- rep.int(0, m)
  lower[same.next] <- upper[which(same.next) + 1L]
  list(row = o[point[stk[pos]]], group = grp, lower = lower, upper = upper)
}

.subset_selection <- function(sel, keep) lapply(sel, `[`, keep)
