# Per-call cost of seamLoss() and errorDetails() against the floor, an empty
# .Call, with bench::mark medians. Also measures the same functions with the
# entry points looked up by name on every call, the variant that resolving
# them once at load time replaced. Not a test: run it by hand on a quiet
# machine.
#   Rscript bench/per_call_cost.R --empty=PATH/bench_empty_call.so [--lib=RLIB]
# The empty entry is the one CMake builds as bench_empty_call
# (bench/empty_call.c); the package is loaded from RLIB.
source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])),
                 "args.R"))
lib <- opt("lib")
if (nzchar(lib)) .libPaths(c(lib, .libPaths()))
suppressMessages(library(bench))
library(seamLoss)
ns <- asNamespace("seamLoss")

# The floor: an empty .Call with the same three arguments.
empty <- getNativeSymbolInfo("bench_empty_call",
                             dyn.load(opt("empty", "build/bench/bench_empty_call.so")))

# The by-name variants: the package's own functions with the symbol objects
# replaced by the entry names and PACKAGE.
errorDetails_by_name <- errorDetails
body(errorDetails_by_name) <- parse(text = sub(
  ".Call(.errorDetails_entry, ", '.Call("errorDetails_interface", PACKAGE = "seamLoss", ',
  paste(deparse(body(errorDetails)), collapse = "\n"), fixed = TRUE))[[1]]
seamLoss_by_name <- seamLoss
body(seamLoss_by_name) <- parse(text = sub(
  ".C(.seamLoss_entry, ", '.C("seamLoss_interface", PACKAGE = "seamLoss", ',
  paste(deparse(body(seamLoss)), collapse = "\n"), fixed = TRUE))[[1]]
environment(errorDetails_by_name) <- environment(seamLoss_by_name) <- ns
errorDetails_by_name <- compiler::cmpfun(errorDetails_by_name)
seamLoss_by_name <- compiler::cmpfun(seamLoss_by_name)

# A typical small model: 5 true breaks, 8 guesses, as integers and as the
# doubles that c() gives.
bi <- c(3L, 70L, 500L, 999L, 5000L)
gi <- c(8L, 1L, 4L, 600L, 71L, 4000L, 9000L, 20L)
lbi <- 100001L
bd <- as.double(bi); gd <- as.double(gi); lbd <- as.double(lbi)
stopifnot(identical(seamLoss_by_name(bi, gi, lbi), seamLoss(bi, gi, lbi)),
          identical(errorDetails_by_name(bi, gi, lbi), errorDetails(bi, gi, lbi)))

res <- bench::mark(
  "empty .Call" = .Call(empty, bi, gi, lbi),
  "errorDetails(int)" = errorDetails(bi, gi, lbi),
  "errorDetails(int), by name" = errorDetails_by_name(bi, gi, lbi),
  "errorDetails(double)" = errorDetails(bd, gd, lbd),
  "seamLoss(int)" = seamLoss(bi, gi, lbi),
  "seamLoss(int), by name" = seamLoss_by_name(bi, gi, lbi),
  "seamLoss(double)" = seamLoss(bd, gd, lbd),
  check = FALSE, min_iterations = 100000, time_unit = "us")
print(res[, c("expression", "median", "itr/sec", "mem_alloc", "n_gc")])
