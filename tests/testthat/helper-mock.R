# Replaces functions of the package's namespace until the calling test (or
# the frame `.env`) ends: testthat's local_mocked_bindings(), which Debian's
# testthat (3.1.6) does not have yet, written out for the package's own
# internal functions (withr, which testthat itself needs, undoes the change).
local_internal <- function(..., .env = parent.frame()) {
  if (exists("local_mocked_bindings", envir = asNamespace("testthat"), inherits = FALSE))
    return(testthat::local_mocked_bindings(..., .package = "seamLoss", .env = .env))
  new <- list(...)
  ns <- asNamespace("seamLoss")
  old <- mget(names(new), envir = ns, inherits = FALSE)
  set <- function(values) for (name in names(values)) {
    unlockBinding(name, ns)
    assign(name, values[[name]], envir = ns)
    lockBinding(name, ns)
  }
  set(new)
  withr::defer(set(old), envir = .env)
  invisible(old)
}
