// Guards for the bit-exact results: every score is one IEEE double division
// and the total a fixed sequence of IEEE double additions. Builds that would
// reassociate, contract or widen them are refused rather than left to give
// totals that differ in the last bit.
#ifndef SEAMLOSS_EXACT_ARITHMETIC_H
#define SEAMLOSS_EXACT_ARITHMETIC_H

#include <cfloat>

#if defined(__FAST_MATH__)
#error "seamLoss must not be compiled with -ffast-math: totals must be exact"
#endif
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "seamLoss needs double arithmetic without wider intermediates"
#endif

#endif
