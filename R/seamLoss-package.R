#' seamLoss: exact error of a guessed segmentation
#'
#' Scores guessed break positions in a sequence of bases against the true
#' breaks. Every true break owns a region reaching halfway to its
#' neighbours; each guess counts for the break whose region holds it; the
#' error splits into false positives, false negatives, imprecision and
#' unidentified guesses, which add up to one total. The scoring is native
#' code, exact to the last bit. The workflow on the shipped profiles:
#' ```r
#' p <- simulatedProfiles
#' guesses <- binarySegmentation(p$signal, max.breaks = 6)
#' scores <- seamLossDataset(p$breaks, guesses, p$last.base)
#' plotModelPath(scores$by.model, x = "model")
#' ```
#' `vignette("seamLoss", package = "seamLoss")` works it through.
#'
#' @inheritSection seamLoss Positions
#'
#' @section Functions by task:
#' \describe{
#'   \item{Scoring one sequence}{[seamLoss()] (the total), [errorDetails()]
#'     (every component), [breakDetails()] and [guessDetails()] (tables per
#'     break and per guess).}
#'   \item{Data sets and model paths}{[seamLossModels()] (one sequence, many
#'     models), [seamLossDataset()] (many sequences and models in long
#'     tables).}
#'   \item{From a segmenter's output}{[asGuesses()] (DNAcopy, changepoint,
#'     lists of positions, long tables), [binarySegmentation()] (a built-in
#'     reference method).}
#'   \item{Choosing a penalty}{[binarySegmentation()] with `costs = TRUE`
#'     (each model's cost), [penaltyError()] (the exact error of every
#'     penalty), [plotPenaltyError()], [penaltyCrossValidation()] (the
#'     error of a chosen penalty on held-out sequences), [detectionRates()]
#'     (detected breaks, precision, recall and F1 of region detections
#'     beside the error).}
#'   \item{The field's scores and TCPD}{[marginScores()] (F1 with a margin,
#'     covering, Hausdorff distance and Rand index, against several
#'     annotators), [readTCPD()] and [readTCPDResults()] (the Turing
#'     change-point dataset and its benchmark's results).}
#'   \item{Benchmarks}{[benchmarkSegmenters()] (many methods over grids of
#'     parameters on every sequence, in parallel under a future plan, with
#'     run times), [segmenter()] (a method and its parameters; the built-in
#'     binary segmentation, DNAcopy and PELT), [plot.seamLossBenchmark()].}
#'   \item{Plots}{[plotModelPath()] (the error of each model),
#'     [plotSequence()] (one model on one sequence).}
#'   \item{Data}{[simulatedProfiles], [tcpdSample].}
#' }
#'
#' @examples
#' # One sequence of 40 bases, true breaks at 10 and 30, three guesses.
#' seamLoss(breaks = c(10, 30), guess = c(12, 15, 31), last.base = 40)
#' breakDetails(breaks = c(10, 30), guess = c(12, 15, 31), last.base = 40)
#'
#' # A whole data set: binary segmentation of the shipped profiles, every
#' # model scored, the best model marked.
#' p <- simulatedProfiles
#' guesses <- binarySegmentation(p$signal, max.breaks = 6)
#' scores <- seamLossDataset(p$breaks, guesses, p$last.base)
#' scores
#' plotModelPath(scores$by.model, x = "model")
#' @docType package
#' @name seamLoss-package
#' @aliases seamLoss-package
#' @useDynLib seamLoss
NULL
