# Makes the shipped TCPD sample: copies the series whose licences allow it
# (nile and seatbelts, from R's datasets package, GPL-2; well_log, MIT),
# their READMEs and licences, TCPD's licence and the annotations of these
# series from a TCPD checkout into inst/extdata/tcpd/, laid out as a
# checkout, and writes data/tcpdSample.rda as readTCPD() reads them. Run
# from the top of the repository with the checkout's folder:
#   Rscript data-raw/tcpd_sample.R path/to/TCPD
args <- commandArgs(TRUE)
src <- if (length(args)) args[1] else stop("give the folder of a TCPD checkout")
series <- c("nile", "seatbelts", "well_log")
out <- file.path("inst", "extdata", "tcpd")
for (s in series) {
  to <- file.path(out, "datasets", s)
  dir.create(to, recursive = TRUE, showWarnings = FALSE)
  from <- file.path(src, "datasets", s)
  files <- intersect(list.files(from), c(paste0(s, ".json"), "README.md", "LICENSE"))
  file.copy(file.path(from, files), to, overwrite = TRUE)
}
file.copy(file.path(src, "LICENSE"), out, overwrite = TRUE)
ann <- jsonlite::fromJSON(file.path(src, "annotations.json"), simplifyVector = FALSE)
writeLines(jsonlite::toJSON(ann[series], auto_unbox = TRUE, pretty = TRUE),
           file.path(out, "annotations.json"))
pkgload_ok <- requireNamespace("seamLoss", quietly = TRUE)
if (!pkgload_ok) stop("install the package first (bash tools/package.sh install)")
tcpdSample <- suppressMessages(seamLoss::readTCPD(out))
tcpdSample$series$file <- basename(tcpdSample$series$file)
save(tcpdSample, file = file.path("data", "tcpdSample.rda"), compress = "xz", version = 2)
