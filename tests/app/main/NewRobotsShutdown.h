#ifndef TOLVANE_TESTS_APP_MAIN_NEWROBOTSSHUTDOWN_H
#define TOLVANE_TESTS_APP_MAIN_NEWROBOTSSHUTDOWN_H

#include "CorvanToolkitInitializer.h"
#include "InitializerTestSupport.h"
#include "OvQEnv.h"
#include "OvQRobotToolkit.h"

#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>

/// For tests whose real initializer makes real networked robots: notes the
/// robot ids handed out so far when made, and shutDown() shuts every robot
/// registered under a later id down through the initializer and waits until
/// the environment has deleted it, so the next test starts without them.
class NewRobotsShutdown
{
public:
  static constexpr int WAIT_MS = 20000;

  /// The initializer is not owned; it must outlive shutDown().
  explicit NewRobotsShutdown(CorvanToolkitInitializer *initializer)
    : myInitializer(initializer), myFirstRobotId(OvQEnv::getIt()->getNextRobotId() + 1)
  {
  }

  NewRobotsShutdown(const NewRobotsShutdown &) = delete;
  NewRobotsShutdown &operator=(const NewRobotsShutdown &) = delete;

  /// The first id a robot made after this object can have.
  int firstRobotId() const { return myFirstRobotId; }

  void shutDown()
  {
    OvQEnv *env = OvQEnv::getIt();
    QList<QPointer<OvQRobotToolkit>> going;
    for (int id : env->getRobotIdList())
    {
      OvQRobotToolkit *toolkit = env->getToolkit(id);
      if (id >= myFirstRobotId && toolkit != nullptr)
      {
        going.append(toolkit);
        myInitializer->shutdownToolkit(toolkit);
      }
    }
    // The start-up toolkit of a pass that succeeded stands for the robots
    // and goes with them, whether or not it is registered.
    QPointer<OvQRobotToolkit> startup(myInitializer->getStartupToolkit());
    if (!startup.isNull() && !going.contains(startup))
    {
      going.append(startup);
      if (!startup->isShuttingDown())
      {
        startup->startNonBlockingShutdown();
        QCoreApplication::sendPostedEvents();
      }
      if (!startup.isNull())
        startup->finishNonBlockingShutdown();
      if (!startup.isNull() && env->getToolkit(startup->robotId()) == startup.data())
        env->removeToolkit(startup->robotId());
    }
    EXPECT_TRUE(waitUntilToolkitsDeleted(going, WAIT_MS))
        << "a robot of the test was not deleted";
  }

private:
  CorvanToolkitInitializer *myInitializer;
  int myFirstRobotId;
};

#endif // TOLVANE_TESTS_APP_MAIN_NEWROBOTSSHUTDOWN_H
