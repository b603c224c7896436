#ifndef TOLVANE_TESTS_FILESIZELIMIT_H
#define TOLVANE_TESTS_FILESIZELIMIT_H

#include <sys/resource.h>

#include <csignal>

/// Lowers the process's file-size limit while it lives, so that a write past
/// the given bytes really fails (EFBIG) instead of raising SIGXFSZ, which is
/// ignored meanwhile. The limit holds for every thread of the process.
class FileSizeLimit
{
public:
  explicit FileSizeLimit(rlim_t bytes)
  {
    myOldHandler = signal(SIGXFSZ, SIG_IGN);
    myIsOldKnown = getrlimit(RLIMIT_FSIZE, &myOld) == 0;
    struct rlimit limit = myOld;
    limit.rlim_cur = bytes;
    myIsSet = myIsOldKnown && setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit()
  {
    if (myIsSet)
      setrlimit(RLIMIT_FSIZE, &myOld);
    signal(SIGXFSZ, myOldHandler);
  }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

  /// Whether the limit is in force.
  bool ok() const { return myIsSet; }

private:
  struct rlimit myOld = {};
  sighandler_t myOldHandler = SIG_DFL;
  bool myIsOldKnown = false;
  bool myIsSet = false;
};

#endif
