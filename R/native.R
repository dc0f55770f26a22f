# The two entry points, resolved once when the package is loaded. The library
# registers nothing with R, so a call by name would search for the symbol
# again on every call; a NativeSymbolInfo object skips that search.
.seamLoss_entry <- NULL
.errorDetails_entry <- NULL

.onLoad <- function(libname, pkgname) {
  ns <- topenv()
  assign(".seamLoss_entry", getNativeSymbolInfo("seamLoss_interface", pkgname), envir = ns)
  assign(".errorDetails_entry", getNativeSymbolInfo("errorDetails_interface", pkgname), envir = ns)
}
