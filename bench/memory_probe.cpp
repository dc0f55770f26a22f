// Heap use of seamLoss and errorDetails, counted by a malloc interposer in
// this program (glibc: the process's malloc is ours, and glibc's own qsort
// calls it too), and peak resident growth of one large call, each measured
// in a child process of its own so that no earlier allocation blurs it.
//
// Prints markdown tables. Flags: --smoke (small sizes, few calls, for CI),
// --peak-n=N (size of the peak-resident call, default 10^7),
// --calls=C (calls of the leak run, default 10^6).
#include "seamloss.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);
}

namespace {

// What was asked of the heap while counting is on. Plain globals: the probe
// runs one thread, and the interposer must not allocate.
struct Tally {
  bool on = false;
  uint64_t allocs = 0, frees = 0, bytes = 0;
  size_t sizes[16] = {};
  void start() { *this = Tally(); on = true; }
  void note(size_t n) {
    if (allocs < 16) sizes[allocs] = n;
    ++allocs;
    bytes += n;
  }
};
Tally tally;

}  // namespace

extern "C" {
void *malloc(size_t n) {
  void *p = __libc_malloc(n);
  if (tally.on && p) tally.note(n);
  return p;
}
void *calloc(size_t count, size_t size) {
  void *p = __libc_calloc(count, size);
  if (tally.on && p) tally.note(count * size);
  return p;
}
void *realloc(void *old, size_t n) {
  void *p = __libc_realloc(old, n);
  if (tally.on) {
    if (old) ++tally.frees;
    if (p) tally.note(n);
  }
  return p;
}
void *memalign(size_t align, size_t n) {
  void *p = __libc_memalign(align, n);
  if (tally.on && p) tally.note(n);
  return p;
}
void *aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
int posix_memalign(void **out, size_t align, size_t n) {
  *out = memalign(align, n);
  return *out ? 0 : 12;  // ENOMEM
}
void free(void *p) {
  if (tally.on && p) ++tally.frees;
  __libc_free(p);
}
}

namespace {

struct Lists {
  std::vector<int32_t> breaks, guess;
  int32_t last_base;
};

Lists make_lists(int64_t nb, int64_t ng, uint64_t seed) {
  std::mt19937_64 rng(seed);
  Lists l;
  const int64_t n = std::max(nb, ng);
  // Gaps of 1 to 19: distinct positions below 19n + 1 < last_base.
  l.last_base = static_cast<int32_t>(20 * n + 100);
  for (auto [count, out] : {std::make_pair(nb, &l.breaks), std::make_pair(ng, &l.guess)}) {
    out->resize(static_cast<size_t>(count));
    std::uniform_int_distribution<int32_t> gap(1, 19);
    int32_t at = 0;
    for (auto &p : *out) p = static_cast<int32_t>(at += gap(rng));
    std::shuffle(out->begin(), out->end(), rng);
  }
  return l;
}

long status_kb(const char *field) {
  FILE *f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  const size_t len = strlen(field);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, field, len) == 0 && line[len] == ':') kb = atol(line + len + 1);
  fclose(f);
  return kb;
}

// Heap bytes in use according to the allocator itself (arena + mmapped).
long long heap_in_use() {
  struct mallinfo2 m = mallinfo2();
  return static_cast<long long>(m.uordblks + m.hblkhd);
}

enum What { kFloor, kErrorDetails, kSeamLoss };
const char *what_name[] = {"qsort floor", "errorDetails", "seamLoss"};

// One counted call on fresh copies; errorDetails's outputs are the caller's,
// made before counting starts.
Tally counted_call(What what, const Lists &l) {
  std::vector<int32_t> b = l.breaks, g = l.guess;
  const size_t nb = b.size(), ng = g.size();
  std::vector<int32_t> left(nb), right(nb);
  std::vector<double> fp(nb), fn(nb), imp(nb), gu(ng);
  tally.start();
  if (what == kFloor) {
    qsort(b.data(), nb, sizeof(int32_t), compare_bases);
    qsort(g.data(), ng, sizeof(int32_t), compare_bases);
  } else if (what == kErrorDetails) {
    if (errorDetails(b.data(), int32_t(nb), left.data(), right.data(), fp.data(), fn.data(),
                     imp.data(), g.data(), int32_t(ng), gu.data(), l.last_base) != 0)
      abort();
  } else if (seamLoss(b.data(), int32_t(nb), g.data(), int32_t(ng), l.last_base) < 0) {
    abort();
  }
  Tally t = tally;
  tally.on = false;
  return t;
}

void heap_table(const std::vector<std::pair<int64_t, int64_t>> &sizes) {
  printf("| nb | ng | function | mallocs | frees | bytes asked | minus floor | 32 nb + 8 ng | sizes asked |\n");
  printf("|---:|---:|---|---:|---:|---:|---:|---:|---|\n");
  for (auto [nb, ng] : sizes) {
    Lists l = make_lists(nb, ng, 42 + nb + ng);
    const Tally floor = counted_call(kFloor, l);
    for (What what : {kFloor, kErrorDetails, kSeamLoss}) {
      const Tally t = what == kFloor ? floor : counted_call(what, l);
      std::string list;
      for (uint64_t a = 0; a < std::min<uint64_t>(t.allocs, 16); ++a)
        list += (a ? ", " : "") + std::to_string(t.sizes[a]);
      printf("| %" PRId64 " | %" PRId64 " | %s | %" PRIu64 " | %" PRIu64 " | %" PRIu64
             " | %lld | %lld | %s |\n",
             nb, ng, what_name[what], t.allocs, t.frees, t.bytes,
             static_cast<long long>(t.bytes) - static_cast<long long>(floor.bytes),
             what == kSeamLoss ? 32LL * nb + 8LL * ng : 0LL, list.c_str());
    }
  }
}

// In a child: peak resident growth of one call over the state just before it
// (inputs made and touched, outputs of errorDetails made and touched).
long peak_growth_kb(What what, int64_t n) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Lists l = make_lists(n, n, 7);
    std::vector<int32_t> left(n), right(n);
    std::vector<double> fp(n), fn(n), imp(n), gu(n);
    long growth = -1;
    // Writing 5 to clear_refs resets the peak to the current resident size.
    FILE *clear = fopen("/proc/self/clear_refs", "w");
    if (clear && fputs("5", clear) >= 0 && fclose(clear) == 0) {
      const long before = status_kb("VmRSS");
      if (what == kFloor) {
        qsort(l.breaks.data(), n, sizeof(int32_t), compare_bases);
        qsort(l.guess.data(), n, sizeof(int32_t), compare_bases);
      } else if (what == kErrorDetails) {
        errorDetails(l.breaks.data(), int32_t(n), left.data(), right.data(), fp.data(), fn.data(),
                     imp.data(), l.guess.data(), int32_t(n), gu.data(), l.last_base);
      } else {
        seamLoss(l.breaks.data(), int32_t(n), l.guess.data(), int32_t(n), l.last_base);
      }
      growth = status_kb("VmHWM") - before;
    }
    if (write(fds[1], &growth, sizeof growth) != sizeof growth) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  long growth = -1;
  if (read(fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  close(fds[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  return growth;
}

// Many calls, one in ten of them failing a test (a duplicate break), on
// fresh copies each time: what the heap and the process hold afterwards.
void leak_run(int64_t calls, int64_t n) {
  Lists l = make_lists(n, n, 99);
  Lists bad = l;
  bad.breaks[n - 1] = bad.breaks[0];
  std::vector<int32_t> b(n), g(n);
  double sink = 0;
  auto one = [&](const Lists &src) {
    std::memcpy(b.data(), src.breaks.data(), n * sizeof(int32_t));
    std::memcpy(g.data(), src.guess.data(), n * sizeof(int32_t));
    sink += seamLoss(b.data(), int32_t(n), g.data(), int32_t(n), src.last_base);
  };
  for (int w = 0; w < 1000; ++w) one(w % 10 == 9 ? bad : l);  // warm the allocator
  // Anonymous resident memory (what a leak grows), read before the heap
  // figure since reading it opens a file, which allocates.
  const long rss0 = status_kb("RssAnon");
  const long long heap0 = heap_in_use();
  tally.start();
  for (int64_t c = 0; c < calls; ++c) one(c % 10 == 9 ? bad : l);
  tally.on = false;
  const long long heap1 = heap_in_use();
  const long rss1 = status_kb("RssAnon");
  printf("| %" PRId64 " | %" PRId64 " (1 in 10 failing) | %" PRIu64 " | %" PRIu64
         " | %" PRId64 " | %lld | %ld |\n",
         n, calls, tally.allocs, tally.frees,
         static_cast<int64_t>(tally.allocs) - static_cast<int64_t>(tally.frees), heap1 - heap0,
         rss1 - rss0);
  if (sink == 12345.678) puts("");  // keeps the calls observable
}

}  // namespace

int main(int argc, char **argv) {
  int64_t peak_n = 10000000, calls = 1000000;
  bool smoke = false;
  for (int a = 1; a < argc; ++a) {
    std::string arg = argv[a];
    if (arg == "--smoke") smoke = true;
    else if (arg.rfind("--peak-n=", 0) == 0) peak_n = atoll(arg.c_str() + 9);
    else if (arg.rfind("--calls=", 0) == 0) calls = atoll(arg.c_str() + 8);
    else { fprintf(stderr, "unknown argument %s\n", argv[a]); return 2; }
  }
  if (smoke) { peak_n = 100000; calls = 10000; }

  printf("### Heap requests of one call (malloc interposer)\n\n");
  heap_table(smoke ? std::vector<std::pair<int64_t, int64_t>>{{10, 10}, {1000, 1000}}
                   : std::vector<std::pair<int64_t, int64_t>>{
                         {10, 10}, {1000, 1000}, {100000, 100000}, {10, 100000}, {peak_n, peak_n}});

  printf("\n### Peak resident growth of one call, n = %" PRId64 " breaks and guesses (own process)\n\n", peak_n);
  printf("| function | peak RSS growth (kB) | 32 nb + 8 ng (kB) |\n|---|---:|---:|\n");
  for (What what : {kFloor, kErrorDetails, kSeamLoss})
    printf("| %s | %ld | %lld |\n", what_name[what], peak_growth_kb(what, peak_n),
           what == kSeamLoss ? 40LL * peak_n / 1024 : 0LL);

  printf("\n### Many seamLoss calls: what is left behind\n\n");
  printf("| n | calls | mallocs | frees | mallocs - frees | heap in use after - before (bytes) | anonymous RSS after - before (kB) |\n");
  printf("|---:|---|---:|---:|---:|---:|---:|\n");
  leak_run(calls, 10);
  leak_run(smoke ? 100 : 2000, 10000);
  return 0;
}
