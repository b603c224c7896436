#ifndef TOLVANE_TESTS_PREFSTESTSTORE_H
#define TOLVANE_TESTS_PREFSTESTSTORE_H

#include "OvQEnv.h"
#include "OvQUserPrefs.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QString>

#include <memory>
#include <string>

/// Reaches the process-wide settings mode, prefix and domain override of the
/// preferences so that a test can put them back.
struct PrefsStatics : public OvQUserPrefs
{
  struct Values
  {
    int mode;
    QString prefix, iniFile, iniDir, domain;
    bool isDomain;
  };
  static Values save()
  {
    return {ourSettingsMode, ourGroupPrefix, ourIniFileName, ourIniDirectory, ourDomainOverride,
            ourIsDomainOverridden};
  }
  static void restore(const Values &v)
  {
    ourSettingsMode = v.mode;
    ourGroupPrefix = v.prefix;
    ourIniFileName = v.iniFile;
    ourIniDirectory = v.iniDir;
    ourDomainOverride = v.domain;
    ourIsDomainOverridden = v.isDomain;
  }
};

/// A settings store of the test's own: the environment's domain points into a
/// fresh folder (so both the native store and the INI store used during INI
/// access lie inside it), the names, format, search path and preferences
/// statics are put back afterwards, and the mode starts native.
class PrefsStoreTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    OvQEnv *env = OvQEnv::getIt();
    myDomain = env->getDomain();
    myAppName = env->getAppName();
    myFormat = env->getSettingsFormat();
    mySearchPath = env->getSettingsSearchPath();
    myStatics = PrefsStatics::save();
    PrefsStatics::restore({0, QString(), QString(), QString(), QString(), false});

    // Under /tmp itself: the domain's first label runs up to the first dot.
    myDir = std::make_unique<TempDir>("prefstore", "/tmp");
    ASSERT_TRUE(myDir->ok());
    ASSERT_EQ(std::string::npos, myDir->path().find('.'));
    myRoot = QString::fromStdString(myDir->path()).mid(1);
    env->setDomain(myRoot + QStringLiteral("/acme.example"));
    env->setAppName(QStringLiteral("Tolvane"));
    env->setSettingsSearchPath(QString());
    env->setSettingsFormat(QSettings::NativeFormat);
  }

  void TearDown() override
  {
    OvQEnv *env = OvQEnv::getIt();
    env->setDomain(myDomain);
    env->setAppName(myAppName);
    env->setSettingsFormat(myFormat);
    env->setSettingsSearchPath(mySearchPath);
    PrefsStatics::restore(myStatics);
  }

  /// The store the native mode reads and writes.
  std::unique_ptr<QSettings> openNative() const
  {
    return std::unique_ptr<QSettings>(OvQEnv::getIt()->createSettings());
  }

  /// The store INI access reads and writes: INI format, with the search path
  /// "/" + first label of the domain + "/" + application name.
  std::unique_ptr<QSettings> openIni() const
  {
    OvQEnv *env = OvQEnv::getIt();
    const QSettings::Format format = env->getSettingsFormat();
    const QString searchPath = env->getSettingsSearchPath();
    env->setSettingsFormat(QSettings::IniFormat);
    env->setSettingsSearchPath(iniSearchPath());
    std::unique_ptr<QSettings> settings(env->createSettings());
    env->setSettingsFormat(format);
    env->setSettingsSearchPath(searchPath);
    return settings;
  }

  /// The search path of INI access: "/" + first label of the domain + "/" +
  /// application name.
  QString iniSearchPath() const
  {
    return QLatin1Char('/') + myRoot + QStringLiteral("/acme/Tolvane");
  }

  std::unique_ptr<TempDir> myDir;
  QString myRoot;

private:
  QString myDomain;
  QString myAppName;
  QSettings::Format myFormat = QSettings::NativeFormat;
  QString mySearchPath;
  PrefsStatics::Values myStatics;
};

#endif // TOLVANE_TESTS_PREFSTESTSTORE_H
