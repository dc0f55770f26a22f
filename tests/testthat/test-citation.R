# citation("seamLoss"): the package's own entry, printed without warnings.

test_that("citation() gives the title, the year and the documentation site", {
  expect_no_warning(cit <- utils::citation("seamLoss"))
  expect_length(cit, 1L)
  desc <- utils::packageDescription("seamLoss")
  expect_identical(cit$year, "2026")
  expect_match(cit$title, "Exact Error of a Guessed Segmentation", fixed = TRUE)
  expect_identical(cit$url, desc$URL)
  text <- expect_no_warning(format(cit, style = "text"))
  expect_match(text, "^seamLoss developers \\(2026\\)")
  expect_match(text, sprintf("R package version %s", desc$Version), fixed = TRUE)
  expect_false(grepl("????", text, fixed = TRUE))
  bib <- paste(format(cit, style = "bibtex"), collapse = "\n")
  expect_match(bib, "author = {{seamLoss developers}}", fixed = TRUE)
  expect_no_warning(capture.output(print(cit)))
})
