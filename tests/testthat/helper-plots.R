# Evaluates a drawing call on the null PDF device, which is closed again
# however the call ends, and returns its value.
with_null_device <- function(expr) {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  expr
}
