/*
 * Types bytes into a fake terminal and checks which key codes and functor calls the key handler
 * makes of them. Input passes from the terminal's stream through readKey(), which decodes one key
 * or returns -1, and checkKeys() runs the functor bound to each key. The handler also changes the
 * terminal's mode: it reads only while it holds the terminal, and must give it back on restore(),
 * on library exit and on destruction. Functors are bound by pointer and are declared in the test
 * that uses them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallbackFunctor.h"
#include "FakeTerminal.h"
#include "LogCapture.h"
#include "Orvo.h"
#include "OvKeyHandler.h"

namespace
{

// Every key the handler decodes from the input, until none is waiting.
std::vector<int> readAllKeys(OvKeyHandler &keys)
{
  std::vector<int> codes;
  // The value -1 means that no key came of the input. An escape followed by an unknown byte gives
  // it too, so the list would end there even with more bytes waiting.
  for (int key = keys.readKey(); key != -1; key = keys.readKey())
    codes.push_back(key);
  return codes;
}

// One row of the decoding table: the bytes as a terminal would send them and the codes expected in
// order. The text in what labels a failure.
struct KeyCase
{
  const char *what;
  std::string bytes;
  std::vector<int> codes;
};

class KeyHandlerDecodeTest : public ::testing::TestWithParam<KeyCase>
{
};

} // namespace

TEST_P(KeyHandlerDecodeTest, BytesTypedGiveTheKeyCodesInOrder)
{
  const KeyCase &keyCase = GetParam();
  FakeTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  OvKeyHandler keys(false, false, terminal.stream());
  ASSERT_TRUE(terminal.type(keyCase.bytes));
  EXPECT_EQ(readAllKeys(keys), keyCase.codes) << keyCase.what;
  // Checks that the decoder has used up the bytes as well, since a leftover would turn up as a
  // false key on the next read.
  EXPECT_EQ(terminal.waiting(), 0) << keyCase.what;
}

// Bytes that directly follow a bracket sequence can be taken along with it. In the last case A, q,
// r and s are used up, giving one arrow, while the fifth byte, t, is put back and then reads as a
// plain key, followed by u. A following escape is not lost this way: two arrows typed together
// give two codes.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyHandlerDecodeTest,
    ::testing::Values(
        KeyCase{"plain characters keep their byte", "zZq", {'z', 'Z', 'q'}},
        KeyCase{"space, tab, enter, backspace", " \t\n\x7f\x08",
                {OvKeyHandler::KEY_SPACE, OvKeyHandler::KEY_TAB, OvKeyHandler::KEY_ENTER,
                 OvKeyHandler::KEY_BACKSPACE, OvKeyHandler::KEY_BACKSPACE}},
        KeyCase{"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D",
                {OvKeyHandler::KEY_UP, OvKeyHandler::KEY_DOWN, OvKeyHandler::KEY_RIGHT,
                 OvKeyHandler::KEY_LEFT}},
        KeyCase{"two arrows typed together", "\x1b[A\x1b[B",
                {OvKeyHandler::KEY_UP, OvKeyHandler::KEY_DOWN}},
        KeyCase{"F5", "\x1b[15~", {OvKeyHandler::KEY_F5}},
        KeyCase{"F8 then F9", "\x1b[19~\x1b[20~", {OvKeyHandler::KEY_F8, OvKeyHandler::KEY_F9}},
        KeyCase{"F12", "\x1b[24~", {OvKeyHandler::KEY_F12}},
        KeyCase{"insert", "\x1b[2~", {OvKeyHandler::KEY_INSERT}},
        KeyCase{"delete", "\x1b[3~", {OvKeyHandler::KEY_DELETE}},
        KeyCase{"page up and down", "\x1b[5~\x1b[6~",
                {OvKeyHandler::KEY_PAGEUP, OvKeyHandler::KEY_PAGEDOWN}},
        KeyCase{"F1 to F4, home, end", "\x1bOP\x1bOQ\x1bOR\x1bOS\x1bOH\x1bOF",
                {OvKeyHandler::KEY_F1, OvKeyHandler::KEY_F2, OvKeyHandler::KEY_F3,
                 OvKeyHandler::KEY_F4, OvKeyHandler::KEY_HOME, OvKeyHandler::KEY_END}},
        KeyCase{"escape O with another letter gives the letter", "\x1bOA", {'A'}},
        KeyCase{"escape alone", "\x1b", {OvKeyHandler::KEY_ESCAPE}},
        KeyCase{"arrow with a key right behind it loses the key", "\x1b[Aq",
                {OvKeyHandler::KEY_UP}},
        KeyCase{"the fifth byte behind the bracket goes back", "\x1b[Aqrstu",
                {OvKeyHandler::KEY_UP, 't', 'u'}}));

TEST(KeyHandlerTest, EscapeWithAnUnknownByteGivesNothingAndConsumesBoth)
{
  FakeTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  OvKeyHandler keys(false, false, terminal.stream());
  ASSERT_TRUE(terminal.type("\x1bx"));
  // Here -1 does not mean that the input was empty: both bytes were read and dropped. The second
  // call returns -1 because nothing is left.
  EXPECT_EQ(keys.readKey(), -1);
  EXPECT_EQ(terminal.waiting(), 0);
  EXPECT_EQ(keys.readKey(), -1);
  // The input still works after it.
  ASSERT_TRUE(terminal.type("a"));
  EXPECT_EQ(keys.readKey(), 'a');
}

TEST(KeyHandlerTest, CheckKeysRunsTheBoundFunctorsInTheOrderTyped)
{
  FakeTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  OvKeyHandler keys(false, false, terminal.stream());
  std::vector<std::string> calls;
  CallbackFunctor up([&] { calls.push_back("up"); });
  CallbackFunctor down([&] { calls.push_back("down"); });
  CallbackFunctor space([&] { calls.push_back("space"); });
  ASSERT_TRUE(keys.bindKey(OvKeyHandler::KEY_UP, &up));
  ASSERT_TRUE(keys.bindKey(OvKeyHandler::KEY_DOWN, &down));
  // The space bar is bound by its named code, since the handler reports the byte for a space as
  // KEY_SPACE and not as the character.
  ASSERT_TRUE(keys.bindKey(OvKeyHandler::KEY_SPACE, &space));

  // 'q' is not bound and is dropped; the arrows typed together come in order.
  ASSERT_TRUE(terminal.type("q \x1b[A\x1b[B\x1b[A"));
  keys.checkKeys();
  EXPECT_EQ(calls, (std::vector<std::string>{"space", "up", "down", "up"}));
  EXPECT_EQ(terminal.waiting(), 0);

  calls.clear();
  // The first pass used up all the input, so a second one has nothing to run.
  keys.checkKeys();
  EXPECT_TRUE(calls.empty());
}

TEST(KeyHandlerTest, NulByteEndsTheCurrentPass)
{
  FakeTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  OvKeyHandler keys(false, false, terminal.stream());
  int presses = 0;
  CallbackFunctor a([&] { ++presses; });
  ASSERT_TRUE(keys.bindKey('a', &a));
  // The length is given because a string built from the literal alone would end at the zero byte.
  // The first pass runs the functor once and stops at that byte, which is then used up, so the
  // second pass starts with the last character.
  ASSERT_TRUE(terminal.type(std::string("a\0a", 3)));
  keys.checkKeys();
  EXPECT_EQ(presses, 1);
  keys.checkKeys();
  EXPECT_EQ(presses, 2);
}

TEST(KeyHandlerTest, BindingAKeyTwiceIsRefusedAndKeepsTheFirstBinding)
{
  FakeTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  OvKeyHandler keys(false, false, terminal.stream());
  int first = 0;
  int second = 0;
  CallbackFunctor firstFunctor([&] { ++first; });
  CallbackFunctor secondFunctor([&] { ++second; });
  LogCapture log(OvLog::Normal);
  ASSERT_TRUE(keys.bindKey(OvKeyHandler::KEY_SPACE, &firstFunctor));
  EXPECT_FALSE(keys.bindKey(OvKeyHandler::KEY_SPACE, &secondFunctor));
  // Named keys have codes above the range of a byte, so they cannot clash with typed characters.
  // KEY_SPACE is 261, or 0x105, and printed as a character only its low byte 5 remains, hence the
  // '\x05' in the message.
  EXPECT_TRUE(log.contains("There is already a key to handle '\x05' which is number 261 0x105"))
      << log.text();

  ASSERT_TRUE(terminal.type(" "));
  keys.checkKeys();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST(KeyHandlerTest, UnbindingKeysAndFunctors)
{
  FakeTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  OvKeyHandler keys(false, false, terminal.stream());
  int lateral = 0;
  int other = 0;
  CallbackFunctor lateralFunctor([&] { ++lateral; });
  CallbackFunctor otherFunctor([&] { ++other; });
  ASSERT_TRUE(keys.bindKey('z', &lateralFunctor));
  // One functor sits on two keys, so a single unbindFunctor() has to free both. It logs one line
  // for the call, not one for each key.
  ASSERT_TRUE(keys.bindKey('Z', &lateralFunctor));
  ASSERT_TRUE(keys.bindKey('x', &otherFunctor));

  LogCapture log(OvLog::Verbose);
  EXPECT_TRUE(keys.unbindFunctor(&lateralFunctor));
  EXPECT_EQ(log.count("removed functor"), 1u) << log.text();
  // Nothing is bound to the functor any longer, so the call returns false and the count of log
  // lines stays at 1.
  EXPECT_FALSE(keys.unbindFunctor(&lateralFunctor));
  EXPECT_EQ(log.count("removed functor"), 1u);

  EXPECT_FALSE(keys.unbindKey('q'));
  EXPECT_EQ(log.count("removed key"), 0u);
  EXPECT_TRUE(keys.unbindKey('x'));
  EXPECT_TRUE(log.contains("removed key 'x' number '120'")) << log.text();

  ASSERT_TRUE(terminal.type("zZx"));
  keys.checkKeys();
  EXPECT_EQ(lateral, 0);
  EXPECT_EQ(other, 0);
  // The keys are free for others again.
  EXPECT_TRUE(keys.bindKey('z', &otherFunctor));
}

TEST(KeyHandlerTest, RawModeAndRestoreSwitchTheTerminal)
{
  FakeTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  ASSERT_TRUE(terminal.isLineModeWithEcho());
  // Keeps the settings from before the handler exists, for comparing the flags that raw mode must
  // leave alone.
  struct termios before;
  ASSERT_TRUE(terminal.attributes(&before));
  {
    OvKeyHandler keys(false, false, terminal.stream());
    EXPECT_TRUE(keys.isTerminalTaken());
    struct termios raw;
    ASSERT_TRUE(terminal.attributes(&raw));
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    // With VMIN and VTIME both 0, a read returns at once with whatever is there, possibly nothing.
    // This lets the handler poll for keys without holding up its caller.
    EXPECT_EQ(raw.c_cc[VMIN], 0);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    // Nothing else of the local flags changes.
    EXPECT_EQ(raw.c_lflag | ICANON | ECHO, before.c_lflag | ICANON | ECHO);

    keys.restore();
    EXPECT_TRUE(terminal.isLineModeWithEcho());
    EXPECT_FALSE(keys.isTerminalTaken());
    // A second restore() must do no harm, since the destructor and the exit callback may come
    // after an explicit one.
    keys.restore();
    EXPECT_TRUE(terminal.isLineModeWithEcho());

    keys.enterRawMode(true);
    ASSERT_TRUE(terminal.attributes(&raw));
    // Passing true asks for blocking reads: with VMIN at 1 a read waits until at least one byte
    // has come.
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_FALSE(terminal.isLineModeWithEcho());
  }
  // The destructor gives the terminal back.
  EXPECT_TRUE(terminal.isLineModeWithEcho());
}

TEST(KeyHandlerTest, AHandlerNotTakingTheTerminalStartsGivenBackAndReadsNothing)
{
  FakeTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  // The last argument, false, keeps the constructor from switching the terminal to raw mode. Keys
  // can be bound all the same, and they take effect once enterRawMode() is called.
  OvKeyHandler keys(false, false, terminal.stream(), false);
  EXPECT_TRUE(keys.isRestored());
  EXPECT_FALSE(keys.isTerminalTaken());
  EXPECT_TRUE(terminal.isLineModeWithEcho());
  int presses = 0;
  CallbackFunctor a([&] { ++presses; });
  ASSERT_TRUE(keys.bindKey('a', &a));
  // In line mode a read would wait for the whole line: checkKeys must not
  // read at all (this would hang otherwise).
  keys.checkKeys();
  EXPECT_EQ(presses, 0);
  keys.restore();
  EXPECT_TRUE(terminal.isLineModeWithEcho());

  keys.enterRawMode(false);
  EXPECT_FALSE(keys.isRestored());
  ASSERT_TRUE(terminal.type("a"));
  keys.checkKeys();
  EXPECT_EQ(presses, 1);
}

TEST(KeyHandlerTest, AFunctorThatRestoresEndsThePass)
{
  FakeTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  OvKeyHandler keys(false, false, terminal.stream());
  int presses = 0;
  // The functor gives the terminal back from within checkKeys(), so the pass has to look again
  // after each call. If it went on, the second q would be read from a terminal the handler no
  // longer holds.
  CallbackFunctor quit([&] {
    ++presses;
    keys.restore();
  });
  ASSERT_TRUE(keys.bindKey('q', &quit));
  ASSERT_TRUE(terminal.type("qq"));
  keys.checkKeys();
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(terminal.isLineModeWithEcho());
  // The terminal is still given back, so this pass reads nothing and the count stays at 1.
  keys.checkKeys();
  EXPECT_EQ(presses, 1);
}

TEST(KeyHandlerTest, LibraryExitGivesTheTerminalBackUntilTheHandlerIsDestroyed)
{
  FakeTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  {
    // The second argument, true, has the handler register a callback for library exit under the
    // name looked for in the log below.
    OvKeyHandler keys(false, true, terminal.stream());
    ASSERT_FALSE(terminal.isLineModeWithEcho());
    LogCapture log(OvLog::Verbose);
    Orvo::callExitCallbacks();
    EXPECT_TRUE(log.contains("name 'OvKeyHandlerExit'")) << log.text();
    EXPECT_TRUE(terminal.isLineModeWithEcho());
    keys.enterRawMode(false);
  }
  // The destroyed handler has left the exit callbacks.
  LogCapture log(OvLog::Verbose);
  // The verbose log names the callbacks as they run, so a missing name shows that the destructor
  // removed its own. One left behind would call into a destroyed handler.
  Orvo::callExitCallbacks();
  EXPECT_FALSE(log.contains("OvKeyHandlerExit")) << log.text();
}
