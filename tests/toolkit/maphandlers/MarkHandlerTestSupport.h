#ifndef TOLVANE_TESTS_MARKHANDLERTESTSUPPORT_H
#define TOLVANE_TESTS_MARKHANDLERTESTSUPPORT_H

// The shown view of MapViewHandlerTest with a robot in the environment whose
// commander records what it is sent, for the handlers that place a mark and
// send the robot a command.

#include "MapViewHandlerTestSupport.h"

#include "OvQEnv.h"
#include "OvQMapCoordItem.h"
#include "OvQPoseData.h"
#include "TestCommandedRobot.h"

#include <memory>
#include <vector>

class MarkHandlerTest : public MapViewHandlerTest
{
protected:
  void SetUp() override
  {
    MapViewHandlerTest::SetUp();
    showView();
    myRobotId = OvQEnv::getIt()->getNextRobotId();
    myRobot = std::make_unique<TestCommandedRobot>(myRobotId);
  }

  void TearDown() override
  {
    myRobot.reset();
    MapViewHandlerTest::TearDown();
  }

  TestCommander &commander() { return myRobot->commander(); }
  const std::vector<TestCommander::SentCommand> &sent() { return commander().sent(); }

  /// The mark of that name on the view's map (robot id 0), or null.
  OvQMapCoordItem *markOn(OvQMap *map, const char *name)
  {
    return map != nullptr ? map->findItem(QString::fromLatin1(name), QString(), 0) : nullptr;
  }
  static OvQPoseData *poseOf(OvQMapCoordItem *item)
  {
    return item != nullptr ? qobject_cast<OvQPoseData *>(item->subject()) : nullptr;
  }

  /// Delivers the commander's posted robotCommandSent() signals.
  static void deliverPosted() { processPostedEvents(); }

  int myRobotId = 0;
  std::unique_ptr<TestCommandedRobot> myRobot;
};

#endif // TOLVANE_TESTS_MARKHANDLERTESTSUPPORT_H
