// errorDetails and its sort comparator: sorting, testing, regions, matching.
#include "seamloss.h"
#include "exact_arithmetic.h"

#include <cstdint>
#include <cstdlib>

static_assert(sizeof(int) == 4, "positions are handed to qsort as int32_t");

extern "C" int compare_bases(const void *first, const void *second) {
  const int64_t a = *static_cast<const int32_t *>(first);
  const int64_t b = *static_cast<const int32_t *>(second);
  const int64_t difference = a - b;
  // Exact for any two valid positions; clamped (sign kept) when the two lie
  // so far apart that the difference leaves the 32-bit range.
  if (difference > INT32_MAX) return INT32_MAX;
  if (difference < INT32_MIN) return INT32_MIN;
  return static_cast<int>(difference);
}

namespace {

inline bool out_of_range(int32_t position, int32_t last_base) {
  return position <= 0 || position >= last_base;
}

// Last base of the region of a break that has a next one: floor of the mean.
// The sum is formed in 64 bits, since two positions above 2^30 overflow 32.
// It is at least 2 (the break passed its test, and the next one, sorted,
// is no smaller), so the truncating division is the floor.
inline int32_t region_end(int32_t position, int32_t next) {
  return static_cast<int32_t>((static_cast<int64_t>(position) + next) / 2);
}

}  // namespace

extern "C" int errorDetails(int32_t *breaks, int32_t nbreaks, int32_t *left,
                            int32_t *right, double *false_positive,
                            double *false_negative, double *imprecision,
                            int32_t *guess, int32_t nguess,
                            double *guess_unidentified, int32_t last_base) {
  // A negative count is an empty list: nothing of it is read or written.
  if (nbreaks < 0) nbreaks = 0;
  if (nguess < 0) nguess = 0;

  // qsort is not handed an empty list: its pointer may be null.
  if (nbreaks > 0) qsort(breaks, static_cast<size_t>(nbreaks), sizeof(int32_t), compare_bases);
  if (nguess > 0) qsort(guess, static_cast<size_t>(nguess), sizeof(int32_t), compare_bases);

  for (int32_t i = 0; i < nguess; ++i) {
    if (out_of_range(guess[i], last_base)) return SEAMLOSS_GUESS_OUT_OF_RANGE;
    if (i > 0 && guess[i] == guess[i - 1]) return SEAMLOSS_DUPLICATE_GUESS;
    guess_unidentified[i] = 1.0;
  }

  for (int32_t k = 0; k < nbreaks; ++k) {
    if (out_of_range(breaks[k], last_base)) return SEAMLOSS_BREAK_OUT_OF_RANGE;
    if (k > 0 && breaks[k] == breaks[k - 1]) return SEAMLOSS_DUPLICATE_BREAK;
    false_negative[k] = 1.0;
    false_positive[k] = 0.0;
    imprecision[k] = 0.0;
    // breaks[k + 1] is summed here before its own tests, which come next.
    right[k] = k + 1 < nbreaks ? region_end(breaks[k], breaks[k + 1]) : last_base - 1;
    left[k] = k == 0 ? 1 : right[k - 1] + 1;
  }

  // One merge-like pass. Every guess lies at or above the region of the break
  // under the cursor, so a score of -1 means "above this region": close the
  // break and try the same guess against the next one.
  int32_t i = 0;
  int32_t k = 0;
  int32_t matched = 0;
  double nearest = 1.0;
  while (i < nguess && k < nbreaks) {
    const double g = guess[i];
    const double b = breaks[k];
    const double l = left[k];
    const double r = right[k];
    double score = -1.0;
    if (b > g) {
      score = (b - g) / (b - l);
    } else if (g == b) {
      score = 0.0;
    } else if (g <= r) {
      score = (g - b) / (r - b);
    }
    if (score >= 0.0) {
      if (score < nearest) nearest = score;
      guess_unidentified[i] = 0.0;
      ++matched;
      ++i;
    } else {
      if (matched > 0) {
        false_positive[k] = static_cast<double>(matched - 1);
        false_negative[k] = 0.0;
        imprecision[k] = nearest;
      }
      ++k;
      matched = 0;
      nearest = 1.0;
    }
  }
  if (matched > 0) {
    false_positive[k] = static_cast<double>(matched - 1);
    false_negative[k] = 0.0;
    imprecision[k] = nearest;
  }
  return SEAMLOSS_OK;
}
