// seamLoss_interface: the .C entry. .C hands bare element storage; the R code
// that calls this passes integer vectors with the counts and last_base in
// their first elements, and a double vector for the total.
#include "../scoring/seamloss.h"

extern "C" SEAMLOSS_API void seamLoss_interface(int32_t *breaks, int32_t *nbreaks,
                                                int32_t *guess, int32_t *nguess,
                                                int32_t *last_base, double *total) {
  total[0] = seamLoss(breaks, nbreaks[0], guess, nguess[0], last_base[0]);
}
