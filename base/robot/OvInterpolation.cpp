#include "OvInterpolation.h"

#include "OvMath.h"

OvInterpolation::OvInterpolation(int numberOfReadings) : myDataLength(numberOfReadings)
{
  myMutex.setLogName("OvInterpolation");
}

OvInterpolation::~OvInterpolation()
{
  myReadings.clear();
}

bool OvInterpolation::addReading(OvTime timeOfReading, OvPose position)
{
  myMutex.lock();
  while (!myReadings.empty() && static_cast<long>(myReadings.size()) >= myDataLength)
    myReadings.pop_back();
  myReadings.emplace_front(timeOfReading, position);
  myMutex.unlock();
  return true;
}

void OvInterpolation::setNumberOfReadings(int numberOfReadings)
{
  myMutex.lock();
  while (!myReadings.empty() && static_cast<long>(myReadings.size()) > numberOfReadings)
    myReadings.pop_back();
  myDataLength = numberOfReadings;
  myMutex.unlock();
}

void OvInterpolation::reset()
{
  myMutex.lock();
  myReadings.clear();
  myMutex.unlock();
}

int OvInterpolation::getPose(OvTime timeStamp, OvPose *position)
{
  myMutex.lock();
  const OvTime now;

  // The first reading not after the asked time; the one before it in the
  // list (newer) bounds the interval, the present when there is none.
  size_t index = 0;
  while (index < myReadings.size() && myReadings[index].first.msecUntil(timeStamp) < 0)
    ++index;
  if (index == myReadings.size())
  {
    myMutex.unlock();
    return TOO_OLD;
  }

  const OvTime &thisTime = myReadings[index].first;
  const OvPose &thisPose = myReadings[index].second;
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
    if (myReadings.size() < 2)
    {
      myMutex.unlock();
      return CANNOT_PREDICT;
    }
    const OvTime &olderTime = myReadings[1].first;
    const OvPose &olderPose = myReadings[1].second;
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

  const OvTime &lastTime = myReadings[index - 1].first;
  const OvPose &lastPose = myReadings[index - 1].second;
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
