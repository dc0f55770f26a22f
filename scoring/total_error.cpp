// seamLoss: the total error, summed in one fixed order over the components
// that errorDetails writes into per-call scratch arrays.
#include "seamloss.h"
#include "exact_arithmetic.h"

#include <cstdint>
#include <cstdlib>

namespace {

// malloc for n elements of size bytes; a null pointer is a failure only when
// bytes were asked for (malloc(0) may legitimately return null). Where size_t
// is 32 bits, n * size can wrap: that request is refused rather than made
// short.
inline bool obtain(void **out, int32_t n, size_t size) {
  if (n > 0 && static_cast<size_t>(n) > SIZE_MAX / size) {
    *out = nullptr;
    return false;
  }
  const size_t bytes = n > 0 ? static_cast<size_t>(n) * size : 0;
  *out = malloc(bytes);
  return *out != nullptr || bytes == 0;
}

}  // namespace

extern "C" double seamLoss(int32_t *breaks, int32_t nbreaks, int32_t *guess,
                           int32_t nguess, int32_t last_base) {
  // Negative counts are empty lists, as in errorDetails.
  if (nbreaks < 0) nbreaks = 0;
  if (nguess < 0) nguess = 0;

  void *guess_unidentified = nullptr, *false_positive = nullptr,
       *false_negative = nullptr, *imprecision = nullptr, *left = nullptr,
       *right = nullptr;
  const bool obtained = obtain(&guess_unidentified, nguess, sizeof(double)) &&
                        obtain(&false_positive, nbreaks, sizeof(double)) &&
                        obtain(&false_negative, nbreaks, sizeof(double)) &&
                        obtain(&imprecision, nbreaks, sizeof(double)) &&
                        obtain(&left, nbreaks, sizeof(int32_t)) &&
                        obtain(&right, nbreaks, sizeof(int32_t));

  double total = SEAMLOSS_OUT_OF_MEMORY;
  if (obtained) {
    const double *fp = static_cast<double *>(false_positive);
    const double *fn = static_cast<double *>(false_negative);
    const double *im = static_cast<double *>(imprecision);
    const double *gu = static_cast<double *>(guess_unidentified);
    const int status = errorDetails(
        breaks, nbreaks, static_cast<int32_t *>(left), static_cast<int32_t *>(right),
        static_cast<double *>(false_positive), static_cast<double *>(false_negative),
        static_cast<double *>(imprecision), guess, nguess,
        static_cast<double *>(guess_unidentified), last_base);
    if (status != SEAMLOSS_OK) {
      total = -static_cast<double>(status);
    } else {
      // Each break's own sum is formed first; the grouping shows in the last
      // bit, so it is part of the result's definition.
      total = 0.0;
      for (int32_t k = 0; k < nbreaks; ++k) total += (fp[k] + fn[k]) + im[k];
      for (int32_t i = 0; i < nguess; ++i) total += gu[i];
    }
  }

  free(right);
  free(left);
  free(imprecision);
  free(false_negative);
  free(false_positive);
  free(guess_unidentified);
  return total;
}
