#ifndef TOLVANE_TESTS_WAITFOR_H
#define TOLVANE_TESTS_WAITFOR_H

#include <chrono>
#include <functional>
#include <thread>

/// Polls the condition until it holds or the deadline passes; whether it held.
inline bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
{
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return true;
}

#endif
