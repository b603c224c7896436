#ifndef OVCLIENTREPLYTIMEOUT_H
#define OVCLIENTREPLYTIMEOUT_H

#include "OvTime.h"

/// When the file services give up a request the server has not answered: a
/// service stays busy while it waits, so a silent server must not hold it
/// for ever. The services keep the time-out under their own locks.
struct OvClientReplyTimeout
{
  /// Seconds a service waits by default; 0 or less waits for ever.
  enum { DEFAULT_SECONDS = 30 };

  /// True when a time-out is set and more than that many seconds have
  /// passed since the last word of the server (or the request).
  static bool isOverdue(const OvTime &since, int timeoutSeconds)
  {
    return timeoutSeconds > 0 && since.elapsedMsec() > static_cast<long>(timeoutSeconds) * 1000;
  }
};

#endif // OVCLIENTREPLYTIMEOUT_H
