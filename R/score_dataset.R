#' Error of every model on every sequence of a data set
#'
#' Gives the error of every model on every sequence of a data set
#' (`by.sequence`) and of every model summed over the data set (`by.model`),
#' from long tables: the true breaks of many sequences (say copy-number
#' profiles, one per chromosome and sample), the guesses of one or more
#' models per sequence, and the last base of each sequence.
#' ```r
#' p <- simulatedProfiles
#' guesses <- binarySegmentation(p$signal, max.breaks = 6)
#' scores <- seamLossDataset(p$breaks, guesses, p$last.base)
#' ```
#'
#' A model is one value of the `model` column (or one combination of the
#' values of the `model` columns, e.g. a method and its parameter). The
#' models are those found anywhere in `guesses`. A row whose position is `NA`
#' adds no guess: it declares a model for a sequence, which is how a model
#' without any guess (the first model of a path, or a method that found no
#' break) enters the table; [asGuesses()] and [binarySegmentation()] write
#' such rows.
#'
#' A (sequence, model) pair with no row at all is *missing*: a method that
#' failed on that sequence, or a table that lost its rows. It is never scored
#' silently. By default it is scored as having no guesses (every break of
#' the sequence a false negative) with a warning of class
#' `seamLoss_missing_models` that says how many pairs are missing and names
#' the first few; `missing` chooses otherwise.
#'
#' @inheritSection seamLoss Positions
#'
#' @section Sequences that do not start at base 1:
#' Years 1871 to 1970, or a window of a genome from base 5,000,001: give
#' the last-base table a column `first.base`, the first base of each
#' sequence (a whole number from 1 to its last base; 1 where the column is
#' absent, and for a named vector). Positions then lie from `first.base` to
#' `last.base - 1`, and one below `first.base` is refused as one below 1
#' is. Every table, message and plot keeps the positions as given; the
#' scoring takes them as shifted to start at 1, position `p` as
#' `p - first.base + 1` and the last base as `last.base - first.base + 1`.
#'
#' Only the first region of a sequence depends on it: it reaches from
#' `first.base` (not from 1) to halfway to the second break, so a guess
#' below the first break `b` is `(b - guess) / (b - first.base)` off. Every
#' other region, distances above a break and every count stay as they are.
#' For Nile's break at 1898 (`first.base` 1871), a guess at 1890 is 8/27
#' off; with the years given from 1 it would be 8/1897. Shifting a sequence
#' (its positions, `first.base` and `last.base` alike) changes no score.
#'
#' @section Several annotators:
#' Where several people marked the breaks of each sequence, give `breaks` a
#' column `annotator` (ids as for sequences: numbers, text or a factor,
#' without `NA`). Each (sequence, annotator) is a truth of its own: a
#' position may appear once per annotator, and a row with position `NA`
#' declares an annotator who marked no break on that sequence. Every scored
#' sequence needs at least one annotator row (else an error of class
#' `seamLoss_annotator_error`), and `NA` as an annotator is refused with
#' its row named.
#'
#' Every (sequence, model) is scored against each annotator of its sequence:
#' the result gains `by.annotator`, one row per sequence, model and
#' annotator (columns `sequence`, the `model` columns, `annotator`, the
#' score columns and `missing`). `by.sequence` then holds, for each
#' (sequence, model), the mean over that sequence's annotators of every
#' score column (`n.breaks`, each component and `total`; `n.guesses` is the
#' same against every annotator and stays the pair's own, an integer): the
#' values of its annotators added in the order the annotators first appear
#' for that sequence in `breaks` (the order of its rows in `by.annotator`),
#' one IEEE double addition at a time from the first annotator's value,
#' then divided by the number of annotators. From those means on, everything is as with one truth:
#' `by.model` sums them over the sequences, and `summary()`, the best
#' model, [penaltyError()] and [penaltyCrossValidation()] take them. So each
#' sequence weighs the same however many annotators it has, and with one
#' annotator per sequence (or without the column) every number is what it
#' is without annotators, bit for bit (`x / 1` is `x`; the counts stay
#' integers). With several, `n.breaks` of `by.sequence` is a double.
#'
#' @param breaks A data frame of the true breaks, with columns `sequence` and
#'   `position`, one row per break, and optionally `annotator` (see "Several
#'   annotators"). Without annotators a sequence without breaks has no rows.
#' @param guesses A data frame of the guesses, with columns `sequence`,
#'   `position` and the columns named by `model`, one row per guessed break
#'   (or `NA` position, see Details).
#' @param last.base The index of the last base of every sequence: a data
#'   frame with columns `sequence` and `last.base` (and optionally
#'   `first.base`, see "Sequences that do not start at base 1"), or a named
#'   numeric vector whose names are the sequences. It lists the sequences of
#'   the data set; every sequence in `breaks` and `guesses` must appear in
#'   it, once.
#' @param model The names of the columns of `guesses` that identify a model,
#'   a character vector of one or more names. `NA` in a model column is a
#'   value like any other (a benchmark's method without a parameter has
#'   `parameter` `NA`), sorted after the others.
#' @param missing What to do with a missing (sequence, model) pair:
#'   `"warning"` (score it as having no guesses, and warn), `"error"` (stop,
#'   naming the first few), `"no.guesses"` (score it as having no guesses,
#'   quietly) or `"drop"` (leave it out: the model is summed over the
#'   sequences that have rows for it).
#' @return A list of class `seamLossDataset` with two data frames (of the
#'   class of `guesses`: a data.table or a tibble in, the same out):
#'   \describe{
#'     \item{by.sequence}{one row per scored sequence and model, sequence by
#'       sequence in the order of `last.base`, and within a sequence the
#'       models sorted by the `model` columns. Columns: `sequence`, the
#'       `model` columns (of the type they have in `guesses`), then the
#'       columns of [seamLossModels()] (`n.breaks`, `n.guesses`,
#'       `false.positive`, `false.negative`, `imprecision`,
#'       `guess.unidentified`, `total`), and `missing`, `TRUE` where the pair
#'       had no row in `guesses` and was scored as having no guesses. Each
#'       row holds the same numbers as `seamLossModels()` for that sequence
#'       and model.}
#'     \item{by.model}{one row per model: the `model` columns, `n.sequences`
#'       (the number of sequences scored on it), `n.missing` (how many
#'       sequences had no row for it, scored or dropped), and the score
#'       columns of `by.sequence` summed over the sequences.}
#'   }
#'   The order of the sums is fixed, so that the same data give the same
#'   bits: a row's `imprecision` is [sum()] of its breaks' imprecisions in
#'   the order of the breaks' positions (as
#'   `sum(errorDetails(...)$imprecision)`), its `total` the library's own
#'   sum (see [seamLoss()]); each column of `by.model` adds the rows of
#'   `by.sequence` for the model in the order of the sequences in
#'   `last.base`, one double addition at a time from 0, as
#'   `Reduce("+", x, 0)` adds them. Sums of fractions in another order (say
#'   over the sequences from the last) may differ in the last bit.
#'   With an `annotator` column in `breaks`, a third data frame,
#'   `by.annotator` (see "Several annotators").
#'   `print()` shows the sizes, the model with least error and how many
#'   sequences each model is best for; `summary()` returns those numbers.
#'
#'   Sequences are matched by their text, so factor and character columns
#'   and the names of a vector can be mixed; numbers are written out in full
#'   for that (so ids such as 1e15 + 1 and 1e15 + 2 stay apart, and 100000
#'   meets the name "100000"). Models are told apart by their exact values:
#'   two doubles that print alike, such as `0.1 + 0.2` and `0.3`, are two
#'   models. Malformed input stops the call with an error of class
#'   `seamLoss_error` that names the table, the row, the sequence and, for
#'   guesses, the model: a sequence without a last base, a position that is
#'   not a whole number, lies outside 1 to `last.base - 1` (class
#'   `seamLoss_position_error`, as for [seamLoss()], with the row as
#'   `index` and the fields `sequence` and `model`), or is given twice; a column
#'   that holds more than one value per row (a matrix or a data frame as a
#'   column), as every function of the package that reads a table refuses
#'   it.
#' @seealso [seamLossModels()] for one sequence, [asGuesses()] to make the
#'   guess table from a segmenter's output, [binarySegmentation()] for a
#'   simple method to try it on, [plotModelPath()] to draw `by.model`.
#' @export
#' @examples
#' p <- simulatedProfiles
#' guesses <- binarySegmentation(p$signal, max.breaks = 6)
#' scores <- seamLossDataset(p$breaks, guesses, p$last.base)
#' scores
#' head(scores$by.sequence)
#' # The model with least error over the data set:
#' scores$by.model[which.min(scores$by.model$total), ]
#'
#' # A sequence that lost its rows for a model is reported, not scored
#' # silently:
#' some <- guesses[!(guesses$sequence == "sample1.chr2" & guesses$model == 3), ]
#' s <- seamLossDataset(p$breaks, some, p$last.base, missing = "drop")
#' s$by.model[c("model", "n.sequences", "n.missing", "total")]
#'
#' # Years 1871 to 1970: a guess 8 years before the break at 1898 is 8/27 off.
#' nile <- data.frame(sequence = "Nile", first.base = 1871, last.base = 1970)
#' seamLossDataset(data.frame(sequence = "Nile", position = 1898),
#'                 data.frame(sequence = "Nile", model = 1, position = 1890),
#'                 nile)$by.sequence$imprecision
seamLossDataset <- function(breaks, guesses, last.base, model = "model",
                            missing = c("warning", "error", "no.guesses", "drop")) {
  call <- sys.call()
  # `missing` names an argument here, so the function is called as base's.
  .need_tables(c(breaks = base::missing(breaks), guesses = base::missing(guesses),
                 last.base = base::missing(last.base)), call)
  missing <- .one_of(missing, "missing", c("warning", "error", "no.guesses", "drop"), call = call)
  .model_names(model, c("sequence", "position", "n.sequences", "n.missing", "missing",
                        .score_columns), call)
  seqs <- .dataset_tables(breaks, last.base, call, guesses, model)
  m <- .sorted_models(.read_models(guesses, model, call))
  models <- m$models
  n.mod <- m$n
  model.label <- m$label

  n.seq <- seqs$nrow
  # Every pair is scored unless missing pairs are dropped; dropped, only the
  # pairs with rows are held, however many sequences and models there are.
  if (missing != "drop" && as.double(n.seq) * n.mod > .int_max)
    .abort("%d sequences and %d models make %.0f (sequence, model) pairs, more than the %d that one call scores; score the data set in parts, or set missing = \"drop\"",
           n.seq, n.mod, as.double(n.seq) * n.mod, .int_max, call = call)

  b <- .read_breaks(breaks, seqs, call = call)
  if (b$annotated && "annotator" %in% model)
    .abort("'model' cannot use the column name 'annotator', which the result uses for the annotators of 'breaks'",
           call = call)
  g <- .checked_positions(guesses, "guesses", seqs, m$index, model.label, n.mod, call = call)
  rm(m)

  # Pairs with no row at all, declared or not, are missing. The scorings:
  # the pairs with rows (sorted by sequence and model), or every pair,
  # scoring r = (s - 1) * n.mod + m then scoring sequence s on model m.
  n.missing <- n.seq - tabulate(g$pair.model, n.mod)
  pairs <- .scored_pairs(g, n.seq, n.mod, seqs, models, model.label, missing, call)
  sc.seq <- pairs$seq
  sc.model <- pairs$model
  g.sc <- pairs$group
  sc.missing <- pairs$missing
  rm(pairs)
  .need_annotators(b, seqs, unique(sc.seq), call)
  scored <- .score_truths(seqs$last.base, b, g$pos, g.sc, sc.seq)
  rm(g, g.sc)
  rows <- scored$rows

  by.sequence <- .score_frame(c(list(sequence = seqs$sequence[sc.seq]),
                                lapply(models, `[`, sc.model)), rows)
  by.sequence$missing <- sc.missing

  # Every model has a row somewhere, so it has scorings, and rowsum() gives
  # one sum per model, in model order.
  sums <- lapply(rows[.score_columns], function(v) {
    if (!length(v)) return(v)
    unname(rowsum(v, sc.model, reorder = TRUE)[, 1L])
  })
  by.model <- structure(c(models, list(n.sequences = tabulate(sc.model, n.mod),
                                       n.missing = n.missing),
                          sums),
                        class = "data.frame", row.names = .set_row_names(n.mod))
  out <- list(by.sequence = by.sequence, by.model = by.model)
  if (b$annotated) {
    a <- scored$ann.sc
    out$by.annotator <- .score_frame(
      c(list(sequence = seqs$sequence[sc.seq[a]]), lapply(models, `[`, sc.model[a]),
        list(annotator = b$annotators[b$truth.annotator[scored$ann.truth]])),
      scored$by.annotator)
    out$by.annotator$missing <- sc.missing[a]
  }
  # The sizes of the data set itself, which by.sequence does not show when
  # pairs are left out.
  .like_input(structure(out, class = "seamLossDataset", n.sequences = n.seq,
                       n.breaks = length(b$pos)), guesses)
}

# The (sequence, model) pairs to score, from the checked guesses `g`: with
# missing = "drop" the pairs with rows alone, else every pair, numbered
# r = (s - 1) * n.mod + m, the pairs without rows reported as `missing` says
# (.missing_pairs()). Returns the sequence and the model of each pair, the
# pair of each guess (`group`) and whether each pair had no row (`missing`).
.scored_pairs <- function(g, n.seq, n.mod, seqs, models, model.label, missing, call) {
  if (missing == "drop")
    return(list(seq = g$pair.seq, model = g$pair.model, group = .group_of_rows(g),
                missing = logical(length(g$pair.seq))))
  n.pairs <- n.seq * n.mod
  present <- (g$pair.seq - 1L) * n.mod + g$pair.model
  sc.missing <- rep.int(TRUE, n.pairs)
  sc.missing[present] <- FALSE
  sc.model <- rep.int(seq_len(n.mod), n.seq)
  if (length(present) < n.pairs)
    .missing_pairs(which(sc.missing), sc.model, n.mod, seqs, models, model.label, missing, call)
  list(seq = rep(seq_len(n.seq), each = n.mod), model = sc.model, group = .group_of_rows(g, present),
       missing = sc.missing)
}

# The pairs (sequence, model) that have no row in the guesses, by their
# numbers (s - 1) * n.mod + m: an error, a warning of class
# seamLoss_missing_models with the pairs as a table, or nothing, as
# `missing` says.
.missing_pairs <- function(which.missing, pair.model, n.mod, seqs, models, model.label,
                           missing, call) {
  shown <- utils::head(which.missing, 3L)
  seq.of.pair <- (shown - 1L) %/% n.mod + 1L
  named <- paste0(sprintf("sequence '%s', %s", seqs$key[seq.of.pair],
                          vapply(pair.model[shown], model.label, "")), collapse = "; ")
  more <- if (length(which.missing) > 3L) sprintf("; and %d more", length(which.missing) - 3L) else ""
  what <- sprintf("%d (sequence, model) pair%s %s no row in 'guesses' (%s%s)",
                  length(which.missing), if (length(which.missing) == 1L) "" else "s",
                  if (length(which.missing) == 1L) "has" else "have", named, more)
  advice <- "declare a model without guesses by a row whose position is NA"
  if (missing == "error")
    .abort("%s; %s, or set missing = \"drop\" or \"no.guesses\"", what, advice, call = call)
  if (missing == "warning")
    .warn("%s: scored as having no guesses; %s, or set missing = \"drop\" to leave such pairs out or \"no.guesses\" to score them quietly",
          what, advice, class = "seamLoss_missing_models", call = call,
          fields = list(pairs = data.frame(
            sequence = seqs$sequence[(which.missing - 1L) %/% n.mod + 1L],
            lapply(models, `[`, pair.model[which.missing]),
            check.names = FALSE, stringsAsFactors = FALSE)))
}
