/*
 * total_error.c: score a guessed segmentation with the seamLoss C API.
 *
 * Build against an installed seamLoss:
 *   cc -std=c99 -Wall -Wextra total_error.c $(pkg-config --cflags --libs seamLoss)
 */
#include <inttypes.h>
#include <stdio.h>

#include <seamloss.h>

int main(void) {
  /* The true breaks and the guesses, in any order; valid positions run from
   * 1 to last_base - 1. Both lists are sorted where they lie. */
  int32_t breaks[] = {30, 10};
  int32_t guess[] = {33, 15, 12};
  const int32_t last_base = 40;
  enum { NBREAKS = 2, NGUESS = 3 };

  /* Every component, per break and per guess. */
  int32_t left[NBREAKS], right[NBREAKS];
  double false_positive[NBREAKS], false_negative[NBREAKS], imprecision[NBREAKS];
  double guess_unidentified[NGUESS];
  int status = errorDetails(breaks, NBREAKS, left, right, false_positive,
                            false_negative, imprecision, guess, NGUESS,
                            guess_unidentified, last_base);
  if (status != SEAMLOSS_OK) {
    fprintf(stderr, "errorDetails: status %d\n", status);
    return 1;
  }
  for (int k = 0; k < NBREAKS; ++k)
    printf("break %" PRId32 ": bases %" PRId32 "..%" PRId32
           ", false positive %g, false negative %g, imprecision %.17g\n",
           breaks[k], left[k], right[k], false_positive[k], false_negative[k],
           imprecision[k]);
  for (int i = 0; i < NGUESS; ++i)
    printf("guess %" PRId32 ": unidentified %g\n", guess[i], guess_unidentified[i]);

  /* Their sum, or minus the status code of the first failed test. */
  double total = seamLoss(breaks, NBREAKS, guess, NGUESS, last_base);
  if (total < 0) {
    fprintf(stderr, "seamLoss: %g\n", total);
    return 1;
  }
  printf("total error %.17g\n", total);
  return 0;
}
