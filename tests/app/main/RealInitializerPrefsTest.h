#ifndef TOLVANE_TESTS_APP_MAIN_REALINITIALIZERPREFSTEST_H
#define TOLVANE_TESTS_APP_MAIN_REALINITIALIZERPREFSTEST_H

#include "CorvanToolkitInitializer.h"
#include "NewRobotsShutdown.h"
#include "OvQEnv.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQUserNameUserPrefs.h"
#include "PrefsTestStore.h"

#include <memory>

/// Each test gets a settings store of its own, a real initializer of its
/// own installed as the instance, and fresh history preferences (user names,
/// servers) that are not the environment's. The test's TearDown shuts the
/// robots it connected down (myRobots), then calls removeInitializer().
class RealInitializerPrefsTest : public PrefsStoreTest
{
protected:
  void SetUp() override
  {
    PrefsStoreTest::SetUp();
    myPreviousRobotId = OvQEnv::getIt()->getCurrentRobotId();
    myInitializer = std::make_unique<CorvanToolkitInitializer>();
    CorvanToolkitInitializer::setIt(myInitializer.get());
    myRobots = std::make_unique<NewRobotsShutdown>(myInitializer.get());
    myUserPrefs = std::make_unique<OvQUserNameUserPrefs>(false);
    myServerPrefs = std::make_unique<OvQRobotServerUserPrefs>(false);
  }

  /// Uninstalls and deletes the initializer and makes the robot that was
  /// current before the test current again.
  void removeInitializer()
  {
    CorvanToolkitInitializer::setIt(nullptr);
    myInitializer.reset();
    OvQEnv::getIt()->setCurrentRobotId(myPreviousRobotId);
  }

  std::unique_ptr<CorvanToolkitInitializer> myInitializer;
  std::unique_ptr<NewRobotsShutdown> myRobots;
  std::unique_ptr<OvQUserNameUserPrefs> myUserPrefs;
  std::unique_ptr<OvQRobotServerUserPrefs> myServerPrefs;
  int myPreviousRobotId = 0;
};

#endif // TOLVANE_TESTS_APP_MAIN_REALINITIALIZERPREFSTEST_H
