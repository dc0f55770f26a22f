# A least error at an end of a grid of parameters or of a model path is
# warned of (classes seamLoss_grid_edge and seamLoss_path_edge). Tests about
# something else, on data where that happens, muffle those two warnings
# alone; test-edges.R checks them.
quiet_ends <- function(expr) {
  withCallingHandlers(expr,
                      seamLoss_path_edge = function(w) invokeRestart("muffleWarning"),
                      seamLoss_grid_edge = function(w) invokeRestart("muffleWarning"))
}
