// One main for the GoogleTest executables of the Qt layers: one application
// object for the whole run, headless, with every settings store redirected
// into a directory of the run's own so tests never touch the user's settings.
#include <gtest/gtest.h>

#include "OvQApplication.h"
#include "TempDir.h"

#include <QSettings>
#include <QtGlobal>

#include <memory>

#include <sys/stat.h>

namespace {
void redirectSettings(const std::string &root)
{
  // Qt wants a private runtime directory; an unset one only earns a warning
  // on every run.
  std::string runtime = root + "/runtime";
  mkdir(runtime.c_str(), 0700);
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(root + "/user"));
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(root + "/user"));
    QSettings::setPath(format, QSettings::SystemScope, QString::fromStdString(root + "/system"));
  }
}
}

int main(int argc, char **argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  TempDir settingsRoot("tolvane-settings");
  redirectSettings(settingsRoot.path());
  int result;
  {
    OvQApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}
