# Both functions against the plain-R model of the scoring, on seeded random
# cases: valid ones, faulty ones and ones at the top of the 32-bit range.
# Results must agree to the last bit, errors in their message.

test_that("the model reproduces the documented examples", {
  expect_identical(model_details(c(7, 3), c(8, 1, 4), 10)$imprecision, c(0.5, 0.5))
  expect_identical(model_details(1:2, 3:4, 6)$imprecision, c(0, 1 / 3))
  expect_identical(model_total(model_details(1:2, 3:4, 6)), 2.3333333333333330)
  expect_identical(model_details(c(10, 14), 12, 20)$false.negative, c(0, 1))
  expect_identical(model_details(3, c(12, 4, 4), 10), "duplicate guess")
})

test_that("errorDetails and seamLoss agree with the model on random cases", {
  set.seed(20241222)
  outcomes <- character()
  for (i in 1:1500) {
    case <- random_case()
    want <- model_details(case$breaks, case$guess, case$last.base)
    got <- result_or_message(errorDetails, case$breaks, case$guess, case$last.base)
    expect_same(got, want, paste("case", i))
    total <- result_or_message(seamLoss, case$breaks, case$guess, case$last.base)
    expect_same(total, model_total(want), paste("case", i))
    outcomes[i] <- if (is.character(want)) want else "scored"
  }
  # The generator must reach every outcome, or the comparison proves little.
  expect_setequal(unique(outcomes), c("scored", "guess out of range", "duplicate guess",
                                      "break out of range", "duplicate break"))
})

test_that("whole-number doubles score exactly like integers", {
  set.seed(7)
  for (i in 1:200) {
    case <- random_case()
    expect_identical(result_or_message(seamLoss, as.double(case$breaks), as.double(case$guess),
                                       as.double(case$last.base)),
                     result_or_message(seamLoss, case$breaks, case$guess, case$last.base),
                     info = paste("case", i))
    expect_identical(result_or_message(errorDetails, as.double(case$breaks),
                                       as.double(case$guess), as.double(case$last.base)),
                     result_or_message(errorDetails, case$breaks, case$guess, case$last.base),
                     info = paste("case", i))
  }
})
