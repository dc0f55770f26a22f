# Builds the pkgdown site; run by tools/site.sh, which stages the checkout
# and installs the package first:
#   Rscript tools/site-build.R STAGE LIB DEST
# STAGE is a staged copy of the checkout (tools/package.sh stage), LIB a
# library holding the package built from it, DEST the site's folder.
#
# Offline: pkgdown asks CRAN and Bioconductor nothing (pkgdown.internet),
# R installs nothing (no repositories), and every script, style sheet and
# font the pages load is served from the site (pkgdown/templates/head.html).
# The build fails on any warning from pkgdown (a missing image, say), on an
# example that stops with an error, and on a link of the home page that
# leads nowhere on the site.
args <- commandArgs(TRUE)
if (length(args) != 3L) stop("usage: Rscript tools/site-build.R STAGE LIB DEST")
stage <- normalizePath(args[[1]], mustWork = TRUE)
lib <- normalizePath(args[[2]], mustWork = TRUE)
dest <- args[[3]]
options(repos = character(), pkgdown.internet = FALSE)
.libPaths(c(lib, .libPaths()))
found <- find.package("seamLoss")
if (normalizePath(dirname(found)) != lib)
  stop("seamLoss is loaded from ", found, ", not from the library just built in ", lib)
if (!requireNamespace("pkgdown", quietly = TRUE))
  stop("pkgdown is not installed (Debian: apt-get install r-cran-pkgdown)")

problems <- character()
problem <- function(...) problems <<- c(problems, paste0(...))

dir.create(dest, recursive = TRUE, showWarnings = FALSE)
dest <- normalizePath(dest)
pkg <- pkgdown::as_pkgdown(stage, override = list(destination = dest))

# Images of the README that lie outside man/figures (the benchmark plots)
# are copied to the same place in the site, so that the home page, like the
# README on a repository's front page, shows them. They go into a site that
# pkgdown has begun, before it renders the README and looks for them.
copy_into_site <- function(rel, from = "") {
  src <- file.path(stage, from, rel)
  if (grepl("^[a-z]+:", rel) || startsWith(rel, "/") || !file.exists(src)) return(FALSE)
  to <- file.path(dest, from, rel)
  dir.create(dirname(to), recursive = TRUE, showWarnings = FALSE)
  file.copy(src, to, overwrite = TRUE)
}
readme <- readLines(file.path(stage, "README.md"), warn = FALSE)
image_refs <- function(lines) {
  m <- regmatches(lines, gregexpr("!\\[[^]]*\\]\\(([^) ]+)\\)", lines))
  sub("^!\\[[^]]*\\]\\(([^) ]+)\\)$", "\\1", unlist(m))
}
pkgdown::init_site(pkg)
for (rel in setdiff(image_refs(readme), grep("^man/figures/", image_refs(readme), value = TRUE)))
  copy_into_site(rel)

withCallingHandlers(
  pkgdown::build_site(stage, install = FALSE, new_process = FALSE, devel = FALSE,
                      preview = FALSE, override = list(destination = dest)),
  warning = function(w) {
    problem("pkgdown warned: ", conditionMessage(w))
    invokeRestart("muffleWarning")
  })

# Examples run as the package's user would run them; one that fails shows
# its error on the page, which pkgdown does not count as a failure.
for (page in list.files(file.path(dest, "reference"), "[.]html$", full.names = TRUE)) {
  html <- xml2::read_html(page)
  errors <- xml2::xml_find_all(html, "//*[contains(concat(' ', @class, ' '), ' r-err ')]")
  if (length(errors))
    problem("an example fails in reference/", basename(page), ": ",
            trimws(xml2::xml_text(errors[[1]])))
}

# Every file of reference/ is used by a page. pkgdown runs the examples with
# a graphics device of its own open, whose default files (Rplot001.png, ...)
# it leaves in reference/ when an example's plot has been captured
# already; no page shows them, so they go. Any other file that no page uses
# is a fault of the build.
used <- unique(unlist(lapply(list.files(file.path(dest, "reference"), "[.]html$",
                                        full.names = TRUE), function(page) {
  html <- xml2::read_html(page)
  c(xml2::xml_attr(xml2::xml_find_all(html, "//img[@src]"), "src"),
    xml2::xml_attr(xml2::xml_find_all(html, "//a[@href]"), "href"))
})))
for (f in list.files(file.path(dest, "reference"), "^Rplot[0-9]+[.](png|pdf|svg)$"))
  if (!f %in% used) unlink(file.path(dest, "reference", f))
for (f in list.files(file.path(dest, "reference"), "[.](png|pdf|svg|jpe?g)$"))
  if (!f %in% used) problem("reference/", f, " is used by no page of the site")

# pkgdown ends a paragraph of a Value section wherever a line of its Rd
# ends in a tag (\code{...}, from a roxygen line ending in `code`), so that
# a sentence is cut into paragraphs that R's own help joins. A paragraph
# that ends without the end of a sentence and runs on in the next one is
# such a cut: reflow the roxygen so that the line does not end in code.
for (page in list.files(file.path(dest, "reference"), "[.]html$", full.names = TRUE)) {
  html <- xml2::read_html(page)
  paragraphs <- xml2::xml_find_all(html,
    "//h2[@id='value']/following-sibling::p[following-sibling::*[1][self::p]]")
  for (p in paragraphs) {
    text <- trimws(xml2::xml_text(p))
    if (nzchar(text) && !grepl("[.:;!?)]$", text))
      problem("reference/", basename(page), ": its Value section cuts a sentence after \"",
              substring(text, max(1L, nchar(text) - 50L)), "\"")
  }
}

# The README's links are written for the repository. On the site, the
# vignette's source becomes its article, and a markdown file of the
# repository (pkgdown has already turned x.md into x.html) becomes a page of
# the site, with its images. A link that still leads nowhere fails the build.
markdown_page <- function(md, target) {
  body_file <- tempfile(fileext = ".html")
  rmarkdown::pandoc_convert(file.path(stage, md), to = "html5", from = "gfm",
                            output = body_file, options = "--no-highlight")
  body <- xml2::read_html(paste(readLines(body_file, warn = FALSE), collapse = "\n"))
  h1 <- xml2::xml_find_first(body, "//h1")
  title <- if (is.na(h1)) basename(md) else xml2::xml_text(h1)
  if (!is.na(h1)) xml2::xml_remove(h1)
  xml2::xml_set_attr(xml2::xml_find_all(body, "//table"), "class", "table")
  for (src in xml2::xml_attr(xml2::xml_find_all(body, "//img"), "src"))
    if (!copy_into_site(src, dirname(md)))
      problem(md, " shows an image that is not in the repository: ", src)
  inner <- xml2::xml_find_all(body, "//body/*")
  dir.create(dirname(file.path(dest, target)), recursive = TRUE, showWarnings = FALSE)
  pkgdown::render_page(pkg, "title-body",
                       data = list(pagetitle = title,
                                   body = paste(vapply(inner, as.character, ""), collapse = "\n")),
                       path = target, quiet = TRUE)
}
home_file <- file.path(dest, "index.html")
home <- xml2::read_html(home_file)
for (a in xml2::xml_find_all(home, "//main//a[@href]")) {
  href <- xml2::xml_attr(a, "href")
  target <- sub("#.*$", "", href)
  if (!nzchar(target) || grepl("^[a-z]+:", target) || startsWith(target, "/") ||
      file.exists(file.path(dest, target))) next
  article <- sub("^vignettes/(.*)[.][Rr]md$", "articles/\\1.html", target)
  md <- sub("[.]html$", ".md", target)
  if (article != target && file.exists(file.path(dest, article))) {
    xml2::xml_set_attr(a, "href", article)
  } else if (grepl("[.]html$", target) && file.exists(file.path(stage, md))) {
    markdown_page(md, target)
  } else {
    problem("the home page links ", href, ", which is neither on the site nor a markdown ",
            "file of the repository")
  }
}
xml2::write_html(home, home_file, options = c("format", "no_declaration"))

if (length(problems)) {
  cat("\nsite: the site was built with these problems:\n", paste0("  - ", problems, "\n"),
      sep = "", file = stderr())
  quit(status = 1)
}
cat("site: built in ", dest, "\n", sep = "")
