// The radix sort that runs before the core's qsort: on lists of more than a
// couple of dozen positions qsort is then several times faster, and the
// result is the same (measured by bench/python_bench.py).
#define NO_IMPORT_ARRAY
#include "core.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace seamloss_py {

namespace {

// LSD radix sort of 32-bit signed positions. The keys are the values less
// the smallest, so that only the bits the range needs are sorted on, in as
// many passes of as wide a digit (up to 11 bits) as make the least work:
// a short list is not charged for counting buckets it cannot fill. A list
// already in order is left as it is. scratch holds n.
void radix_sort(int32_t *data, int32_t *scratch, size_t n) {
  if (n < 2) return;
  int32_t lo = data[0], hi = data[0];
  size_t descents = 0;
  for (size_t i = 1; i < n; ++i) {
    const int32_t v = data[i];
    descents += v < data[i - 1];
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
  }
  if (descents == 0) return;
  const uint32_t range = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo);
  int bits = 0;
  while (bits < 32 && (range >> bits) != 0) ++bits;
  int passes = (bits + 10) / 11;
  double best = -1;
  for (int p = passes; p <= bits; ++p) {
    const int w = (bits + p - 1) / p;
    const double work = p * (static_cast<double>(n) + static_cast<double>(1u << w));
    if (best < 0 || work < best) {
      best = work;
      passes = p;
    }
  }
  const int width = (bits + passes - 1) / passes;
  const uint32_t mask = (1u << width) - 1;
  uint32_t counts[1 << 11];
  uint32_t *a = reinterpret_cast<uint32_t *>(data);
  uint32_t *b = reinterpret_cast<uint32_t *>(scratch);
  const uint32_t base = static_cast<uint32_t>(lo);
  for (int pass = 0; pass < passes; ++pass) {
    const int shift = pass * width;
    std::memset(counts, 0, (size_t{mask} + 1) * sizeof counts[0]);
    for (size_t i = 0; i < n; ++i) ++counts[((a[i] - base) >> shift) & mask];
    uint32_t sum = 0;
    for (uint32_t d = 0; d <= mask; ++d) {
      const uint32_t k = counts[d];
      counts[d] = sum;
      sum += k;
    }
    for (size_t i = 0; i < n; ++i) b[counts[((a[i] - base) >> shift) & mask]++] = a[i];
    uint32_t *t = a;
    a = b;
    b = t;
  }
  if (a != reinterpret_cast<uint32_t *>(data)) std::memcpy(data, a, n * 4);
}

}  // namespace

// Sorts both lists by radix sort when they are long enough to gain from it;
// without the scratch memory the core's qsort sorts them as it always does.
void presort(int32_t *breaks, size_t nb, int32_t *guess, size_t ng, Py_ssize_t above) {
  const size_t most = nb > ng ? nb : ng;
  if (most <= static_cast<size_t>(above)) return;
  int32_t small[1024];
  int32_t *scratch = most <= 1024 ? small : static_cast<int32_t *>(std::malloc(most * 4));
  if (scratch == nullptr) return;
  if (nb > static_cast<size_t>(above)) radix_sort(breaks, scratch, nb);
  if (ng > static_cast<size_t>(above)) radix_sort(guess, scratch, ng);
  if (scratch != small) std::free(scratch);
}

}  // namespace seamloss_py
