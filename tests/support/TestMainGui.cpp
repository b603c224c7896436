// One main for the GoogleTest executables of the Qt layers: one application
// object for the whole run, headless, with every settings store redirected
// into a directory of the run's own so tests never touch the user's settings.
#include <gtest/gtest.h>

#include "HeldKey.h"
#include "OvQApplication.h"
#include "OvQKeyRepeats.h"
#include "RedirectSettings.h"
#include "TempDir.h"

#include <QtGlobal>

int main(int argc, char **argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  TempDir settingsRoot("tolvane-settings");
  redirectSettings(settingsRoot.path());
  HeldKey::setWaitingReleaseCount(&OvQKeyRepeats::waitingReleaseCount);
  int result;
  {
    OvQApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}
