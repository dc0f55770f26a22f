# The plot functions draw on any device without error and return what they
# document.

test_that("plotModelPath() returns the row with least error", {
  path <- list(NULL, 50, c(50, 120), c(50, 90, 120), c(20, 50, 90, 120))
  scores <- seamLossModels(c(48, 125), path, 200)
  best <- with_null_device(plotModelPath(scores))
  expect_identical(best, scores[which.min(scores$total), , drop = FALSE])
  expect_identical(best$n.guesses, 2L)
  # Rows in any order, another x column, one model alone, and a data-set table.
  # Labels (text) are drawn evenly in row order.
  best <- with_null_device(plotModelPath(scores[5:1, ], x = "model", legend = FALSE))
  expect_identical(best$model, "[[3]]")
  expect_identical(with_null_device(plotModelPath(scores[4, ])), scores[4, ])
  # Evenly spaced: the drawing changes, the model with least error does not.
  scores$penalty <- c(16, 8, 4, 2, 0.5)
  best <- with_null_device(plotModelPath(scores, x = "penalty", even = TRUE))
  expect_identical(best$penalty, 4)
  p <- simulatedProfiles
  ds <- seamLossDataset(p$breaks, binarySegmentation(p$signal, 3), p$last.base)
  best <- with_null_device(plotModelPath(ds$by.model, ylim = c(0, 40)))
  expect_identical(best, ds$by.model[which.min(ds$by.model$total), ])
})

test_that("plotModelPath() refuses what it cannot draw", {
  scores <- seamLossModels(c(48, 125), list(NULL, 50, 60), 200)
  with_null_device({
    expect_refusals(list(
      refusal(plotModelPath(scores[0, ]), "'scores' has no rows to plot"),
      refusal(plotModelPath(scores, x = "n.breaks"),
              "'scores' column 'n.breaks' has the value 2 twice; plot one model path at a time"),
      refusal(plotModelPath(scores[-8]), "missing: 'total'"),
      refusal(plotModelPath(as.list(scores)), "'scores' must be a data frame")),
      call = "plotModelPath")
  })
})

test_that("plotModelPath() breaks a tie by the least x, whatever the row order", {
  scores <- data.frame(n.guesses = c(3L, 1L, 2L), false.positive = c(0, 0, 1),
                       false.negative = c(1, 1, 0), imprecision = 0,
                       guess.unidentified = 0, total = c(1, 1, 1))
  best <- with_null_device(plotModelPath(scores))
  expect_identical(best$n.guesses, 1L)
  expect_identical(rownames(best), "2")
  scores$penalty <- c(0.5, 8, 2)
  best <- with_null_device(plotModelPath(scores, x = "penalty", even = TRUE))
  expect_identical(best$penalty, 0.5)
})

test_that("plotSequence() returns the detail tables, with or without signal", {
  set.seed(1)
  y <- c(rnorm(40), rnorm(30, 3), rnorm(30))
  # Worked by hand, last base 100. Breaks 40 and 70: regions 1..55 and
  # 56..99. Guess 38 lies 2 of 39 bases left of 40 and 45 lies 5 of 15 to
  # its right, so 38 is the detection and 45 a false positive; 71 lies 1 of
  # 29 right of 70.
  no.breaks <- data.frame(position = integer(), left = integer(), right = integer(),
                          n.guesses = integer(), nearest = integer(),
                          false.positive = double(), false.negative = double(),
                          imprecision = double())
  no.guesses <- data.frame(position = integer(), break.position = integer(),
                           distance = double(),
                           counts.as = factor(character(), levels = c("detection", "false.positive",
                                                                      "unidentified")),
                           guess.unidentified = double())
  two.breaks <- function(guesses, nearest, fp, fn, imp)
    data.frame(position = c(40L, 70L), left = c(1L, 56L), right = c(55L, 99L),
               n.guesses = guesses, nearest = nearest, false.positive = fp,
               false.negative = fn, imprecision = imp)
  cases <- list(
    list(breaks = c(40, 70), guess = c(71, 45, 38),
         want.breaks = two.breaks(c(2L, 1L), c(38L, 71L), c(1, 0), c(0, 0), c(2 / 39, 1 / 29)),
         want.guesses = data.frame(position = c(38L, 45L, 71L), break.position = c(40L, 40L, 70L),
                                   distance = c(2 / 39, 5 / 15, 1 / 29),
                                   counts.as = factor(c("detection", "false.positive", "detection"),
                                                      levels = levels(no.guesses$counts.as)),
                                   guess.unidentified = c(0, 0, 0))),
    list(breaks = c(70, 40), guess = NULL,
         want.breaks = two.breaks(c(0L, 0L), c(NA_integer_, NA_integer_), c(0, 0), c(1, 1), c(0, 0)),
         want.guesses = no.guesses),
    list(breaks = NULL, guess = c(90, 10),
         want.breaks = no.breaks,
         want.guesses = data.frame(position = c(10L, 90L), break.position = NA_integer_,
                                   distance = NA_real_,
                                   counts.as = factor(c("unidentified", "unidentified"),
                                                      levels = levels(no.guesses$counts.as)),
                                   guess.unidentified = c(1, 1))),
    list(breaks = NULL, guess = NULL, want.breaks = no.breaks, want.guesses = no.guesses))
  for (i in seq_along(cases)) {
    case <- cases[[i]]
    for (legend in c(TRUE, FALSE)) {
      got <- with_null_device(plotSequence(case$breaks, case$guess, 100,
                                           signal = if (legend) y, main = "a sequence",
                                           legend = legend))
      expect_identical(names(got), c("breaks", "guesses"))
      expect_identical(got$breaks, case$want.breaks, info = paste("case", i))
      expect_identical(got$guesses, case$want.guesses, info = paste("case", i))
      # The detection's distance is its break's imprecision, exactly.
      det <- got$guesses[got$guesses$counts.as == "detection", ]
      expect_identical(det$distance,
                       got$breaks$imprecision[match(det$break.position, got$breaks$position)])
    }
  }
  with_null_device({
    expect_refusal(plotSequence(40, 41, 100, signal = y[-1]),
                   "'signal' must hold one value per base, 100 values (or give 'positions', the base of each value), not 99")
    # Errors of the scoring name the user's call, not the inner one.
    for (f in c("plotSequence", "breakDetails", "guessDetails"))
      expect_refusal(do.call(f, list(40, 100, 100)), "^guess out of range: guess\\[1\\] is 100",
                     class = c("seamLoss_position_error", "seamLoss_error"), call = f, fixed = FALSE,
                     fields = list(argument = "guess", status = 1L, index = 1L, value = 100L))
    expect_refusal(breakDetails(40, "a", 100), "'guess' must be an integer or double vector",
                   call = "breakDetails")
  })
})

test_that("plotSequence() draws a signal at given positions, in any type, and any signal", {
  set.seed(2)
  at <- sort(sample(1:1000, 60))
  y <- rnorm(60)
  with_null_device({
    d <- plotSequence(c(400, 700), c(390, 720), 1000, signal = y, positions = at, type = "l")
    expect_identical(d, list(breaks = breakDetails(c(400, 700), c(390, 720), 1000),
                             guesses = guessDetails(c(400, 700), c(390, 720), 1000)))
    # An all-NA signal draws nothing and warns of nothing.
    expect_silent(plotSequence(40, 41, 100, signal = rep(NA_real_, 100)))
    expect_silent(plotSequence(40, 41, 100, signal = rep(2, 100), type = "b"))
    expect_refusals(list(
      refusal(plotSequence(40, 41, 100, signal = y, positions = at),
              "'positions' must be bases from 1 to last.base = 100"),
      refusal(plotSequence(40, 41, 1000, signal = y, positions = at[-1]),
              "'positions' must give the base of each value of 'signal': 60 values, not 59"),
      refusal(plotSequence(40, 41, 100, positions = 1:3),
              "'positions' gives the bases of 'signal', which is missing"),
      refusal(plotSequence(40, 41, 100, type = "h"), "'type' must be one of"),
      refusal(plotSequence(40, 41, 100, legend = NA), "'legend' must be TRUE or FALSE")),
      call = "plotSequence")
  })
})

test_that("plotModelPath() refuses totals and flags it cannot draw, with what is wrong", {
  scores <- seamLossModels(c(48, 125), list(NULL, 50, c(50, 120)), 200)
  with_null_device({
    # The scores with these totals.
    totals <- function(total) {
      bad <- scores
      bad$total <- total
      bad
    }
    expect_refusals(list(
      refusal(plotModelPath(totals(replace(scores$total, 2, NA))),
              "'scores' column 'total' must be finite numbers; row 2 holds NA"),
      refusal(plotModelPath(totals(NA_real_)),
              "'scores' column 'total' must be finite numbers; row 1 holds NA"),
      refusal(plotModelPath(totals(as.character(scores$total))),
              "'scores' column 'total' must be numbers, not values of type character"),
      refusal(plotModelPath(scores, legend = NA), "'legend' must be TRUE or FALSE"),
      refusal(plotModelPath(scores, legend = "yes"), "'legend' must be TRUE or FALSE"),
      refusal(plotModelPath(scores, even = 1), "'even' must be TRUE or FALSE")),
      call = "plotModelPath")
  })
})

# ---- plot() and autoplot() on every result: what they draw ------------------

plot_results <- local({
  cache <- NULL
  function() {
    if (!is.null(cache)) return(cache)
    r <- simulated_results()
    p <- r$p
    cache <<- c(r, list(
                   # binseg beside k evenly spaced guesses, whose totals reach
                   # a hundred times the least.
                   b = benchmarkSegmenters(p$signal, p$breaks, p$last.base, seed = 1,
                                           methods = list(binseg = "binseg", k = segmenter(
                                             function(signal, parameter) {
                                               n <- nrow(signal)
                                               signal$position[unique(round(seq_len(parameter) *
                                                                              n / (parameter + 1)))]
                                             }, c(0, 1, 2, 4, 8, 16, 32, 64))))))
    cache
  }
})

test_that("the long tables stack every component from 0 up to each position's total", {
  r <- plot_results()
  bm <- r$ds$by.model
  cases <- list(
    list(what = "data set", long = as.data.frame(r$ds, what = "models"), wide = bm, key = bm$model),
    list(what = "as.data.frame", long = as.data.frame(r$ds), wide = bm, key = bm$model),
    list(what = "benchmark best", long = as.data.frame(r$b, what = "best"), wide = r$b$best,
         key = r$b$best$method),
    list(what = "benchmark parameters", long = as.data.frame(r$b, what = "parameters"),
         wide = r$b$by.parameter, key = paste(r$b$by.parameter$method, r$b$by.parameter$parameter)),
    list(what = "penalty table", long = seamLoss:::fortify.seamLossPenaltyError(r$pe),
         wide = as.data.frame(r$pe),
         key = r$pe$min.penalty),
    list(what = "cross-validation", long = as.data.frame(r$cv), wide = r$cv$by.fold,
         key = r$cv$by.fold$fold))
  for (case in cases) {
    long <- case$long
    n <- nrow(case$wide)
    expect_identical(nrow(long), 4L * n, info = case$what)
    expect_identical(levels(long$component),
                     c("false positive", "false negative", "imprecision", "unidentified guess"))
    # Component by component, in the order of the wide table's rows.
    cols <- c("false.positive", "false.negative", "imprecision", "guess.unidentified")
    want <- unlist(case$wide[cols], use.names = FALSE)
    expect_identical(long$error, want, info = case$what)
    stacked <- matrix(long$ymax, ncol = 4L)
    expect_identical(stacked, t(apply(as.matrix(case$wide[cols]), 1L, cumsum)),
                     ignore_attr = TRUE, info = case$what)
    expect_identical(long$ymin, c(numeric(n), stacked[, 1:3]), info = case$what)
    expect_identical(long$total, rep(case$wide$total, 4L), info = case$what)
  }
  # Each data set's model sits at its value; the least is marked once.
  long <- as.data.frame(r$ds)
  expect_identical(long$x[1:nrow(bm)], as.double(bm$model))
  expect_identical(long$least[1:nrow(bm)], bm$total == min(bm$total))
  rates <- as.data.frame(r$ds, what = "rates")
  expect_identical(rates$value[rates$rate == "recall"], detectionRates(bm)$recall)
  times <- as.data.frame(r$b, what = "time")
  expect_identical(times$below.resolution, r$b$scores$seconds == 0)
})

test_that("plot() draws each result's components, totals, least error and every label", {
  r <- plot_results()
  bm <- r$ds$by.model
  rec <- recorded_plot(plot(r$ds))
  expect_identical(rec$value, bm[which.min(bm$total), ])
  # Four stacks from 0, the last reaching each total (the other rectangles
  # are the legend's).
  rects <- Filter(function(a) length(a[[1L]]) == nrow(bm), drawn(rec, "C_rect"))
  expect_length(rects, 4L)
  expect_identical(rects[[1L]][[2L]], numeric(nrow(bm)))
  expect_equal(rects[[4L]][[4L]], bm$total)
  expect_true(any(grepl("least 10.16 at model = 1", drawn_text(rec), fixed = TRUE)))
  # Each sequence, largest error first, at the least-error model.
  rec <- recorded_plot(plot(r$ds, "sequences"))
  at.best <- r$ds$by.sequence[r$ds$by.sequence$model == 1L, ]
  expect_identical(rec$value$sequence[1:nrow(at.best)],
                   at.best$sequence[order(-at.best$total, seq_len(nrow(at.best)))])
  expect_true(all(at.best$sequence %in% drawn_text(rec)))
  # The rates, one line each, every model labelled.
  rec <- recorded_plot(plot(r$ds, "rates"))
  ys <- lapply(drawn(rec, "C_plotXY"), `[[`, 1L)
  expect_true(any(vapply(ys, function(xy) identical(xy$y, detectionRates(bm)$region.f1), NA)))
  expect_true(all(as.character(bm$model) %in% drawn_text(rec)))
  # A penalty table is drawn by plotPenaltyError(); a cross-validation fold by fold.
  expect_identical(recorded_plot(plot(r$pe))$value, r$pe[r$pe$least.error, ])
  # Its rates as steps over the same intervals.
  rec <- recorded_plot(plot(r$pe, "rates"))
  rates <- detectionRates(r$pe)
  expect_identical(rec$value$value[rec$value$rate == "recall"], rates$recall)
  steps <- lapply(drawn(rec, "C_plotXY"), function(a) a[[1L]]$y)
  for (j in c("precision", "recall", "region.f1"))
    expect_true(any(vapply(steps, identical, NA, rep(rates[[j]], each = 2L))), info = j)
  expect_true("Detection rates of every penalty" %in% drawn_text(rec))
  rec <- recorded_plot(plot(r$cv))
  folds <- r$cv$by.fold
  expect_identical(rec$value, as.data.frame(r$cv))
  expect_true(all(sprintf("%s\npenalty %s", folds$fold, format(folds$penalty, digits = 3)) %in%
                    drawn_text(rec)))
  expect_true(any(grepl(sprintf("total %s", format(r$cv$overall$total, digits = 4)),
                        drawn_text(rec), fixed = TRUE)))
  expect_refusal(plot(r$ds, "nope"), "'what' must be one of", call = "plot")
  # Models of two columns: evenly spaced, labelled by both, the row returned
  # as by.model holds it.
  g <- r$path$guesses
  g$method <- "binseg"
  two <- seamLossDataset(r$p$breaks, g, r$p$last.base, model = c("method", "model"))
  rec <- recorded_plot(plot(two))
  expect_identical(rec$value, two$by.model[which.min(two$by.model$total), ])
  expect_true(all(paste0("binseg, ", 0:6) %in% drawn_text(rec)))
})

test_that("the parameter panels share one axis, log-aware, with every value labelled", {
  r <- plot_results()
  rec <- recorded_plot(plot(r$b, "parameters"))
  windows <- lapply(drawn(rec, "C_plot_window"), `[[`, 2L)
  expect_length(windows, 2L)
  expect_identical(windows[[1L]], windows[[2L]])
  labels <- drawn_text(rec)
  expect_true(all(c("0", "1", "2", "4", "8", "16", "32", "64") %in% labels))
  expect_true(all(c("0.5", "1", "2", "4", "8") %in% labels))
  # Totals from 1.4 to 150: the error axis is log(1 + error), its ticks
  # labelled in errors, so that the least stays well off the axis.
  d <- r$b$by.parameter
  expect_gt(max(d$total), 20 * min(d$total))
  expect_true(all(c("0", "1", "2", "5", "10", "100") %in% labels))
  # The bars: rectangles at 1, 2, ... of a panel, 0.8 wide.
  bars <- function(rec) Filter(function(a) isTRUE(all.equal(a[[1L]], seq_along(a[[1L]]) - 0.4)),
                               drawn(rec, "C_rect"))
  tops <- unlist(lapply(bars(rec), `[[`, 4L))
  expect_length(bars(rec), 8L)
  expect_identical(lengths(lapply(bars(rec), `[[`, 1L)), rep(c(5L, 8L), each = 4L))
  expect_equal(max(tops), log1p(max(d$total)))
  expect_gt(log1p(min(d$total)) / windows[[1L]][2L], 0.05)
  # Linear when asked, the same axis for both.
  rec <- recorded_plot(plot(r$b, "parameters", log = FALSE))
  windows <- lapply(drawn(rec, "C_plot_window"), `[[`, 2L)
  expect_identical(windows[[1L]], windows[[2L]])
  expect_equal(max(unlist(lapply(bars(rec), `[[`, 4L))), max(d$total))
  expect_refusal(plot(r$b, "parameters", log = NA), "'log' must be TRUE or FALSE", call = "plot")
})

test_that("the run-time plot says the clock's resolution and draws runs below it apart", {
  b <- plot_results()$b
  cases <- list(
    # Times of a millisecond clock: the resolution is its step.
    list(seconds = rep_len(c(0, 0.001, 0.003, 0, 0.002), nrow(b$scores)), run = NULL,
         resolution = 0.001),
    # The resolution the runner recorded wins over the step of the times.
    list(seconds = rep_len(c(0, 2e-6, 5e-5), nrow(b$scores)), run = 1e-6, resolution = 1e-6),
    list(seconds = rep_len(c(3e-5, 2e-6, 5e-5), nrow(b$scores)), run = 1e-7, resolution = 1e-7))
  for (case in cases) {
    b$scores$seconds <- case$seconds
    b$run$clock.resolution <- case$run
    rec <- recorded_plot(plot(b, "time"))
    n.low <- sum(case$seconds == 0)
    expect_identical(rec$value$resolution, rep(case$resolution, 2L))
    expect_identical(sum(rec$value$below.resolution), n.low)
    expect_true(any(grepl(sprintf("clock resolution %s s", format(case$resolution)),
                          drawn_text(rec), fixed = TRUE)))
    lines <- drawn(rec, "C_abline")
    expect_true(any(vapply(lines, function(a) identical(a[[3L]], case$resolution), NA)))
    # No run is drawn at a made-up floor: the zeros are triangles below
    # the line, the others boxes at their times.
    low <- Filter(function(a) identical(a[[3L]], 6), drawn(rec, "C_plotXY"))
    expect_identical(length(unlist(lapply(low, function(a) a[[1L]]$y))), n.low)
    if (n.low) expect_true(all(unlist(lapply(low, function(a) a[[1L]]$y)) < case$resolution))
  }
})

test_that("plotSequence() shows a guess on a break's base, and titles itself with the total", {
  rec <- recorded_plot(plotSequence(c(40, 70), c(40, 45, 71), 100))
  segs <- drawn(rec, "C_segments")
  at <- function(s) s[[1L]]
  # The break at 40 broad and solid, the guess on it narrower and dashed.
  expect_true(any(vapply(segs, function(s) 40.5 %in% at(s) && identical(s$lwd, 4), NA)))
  expect_true(any(vapply(segs, function(s) 40.5 %in% at(s) && identical(s$lwd, 1.5) &&
                           identical(s$lty, 2), NA)))
  d <- errorDetails(c(40, 70), c(40, 45, 71), 100)
  title <- sprintf("total error %s = 1 false pos. + 0 false neg. + %s imprecision + 0 unidentified",
                   format(seamLoss(c(40, 70), c(40, 45, 71), 100), digits = 4),
                   format(sum(d$imprecision), digits = 3))
  expect_true(title %in% drawn_text(rec))
  expect_true("mine" %in% drawn_text(recorded_plot(plotSequence(40, 40, 100, main = "mine"))))
  # Whole tables: the sequence and model named, the same as their positions.
  r <- plot_results()
  p <- r$p
  s <- "sample1.chr2"
  got <- with_null_device(plotSequence(p$breaks, r$path$guesses, p$last.base, signal = p$signal,
                                       sequence = s, model = list(model = 3)))
  g <- r$path$guesses
  want <- with_null_device(plotSequence(p$breaks$position[p$breaks$sequence == s],
                                        g$position[g$sequence == s & g$model == 3], 240,
                                        signal = p$signal$signal[p$signal$sequence == s]))
  expect_identical(got, want)
  rec <- recorded_plot(plotSequence(p$breaks, r$b, p$last.base))
  expect_true(any(grepl("sample1.chr1, model (method = 'binseg', parameter = '",
                        drawn_text(rec), fixed = TRUE)))
  with_null_device(expect_refusals(list(
    refusal(plotSequence(p$breaks, g, p$last.base, sequence = "nope"),
            "'sequence' must name one sequence of 'last.base', such as 'sample1.chr1'"),
    refusal(plotSequence(p$breaks, g, p$last.base, model = list(k = 1)),
            "'model' must be a named list of values of the model columns of the guesses ('model')"),
    refusal(plotSequence(40, 41, 100, sequence = "a"),
            "'sequence' and 'model' choose from whole tables")),
    call = "plotSequence"))
})

test_that("autoplot() draws the same content as ggplot layers, faceted by method", {
  skip_if_not_installed("ggplot2")
  r <- plot_results()
  layer_data <- function(p, i) p$layers[[i]]$data
  # The column a layer maps to an aesthetic (its quosure, a formula, names it).
  mapped <- function(layer, aes) all.vars(layer$mapping[[aes]])
  p <- ggplot2::autoplot(r$ds)
  expect_s3_class(p, "ggplot")
  expect_identical(p$data[names(as.data.frame(r$ds))], as.data.frame(r$ds))
  expect_s3_class(p$layers[[1L]]$geom, "GeomRect")
  expect_identical(vapply(c("xmin", "xmax", "ymin", "ymax", "fill"), function(a)
    mapped(p$layers[[1L]], a), ""), c(xmin = "xmin", xmax = "xmax", ymin = "ymin", ymax = "ymax",
                                       fill = "component"))
  expect_identical(layer_data(p, 2L)$total, r$ds$by.model$total)
  expect_identical(mapped(p$layers[[2L]], "y"), "total")
  expect_identical(layer_data(p, 4L)$model, 1L)
  expect_match(p$labels$title, "least 10.16 at model = 1", fixed = TRUE)
  # The benchmark's parameters, a panel per method, every value as text.
  p <- ggplot2::autoplot(r$b, "parameters")
  expect_s3_class(p$facet, "FacetWrap")
  expect_identical(names(p$facet$params$facets), "method")
  labels <- p$layers[[length(p$layers)]]$data
  expect_identical(labels$label, ifelse(is.na(r$b$by.parameter$parameter), "(no parameter)",
                                        as.character(r$b$by.parameter$parameter)))
  built <- ggplot2::ggplot_build(p)
  expect_identical(built$layout$panel_params[[1L]]$y$limits,
                   built$layout$panel_params[[2L]]$y$limits)
  # Penalties: the components over each interval, the least one marked.
  p <- ggplot2::autoplot(r$pe)
  expect_identical(nrow(p$data), 4L * nrow(r$pe))
  least <- layer_data(p, 3L)
  expect_identical(c(least$min.penalty, least$max.penalty),
                   c(r$pe$min.penalty[r$pe$least.error], r$pe$max.penalty[r$pe$least.error]))
  expect_match(p$labels$caption, "^cut at ")
  p <- ggplot2::autoplot(r$pe, "rates")
  expect_identical(p$data$value[p$data$rate == "region F1"], detectionRates(r$pe)$region.f1)
  expect_identical(mapped(p$layers[[1L]], "colour"), "rate")
  # Several methods: a panel each, no stacks.
  two <- rbind(transform(r$path$costs, method = "a"), transform(r$path$costs, method = "b"))
  scores <- rbind(transform(r$ds$by.sequence, method = "a"), transform(r$ds$by.sequence, method = "b"))
  p <- ggplot2::autoplot(penaltyError(two, scores))
  expect_identical(names(p$facet$params$facets), "method")
  # Times, folds, rates.
  p <- ggplot2::autoplot(r$b, "time")
  rule <- Filter(function(l) inherits(l$geom, "GeomHline"), p$layers)
  expect_identical(rule[[1L]]$data$yintercept, seamLoss:::.timed_resolution(r$b))
  p <- ggplot2::autoplot(r$cv)
  expect_identical(layer_data(p, 2L)$total, r$cv$by.fold$total)
  p <- ggplot2::autoplot(r$ds, "rates") + ggplot2::theme_minimal()
  expect_identical(sort(unique(as.character(p$data$rate))), c("precision", "recall", "region F1"))
  # Without ggplot2, autoplot() says so.
  local_internal(.have = function(pkg) FALSE)
  expect_refusal(ggplot2::autoplot(r$ds), "autoplot() needs the package ggplot2",
                 class = c("seamLoss_missing_package", "seamLoss_error"))
})

test_that("the scores per annotator: each annotator's sums of each model, beside their mean", {
  r <- plot_results()
  p <- r$p
  # Two annotators, the second's breaks three bases later; every sequence
  # has a row for each.
  truth <- merge(data.frame(sequence = p$last.base$sequence), p$breaks, all.x = TRUE)
  two <- rbind(transform(truth, annotator = "A"),
               transform(truth, annotator = "B", position = position + 3L))
  ds <- seamLossDataset(two, r$path$guesses, p$last.base)
  long <- as.data.frame(ds, what = "annotators")
  totals <- long[long$component == "false positive", ]
  ba <- ds$by.annotator
  for (a in c("A", "B")) for (m in unique(ba$model)) {
    want <- sum(ba$total[ba$annotator == a & ba$model == m])
    expect_equal(totals$total[totals$annotator == a & totals$model == m], want,
                 info = paste(a, m))
  }
  least <- totals[totals$least, ]
  expect_identical(as.character(least$annotator), c("A", "B"))
  for (a in c("A", "B")) {
    t <- totals[totals$annotator == a, ]
    expect_identical(least$model[least$annotator == a], t$model[which.min(t$total)])
  }
  rec <- recorded_plot(plot(ds, "annotators"))
  ys <- lapply(drawn(rec, "C_plotXY"), function(a) a[[1L]]$y)
  # The mean over the annotators, by.model's total, is one of the lines.
  expect_true(any(vapply(ys, identical, NA, ds$by.model$total)))
  expect_true(all(c("annotator A", "annotator B", "mean over the annotators") %in% drawn_text(rec)))
  if (requireNamespace("ggplot2", quietly = TRUE)) {
    g <- ggplot2::autoplot(ds, "annotators")
    expect_identical(names(g$facet$params$facets), "annotator")
    expect_identical(g$data[names(long)], long)
  }
  expect_refusal(plot(r$ds, "annotators"),
                 "the data set has no scores per annotator: its true breaks had no 'annotator' column",
                 call = "plot")
  # plotSequence() of the tables draws both annotators' breaks.
  rec <- recorded_plot(plotSequence(two, r$path$guesses, p$last.base, sequence = "sample1.chr1"))
  at <- unlist(lapply(drawn(rec, "C_segments"), `[[`, 1L))
  first <- p$breaks$position[p$breaks$sequence == "sample1.chr1"]
  expect_true(all((c(first, first + 3L) + 0.5) %in% at))
})

test_that("plotSequence() with several annotators: each named once in a legend that fits", {
  set.seed(1)
  y <- c(rnorm(40), rnorm(30, 3), rnorm(30))
  marks <- list(reviewer.one = c(40, 70), reviewer.two = c(42, 68), reviewer.three = integer())
  legend_of <- function(rec) unlist(lapply(drawn(rec, "C_text"), `[[`, 2L))
  # At R's default size and narrower, nothing of the legend runs past the plot.
  for (w in c(7, 5, 4)) {
    where <- drawn_within_width(plotSequence(marks, c(38, 45, 71, 90), 100, signal = y), width = w)
    expect_true(all(where$inside), info = paste(w, "inches"))
  }
  # The scored annotator is the true break's line, named once; one who
  # marked nothing is named so, without a line; the others each once.
  rec <- recorded_plot(plotSequence(marks, c(38, 45, 71, 90), 100, signal = y))
  labels <- legend_of(rec)
  expect_identical(sum(grepl("reviewer.one", labels, fixed = TRUE)), 1L)
  expect_true(all(c("annotator reviewer.one (scored)", "annotator reviewer.two",
                    "annotator reviewer.three: no breaks") %in% labels))
  expect_false(any(c("true break", "annotator reviewer.three") %in% labels))
  # No line is drawn at a break of the one who marked nothing, and none
  # stands for them in the legend: the legend's lines are the entries with one.
  cases <- list(
    list(marks = list(a = integer(), b = c(30, 60)), scored = "annotator a (scored): no breaks"),
    list(marks = list(a = c(20, 50), b = integer()), scored = "annotator a (scored)"))
  for (k in cases) {
    labels <- legend_of(recorded_plot(plotSequence(k$marks, 25, 100)))
    expect_true(k$scored %in% labels, info = k$scored)
    expect_identical(sum(grepl("annotator a", labels, fixed = TRUE)), 1L)
    expect_identical(sum(grepl("annotator b", labels, fixed = TRUE)), 1L)
  }
  # One annotator, or none: the legend as it always was.
  labels <- legend_of(recorded_plot(plotSequence(c(40, 70), c(38, 45, 71), 100)))
  expect_true("true break" %in% labels)
  expect_false(any(grepl("annotator", labels)))
})

test_that("plot() of a table of rates draws precision, recall and F1 of each row, labelled", {
  s <- seamLossModels(breaks = c(48, 125), last.base = 200,
                      guesses = list(NULL, 50, c(50, 120), c(50, 60, 120), 180))
  r <- detectionRates(s)
  expect_s3_class(r, "seamLossRates")
  rec <- recorded_plot(plot(r))
  long <- rec$value
  expect_identical(long$value[long$rate == "recall"], r$recall)
  expect_identical(long$value[long$rate == "precision"], r$precision)
  expect_identical(long$value[long$rate == "region F1"], r$region.f1)
  expect_true(all(c(s$model, "Detection rates") %in% drawn_text(rec)))
  steps <- lapply(drawn(rec, "C_plotXY"), function(a) a[[1L]]$y)
  expect_true(any(vapply(steps, identical, NA, long$value[long$rate == "region F1"])))
  # A penalty table with its rates: the rates of every penalty.
  pe <- plot_results()$pe
  rated <- detectionRates(pe)
  expect_identical(recorded_plot(plot(rated))$value, recorded_plot(plot(pe, "rates"))$value)
  if (requireNamespace("ggplot2", quietly = TRUE))
    expect_identical(ggplot2::autoplot(r)$data[names(long)], long, ignore_attr = TRUE)
})
