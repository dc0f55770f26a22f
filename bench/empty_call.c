/* Floors of a native call from R: entries that do nothing, so that timing
 * them gives what R itself costs for one .Call or .C round trip with the
 * same arguments as seamLoss's two entries. */
#define R_NO_REMAP
#include <R.h>
#include <Rinternals.h>

SEXP bench_empty_call(SEXP breaks, SEXP guess, SEXP last_base) {
  (void)breaks;
  (void)guess;
  (void)last_base;
  return R_NilValue;
}

void bench_empty_c(int *breaks, int *nbreaks, int *guess, int *nguess, int *last_base,
                   double *total) {
  (void)breaks;
  (void)nbreaks;
  (void)guess;
  (void)nguess;
  (void)last_base;
  (void)total;
}
