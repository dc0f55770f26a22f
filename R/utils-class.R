# Tables come back in the class they came in: a data.table or a tibble in,
# the same out, with any class of the package's own (a penalty table's)
# kept in front. Plain data frames are returned as they are. The packages
# are only suggested: a table of their class cannot exist without them.
.like_input <- function(out, input) {
  kind <- if (inherits(input, "data.table")) "data.table"
          else if (inherits(input, "tbl_df")) "tbl_df"
          else return(out)
  convert <- function(df) {
    if (!is.data.frame(df) || inherits(df, kind)) return(df)
    own <- setdiff(class(df), "data.frame")
    df <- if (kind == "data.table") data.table::as.data.table(df) else tibble::as_tibble(df)
    class(df) <- unique(c(own, class(df)))
    df
  }
  if (is.data.frame(out)) return(convert(out))
  for (i in seq_along(out)) out[[i]] <- convert(out[[i]])
  out
}

# Whether a table is a data.table or a tibble, which .like_input() keeps.
.is_table_kind <- function(x) inherits(x, "data.table") || inherits(x, "tbl_df")

# A data.table or tibble read as the plain data frame the package's code
# is written for (a list of them, such as a data set's scores, table by
# table); anything else as it is.
.plain_tables <- function(x) {
  plain <- function(df) if (is.data.frame(df) && (inherits(df, "data.table") || inherits(df, "tbl_df")))
    as.data.frame(df) else df
  if (is.data.frame(x) || !is.list(x)) return(plain(x))
  for (i in seq_along(x)) x[[i]] <- plain(x[[i]])
  x
}
