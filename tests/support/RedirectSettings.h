#ifndef TOLVANE_TESTS_SUPPORT_REDIRECTSETTINGS_H
#define TOLVANE_TESTS_SUPPORT_REDIRECTSETTINGS_H

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QtGlobal>

#include <string>

#include <sys/stat.h>

/// Points every settings store and Qt's runtime folder into the folder root,
/// so a test program neither reads nor changes the user's settings. Qt wants
/// a private runtime folder; an unset one only earns a warning on every run.
inline void redirectSettings(const std::string &root)
{
  const std::string runtime = root + "/runtime";
  mkdir(runtime.c_str(), 0700);
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(root + "/user"));
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
  {
    QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(root + "/user"));
    QSettings::setPath(format, QSettings::SystemScope, QString::fromStdString(root + "/system"));
  }
}

#endif // TOLVANE_TESTS_SUPPORT_REDIRECTSETTINGS_H
