// libFuzzer target for errorDetails, seamLoss and compare_bases.
//
// The input bytes are read front to back by a small decoder (not
// FuzzedDataProvider, which reads integers from the back), so that seed files
// can be written by hand or by make_seeds.py and still mean what they say:
//
//   byte 0      how last_base is drawn (small, near INT32_MAX, any 32 bits,
//               near INT32_MIN, up to 65535)
//   bytes 1-2   lengths of the breaks and guess arrays: 0..39, or from 250 on
//               500 to 3000 (long lists, where seamLoss's scratch is large)
//   byte 3      how each count relates to its array's length (equal, smaller,
//               negative, zero), low nibble breaks, high nibble guesses
//   then        one selector byte per position (and its operand bytes):
//               small, near last_base, near either end of the 32-bit range,
//               any 32 bits, a copy of an earlier element, the previous one
//               plus a small step
//
// Every result is checked against the brute-force model in tests/native and
// against invariants that hold whatever the model says: outputs written only
// where they may be (all arrays are sentinel-filled and reach past their
// counts), regions tiling 1..last_base-1, components within their ranges, and
// seamLoss's total equal to the fixed-order sum of errorDetails' components.
// Any mismatch aborts, which libFuzzer records as a crash.
#include "reference_model.h"
#include "seamloss.h"

#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

class Reader {
 public:
  Reader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
  uint8_t u8() { return pos_ < size_ ? data_[pos_++] : 0; }
  int32_t i32() {
    uint32_t v = 0;
    for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(u8()) << (8 * b);
    int32_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
  }

 private:
  const uint8_t *data_;
  size_t size_;
  size_t pos_ = 0;
};

int32_t clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t draw_last_base(Reader &in) {
  switch (in.u8() % 5) {
    case 0: return static_cast<int32_t>(in.u8()) - 2;
    case 1: return INT32_MAX - in.u8();
    case 2: return in.i32();
    case 3: return INT32_MIN + in.u8();
    default: return static_cast<int32_t>(in.u8()) << 8 | in.u8();
  }
}

// The length of a position array. Short lists find most faults fastest;
// a few long ones reach what only large scratch requests do.
size_t draw_length(uint8_t b) {
  return b >= 250 ? static_cast<size_t>(b - 249) * 500 : b % 40u;
}

// The count handed to the library for an array of `length` elements.
int32_t draw_count(unsigned mode, size_t length) {
  const auto n = static_cast<int32_t>(length);
  if (mode < 10) return n;
  if (mode < 13) return n - std::min<int32_t>(n, static_cast<int32_t>(mode - 9));
  if (mode == 13) return -1;
  if (mode == 14) return INT32_MIN;
  return 0;
}

std::vector<int32_t> draw_positions(Reader &in, size_t length, int32_t last_base) {
  std::vector<int32_t> v;
  v.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const uint8_t selector = in.u8() % 8;
    int32_t p;
    switch (selector) {
      case 0:
      case 1: p = static_cast<int32_t>(in.u8()) - 3; break;
      case 2: p = clamp32(int64_t{last_base} + in.u8() % 9 - 4); break;
      case 3: p = INT32_MAX - in.u8(); break;
      case 4: p = INT32_MIN + in.u8(); break;
      case 5: p = in.i32(); break;
      case 6: p = v.empty() ? static_cast<int32_t>(in.u8()) : v[in.u8() % v.size()]; break;
      default: p = v.empty() ? 1 : clamp32(int64_t{v.back()} + in.u8() % 4); break;
    }
    v.push_back(p);
  }
  return v;
}

constexpr int32_t kIntSentinel = -1515870811;                   // 0xA5A5A5A5
constexpr uint64_t kDoubleSentinelBits = 0x7FF4DEADBEEF0001ULL;  // a NaN payload

double double_sentinel() {
  double d;
  std::memcpy(&d, &kDoubleSentinelBits, sizeof d);
  return d;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

const uint8_t *g_data;
size_t g_size;

[[noreturn]] void fail(const char *what, long index = -1) {
  std::fprintf(stderr, "seamLoss fuzz check failed: %s", what);
  if (index >= 0) std::fprintf(stderr, " at element %ld", index);
  std::fprintf(stderr, "\ninput (%zu bytes):", g_size);
  for (size_t i = 0; i < g_size; ++i) std::fprintf(stderr, " %02x", g_data[i]);
  std::fprintf(stderr, "\n");
  std::abort();
}

void require(bool ok, const char *what, long index = -1) {
  if (!ok) fail(what, index);
}

// An output array as the library sees it: exactly `used + tail` elements,
// all holding the sentinel until the call.
template <typename T>
std::vector<T> filled(size_t n, T sentinel) {
  return std::vector<T>(n, sentinel);
}

template <typename T>
bool same(T a, T b);
template <>
bool same<int32_t>(int32_t a, int32_t b) { return a == b; }
template <>
bool same<double>(double a, double b) { return same_bits(a, b); }

// Each element either carries the model's value or still holds the sentinel,
// and nothing past the count was touched.
template <typename T>
void check_output(const char *name, const std::vector<std::optional<T>> &want,
                  const std::vector<T> &got, T sentinel) {
  for (size_t i = 0; i < got.size(); ++i) {
    const bool in_count = i < want.size();
    const T expected = in_count && want[i] ? *want[i] : sentinel;
    if (!same(got[i], expected)) fail(name, static_cast<long>(i));
  }
}

void check_positions(const char *name, const std::vector<int32_t> &sorted,
                     const std::vector<int32_t> &original, const std::vector<int32_t> &got) {
  for (size_t i = 0; i < got.size(); ++i) {
    const int32_t expected = i < sorted.size() ? sorted[i] : original[i];
    if (got[i] != expected) fail(name, static_cast<long>(i));
  }
}

bool whole(double d) { return std::floor(d) == d; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  g_data = data;
  g_size = size;
  Reader in(data, size);

  const int32_t last_base = draw_last_base(in);
  const size_t nb_len = draw_length(in.u8());
  const size_t ng_len = draw_length(in.u8());
  const uint8_t modes = in.u8();
  const int32_t nbreaks = draw_count(modes & 15u, nb_len);
  const int32_t nguess = draw_count(modes >> 4, ng_len);
  const std::vector<int32_t> breaks_in = draw_positions(in, nb_len, last_base);
  const std::vector<int32_t> guess_in = draw_positions(in, ng_len, last_base);

  // compare_bases on two of the drawn values: only the sign is fixed beyond
  // 32 bits, the exact difference within.
  {
    const int32_t a = in.i32();
    const int32_t b = in.u8() % 2 ? in.i32() : clamp32(int64_t{a} + in.u8() % 3 - 1);
    const int c = compare_bases(&a, &b);
    const int64_t d = int64_t{a} - b;
    require((c < 0) == (d < 0) && (c == 0) == (d == 0), "compare_bases sign");
    if (d >= INT32_MIN && d <= INT32_MAX) require(c == d, "compare_bases difference");
  }

  const size_t nb_used = nbreaks > 0 ? static_cast<size_t>(nbreaks) : 0;
  const size_t ng_used = nguess > 0 ? static_cast<size_t>(nguess) : 0;
  const reference::Outcome want = reference::score(
      std::vector<int32_t>(breaks_in.begin(), breaks_in.begin() + nb_used),
      std::vector<int32_t>(guess_in.begin(), guess_in.begin() + ng_used), last_base);

  // Output arrays as long as the position arrays: the elements past a count
  // must stay untouched, and ASan sees any access past the array's end.
  std::vector<int32_t> breaks = breaks_in, guess = guess_in;
  std::vector<int32_t> left = filled(nb_len, kIntSentinel), right = filled(nb_len, kIntSentinel);
  const double ds = double_sentinel();
  std::vector<double> fp = filled(nb_len, ds), fn = filled(nb_len, ds), im = filled(nb_len, ds),
                      gu = filled(ng_len, ds);
  const int status = errorDetails(breaks.data(), nbreaks, left.data(), right.data(), fp.data(),
                                  fn.data(), im.data(), guess.data(), nguess, gu.data(),
                                  last_base);

  require(status == want.status, "status");
  check_positions("breaks", want.breaks, breaks_in, breaks);
  check_positions("guess", want.guess, guess_in, guess);
  check_output("left", want.left, left, kIntSentinel);
  check_output("right", want.right, right, kIntSentinel);
  check_output("false_positive", want.false_positive, fp, ds);
  check_output("false_negative", want.false_negative, fn, ds);
  check_output("imprecision", want.imprecision, im, ds);
  check_output("guess_unidentified", want.guess_unidentified, gu, ds);

  // Invariants of a success, independent of the model.
  double sum = 0.0;
  if (status == SEAMLOSS_OK) {
    for (size_t k = 0; k < nb_used; ++k) {
      require(left[k] == (k == 0 ? 1 : right[k - 1] + 1), "regions do not lie end to end",
              static_cast<long>(k));
      require(left[k] <= breaks[k] && breaks[k] <= right[k], "region misses its break",
              static_cast<long>(k));
      require(whole(fp[k]) && fp[k] >= 0 && fp[k] <= static_cast<double>(ng_used),
              "false_positive out of range", static_cast<long>(k));
      require(fn[k] == 0.0 || fn[k] == 1.0, "false_negative not 0 or 1", static_cast<long>(k));
      require(im[k] >= 0.0 && im[k] <= 1.0, "imprecision outside [0, 1]", static_cast<long>(k));
      require(fn[k] == 0.0 || (fp[k] == 0.0 && im[k] == 0.0), "missed break with a score",
              static_cast<long>(k));
      sum += (fp[k] + fn[k]) + im[k];
    }
    if (nb_used > 0) require(right[nb_used - 1] == last_base - 1, "last region end");
    for (size_t i = 0; i < ng_used; ++i) {
      require(gu[i] == (nb_used == 0 ? 1.0 : 0.0), "guess_unidentified", static_cast<long>(i));
      sum += gu[i];
    }
  }

  // seamLoss over fresh copies: same sorting, same elements left alone, and
  // the total bit for bit.
  std::vector<int32_t> tb = breaks_in, tg = guess_in;
  const double total = seamLoss(tb.data(), nbreaks, tg.data(), nguess, last_base);
  check_positions("seamLoss breaks", want.breaks, breaks_in, tb);
  check_positions("seamLoss guess", want.guess, guess_in, tg);
  require(same_bits(total, want.total), "total differs from the model");
  if (status == SEAMLOSS_OK) {
    require(same_bits(total, sum), "total differs from the fixed-order sum");
  } else {
    require(total == -static_cast<double>(status), "failed total is not minus the status");
  }
  return 0;
}
