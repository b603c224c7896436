#ifndef TOLVANE_TESTS_FAKETERMINAL_H
#define TOLVANE_TESTS_FAKETERMINAL_H

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "PseudoTerminal.h"
#include "WaitFor.h"

/// A terminal a test types into: the slave end of a pseudo-terminal pair,
/// opened as a stdio stream for the code under test (an OvKeyHandler reads
/// it), and the master end, where the test's keystrokes go in.
///
///   FakeTerminal terminal;
///   ASSERT_TRUE(terminal.isOpen());
///   OvKeyHandler keys(false, false, terminal.stream());
///   ASSERT_TRUE(terminal.type("\x1b[A"));    // up arrow, readable now
///   keys.checkKeys();
///
/// Bytes written to the master reach the slave a little later (the kernel
/// moves them in its own time): type waits, with a deadline, until the slave
/// has them all waiting. That holds in raw mode only; in line mode the
/// terminal keeps a line until its end, and type gives false.
///
/// (FakeCarrierDetect opens a pair too, as a serial port with a modem line;
/// this one is a keyboard.)
class FakeTerminal
{
public:
  FakeTerminal()
  {
    myMaster = openPseudoTerminalMaster(&mySlaveName);
    if (myMaster < 0)
      return;
    const int slave = ::open(mySlaveName.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0)
      return;
    myStream = fdopen(slave, "r");
    if (myStream == nullptr)
      ::close(slave);
  }

  ~FakeTerminal()
  {
    if (myStream != nullptr)
      fclose(myStream);
    if (myMaster >= 0)
      ::close(myMaster);
  }

  FakeTerminal(const FakeTerminal &) = delete;
  FakeTerminal &operator=(const FakeTerminal &) = delete;

  bool isOpen() const { return myStream != nullptr; }
  /// The slave end as a stream (owned here).
  FILE *stream() const { return myStream; }
  int slaveFd() const { return (myStream != nullptr) ? fileno(myStream) : -1; }
  const std::string &slaveName() const { return mySlaveName; }

  /// Types the bytes and waits until the slave has them waiting to be read.
  bool type(const std::string &bytes, int timeoutMs = 5000)
  {
    const int before = waiting();
    size_t written = 0;
    while (written < bytes.size())
    {
      const ssize_t result = ::write(myMaster, bytes.data() + written, bytes.size() - written);
      if (result <= 0)
        return false;
      written += static_cast<size_t>(result);
    }
    const int expected = before + static_cast<int>(bytes.size());
    return waitFor([&] { return waiting() >= expected; }, timeoutMs);
  }

  /// Bytes waiting on the slave end (not counting what the stream buffered).
  int waiting() const
  {
    int count = 0;
    if (slaveFd() < 0 || ioctl(slaveFd(), FIONREAD, &count) != 0)
      return -1;
    return count;
  }

  /// The slave's terminal settings as they are now.
  bool attributes(struct termios *settings) const
  {
    return slaveFd() >= 0 && tcgetattr(slaveFd(), settings) == 0;
  }
  /// Whether the slave is in line mode with echo (as a fresh terminal is).
  bool isLineModeWithEcho() const
  {
    struct termios settings;
    return attributes(&settings) && (settings.c_lflag & ICANON) != 0 &&
           (settings.c_lflag & ECHO) != 0;
  }

private:
  int myMaster = -1;
  std::string mySlaveName;
  FILE *myStream = nullptr;
};

/// Standard input is the terminal's slave end while this lives, for code
/// that reads stdin (a key handler made without a stream); the standard
/// input before it is put back on destruction, its stream's end-of-file and
/// error marks cleared.
///
///   FakeTerminal terminal;
///   StandardInputFrom input(terminal);
///   ASSERT_TRUE(input.isInPlace());
class StandardInputFrom
{
public:
  explicit StandardInputFrom(const FakeTerminal &terminal)
  {
    mySaved = dup(STDIN_FILENO);
    if (mySaved >= 0 && dup2(terminal.slaveFd(), STDIN_FILENO) != STDIN_FILENO)
    {
      ::close(mySaved);
      mySaved = -1;
    }
  }
  ~StandardInputFrom()
  {
    if (mySaved < 0)
      return;
    clearerr(stdin);
    dup2(mySaved, STDIN_FILENO);
    ::close(mySaved);
  }

  StandardInputFrom(const StandardInputFrom &) = delete;
  StandardInputFrom &operator=(const StandardInputFrom &) = delete;

  bool isInPlace() const { return mySaved >= 0; }

private:
  int mySaved = -1;
};

#endif // TOLVANE_TESTS_FAKETERMINAL_H
