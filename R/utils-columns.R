# The score columns, in their order: every scorer writes them so, and the
# prints and plots read them by these names. The components of the total
# come with the short names the prints give them, so that a table of them
# fits a line.
.component_columns <- c("false.positive", "false.negative", "imprecision", "guess.unidentified")
.component_labels <- c("false.pos", "false.neg", "imprecision", "unidentified")
.score_columns <- c("n.breaks", "n.guesses", .component_columns, "total")
