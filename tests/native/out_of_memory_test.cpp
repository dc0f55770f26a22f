// seamLoss when malloc fails. This program is linked with
// -Wl,--wrap=malloc,--wrap=free, so the core's calls land in the wrappers
// below; while armed they record every request, can fail the n-th one, can
// answer requests for 0 bytes with a null pointer (as malloc may), and track
// what is still held.
#include "seamloss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" void *__real_malloc(std::size_t size);
extern "C" void __real_free(void *pointer);

namespace {

struct Heap {
  bool armed = false;
  int fail_at = 0;          // 1-based request to refuse; 0: none
  bool null_for_zero = false;
  int requests = 0;
  std::size_t sizes[64];
  void *held[64];
  int nheld = 0;
  int stray_frees = 0;      // free of a pointer we never handed out
};

Heap heap;

}  // namespace

extern "C" void *__wrap_malloc(std::size_t size) {
  if (!heap.armed) return __real_malloc(size);
  const int n = ++heap.requests;
  if (n <= 64) heap.sizes[n - 1] = size;
  if (n == heap.fail_at) return nullptr;
  if (size == 0 && heap.null_for_zero) return nullptr;
  void *p = __real_malloc(size);
  if (p != nullptr && heap.nheld < 64) heap.held[heap.nheld++] = p;
  return p;
}

extern "C" void __wrap_free(void *pointer) {
  if (heap.armed && pointer != nullptr) {
    int i = 0;
    while (i < heap.nheld && heap.held[i] != pointer) ++i;
    if (i == heap.nheld) {
      ++heap.stray_frees;
    } else {
      heap.held[i] = heap.held[--heap.nheld];
    }
  }
  __real_free(pointer);
}

namespace {

using V32 = std::vector<int32_t>;

uint64_t bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

struct Lists {
  V32 breaks, guess;
  int32_t last_base;
  double total;  // with all the memory it asks for
};

// One call under the given heap behaviour; returns its result.
double run(const Lists &lists, V32 &breaks, V32 &guess, int fail_at, bool null_for_zero) {
  breaks = lists.breaks;
  guess = lists.guess;
  heap = Heap{};
  heap.fail_at = fail_at;
  heap.null_for_zero = null_for_zero;
  heap.armed = true;
  const double total = seamLoss(breaks.data(), static_cast<int32_t>(breaks.size()),
                                guess.data(), static_cast<int32_t>(guess.size()),
                                lists.last_base);
  heap.armed = false;
  return total;
}

const Lists kLists[] = {
    {{7, 3}, {8, 1, 4}, 10, 2.0},
    {{30, 10}, {}, 40, 2.0},   // no guesses: a request for 0 bytes
    {{}, {7, 2}, 10, 2.0},     // no breaks: five requests for 0 bytes
    {{}, {}, 10, 0.0},         // nothing but requests for 0 bytes
    {{5, 5}, {3}, 10, -4.0},   // a failed test, memory or not
};

TEST(OutOfMemory, EveryRefusedRequestGivesMinusFiveAndFreesTheRest) {
  for (const Lists &lists : kLists) {
    V32 breaks, guess;
    // First with all the memory, to learn the requests.
    const double full = run(lists, breaks, guess, 0, false);
    ASSERT_EQ(bits(full), bits(lists.total));
    const int requests = heap.requests;
    ASSERT_LE(requests, 6) << "one scratch array for each output of errorDetails";
    std::vector<std::size_t> sizes(heap.sizes, heap.sizes + requests);
    EXPECT_EQ(heap.nheld, 0) << "scratch memory kept after the call";
    EXPECT_EQ(heap.stray_frees, 0);

    for (int fail_at = 1; fail_at <= requests; ++fail_at) {
      const double total = run(lists, breaks, guess, fail_at, false);
      EXPECT_EQ(heap.nheld, 0) << "leak when request " << fail_at << " fails";
      EXPECT_EQ(heap.stray_frees, 0);
      if (sizes[static_cast<std::size_t>(fail_at - 1)] == 0) {
        // A null pointer for 0 bytes is what malloc may give: no failure.
        EXPECT_EQ(bits(total), bits(lists.total)) << "request " << fail_at;
      } else {
        EXPECT_EQ(bits(total), bits(SEAMLOSS_OUT_OF_MEMORY)) << "request " << fail_at;
        EXPECT_EQ(breaks, lists.breaks) << "positions touched without scratch memory";
        EXPECT_EQ(guess, lists.guess) << "positions touched without scratch memory";
        EXPECT_LE(heap.requests, fail_at) << "asked for more after a refusal";
      }
    }
  }
}

TEST(OutOfMemory, NullForZeroBytesIsNoFailure) {
  for (const Lists &lists : kLists) {
    V32 breaks, guess;
    const double total = run(lists, breaks, guess, 0, true);
    EXPECT_EQ(bits(total), bits(lists.total));
    EXPECT_EQ(heap.nheld, 0);
    EXPECT_EQ(heap.stray_frees, 0);
    V32 sorted_breaks = lists.breaks, sorted_guess = lists.guess;
    std::sort(sorted_breaks.begin(), sorted_breaks.end());
    std::sort(sorted_guess.begin(), sorted_guess.end());
    EXPECT_EQ(breaks, sorted_breaks);
    EXPECT_EQ(guess, sorted_guess);
  }
}

TEST(OutOfMemory, ResultIsNegativeAndNoStatus) {
  // Callers test the sign; the magnitude must not read as a status code.
  EXPECT_LT(SEAMLOSS_OUT_OF_MEMORY, 0.0);
  for (int status = 1; status <= 4; ++status)
    EXPECT_NE(SEAMLOSS_OUT_OF_MEMORY, -static_cast<double>(status));
}

TEST(OutOfMemory, WrapperIsInPlace) {
  // Without the link-time wrapping the tests above would pass vacuously.
  heap = Heap{};
  heap.armed = true;
  V32 b{1}, g{1};
  seamLoss(b.data(), 1, g.data(), 1, 2);
  heap.armed = false;
  EXPECT_EQ(heap.requests, 6);
}

}  // namespace
