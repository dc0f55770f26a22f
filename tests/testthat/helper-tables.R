# The score columns of the summed tables (by model, by parameter, by
# interval of penalties), in their order.
score_cols <- c("n.breaks", "n.guesses", "false.positive", "false.negative", "imprecision",
                "guess.unidentified", "total")

# The rows of one sequence of a signal table, in order of position.
sequence_rows <- function(signal, sequence) {
  one <- signal[signal$sequence == sequence, ]
  one[order(one$position), ]
}

# The simulated profiles segmented by binary segmentation (six breaks at
# most, with costs), their data set, the error of every penalty and a
# cross-validation of it: what the plot and print tests draw and print,
# made once.
simulated_results <- local({
  cache <- NULL
  function() {
    if (!is.null(cache)) return(cache)
    p <- simulatedProfiles
    path <- binarySegmentation(p$signal, max.breaks = 6, costs = TRUE)
    ds <- seamLossDataset(p$breaks, path$guesses, p$last.base)
    cache <<- list(p = p, path = path, ds = ds, pe = penaltyError(path$costs, ds),
                   cv = penaltyCrossValidation(path$costs, ds, folds = 4, seed = 1))
    cache
  }
})
