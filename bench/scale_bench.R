# Scale: how the time and the memory of the batch functions grow as a study
# grows longer sequences, more sequences, more models, or models labelled
# per sequence, each shape at a few sizes. Every measurement runs in a child
# R process of its own under a virtual-memory limit, so that its peak
# resident memory is its own and a size that cannot fit fails there, not on
# the machine.
#
# Usage: Rscript bench/scale_bench.R --lib=RLIB [--out=DIR] [--quick] [--mem-limit-gb=8]
#                                    [--only=SHAPE,...]
#                                    [--rounds=3] [--targets-only] [--from=DIR]
#        Rscript bench/scale_bench.R --lib=RLIB --profile=SHAPE:FUNCTION:SIZE [--out=DIR]
# Writes DIR/scale.csv (one row per shape, function and size), DIR/scale.md
# (the tables, with the growth per doubling and the ratios to the floor) and
# DIR/scale_targets.csv (target, measured, met), which bench/report.R puts
# in the targets table. --quick runs tiny sizes once, to check that the
# script works; its numbers say nothing. --profile runs one measurement under
# Rprof and prints (and writes to DIR/scale_profile_SHAPE_FUNCTION_SIZE.txt)
# the top functions by self and by total time, and the top source lines
# when the package was installed with R_KEEP_PKG_SOURCE=yes.
#
# What is measured, in the child, after the inputs are made and gc() has run:
#   first s  elapsed time of the first run in the fresh process
#   seconds  the median of the later runs in the same process, at every size
#            alike: 3 later runs, or 1 where the first took 3 s or more
#   load     the machine's 1-minute load average as the child began (the
#            machine is shared: read a figure beside the load it ran under)
#   peak MB  the growth of resident memory during the first run: VmHWM after
#            it minus VmRSS before it, the high-water mark reset beforehand
#            through /proc/self/clear_refs (the same as /usr/bin/time's
#            maximum RSS, less the baseline of R and the loaded inputs)
#   heap MB  R's own account: gc()'s "max used" after the run minus "used"
#            before it (R's heap only; what native code mallocs is not in it)
#   input MB, result MB  object.size() of the input tables and of the result
# At the sizes the targets are judged at, every function of the shape runs
# in --rounds rounds, each round in a rotated order of the functions, and a
# ratio is the median over the rounds of the ratio within a round: the two
# times of a ratio are taken side by side, under the same load.

source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])),
                 "args.R"))
quick <- "--quick" %in% args
lib <- opt("lib")
out_dir <- opt("out", "bench/results/raw")
child <- opt("child")
profile <- opt("profile")
self <- normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1]))

# ---- the shapes ----------------------------------------------------------------
# Each shape: what it is, its sizes (the number that doubles), the functions
# run on it, and a function that makes its input at a size.
# seamLossDataset() and its rivals, each run on every data-set shape.
# details_loop is the rival that gives what seamLossDataset() gives, every
# component of every pair; plain_loop and data.table give the totals alone.
dataset_funs <- c("seamLossDataset", "floor", "plain_loop", "details_loop", "data.table")
shapes <- list(
  small = list(
    what = "n sequences x 20 nested models (batch_bench's data set)",
    sizes = c(250, 500, 1000), quick = c(10, 20),
    funs = dataset_funs),
  sequences = list(
    what = "many sequences: n sequences of 1,000 to 10,000 bases, 0 to 8 breaks, x 50 nested models (1,226 guess rows each)",
    sizes = c(2500, 5000, 10000, 16313, 20392), quick = c(20, 40),
    funs = dataset_funs,
    # 25M guess rows, for the peak memory alone: the rivals are not run there.
    only_at = list("20392" = "seamLossDataset")),
  models = list(
    what = "many models: 100 sequences of 50,000 to 100,000 bases, 0 to 50 breaks, x n models of 0 to 20 random guesses",
    sizes = c(250, 500, 1000), quick = c(5, 10),
    funs = dataset_funs),
  long = list(
    what = "long sequences: 20 sequences of n bases, n / 100 breaks, x 5 models of n / 300, 2n / 300, ... 5n / 300 random guesses",
    sizes = c(250000, 5e5, 1e6), quick = c(5000, 10000),
    funs = dataset_funs),
  per_sequence = list(
    what = "per-sequence labels: n sequences x 5 nested models labelled by each sequence's own penalty values (a double per sequence and model), missing = \"drop\"",
    sizes = c(1250, 2500, 5000, 10000), quick = c(10, 20),
    funs = dataset_funs),
  one_sequence = list(
    what = "seamLossModels(): one sequence of 1e6 bases, 1,000 breaks, n models of 100 random guesses",
    sizes = c(1000, 2000, 4000), quick = c(10, 20),
    funs = c("seamLossModels", "floor", "plain_loop", "details_loop")),
  penalty = list(
    what = "penaltyError(): n sequences x 100 nested models (n x 100 rows in each table, rows of the cost table shuffled)",
    sizes = c(1000, 10000, 1e5), quick = c(20, 40),
    funs = "penaltyError"),
  cross_validation = list(
    what = "penaltyCrossValidation(), 5 folds: n sequences x 50 nested models",
    sizes = c(25000, 50000, 1e5), quick = c(20, 40),
    funs = "penaltyCrossValidation"))

source(file.path(bench_dir, "nested_set.R"))

# Models as separate draws: model m of sequence s holds a random number of
# random guesses (a row with position NA when it holds none).
random_set <- function(n.seq, n.mod, len, n.breaks, n.guesses) {
  ids <- ids_of(n.seq)
  true <- lapply(seq_len(n.seq), function(s) sort(sample.int(len[s] - 1L, n.breaks[s])))
  rows <- lapply(seq_len(n.seq), function(s) {
    k <- n.guesses[[s]]
    pos <- unlist(lapply(k, function(kk) if (kk) sample.int(len[s] - 1L, kk) else NA_integer_))
    data.frame(sequence = ids[s], model = rep.int(seq_len(n.mod), pmax(k, 1L)), position = pos)
  })
  list(breaks = data.frame(sequence = rep(ids, n.breaks), position = unlist(true)),
       guesses = do.call(rbind, rows),
       last.base = data.frame(sequence = ids, last.base = len))
}

# The cost and score tables of n sequences x n.mod nested models, as
# penalty_bench.R makes them: costs falling along each path with random
# bumps, so that the hulls skip some models.
penalty_set <- function(n.seq, n.mod) {
  ids <- ids_of(n.seq)
  sequence <- rep(ids, each = n.mod)
  model <- rep.int(seq_len(n.mod) - 1L, n.seq)
  scale <- rep(sample(1:50, n.seq, replace = TRUE), each = n.mod)
  step <- matrix(rexp(n.seq * n.mod) * scale, nrow = n.mod)
  # The cost of model m is the sum of the steps from m on, per sequence.
  cost <- as.vector(apply(step, 2L, function(x) rev(cumsum(rev(x))))) + runif(n.seq * n.mod, 0, 5)
  n.breaks <- rep(sample(0:8, n.seq, replace = TRUE), each = n.mod)
  fp <- pmax(model - n.breaks, 0) + rbinom(n.seq * n.mod, 1, 0.1)
  fn <- pmax(n.breaks - model, 0)
  imp <- runif(n.seq * n.mod) * (model > 0)
  costs <- data.frame(sequence = sequence, model = model, cost = cost)
  scores <- data.frame(sequence = sequence, model = model, n.breaks = n.breaks, n.guesses = model,
                       false.positive = as.double(fp), false.negative = as.double(fn),
                       imprecision = imp, guess.unidentified = as.double((n.breaks == 0) * model),
                       total = fp + fn + imp + (n.breaks == 0) * model)
  list(costs = costs[sample(nrow(costs)), ], scores = scores)
}

make_input <- function(shape, n) {
  set.seed(21)
  switch(shape,
    small = nested_set(n, 20L, c(200L, 5000L), 8L),
    sequences = nested_set(n, 50L, c(1000L, 10000L), 8L),
    models = {
      n.seq <- if (quick) 5L else 100L
      len <- sample(50000:100000, n.seq, replace = TRUE)
      random_set(n.seq, n, len, sample(0:50, n.seq, replace = TRUE),
                 lapply(seq_len(n.seq), function(s) sample(0:20, n, replace = TRUE)))
    },
    long = random_set(20L, 5L, rep.int(as.integer(n), 20L), rep.int(as.integer(n %/% 100), 20L),
                      rep(list(as.integer(round(n * (1:5) / 300))), 20L)),
    per_sequence = {
      d <- nested_set(n, 5L, c(1000L, 10000L), 8L)
      # Each (sequence, model) pair gets a penalty value of its own.
      penalty <- round(runif(n * 5), 9)
      s <- match(d$guesses$sequence, d$last.base$sequence)
      d$guesses$model <- penalty[(s - 1L) * 5L + d$guesses$model + 1L]
      d
    },
    one_sequence = list(breaks = sort(sample.int(999999L, 1000L)),
                        guesses = lapply(seq_len(n), function(m) sample.int(999999L, 100L)),
                        last.base = 1000000L),
    penalty = penalty_set(n, 100L),
    cross_validation = penalty_set(n, 50L))
}

# ---- the rivals of seamLossDataset() -------------------------------------------
# The native floor: the .C entry in a tight loop on integer vectors split
# beforehand, one per sequence (breaks) and one per (sequence, model) pair
# present (guesses, NA rows left out). The split is the least R can do to
# get there: one radix order by sequence and model, runs, and split() with a
# factor put together directly. It is timed apart from the loop, and counted
# on the floor's side.
split_int <- function(x, g, n) split(x, structure(g, levels = as.character(seq_len(n)), class = "factor"))
floor_split <- function(d) {
  lb <- d$last.base
  s.b <- match(d$breaks$sequence, lb$sequence)
  s.g <- match(d$guesses$sequence, lb$sequence)
  o <- order(s.g, d$guesses$model, method = "radix")
  s.o <- s.g[o]
  m.o <- d$guesses$model[o]
  n <- length(o)
  new <- c(TRUE, s.o[-1L] != s.o[-n] | m.o[-1L] != m.o[-n])
  grp <- cumsum(new)
  pos <- as.integer(d$guesses$position)[o]
  keep <- !is.na(pos)
  list(b = split_int(as.integer(d$breaks$position), s.b, nrow(lb)),
       g = split_int(pos[keep], grp[keep], grp[n]),
       seq = s.o[new], last = as.integer(lb$last.base))
}
floor_loop <- function(sp) {
  entry <- seamLoss:::.seamLoss_entry
  b <- sp$b
  g <- sp$g
  s <- sp$seq
  last <- sp$last
  nb <- lengths(b, use.names = FALSE)
  ng <- lengths(g, use.names = FALSE)
  total <- double(length(g))
  for (i in seq_along(g)) {
    k <- s[i]
    total[i] <- .C(entry, b[[k]], nb[k], g[[i]], ng[i], last[k], 0)[[6L]]
  }
  total
}

# What a user writes without the toolkit: the tables split by sequence,
# each sequence's guesses split by model, and score() once per pair (its
# guesses without the NA of an empty model).
pair_loop <- function(d, score) {
  lb <- d$last.base
  f.b <- factor(d$breaks$sequence, levels = lb$sequence)
  f.g <- factor(d$guesses$sequence, levels = lb$sequence)
  b <- split(d$breaks$position, f.b)
  gp <- split(d$guesses$position, f.g)
  gm <- split(d$guesses$model, f.g)
  last <- lb$last.base
  out <- vector("list", nrow(lb))
  for (s in seq_len(nrow(lb))) {
    per <- split(gp[[s]], gm[[s]])
    out[[s]] <- vapply(per, function(x) score(b[[s]], x[!is.na(x)], last[s]), 0,
                       USE.NAMES = FALSE)
  }
  unlist(out, use.names = FALSE)
}

# seamLoss() once per pair.
plain_loop <- function(d) pair_loop(d, seamLoss)

# The same loop for every component: errorDetails() once per pair, its
# components summed per pair as a user would. Its total is base R's sum of
# the components (long double), which may differ from the library's in the
# last bits; the check across functions allows for that.
details_total <- function(breaks, guess, last.base) {
  d <- errorDetails(breaks, guess, last.base)
  sum(c(sum(d$false.positive), sum(d$false.negative), sum(d$imprecision), sum(d$guess.unidentified)))
}
details_loop <- function(d) pair_loop(d, details_total)

# data.table grouping by sequence and model, seamLoss() per group; the
# guesses are a data.table already (made with the input, not timed).
dt_group <- function(d, g) {
  lb <- d$last.base
  b <- split(d$breaks$position, factor(d$breaks$sequence, levels = lb$sequence))
  last <- lb$last.base
  g[, s := match(sequence, lb$sequence)]
  g[, list(total = seamLoss(b[[s]], position[!is.na(position)], last[s])), by = list(s, model)]$total
}

# One function on one input: the call to time, and the totals it gives (for
# the check that every function of a shape scores the same).
runner <- function(shape, fun, d) {
  if (shape == "one_sequence") {
    return(switch(fun,
      seamLossModels = function() seamLossModels(d$breaks, d$guesses, d$last.base),
      floor = function() {
        entry <- seamLoss:::.seamLoss_entry
        b <- d$breaks
        nb <- length(b)
        last <- d$last.base
        vapply(d$guesses, function(g) .C(entry, b, nb, g, length(g), last, 0)[[6L]], 0)
      },
      plain_loop = function() vapply(d$guesses, function(g) seamLoss(d$breaks, g, d$last.base), 0),
      details_loop = function() vapply(d$guesses, function(g) details_total(d$breaks, g, d$last.base), 0)))
  }
  switch(fun,
    seamLossDataset = function() seamLossDataset(d$breaks, d$guesses, d$last.base,
                                                 missing = if (shape == "per_sequence") "drop" else "warning"),
    floor = function() floor_loop(floor_split(d)),
    plain_loop = function() plain_loop(d),
    details_loop = function() details_loop(d),
    data.table = function() dt_group(d, d$dt),
    penaltyError = function() penaltyError(d$costs, d$scores),
    penaltyCrossValidation = function() penaltyCrossValidation(d$costs, d$scores, folds = 5, seed = 1))
}
totals_of <- function(res) {
  if (is.numeric(res)) return(res)
  if (inherits(res, "seamLossDataset")) return(res$by.sequence$total)
  if (!is.null(res$overall)) return(res$overall$total)
  res$total
}
rows_in <- function(shape, d) {
  if (shape == "one_sequence") return(sum(lengths(d$guesses)))
  if (!is.null(d$costs)) return(nrow(d$costs))
  nrow(d$guesses)
}

# ---- a child: one measurement --------------------------------------------------
# Seconds from a clock of microsecond resolution where bench is installed
# (proc.time() counts milliseconds, coarse for the calls of a few ms).
clock <- if (requireNamespace("bench", quietly = TRUE)) function() unclass(bench::hires_time()) else
  function() proc.time()[["elapsed"]]
status_kb <- function(field) {
  line <- grep(paste0("^", field, ":"), readLines("/proc/self/status"), value = TRUE)
  as.numeric(strsplit(trimws(sub(".*:", "", line)), " +")[[1]][1])
}
measure <- function(shape, fun, n, input, prof_file = NULL) {
  suppressPackageStartupMessages(library(seamLoss, lib.loc = if (nzchar(lib)) lib else NULL))
  d <- if (nzchar(input)) readRDS(input) else make_input(shape, n)
  if (fun == "data.table") {
    suppressPackageStartupMessages(library(data.table))
    d$dt <- as.data.table(d$guesses)
  }
  input_mb <- as.numeric(object.size(d[setdiff(names(d), "dt")])) / 2^20
  # The rivals byte-compiled beforehand, as the package's functions are, so
  # that the first run does not time (or count the memory of) the compiler.
  for (f in c("floor_split", "floor_loop", "pair_loop", "plain_loop", "details_total", "details_loop",
              "dt_group", "split_int"))
    assign(f, compiler::cmpfun(get(f)), envir = globalenv())
  run <- runner(shape, fun, d)
  split_s <- loop_s <- double()
  if (fun == "floor" && shape != "one_sequence") {
    run <- function() {
      t0 <- clock()
      sp <- floor_split(d)
      t1 <- clock()
      total <- floor_loop(sp)
      split_s <<- c(split_s, t1 - t0)
      loop_s <<- c(loop_s, clock() - t1)
      total
    }
  }
  invisible(gc())
  load <- as.numeric(strsplit(readLines("/proc/loadavg"), " ")[[1]][1])
  reset <- tryCatch({ cat("5", file = "/proc/self/clear_refs"); TRUE }, error = function(e) FALSE)
  rss0 <- status_kb("VmRSS")
  heap0 <- sum(gc(reset = TRUE)[, 2L])
  if (!is.null(prof_file)) Rprof(prof_file, interval = 0.005, line.profiling = TRUE)
  t0 <- clock()
  res <- suppressWarnings(run())
  t <- clock() - t0
  if (!is.null(prof_file)) Rprof(NULL)
  peak_mb <- (status_kb("VmHWM") - if (reset) rss0 else 0) / 1024
  heap_mb <- sum(gc()[, 6L]) - heap0
  # The later runs, the same number at every size but the slowest, so that
  # every size is measured alike: warm, in a process that has run the call.
  times <- double()
  if (is.null(prof_file) && !quick) for (i in seq_len(if (t < 3) 3L else 1L))
    times <- c(times, {
      t0 <- clock()
      suppressWarnings(run())
      clock() - t0
    })
  later <- function(x) if (length(x) > 1L) stats::median(x[-1L]) else if (length(x)) x else NA_real_
  totals <- totals_of(res)
  data.frame(shape = shape, fun = fun, size = n, rows.in = rows_in(shape, d),
             rows.out = length(totals), first.s = t,
             seconds = if (length(times)) stats::median(times) else t, runs = length(times),
             split.s = later(split_s), loop.s = later(loop_s), load = load,
             peak.mb = peak_mb, peak.baseline = if (reset) "VmRSS before the call" else "none (clear_refs refused)",
             heap.mb = heap_mb, input.mb = input_mb,
             result.mb = as.numeric(object.size(res)) / 2^20,
             checksum = sum(totals), status = "ok")
}

# The inputs of a shape at a size are made once, in a process of their own,
# and read by each function's child: reading them leaves little free heap
# behind, which would otherwise hide part of a call's peak from the resident
# memory (R keeps freed pages).
make <- opt("make")
if (nzchar(make)) {
  job <- strsplit(make, ":", fixed = TRUE)[[1]]
  saveRDS(make_input(job[1], as.numeric(job[2])), opt("input"), compress = FALSE)
  quit(save = "no")
}
if (nzchar(child)) {
  job <- strsplit(child, ":", fixed = TRUE)[[1]]
  row <- measure(job[1], job[2], as.numeric(job[3]), opt("input"))
  write.csv(row, opt("result"), row.names = FALSE)
  quit(save = "no")
}
if (nzchar(profile)) {
  job <- strsplit(profile, ":", fixed = TRUE)[[1]]
  f <- tempfile(fileext = ".Rprof")
  row <- measure(job[1], job[2], as.numeric(job[3]), "", prof_file = f)
  p <- summaryRprof(f)
  # Source lines are named where the package was installed with its
  # sources kept (R_KEEP_PKG_SOURCE=yes).
  l <- summaryRprof(f, lines = "show")
  text <- c(sprintf("Rprof of %s on shape %s at size %s: %.2f s, peak %.0f MB above the baseline",
                    job[2], job[1], job[3], row$seconds, row$peak.mb), "",
            "By self time (top 15):", capture.output(print(utils::head(p$by.self, 15))), "",
            "By total time (top 25):", capture.output(print(utils::head(p$by.total, 25))), "",
            "Source lines by self time (top 15):", capture.output(print(utils::head(l$by.self, 15))))
  writeLines(text)
  dir.create(out_dir, recursive = TRUE, showWarnings = FALSE)
  writeLines(text, file.path(out_dir, sprintf("scale_profile_%s_%s_%s.txt", job[1], job[2], job[3])))
  quit(save = "no")
}

# ---- the parent: every shape, function and size, each in a child ----------------
dir.create(out_dir, recursive = TRUE, showWarnings = FALSE)
limit_gb <- as.numeric(opt("mem-limit-gb", "8"))
only <- opt("only")
if (nzchar(only)) shapes <- shapes[strsplit(only, ",", fixed = TRUE)[[1]]]
# A function whose run at one size took longer than this is not run at the
# next: the bench stays within minutes whatever today's code does.
time_cap <- 90
child_timeout <- 300
rows <- list()
started <- Sys.time()
rscript <- shQuote(file.path(R.home("bin"), "Rscript"))
# Runs this script in a child under the memory limit and a timeout; returns
# the exit status, the seconds it took and the lines of its error output.
run_child <- function(what) {
  err_file <- tempfile(fileext = ".txt")
  cmd <- sprintf("ulimit -v %.0f; exec timeout %d %s --vanilla %s %s --lib=%s%s",
                 limit_gb * 2^20, child_timeout, rscript, shQuote(self), what, shQuote(lib),
                 if (quick) " --quick" else "")
  t0 <- Sys.time()
  code <- system2("bash", c("-c", shQuote(cmd)), stdout = FALSE, stderr = err_file)
  list(code = code, wall = as.numeric(difftime(Sys.time(), t0, units = "secs")),
       err = readLines(err_file, warn = FALSE))
}
failure <- function(r) {
  why <- grep("cannot allocate|Error|Killed", r$err, value = TRUE)
  why <- if (r$code == 124L) sprintf("timed out after %d s", child_timeout)
         else if (length(why)) trimws(gsub("\\s+", " ", why[1])) else sprintf("exit status %d", r$code)
  sprintf("failed after %.0f s under a %g GB limit: %s", r$wall, limit_gb, why)
}
# The sizes the targets are judged at, where every function runs in rounds.
target_size <- if (quick) list(small = 20, sequences = 40, models = 10, long = 10000) else
  list(small = 500, sequences = 10000, models = 1000, long = 1e6)
n_rounds <- as.integer(opt("rounds", if (quick) "2" else "3"))
# --targets-only: the four data-set shapes at their target sizes alone.
targets_only <- "--targets-only" %in% args
if (targets_only) shapes <- shapes[intersect(names(shapes), names(target_size))]
# --from=DIR makes the page and the targets again from the measurements of
# an earlier run (DIR/scale_rounds.csv), measuring nothing.
from <- opt("from")
if (nzchar(from)) {
  every <- read.csv(file.path(from, "scale_rounds.csv"))
} else {
  for (shape in names(shapes)) {
    sh <- shapes[[shape]]
    sizes <- if (targets_only) target_size[[shape]] else if (quick) sh$quick else sh$sizes
    skip <- setNames(rep("", length(sh$funs)), sh$funs)
    for (n in sizes) {
      size <- format(n, scientific = FALSE)
      funs <- sh$funs
      if (!is.null(sh$only_at[[size]])) funs <- intersect(funs, sh$only_at[[size]])
      input <- tempfile(fileext = ".rds")
      made <- if (all(nzchar(skip[funs]))) NULL
              else run_child(sprintf("--make=%s:%s --input=%s", shape, size, shQuote(input)))
      rounds <- if (identical(target_size[[shape]], n)) n_rounds else 1L
      for (round in seq_len(rounds)) {
        # Each round starts one function further on, so that no function is
        # always the first after the input was made.
        for (fun in funs[(seq_along(funs) + round - 2L) %% length(funs) + 1L]) {
          if (nzchar(skip[[fun]]) || made$code != 0L) {
            if (round == 1L)
              rows[[length(rows) + 1L]] <- data.frame(
                shape = shape, fun = fun, size = n, round = round,
                status = if (nzchar(skip[[fun]])) skip[[fun]] else paste("input:", failure(made)))
            next
          }
          res_file <- tempfile(fileext = ".csv")
          r <- run_child(sprintf("--child=%s:%s:%s --input=%s --result=%s", shape, fun, size,
                                 shQuote(input), shQuote(res_file)))
          if (r$code == 0L && file.exists(res_file)) {
            row <- read.csv(res_file)
            if (row$seconds > time_cap)
              skip[[fun]] <- sprintf("not run: %s s at the size before", format(row$seconds, digits = 3))
          } else {
            row <- data.frame(shape = shape, fun = fun, size = n, status = failure(r))
            skip[[fun]] <- "not run: the size before failed"
          }
          row$round <- round
          rows[[length(rows) + 1L]] <- row
          message(sprintf("scale_bench: %s %s %s%s: %s", shape, fun, format(n, big.mark = ",", scientific = FALSE),
                          if (rounds > 1L) sprintf(" (round %d)", round) else "",
                          if (row$status == "ok") sprintf("%.3f s (first run %.3f s), peak %.0f MB, load %.2f",
                                                          row$seconds, row$first.s, row$peak.mb, row$load)
                          else row$status))
        }
      }
      unlink(input)
    }
  }
  all_cols <- unique(unlist(lapply(rows, names)))
  every <- do.call(rbind, lapply(rows, function(r) {
    for (col in setdiff(all_cols, names(r))) r[[col]] <- NA
    r[all_cols]
  }))
  write.csv(every, file.path(out_dir, "scale_rounds.csv"), row.names = FALSE)
}
# One row per shape, function and size: the first round's, its times the
# medians over the rounds where there were several.
tab <- every[every$round == 1L, ]
for (col in c("seconds", "first.s", "split.s", "loop.s", "load")) {
  tab[[col]] <- vapply(seq_len(nrow(tab)), function(i) {
    same <- every$shape == tab$shape[i] & every$fun == tab$fun[i] & every$size == tab$size[i] &
      every$status == "ok"
    if (tab$status[i] != "ok" || !any(same)) NA_real_ else stats::median(every[[col]][same])
  }, 0)
}
tab$rounds <- vapply(seq_len(nrow(tab)), function(i)
  sum(every$shape == tab$shape[i] & every$fun == tab$fun[i] & every$size == tab$size[i]), 0L)
tab <- tab[order(match(tab$shape, names(shapes)),
                 mapply(function(s, f) match(f, shapes[[s]]$funs), tab$shape, tab$fun), tab$size), ]
rownames(tab) <- NULL
# The ratio of fun's time to rival's column (its time, or the floor's loop
# alone) in each round, the median over the rounds: both times of a ratio
# come from the same round.
side_ratio <- function(shape, size, fun, rival, rival_col = "seconds") {
  pick <- function(f) every[every$shape == shape & every$size == size & every$fun == f &
                              every$status == "ok", ]
  a <- pick(fun)
  b <- pick(rival)
  m <- match(a$round, b$round)
  if (!nrow(a) || all(is.na(m))) return(NA_real_)
  stats::median(a$seconds / b[[rival_col]][m], na.rm = TRUE)
}
# Every function of a shape must give the same totals at a size (summed: the
# functions give them in different orders).
agree <- vapply(seq_len(nrow(tab)), function(i) {
  same <- tab$shape == tab$shape[i] & tab$size == tab$size[i] & tab$status == "ok"
  if (tab$status[i] != "ok") return(NA)
  isTRUE(all.equal(tab$checksum[i], tab$checksum[same][1], tolerance = 1e-9))
}, NA)
tab$agrees <- agree
if (any(agree %in% FALSE))
  stop("scale_bench: functions of one shape gave different totals: ",
       paste(unique(paste(tab$shape, tab$size)[agree %in% FALSE]), collapse = ", "))

# The growth from one size to the next, per doubling of the size:
# (value at the larger / value at the smaller) ^ (1 / log2(size ratio)).
# 1 is constant, 2 linear in the size, 4 quadratic. Not shown from values
# too small to measure a growth by (under 10 ms, under 5 MB).
growth <- function(col, least) {
  g <- rep(NA_real_, nrow(tab))
  for (i in seq_len(nrow(tab))) {
    prev <- which(tab$shape == tab$shape[i] & tab$fun == tab$fun[i] & tab$size < tab$size[i] &
                    tab$status == "ok")
    if (tab$status[i] != "ok" || !length(prev)) next
    j <- prev[which.max(tab$size[prev])]
    if (tab[[col]][j] >= least && tab[[col]][i] > 0)
      g[i] <- (tab[[col]][i] / tab[[col]][j])^(1 / log2(tab$size[i] / tab$size[j]))
  }
  g
}
tab$time.growth <- growth("seconds", 0.01)
tab$peak.growth <- growth("peak.mb", 5)
tab$vs.floor <- vapply(seq_len(nrow(tab)), function(i)
  side_ratio(tab$shape[i], tab$size[i], tab$fun[i], "floor"), 0)
tab$vs.floor.loop <- vapply(seq_len(nrow(tab)), function(i) {
  l <- side_ratio(tab$shape[i], tab$size[i], tab$fun[i], "floor", "loop.s")
  if (is.na(l)) tab$vs.floor[i] else l
}, 0)
write.csv(tab, file.path(out_dir, "scale.csv"), row.names = FALSE)

# ---- the page and the targets ---------------------------------------------------
f2 <- function(x, d = 2) ifelse(is.na(x), "", formatC(x, format = "f", digits = d))
fs <- function(x) ifelse(is.na(x), "", formatC(signif(x, 3), format = "fg", digits = 3, flag = "#"))
fn <- function(x) format(x, big.mark = ",", scientific = FALSE, trim = TRUE)
page <- c(
  if (nzchar(from))
    sprintf("Measured by `Rscript bench/scale_bench.R%s`, every measurement in a child R process under `ulimit -v` of %g GB; this page made again from those measurements (`--from`).",
            if (quick) " --quick" else "", limit_gb)
  else
    sprintf("Made by `Rscript bench/scale_bench.R%s` in %.1f minutes; every measurement in a child R process under `ulimit -v` of %g GB.",
            if (quick) " --quick" else "", as.numeric(difftime(Sys.time(), started, units = "mins")), limit_gb),
  sprintf("Seconds: the median of the later runs in the child, at every size alike (3 later runs, 1 where the first took 3 s or more); first s: the first run in the fresh process. Load: the 1-minute load average as the child began (the median over the rounds). At the sizes the targets are judged at every function ran in %d rounds in rotated order; there the times are medians over the rounds and each ratio the median over the rounds of the ratio within one round. Peak MB: the growth of resident memory during the first run (VmHWM after it minus VmRSS before it, the high-water mark reset through /proc/self/clear_refs after the inputs were made). Heap MB: R's gc() max used minus used before. Growth: the factor per doubling of the size from the size before (2 = linear, 4 = quadratic; not shown from under 10 ms or 5 MB). The floor is the `.C` entry in a loop on vectors split beforehand, the split counted with it (split s + loop s); `/ floor` divides by that whole, `/ loop` by the loop alone. plain_loop calls seamLoss() once per pair (the totals alone), details_loop errorDetails() (every component, as seamLossDataset() gives them). Every function of a shape gave the same totals at every size.", n_rounds),
  "")
for (shape in unique(tab$shape)) {
  s <- tab[tab$shape == shape, ]
  page <- c(page, sprintf("### %s: %s", shape, shapes[[shape]]$what), "",
            "| function | n | rows in | rows out | seconds | first s | load | rounds | growth | peak MB | growth | heap MB | input MB | result MB | split s + loop s | / floor | / loop | note |",
            "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
  for (i in seq_len(nrow(s))) {
    r <- s[i, ]
    if (r$status != "ok") {
      page <- c(page, sprintf("| %s | %s |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  | %s |", r$fun, fn(r$size), r$status))
      next
    }
    page <- c(page, sprintf("| %s | %s | %s | %s | %s | %s | %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s |  |",
                            r$fun, fn(r$size), fn(r$rows.in), fn(r$rows.out), fs(r$seconds), fs(r$first.s),
                            f2(r$load), r$rounds, f2(r$time.growth),
                            fs(r$peak.mb), f2(r$peak.growth), fs(r$heap.mb), fs(r$input.mb), fs(r$result.mb),
                            if (is.na(r$split.s)) "" else sprintf("%s + %s", fs(r$split.s), fs(r$loop.s)),
                            if (r$fun == "floor") "" else f2(r$vs.floor),
                            if (r$fun == "floor") "" else f2(r$vs.floor.loop)))
  }
  page <- c(page, "")
}

targets <- data.frame(target = character(), measured = character(), met = logical(), load = character())
target <- function(what, measured, ok, load = NA_real_)
  targets[nrow(targets) + 1L, ] <<- list(what, measured, if (quick) NA else ok,
                                         paste(f2(load), collapse = " / "))
at <- function(shape, fun, size = NULL) {
  i <- which(tab$shape == shape & tab$fun == fun)
  if (is.null(size)) size <- max(tab$size[i])
  tab[i[tab$size[i] == size], ]
}
if (!quick) {
  big <- function(shape, fun)
    if (is.null(shapes[[shape]])) tab[0L, ] else at(shape, fun, max(shapes[[shape]]$sizes))
  # The peak of seamLossDataset() at every size of the shape of many
  # sequences, 3M to 25M guess rows, where the call's own vectors are the
  # peak (at the small sizes of the other shapes it is R's own heap growing
  # by some tens of MB, whatever the input): the worst, and the largest size.
  d <- tab[tab$shape == "sequences" & tab$fun == "seamLossDataset" & tab$status == "ok" &
             tab$rows.in <= 25.1e6, ]
  if (nrow(d)) {
    k <- d$peak.mb / (d$input.mb + d$result.mb)
    w <- which.max(k)
    l <- which.max(d$rows.in)
    target(sprintf("seamLossDataset(), %s to %s guess rows: peak memory <= 2.5x input + result at every size",
                   fn(min(d$rows.in)), fn(max(d$rows.in))),
           sprintf("worst %.2fx (%s %s: %.0f MB; %.0f + %.0f MB); at %s rows %.2fx (%.0f MB; %.0f + %.0f MB)",
                   k[w], d$shape[w], fn(d$size[w]), d$peak.mb[w], d$input.mb[w], d$result.mb[w],
                   fn(d$rows.in[l]), k[l], d$peak.mb[l], d$input.mb[l], d$result.mb[l]),
           all(k <= 2.5), d$load[c(w, l)])
  }
  r <- big("per_sequence", "seamLossDataset")
  if (nrow(r)) {
    target(sprintf("seamLossDataset(), %s sequences x 5 per-sequence labels: < 0.5 GB peak and < 2 s", fn(r$size)),
           if (r$status == "ok") sprintf("%.2f GB, %.1f s", r$peak.mb / 1024, r$seconds) else r$status,
           r$status == "ok" && r$peak.mb < 512 && r$seconds < 2, r$load)
  }
  for (fun in c("penaltyError", "penaltyCrossValidation")) {
    shape <- if (fun == "penaltyError") "penalty" else "cross_validation"
    limit <- if (fun == "penaltyError") 1.3 else 1.2
    s <- tab[tab$shape == shape & tab$status == "ok", ]
    if (nrow(s) >= 2L) {
      lo <- s[which.min(s$size), ]
      hi <- s[which.max(s$size), ]
      # Measured alike at both sizes: the later runs' medians, and beside
      # them the first runs in fresh processes.
      k <- (hi$seconds / hi$rows.in) / (lo$seconds / lo$rows.in)
      k1 <- (hi$first.s / hi$rows.in) / (lo$first.s / lo$rows.in)
      target(sprintf("%s(): time per row at %s rows <= %gx that at %s (later runs; first runs beside)",
                     fun, fn(hi$rows.in), limit, fn(lo$rows.in)),
             sprintf("%.2fx (%.2f s; %.4f s); first runs %.2fx (%.2f s; %.4f s)",
                     k, hi$seconds, lo$seconds, k1, hi$first.s, lo$first.s),
             k <= limit, c(lo$load, hi$load))
      m <- hi$peak.mb / hi$input.mb
      target(sprintf("%s(), %s rows: peak memory at most a few (<= 3) times the input", fun, fn(hi$rows.in)),
             sprintf("%.0f MB, %.1fx the input (%.0f MB)", hi$peak.mb, m, hi$input.mb), m <= 3, hi$load)
    }
  }
  for (shape in names(target_size)) {
    size <- target_size[[shape]]
    r <- at(shape, "seamLossDataset", size)
    if (!nrow(r) || r$status != "ok") next
    label <- sprintf("%s %s", shape, fn(size))
    limit <- if (shape %in% c("small", "sequences")) 1.2 else 1.4
    target(sprintf("seamLossDataset() <= %gx the floor with its split, %s (median of %d rounds)",
                   limit, label, r$rounds), f2(r$vs.floor), r$vs.floor <= limit, r$load)
    v <- side_ratio(shape, size, "seamLossDataset", "details_loop")
    target(sprintf("seamLossDataset() <= 1.0x a loop of errorDetails() (every component), %s", label),
           f2(v), v <= 1, r$load)
    # For the record, not targets: the .C loop alone and the totals-only
    # rivals.
    other <- vapply(c("plain_loop", "data.table"), function(f) side_ratio(shape, size, "seamLossDataset", f), 0)
    target(sprintf("for the record: seamLossDataset() / the .C loop alone, / plain loop of seamLoss(), / data.table, %s",
                   label), paste(f2(c(r$vs.floor.loop, other)), collapse = " / "), NA, r$load)
  }
}
write.csv(targets, file.path(out_dir, "scale_targets.csv"), row.names = FALSE)
if (nrow(targets)) {
  page <- c(page, "### Targets", "", "| target | measured | verdict | load |", "|---|---|---|---|",
            sprintf("| %s | %s | %s | %s |", targets$target, targets$measured,
                    ifelse(is.na(targets$met), "", ifelse(targets$met, "met", "**missed**")),
                    targets$load), "")
}
writeLines(page, file.path(out_dir, "scale.md"))
message("scale_bench: wrote ", file.path(out_dir, "scale.md"))
