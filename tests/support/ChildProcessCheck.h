#ifndef TOLVANE_TESTS_CHILDPROCESSCHECK_H
#define TOLVANE_TESTS_CHILDPROCESSCHECK_H

// Checks that run in a forked child, for tests that change what belongs to
// the whole process (its open-file limits, its environment made for the
// first time) and must not disturb the other tests of the executable.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

/// Runs the check in a child process; the check returns its failures, one
/// line each, and the test fails with them when there are any.
inline void expectInChild(const std::function<std::string()> &check)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::string failures = check();
        std::fprintf(stderr, "%s", failures.c_str());
        std::fflush(stderr);
        std::_Exit(failures.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

/// Inside such a check: notes the condition with its line when it fails.
#define CHILD_CHECK(failures, cond)                                                                \
  do                                                                                               \
  {                                                                                                \
    if (!(cond))                                                                                   \
      failures += std::string("failed: ") + #cond + " (line " + std::to_string(__LINE__) + ")\n"; \
  } while (false)

/// Sets the process's soft and hard open-file limits; false when refused.
inline bool setFileLimits(long soft, long hard)
{
  struct rlimit limit;
  limit.rlim_cur = static_cast<rlim_t>(soft);
  limit.rlim_max = static_cast<rlim_t>(hard);
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

#endif // TOLVANE_TESTS_CHILDPROCESSCHECK_H
