# citation("seamLoss"): the package's own entry, printed without warnings.

test_that("citation() gives the title, the year and the documentation site", {
  expect_no_warning(cit <- utils::citation("seamLoss"))
  expect_length(cit, 1L)
  desc <- utils::packageDescription("seamLoss")
  # The entry agrees with DESCRIPTION (its title, address and version) and
  # its text form with the entry itself, whatever year it carries.
  expect_match(cit$year, "^20[0-9]{2}$")
  expect_identical(gsub("[{}]", "", cit$title), paste0("seamLoss: ", desc$Title))
  expect_identical(cit$url, desc$URL)
  text <- expect_no_warning(format(cit, style = "text"))
  expect_true(startsWith(gsub("\\s+", " ", paste(text, collapse = " ")),
                         sprintf("seamLoss developers (%s). _seamLoss: %s_. R package version %s",
                                 cit$year, desc$Title, desc$Version)))
  expect_match(text, sprintf("R package version %s", desc$Version), fixed = TRUE)
  expect_false(grepl("????", text, fixed = TRUE))
  bib <- paste(format(cit, style = "bibtex"), collapse = "\n")
  expect_match(bib, "author = {{seamLoss developers}}", fixed = TRUE)
  expect_no_warning(capture.output(print(cit)))
})
