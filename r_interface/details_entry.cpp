// errorDetails_interface: the .Call entry. Takes R's vectors apart, lets
// errorDetails fill freshly allocated R vectors, and returns them as the named
// result list, or raises one of four fixed R errors.
//
// No C++ object with a destructor lives in this frame: Rf_error unwinds with
// longjmp, which would skip it.
#include "../scoring/seamloss.h"

#include <climits>

#define R_NO_REMAP
#include <Rinternals.h>

namespace {

const char *const result_names[8] = {
    "breaks", "guess", "false.positive", "false.negative",
    "imprecision", "guess.unidentified", "left", "right"};

const char *const status_messages[5] = {
    nullptr, "guess out of range", "duplicate guess", "break out of range",
    "duplicate break"};

// The counts are 32-bit. A long vector is refused before it is copied, not
// by R's length accessor after a copy of 8 GB or more. Allocates nothing.
void refuse_long_vector(SEXP x, const char *name) {
  const R_xlen_t n = Rf_xlength(x);
  if (n > INT_MAX)
    Rf_error("'%s' is a long vector of %.0f elements; one call takes at most %d positions",
             name, static_cast<double>(n), INT_MAX);
}

}  // namespace

extern "C" SEAMLOSS_API SEXP errorDetails_interface(SEXP breaks, SEXP guess, SEXP last_base) {
  // The R functions send only integer vectors; a direct .Call with anything
  // else is refused here with a clear message instead of R's accessor's (or
  // none at all: a logical vector would pass INTEGER silently). A zero-length
  // last_base has no first element to read. All before anything is allocated.
  if (TYPEOF(breaks) != INTSXP) Rf_error("'breaks' must be an integer vector");
  if (TYPEOF(guess) != INTSXP) Rf_error("'guess' must be an integer vector");
  if (TYPEOF(last_base) != INTSXP || Rf_xlength(last_base) < 1)
    Rf_error("'last_base' must be an integer vector of at least one element");
  refuse_long_vector(breaks, "breaks");
  refuse_long_vector(guess, "guess");

  SEXP names = Rf_protect(Rf_allocVector(STRSXP, 8));
  for (int n = 0; n < 8; ++n) SET_STRING_ELT(names, n, Rf_mkChar(result_names[n]));

  SEXP result = Rf_protect(Rf_allocVector(VECSXP, 8));
  Rf_namesgets(result, names);

  SET_VECTOR_ELT(result, 0, Rf_duplicate(breaks));
  SET_VECTOR_ELT(result, 1, Rf_duplicate(guess));

  const int nbreaks = Rf_length(breaks);
  const int nguess = Rf_length(guess);
  SEXP false_positive = Rf_protect(Rf_allocVector(REALSXP, nbreaks));
  SEXP false_negative = Rf_protect(Rf_allocVector(REALSXP, nbreaks));
  SEXP imprecision = Rf_protect(Rf_allocVector(REALSXP, nbreaks));
  SEXP guess_unidentified = Rf_protect(Rf_allocVector(REALSXP, nguess));
  SEXP left = Rf_protect(Rf_allocVector(INTSXP, nbreaks));
  SEXP right = Rf_protect(Rf_allocVector(INTSXP, nbreaks));
  SET_VECTOR_ELT(result, 2, false_positive);
  SET_VECTOR_ELT(result, 3, false_negative);
  SET_VECTOR_ELT(result, 4, imprecision);
  SET_VECTOR_ELT(result, 5, guess_unidentified);
  SET_VECTOR_ELT(result, 6, left);
  SET_VECTOR_ELT(result, 7, right);

  // Read only now: nothing may allocate between this read and its use.
  const int last = INTEGER(last_base)[0];

  const int status = errorDetails(
      INTEGER(VECTOR_ELT(result, 0)), nbreaks, INTEGER(left), INTEGER(right),
      REAL(false_positive), REAL(false_negative), REAL(imprecision),
      INTEGER(VECTOR_ELT(result, 1)), nguess, REAL(guess_unidentified), last);
  // R releases the eight protections when Rf_error unwinds.
  if (status != SEAMLOSS_OK) Rf_error("%s", status_messages[status]);

  Rf_unprotect(8);
  return result;
}
