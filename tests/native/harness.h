// Runs errorDetails and seamLoss over sentinel-filled arrays that reach a few
// elements past every count, and compares everything that came back with
// reference::Outcome bit for bit: written elements by value, unwritten ones
// (and everything past a count) by the sentinel they must still hold.
#ifndef SEAMLOSS_NATIVE_TESTS_HARNESS_H
#define SEAMLOSS_NATIVE_TESTS_HARNESS_H

#include "reference_model.h"
#include "seamloss.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace harness {

// Never a region bound (those are 1 or more) and never a score.
constexpr int32_t kIntSentinel = -1515870811;          // 0xA5A5A5A5
constexpr uint64_t kDoubleSentinelBits = 0x7FF4DEADBEEF0001ULL;  // a NaN payload
// Elements past each count. The position arrays' tails hold values that
// would fail every test and sort first if they were ever read or sorted.
constexpr int32_t kPositionTail[] = {0, INT32_MIN, -7};
constexpr std::size_t kTail = sizeof kPositionTail / sizeof kPositionTail[0];

inline double double_sentinel() {
  double d;
  std::memcpy(&d, &kDoubleSentinelBits, sizeof d);
  return d;
}

inline uint64_t bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Observed {
  int status;
  std::vector<int32_t> breaks, guess;  // whole arrays after errorDetails, tails included
  std::vector<int32_t> left, right;    // count + tail elements each
  std::vector<double> false_positive, false_negative, imprecision, guess_unidentified;
  double total;                                     // seamLoss over fresh copies
  std::vector<int32_t> total_breaks, total_guess;   // those copies afterwards
};

inline std::vector<int32_t> with_tail(const std::vector<int32_t> &used) {
  std::vector<int32_t> v(used);
  v.insert(v.end(), std::begin(kPositionTail), std::end(kPositionTail));
  return v;
}

inline Observed observe(const std::vector<int32_t> &breaks, const std::vector<int32_t> &guess,
                        int32_t last_base) {
  const auto nb = static_cast<int32_t>(breaks.size());
  const auto ng = static_cast<int32_t>(guess.size());
  Observed o;
  o.breaks = with_tail(breaks);
  o.guess = with_tail(guess);
  o.left.assign(breaks.size() + kTail, kIntSentinel);
  o.right.assign(breaks.size() + kTail, kIntSentinel);
  o.false_positive.assign(breaks.size() + kTail, double_sentinel());
  o.false_negative.assign(breaks.size() + kTail, double_sentinel());
  o.imprecision.assign(breaks.size() + kTail, double_sentinel());
  o.guess_unidentified.assign(guess.size() + kTail, double_sentinel());
  o.status = errorDetails(o.breaks.data(), nb, o.left.data(), o.right.data(),
                          o.false_positive.data(), o.false_negative.data(),
                          o.imprecision.data(), o.guess.data(), ng,
                          o.guess_unidentified.data(), last_base);
  o.total_breaks = with_tail(breaks);
  o.total_guess = with_tail(guess);
  o.total = seamLoss(o.total_breaks.data(), nb, o.total_guess.data(), ng, last_base);
  return o;
}

inline std::string show(const std::vector<int32_t> &v) {
  std::ostringstream s;
  s << '{';
  for (std::size_t i = 0; i < v.size(); ++i) s << (i ? ", " : "") << v[i];
  s << '}';
  return s.str();
}

namespace detail {

inline std::string describe(double d) {
  std::ostringstream s;
  s.precision(17);
  s << d << " (bits 0x" << std::hex << bits(d) << ')';
  return s.str();
}
inline std::string describe(int32_t v) { return std::to_string(v); }

inline bool same(double a, double b) { return same_bits(a, b); }
inline bool same(int32_t a, int32_t b) { return a == b; }

template <typename T>
T sentinel_of();
template <>
inline double sentinel_of<double>() { return double_sentinel(); }
template <>
inline int32_t sentinel_of<int32_t>() { return kIntSentinel; }

// Element by element: the expected value where one is given, the sentinel
// where none is, and the sentinel in every tail element.
template <typename T>
bool check_array(const char *name, const std::vector<std::optional<T>> &expected,
                 const std::vector<T> &got, std::ostringstream &why) {
  if (got.size() != expected.size() + kTail) {
    why << name << ": array size " << got.size() << ", expected " << expected.size() + kTail;
    return false;
  }
  for (std::size_t i = 0; i < got.size(); ++i) {
    const bool in_count = i < expected.size();
    const T want = in_count && expected[i] ? *expected[i] : sentinel_of<T>();
    if (!same(got[i], want)) {
      why << name << '[' << i << "] is " << describe(got[i]) << ", expected "
          << (in_count && expected[i] ? describe(want) : std::string("untouched"));
      return false;
    }
  }
  return true;
}

inline bool check_positions(const char *name, const std::vector<int32_t> &sorted,
                            const std::vector<int32_t> &got, std::ostringstream &why) {
  if (got != with_tail(sorted)) {
    why << name << " reads " << show(got) << ", expected " << show(with_tail(sorted));
    return false;
  }
  return true;
}

}  // namespace detail

// Everything the library left against everything the model says it must.
inline ::testing::AssertionResult matches(const reference::Outcome &want, const Observed &got) {
  std::ostringstream why;
  if (got.status != want.status) {
    why << "status " << got.status << ", expected " << want.status;
    return ::testing::AssertionFailure() << why.str();
  }
  const bool ok =
      detail::check_positions("breaks", want.breaks, got.breaks, why) &&
      detail::check_positions("guess", want.guess, got.guess, why) &&
      detail::check_array("left", want.left, got.left, why) &&
      detail::check_array("right", want.right, got.right, why) &&
      detail::check_array("false_positive", want.false_positive, got.false_positive, why) &&
      detail::check_array("false_negative", want.false_negative, got.false_negative, why) &&
      detail::check_array("imprecision", want.imprecision, got.imprecision, why) &&
      detail::check_array("guess_unidentified", want.guess_unidentified,
                          got.guess_unidentified, why) &&
      detail::check_positions("breaks after seamLoss", want.breaks, got.total_breaks, why) &&
      detail::check_positions("guess after seamLoss", want.guess, got.total_guess, why);
  if (!ok) return ::testing::AssertionFailure() << why.str();
  if (!same_bits(got.total, want.total)) {
    return ::testing::AssertionFailure() << "seamLoss gave " << detail::describe(got.total)
                                         << ", expected " << detail::describe(want.total);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace harness

#endif  // SEAMLOSS_NATIVE_TESTS_HARNESS_H
