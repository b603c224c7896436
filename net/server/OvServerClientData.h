#ifndef OVSERVERCLIENTDATA_H
#define OVSERVERCLIENTDATA_H

#include <cstdint>

#include "OvNetPacket.h"
#include "OvTime.h"

class OvServerData;

/// One repeating request of one client: which data, how often, when it was
/// last answered and the request packet whose arguments every answer reads.
///
/// The owning connection guards it; the class has no lock of its own.
class OvServerClientData
{
public:
  /// packet is copied; its read position must stand just after the interval
  /// field, which is where every later answer starts reading.
  OvServerClientData(OvServerData *serverData, int mSec, OvNetPacket *packet);
  virtual ~OvServerClientData();

  OvServerClientData(const OvServerClientData &) = delete;
  OvServerClientData &operator=(const OvServerClientData &) = delete;

  OvServerData *getServerData() const { return myServerData; }
  /// -1: only when the data changes; 0: every cycle.
  int getMSec() const { return myMSec; }
  void setMSec(int mSec) { myMSec = mSec; }
  /// The time the last answer was due (not when it went out), so that a
  /// period of 100 ms gives 10 answers a second however long each pass is.
  const OvTime &getLastSent() const { return myLastSent; }
  void setLastSentToNow() { myLastSent.setToNow(); }
  /// True when a whole period has passed since the last due time.
  bool isDue(const OvTime &now) const;
  /// After an answer at now: moves the last due time on by the whole periods
  /// that have passed, so the next one is due a period after the last due
  /// time. Periods missed in a stall are skipped, not answered in a burst,
  /// and a late answer makes up at most a twenty-fifth of the period (at least
  /// 1 ms), so answers are never closer than that. A period of 0 or less
  /// starts from now.
  void advanceLastSent(const OvTime &now);
  /// The stored request with its read position back at the request's own
  /// arguments.
  OvNetPacket *getPacket();
  /// Stores a copy of a newer request, read position included.
  void setPacket(OvNetPacket *packet);

protected:
  OvServerData *myServerData;
  int myMSec;
  OvTime myLastSent;
  OvNetPacket myPacket;
  std::uint16_t myReadLength;
};

#endif // OVSERVERCLIENTDATA_H
