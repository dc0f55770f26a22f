# The tables that print() writes, read back from its text: every table
# whose header names a total, as a list of data frames of text. Columns are
# right-aligned, as print.data.frame() writes them, so each column's cells
# end where its name ends in the header.
printed_tables <- function(lines) {
  tables <- list()
  i <- 1L
  while (i <= length(lines)) {
    header <- lines[i]
    words <- gregexpr("[^ ]+", header)[[1L]]
    names <- if (words[1L] > 0L) regmatches(header, list(words))[[1L]] else character()
    # A header is a line of column names alone, one of them the total.
    if (!"total" %in% names || !all(grepl("^[A-Za-z.]+$", names))) {
      i <- i + 1L
      next
    }
    ends <- as.integer(words) + attr(words, "match.length") - 1L
    starts <- c(1L, ends[-length(ends)] + 1L)
    rows <- list()
    j <- i + 1L
    # A row has a cell under the total; the table ends at the first line
    # that does not.
    total.at <- match("total", names)
    while (j <= length(lines) && nchar(lines[j]) >= ends[total.at] &&
           grepl("[0-9]", substr(lines[j], starts[total.at], ends[total.at]))) {
      rows[[length(rows) + 1L]] <- trimws(substring(lines[j], starts, ends))
      j <- j + 1L
    }
    if (length(rows)) {
      cells <- do.call(rbind, rows)
      colnames(cells) <- names
      tables[[length(tables) + 1L]] <- as.data.frame(cells, stringsAsFactors = FALSE)
    }
    i <- j
  }
  tables
}

# Every printed table that shows a total must show the components it is the
# sum of, and they must add up to it within the rounding of the print (four
# significant digits each). `components` are the names the print gives them.
expect_components_add_up <- function(lines, components, info = NULL) {
  tables <- printed_tables(lines)
  problems <- if (!length(tables)) "no table with a total in the print"
  for (t in tables) {
    missing <- setdiff(components, names(t))
    if (length(missing)) {
      problems <- c(problems, sprintf("the printed table (%s) lacks %s",
                                      paste(names(t), collapse = ", "),
                                      paste(missing, collapse = ", ")))
      next
    }
    parts <- matrix(vapply(components, function(j) as.numeric(t[[j]]), numeric(nrow(t))),
                    nrow = nrow(t))
    total <- as.numeric(t$total)
    gap <- abs(rowSums(parts) - total)
    if (any(gap > 1e-3 * pmax(1, total) * (ncol(parts) + 1)))
      problems <- c(problems, sprintf("printed components add up to %s, not the printed totals %s",
                                      paste(rowSums(parts), collapse = ", "),
                                      paste(total, collapse = ", ")))
  }
  expect(!length(problems), paste0(paste(problems, collapse = "; "), " (", info, ")"))
}
