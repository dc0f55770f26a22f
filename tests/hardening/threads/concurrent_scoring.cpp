// Many threads score distinct arrays at the same moment; every result must
// equal, bit for bit, what one thread computed for the same input beforehand.
// Built with -fsanitize=thread, so any state the library shared between calls
// (a static buffer, a global counter) shows up as a data race even when the
// values happen to come out right.
//
// With -DPLANT_RACE the harness itself breaks the contract: every thread
// hands the library the same position arrays, which errorDetails sorts in
// place. That build must be reported by ThreadSanitizer; it keeps the proof
// that this test can see a race at all.
#include "seamloss.h"

#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 12;
constexpr int kCasesPerThread = 40;
constexpr int kRounds = 100;

struct Case {
  std::vector<int32_t> breaks, guess;
  int32_t last_base;
};

struct Result {
  int status;
  std::vector<int32_t> breaks, guess, left, right;
  std::vector<double> fp, fn, im, gu;
  double total;
};

Case random_case(std::mt19937 &rng) {
  Case c;
  std::uniform_int_distribution<int> shape(0, 9);
  const int kind = shape(rng);
  c.last_base = kind == 0 ? INT32_MAX : std::uniform_int_distribution<int32_t>(2, 5000)(rng);
  std::uniform_int_distribution<int32_t> size(0, 60);
  // Mostly valid positions, with the odd one out of range or repeated, so
  // that every status code turns up.
  std::uniform_int_distribution<int32_t> pos(kind == 1 ? 0 : 1, c.last_base - (kind == 2 ? 0 : 1));
  for (int32_t n = size(rng); n > 0; --n) c.breaks.push_back(pos(rng));
  for (int32_t n = size(rng); n > 0; --n) c.guess.push_back(pos(rng));
  if (kind == 3 && !c.guess.empty()) c.guess.push_back(c.guess.front());
  if (kind == 4) c.breaks.push_back(c.last_base);
  if (kind == 5 && !c.breaks.empty()) c.breaks.push_back(c.breaks.back());
  return c;
}

// One full scoring of a case into freshly made arrays.
Result score(const Case &c) {
  Result r;
  r.breaks = c.breaks;
  r.guess = c.guess;
  const size_t nb = c.breaks.size(), ng = c.guess.size();
  r.left.assign(nb, 0);
  r.right.assign(nb, 0);
  r.fp.assign(nb, -1.0);
  r.fn.assign(nb, -1.0);
  r.im.assign(nb, -1.0);
  r.gu.assign(ng, -1.0);
  int32_t *breaks = r.breaks.data();
  int32_t *guess = r.guess.data();
  r.status = errorDetails(breaks, static_cast<int32_t>(nb), r.left.data(), r.right.data(),
                          r.fp.data(), r.fn.data(), r.im.data(), guess,
                          static_cast<int32_t>(ng), r.gu.data(), c.last_base);
  std::vector<int32_t> tb = c.breaks, tg = c.guess;
  r.total = seamLoss(tb.data(), static_cast<int32_t>(nb), tg.data(), static_cast<int32_t>(ng),
                     c.last_base);
  return r;
}

#ifdef PLANT_RACE
// Arrays that every thread hands to the library at once: the misuse the
// contract forbids. The library's own writes into them (sorting, regions,
// components) are what ThreadSanitizer must report.
int32_t shared_breaks[] = {30, 10, 20};
int32_t shared_guess[] = {25, 12};
int32_t shared_left[3], shared_right[3];
double shared_fp[3], shared_fn[3], shared_im[3], shared_gu[2];

void planted_misuse() {
  errorDetails(shared_breaks, 3, shared_left, shared_right, shared_fp, shared_fn, shared_im,
               shared_guess, 2, shared_gu, 40);
}
#endif

bool same(const Result &a, const Result &b) {
  return a.status == b.status && a.breaks == b.breaks && a.guess == b.guess &&
         a.left == b.left && a.right == b.right &&
         std::memcmp(a.fp.data(), b.fp.data(), a.fp.size() * sizeof(double)) == 0 &&
         std::memcmp(a.fn.data(), b.fn.data(), a.fn.size() * sizeof(double)) == 0 &&
         std::memcmp(a.im.data(), b.im.data(), a.im.size() * sizeof(double)) == 0 &&
         std::memcmp(a.gu.data(), b.gu.data(), a.gu.size() * sizeof(double)) == 0 &&
         std::memcmp(&a.total, &b.total, sizeof(double)) == 0;
}

}  // namespace

int main() {
  std::mt19937 rng(20261222);
  std::vector<std::vector<Case>> cases(kThreads);
  std::vector<std::vector<Result>> expected(kThreads);
  int statuses[5] = {0, 0, 0, 0, 0};
  for (int t = 0; t < kThreads; ++t) {
    for (int c = 0; c < kCasesPerThread; ++c) {
      cases[t].push_back(random_case(rng));
      expected[t].push_back(score(cases[t].back()));
      ++statuses[expected[t].back().status];
    }
  }
  for (int s = 0; s < 5; ++s) {
    if (statuses[s] == 0) {
      std::fprintf(stderr, "no case gives status %d: the test lost its reach\n", s);
      return 1;
    }
  }

  // All threads wait at the gate so that their calls really overlap.
  std::atomic<int> waiting{kThreads};
  std::atomic<long> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) {
        for (int c = 0; c < kCasesPerThread; ++c) {
#ifdef PLANT_RACE
          planted_misuse();
#endif
          if (!same(score(cases[t][c]), expected[t][c])) mismatches.fetch_add(1);
        }
      }
    });
  }
  for (auto &th : threads) th.join();

  const long bad = mismatches.load();
  std::printf("%d threads x %d rounds x %d cases, %ld results differ from the single-threaded run\n",
              kThreads, kRounds, kCasesPerThread, bad);
  return bad == 0 ? 0 : 1;
}
