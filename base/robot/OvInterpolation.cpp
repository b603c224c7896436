#include "OvInterpolation.h"

#include "OvMath.h"

OvInterpolation::OvInterpolation(int numberOfReadings) : myDataLength(numberOfReadings)
{
  myMutex.setLogName("OvInterpolation");
}

OvInterpolation::~OvInterpolation() = default;

void OvInterpolation::dropOldest()
{
  ++myOldest;
  if (myOldest == myRing.size())
    myOldest = 0;
  --myCount;
}

void OvInterpolation::straighten()
{
  std::vector<Reading> straight;
  straight.reserve(myCount);
  for (std::size_t age = myCount; age-- > 0;)
    straight.push_back(reading(age));
  myRing.swap(straight);
  myOldest = 0;
}

bool OvInterpolation::addReading(OvTime timeOfReading, OvPose position)
{
  myMutex.lock();
  // However few readings are asked for, the newest is kept.
  const std::size_t kept = myDataLength > 1 ? static_cast<std::size_t>(myDataLength) : 1;
  while (myCount > 0 && myCount >= kept)
    dropOldest();
  if (myCount < myRing.size())
  {
    std::size_t slot = myOldest + myCount;
    if (slot >= myRing.size())
      slot -= myRing.size();
    myRing[slot] = Reading(timeOfReading, position);
  }
  else
  {
    if (myOldest != 0)
      straighten();
    myRing.emplace_back(timeOfReading, position);
  }
  ++myCount;
  myMutex.unlock();
  return true;
}

void OvInterpolation::setNumberOfReadings(int numberOfReadings)
{
  myMutex.lock();
  while (myCount > 0 && static_cast<long>(myCount) > numberOfReadings)
    dropOldest();
  myDataLength = numberOfReadings;
  // A ring with room for more readings than are now kept gives it back.
  const std::size_t kept = numberOfReadings > 1 ? static_cast<std::size_t>(numberOfReadings) : 1;
  if (myRing.size() > kept)
    straighten();
  myMutex.unlock();
}

void OvInterpolation::reset()
{
  myMutex.lock();
  myRing.clear();
  myOldest = 0;
  myCount = 0;
  myMutex.unlock();
}

int OvInterpolation::getPose(OvTime timeStamp, OvPose *position)
{
  myMutex.lock();
  const OvTime now;

  // The first reading not after the asked time; the one before it in the
  // list (newer) bounds the interval, the present when there is none.
  size_t index = 0;
  while (index < myCount && reading(index).first.msecUntil(timeStamp) < 0)
    ++index;
  if (index == myCount)
  {
    myMutex.unlock();
    return TOO_OLD;
  }

  const OvTime &thisTime = reading(index).first;
  const OvPose &thisPose = reading(index).second;
  const int sinceThis = thisTime.msecUntil(timeStamp);

  // A reading taken at the asked time is the answer itself; interpolating
  // towards a bound of the same time would divide zero by zero.
  if (sinceThis == 0)
  {
    if (position != nullptr)
      *position = thisPose;
    myMutex.unlock();
    return INTERPOLATED;
  }

  if (index == 0)
  {
    // Later than everything held: extend the last movement to the present.
    if (myCount < 2)
    {
      myMutex.unlock();
      return CANNOT_PREDICT;
    }
    const OvTime &olderTime = reading(1).first;
    const OvPose &olderPose = reading(1).second;
    int interval = olderTime.msecUntil(thisTime);
    if (interval == 0)
      interval = 100;
    const double ratio = static_cast<double>(thisTime.msecUntil(now)) / interval;
    if (ratio > 50)
    {
      myMutex.unlock();
      return TOO_FAR_TO_PREDICT;
    }
    if (position != nullptr)
    {
      position->setX(thisPose.getX() + (thisPose.getX() - olderPose.getX()) * ratio);
      position->setY(thisPose.getY() + (thisPose.getY() - olderPose.getY()) * ratio);
      position->setTh(OvMath::normalizeAngle(
          thisPose.getTh() + OvMath::normalizeAngle(thisPose.getTh() - olderPose.getTh()) * ratio));
    }
    myMutex.unlock();
    return PREDICTED;
  }

  const OvTime &lastTime = reading(index - 1).first;
  const OvPose &lastPose = reading(index - 1).second;
  // The newer bound lies after the asked time, which lies after this reading:
  // the interval is never empty.
  const double ratio = static_cast<double>(sinceThis) / thisTime.msecUntil(lastTime);
  if (position != nullptr)
  {
    position->setX(thisPose.getX() + (lastPose.getX() - thisPose.getX()) * ratio);
    position->setY(thisPose.getY() + (lastPose.getY() - thisPose.getY()) * ratio);
    position->setTh(OvMath::normalizeAngle(
        thisPose.getTh() + OvMath::normalizeAngle(lastPose.getTh() - thisPose.getTh()) * ratio));
  }
  myMutex.unlock();
  return INTERPOLATED;
}
