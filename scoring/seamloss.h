/*
 * seamloss.h: the public interface of the seamLoss scoring library.
 *
 * Scores a guessed segmentation of a sequence of bases against the true one.
 * Every true break owns a region of bases reaching halfway to its
 * neighbouring breaks; each guess is matched to the break whose region holds
 * it. The error splits into per-break false positives, false negatives and
 * imprecision, and per-guess "in no region" flags; their sum is the total.
 *
 * Plain C interface over caller-owned arrays: usable as it is from C and C++.
 * No state, no allocation in errorDetails, no output of any kind; every
 * function is reentrant. Two calls running at the same time must not share an
 * array, since both position lists are sorted where they lie.
 *
 * Positions are 32-bit signed integers; with last_base the index of the last
 * base of the sequence, a position is valid from 1 to last_base - 1.
 *
 * Choices made where the contract leaves room (each one tested):
 *  - Counts below 0 are taken as 0: a list with a negative count is empty,
 *    and no element of it or of its output arrays is read or written.
 *  - Regions of breaks near 2^31 - 1: the sum of two neighbouring breaks is
 *    formed in 64 bits, so right[k] is floor((breaks[k] + breaks[k+1]) / 2)
 *    of the true sum for every pair of 32-bit positions.
 *  - compare_bases never overflows: it returns the exact difference of the
 *    two positions when that fits in 32 bits, and otherwise INT32_MAX or
 *    INT32_MIN, which carry the right sign.
 *  - seamLoss returns SEAMLOSS_OUT_OF_MEMORY (-5.0), a negative value that no
 *    status code uses, when it cannot obtain its scratch memory. It has then
 *    given back whatever it did obtain and has not called errorDetails, so
 *    the position arrays are left as they were. A request for 0 bytes that
 *    malloc answers with a null pointer is not a failure.
 */
#ifndef SEAMLOSS_H
#define SEAMLOSS_H

#include <stdint.h>

#if defined(_WIN32)
#define SEAMLOSS_API __declspec(dllexport)
#elif defined(__GNUC__)
/* The library is compiled with hidden visibility; this marks the public API. */
#define SEAMLOSS_API __attribute__((visibility("default")))
#else
#define SEAMLOSS_API
#endif

/* Status codes of errorDetails: the first test that failed. */
#define SEAMLOSS_OK 0
#define SEAMLOSS_GUESS_OUT_OF_RANGE 1
#define SEAMLOSS_DUPLICATE_GUESS 2
#define SEAMLOSS_BREAK_OUT_OF_RANGE 3
#define SEAMLOSS_DUPLICATE_BREAK 4

/* seamLoss's result when its scratch memory cannot be obtained. */
#define SEAMLOSS_OUT_OF_MEMORY (-5.0)

#ifdef __cplusplus
extern "C" {
#endif

/*
 * qsort comparator over two int32_t positions: negative, zero or positive as
 * the first is lower than, equal to or higher than the second. The result is
 * exactly first - second whenever that difference fits in 32 bits (as it
 * does for any two valid positions), else INT32_MAX or INT32_MIN.
 */
SEAMLOSS_API int compare_bases(const void *first, const void *second);

/*
 * Sorts breaks[0..nbreaks) and guess[0..nguess) ascending in place, tests
 * them (guesses first, each list in ascending order, range before
 * duplicate), lays out the region left[k]..right[k] of every break and
 * writes every component. Element k of each per-break array belongs to the
 * k-th smallest break, element i of guess_unidentified to the i-th smallest
 * guess. The six output arrays must be distinct from each other and from
 * the two position arrays. Elements beyond a count are never touched.
 *
 * Returns SEAMLOSS_OK, or the status code of the first failed test; a failed
 * test leaves both lists sorted and only these outputs written:
 *  1 or 2 at guess i: guess_unidentified[0..i) = 1.0;
 *  3 or 4 at break m: every guess_unidentified = 1.0, and for breaks below m
 *  left, right, false_positive = 0, false_negative = 1, imprecision = 0.
 */
SEAMLOSS_API int errorDetails(int32_t *breaks, int32_t nbreaks, int32_t *left,
                              int32_t *right, double *false_positive,
                              double *false_negative, double *imprecision,
                              int32_t *guess, int32_t nguess,
                              double *guess_unidentified, int32_t last_base);

/*
 * The total error: per break (false_positive + false_negative) + imprecision
 * added to +0.0 in ascending break order, then every guess_unidentified in
 * ascending guess order, one IEEE double addition at a time. Returns 0 or
 * more on success, minus the status code of errorDetails (-1.0 to -4.0) on a
 * failed test, or SEAMLOSS_OUT_OF_MEMORY. Sorts both lists like errorDetails.
 * Uses 32 bytes of heap scratch per break and 8 per guess for one call.
 */
SEAMLOSS_API double seamLoss(int32_t *breaks, int32_t nbreaks, int32_t *guess,
                             int32_t nguess, int32_t last_base);

#ifdef __cplusplus
}
#endif

#endif /* SEAMLOSS_H */
