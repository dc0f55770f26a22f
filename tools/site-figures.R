# Makes the pictures of the README and the site, which are committed:
#   man/figures/README-sequence.png  the metric at a glance (plotSequence())
#   man/figures/logo.png             the package logo (pkgdown shows it on
#                                    every page of the site)
#   pkgdown/favicon/*.png            the site's icons, made from the logo
# Run from the top of the repository against an installed package, e.g.
#   bash tools/package.sh install /tmp/rlib && R_LIBS=/tmp/rlib Rscript tools/site-figures.R
# The data are fixed and seeded, so the pictures change only when the code
# that draws them does.
library(seamLoss)
RNGkind("Mersenne-Twister", "Inversion", "Rejection")
out <- "man/figures"
if (!dir.exists("man")) stop("run from the top of the repository")
dir.create(out, showWarnings = FALSE)

# One sequence of 120 bases with three true breaks and three guesses, chosen
# so that the picture holds every part of the error: a detection a little
# off (imprecision), a second guess in the same region (a false positive), a
# close detection, and a break that no guess finds (a false negative).
set.seed(3)
breaks <- c(30L, 62L, 95L)
guess <- c(27L, 40L, 64L)
last.base <- 120L
means <- rep(c(0, 2.2, 0.6, 2.8), diff(c(0L, breaks, last.base)))
signal <- means + rnorm(last.base, sd = 0.45)
# plotSequence() titles the picture with the total error and its parts.
png(file.path(out, "README-sequence.png"), width = 760, height = 320, res = 96, type = "cairo")
par(mar = c(4, 4, 2, 1), cex.main = 0.95, font.main = 1)
plotSequence(breaks, guess, last.base, signal = signal)
invisible(dev.off())

# The logo: a hexagon holding a noisy step signal, its true breaks (solid)
# and two guesses (dashed), the way plotSequence() draws them. The
# favicons are the same hexagon without the name and the points, which
# would be a blur at 16 pixels.
draw_logo <- function(file, width, height, small = FALSE) {
  png(file, width = width, height = height, res = 96, type = "cairo", bg = "transparent")
  on.exit(dev.off())
  par(mar = rep(0, 4))
  plot.new()
  plot.window(xlim = c(-1, 1), ylim = c(-1, 1) * height / width, asp = 1)
  angle <- pi / 2 + (0:5) * pi / 3
  r <- if (small) 0.99 * height / width else 1.1
  polygon(cos(angle) * r, sin(angle) * r, col = "#24384D", border = "#1B9E77",
          lwd = if (small) max(1, width / 24) else 6)
  lwd <- if (small) max(1.5, width / 20) else 3
  top <- if (small) 0.55 else 0.62
  bottom <- if (small) -0.55 else -0.25
  if (!small) {
    x <- seq(-0.72, 0.72, length.out = 60)
    level <- ifelse(x < -0.25, -0.05, ifelse(x < 0.3, 0.38, 0.1))
    set.seed(7)
    points(x, level + rnorm(60, sd = 0.05), pch = 20, cex = 0.6, col = "#D6D6D6")
  }
  segments(c(-0.25, 0.3), bottom, c(-0.25, 0.3), top, lwd = lwd, col = "white")
  segments(c(-0.2, 0.36), bottom, c(-0.2, 0.36), top, lwd = lwd, lty = if (small) 1 else 2,
           col = "#1B9E77")
  if (!small) text(0, -0.55, "seamLoss", col = "white", cex = 1.55, font = 2)
}
draw_logo(file.path(out, "logo.png"), 240, 278)

# pkgdown takes the favicons from pkgdown/favicon/ when that folder exists;
# without it, it would send the logo to a web service to make them.
icons <- "pkgdown/favicon"
dir.create(icons, recursive = TRUE, showWarnings = FALSE)
sizes <- c("favicon-16x16.png" = 16, "favicon-32x32.png" = 32, "apple-touch-icon.png" = 180,
           "apple-touch-icon-120x120.png" = 120, "apple-touch-icon-76x76.png" = 76,
           "apple-touch-icon-60x60.png" = 60)
for (f in names(sizes)) draw_logo(file.path(icons, f), sizes[[f]], sizes[[f]], small = TRUE)
cat("wrote", file.path(out, c("README-sequence.png", "logo.png")), file.path(icons, names(sizes)),
    sep = "\n")
