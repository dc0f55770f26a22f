# The one expectation for a refusal, used by every table of bad input:
#
#   expect_refusal(code, message, class = "seamLoss_error", call = NULL,
#                  fields = NULL, fixed = TRUE, exact = FALSE, info = NULL)
#
# `code` must signal an error. Its message must contain `message` (a fixed
# text; a regular expression with fixed = FALSE; the whole message, word for
# word, with exact = TRUE). The condition must inherit every class in
# `class`: the package's own errors are "seamLoss_error", failed position
# checks "seamLoss_position_error" as well; errors the native entries raise
# themselves are R's "simpleError". `call`, when given, is the name of the
# function the error is raised for (the user's call, not an inner one), and
# `fields` a named list of fields the condition must carry, each identical.
# Returns the condition, invisibly, for checks of its own.
expect_refusal <- function(code, message, class = "seamLoss_error", call = NULL, fields = NULL,
                           fixed = TRUE, exact = FALSE, info = NULL) {
  e <- tryCatch({
    code
    NULL
  }, error = identity)
  label <- if (is.null(info)) "" else paste0(" (", paste(info, collapse = " "), ")")
  expect(!is.null(e), paste0("no error was raised, but one matching \"", message, "\" was due",
                             label))
  if (is.null(e)) return(invisible(NULL))
  text <- conditionMessage(e)
  matched <- if (exact) identical(text, message) else grepl(message, text, fixed = fixed)
  expect(matched, sprintf("the message\n  %s\n%s\n  %s%s", encodeString(text, quote = "\""),
                          if (exact) "is not" else "does not match",
                          encodeString(message, quote = "\""), label))
  missing.class <- setdiff(class, class(e))
  expect(length(missing.class) == 0L,
         sprintf("the error of class %s lacks %s (message \"%s\")%s",
                 paste0("'", class(e), "'", collapse = ", "),
                 paste0("'", missing.class, "'", collapse = ", "), text, label))
  if (!is.null(call)) {
    head <- conditionCall(e)
    head <- if (is.call(head)) head[[1L]] else head
    expect(identical(head, as.name(call)),
           sprintf("the error is raised for %s, not for %s() (message \"%s\")%s",
                   if (is.null(head)) "no call" else paste0(deparse(head), "()"), call, text,
                   label))
  }
  for (field in names(fields))
    expect(identical(e[[field]], fields[[field]]),
           sprintf("field '%s' is %s, not %s (message \"%s\")%s", field,
                   paste(deparse(e[[field]]), collapse = ""),
                   paste(deparse(fields[[field]]), collapse = ""), text, label))
  invisible(e)
}

# A row of a table of refusals: the call, held unevaluated so that one row
# cannot stop the table, its message, and any other argument of
# expect_refusal() (class, call, fields, fixed, exact) that this row needs.
refusal <- function(code, message, ...)
  list(code = substitute(code), message = message, checks = refusal_checks(...))

# The checks of a row, or shared by a table, by name; a misspelt one would
# otherwise check nothing.
refusal_checks <- function(...) {
  checks <- list(...)
  known <- c("class", "call", "fields", "fixed", "exact")
  bad <- setdiff(names(checks), known)
  if (length(checks) && (is.null(names(checks)) || !all(nzchar(names(checks))) || length(bad)))
    stop("a refusal's checks are named ", paste0("'", known, "'", collapse = ", "),
         if (length(bad)) paste0("; not ", paste0("'", bad, "'", collapse = ", ")))
  checks
}

# Checks each row of a table of refusal() rows, evaluated in `env`; `...`
# are checks that every row shares (such as call = "asGuesses"), which a
# row's own replace. A failure names the row by its number and its call.
expect_refusals <- function(rows, ..., env = parent.frame()) {
  shared <- refusal_checks(...)
  for (i in seq_along(rows)) {
    r <- rows[[i]]
    a <- shared
    a[names(r$checks)] <- r$checks
    expect_refusal(eval(r$code, env), r$message,
                   class = if (is.null(a$class)) "seamLoss_error" else a$class,
                   call = a$call, fields = a$fields, fixed = !isFALSE(a$fixed),
                   exact = isTRUE(a$exact),
                   info = sprintf("row %d, %s", i, paste(deparse(r$code), collapse = " ")))
  }
}
