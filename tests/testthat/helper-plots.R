# Evaluates a drawing call on the null PDF device, which is closed again
# however the call ends, and returns its value.
with_null_device <- function(expr) {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  expr
}

# Draws `expr` on the null PDF device with its display list recorded, and
# returns its value and the calls it drew (those of the last page): each a
# list of the graphics routine's `name` ("C_rect", "C_axis", ...) and its
# `args`, as the graphics functions passed them on.
recorded_plot <- function(expr) {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  grDevices::dev.control("enable")
  value <- force(expr)
  calls <- lapply(grDevices::recordPlot()[[1L]], function(e) {
    a <- as.list(e[[2L]])
    list(name = a[[1L]]$name, args = a[-1L])
  })
  list(value = value, calls = calls)
}

# The arguments of every call of one routine in a recorded plot.
drawn <- function(rec, name)
  lapply(Filter(function(call) identical(call$name, name), rec$calls), `[[`, "args")

# Every text a recorded plot wrote as axis labels, titles, margin text or
# text, as one character vector.
drawn_text <- function(rec) {
  axis <- unlist(lapply(drawn(rec, "C_axis"), function(a) as.character(a[[3L]])))
  title <- unlist(lapply(drawn(rec, "C_title"), function(a) as.character(unlist(a[1:4]))))
  mtext <- unlist(lapply(drawn(rec, "C_mtext"), function(a) as.character(a[[1L]])))
  text <- unlist(lapply(drawn(rec, "C_text"), function(a) as.character(a[[2L]])))
  c(axis, title, mtext, text)
}
