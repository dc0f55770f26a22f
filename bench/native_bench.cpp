// Native benchmarks of errorDetails and seamLoss against their floor: the two
// qsort calls with compare_bases that both functions must make anyway, run on
// copies of the very same data, timed in pairs (see BM_paired).
//
// Every call, measured or floor, starts by copying the pristine (unsorted, or
// sorted for the "sorted" shape) positions into the work arrays; the copy is
// timed with the call in both alike, so that no call sorts data that an
// earlier call already sorted. BM_copy times the copy alone, so its share
// can be read off (well under 1% of any sort but the smallest).
//
// Own flags, taken out before Google Benchmark sees the rest:
//   --max-n=N         largest list size (default 10000000)
//   --big-reps=R      repetitions (of one pair each) for sizes >= 10^7 (default 3)
//   --smoke           tiny sizes only (CI): same as --max-n=100
#include "seamloss.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

enum Shape { kRandom = 0, kSorted = 1 };

// The inputs of one size: `sets` different lists of nb breaks and ng guesses
// each, distinct within each list, all in 1..last_base-1, in the order the
// benchmark hands them over. Calls take the sets in turn: sorting the same
// small list again and again would let the branch predictor learn its
// comparisons, which no real use of the library enjoys.
struct Input {
  int64_t nb = 0, ng = 0, sets = 1;
  std::vector<int32_t> breaks, guess;  // set s at s * nb (s * ng)
  int32_t last_base = 0;
};

// n distinct positions in 1..19n: sorted random gaps of 1 to 19 (mean 10),
// then shuffled. last_base is 20n + 100, so every position is valid.
void distinct_positions(int32_t *out, int64_t n, std::mt19937_64 &rng) {
  std::uniform_int_distribution<int32_t> gap(1, 19);
  int32_t at = 0;
  for (int64_t i = 0; i < n; ++i) out[i] = at += gap(rng);
  std::shuffle(out, out + n, rng);
}

// Inputs are made once per (nb, ng, shape) and kept: repetitions reuse them.
const Input &input_for(int64_t nb, int64_t ng, int shape) {
  static std::map<std::tuple<int64_t, int64_t, int>, std::unique_ptr<Input>> cache;
  auto &slot = cache[{nb, ng, shape}];
  if (!slot) {
    slot = std::make_unique<Input>();
    Input &in = *slot;
    std::mt19937_64 rng(0x5eed ^ (nb * 1000003) ^ (ng * 7919) ^ shape);
    in.nb = nb;
    in.ng = ng;
    // About 2 * 10^6 positions in all, at most 10^5 sets.
    in.sets = std::clamp<int64_t>(2000000 / (nb + ng), 1, 100000);
    in.last_base = static_cast<int32_t>(20 * std::max(nb, ng) + 100);
    in.breaks.resize(static_cast<size_t>(in.sets * nb));
    in.guess.resize(static_cast<size_t>(in.sets * ng));
    for (int64_t set = 0; set < in.sets; ++set) {
      int32_t *b = in.breaks.data() + set * nb;
      int32_t *g = in.guess.data() + set * ng;
      distinct_positions(b, nb, rng);
      distinct_positions(g, ng, rng);
      if (shape == kSorted) {
        std::sort(b, b + nb);
        std::sort(g, g + ng);
      }
    }
  }
  return *slot;
}

// Work arrays of one benchmark run, and the refill that starts each call:
// the next set of the input, copied into the arrays that the call sorts.
struct Work {
  const Input &in;
  std::vector<int32_t> breaks, guess;
  int64_t next = 0;
  explicit Work(const Input &input)
      : in(input), breaks(static_cast<size_t>(input.nb)), guess(static_cast<size_t>(input.ng)) {}
  void refill() {
    std::memcpy(breaks.data(), in.breaks.data() + next * in.nb, breaks.size() * sizeof(int32_t));
    std::memcpy(guess.data(), in.guess.data() + next * in.ng, guess.size() * sizeof(int32_t));
    if (++next == in.sets) next = 0;
    benchmark::ClobberMemory();
  }
  // Back to the first set, so that the floor and the measured function of
  // a pair see the very same sequence of sets.
  void rewind() { next = 0; }
  int32_t nb() const { return static_cast<int32_t>(breaks.size()); }
  int32_t ng() const { return static_cast<int32_t>(guess.size()); }
};

void label(benchmark::State &state, const Work &w) {
  state.counters["nb"] = w.nb();
  state.counters["ng"] = w.ng();
}

void BM_copy(benchmark::State &state) {
  Work w(input_for(state.range(0), state.range(1), static_cast<int>(state.range(2))));
  for (auto _ : state) {
    w.refill();
    benchmark::DoNotOptimize(w.breaks.data());
    benchmark::DoNotOptimize(w.guess.data());
  }
  label(state, w);
}

// Reference, not a target: the same two sorts with std::sort, whose
// comparison is inlined, and which qsort's indirect call per comparison
// cannot match. Shows how much of the floor is the comparator call.
void BM_stdsort(benchmark::State &state) {
  Work w(input_for(state.range(0), state.range(1), static_cast<int>(state.range(2))));
  for (auto _ : state) {
    w.refill();
    std::sort(w.breaks.begin(), w.breaks.end());
    std::sort(w.guess.begin(), w.guess.end());
    benchmark::ClobberMemory();
  }
  label(state, w);
}

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

long minor_faults() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Mean time of one call over a block of calls, each on a fresh copy, and
// the page faults (first touches of pages fresh from the kernel) per call.
template <class Call>
double block_ns(Work &w, int64_t calls, Call &&call, double *faults) {
  w.rewind();
  const long faults_before = minor_faults();
  const auto start = std::chrono::steady_clock::now();
  for (int64_t c = 0; c < calls; ++c) {
    w.refill();
    call();
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  *faults = static_cast<double>(minor_faults() - faults_before) / static_cast<double>(calls);
  return took.count() / static_cast<double>(calls);
}

enum Measured { kErrorDetails = 0, kSeamLoss = 1 };

// One iteration times a block of floor calls and a block of calls of the
// measured function back to back, in alternating order, on the same data:
// whatever else the machine does at that moment slows both alike, so the
// ratio of the pair is far steadier than a ratio of two separate runs. The
// counters are medians over the pairs of this run.
void BM_paired(benchmark::State &state) {
  const auto measured = static_cast<Measured>(state.range(3));
  Work w(input_for(state.range(0), state.range(1), static_cast<int>(state.range(2))));
  const size_t nb = w.breaks.size(), ng = w.guess.size();
  // Caller-owned outputs, as errorDetails's contract has them: made once.
  std::vector<int32_t> left(nb), right(nb);
  std::vector<double> fp(nb), fn(nb), imp(nb), gu(ng);
  double total = 0.0;
  int status = 0;
  auto floor_call = [&] {
    qsort(w.breaks.data(), nb, sizeof(int32_t), compare_bases);
    qsort(w.guess.data(), ng, sizeof(int32_t), compare_bases);
  };
  auto measured_call = [&] {
    if (measured == kErrorDetails)
      status = errorDetails(w.breaks.data(), w.nb(), left.data(), right.data(), fp.data(),
                            fn.data(), imp.data(), w.guess.data(), w.ng(), gu.data(),
                            w.in.last_base);
    else
      total = seamLoss(w.breaks.data(), w.nb(), w.guess.data(), w.ng(), w.in.last_base);
  };
  for (int64_t set = 0; set < w.in.sets; ++set) {
    w.refill();
    measured_call();
    if (status != 0 || total < 0) {
      state.SkipWithError("input is not valid");
      return;
    }
  }
  // Blocks of about 2 * 10^5 elements, so that small calls are timed many
  // at a time and the clock's own cost vanishes.
  const int64_t calls = std::max<int64_t>(1, 200000 / static_cast<int64_t>(nb + ng));
  std::vector<double> floor_ns, measured_ns, ratio, floor_faults, measured_faults;
  bool floor_first = true;
  for (auto _ : state) {
    double f, m, ff, mf;
    if (floor_first) {
      f = block_ns(w, calls, floor_call, &ff);
      m = block_ns(w, calls, measured_call, &mf);
    } else {
      m = block_ns(w, calls, measured_call, &mf);
      f = block_ns(w, calls, floor_call, &ff);
    }
    floor_faults.push_back(ff);
    measured_faults.push_back(mf);
    floor_first = !floor_first;
    floor_ns.push_back(f);
    measured_ns.push_back(m);
    ratio.push_back(m / f);
    state.SetIterationTime((f + m) * static_cast<double>(calls) * 1e-9);
  }
  benchmark::DoNotOptimize(total);
  benchmark::DoNotOptimize(status);
  label(state, w);
  state.counters["floor_ns"] = median(floor_ns);
  state.counters["measured_ns"] = median(measured_ns);
  state.counters["ratio"] = median(ratio);
  state.counters["pairs"] = static_cast<double>(ratio.size());
  state.counters["floor_faults"] = median(floor_faults);
  state.counters["measured_faults"] = median(measured_faults);
  state.counters["block_calls"] = static_cast<double>(calls);
}

void register_case(int64_t nb, int64_t ng, int shape, int big_reps) {
  const bool big = std::max(nb, ng) >= 10000000;
  auto *copy = benchmark::RegisterBenchmark("copy", BM_copy)
                   ->Args({nb, ng, shape})
                   ->ArgNames({"nb", "ng", "sorted"})
                   ->Unit(benchmark::kMicrosecond);
  if (big) copy->Repetitions(big_reps)->Iterations(1);
  auto *reference = benchmark::RegisterBenchmark("stdsort", BM_stdsort)
                        ->Args({nb, ng, shape})
                        ->ArgNames({"nb", "ng", "sorted"})
                        ->Unit(benchmark::kMicrosecond);
  if (big) reference->Repetitions(big_reps)->Iterations(1);
  for (auto [name, measured] : {std::make_pair("errorDetails", kErrorDetails),
                                std::make_pair("seamLoss", kSeamLoss)}) {
    auto *b = benchmark::RegisterBenchmark(name, BM_paired)
                  ->Args({nb, ng, shape, measured})
                  ->ArgNames({"nb", "ng", "sorted", "fn"})
                  ->UseManualTime()
                  ->Unit(benchmark::kMicrosecond);
    if (big) b->Repetitions(big_reps)->Iterations(1);
  }
}

}  // namespace

int main(int argc, char **argv) {
  int64_t max_n = 10000000;
  int big_reps = 3;
  std::vector<char *> rest;
  for (int a = 0; a < argc; ++a) {
    std::string arg = argv[a];
    if (arg.rfind("--max-n=", 0) == 0) {
      max_n = std::atoll(arg.c_str() + 8);
    } else if (arg.rfind("--big-reps=", 0) == 0) {
      big_reps = std::max(1, std::atoi(arg.c_str() + 11));
    } else if (arg == "--smoke") {
      max_n = 100;
    } else {
      rest.push_back(argv[a]);
    }
  }
  // As many guesses as breaks, random order, then already sorted.
  for (int shape : {kRandom, kSorted})
    for (int64_t n = 10; n <= max_n; n *= 10) register_case(n, n, shape, big_reps);
  // Few breaks, many guesses: the guess sort dominates.
  for (int64_t ng : {int64_t(10000), int64_t(1000000)})
    if (ng <= max_n) register_case(10, ng, kRandom, big_reps);
  if (max_n < 10000) register_case(10, max_n, kRandom, big_reps);

  int rest_argc = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_argc, rest.data());
  if (benchmark::ReportUnrecognizedArguments(rest_argc, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
