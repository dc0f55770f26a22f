// Hand-worked cases for errorDetails, seamLoss and compare_bases. Each case
// states every output the call must leave; the library and the reference
// model are both held to it, over sentinel-filled arrays that reach past the
// counts, with the lists as given and reversed.
#include "harness.h"
#include "reference_model.h"
#include "seamloss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using V32 = std::vector<int32_t>;
using VD = std::vector<double>;
using harness::bits;
using harness::same_bits;

// One row of the table. The position lists are in the order they are passed, while the output
// columns follow the sorted lists: in no_guesses the breaks {7, 3} with last_base 10 give left {1,
// 6} and right {5, 9}, so element 0 describes break 3 (region 1..5) and element 1 describes break
// 7 (region 6..9).
struct Case {
  const char *name;
  V32 breaks, guess;
  int32_t last_base;
  int status;
  // What the call writes, from element 0 on; elements past what a list
  // names must stay unwritten. A failed test writes only such prefixes.
  V32 left, right;
  // The first three hold one element per sorted break, the last one per sorted guess. A failed
  // guess test leaves the first three empty, since the guesses are tested before any break is
  // looked at.
  VD false_positive, false_negative, imprecision, guess_unidentified;
  double total;  // seamLoss after status 0 (failures give -status)
};

// Widens a stated prefix to n elements. Positions past the prefix stay nullopt, which as_observed
// turns into the sentinel, so "not written" is itself an expectation. Stated values beyond n are
// dropped without notice, so a row that lists too many outputs does not fail for that.
template <typename T>
std::vector<std::optional<T>> prefix(const std::vector<T> &written, std::size_t n) {
  std::vector<std::optional<T>> v(n);
  for (std::size_t i = 0; i < written.size() && i < n; ++i) v[i] = written[i];
  return v;
}

// Turns a table row into the form the model also returns, so that the library and the model are
// measured against one statement.
reference::Outcome expected(const Case &c) {
  reference::Outcome o;
  o.status = c.status;
  o.breaks = c.breaks;
  o.guess = c.guess;
  // Both lists are expected in ascending order even for rows with a failing status, because
  // errorDetails finishes both sorts before its first test.
  std::sort(o.breaks.begin(), o.breaks.end());
  std::sort(o.guess.begin(), o.guess.end());
  const std::size_t nb = c.breaks.size(), ng = c.guess.size();
  o.left = prefix(c.left, nb);
  o.right = prefix(c.right, nb);
  o.false_positive = prefix(c.false_positive, nb);
  o.false_negative = prefix(c.false_negative, nb);
  o.imprecision = prefix(c.imprecision, nb);
  o.guess_unidentified = prefix(c.guess_unidentified, ng);
  // For a failed test the total follows from the status, status 3 giving -3.0; the 0 such rows
  // carry in their total column is not read.
  o.total = c.status == 0 ? c.total : -static_cast<double>(c.status);
  return o;
}

// The model's outcome, laid out as the library's arrays would be, so that
// the one comparison checks both against the same statement.
harness::Observed as_observed(const reference::Outcome &m) {
  harness::Observed o;
  o.status = m.status;
  // The model scores once, so its one sorted list stands both for the arrays errorDetails leaves
  // and for the separate ones that seamLoss leaves.
  o.breaks = o.total_breaks = harness::with_tail(m.breaks);
  o.guess = o.total_guess = harness::with_tail(m.guess);
  // Starts with sentinels throughout, kTail elements more than the list has, then copies in just
  // the elements that have a value. A missing value and the tail thus look exactly like memory the
  // library has not written.
  auto fill = [](const auto &from, auto &to, auto sentinel) {
    to.assign(from.size() + harness::kTail, sentinel);
    for (std::size_t i = 0; i < from.size(); ++i)
      if (from[i]) to[i] = *from[i];
  };
  fill(m.left, o.left, harness::kIntSentinel);
  fill(m.right, o.right, harness::kIntSentinel);
  fill(m.false_positive, o.false_positive, harness::double_sentinel());
  fill(m.false_negative, o.false_negative, harness::double_sentinel());
  fill(m.imprecision, o.imprecision, harness::double_sentinel());
  fill(m.guess_unidentified, o.guess_unidentified, harness::double_sentinel());
  o.total = m.total;
  return o;
}

// Takes its argument by value, so the table row it is called on keeps its order.
V32 reversed(V32 v) {
  std::reverse(v.begin(), v.end());
  return v;
}

// The highest last_base there can be. As a position it is out of range for every last_base, since
// a valid position must lie below last_base; kMax - 1 is the highest valid one.
constexpr int32_t kMax = INT32_MAX;

// The double just below the one nearest to 7/3: what the grouping of each
// break's components before the running total gives for breaks {1, 2},
// guesses {3, 4}, last_base 6.
const double kGrouped = [] {
  // Given as bits so that no rounding in the test's own arithmetic decides the value. Break 1
  // contributes 1.0 and break 2 contributes (1 + 0) + 1/3, rounded to a double just below 4/3.
  // Adding those two falls exactly halfway between neighbouring doubles and rounds to the even
  // one, ending in ...AA; adding 1/3 directly to 2.0 would round up to ...AB.
  const uint64_t u = 0x4002AAAAAAAAAAAAULL;
  double d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}();

// Must stay below kGrouped: both are initialised at run time in order of definition, and rows copy
// its value. Names become test names, so they must be unique and made of letters, digits and
// underscores. To work a row, take two_guesses_in_one_region: breaks 10 and 30 with last_base 40
// give regions 1..20 and 21..39; guesses 12 and 15 score 2/10 and 5/10 against break 10, so
// imprecision is the smaller, 0.2, the extra guess counts as 1 false positive, and break 30 is
// missed, for a total of 2.2.
const Case kCases[] = {
    // name, breaks, guess, last_base, status, left, right, fp, fn, imp, gu, total
    {"no_breaks", {}, {7, 2}, 10, 0, {}, {}, {}, {}, {}, {1, 1}, 2.0},
    {"no_guesses", {7, 3}, {}, 10, 0, {1, 6}, {5, 9}, {0, 0}, {1, 1}, {0, 0}, {}, 2.0},
    {"both_empty", {}, {}, 10, 0, {}, {}, {}, {}, {}, {}, 0.0},
    {"both_empty_last_base_0", {}, {}, 0, 0, {}, {}, {}, {}, {}, {}, 0.0},
    {"both_empty_last_base_1", {}, {}, 1, 0, {}, {}, {}, {}, {}, {}, 0.0},
    {"both_empty_last_base_negative", {}, {}, -5, 0, {}, {}, {}, {}, {}, {}, 0.0},
    {"both_empty_last_base_min", {}, {}, INT32_MIN, 0, {}, {}, {}, {}, {}, {}, 0.0},
    {"two_guesses_in_one_region", {10, 30}, {15, 12}, 40, 0, {1, 21}, {20, 39}, {1, 0},
     {0, 1}, {2.0 / 10.0, 0}, {0, 0}, ((1.0 + 0.0) + 2.0 / 10.0) + 1.0},
    {"guess_on_break", {10, 30}, {10}, 40, 0, {1, 21}, {20, 39}, {0, 0}, {0, 1}, {0, 0},
     {0}, 1.0},
    {"neighbours_both_guessed", {4, 5}, {4, 5}, 10, 0, {1, 5}, {4, 9}, {0, 0}, {0, 0},
     {0, 0}, {0, 0}, 0.0},
    {"neighbours_upper_guessed", {4, 5}, {5}, 10, 0, {1, 5}, {4, 9}, {0, 0}, {1, 0},
     {0, 0}, {0}, 1.0},
    {"neighbours_lower_guessed", {5, 4}, {4}, 10, 0, {1, 5}, {4, 9}, {0, 0}, {0, 1},
     {0, 0}, {0}, 1.0},
    {"odd_sum", {10, 13}, {11, 12}, 20, 0, {1, 12}, {11, 19}, {0, 0}, {0, 0}, {1, 1},
     {0, 0}, 2.0},
    {"even_sum_midway_to_lower", {10, 14}, {12}, 20, 0, {1, 13}, {12, 19}, {0, 0},
     {0, 1}, {1, 0}, {0}, 2.0},
    {"even_sum_next_to_upper", {10, 14}, {13}, 20, 0, {1, 13}, {12, 19}, {0, 0}, {1, 0},
     {0, 1}, {0}, 2.0},
    {"region_edges", {5}, {1, 9}, 10, 0, {1}, {9}, {1}, {0}, {1}, {0, 0}, 2.0},
    {"first_break_at_1", {1, 6}, {1, 2}, 10, 0, {1, 4}, {3, 9}, {1, 0}, {0, 1}, {0, 0},
     {0, 0}, 2.0},
    {"last_break_at_last_base_minus_1", {3, 9}, {9, 8}, 10, 0, {1, 7}, {6, 9}, {0, 1},
     {1, 0}, {0, 0}, {0, 0}, 2.0},
    {"regions_on_their_breaks", {1, 2}, {3, 4}, 6, 0, {1, 2}, {1, 5}, {0, 1}, {1, 0},
     {0, 1.0 / 3.0}, {0, 0}, kGrouped},
    {"regions_on_their_breaks_reordered", {2, 1}, {4, 3}, 6, 0, {1, 2}, {1, 5}, {0, 1},
     {1, 0}, {0, 1.0 / 3.0}, {0, 0}, kGrouped},
    {"unsorted", {7, 3}, {8, 1, 4}, 10, 0, {1, 6}, {5, 9}, {1, 0}, {0, 0}, {0.5, 0.5},
     {0, 0, 0}, 2.0},
    {"smallest_last_base", {1}, {1}, 2, 0, {1}, {1}, {0}, {0}, {0}, {0}, 0.0},
    {"three_breaks_no_guesses", {8, 2, 5}, {}, 10, 0, {1, 4, 7}, {3, 6, 9}, {0, 0, 0},
     {1, 1, 1}, {0, 0, 0}, {}, 3.0},
    {"break_and_guess_equal", {10}, {10}, 20, 0, {1}, {19}, {0}, {0}, {0}, {0}, 0.0},
    {"quarter", {10}, {14, 12}, 19, 0, {1}, {18}, {1}, {0}, {0.25}, {0, 0}, 1.25},
    {"scores_below_and_above", {20, 40}, {13, 55, 35}, 60, 0, {1, 31}, {30, 59}, {0, 1},
     {0, 0}, {7.0 / 19.0, 5.0 / 9.0}, {0, 0, 0},
     ((0.0 + 0.0) + 7.0 / 19.0) + ((1.0 + 0.0) + 5.0 / 9.0)},

    // Failed tests, in the order they are made, and what each leaves.
    {"guess_at_last_base", {9}, {10}, 10, 1, {}, {}, {}, {}, {}, {}, 0},
    {"break_at_last_base", {10}, {9}, 10, 3, {}, {}, {}, {}, {}, {1}, 0},
    {"guess_of_0", {3}, {4, 0}, 10, 1, {}, {}, {}, {}, {}, {}, 0},
    {"negative_guess_sorts_first", {3}, {4, 5, -1}, 10, 1, {}, {}, {}, {}, {}, {}, 0},
    {"guess_out_of_range_after_good_ones", {3}, {4, 12, 2}, 10, 1, {}, {}, {}, {}, {},
     {1, 1}, 0},
    {"duplicate_guess_before_out_of_range", {3}, {12, 4, 4}, 10, 2, {}, {}, {}, {}, {},
     {1}, 0},
    {"duplicate_guess_out_of_range", {3}, {12, 12}, 10, 1, {}, {}, {}, {}, {}, {}, 0},
    {"duplicate_guess_late", {3}, {6, 2, 8, 6}, 10, 2, {}, {}, {}, {}, {}, {1, 1}, 0},
    {"break_out_of_range_after_good_ones", {10, 2, 5}, {1}, 10, 3, {1, 4}, {3, 7}, {0, 0},
     {1, 1}, {0, 0}, {1}, 0},
    {"duplicate_break", {5, 2, 5}, {1}, 10, 4, {1, 4}, {3, 5}, {0, 0}, {1, 1}, {0, 0},
     {1}, 0},
    {"duplicate_break_first", {7, 3, 3}, {8, 2}, 10, 4, {1}, {3}, {0}, {1}, {0}, {1, 1}, 0},
    {"guess_of_0_with_breaks", {9, 4}, {5, 0, 3}, 10, 1, {}, {}, {}, {}, {}, {}, 0},
    {"break_of_0", {0, 5}, {1}, 10, 3, {}, {}, {}, {}, {}, {1}, 0},
    {"both_faulty_guesses_reported", {0}, {10}, 10, 1, {}, {}, {}, {}, {}, {}, 0},
    {"both_duplicated_guesses_reported", {4, 4}, {6, 6}, 10, 2, {}, {}, {}, {}, {}, {1}, 0},
    {"last_base_1_guess", {3}, {3}, 1, 1, {}, {}, {}, {}, {}, {}, 0},
    {"last_base_1_breaks_only", {3}, {}, 1, 3, {}, {}, {}, {}, {}, {}, 0},
    {"last_base_0_breaks_only", {1}, {}, 0, 3, {}, {}, {}, {}, {}, {}, 0},
    {"last_base_negative_guess", {}, {1}, -3, 1, {}, {}, {}, {}, {}, {}, 0},
    {"last_base_min_breaks_only", {1, 2}, {}, INT32_MIN, 3, {}, {}, {}, {}, {}, {}, 0},
    {"position_min", {INT32_MIN}, {}, 10, 3, {}, {}, {}, {}, {}, {}, 0},
    {"position_max", {}, {kMax}, kMax, 1, {}, {}, {}, {}, {}, {}, 0},

    // Near the top of the 32-bit range: sums of neighbours leave 32 bits.
    {"top_regions", {2147483645, 2147483640}, {2147483646, 2147483643}, kMax, 0,
     {1, 2147483643}, {2147483642, 2147483646}, {0, 1}, {1, 0}, {0, 1}, {0, 0}, 3.0},
    {"top_score", {2147483000}, {2147483100}, kMax, 0, {1}, {2147483646}, {0}, {0},
     {100.0 / 646.0}, {0}, 100.0 / 646.0},
    {"top_midpoint", {2147483000, 2147483640}, {2147483320, 2147483321}, kMax, 0,
     {1, 2147483321}, {2147483320, 2147483646}, {0, 0}, {0, 0}, {1, 1}, {0, 0}, 2.0},
    {"top_halves", {1, 2147483646}, {1073741824, 1073741823}, kMax, 0, {1, 1073741824},
     {1073741823, 2147483646}, {0, 0}, {0, 0}, {1, 1}, {0, 0}, 2.0},
    {"top_faulty_break_in_sum", {2147483647, 2147483646}, {}, kMax, 3, {1}, {2147483646},
     {0}, {1}, {0}, {}, 0},
    {"top_faulty_break_far_up", {2147483647, 1}, {5}, 10, 3, {1}, {1073741824}, {0}, {1},
     {0}, {1}, 0},
    {"top_last_base_max_guess_max", {2147483646}, {2147483647}, kMax, 1, {}, {}, {}, {},
     {}, {}, 0},
};

// Holds no state of its own; it exists so that both parameterised tests below run once for each
// table row.
class Cases : public ::testing::TestWithParam<Case> {};

TEST_P(Cases, LibraryAndModelLeaveExactlyWhatIsStated) {
  const Case &c = GetParam();
  const reference::Outcome want = expected(c);
  EXPECT_TRUE(harness::matches(want, harness::observe(c.breaks, c.guess, c.last_base)));
  // Sorting comes before everything else in the library, so the order in which the lists arrive
  // must not show in any output.
  EXPECT_TRUE(harness::matches(
      want, harness::observe(reversed(c.breaks), reversed(c.guess), c.last_base)))
      << "lists passed reversed";
  // Holding the model to the hand-worked values is what entitles the shifted test to use it as its
  // source of expected results.
  EXPECT_TRUE(harness::matches(
      want, as_observed(reference::score(c.breaks, c.guess, c.last_base))))
      << "reference model";
}

// Shifted up near the top of the range, every position and last_base alike:
// library against the model, which the unshifted cases hold to hand-worked
// values.
TEST_P(Cases, ShiftedTowardsTheTopAgreesWithModel) {
  const Case &c = GetParam();
  // The second offset is 2^30, from which the sum of two neighbouring shifted breaks no longer
  // fits in 32 bits; the third is kMax - 999, which brings last_base values up to 999 close to the
  // top or exactly onto it.
  for (const int32_t offset : {249250000, 1073741824, 2147482648}) {
    // Tested in 64 bits, before the 32-bit addition further down, which would otherwise overflow.
    // Rows already at kMax are left out for every offset, as are rows with a negative last_base.
    if (int64_t{c.last_base} + offset > kMax || c.last_base < 0) continue;
    auto shift = [offset](V32 v) {
      // A position that would pass kMax stays where it is instead of wrapping, as with break
      // 2147483647 in top_faulty_break_far_up. It still lies at or above the shifted last_base, so
      // it remains out of range.
      for (auto &p : v)
        if (int64_t{p} + offset <= kMax) p += offset;
      return v;
    };
    const V32 b = shift(c.breaks), g = shift(c.guess);
    const int32_t last_base = c.last_base + offset;
    // The expectation has to be computed, since a shift changes results: the first region still
    // starts at 1, so a guess below the first break gets a different score, and a position of 0
    // can become valid.
    EXPECT_TRUE(harness::matches(reference::score(b, g, last_base),
                                 harness::observe(b, g, last_base)))
        << "offset " << offset << ": breaks " << harness::show(b) << ", guess "
        << harness::show(g) << ", last_base " << last_base;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Cases, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Pins the order of additions in seamLoss. Regrouping its sum, by an edit or by compiler options,
// changes the last bit and fails here, though the totals would print alike at ordinary precision.
TEST(SeamLoss, GroupingOfEachBreakShowsInTheLastBit) {
  // The value stated in decimal is 2.3333333333333330; adding the six
  // components one at a time would give the double nearest to 7/3.
  EXPECT_EQ(bits(kGrouped), bits(std::nextafter(7.0 / 3.0, 0.0)));
  // The same two lists in all four combinations of order; after sorting, each must give the same
  // bits.
  for (const auto &lists : {std::pair<V32, V32>{{1, 2}, {3, 4}}, {{2, 1}, {4, 3}},
                            {{2, 1}, {3, 4}}, {{1, 2}, {4, 3}}}) {
    // Copies, because seamLoss sorts in place and the loop's lists are const.
    V32 b = lists.first, g = lists.second;
    const double total = seamLoss(b.data(), 2, g.data(), 2, 6);
    EXPECT_EQ(bits(total), 0x4002AAAAAAAAAAAAULL);
    EXPECT_NE(bits(total), bits(7.0 / 3.0));
    EXPECT_EQ(b, (V32{1, 2}));
    EXPECT_EQ(g, (V32{3, 4}));
  }
}

// The arrays are longer than the counts passed. A sort that ran over the whole break array would
// leave {2, 4, 9} instead of {4, 9, 2}.
TEST(SeamLoss, CountsSmallerThanTheArraysLeaveTheRestAlone) {
  V32 b{9, 4, 2};
  V32 g{8, 6, 1, 3};
  const double total = seamLoss(b.data(), 2, g.data(), 2, 10);
  EXPECT_EQ(b, (V32{4, 9, 2}));
  EXPECT_EQ(g, (V32{6, 8, 1, 3}));
  // Breaks 4 (1..6) and 9 (7..9); 6 lies 2/2 above 4, 8 lies 1/2 below 9.
  EXPECT_TRUE(same_bits(total, ((0.0 + 0.0) + 1.0) + ((0.0 + 0.0) + 0.5)));

  V32 bad{3, 3, 1};  // the duplicate lies within the count, the 1 beyond it
  V32 none{5};
  // Sorted, the two counted breaks are 3 and 3, so the second fails the duplicate test, status 4.
  // Had the 1 been included, the array would end as {1, 3, 3}.
  EXPECT_TRUE(same_bits(seamLoss(bad.data(), 2, none.data(), 0, 10), -4.0));
  EXPECT_EQ(bad, (V32{3, 3, 1}));
  EXPECT_EQ(none, (V32{5}));
}

// One row for each failing status, checking both the negated code and that the lists come back
// sorted.
TEST(SeamLoss, FailedTestsGiveMinusTheStatus) {
  struct Failure {
    V32 breaks, guess;
    int32_t last_base;
    double total;
    V32 sorted_breaks, sorted_guess;
  };
  // With last_base 10: break 3 occurs twice (4), guess 0 is below 1 (1), guess 5 occurs twice (2),
  // and break 19 is not below last_base (3). In the two guess failures the breaks are sorted too,
  // although none of them gets tested.
  const Failure failures[] = {
      {{7, 3, 3}, {8, 2}, 10, -4.0, {3, 3, 7}, {2, 8}},
      {{9, 4}, {5, 0, 3}, 10, -1.0, {4, 9}, {0, 3, 5}},
      {{9, 4}, {5, 5, 3}, 10, -2.0, {4, 9}, {3, 5, 5}},
      {{19, 4}, {5, 3}, 10, -3.0, {4, 19}, {3, 5}},
  };
  for (const auto &f : failures) {
    V32 b = f.breaks, g = f.guess;
    const double total = seamLoss(b.data(), static_cast<int32_t>(b.size()), g.data(),
                                  static_cast<int32_t>(g.size()), f.last_base);
    EXPECT_TRUE(same_bits(total, f.total)) << total;
    EXPECT_EQ(b, f.sorted_breaks);
    EXPECT_EQ(g, f.sorted_guess);
  }
}

TEST(SeamLoss, EmptyListsGivePositiveZero) {
  // last_base is compared with positions only, so with no positions even 0 or INT32_MIN is
  // accepted and the status is 0.
  for (const int32_t last_base : {10, 1, 0, -1, INT32_MIN, INT32_MAX}) {
    V32 b{5}, g{5};
    // Comparing bits tells +0.0 from -0.0, which compare equal as doubles. Negating a status of 0
    // would give -0.0, so this also checks that success takes the summing branch.
    EXPECT_EQ(bits(seamLoss(b.data(), 0, g.data(), 0, last_base)), 0u) << last_base;
    EXPECT_EQ(bits(seamLoss(nullptr, 0, nullptr, 0, last_base)), 0u) << last_base;
  }
}

TEST(ErrorDetails, EmptyListsMayComeWithNullPointers) {
  EXPECT_EQ(errorDetails(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         0, nullptr, 10),
            0);
  // Guesses without breaks: the matching loop is not entered, so each flag keeps the 1.0 set while
  // the guesses were tested, and the null per-break arrays are not touched. The guesses are still
  // sorted.
  int32_t g[] = {7, 2};
  double gu[] = {-1, -1};
  EXPECT_EQ(errorDetails(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, g, 2,
                         gu, 10),
            0);
  EXPECT_EQ(gu[0], 1.0);
  EXPECT_EQ(gu[1], 1.0);
  EXPECT_EQ(g[0], 2);
}

// A negative count is an empty list: nothing of that list or of its outputs is
// read or written, and the other list is scored as usual.
TEST(NegativeCounts, AreEmptyListsAndTouchNothing) {
  // INT32_MIN is included because it has no positive 32-bit counterpart, and because any negative
  // count converted to size_t would become an enormous length for qsort or malloc.
  for (const int32_t negative : {-1, -2, INT32_MIN}) {
    // Both negative: status 0, every array exactly as it was.
    V32 b = harness::with_tail({7, 3}), g = harness::with_tail({8, 0});
    V32 left(5, harness::kIntSentinel), right(5, harness::kIntSentinel);
    VD fp(5, harness::double_sentinel()), fn(fp), im(fp), gu(fp);
    // Snapshots of both arrays, tail included. The guesses hold a 0, which is out of range: had
    // the list been read, the status would be 1 instead of 0.
    const V32 b0 = b, g0 = g;
    EXPECT_EQ(errorDetails(b.data(), negative, left.data(), right.data(), fp.data(),
                           fn.data(), im.data(), g.data(), negative, gu.data(), 10),
              0);
    EXPECT_EQ(b, b0);
    EXPECT_EQ(g, g0);
    for (const auto &v : {left, right}) EXPECT_EQ(v, V32(5, harness::kIntSentinel));
    for (const auto &v : {fp, fn, im, gu})
      for (double d : v) EXPECT_TRUE(same_bits(d, harness::double_sentinel()));
    // seamLoss clamps the counts itself before sizing its scratch arrays, so it needs its own
    // check beside errorDetails.
    EXPECT_EQ(bits(seamLoss(b.data(), negative, g.data(), negative, 10)), 0u);
    EXPECT_EQ(b, b0);
    EXPECT_EQ(g, g0);
    EXPECT_EQ(bits(seamLoss(nullptr, negative, nullptr, negative, 10)), 0u);

    // Negative breaks count, valid guesses: every guess is in no region.
    V32 g2{7, 2, 99};
    // The 99 sits past the count of 2 and is out of range for last_base 10, so reading one element
    // too many would turn the status into 1.
    VD gu2(3, harness::double_sentinel());
    EXPECT_EQ(errorDetails(b.data(), negative, left.data(), right.data(), fp.data(),
                           fn.data(), im.data(), g2.data(), 2, gu2.data(), 10),
              0);
    EXPECT_EQ(g2, (V32{2, 7, 99}));
    EXPECT_EQ(gu2[0], 1.0);
    EXPECT_EQ(gu2[1], 1.0);
    EXPECT_TRUE(same_bits(gu2[2], harness::double_sentinel()));
    EXPECT_EQ(b, b0);
    EXPECT_EQ(left, V32(5, harness::kIntSentinel));
    // Puts the unsorted order back, so that seamLoss has sorting of its own to do. Two guesses in
    // no region then add up to 2.0.
    g2 = {7, 2, 99};
    EXPECT_TRUE(same_bits(seamLoss(b.data(), negative, g2.data(), 2, 10), 2.0));

    // Negative guess count, valid breaks: breaks without guesses.
    V32 b3{7, 3, -4};
    V32 l3(3, harness::kIntSentinel), r3(l3);
    VD fp3(3, harness::double_sentinel()), fn3(fp3), im3(fp3);
    EXPECT_EQ(errorDetails(b3.data(), 2, l3.data(), r3.data(), fp3.data(), fn3.data(),
                           im3.data(), g.data(), negative, gu.data(), 10),
              0);
    EXPECT_EQ(b3, (V32{3, 7, -4}));
    // Breaks 3 and 7 meet at (3 + 7) / 2 = 5, giving regions 1..5 and 6..9; the third element,
    // past the count, keeps its sentinel.
    EXPECT_EQ(l3, (V32{1, 6, harness::kIntSentinel}));
    EXPECT_EQ(r3, (V32{5, 9, harness::kIntSentinel}));
    EXPECT_EQ(fn3[0], 1.0);
    EXPECT_EQ(fn3[1], 1.0);
    EXPECT_TRUE(same_bits(fn3[2], harness::double_sentinel()));
    EXPECT_EQ(g, g0);
    for (double d : gu) EXPECT_TRUE(same_bits(d, harness::double_sentinel()));
    b3 = {7, 3, -4};
    // Two breaks without a guess count 1.0 each as false negatives.
    EXPECT_TRUE(same_bits(seamLoss(b3.data(), 2, g.data(), negative, 10), 2.0));
    EXPECT_EQ(g, g0);
  }
}

TEST(CompareBases, ExactDifferenceOrClampedSign) {
  struct Pair {
    int32_t first, second, result;
  };
  // Rows sit on both sides of the clamping limits: kMax against 0 is exactly INT32_MAX, while 0
  // against INT32_MIN is 2^31, one too many, and is clamped to INT32_MAX. A plain 32-bit
  // subtraction would overflow there and could report the wrong sign, which would break the sort
  // order.
  const Pair pairs[] = {
      {3, 7, -4},
      {7, 3, 4},
      {5, 5, 0},
      {1, kMax, 1 - kMax},
      {kMax, 1, kMax - 1},
      {kMax, 0, kMax},
      {-1, kMax, INT32_MIN},  // exactly representable
      {INT32_MIN, 0, INT32_MIN},
      {INT32_MIN, 1, INT32_MIN},  // -2^31 - 1: clamped
      {1, INT32_MIN, kMax},
      {0, INT32_MIN, kMax},
      {kMax, -1, kMax},
      {kMax, INT32_MIN, kMax},
      {INT32_MIN, kMax, INT32_MIN},
      {INT32_MIN, INT32_MIN, 0},
      {kMax, kMax, 0},
  };
  for (const auto &p : pairs) {
    const int32_t a = p.first, b = p.second;
    EXPECT_EQ(compare_bases(&a, &b), p.result) << a << " vs " << b;
    // The comparator must leave its operands as they were, since qsort hands it pointers to array
    // elements.
    EXPECT_EQ(a, p.first);
    EXPECT_EQ(b, p.second);
  }
}

TEST(CompareBases, ReadsOnlyTheTwoPositions) {
  // Neighbours of each position hold values that would change the result if
  // more than four bytes were read.
  const int32_t pair[4] = {-1, 3, 7, -1};
  // Read as 64-bit integers on a little-endian machine, the 7 after the 3 and the -1 after the 7
  // would become the high halves, making the first value the larger one and turning the result
  // positive.
  EXPECT_EQ(compare_bases(&pair[1], &pair[2]), -4);
  EXPECT_EQ(compare_bases(&pair[2], &pair[1]), 4);
}

}  // namespace
