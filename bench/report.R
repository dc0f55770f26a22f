# Turns the raw outputs of bench/run.sh into bench/results/results.md and
# the plots bench/results/*.png. Every time is a median over repetitions and
# every ratio compares benchmarks of the same run.
# Usage: Rscript bench/report.R --raw=DIR --out=DIR [--seconds=S] [--command=TEXT]

source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])),
                 "args.R"))
raw <- opt("raw", "bench/results/raw")
out <- opt("out", "bench/results")
command <- opt("command", "bash bench/run.sh")
seconds <- suppressWarnings(as.numeric(opt("seconds", NA)))
md <- character()
add <- function(...) md <<- c(md, paste0(...))
sig <- function(x, digits = 3) formatC(signif(x, digits), digits = digits, format = "fg", flag = "#")
ratio <- function(x) sprintf("%.2f", x)
fmt_n <- function(n) ifelse(n >= 1e4 & abs(log10(n) - round(log10(n))) < 1e-9,
                            paste0("1e", round(log10(n))), format(n, scientific = FALSE, trim = TRUE))
verdict <- function(ok) ifelse(is.na(ok), "", ifelse(ok, "met", "**missed**"))
table_md <- function(df) {
  add("| ", paste(names(df), collapse = " | "), " |")
  add("|", paste(rep("---|", ncol(df)), collapse = ""))
  for (i in seq_len(nrow(df))) add("| ", paste(unlist(df[i, ]), collapse = " | "), " |")
  add("")
}
# Each target with the load average it was measured under (the 1-minute
# load as its benchmark began; several where it was measured in rounds or
# at several sizes), where its benchmark records it.
targets <- data.frame(target = character(), measured = character(), verdict = character(),
                      load = character())
target <- function(what, measured, ok, load = "") {
  if (is.numeric(load)) load <- paste(sprintf("%.2f", load), collapse = " / ")
  if (is.na(load)) load <- ""
  targets[nrow(targets) + 1, ] <<- list(what, measured, verdict(ok), load)
}

# ---- native -----------------------------------------------------------------
# Google Benchmark writes NaN (e.g. the coefficient of variation of a counter
# that is 0 in every repetition), which is not JSON.
read_gbench <- function(file)
  jsonlite::fromJSON(gsub(":\\s*-?(nan|inf)\\b", ": null",
                          paste(readLines(file), collapse = "\n"), ignore.case = TRUE))
native <- read_gbench(file.path(raw, "native.json"))
runs <- native$benchmarks
runs <- runs[runs$run_type == "iteration", ]
if (!is.null(runs$error_occurred)) runs <- runs[!isTRUE(runs$error_occurred), ]
runs$fun <- sub("/.*", "", runs$run_name)
runs$sorted <- grepl("sorted:1", runs$run_name)
unit_ns <- c(ns = 1, us = 1e3, ms = 1e6, s = 1e9)
runs$copy_ns <- ifelse(runs$fun %in% c("copy", "stdsort"), runs$real_time * unit_ns[runs$time_unit], NA)
key <- unique(runs[, c("nb", "ng", "sorted")])
key <- key[order(key$sorted, key$nb != key$ng, key$nb, key$ng), ]
nat <- do.call(rbind, lapply(seq_len(nrow(key)), function(i) {
  k <- key[i, ]
  at <- runs$nb == k$nb & runs$ng == k$ng & runs$sorted == k$sorted
  ed <- runs[at & runs$fun == "errorDetails", ]
  sl <- runs[at & runs$fun == "seamLoss", ]
  data.frame(nb = k$nb, ng = k$ng, sorted = k$sorted, elements = k$nb + k$ng,
             copy = median(runs$copy_ns[at & runs$fun == "copy"]),
             stdsort = if (any(at & runs$fun == "stdsort")) median(runs$copy_ns[at & runs$fun == "stdsort"]) else NA,
             floor = median(c(ed$floor_ns, sl$floor_ns)),
             errorDetails = median(ed$measured_ns), seamLoss = median(sl$measured_ns),
             ed_ratio = median(ed$ratio), sl_ratio = median(sl$ratio),
             ed_lo = min(ed$ratio), ed_hi = max(ed$ratio), sl_lo = min(sl$ratio), sl_hi = max(sl$ratio),
             reps = nrow(sl), pairs = sum(sl$pairs),
             floor_faults = median(c(ed$floor_faults, sl$floor_faults)),
             ed_faults = median(ed$measured_faults), sl_faults = median(sl$measured_faults))
}))
nat$shape <- ifelse(nat$sorted, "already sorted", ifelse(nat$nb == nat$ng, "random", "random, few breaks"))
in_target <- !nat$sorted & nat$nb == nat$ng & nat$nb >= 1e4
# ---- R ----------------------------------------------------------------------
have_r <- file.exists(file.path(raw, "r_timings.csv"))
if (have_r) {
  rt <- read.csv(file.path(raw, "r_timings.csv"))
  rmem <- read.csv(file.path(raw, "r_memory.csv"))
  rcheck <- read.csv(file.path(raw, "r_check.csv"))
  rsource <- readLines(file.path(raw, "r_source.txt"))
  wide <- reshape(rt[, c("n", "round", "expr", "median_s")], idvar = c("n", "round"),
                  timevar = "expr", direction = "wide")
  names(wide) <- sub("^median_s\\.", "", names(wide))
  rsum <- do.call(rbind, lapply(split(wide, wide$n), function(w) {
    r <- function(a, b) median(w[[a]] / w[[b]])
    load <- if (is.null(rt$load)) NA_real_ else median(rt$load[rt$n == w$n[1]])
    data.frame(n = w$n[1], rounds = nrow(w), load = load,
               empty_call = median(w$empty_call), empty_call_by_name = median(w$empty_call_by_name),
               empty_c = median(w$empty_c), empty_closure = median(w$empty_closure),
               seamLoss = median(w$seamLoss),
               errorDetails = median(w$errorDetails), entry_C = median(w$entry_C),
               entry_Call = median(w$entry_Call), plain_R = median(w$plain_R),
               strong_R = median(w$strong_R),
               strong_sl = r("strong_R", "seamLoss"), strong_ed = r("strong_R", "errorDetails"),
               sl_entryC = r("seamLoss", "entry_C"), ed_entryCall = r("errorDetails", "entry_Call"),
               sl_empty = r("seamLoss", "empty_call"), ed_empty = r("errorDetails", "empty_call"),
               plain_sl = r("plain_R", "seamLoss"), plain_ed = r("plain_R", "errorDetails"),
               entryC_empty = r("entry_C", "empty_call"), entryCall_empty = r("entry_Call", "empty_call"),
               emptyc_empty = r("empty_c", "empty_call"),
               closure_empty = r("empty_closure", "empty_call"),
               sl_closure = r("seamLoss", "empty_closure"), ed_closure = r("errorDetails", "empty_closure"))
  }))
}

have_batch <- file.exists(file.path(raw, "batch.csv"))
have_cross <- file.exists(file.path(raw, "r_crossover.csv"))
have_large <- file.exists(file.path(raw, "r_large.csv"))

# ---- plots --------------------------------------------------------------------
png(file.path(out, "native_scaling.png"), width = 1400, height = 620, res = 120)
par(mfrow = c(1, 2), mar = c(4.5, 4.5, 3, 1))
sq <- nat[nat$nb == nat$ng, ]
rnd <- sq[!sq$sorted, ]
srt <- sq[sq$sorted, ]
per <- function(d, col) d[[col]] / d$elements
ylim <- range(c(per(sq, "floor"), per(sq, "seamLoss"), per(sq, "errorDetails")))
plot(rnd$nb, per(rnd, "floor"), log = "xy", type = "b", pch = 16, col = "black", ylim = ylim * c(0.8, 1.2),
     xlab = "n breaks (and as many guesses)", ylab = "ns per element (breaks + guesses)",
     main = "Native: time per element", xaxt = "n")
axis(1, at = 10^(1:7), labels = parse(text = paste0("10^", 1:7)))
lines(rnd$nb, per(rnd, "errorDetails"), type = "b", pch = 17, col = "royalblue")
lines(rnd$nb, per(rnd, "seamLoss"), type = "b", pch = 15, col = "firebrick")
if (nrow(srt)) {
  lines(srt$nb, per(srt, "floor"), type = "b", pch = 1, lty = 2, col = "black")
  lines(srt$nb, per(srt, "errorDetails"), type = "b", pch = 2, lty = 2, col = "royalblue")
  lines(srt$nb, per(srt, "seamLoss"), type = "b", pch = 0, lty = 2, col = "firebrick")
}
# n log n of the sorts: per element it grows as log n; anchored on the floor.
anchor <- rnd[which.min(abs(log10(rnd$nb) - 4)), ]
xs <- 10^seq(1, log10(max(rnd$nb)), length.out = 50)
lines(xs, per(anchor, "floor") * log2(2 * xs) / log2(2 * anchor$nb), col = "grey50", lty = 3, lwd = 2)
legend("topleft", bty = "n", cex = 0.8,
       legend = c("qsort floor", "errorDetails", "seamLoss", "dashed: already sorted",
                  "dotted: c * log n (n log n total)"),
       col = c("black", "royalblue", "firebrick", "black", "grey50"),
       lty = c(1, 1, 1, 2, 3), pch = c(16, 17, 15, NA, NA))
plot(rnd$nb, rnd$sl_ratio, log = "x", type = "b", pch = 15, col = "firebrick",
     ylim = c(0.9, max(c(1.3, sq$sl_ratio, sq$ed_ratio)) * 1.05), xaxt = "n",
     xlab = "n breaks (and as many guesses)", ylab = "time / qsort floor (same run)",
     main = "Native: ratio to the floor (median over repetitions)")
axis(1, at = 10^(1:7), labels = parse(text = paste0("10^", 1:7)))
lines(rnd$nb, rnd$ed_ratio, type = "b", pch = 17, col = "royalblue")
if (nrow(srt)) {
  lines(srt$nb, srt$sl_ratio, type = "b", pch = 0, lty = 2, col = "firebrick")
  lines(srt$nb, srt$ed_ratio, type = "b", pch = 2, lty = 2, col = "royalblue")
}
abline(h = c(1, 1.15), col = c("grey50", "darkorange"), lty = c(1, 2))
rect(1e4, 0, 1e8, 1.15, col = adjustcolor("darkorange", 0.08), border = NA)
legend("topleft", bty = "n", cex = 0.8, legend = c("seamLoss", "errorDetails",
       "dashed: already sorted", "target 1.15 (n >= 1e4)"),
       col = c("firebrick", "royalblue", "black", "darkorange"), lty = c(1, 1, 2, 2),
       pch = c(15, 17, NA, NA))
invisible(dev.off())

if (have_r) {
  png(file.path(out, "r_scaling.png"), width = 1400, height = 620, res = 120)
  par(mfrow = c(1, 2), mar = c(4.5, 4.5, 3, 1))
  us <- function(col) rsum[[col]] * 1e6
  cols <- c(empty_call = "grey40", seamLoss = "firebrick", errorDetails = "royalblue", plain_R = "darkgreen")
  plot(rsum$n, us("plain_R"), log = "xy", type = "n", xaxt = "n",
       ylim = range(c(us("empty_call"), us("plain_R"), us("seamLoss"), us("errorDetails"))),
       xlab = "n breaks (and as many guesses)", ylab = "microseconds per call",
       main = "From R: time per call (median)")
  axis(1, at = 10^(1:6), labels = parse(text = paste0("10^", 1:6)))
  for (e in names(cols)) lines(rsum$n, us(e), type = "b", pch = 16, col = cols[[e]])
  lines(rsum$n, us("entry_C"), type = "b", lty = 3, col = "firebrick")
  lines(rsum$n, us("entry_Call"), type = "b", lty = 3, col = "royalblue")
  legend("topleft", bty = "n", cex = 0.8,
         legend = c("empty .Call (floor)", "seamLoss()", "errorDetails()", "plain R (sort, findInterval, tabulate)",
                    "dotted: the entry alone, no R checks"),
         col = c(cols, "black"), lty = c(1, 1, 1, 1, 3), pch = c(16, 16, 16, 16, NA))
  plot(rsum$n, rsum$plain_sl, log = "xy", type = "b", pch = 16, col = "firebrick", xaxt = "n",
       ylim = range(c(0.1, 20, rsum$plain_sl, rsum$plain_ed)),
       xlab = "n breaks (and as many guesses)", ylab = "plain-R time / package time",
       main = "From R: speed-up over plain R (median of rounds)")
  axis(1, at = 10^(1:6), labels = parse(text = paste0("10^", 1:6)))
  lines(rsum$n, rsum$plain_ed, type = "b", pch = 17, col = "royalblue")
  abline(h = c(1, 10), lty = c(1, 2), col = c("grey50", "darkorange"))
  legend("topright", bty = "n", cex = 0.8, legend = c("seamLoss()", "errorDetails()", "target 10x"),
         col = c("firebrick", "royalblue", "darkorange"), lty = c(1, 1, 2), pch = c(16, 17, NA))
  invisible(dev.off())
}

# ---- targets ------------------------------------------------------------------
native_load <- if (is.null(native$context$load_avg)) "" else native$context$load_avg[1]
for (i in which(in_target)) {
  target(sprintf("native seamLoss <= 1.15x floor, random, n = %s", fmt_n(nat$nb[i])),
         sprintf("%.3f", nat$sl_ratio[i]), nat$sl_ratio[i] <= 1.15, native_load)
  target(sprintf("native errorDetails <= 1.15x floor, random, n = %s", fmt_n(nat$nb[i])),
         sprintf("%.3f", nat$ed_ratio[i]), nat$ed_ratio[i] <= 1.15, native_load)
}
if (have_r) {
  s10 <- rsum[rsum$n == 10, ]
  if (nrow(s10)) {
    target("seamLoss() from R, 10/10, <= 1.45x the raw .C entry", ratio(s10$sl_entryC),
           s10$sl_entryC <= 1.45, s10$load)
    target("errorDetails() from R, 10/10, <= 2.0x the raw .Call entry", ratio(s10$ed_entryCall),
           s10$ed_entryCall <= 2.0, s10$load)
  }
  for (i in seq_len(nrow(rsum))) {
    need <- if (rsum$n[i] <= 100) 10 else if (rsum$n[i] == 1e5) 1.5 else if (rsum$n[i] == 1e6) 1.4 else NA
    if (is.na(need)) next
    target(sprintf("seamLoss() >= %sx faster than strong plain R, n = %s", need, fmt_n(rsum$n[i])),
           paste0(ratio(rsum$strong_sl[i]), "x"), rsum$strong_sl[i] >= need, rsum$load[i])
    target(sprintf("errorDetails() >= %sx faster than strong plain R, n = %s", need, fmt_n(rsum$n[i])),
           paste0(ratio(rsum$strong_ed[i]), "x"), rsum$strong_ed[i] >= need, rsum$load[i])
  }
  if (nrow(s10)) {
    target("seamLoss() from R, 10/10, <= 3x empty .Call (earlier target)", ratio(s10$sl_empty),
           s10$sl_empty <= 3, s10$load)
    target("errorDetails() from R, 10/10, <= 4x empty .Call (earlier target)", ratio(s10$ed_empty),
           s10$ed_empty <= 4, s10$load)
  }
  for (i in seq_len(nrow(rsum))) {
    target(sprintf("seamLoss() >= 10x faster than plain R, n = %s (earlier target)", fmt_n(rsum$n[i])),
           paste0(ratio(rsum$plain_sl[i]), "x"), rsum$plain_sl[i] >= 10, rsum$load[i])
    target(sprintf("errorDetails() >= 10x faster than plain R, n = %s (earlier target)", fmt_n(rsum$n[i])),
           paste0(ratio(rsum$plain_ed[i]), "x"), rsum$plain_ed[i] >= 10, rsum$load[i])
  }
}
if (have_batch) {
  batch <- read.csv(file.path(raw, "batch.csv"), check.names = FALSE)
  q <- grep("^seamLossDataset\\(\\), first", batch$what)
  if (length(q))
    target(sprintf("%s <= 1.0x a plain loop over seamLoss()", batch$what[q]),
           batch[q, "time / plain loop over seamLoss()"],
           as.numeric(batch[q, "time / plain loop over seamLoss()"]) <= 1.0,
           if (is.null(batch$load)) "" else as.character(batch$load[q]))
}
# The penalty, runner and scale benchmarks judge their own targets (target,
# measured, met).
for (csv in file.path(raw, c("penalty.csv", "margin.csv", "binseg.csv", "runner.csv", "cluster.csv", "scale_targets.csv"))) {
  if (!file.exists(csv)) next
  own <- read.csv(csv)
  for (i in seq_len(nrow(own)))
    target(own$target[i], own$measured[i], own$met[i],
           if (is.null(own$load) || is.na(own$load[i])) "" else as.character(own$load[i]))
}

# ---- Python -----------------------------------------------------------------
# bench/python_bench.py writes its targets and its section itself.
have_py <- file.exists(file.path(raw, "python_targets.csv"))
if (have_py) {
  pt <- read.csv(file.path(raw, "python_targets.csv"), stringsAsFactors = FALSE)
  for (i in seq_len(nrow(pt)))
    target(pt$target[i], pt$measured[i], as.logical(pt$met[i]),
           if (is.null(pt$load) || is.na(pt$load[i])) "" else as.character(pt$load[i]))
}

# ---- the page ---------------------------------------------------------------
commit <- tryCatch(system("git rev-parse --short HEAD", intern = TRUE), error = function(e) "?")
dirty <- tryCatch(length(system("git status --porcelain -- scoring r_interface R src bench ':!bench/results'", intern = TRUE)) > 0,
                  error = function(e) FALSE)
cpu <- tryCatch(sub(".*: ", "", grep("model name", readLines("/proc/cpuinfo"), value = TRUE)[1]),
                error = function(e) "?")
ctx <- native$context
add("# seamLoss benchmarks")
add("")
add("Made by `", command, "` on ", format(Sys.time(), "%Y-%m-%d %H:%M UTC", tz = "UTC"),
    ", commit ", commit, if (dirty) " (the working tree had changes not yet committed)" else "",
    if (!is.na(seconds)) sprintf(", in %.1f minutes", seconds / 60) else "", ".")
add("Machine: ", cpu, ", ", ctx$num_cpus, " CPUs, load average ",
    paste(sprintf("%.2f", ctx$load_avg), collapse = " "), " when the native run began; ",
    R.version.string, ". The machine is shared and noisy: read the ratios, which compare",
    " benchmarks of this same run; times are medians over repetitions.")
add("")
add("## Targets")
add("")
table_md(targets)

add("## 1. Native: errorDetails and seamLoss against the qsort floor")
add("")
add("Google Benchmark (bench/native_bench.cpp), repetitions in random interleaved order. The",
    " floor is the two `qsort` calls with `compare_bases` on copies of the same data. Each",
    " benchmark times the floor and the measured function in pairs, back to back and in",
    " alternating order: a block of floor calls (about 2e5 elements' worth, so small calls",
    " are timed many at a time), then a block of measured calls, or the other way round.",
    " Each ratio is the median over the pairs of one repetition, then the median over the",
    " repetitions (the range over repetitions in brackets); times per element are medians of",
    " the same blocks. Every call, floor or measured, first copies the unsorted (or, for",
    " the sorted rows, the sorted) input into its work arrays, timed with it, so that no call",
    " re-sorts sorted data; the copy's share of the floor is shown. The calls take turns over",
    " many different input sets (about 2e6 positions in all, so 1e5 sets of 10 + 10 and one set",
    " at 1e6 and up), the floor and the measured function over the same sets in the same",
    " order: sorting one small list again and again would let the branch predictor learn it",
    " (that makes qsort on 1000 + 1000 positions look almost twice as fast). errorDetails writes into",
    " caller-owned output arrays made once before timing, as its contract has it; seamLoss",
    " obtains and frees its 40 bytes per element of scratch in every call. Positions are",
    " distinct, gaps of 1 to 19 bases, last_base = 20 n + 100.")
add("")
span <- function(m, lo, hi) sprintf("%.2f (%.2f-%.2f)", m, lo, hi)
tab <- data.frame(input = nat$shape, breaks = fmt_n(nat$nb), guesses = fmt_n(nat$ng),
                  `floor ns/elt` = sig(nat$floor / nat$elements),
                  `errorDetails ns/elt` = sig(nat$errorDetails / nat$elements),
                  `seamLoss ns/elt` = sig(nat$seamLoss / nat$elements),
                  `errorDetails / floor (range)` = span(nat$ed_ratio, nat$ed_lo, nat$ed_hi),
                  `seamLoss / floor (range)` = span(nat$sl_ratio, nat$sl_lo, nat$sl_hi),
                  `copy / floor` = sprintf("%.2f%%", 100 * nat$copy / nat$floor),
                  `std::sort ns/elt (reference)` = sig(nat$stdsort / nat$elements),
                  `page faults per call: floor, errorDetails, seamLoss` =
                    sprintf("%.0f, %.0f, %.0f", nat$floor_faults, nat$ed_faults, nat$sl_faults),
                  `reps x pairs` = sprintf("%d x %.0f", nat$reps, nat$pairs / nat$reps),
                  check.names = FALSE)
table_md(tab)
add("![native scaling](native_scaling.png)")
add("")
tun_file <- file.path(raw, "native_tunables.json")
if (file.exists(tun_file)) {
  tr <- read_gbench(tun_file)$benchmarks
  tr <- tr[tr$run_type == "iteration", ]
  tr$fun <- sub("/.*", "", tr$run_name)
  tk <- unique(tr[, c("fun", "nb", "ng")])
  tk <- tk[order(tk$fun, tk$nb), ]
  trows <- do.call(rbind, lapply(seq_len(nrow(tk)), function(i) {
    k <- tk[i, ]
    t <- tr[tr$fun == k$fun & tr$nb == k$nb & tr$ng == k$ng, ]
    d <- nat[!nat$sorted & nat$nb == k$nb & nat$ng == k$ng, ]
    data.frame(`function` = k$fun, n = fmt_n(k$nb),
               `/ floor, default malloc` = ratio(if (k$fun == "seamLoss") d$sl_ratio else d$ed_ratio),
               `faults per call, default` = sprintf("%.0f", if (k$fun == "seamLoss") d$sl_faults else d$ed_faults),
               `/ floor, memory kept` = ratio(median(t$ratio)),
               `faults per call, kept` = sprintf("%.0f", median(t$measured_faults)),
               check.names = FALSE)
  }))
  add("Fresh pages: seamLoss's scratch is new memory in every call. glibc gives a freed block",
      " back to the kernel when it was mmapped (blocks above the mmap threshold, which starts at",
      " 128 KiB and rises with the blocks freed, to at most 32 MiB) or when the heap top grows past",
      " the trim threshold; the next call's first write to each 4 KiB page of its 40 bytes per",
      " element then takes a page fault, and the kernel zeroes the page (the faults column above;",
      " on this virtual machine a fault costs microseconds). Whether a size faults depends on what",
      " the process allocated and freed before, since glibc raises its mmap threshold each time it",
      " frees an mmapped block; the faults column of one run is one history. The same benchmarks with glibc told",
      " to keep freed memory",
      " (`GLIBC_TUNABLES=glibc.malloc.trim_threshold=4000000000:glibc.malloc.mmap_threshold=33554432`;",
      " blocks above 32 MiB, as at 1e7, are mmapped whatever the setting):")
  add("")
  table_md(trows)
}

fresh_files <- Sys.glob(file.path(raw, "native_fresh_*.json"))
if (length(fresh_files)) {
  fr <- do.call(rbind, lapply(fresh_files, function(f) {
    b <- read_gbench(f)$benchmarks
    b <- b[b$run_type == "iteration", ]
    b$fun <- sub("/.*", "", b$run_name)
    do.call(rbind, lapply(split(b, b$fun), function(d)
      data.frame(`function` = d$fun[1], n = fmt_n(d$nb[1]), `/ floor (median)` = ratio(median(d$ratio)),
                 `range` = sprintf("%.2f-%.2f", min(d$ratio), max(d$ratio)),
                 `faults per call` = sprintf("%.0f", median(d$measured_faults)),
                 check.names = FALSE)))
  }))
  fr <- fr[order(fr$`function`, as.numeric(sub("1e", "", fr$n))), ]
  add("Each size alone in a fresh process (the sizes above run one after another in one process,",
      " and glibc's mmap threshold, which rises each time it frees an mmapped block, then keeps",
      " later scratch on the heap): here glibc gives the scratch of each seamLoss call back to the",
      " kernel (as mmapped blocks, or as the trimmed top of the heap), and its pages fault again",
      " in the next call.")
  add("")
  table_md(fr)
}

if (have_r) {
  add("## 2. From R: seamLoss() and errorDetails() against an empty .Call and plain R")
  add("")
  add("bench::mark, ", paste(unique(range(rsum$rounds)), collapse = " to "), " rounds per size (order",
      " reversed every other round), each round's median; the table shows the median over rounds",
      " of the times and of the per-round ratios. Package: ", rsource, ".")
  add("The floor is `.Call` of a C function that does nothing (bench/empty_call.c), with the same",
      " three vectors, resolved once as a NativeSymbolInfo object (as the package resolves its own",
      " entries in .onLoad): the least any native call from R costs, so a ratio to it is the",
      " strictest measure of our overhead. Beside it, to split the cost up: the same call by name",
      " with `PACKAGE=`, a byte-compiled R function that only makes the empty call, an empty `.C`",
      " with seamLoss's six arguments, and the two entries called directly (no R checks). Plain R",
      " is the same total in vectorised, byte-compiled base R (sort, findInterval, tabulate;",
      " bench/r_bench.R).")
  add("")
  add(sprintf("Agreement of plain R with the package on %d random cases (valid and failing, 0 to 1000 positions): totals equal (to 1e-13) in %d, bit-identical in %d; the components identical to errorDetails() in %d of %d valid cases; the strong rival's totals equal in %d and its components identical in %d. Bit-identity of the total is not expected of plain R: `sum()` adds in long double, seamLoss one double at a time in a fixed order.",
              nrow(rcheck), sum(rcheck$equal_total), sum(rcheck$identical_total),
              sum(rcheck$identical_components, na.rm = TRUE), sum(!is.na(rcheck$identical_components)),
              sum(rcheck$equal_strong), sum(rcheck$identical_strong, na.rm = TRUE)))
  add("The strong rival is the same in the style of a careful R programmer: radix sorts,",
      " findInterval, tabulate and one radix order() by region and distance for each break's",
      " least distance (bench/r_bench.R).")
  add("")
  us <- function(x) sig(x * 1e6)
  rtab <- data.frame(n = fmt_n(rsum$n), `empty .Call us` = us(rsum$empty_call),
                     `seamLoss() us` = us(rsum$seamLoss), `errorDetails() us` = us(rsum$errorDetails),
                     `plain R us` = us(rsum$plain_R), `strong plain R us` = us(rsum$strong_R),
                     `seamLoss() / empty` = ratio(rsum$sl_empty), `errorDetails() / empty` = ratio(rsum$ed_empty),
                     `plain R / seamLoss()` = ratio(rsum$plain_sl), `plain R / errorDetails()` = ratio(rsum$plain_ed),
                     `strong / seamLoss()` = ratio(rsum$strong_sl), `strong / errorDetails()` = ratio(rsum$strong_ed),
                     check.names = FALSE)
  table_md(rtab)
  add("Where the time of a small call goes (median us; ratios to the empty .Call):")
  add("")
  btab <- data.frame(n = fmt_n(rsum$n), `empty .Call` = us(rsum$empty_call),
                     `same by name` = us(rsum$empty_call_by_name),
                     `R function making it` = paste0(us(rsum$empty_closure), " (", ratio(rsum$closure_empty), ")"),
                     `empty .C (6 args)` = paste0(us(rsum$empty_c), " (", ratio(rsum$emptyc_empty), ")"),
                     `.C entry alone` = paste0(us(rsum$entry_C), " (", ratio(rsum$entryC_empty), ")"),
                     `seamLoss()` = paste0(us(rsum$seamLoss), " (", ratio(rsum$sl_empty), ")"),
                     `.Call entry alone` = paste0(us(rsum$entry_Call), " (", ratio(rsum$entryCall_empty), ")"),
                     `errorDetails()` = paste0(us(rsum$errorDetails), " (", ratio(rsum$ed_empty), ")"),
                     check.names = FALSE)
  table_md(btab[rsum$n <= 1000, ])
  add("The R functions against the raw entries they call (the entry with its arguments made",
      " beforehand, no R checks): at 10 breaks and guesses seamLoss() is ",
      ratio(rsum$sl_entryC[rsum$n == 10]), "x the .C entry and errorDetails() ",
      ratio(rsum$ed_entryCall[rsum$n == 10]), "x the .Call entry. An R function that only",
      " makes the empty .Call costs ", ratio(rsum$closure_empty[rsum$n == 10]), "x the empty",
      " .Call itself: the closure call and the forcing of its three arguments, which every",
      " R function pays. errorDetails() also pays for the calling handler that turns the entry's",
      " fixed-text error into the package's classed one with the offending element: R has no",
      " cheaper way to see an error raised in native code, and the checks that would avoid the",
      " handler (anyDuplicated(), is.unsorted(), a sort) cost more than it at this size.")
  add("")
  add("![R scaling](r_scaling.png)")
  add("")
}
if (have_cross) {
  cross <- read.csv(file.path(raw, "r_crossover.csv"))
  add("The sorted hand-over: the .C entry on lists in the caller's order (the library's qsort)",
      " and after R's radix sort of both (qsort then finds them in order); the R functions sort",
      " first above 1400 positions.")
  add("")
  table_md(data.frame(n = fmt_n(cross$n), `qsort only us` = sig(cross$qsort_only_s * 1e6),
                      `radix sort first us` = sig(cross$radix_first_s * 1e6),
                      `radix first / qsort only` = ratio(cross$ratio), check.names = FALSE))
}
if (have_large) {
  large <- read.csv(file.path(raw, "r_large.csv"))
  add(sprintf("One large call, %s breaks and %s guesses, median of 3 (a native call runs to its end before R sees an interrupt): %s.",
              fmt_n(large$n[1]), fmt_n(large$n[1]),
              paste(sprintf("%s %.2f s", large$expr, large$median_s), collapse = ", ")))
  add("")
}

add("## 3. Batch scoring")
add("")
if (have_batch) {
  notes <- if (file.exists(file.path(raw, "batch_notes.md"))) readLines(file.path(raw, "batch_notes.md"))
  add(notes)
  add("")
  table_md(batch)
}

if (file.exists(file.path(raw, "penalty.md"))) {
  add("## 4. Choosing a penalty")
  add("")
  add("bench/penalty_bench.R: penaltyError() on a simulated data set of nested paths whose",
      " costs fall with random bumps, the rows of the two tables in different orders.")
  add("")
  add(readLines(file.path(raw, "penalty.md")))
  add("")
}
if (file.exists(file.path(raw, "binseg.md"))) {
  add("## 4b. Binary segmentation at scale")
  add("")
  add("bench/binseg_bench.R: the built-in binseg method (its path followed while a larger model",
      " can still win) and binarySegmentation() on one long sequence, time and peak R memory.")
  add("")
  add(readLines(file.path(raw, "binseg.md")))
  add("")
}
if (file.exists(file.path(raw, "runner.md"))) {
  add("## 5. Benchmark runner")
  add("")
  add("bench/runner_bench.R: benchmarkSegmenters() sequentially and with two workers",
      " (plan(multisession, workers = 2)). The overhead is the wall time less the methods' own",
      " run times (the sum of the seconds column).")
  add("")
  add(readLines(file.path(raw, "runner.md")))
  add("")
}
if (file.exists(file.path(raw, "cluster.md"))) {
  add("### Through a batch scheduler (SLURM)")
  add("")
  add("bench/cluster_bench.sh and bench/cluster_bench.R: the same runner under future.batchtools'",
      " batchtools_slurm plan with the package's job template (inst/templates/slurm.tmpl).")
  add("")
  add(readLines(file.path(raw, "cluster.md")))
  add("")
}

add("## 6. Memory")
add("")
add("Native, by bench/memory_probe.cpp: a malloc interposer counts every heap request (glibc's",
    " qsort included, which takes a merge buffer of 4 bytes per element of its own above 1 KiB);",
    " 'minus floor' subtracts what the two qsort calls alone ask for on the same data, which",
    " leaves seamLoss's scratch. Peak resident growth is read from VmHWM in a child process",
    " after resetting it (clear_refs), so only the call itself counts.")
add("")
add(readLines(file.path(raw, "memory_native.md")))
add("")
if (have_r) {
  add("From R: bench's mem_alloc (R heap only, via Rprofmem, which sees vectors of more than",
      " 128 bytes one by one; smaller ones only as new pages, so sizes below 1000 are not shown).",
      " The .Call entry allocates the two copies and six output vectors that the expected column",
      " counts (4 or 8 bytes per element plus a 48-byte header each; the list and its names are",
      " small vectors); `.C` copies the two position vectors. seamLoss's native scratch is malloc'd",
      " outside R's heap and is not in mem_alloc. Above 1400 positions the R functions hand the",
      " entries lists sorted by R's radix sort, which allocates a sorted copy of each list (and",
      " order()'s working space): the columns of the R functions hold that too.")
  add("")
  mw <- reshape(rmem, idvar = "n", timevar = "expr", direction = "wide")
  names(mw) <- sub("^mem_alloc\\.", "", names(mw))
  mw <- mw[mw$n >= 1000, ]
  hdr <- function(n) 4 * n + 48
  expect_call <- 2 * hdr(mw$n) + 3 * (8 * mw$n + 48) + (8 * mw$n + 48) + 2 * hdr(mw$n)
  expect_c <- 2 * hdr(mw$n)
  mtab <- data.frame(n = fmt_n(mw$n), `errorDetails()` = mw$errorDetails, `.Call entry` = mw$entry_Call,
                     `expected: 2 copies + 6 vectors` = expect_call,
                     `seamLoss()` = mw$seamLoss, `.C entry` = mw$entry_C,
                     `expected: .C's 2 copies` = expect_c, `plain R` = mw$plain_R,
                     check.names = FALSE)
  table_md(mtab)
}
if (file.exists(file.path(raw, "scale.md"))) {
  add("## 7. Scale")
  add("")
  add("bench/scale_bench.R: the batch functions as a study grows (longer sequences, more",
      " sequences, more models, models labelled per sequence), each shape at a few sizes, each",
      " measurement in a child process of its own: time, peak memory and the growth per doubling,",
      " against the native floor, a plain loop over seamLoss(), a loop of errorDetails() and",
      " data.table grouping.")
  add("")
  add(readLines(file.path(raw, "scale.md")))
  add("")
}
if (file.exists(file.path(raw, "collapse.md"))) {
  add("### collapse as a fast path of seamLossDataset()")
  add("")
  add("bench/collapse_bench.R: collapse's functions against the base-R steps they would replace",
      " (the sequence numbers, the model numbers, the radix order of the rows), and the bound of",
      " what they would save as a share of the whole call.")
  add("")
  add(readLines(file.path(raw, "collapse.md")))
  add("")
}
if (have_py) {
  add("## 8. Python")
  add("")
  add(readLines(file.path(raw, "python.md")))
}
writeLines(md, file.path(out, "results.md"))
