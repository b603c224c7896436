/*
 * Replaces a real range source in tests with canned answers and a record of calls. The four
 * nearest queries funnel into answerSector or answerBox, which check the lock depth, journal the
 * call and hand back the preset values; the limits asked for affect only the journal text. lock
 * and unlock merely count, so they block nobody and a test can see a missing or doubled lock in
 * the journal.
 */
#ifndef TOLVANE_TESTS_FAKERANGESOURCE_H
#define TOLVANE_TESTS_FAKERANGESOURCE_H

#include <string>
#include <vector>

#include "OvRangeSource.h"

/// A range source that answers every nearest query with a set distance,
/// angle and pose, and writes what is done to it into a journal that several
/// sources may share ("<name> lock", "<name> currentSector -45 45", ...).
/// A query or transform that arrives while the source is not locked is noted
/// as "<name> UNLOCKED".
class FakeRangeSource : public OvRangeSource
{
public:
  FakeRangeSource(std::string name, double distance, std::vector<std::string> *journal,
                  bool dependsOnLocation = false)
    : myName(std::move(name)), myDistance(distance), myJournal(journal)
  {
    setDependsOnLocation(dependsOnLocation);
  }

  const char *getName() const override { return myName.c_str(); }
  void setRobot(OvRobot *robot) override
  {
    myRobot = robot;
    note("setRobot");
  }
  double nearestCurrentInSector(double startAngle, double endAngle, double *angle) override
  {
    return answerSector("currentSector", startAngle, endAngle, angle);
  }
  double nearestCumulativeInSector(double startAngle, double endAngle, double *angle) override
  {
    return answerSector("cumulativeSector", startAngle, endAngle, angle);
  }
  double nearestCurrentInBox(double x1, double y1, double x2, double y2, OvPose *pose) override
  {
    return answerBox("currentBox", x1, y1, x2, y2, pose);
  }
  double nearestCumulativeInBox(double x1, double y1, double x2, double y2, OvPose *pose) override
  {
    return answerBox("cumulativeBox", x1, y1, x2, y2, pose);
  }
  void transformReadings(const OvTransform &trans, bool doCumulative) override
  {
    checkLocked();
    lastTransform = trans;
    note(std::string("transform ") + (doCumulative ? "cumulative" : "current"));
  }
  void lock() override
  {
    // Counted before the note, with no real mutex behind it, so a second lock from the same thread
    // goes through and shows as depth 2.
    ++myLockDepth;
    note("lock");
  }
  void unlock() override
  {
    --myLockDepth;
    note("unlock");
  }

  OvRobot *robot() const { return myRobot; }
  int lockDepth() const { return myLockDepth; }

  double angleToGive = 0;
  OvPose poseToGive;
  OvTransform lastTransform;

private:
  double answerSector(const char *what, double startAngle, double endAngle, double *angle)
  {
    // Checked first, so "UNLOCKED" stands in the journal just ahead of the query it belongs to.
    checkLocked();
    note(std::string(what) + " " + number(startAngle) + " " + number(endAngle));
    if (angle != nullptr)
      *angle = angleToGive;
    return myDistance;
  }
  double answerBox(const char *what, double x1, double y1, double x2, double y2, OvPose *pose)
  {
    checkLocked();
    note(std::string(what) + " " + number(x1) + " " + number(y1) + " " + number(x2) + " " + number(y2));
    if (pose != nullptr)
      *pose = poseToGive;
    return myDistance;
  }
  void checkLocked()
  {
    // Exactly one lock passes: depth 0 is noted, and so is a nested depth of 2.
    if (myLockDepth != 1)
      note("UNLOCKED");
  }
  void note(const std::string &what)
  {
    if (myJournal != nullptr)
      myJournal->push_back(myName + " " + what);
  }
  // The cast drops the fraction toward zero, which keeps journal lines short to compare: -45.7 is
  // written as "-45".
  static std::string number(double value) { return std::to_string(static_cast<long long>(value)); }

  std::string myName;
  double myDistance;
  // Not owned, and may be null for no journal; otherwise it must outlive this source's last call.
  std::vector<std::string> *myJournal;
  OvRobot *myRobot = nullptr;
  int myLockDepth = 0;
};

#endif // TOLVANE_TESTS_FAKERANGESOURCE_H
