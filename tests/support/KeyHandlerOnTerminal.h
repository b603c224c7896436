#ifndef TOLVANE_TESTS_KEYHANDLERONTERMINAL_H
#define TOLVANE_TESTS_KEYHANDLERONTERMINAL_H

#include <gtest/gtest.h>

#include <string>

#include "FakeTerminal.h"
#include "Orvo.h"
#include "OvKeyHandler.h"

/// A key handler reading a terminal of the test's own, installed as the
/// library's key handler for code that takes Orvo::getKeyHandler(). The
/// fixture installs it in SetUp and takes it out in TearDown, so that what
/// the test body made is gone first; members declared after it (a robot)
/// are destroyed before the handler.
///
///   void SetUp() override { ASSERT_NO_FATAL_FAILURE(myKeyboard.install()); }
///   void TearDown() override { myKeyboard.uninstall(); }
///   ...
///   myKeyboard.press(repeatKeys("\x1b[A", 3));    // three up arrows
class KeyHandlerOnTerminal
{
public:
  void install()
  {
    ASSERT_TRUE(terminal.isOpen());
    ASSERT_EQ(Orvo::getKeyHandler(), nullptr);
    Orvo::setKeyHandler(&keys);
  }
  void uninstall() { Orvo::setKeyHandler(nullptr); }

  /// Types the keys one at a time (an arrow's escape sequence is three
  /// bytes) and lets the handler run their functors after each, as the
  /// robot's "Key Handler" task does before the actions fire. Keys typed
  /// together would be lost behind an escape sequence.
  void press(const std::string &typed)
  {
    for (size_t at = 0; at < typed.size();)
    {
      const size_t length = (typed[at] == '\x1b') ? 3 : 1;
      ASSERT_TRUE(terminal.type(typed.substr(at, length)));
      keys.checkKeys();
      at += length;
    }
  }

  FakeTerminal terminal;
  OvKeyHandler keys{false, false, terminal.stream()};
};

/// The key (a character or an escape sequence) count times over.
inline std::string repeatKeys(const std::string &key, int count)
{
  std::string typed;
  for (int i = 0; i < count; ++i)
    typed += key;
  return typed;
}

#endif // TOLVANE_TESTS_KEYHANDLERONTERMINAL_H
