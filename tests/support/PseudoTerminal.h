#ifndef TOLVANE_TESTS_PSEUDOTERMINAL_H
#define TOLVANE_TESTS_PSEUDOTERMINAL_H

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

/// Opens the master end of a new pseudo-terminal pair, granted and unlocked,
/// and gives the slave end's device name; the caller opens the slave (as a
/// keyboard stream, as a serial port) and closes the master it owns. Gives
/// -1, with nothing left open, when the pair cannot be made.
inline int openPseudoTerminalMaster(std::string *slaveName)
{
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0)
    return -1;
  const char *name = nullptr;
  if (grantpt(master) != 0 || unlockpt(master) != 0 || (name = ptsname(master)) == nullptr)
  {
    ::close(master);
    return -1;
  }
  *slaveName = name;
  return master;
}

#endif // TOLVANE_TESTS_PSEUDOTERMINAL_H
