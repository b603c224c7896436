/*
 * Keeps one reading object per sonar number and answers range queries over them. setSonar() has to
 * create a number before update() accepts measurements for it; update() then overwrites that
 * reading in place. The announced count is kept apart from the map, so the sector search runs over
 * the count while the transforms run over the readings that exist. The other queries go through
 * getReading(), where null stands for an unknown number.
 */
#include "OvSonarTable.h"

#include <climits>

#include "OvLog.h"
#include "OvMath.h"

void OvSonarTable::clear()
{
  // Destroys the readings, so pointers obtained from getReading() must not be used afterwards.
  myReadings.clear();
  myNumSonar = 0;
}

// A known sonar is moved rather than replaced, which keeps its last measurement and the pointers
// handed out for it.
void OvSonarTable::setSonar(int number, double x, double y, double th)
{
  auto it = myReadings.find(number);
  if (it == myReadings.end())
    myReadings[number] = std::make_unique<OvSensorReading>(x, y, th);
  else
    it->second->setSensorPosition(x, y, th);
}

bool OvSonarTable::update(int number, unsigned int range, const OvPose &robotPose, const OvPose &encoderPose,
                          const OvTransform &toGlobal, unsigned int counter, const OvTime &timeTaken)
{
  OvSensorReading *reading = getReading(number);
  if (reading == nullptr)
  {
    // The flag limits the message to one, as an unknown sonar may report again in every cycle.
    if (!myWarnedExtraSonar)
    {
      OvLog::log(OvLog::Normal, "Robot gave back extra sonar reading!  Either the parameter file for the robot "
                                "or the firmware needs updating.");
      myWarnedExtraSonar = true;
    }
    return false;
  }
  reading->newData(range, robotPose, encoderPose, toGlobal, counter, timeTaken, false, 0);
  return true;
}

OvSensorReading *OvSonarTable::getReading(int number)
{
  // Uses find() because operator[] would insert an empty entry for an unknown number.
  auto it = myReadings.find(number);
  return it == myReadings.end() ? nullptr : it->second.get();
}

const OvSensorReading *OvSonarTable::getReading(int number) const
{
  auto it = myReadings.find(number);
  return it == myReadings.end() ? nullptr : it->second.get();
}

int OvSonarTable::getRange(int number) const
{
  const OvSensorReading *reading = getReading(number);
  if (reading == nullptr)
    return -1;
  // A range beyond the int range would otherwise turn negative and read as "none".
  return reading->getRange() > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(reading->getRange());
}

bool OvSonarTable::isNew(int number, unsigned int counter) const
{
  const OvSensorReading *reading = getReading(number);
  return reading != nullptr && reading->isNew(counter);
}

// Age plays no part: a sonar that has not measured yet competes with its starting range of 5000.
int OvSonarTable::getClosestNumber(double startAngle, double endAngle) const
{
  int best = -1;
  unsigned int bestRange = 0;
  for (int number = 0; number < myNumSonar; ++number)
  {
    const OvSensorReading *reading = getReading(number);
    if (reading == nullptr)
    {
      OvLog::log(OvLog::Terse, "Have an empty sonar at number %d, there should be %d sonar.", number, myNumSonar);
      continue;
    }
    if (!OvMath::isAngleInArc(reading->getSensorTh(), startAngle, endAngle))
      continue;
    // The test for -1 lets the first candidate in, since bestRange starts at 0 and no range is
    // below that. The strict comparison keeps the lower number on ties: ranges 800, 500, 500 for
    // sonar 2, 3, 4 give 3.
    if (best == -1 || reading->getRange() < bestRange)
    {
      best = number;
      bestRange = reading->getRange();
    }
  }
  return best;
}

int OvSonarTable::getClosestRange(double startAngle, double endAngle) const
{
  const int number = getClosestNumber(startAngle, endAngle);
  return number == -1 ? -1 : getRange(number);
}

void OvSonarTable::applyTransform(const OvTransform &trans)
{
  // Covers every entry of the map, including numbers at or above myNumSonar.
  for (auto &entry : myReadings)
    entry.second->applyTransform(trans);
}

void OvSonarTable::applyEncoderTransform(const OvTransform &trans)
{
  for (auto &entry : myReadings)
    entry.second->applyEncoderTransform(trans);
}
