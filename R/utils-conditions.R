# Every condition the package signals is made by .condition(): its message
# is built from a format and its arguments (sprintf(), only when there are
# arguments, so that a message without any may hold a "%"), and it carries
# the classes that callers catch, the fields that say what failed, and the
# user's call, so that an error reads "Error in seamLossDataset(...)"
# whichever helper found it.
#
# Errors are of class "seamLoss_error", before "error"; failed position
# checks are "seamLoss_position_error" as well, with the argument, the
# status code, and the offending element's index and value as fields (and
# the sequence and model where a table holds them). Warnings and messages
# carry their own class (for example "seamLoss_missing_models") so that a
# caller can handle or muffle them alone.

.condition <- function(fmt, ..., class = character(), call = NULL, fields = list(),
                       type = c("error", "warning", "message")) {
  type <- match.arg(type)
  message <- if (...length()) sprintf(fmt, ...) else fmt
  # message() prints a message condition as it stands: the newline is ours.
  if (type == "message") message <- paste0(message, "\n")
  base <- if (type == "error") c("seamLoss_error", "error") else type
  structure(class = c(class, base, "condition"),
            c(list(message = message, call = call), fields))
}

# Raises an error of the package for `call`.
.abort <- function(fmt, ..., class = character(), call = NULL, fields = list()) {
  stop(.condition(fmt, ..., class = class, call = call, fields = fields))
}

.warn <- function(fmt, ..., class = character(), call = NULL, fields = list()) {
  warning(.condition(fmt, ..., class = class, call = call, fields = fields, type = "warning"))
}

.inform <- function(fmt, ..., class = character(), call = NULL, fields = list()) {
  message(.condition(fmt, ..., class = class, call = call, fields = fields, type = "message"))
}

# Evaluates expr, a call of the package's own functions, and raises its
# errors for `call`, the user's call, rather than for the inner one.
.with_call <- function(expr, call) {
  withCallingHandlers(expr, seamLoss_error = function(e) {
    e$call <- call
    stop(e)
  })
}
