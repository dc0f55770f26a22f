// The library against the reference model on many seeded random and
// adversarial inputs: every status, every written element and every element
// that must stay unwritten, and seamLoss's total, all bit for bit; the same
// lists shuffled must give the very same bits.
#include "harness.h"
#include "reference_model.h"
#include "seamloss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using V32 = std::vector<int32_t>;
using Rng = std::mt19937_64;

struct Input {
  V32 breaks, guess;
  int32_t last_base;
};

int64_t between(Rng &rng, int64_t lo, int64_t hi) {
  return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
}
bool chance(Rng &rng, double p) { return std::bernoulli_distribution(p)(rng); }

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// n distinct values from lo..hi (n no more than the range holds).
V32 distinct(Rng &rng, std::size_t n, int64_t lo, int64_t hi) {
  V32 out;
  if (hi < lo) return out;
  n = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(n), hi - lo + 1));
  if (hi - lo < 4096) {
    V32 all;
    for (int64_t v = lo; v <= hi; ++v) all.push_back(static_cast<int32_t>(v));
    std::shuffle(all.begin(), all.end(), rng);
    all.resize(n);
    return all;
  }
  while (out.size() < n) {
    const auto v = static_cast<int32_t>(between(rng, lo, hi));
    if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  }
  return out;
}

// Few bases, so that positions collide, repeat and fall out of range.
Input crowded(Rng &rng) {
  Input in;
  in.last_base = static_cast<int32_t>(between(rng, -2, 25));
  const auto nb = between(rng, 0, 8), ng = between(rng, 0, 10);
  for (int64_t k = 0; k < nb; ++k)
    in.breaks.push_back(static_cast<int32_t>(between(rng, -2, in.last_base + 2)));
  for (int64_t i = 0; i < ng; ++i)
    in.guess.push_back(static_cast<int32_t>(between(rng, -2, in.last_base + 2)));
  return in;
}

// Valid and distinct: the success path with every region shape.
Input valid(Rng &rng) {
  Input in;
  in.last_base = static_cast<int32_t>(between(rng, 2, chance(rng, 0.5) ? 40 : 3000));
  in.breaks = distinct(rng, static_cast<std::size_t>(between(rng, 0, 40)), 1, in.last_base - 1);
  in.guess = distinct(rng, static_cast<std::size_t>(between(rng, 0, 50)), 1, in.last_base - 1);
  return in;
}

// Long valid lists: over a thousand breaks, so that seamLoss's scratch is
// large enough for malloc to serve it apart from small requests (from fresh
// pages, at its larger sizes), where a fault of the large path alone shows.
Input large(Rng &rng) {
  Input in;
  in.last_base = static_cast<int32_t>(between(rng, 100000, 10000000));
  in.breaks = distinct(rng, static_cast<std::size_t>(between(rng, 1000, 3000)), 1, in.last_base - 1);
  in.guess = distinct(rng, static_cast<std::size_t>(between(rng, 1000, 3000)), 1, in.last_base - 1);
  return in;
}

// Runs of neighbouring breaks, and guesses on and next to every break, every
// region edge and both ends of the range.
Input edges(Rng &rng) {
  Input in;
  in.last_base = static_cast<int32_t>(between(rng, 2, 60));
  const double density = chance(rng, 0.5) ? 0.7 : 0.2;
  for (int32_t p = 1; p < in.last_base; ++p)
    if (chance(rng, density)) in.breaks.push_back(p);
  V32 sorted = in.breaks;
  V32 candidates{1, in.last_base - 1};
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    for (int d = -1; d <= 1; ++d) candidates.push_back(sorted[k] + d);
    if (k + 1 < sorted.size()) {
      const int32_t mid = (sorted[k] + sorted[k + 1]) / 2;
      candidates.push_back(mid);
      candidates.push_back(mid + 1);
    }
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  for (int32_t c : candidates)
    if (c >= 1 && c < in.last_base && chance(rng, 0.5)) in.guess.push_back(c);
  return in;
}

// The top of the 32-bit range: sums of neighbours leave 32 bits, last_base
// is at or next to INT32_MAX, and INT32_MAX itself is out of range.
Input top(Rng &rng) {
  Input in;
  in.last_base = clamp32(INT32_MAX - between(rng, 0, chance(rng, 0.7) ? 0 : 5));
  const int64_t span = chance(rng, 0.5) ? 60 : 3000000;
  const bool faulty = chance(rng, 0.2);
  in.breaks = distinct(rng, static_cast<std::size_t>(between(rng, 0, 12)),
                       int64_t{INT32_MAX} - span, int64_t{INT32_MAX} - (faulty ? 0 : 1));
  in.guess = distinct(rng, static_cast<std::size_t>(between(rng, 0, 12)),
                      int64_t{INT32_MAX} - span, int64_t{INT32_MAX} - (faulty ? 0 : 1));
  if (chance(rng, 0.3)) in.breaks.push_back(static_cast<int32_t>(between(rng, 1, 1000)));
  if (chance(rng, 0.3)) in.guess.push_back(static_cast<int32_t>(between(rng, 1, 1000)));
  return in;
}

// Few positions spread over the whole range: huge regions, scores with
// large numerators and denominators.
Input spread(Rng &rng) {
  Input in;
  in.last_base = INT32_MAX;
  in.breaks = distinct(rng, static_cast<std::size_t>(between(rng, 0, 6)), 1, INT32_MAX - 1);
  in.guess = distinct(rng, static_cast<std::size_t>(between(rng, 0, 8)), 1, INT32_MAX - 1);
  return in;
}

// The bottom of the range and last_base values that leave no valid position.
Input bottom(Rng &rng) {
  static const std::array<int32_t, 9> positions{INT32_MIN, INT32_MIN + 1, -2, -1, 0,
                                                1, 2, 3, INT32_MAX};
  static const std::array<int32_t, 8> last_bases{INT32_MIN, -1, 0, 1, 2, 3, 4, INT32_MAX};
  Input in;
  in.last_base = last_bases[static_cast<std::size_t>(between(rng, 0, last_bases.size() - 1))];
  const auto nb = between(rng, 0, 4), ng = between(rng, 0, 4);
  for (int64_t k = 0; k < nb; ++k)
    in.breaks.push_back(positions[static_cast<std::size_t>(between(rng, 0, positions.size() - 1))]);
  for (int64_t i = 0; i < ng; ++i)
    in.guess.push_back(positions[static_cast<std::size_t>(between(rng, 0, positions.size() - 1))]);
  return in;
}

// A valid case moved up as a whole, as for a late stretch of a long genome.
Input shifted(Rng &rng) {
  Input in = chance(rng, 0.5) ? edges(rng) : valid(rng);
  static const std::array<int64_t, 3> offsets{249250000, 1073741824,
                                              int64_t{INT32_MAX} - 3000};
  const int64_t offset = offsets[static_cast<std::size_t>(between(rng, 0, 2))];
  for (auto &p : in.breaks) p = clamp32(p + offset);
  for (auto &p : in.guess) p = clamp32(p + offset);
  in.last_base = clamp32(in.last_base + offset);
  return in;
}

// A valid case spoiled once: a repeated or an out-of-range position in
// either list, so that partial outputs are left at every index.
Input spoiled(Rng &rng) {
  Input in = valid(rng);
  V32 &list = chance(rng, 0.5) ? in.breaks : in.guess;
  const auto kind = between(rng, 0, 3);
  if (kind == 0 && !list.empty()) {
    list.push_back(list[static_cast<std::size_t>(between(rng, 0, list.size() - 1))]);
  } else if (kind == 1) {
    list.push_back(clamp32(in.last_base + between(rng, 0, 2)));
  } else if (kind == 2) {
    list.push_back(static_cast<int32_t>(between(rng, -1, 0)));
  } else if (!list.empty()) {
    const int32_t v = list[static_cast<std::size_t>(between(rng, 0, list.size() - 1))];
    list.push_back(v);
    list.push_back(clamp32(in.last_base + 1));
  }
  std::shuffle(list.begin(), list.end(), rng);
  return in;
}

struct Generator {
  const char *name;
  Input (*make)(Rng &);
  int cases;
};

const Generator kGenerators[] = {
    {"crowded", crowded, 12000}, {"valid", valid, 4000},   {"edges", edges, 4000},
    {"top", top, 3000},          {"spread", spread, 2000}, {"bottom", bottom, 3000},
    {"shifted", shifted, 3000},  {"spoiled", spoiled, 4000}, {"large", large, 6},
};

// A fixed seed per generator, the same on every platform (FNV-1a of its name).
uint64_t seed_of(const char *name) {
  uint64_t h = 14695981039346656037ull;
  for (; *name; ++name) h = (h ^ static_cast<unsigned char>(*name)) * 1099511628211ull;
  return h;
}

std::string describe(const Input &in) {
  return "breaks " + harness::show(in.breaks) + ", guess " + harness::show(in.guess) +
         ", last_base " + std::to_string(in.last_base);
}

TEST(Random, LibraryAgreesWithModelBitForBit) {
  std::array<int, 5> statuses{};
  int both_lists_scored = 0;
  int failures = 0;
  for (const Generator &gen : kGenerators) {
    Rng rng(seed_of(gen.name));
    for (int n = 0; n < gen.cases && failures < 10; ++n) {
      Input in = gen.make(rng);
      if (chance(rng, 0.05)) in.breaks.clear();
      if (chance(rng, 0.05)) in.guess.clear();
      const reference::Outcome want = reference::score(in.breaks, in.guess, in.last_base);
      ASSERT_GE(want.status, 0);
      ASSERT_LE(want.status, 4);
      ++statuses[static_cast<std::size_t>(want.status)];
      if (want.status == 0 && !in.breaks.empty() && !in.guess.empty()) ++both_lists_scored;

      Input copy = in;
      for (int round = 0; round < 3; ++round) {
        const auto result = harness::matches(
            want, harness::observe(copy.breaks, copy.guess, copy.last_base));
        if (!result) {
          ADD_FAILURE() << gen.name << " case " << n << ": " << describe(copy) << ": "
                        << result.message();
          ++failures;
          break;
        }
        std::shuffle(copy.breaks.begin(), copy.breaks.end(), rng);
        std::shuffle(copy.guess.begin(), copy.guess.end(), rng);
      }
    }
  }
  // The inputs must reach every status, and the success path with both lists.
  for (std::size_t s = 0; s < statuses.size(); ++s)
    EXPECT_GT(statuses[s], 200) << "status " << s << " too rare in the random inputs";
  EXPECT_GT(both_lists_scored, 5000);
}

TEST(Random, CompareBasesIsTheDifferenceOrItsClampedSign) {
  Rng rng(20240229);
  auto pick = [&rng]() -> int32_t {
    switch (between(rng, 0, 3)) {
      case 0: return static_cast<int32_t>(between(rng, INT32_MIN, INT32_MAX));
      case 1: return static_cast<int32_t>(between(rng, INT32_MIN, INT32_MIN + 4));
      case 2: return static_cast<int32_t>(between(rng, INT32_MAX - 4, INT32_MAX));
      default: return static_cast<int32_t>(between(rng, -4, 4));
    }
  };
  for (int n = 0; n < 200000; ++n) {
    const int32_t a = pick(), b = pick();
    const int64_t difference = int64_t{a} - int64_t{b};
    const int32_t want = clamp32(difference);
    const int32_t got = compare_bases(&a, &b);
    if (got != want) {
      ADD_FAILURE() << "compare_bases(" << a << ", " << b << ") = " << got << ", expected "
                    << want;
      return;
    }
  }
}

}  // namespace
