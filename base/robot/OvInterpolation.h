#ifndef OVINTERPOLATION_H
#define OVINTERPOLATION_H

#include <cstddef>
#include <utility>
#include <vector>

#include "OvMutex.h"
#include "OvPose.h"
#include "OvTime.h"

/// A time-stamped history of poses, newest first, that tells where the robot
/// was at a past moment (by interpolating between the two readings around
/// it) or, for a moment after the newest reading, where it is now (by
/// extending the last movement to the present).
///
///   OvInterpolation history(100);
///   history.addReading(packetTime, globalPose);   // once per motor packet
///   OvPose then;
///   if (history.getPose(sonarTime, &then) >= 0) ...
///
/// Every operation takes the history's own mutex: any thread may call it.
class OvInterpolation
{
public:
  enum Result
  {
    INTERPOLATED = 1,
    PREDICTED = 0,
    TOO_FAR_TO_PREDICT = -1, ///< the newest readings are too old to extend
    TOO_OLD = -2,            ///< older than every reading, or none held
    CANNOT_PREDICT = -3      ///< later than the only reading held
  };

  explicit OvInterpolation(int numberOfReadings = 100);
  virtual ~OvInterpolation();

  OvInterpolation(const OvInterpolation &) = delete;
  OvInterpolation &operator=(const OvInterpolation &) = delete;

  /// Adds a reading as the newest, dropping the oldest when the history is
  /// full. Always true.
  bool addReading(OvTime timeOfReading, OvPose position);
  /// The pose at timeStamp, written to *position (when not null) only for
  /// INTERPOLATED and PREDICTED; see Result.
  int getPose(OvTime timeStamp, OvPose *position);

  /// Keeps at most n readings from now on, dropping the oldest ones at once.
  void setNumberOfReadings(int numberOfReadings);
  int getNumberOfReadings() const { return myDataLength; }
  /// Drops every reading.
  void reset();

private:
  using Reading = std::pair<OvTime, OvPose>;

  /// The reading age places from the newest (0 is the newest).
  const Reading &reading(std::size_t age) const
  {
    std::size_t slot = myOldest + myCount - 1 - age;
    if (slot >= myRing.size())
      slot -= myRing.size();
    return myRing[slot];
  }
  void dropOldest();
  /// Moves the readings to the front of the ring, oldest first.
  void straighten();

  OvMutex myMutex;
  // A ring of readings: myCount of them from slot myOldest on, oldest first,
  // wrapping at the end. It grows up to the number of readings kept, then
  // each new reading takes the oldest one's slot.
  std::vector<Reading> myRing;
  std::size_t myOldest = 0;
  std::size_t myCount = 0;
  int myDataLength;
};

#endif // OVINTERPOLATION_H
