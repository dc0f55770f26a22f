#' From a segmenter's output to the long guess table
#'
#' Gives the long guess table that [seamLossDataset()] scores, with columns
#' `sequence`, `model` and `position` (one row per guessed break, and one
#' with position `NA` for a model without guesses), from DNAcopy's
#' `segment()` fits, changepoint's fits and paths, vectors of positions,
#' lists of these for a whole study, and data frames. Neither DNAcopy nor
#' changepoint is needed: their objects are read as they are.
#' ```r
#' study <- list(chr1 = list(a = c(50, 120), b = 60),   # two sequences,
#'               chr2 = list(a = NULL, b = 30))         # two models each
#' guesses <- asGuesses(study)
#' ```
#'
#' DNAcopy fits are read in the units of the `maploc` given to `CNA()`,
#' which must be whole bases; the last base of a sequence is the `loc.end`
#' of its last segment, or beyond. changepoint's indices (`cpts()`, without
#' the number of data points `n` that ends the slot `cpts`) are the
#' positions themselves, as if data point `i` lay at base `i` (the last base
#' is then `n`), unless `positions` maps them to bases.
#'
#' @inheritSection seamLoss Positions
#'
#' @section Shapes:
#' Each kind of object holds some of what a row needs and leaves the rest
#' open:
#' \describe{
#'   \item{one model of one sequence}{a vector of positions (`NULL` or
#'     `integer(0)` is a model without guesses), a `"cpt"` fit, a
#'     `"cpt.range"` fit with `path = FALSE`, a data frame with a column
#'     `position` only.}
#'   \item{the models of one sequence}{a `"cpt.range"` fit (`BinSeg`,
#'     `SegNeigh`, or the `CROPS` penalty): every row of its `cpts.full`,
#'     labelled by its number of breaks, and the model with no break; a data
#'     frame with columns `position` and `model`; a list of single models.}
#'   \item{one model of many sequences}{a DNAcopy fit, or its segment table
#'     (a data frame with columns `ID`, `chrom`, `loc.start` and `loc.end`,
#'     as `fit$output` or `segments.p()` give it); a data frame with columns
#'     `sequence` and `position`.}
#'   \item{a whole table}{a data frame with columns `sequence`, `model` and
#'     `position`: it is checked and returned in the form described under
#'     Value.}
#' }
#' A list holds elements of one kind, and its names give what they leave
#' open. A list of single models is the models of one sequence, labelled by
#' the names, or without names by their places, `"[[1]]"`, `"[[2]]"`, ...,
#' as [seamLossModels()] labels them. A list of the models of one sequence
#' each (lists of models, `"cpt.range"` paths) must be named by sequence; a
#' list of one model of many sequences each (DNAcopy fits, say one per
#' `undo.SD`) must be named by model. So `list(chr1 = list(a = g1, b = g2),
#' chr2 = cpt.range.fit)` is a study of two sequences. A list of whole tables
#' is refused: bind those with [rbind()]. `cpt.mean()` and the like on a
#' matrix return one fit per row of data, i.e. per sequence, which a list
#' would read as the models of one sequence: convert them one by one, as
#' `do.call(rbind, Map(asGuesses, fits, sequence = c("chr1", "chr2")))`.
#'
#' @param x The output of a segmenter: a DNAcopy fit (class `"DNAcopy"`), a
#'   changepoint fit (class `"cpt"` or `"cpt.range"`), a vector of positions
#'   or `NULL`, a data frame, or a list of these (see Shapes).
#' @param sequence For an object that holds one sequence and has no name
#'   for it: its name, a single value taken as text; by default `"1"`. For
#'   DNAcopy fits and segment tables: a function of two character vectors,
#'   the sample and the chromosome (`ID` and `chrom`) of each sequence,
#'   that returns one distinct name per sequence; by default
#'   `paste(sample, chromosome, sep = ".")`, e.g. `"tumour1.17"`. Giving a
#'   name to an object that names its sequences is an error.
#' @param model For an object that holds one model and has no label for it:
#'   its label, a single value (character or numeric). By default
#'   `"DNAcopy"` for a DNAcopy fit, the fit's method (e.g. `"PELT"`) for a
#'   changepoint fit, and `"guess"` for a vector or a data frame. Give each
#'   setting its own label when converting one at a time: two conversions
#'   with the same label are one model to [seamLossDataset()]. Giving a
#'   label to an object that labels its models is an error.
#' @param positions For changepoint fits: the base of every data point, so
#'   that a changepoint after data point `i` is the break `positions[i]`.
#'   Either a vector of whole numbers from 1, strictly increasing, with one
#'   element per data point, used for every fit in `x`; or a list of such
#'   vectors named by sequence, for fits of several sequences. `NULL` (the
#'   default) keeps the indices as positions. Fits of one sequence must have
#'   the same number of data points. The other positions in `x` (vectors,
#'   tables, DNAcopy fits) are bases already and stay as they are.
#' @param path For a `"cpt.range"` fit: `TRUE` (the default) for every model
#'   of its path, from `cpts.full`; `FALSE` for the one model it selected,
#'   from `cpts()`, as for a `"cpt"` fit.
#' @param ... Not used; any argument here is an error, so that a misspelt
#'   argument is not silently dropped.
#' @return A data frame (a data.table or a tibble when `x` is one) with one
#'   row per guessed break, and one row with position `NA` for each model of
#'   a sequence that has no guesses:
#'   \describe{
#'     \item{sequence}{character: the sequence.}
#'     \item{model}{the label of the model: character for names and default
#'       labels, integer for numbers of breaks (paths),
#'       or the type of `model`.}
#'     \item{position}{integer: the guessed break, in the convention of
#'       [seamLoss()] (see Positions), or `NA`.}
#'   }
#'   The rows are ordered by sequence, in the order they first appear in
#'   `x`, then by model, in the order they first appear for the sequence,
#'   then by position. A whole table given as `x` comes back
#'   in this form: without other columns, with its `NA` rows dropped from
#'   the models that have guesses, and one `NA` row for each that has none.
#'
#'   Anything that cannot be turned into guesses stops the call with a
#'   message that names the element of `x` and what it takes: objects of
#'   other classes, positions that are not whole numbers, below 1, repeated
#'   within a model, or beyond the data of a changepoint fit, `NA` among a
#'   changepoint fit's `cpts`, segments of a DNAcopy fit that overlap, lists
#'   that mix kinds of elements, lack the names they need or are nested
#'   more than two deep, and table columns that hold more than one value
#'   per row (a matrix as a column) or model labels that are complex
#'   numbers or raw bytes.
#' @seealso [seamLossDataset()] to score the result, [binarySegmentation()]
#'   for a method that gives this table itself.
#' @export
#' @examples
#' # A study: one element per sequence, each a list of models; scored.
#' study <- list(chr1 = list(a = c(50, 120), b = 60),
#'               chr2 = list(a = NULL, b = 30))
#' guesses <- asGuesses(study)
#' guesses
#' breaks <- data.frame(sequence = c("chr1", "chr1", "chr2"),
#'                      position = c(48, 125, 20))
#' seamLossDataset(breaks, guesses, c(chr1 = 200, chr2 = 100))$by.model
#'
#' # The models of one sequence, a path without names: labelled by their
#' # places, "[[1]]", "[[2]]", ...
#' asGuesses(list(NULL, 50, c(50, 120)), sequence = "chr1")
#'
#' if (requireNamespace("changepoint", quietly = TRUE)) {
#'   set.seed(1)
#'   y <- c(rnorm(40), rnorm(30, 3), rnorm(30))
#'   # Probes every 10 bases from base 1001: the break after data point i
#'   # is at base positions[i].
#'   probes <- seq(1001, by = 10, length.out = 100)
#'   fit <- changepoint::cpt.mean(y, method = "PELT")
#'   asGuesses(fit, sequence = "chr1", positions = probes)
#'   # The whole path of binary segmentation, 0 to 5 breaks.
#'   path <- changepoint::cpt.mean(y, method = "BinSeg", Q = 5)
#'   asGuesses(path, sequence = "chr1", positions = probes)
#' }
asGuesses <- function(x, ...) UseMethod("asGuesses")

#' @rdname asGuesses
#' @method asGuesses DNAcopy
#' @export
asGuesses.DNAcopy <- function(x, sequence = NULL, model = NULL, ...) {
  call <- .generic_call(sys.call())
  .no_dots("a DNAcopy fit", "sequence, model", ..., call = call)
  .as_guesses(x, sequence = sequence, model = model, call = call)
}

#' @rdname asGuesses
#' @method asGuesses cpt
#' @export
asGuesses.cpt <- function(x, sequence = NULL, model = NULL, positions = NULL, ...) {
  call <- .generic_call(sys.call())
  .no_dots("a changepoint fit", "sequence, model, positions", ..., call = call)
  .as_guesses(x, sequence = sequence, model = model, positions = positions, call = call)
}

#' @rdname asGuesses
#' @method asGuesses cpt.range
#' @export
asGuesses.cpt.range <- function(x, sequence = NULL, model = NULL, positions = NULL,
                                path = TRUE, ...) {
  call <- .generic_call(sys.call())
  .no_dots("a changepoint fit", "sequence, model, positions, path", ..., call = call)
  .as_guesses(x, sequence = sequence, model = model, positions = positions,
              path = path, call = call)
}

#' @rdname asGuesses
#' @method asGuesses numeric
#' @export
asGuesses.numeric <- function(x, sequence = NULL, model = NULL, ...) {
  call <- .generic_call(sys.call())
  .no_dots("a vector of positions", "sequence, model", ..., call = call)
  .as_guesses(x, sequence = sequence, model = model, call = call)
}

# NULL is a model without guesses, as for seamLoss(). Its usage line would
# print the class with backquotes, and it reads as the numeric method.
#' @rdname asGuesses
#' @usage NULL
#' @method asGuesses NULL
#' @export
asGuesses.NULL <- asGuesses.numeric

#' @rdname asGuesses
#' @method asGuesses list
#' @export
asGuesses.list <- function(x, sequence = NULL, positions = NULL, path = TRUE, ...) {
  call <- .generic_call(sys.call())
  if ("model" %in% names(list(...)))
    .abort(paste(
      "a list labels its models by its names (or, for single models without names, by",
      "their places in the list, [[1]], [[2]], ...), so asGuesses() on a list takes no 'model'"),
      call = call)
  .no_dots("a list", "sequence, positions, path", ..., call = call)
  .as_guesses(x, sequence = sequence, positions = positions, path = path, call = call)
}

#' @rdname asGuesses
#' @method asGuesses data.frame
#' @export
asGuesses.data.frame <- function(x, sequence = NULL, model = NULL, ...) {
  call <- .generic_call(sys.call())
  .no_dots("a data frame", "sequence, model", ..., call = call)
  .like_input(.as_guesses(x, sequence = sequence, model = model, call = call), x)
}

#' @rdname asGuesses
#' @method asGuesses default
#' @export
asGuesses.default <- function(x, ...) {
  .abort("'x' is %s; %s", .describe(x), .takes, call = .generic_call(sys.call()))
}

.takes <- paste("asGuesses() takes DNAcopy fits, changepoint fits (classes 'cpt' and",
                "'cpt.range'), vectors of positions, data frames, and lists of these")

# Methods report errors as the generic's call, which is what the user typed.
.generic_call <- function(call) {
  call[[1L]] <- as.name("asGuesses")
  call
}

# An argument a method does not take is an error rather than dropped: a
# misspelt 'positions' would otherwise leave the indices unmapped unseen.
.no_dots <- function(what, takes, ..., call) {
  if (...length()) {
    nm <- names(list(...))
    nm <- if (is.null(nm) || !nzchar(nm[1L])) "an unnamed argument" else sprintf("'%s'", nm[1L])
    .abort("asGuesses() on %s takes %s; it got %s", what, takes, nm, call = call)
  }
}

# The work of every method. The object is read into a "part": the rows of
# the table, whose sequence or model may still be open (NULL) when the
# object does not give them. Lists fill what their elements leave open from
# their names; what is still open at the top comes from 'sequence' and
# 'model'. changepoint rows carry the number of data points of their fit,
# so that 'positions' can map their indices once the sequences are named.
.as_guesses <- function(x, sequence = NULL, model = NULL, positions = NULL,
                        path = TRUE, call) {
  seq.fun <- NULL
  if (is.function(sequence)) {
    seq.fun <- sequence
    sequence <- NULL
  } else if (!is.null(sequence)) {
    if (!is.atomic(sequence) || length(sequence) != 1L || is.na(sequence))
      .abort("'sequence' must be a single name, or a function of sample and chromosome for DNAcopy fits; not %s",
             .what_value(sequence), call = call)
    sequence <- .id_text(sequence)
  }
  if (!is.null(model)) {
    if (!is.atomic(model) || length(model) != 1L || is.na(model))
      .abort("'model' must be a single label (text or number), not %s",
             .what_value(model), call = call)
    if (is.factor(model)) model <- as.character(model)
  }
  .check_flag(path, "path", call)
  state <- new.env(parent = emptyenv())
  state$seq.fun <- if (is.null(seq.fun)) function(sample, chromosome)
    paste(sample, chromosome, sep = ".") else seq.fun
  state$seq.fun.used <- FALSE
  state$path <- path

  p <- .guess_part(x, "x", state, call = call)
  if (!is.null(seq.fun) && !state$seq.fun.used)
    .abort("'sequence' is a function, which names the sequences of DNAcopy fits from their sample and chromosome, but 'x' holds no DNAcopy fit or segment table", call = call)
  n <- length(p$position)
  if (is.null(p$sequence)) {
    p$sequence <- rep(if (is.null(sequence)) "1" else sequence, n)
  } else if (!is.null(sequence)) {
    .abort(paste(
      "'sequence' names the one sequence of an object that has no name for it, but 'x' names",
      "its own sequences (by list names, a column 'sequence', or the samples and chromosomes",
      "of DNAcopy); leave 'sequence' out, or give a function to name DNAcopy's sequences"), call = call)
  }
  if (is.null(p$model)) {
    p$model <- rep(if (is.null(model)) p$default.model else model, n)
  } else if (!is.null(model)) {
    .abort(paste(
      "'model' labels the one model of an object that has no label for it, but 'x' labels",
      "its own models (by the numbers of breaks of a path, or a column 'model'); leave 'model' out"), call = call)
  }
  p$position <- .map_positions(p, positions, call = call)
  .guess_table(p, call = call)
}

# A part: sequence and model are NULL while open; position is double, NA for
# a model without guesses; n.data is the number of data points of the
# changepoint fit a row comes from, NA for other rows. kind says what the
# object holds, for the shape rules of lists and for messages.
.part <- function(kind, position, sequence = NULL, model = NULL, n.data = NULL,
                  default.model = "guess") {
  if (is.null(n.data)) n.data <- rep(NA_real_, length(position))
  list(kind = kind, sequence = sequence, model = model, position = position,
       n.data = n.data, default.model = default.model)
}

.kind_text <- c(model = "a single model", sequence = "the models of one sequence",
                sequences = "one model of several sequences",
                table = "a whole table of sequences and models", empty = "an empty list")

.guess_part <- function(x, where, state, call) {
  if (is.null(x) || (is.numeric(x) && !is.object(x)))
    return(.vector_part(x, where, call = call))
  if (inherits(x, "DNAcopy")) return(.dnacopy_part(x, where, state, call = call))
  if (inherits(x, c("cpt", "cpt.range"))) return(.cpt_part(x, where, state, call = call))
  if (is.data.frame(x)) return(.frame_part(x, where, state, call = call))
  if (is.list(x) && !is.object(x)) return(.list_part(x, where, state, call = call))
  .abort("'%s' is %s; %s", where, .describe(x), .takes, call = call)
}

# Positions given as numbers: whole, within the 32-bit range and from 1.
# 'what' names them in messages.
.base_positions <- function(p, what, call) {
  p <- .whole_numbers(p, what, call = call)
  check <- .position_check(p, first = "rows", order = FALSE)
  if (check$status == 1L)
    .abort("%s has position %d; positions are bases from 1, and a break at p ends a segment at base p (0-based or shifted positions must be moved to that convention)",
           what, check$value, call = call)
  as.double(p)
}

.vector_part <- function(x, where, call) {
  # NULL or a plain numeric vector: .guess_part() sends nothing else here.
  if (!length(x)) return(.part("model", NA_real_))
  what <- sprintf("'%s'", where)
  if (anyNA(x))
    .abort("%s has NA at element %d; a model is a vector of positions, and a model without guesses is NULL or integer(0)",
           what, which(is.na(x))[1L], call = call)
  p <- .base_positions(as.vector(x), what, call = call)
  check <- .position_check(p, first = "rows", order = FALSE)
  if (check$status)
    .abort("%s has position %d twice", what, check$value, call = call)
  .part("model", p)
}

.dnacopy_part <- function(x, where, state, call) {
  out <- if (is.list(x)) x[["output"]]
  if (!is.data.frame(out))
    .abort("'%s' has class 'DNAcopy' but no segment table: DNAcopy's segment() gives a list whose element 'output' is a data frame of segments",
           where, call = call)
  .segment_part(out, sprintf("%s$output", where), state, call = call)
}

# DNAcopy's segments, one row each, with the sample (ID), chromosome, and
# the map locations of the first and last probes. The rows need not be
# sorted: each sample and chromosome is sorted by location here.
.segment_part <- function(tab, where, state, call) {
  .need_columns(tab, where, c("ID", "chrom", "loc.start", "loc.end"), call = call)
  what <- sprintf("'%s'", where)
  for (col in c("ID", "chrom")) .atomic_column(tab[[col]], what, col, call = call)
  loc <- lapply(c(loc.start = "loc.start", loc.end = "loc.end"), function(col) {
    v <- tab[[col]]
    if (!is.numeric(v) || is.object(v))
      .abort("%s column '%s' must be numeric, not %s", what, col,
             .describe(v), call = call)
    if (anyNA(v))
      .abort("%s column '%s' has NA in row %d", what, col,
             which(is.na(v))[1L], call = call)
    frac <- which(v != trunc(v))
    if (length(frac))
      .abort("%s column '%s' has %s in row %d: breaks are bases, so the maploc given to CNA() must be whole bases (not, say, megabases)",
             what, col, .id_text(v[frac[1L]]), frac[1L], call = call)
    v
  })
  # Written as seamLossDataset() writes ids, so that numeric ids match.
  sample <- .id_text(tab$ID)
  chromosome <- .id_text(tab$chrom)
  g <- .combination_id(list(sample, chromosome))
  o <- order(g, loc$loc.start, loc$loc.end)
  go <- g[o]
  start <- loc$loc.start[o]
  end <- loc$loc.end[o]
  k <- length(o)
  inside <- which(start > end)
  if (length(inside))
    .abort("%s row %d has loc.start %s after loc.end %s", what,
           o[inside[1L]], .id_text(start[inside[1L]]),
           .id_text(end[inside[1L]]), call = call)
  # Within a sample and chromosome the segments follow one another: a
  # segment that starts before the previous one ends means two samples
  # under one ID, or rows from different fits.
  same <- which(go[-1L] == go[-k] & start[-1L] <= end[-k])
  if (length(same)) {
    i <- same[1L]
    .abort("%s has overlapping segments for sample '%s', chromosome '%s' (rows %d and %d): each sample and chromosome must be one fit's segments, one after another",
           what, sample[o[i]], chromosome[o[i]], o[i], o[i + 1L], call = call)
  }
  last <- !duplicated(go, fromLast = TRUE)
  first <- which(!duplicated(g))
  n.seq <- length(first)
  seq.names <- state$seq.fun(sample[first], chromosome[first])
  state$seq.fun.used <- TRUE
  if (!is.character(seq.names) || length(seq.names) != n.seq || anyNA(seq.names))
    .abort("'sequence' must name the sequences of %s with a character vector, one name per sample and chromosome (%d), without NA",
           what, n.seq, call = call)
  dup <- anyDuplicated(seq.names)
  if (dup) {
    j <- match(seq.names[dup], seq.names)
    .abort("the sequence name '%s' is given to both sample '%s', chromosome '%s' and sample '%s', chromosome '%s' of %s: give 'sequence' a function that tells them apart",
           seq.names[dup], sample[first[j]], chromosome[first[j]], sample[first[dup]],
           chromosome[first[dup]], what, call = call)
  }
  brk <- !last
  # One row per break; a sequence with one segment gets its NA row.
  has <- tabulate(go[brk], n.seq) > 0L
  pos <- c(end[brk], rep(NA_real_, sum(!has)))
  s <- c(go[brk], which(!has))
  r <- order(s)
  pos <- .base_positions(pos[r], sprintf("%s column 'loc.end'", what), call = call)
  .part("sequences", pos, sequence = seq.names[s[r]], default.model = "DNAcopy")
}

# S4 slots are attributes: attr() reads them without changepoint or the
# methods package, and gives NULL for a slot that is not there.
.cpt_slot <- function(x, where, name, call) {
  if (!isS4(x))
    .abort("'%s' has class '%s' but is not the S4 object that changepoint makes", where,
           class(x)[1L], call = call)
  v <- attr(x, name, exact = TRUE)
  if (is.null(v))
    .abort("'%s' has class '%s' but no slot '%s'", where,
           class(x)[1L], name, call = call)
  v
}

# A changepoint fit. Its indices are checked against its data here, and
# mapped to bases by .map_positions() once the sequences are named.
.cpt_part <- function(x, where, state, call) {
  n <- length(.cpt_slot(x, where, "data.set", call = call))
  what <- sprintf("'%s'", where)
  check <- function(b, what) {
    b <- .whole_numbers(b, what, call = call)
    check <- .position_check(b, n, first = "rows", order = FALSE)
    if (check$status == 1L)
      .abort("%s has changepoint %d, outside 1 to %d: the fit's data have %d points", what,
             check$value, n - 1L, n, call = call)
    if (check$status == 2L)
      .abort("%s has changepoint %d twice", what, check$value, call = call)
    sort(as.double(b))
  }
  if (inherits(x, "cpt.range") && state$path) {
    m <- .cpt_slot(x, where, "cpts.full", call = call)
    if (!is.numeric(m) || !is.matrix(m))
      .abort("%s slot 'cpts.full' must be a numeric matrix, not %s",
             what, .describe(m), call = call)
    # Each row is a model, padded with NA to the width of the largest. BinSeg
    # also pads with 0 the splits it could not make (segments shorter than
    # minseglen), so that its last rows repeat a smaller model.
    models <- c(list(double()), lapply(seq_len(nrow(m)), function(i) {
      r <- m[i, ]
      check(r[!is.na(r) & r != 0], sprintf("%s row %d of slot 'cpts.full'", what, i))
    }))
    count <- lengths(models)
    for (i in which(duplicated(count))) {
      j <- match(count[i], count)
      if (!identical(models[[i]], models[[j]]))
        .abort("%s has two different models with %d changepoint%s in slot 'cpts.full'%s: its models cannot be labelled by their number of breaks",
               what, count[i], if (count[i] == 1L) "" else "s", if (j > 1L) sprintf(" (rows %d and %d)", j - 1L, i - 1L) else "", call = call)
    }
    keep <- which(!duplicated(count))
    keep <- keep[order(count[keep])]
    models <- models[keep]
    count <- count[keep]
    rows <- pmax(count, 1L)
    pos <- unlist(lapply(models, function(b) if (length(b)) b else NA_real_))
    return(.part("sequence", pos, model = rep(as.integer(count), rows),
                 n.data = rep(as.double(n), length(pos))))
  }
  cp <- .cpt_slot(x, where, "cpts", call = call)
  if (!length(cp))
    .abort("%s holds no segmentation in its slot 'cpts'%s", what,
           if (inherits(x, "cpt.range")) " (a fit with the CROPS penalty keeps its models in cpts.full): use path = TRUE" else "", call = call)
  if (!is.numeric(cp) || is.na(cp[length(cp)]) || cp[length(cp)] != n)
    .abort("%s slot 'cpts' must end with the number of data points, %d, as changepoint's fits do; it ends with %s",
           what, n, .id_text(cp[length(cp)]), call = call)
  # NA is no changepoint: a model read without it would have fewer breaks
  # than the fit says, or none.
  if (anyNA(cp))
    .abort("%s slot 'cpts' has NA at element %d; a changepoint fit's 'cpts' holds the index of the last data point of each segment",
           what, which(is.na(cp))[1L], call = call)
  b <- check(cp[-length(cp)], sprintf("%s slot 'cpts'", what))
  method <- attr(x, "method", exact = TRUE)
  default <- if (is.character(method) && length(method) == 1L && !is.na(method)) method
             else "changepoint"
  .part("model", if (length(b)) b else NA_real_, n.data = rep(as.double(n), max(length(b), 1L)),
        default.model = default)
}

.frame_part <- function(x, where, state, call) {
  what <- sprintf("'%s'", where)
  cols <- names(x)
  if (!"position" %in% cols) {
    if (any(c("ID", "chrom", "loc.start", "loc.end") %in% cols))
      return(.segment_part(x, where, state, call = call))
    .abort("%s is a data frame with neither a column 'position' (a long guess table, with columns 'sequence' and 'model' where it has them) nor the columns 'ID', 'chrom', 'loc.start' and 'loc.end' (a DNAcopy segment table)",
           what, call = call)
  }
  for (col in intersect(c("sequence", "model", "position"), cols))
    .check_column(x[[col]], where, col, call = call)
  pos <- .base_positions(x$position, sprintf("%s column 'position'", what), call = call)
  seq <- if ("sequence" %in% cols) .sequence_key(x$sequence, what, call = call)
  mod <- NULL
  if ("model" %in% cols) {
    mod <- x$model
    .atomic_column(mod, what, "model", call = call)
    if (is.complex(mod) || is.raw(mod))
      .abort("%s column 'model' must hold numbers, text, logical values or a factor naming the models, not %s",
             what, if (is.raw(mod)) "raw bytes" else "complex numbers", call = call)
    if (is.factor(mod)) mod <- as.character(mod)
    mod <- as.vector(mod)
  }
  kind <- if (!is.null(seq) && !is.null(mod)) "table" else if (!is.null(seq)) "sequences"
          else if (!is.null(mod)) "sequence" else "model"
  # A table of one model's positions is that model even without rows.
  if (kind == "model" && !length(pos)) pos <- NA_real_
  .part(kind, pos, sequence = seq, model = mod)
}

.list_part <- function(x, where, state, call) {
  n <- length(x)
  if (!n) return(.part("empty", double()))
  # The deepest shape is a list of sequences, each a list of models: a list
  # a third deep is refused here, before reading it (a list nested
  # thousands deep would otherwise exhaust the C stack on the way down).
  depth <- if (is.null(state$depth)) 1L else state$depth + 1L
  if (depth > 2L)
    .abort("'%s' is a list inside a list inside a list; asGuesses() reads at most a list of lists (one element per sequence, each a list of its models)",
           where, call = call)
  state$depth <- depth
  on.exit(state$depth <- depth - 1L)
  nm <- names(x)
  if (!is.null(nm)) {
    blank <- which(is.na(nm) | !nzchar(nm))
    if (length(blank))
      .abort("'%s' has names, but element %d has none: name every element, or none", where,
             blank[1L], call = call)
    if (anyDuplicated(nm))
      .abort("'%s' has the name '%s' twice", where, nm[anyDuplicated(nm)], call = call)
  }
  at <- if (is.null(nm)) sprintf("%s[[%d]]", where, seq_len(n))
        else sprintf("%s[[\"%s\"]]", where, nm)
  parts <- lapply(seq_len(n), function(i) .guess_part(x[[i]], at[i], state, call = call))
  kinds <- vapply(parts, `[[`, "", "kind")
  found <- unique(kinds[kinds != "empty"])
  if (length(found) > 1L) {
    eg <- vapply(found[1:2], function(k) sprintf("%s is %s", at[match(k, kinds)], .kind_text[[k]]), "")
    .abort("'%s' mixes kinds of elements: %s, %s. A list holds either single models (the models of one sequence), or the models of one sequence each (one element per sequence), or one model of several sequences each (one element per model)",
           where, eg[1L], eg[2L], call = call)
  }
  if (!length(found)) return(.part("empty", double()))
  rows <- lengths(lapply(parts, `[[`, "position"))
  bind <- function(field) unlist(lapply(parts, `[[`, field), use.names = FALSE)
  label <- switch(found,
    model = {
      empty <- which(kinds == "empty")
      if (length(empty))
        .abort("'%s' is an empty list among single models: a model without guesses is NULL or integer(0)",
               at[empty[1L]], call = call)
      # Unnamed models are labelled by their place, as seamLossModels()
      # labels them: "[[3]]" reads as a place, never as a number of breaks.
      if (is.null(nm)) sprintf("[[%d]]", seq_len(n)) else nm
    },
    sequence = , sequences = {
      if (is.null(nm))
        .abort("'%s' is a list whose elements each hold %s, without names: name its elements by %s",
               where, .kind_text[[found]], if (found == "sequence") "sequence" else "model", call = call)
      nm
    },
    table = .abort("'%s' is a list of whole tables (%s names its sequences and models): bind them with rbind()",
                   where, at[match("table", kinds)], call = call))
  filled <- rep(label, rows)
  if (found == "sequence") {
    out <- .part("table", bind("position"), sequence = filled, model = .bind_models(parts),
                 n.data = bind("n.data"))
  } else {
    out <- .part(if (found == "model") "sequence" else "table", bind("position"),
                 sequence = if (found == "sequences") bind("sequence"), model = filled,
                 n.data = bind("n.data"))
  }
  out
}

# Model labels of several parts: names and numbers of breaks together give
# text, as c() would.
.bind_models <- function(parts) {
  m <- lapply(parts, `[[`, "model")
  m <- m[lengths(m) > 0L]
  if (!length(m)) return(integer())
  do.call(c, m)
}

# changepoint indices to bases. Without 'positions' they stay as they are;
# every sequence's fits must have the same number of data points either way.
.map_positions <- function(p, positions, call) {
  pos <- p$position
  fit <- which(!is.na(p$n.data))
  if (is.null(positions) && !length(fit)) return(pos)
  if (!is.null(positions) && !length(fit))
    .abort("'positions' maps the data points of changepoint fits to bases, but 'x' holds no changepoint fit", call = call)
  seq.of <- p$sequence[fit]
  n.of <- p$n.data[fit]
  for (s in unique(seq.of)) {
    n <- unique(n.of[seq.of == s])
    if (length(n) > 1L)
      .abort("sequence '%s' has changepoint fits of %s data points: the models of one sequence must be fitted to the same data points",
             s, paste(sort(n), collapse = " and "), call = call)
  }
  if (is.null(positions)) return(pos)
  vector.ok <- function(v, what, n) {
    if (!is.numeric(v) || is.object(v))
      .abort("%s must be a numeric vector of the bases of the data points, not %s",
             what, .describe(v), call = call)
    if (anyNA(v))
      .abort("%s has NA at element %d", what, which(is.na(v))[1L], call = call)
    v <- .base_positions(v, what, call = call)
    if (length(v) != n)
      .abort("%s has %d elements, but the changepoint fits of %s have %d data points",
             what, length(v), if (is.list(positions)) "its sequence" else "'x'", n, call = call)
    down <- which(diff(v) <= 0)
    if (length(down))
      .abort("%s must increase strictly, but element %d is %s and element %d is %s",
             what, down[1L], .id_text(v[down[1L]]), down[1L] + 1L,
             .id_text(v[down[1L] + 1L]), call = call)
    v
  }
  if (is.list(positions) && !is.object(positions)) {
    nm <- names(positions)
    if (is.null(nm) || anyNA(nm) || any(!nzchar(nm)) || anyDuplicated(nm))
      .abort("'positions' as a list must name each of its vectors by sequence, once", call = call)
    for (s in unique(seq.of)) {
      r <- fit[seq.of == s]
      k <- match(s, nm)
      if (is.na(k))
        .abort("'positions' has no element for sequence '%s', which has changepoint fits", s, call = call)
      v <- vector.ok(positions[[k]], sprintf("'positions' element '%s'", s), p$n.data[r[1L]])
      i <- r[!is.na(pos[r])]
      pos[i] <- v[pos[i]]
    }
  } else {
    n <- unique(n.of)
    if (length(n) > 1L)
      .abort("'positions' is one vector, but the changepoint fits in 'x' have %s data points: give a list of vectors named by sequence",
             paste(sort(n), collapse = " and "), call = call)
    v <- vector.ok(positions, "'positions'", n)
    i <- fit[!is.na(pos[fit])]
    pos[i] <- v[pos[i]]
  }
  pos
}

# The finished table: sequences in the order they first appear, the models
# of each in the order they first appear for it, positions sorted within
# each, one NA row for a model without guesses.
.guess_table <- function(p, call) {
  pos <- p$position
  if (is.factor(p$model)) p$model <- as.character(p$model)
  s <- match(p$sequence, unique(p$sequence))
  g <- .combination_id(list(p$sequence, p$model))
  has <- g %in% g[!is.na(pos)]
  keep <- !is.na(pos) | (!has & !duplicated(g))
  first <- match(g, g)
  o <- which(keep)
  o <- o[order(s[o], first[o], pos[o])]
  k <- length(o)
  # The first repeat in the table's order: by sequence, model, position.
  check <- .position_check(pos, group = (s - 1) * length(pos) + first, lower = -Inf)
  if (check$status) {
    i <- check$index[1L]
    .abort("'x' has position %d twice for sequence '%s', %s",
           as.integer(pos[i]), p$sequence[i],
           .model_label(list(model = p$model[i])), call = call)
  }
  structure(list(sequence = .id_text(p$sequence[o]), model = p$model[o],
                 position = as.integer(pos[o])),
            class = "data.frame", row.names = .set_row_names(k))
}
