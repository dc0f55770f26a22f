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

# Draws `expr` on a PDF device of the given size (R's default, 7 inches
# square, unless said) and returns every text it wrote and every level line
# and box (a legend's keys) with whether each lies within the plot's width, where
# nothing is clipped: a row per text, box or line, `what`, `label`, `inside`.
drawn_within_width <- function(expr, width = 7, height = 7) {
  grDevices::pdf(NULL, width = width, height = height)
  on.exit(grDevices::dev.off())
  grDevices::dev.control("enable")
  force(expr)
  calls <- lapply(grDevices::recordPlot()[[1L]], function(e) {
    a <- as.list(e[[2L]])
    list(name = a[[1L]]$name, args = a[-1L])
  })
  usr <- graphics::par("usr")
  rec <- list(calls = calls)
  out <- list()
  for (a in drawn(rec, "C_text")) {
    x <- a[[1L]]$x
    w <- graphics::strwidth(a[[2L]], cex = a[[7L]])
    adj <- if (length(a[[3L]])) a[[3L]][1L] else 0.5
    out[[length(out) + 1L]] <- data.frame(what = "text", label = a[[2L]],
                                          inside = x - adj * w >= usr[1L] & x + (1 - adj) * w <= usr[2L])
  }
  for (a in drawn(rec, "C_segments")) {
    level <- a[[2L]] == a[[4L]]
    if (any(level))
      out[[length(out) + 1L]] <- data.frame(what = "key", label = "",
                                            inside = pmin(a[[1L]], a[[3L]])[level] >= usr[1L] &
                                                     pmax(a[[1L]], a[[3L]])[level] <= usr[2L])
  }
  for (a in drawn(rec, "C_rect"))
    out[[length(out) + 1L]] <- data.frame(what = "box", label = "",
                                          inside = pmin(a[[1L]], a[[3L]]) >= usr[1L] &
                                                   pmax(a[[1L]], a[[3L]]) <= usr[2L])
  do.call(rbind, out)
}
