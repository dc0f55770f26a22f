# The score columns of the summed tables (by model, by parameter, by
# interval of penalties), in their order.
score_cols <- c("n.breaks", "n.guesses", "false.positive", "false.negative", "imprecision",
                "guess.unidentified", "total")

# The rows of one sequence of a signal table, in order of position.
sequence_rows <- function(signal, sequence) {
  one <- signal[signal$sequence == sequence, ]
  one[order(one$position), ]
}
