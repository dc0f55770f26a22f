# The table of bad input: arguments that are not positions or not a last
# base, handed to each R function that takes them, and to the .Call entry
# directly; each must be refused with an R error whose message is given here
# exactly and the class given here (the R functions' errors are
# "seamLoss_error", those the .Call entry raises itself R's "simpleError"),
# and leave the caller's objects as they were. testthat runs the
# table in-process (test-bad-input.R); tests/hardening/r/bad_input.R sources
# this file and runs the same rows in child R processes, so that a crash is
# seen and named, and in one process under valgrind. The rows of route "raw"
# misuse the bare-pointer .C entry, which no entry can check: their outcome
# is recorded by the hardening script, never judged, and never run here.
#
# Every bad value is built around valid positions longer than R's
# small-vector pool, so that the bad element is not the only one and a tool
# watching R's memory sees real vectors. They are fixed, not drawn.
bad_input_pos <- as.integer(2L + (0:49) * 1999L)
bad_input_gss <- as.integer(99999L - (0:59) * 1601L)
bad_input_lb <- 100000L

# One bad value: `make` builds it from the valid positions `p`; `message`
# follows the argument's quoted name in the error.
bad_position_values <- list(
  "NA double" = list(make = function(p) c(as.double(p), NA),
                     message = "must be whole numbers without NA"),
  "NA integer" = list(make = function(p) c(p, NA_integer_),
                      message = "must be whole numbers without NA"),
  "NaN" = list(make = function(p) c(as.double(p), NaN),
               message = "must be whole numbers without NA"),
  "Inf" = list(make = function(p) c(as.double(p), Inf),
               message = "must be finite whole numbers, not Inf"),
  "-Inf" = list(make = function(p) c(-Inf, as.double(p)),
                message = "must be finite whole numbers, not Inf"),
  "fraction" = list(make = function(p) c(as.double(p), 4.5),
                    message = "must be whole numbers, not fractions"),
  "nearly whole" = list(make = function(p) c(as.double(p), 2 + 1e-9),
                        message = "must be whole numbers, not fractions"),
  "2^31" = list(make = function(p) c(as.double(p), 2^31),
                message = "must lie within the 32-bit range, -2147483647 to 2147483647"),
  "-2^31" = list(make = function(p) c(-2^31, as.double(p)),
                 message = "must lie within the 32-bit range, -2147483647 to 2147483647"),
  "2^53 + 2" = list(make = function(p) c(as.double(p), 2^53 + 2),
                    message = "must lie within the 32-bit range, -2147483647 to 2147483647"),
  "1e300" = list(make = function(p) c(as.double(p), 1e300),
                 message = "must lie within the 32-bit range, -2147483647 to 2147483647"),
  "logical" = list(make = function(p) p > 50000L,
                   message = "must be an integer or double vector, not a logical vector"),
  "NA logical" = list(make = function(p) NA,
                      message = "must be an integer or double vector, not a logical vector"),
  "character" = list(make = function(p) as.character(p),
                     message = "must be an integer or double vector, not a character vector"),
  "factor" = list(make = function(p) factor(p),
                  message = "must be an integer or double vector, not a factor"),
  "list" = list(make = function(p) as.list(p),
                message = "must be an integer or double vector, not a list"),
  # Refused as a list before anything walks into it.
  "list nested 3000 deep" = list(make = function(p) Reduce(function(x, i) list(x), 1:3000, p),
                                 message = "must be an integer or double vector, not a list"),
  "complex" = list(make = function(p) as.complex(p),
                   message = "must be an integer or double vector, not a complex vector"),
  "Date" = list(make = function(p) structure(as.double(p), class = "Date"),
                message = "must be an integer or double vector, not an object of class 'Date'"),
  "environment" = list(make = function(p) globalenv(),
                       message = "must be an integer or double vector, not an environment"),
  "function" = list(make = function(p) sum,
                    message = "must be an integer or double vector, not a function"),
  "expression" = list(make = function(p) expression(3),
                      message = "must be an integer or double vector, not an object of type 'expression'"),
  # Long vectors, as compact sequences that take no memory: refused before
  # anything reads or copies them.
  "long integer" = list(make = function(p) (-2147483647L):1L, long = TRUE,
                        message = "is a long vector of 2147483649 elements; one call takes at most 2147483647 positions"),
  "long double" = list(make = function(p) 1:2^31, long = TRUE,
                       message = "is a long vector of 2147483648 elements; one call takes at most 2147483647 positions"))

bad_last_base_values <- list(
  "NULL" = list(make = function() NULL, message = "must be a single whole number, not NULL"),
  "empty" = list(make = function() integer(),
                 message = "must be a single whole number, not a vector of length 0"),
  "two elements" = list(make = function() c(100000, 200000),
                        message = "must be a single whole number, not a vector of length 2"),
  "long" = list(make = function() seq_len(50L) + 99999L,
                message = "must be a single whole number, not a vector of length 50"),
  "NA integer" = list(make = function() NA_integer_,
                      message = "must be a single whole number, not NA"),
  "NA double" = list(make = function() NA_real_,
                     message = "must be a single whole number, not NA"),
  "NaN" = list(make = function() NaN, message = "must be a single whole number, not NA"),
  "NA logical" = list(make = function() NA,
                      message = "must be a single whole number, not a logical vector"),
  "Inf" = list(make = function() Inf, message = "must be a single whole number, not Inf"),
  "-Inf" = list(make = function() -Inf, message = "must be a single whole number, not Inf"),
  "fraction" = list(make = function() 100000.5,
                    message = "must be a single whole number, not a fraction"),
  "2^31" = list(make = function() 2^31,
                message = "must be a single whole number within the 32-bit range, -2147483647 to 2147483647"),
  "-2^31" = list(make = function() -2^31,
                 message = "must be a single whole number within the 32-bit range, -2147483647 to 2147483647"),
  "1e300" = list(make = function() 1e300,
                 message = "must be a single whole number within the 32-bit range, -2147483647 to 2147483647"),
  "logical" = list(make = function() TRUE,
                   message = "must be a single whole number, not a logical vector"),
  "character" = list(make = function() "100000",
                     message = "must be a single whole number, not a character vector"),
  "factor" = list(make = function() factor(100000),
                  message = "must be a single whole number, not a factor"),
  "list" = list(make = function() list(100000L), message = "must be a single whole number, not a list"),
  "complex" = list(make = function() 100000 + 0i,
                   message = "must be a single whole number, not a complex vector"))

# The rows: route (the function, ".Call" or "raw"), case name, the argument
# that is bad, a function making the bad value x, a function making the call
# on x (an unevaluated call in the variables x, pos, gss and lb), and what
# must happen ("error" with the whole `message` and a condition of `class`,
# "value", or "record").
bad_input_cases <- function() {
  rows <- list()
  # A long vector is not compared with its copy afterwards: identical()
  # would expand its compact form to 8 GB or more.
  add <- function(route, name, arg, make, call, expect, message = NA_character_, long = FALSE)
    rows[[length(rows) + 1L]] <<- list(route = route, name = paste(arg, name), arg = arg,
                                       make = make, call = call, expect = expect,
                                       message = message, long = long,
                                       class = if (expect != "error") NA_character_
                                               else if (route == ".Call") "simpleError"
                                               else "seamLoss_error")
  # Both R functions take breaks, guess and last base in that order.
  calls_of <- function(f) list(breaks = bquote(.(f)(x, gss, lb)), guess = bquote(.(f)(pos, x, lb)),
                               last.base = bquote(.(f)(pos, gss, x)))
  position_calls <- list(seamLoss = calls_of(quote(seamLoss)),
                         errorDetails = calls_of(quote(errorDetails)))
  for (route in names(position_calls)) {
    for (arg in c("breaks", "guess")) {
      for (n in names(bad_position_values)) {
        v <- bad_position_values[[n]]
        make <- local({ f <- v$make; a <- arg; function() f(if (a == "breaks") bad_input_pos else bad_input_gss) })
        add(route, n, arg, make, position_calls[[route]][[arg]], "error",
            paste0("'", arg, "' ", v$message), long = isTRUE(v$long))
      }
    }
    for (n in names(bad_last_base_values)) {
      v <- bad_last_base_values[[n]]
      add(route, n, "last.base", v$make, position_calls[[route]]$last.base, "error",
          paste0("'last.base' ", v$message))
    }
  }

  # The .Call entry directly, with what the R functions never send.
  dot_call <- list(breaks = quote(.Call("errorDetails_interface", x, gss, lb, PACKAGE = "seamLoss")),
                   guess = quote(.Call("errorDetails_interface", pos, x, lb, PACKAGE = "seamLoss")),
                   last_base = quote(.Call("errorDetails_interface", pos, gss, x, PACKAGE = "seamLoss")))
  valid <- list(breaks = bad_input_pos, guess = bad_input_gss, last_base = bad_input_lb)
  wrong_types <- list("double" = as.double, "logical" = function(x) x > 50000L,
                      "character" = as.character, "list" = as.list,
                      "complex" = as.complex, "NULL" = function(x) NULL)
  for (arg in names(dot_call)) {
    for (n in names(wrong_types)) {
      make <- local({ f <- wrong_types[[n]]; x0 <- valid[[arg]]; function() f(x0) })
      add(".Call", n, arg, make, dot_call[[arg]], "error",
          if (arg == "last_base") "'last_base' must be an integer vector of at least one element"
          else sprintf("'%s' must be an integer vector", arg))
    }
  }
  add(".Call", "empty", "last_base", function() integer(), dot_call$last_base, "error",
      "'last_base' must be an integer vector of at least one element")
  for (arg in c("breaks", "guess"))
    add(".Call", "long vector", arg, function() (-2147483647L):1L, dot_call[[arg]], "error",
        paste0("'", arg, "' is a long vector of 2147483649 elements; one call takes at most 2147483647 positions"),
        long = TRUE)
  add(".Call", "NA_integer_", "breaks", function() c(bad_input_pos, NA_integer_),
      dot_call$breaks, "error", "break out of range")
  add(".Call", "NA_integer_", "guess", function() c(NA_integer_, bad_input_gss),
      dot_call$guess, "error", "guess out of range")
  # A factor is an integer vector with attributes: the entry scores it.
  add(".Call", "factor (integer storage)", "breaks", function() factor(bad_input_pos),
      dot_call$breaks, "value")

  # Raw misuse of the .C entry, and of the .Call entry's arity. The library
  # registers no routines, so R cannot check types or the number of
  # arguments: what happens is recorded, not judged.
  dot_c <- function(b = quote(pos), nb = quote(length(pos)), g = quote(gss),
                    ng = quote(length(gss)), l = quote(lb), total = quote(double(1)))
    call(".C", "seamLoss_interface", b, nb, g, ng, l, total = total, PACKAGE = "seamLoss")
  p <- function() bad_input_pos
  add("raw", "with too few arguments", ".Call", p,
      quote(.Call("errorDetails_interface", x, gss, PACKAGE = "seamLoss")), "record")
  add("raw", "with too few arguments", ".C", function() c(7L, 3L),
      quote(.C("seamLoss_interface", x, 2L, PACKAGE = "seamLoss")), "record")
  add("raw", "all as documented", "breaks", p, dot_c(b = quote(x)), "value")
  add("raw", "double", "breaks", function() as.double(bad_input_pos), dot_c(b = quote(x)), "record")
  add("raw", "logical", "breaks", function() bad_input_pos > 50000L, dot_c(b = quote(x)), "record")
  add("raw", "character", "breaks", function() as.character(bad_input_pos), dot_c(b = quote(x)), "record")
  add("raw", "list", "breaks", function() as.list(bad_input_pos), dot_c(b = quote(x)), "record")
  add("raw", "double", "nbreaks", function() as.double(length(bad_input_pos)), dot_c(nb = quote(x)), "record")
  add("raw", "NULL", "nbreaks", function() NULL, dot_c(nb = quote(x)), "record")
  add("raw", "empty", "nbreaks", function() integer(), dot_c(nb = quote(x)), "record")
  add("raw", "beyond the length", "nbreaks", function() length(bad_input_pos) + 1000L,
      dot_c(nb = quote(x)), "record")
  add("raw", "double", "last_base", function() as.double(bad_input_lb), dot_c(l = quote(x)), "record")
  add("raw", "character", "last_base", function() "100000", dot_c(l = quote(x)), "record")
  add("raw", "integer", "total", function() integer(1), dot_c(total = quote(x)), "record")
  add("raw", "empty", "total", function() double(), dot_c(total = quote(x)), "record")
  rows
}

# Runs one row in the calling process: the outcome ("value", "warning" or
# "error"), its text, the classes of the condition (NA for a value), the
# condition itself, and whether the caller's objects are as they were.
run_bad_input_case <- function(row) {
  x <- row$make()
  pos <- bad_input_pos
  gss <- bad_input_gss
  lb <- bad_input_lb
  before <- unserialize(serialize(list(pos, gss, lb), NULL))
  if (!row$long) x.before <- unserialize(serialize(x, NULL))
  res <- tryCatch({
    v <- eval(row$call)
    v <- if (is.list(v) && !is.null(v$total)) v$total[1L] else unlist(v)[1:3]
    list(outcome = "value", text = paste(format(v), collapse = " "), class = NA_character_)
  }, warning = function(w) list(outcome = "warning", text = conditionMessage(w), class = class(w),
                                condition = w),
     error = function(e) list(outcome = "error", text = conditionMessage(e), class = class(e),
                              condition = e))
  res$unchanged <- identical(list(pos, gss, lb), before) && (row$long || identical(x, x.before))
  res
}
