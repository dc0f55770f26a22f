// A deliberately plain model of errorDetails and seamLoss, written from the
// definitions rather than from the library's code, for checking the library
// bit for bit on random inputs.
//
// Where the library does one merge-like pass, the model looks at every guess
// on its own and scans every region for the one that holds it; regions come
// straight from their definition (floor of the mean of two neighbours, in 64
// bits). It also knows which outputs a failed test leaves written, so that a
// caller can check that nothing else was touched.
//
// Header only, so that any test or fuzzing program can include it as it is.
#ifndef SEAMLOSS_REFERENCE_MODEL_H
#define SEAMLOSS_REFERENCE_MODEL_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace reference {

struct Outcome {
  int status;                          // 0..4
  std::vector<int32_t> breaks, guess;  // sorted copies of the used elements
  // per output array, one entry per element: std::nullopt = must stay unwritten
  std::vector<std::optional<int32_t>> left, right;
  std::vector<std::optional<double>> false_positive, false_negative, imprecision,
      guess_unidentified;
  double total;  // seamLoss result: sum, or -status
};

namespace detail {

inline bool valid(int32_t position, int32_t last_base) {
  return int64_t{position} >= 1 && int64_t{position} <= int64_t{last_base} - 1;
}

// Largest integer not above (a + b) / 2, for any two 32-bit values.
inline int64_t floor_mean(int32_t a, int32_t b) {
  const int64_t sum = int64_t{a} + int64_t{b};
  return sum >= 0 ? sum / 2 : -((-sum + 1) / 2);
}

}  // namespace detail

// Counts given to the library are breaks.size() and guess.size().
inline Outcome score(std::vector<int32_t> breaks, std::vector<int32_t> guess,
                     int32_t last_base) {
  std::sort(breaks.begin(), breaks.end());
  std::sort(guess.begin(), guess.end());
  const std::size_t nb = breaks.size();
  const std::size_t ng = guess.size();

  Outcome out;
  out.status = 0;
  out.breaks = breaks;
  out.guess = guess;
  out.left.assign(nb, std::nullopt);
  out.right.assign(nb, std::nullopt);
  out.false_positive.assign(nb, std::nullopt);
  out.false_negative.assign(nb, std::nullopt);
  out.imprecision.assign(nb, std::nullopt);
  out.guess_unidentified.assign(ng, std::nullopt);
  out.total = 0.0;

  auto fail = [&out](int status) {
    out.status = status;
    out.total = -static_cast<double>(status);
    return out;
  };

  // Guesses first, in ascending order, range before duplicate; every guess
  // that passes is marked "in no region" until a region claims it.
  for (std::size_t i = 0; i < ng; ++i) {
    if (!detail::valid(guess[i], last_base)) return fail(1);
    if (i > 0 && guess[i] == guess[i - 1]) return fail(2);
    out.guess_unidentified[i] = 1.0;
  }

  // Breaks next. A break that passes gets its region and the values of a
  // break that nothing reached; its region's end uses the next break even
  // when that one is about to fail.
  for (std::size_t k = 0; k < nb; ++k) {
    if (!detail::valid(breaks[k], last_base)) return fail(3);
    if (k > 0 && breaks[k] == breaks[k - 1]) return fail(4);
    const int64_t right = k + 1 < nb ? detail::floor_mean(breaks[k], breaks[k + 1])
                                     : int64_t{last_base} - 1;
    const int64_t left = k == 0 ? 1 : int64_t{*out.right[k - 1]} + 1;
    out.left[k] = static_cast<int32_t>(left);
    out.right[k] = static_cast<int32_t>(right);
    out.false_positive[k] = 0.0;
    out.false_negative[k] = 1.0;
    out.imprecision[k] = 0.0;
  }

  // Every guess on its own: which region holds it, and how far it lies from
  // that region's break relative to the region's extent on that side.
  std::vector<std::size_t> matched(nb, 0);
  std::vector<double> nearest(nb, 1.0);
  for (std::size_t i = 0; i < ng; ++i) {
    const int64_t g = guess[i];
    for (std::size_t k = 0; k < nb; ++k) {
      const int64_t l = *out.left[k];
      const int64_t r = *out.right[k];
      if (g < l || g > r) continue;
      const int64_t b = breaks[k];
      double distance = 0.0;
      if (g < b) {
        distance = static_cast<double>(b - g) / static_cast<double>(b - l);
      } else if (g > b) {
        distance = static_cast<double>(g - b) / static_cast<double>(r - b);
      }
      ++matched[k];
      nearest[k] = std::min(nearest[k], distance);
      out.guess_unidentified[i] = 0.0;
      break;
    }
  }
  for (std::size_t k = 0; k < nb; ++k) {
    if (matched[k] == 0) continue;
    out.false_positive[k] = static_cast<double>(matched[k] - 1);
    out.false_negative[k] = 0.0;
    out.imprecision[k] = nearest[k];
  }

  // Per break (false_positive + false_negative) + imprecision, in ascending
  // break order, then every guess in ascending order.
  double total = 0.0;
  for (std::size_t k = 0; k < nb; ++k) {
    const double per_break = (*out.false_positive[k] + *out.false_negative[k]) +
                             *out.imprecision[k];
    total = total + per_break;
  }
  for (std::size_t i = 0; i < ng; ++i) total = total + *out.guess_unidentified[i];
  out.total = total;
  return out;
}

}  // namespace reference

#endif  // SEAMLOSS_REFERENCE_MODEL_H
