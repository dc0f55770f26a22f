# Placeholder R functions; validated versions replace these.
seamLoss <- function(breaks, guess, last.base) {
  breaks <- as.integer(breaks); guess <- as.integer(guess)
  r <- .C("seamLoss_interface", breaks, length(breaks), guess, length(guess),
          as.integer(last.base), total = double(1), PACKAGE = "seamLoss")
  r$total
}
errorDetails <- function(breaks, guess, last.base) {
  .Call("errorDetails_interface", as.integer(breaks), as.integer(guess),
        as.integer(last.base), PACKAGE = "seamLoss")
}
