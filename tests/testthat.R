library(testthat)
library(seamLoss)

test_check("seamLoss")
