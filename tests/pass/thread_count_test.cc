// A process held to some processors (taskset) uses that many threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "pass/stretch_pass.h"
#include "pass/thread_count.h"

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace torv {
namespace {

#if defined(__linux__)
TEST(ThreadCount, FollowsTheAffinityMask) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &all)) cpus.push_back(c);
  }
  // The count has to come from the mask, so this also holds when the whole test runs under
  // taskset.
  EXPECT_EQ(usable_processors(), cpus.size());
  // A thread of its own, so the test's other threads keep their processors.
  for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{9}}) {
    if (n > cpus.size()) continue;
    std::thread([&] {
      cpu_set_t some;
      CPU_ZERO(&some);
      // Picked from the processors already allowed, whose numbers may have gaps: with 4 and 6
      // allowed, n = 2 sets those two, not 0 and 1.
      for (std::size_t i = 0; i < n; ++i) CPU_SET(cpus[i], &some);
      ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
      EXPECT_EQ(usable_processors(), n);
      // Threads stop at 8 while the processor count does not: n = 9 expects 9 processors but 8
      // threads.
      EXPECT_EQ(default_thread_count(), std::min<std::size_t>(n, 8));
    }).join();
  }
}
#elif defined(_WIN32)
TEST(ThreadCount, FollowsTheAffinityMask) {
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  std::vector<DWORD_PTR> bits;
  // Shifting the top bit out leaves 0, which ends the loop once each bit was tried.
  for (DWORD_PTR b = 1; b != 0; b <<= 1) {
    if (process & b) bits.push_back(b);
  }
  EXPECT_EQ(usable_processors(), bits.size());
  DWORD_PTR some = 0;
  for (std::size_t n = 1; n <= std::min<std::size_t>(bits.size(), 2); ++n) {
    some |= bits[n - 1];
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), some));
    EXPECT_EQ(usable_processors(), n);
    EXPECT_EQ(default_thread_count(), n);
  }
  // The mask holds for the whole process, so it is put back for tests that run after this one.
  SetProcessAffinityMask(GetCurrentProcess(), process);
}
#endif

TEST(ThreadCount, AtLeastOne) { EXPECT_GE(default_thread_count(), 1u); }

}  // namespace
}  // namespace torv
