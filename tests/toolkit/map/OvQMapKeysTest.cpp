// Map keys: the key of a drawing or scan type name and back, the escaping of
// names from map files and servers, where those keys land in the map view
// preferences' settings, and the single instance's life.
#include <gtest/gtest.h>

#include "OvQMapKeys.h"
#include "OvQMapViewUserPrefs.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

struct KeyCase
{
  const char *name; // UTF-8
  const char *key;  // UTF-8
};

} // namespace

TEST(MapKeysTest, NamesBecomeSlashedKeysAndComeBack)
{
  const KeyCase cases[] = {
      {"Goal", "/Goal"},
      {"types", "/types"},
      {"", "/"},
      {"laser scan", "/laser scan"},
      // Separators and the escape character itself are percent-encoded.
      {"a/b", "/a%2Fb"},
      {"/types", "/%2Ftypes"},
      {"../isShowItem", "/..%2FisShowItem"},
      {"x\\y", "/x%5Cy"},
      {"p|q", "/p%7Cq"},
      {"50%", "/50%25"},
      {"%2F", "/%252F"},
      {"\xe5\x9c\xb0\xe5\x9b\xb3", "/\xe5\x9c\xb0\xe5\x9b\xb3"},
  };
  OvQMapKeys *keys = OvQMapKeys::getIt();
  ASSERT_NE(keys, nullptr);
  for (const KeyCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromUtf8(c.name);
    const QString key = keys->toKey(name);
    EXPECT_EQ(key, QString::fromUtf8(c.key));
    EXPECT_EQ(keys->fromKey(key), name);
  }
}

TEST(MapKeysTest, FromKeyDropsTheFirstCharacterWhateverItIs)
{
  OvQMapKeys *keys = OvQMapKeys::getIt();
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->fromKey(QStringLiteral("Goal")), QStringLiteral("oal"));
  EXPECT_EQ(keys->fromKey(QStringLiteral("x/Goal")), QStringLiteral("/Goal"));
  EXPECT_EQ(keys->fromKey(QStringLiteral("/")), QString());
  EXPECT_EQ(keys->fromKey(QString()), QString());
}

TEST(MapKeysTest, OneInstanceUntilTheApplicationGoesThenANewOne)
{
  OvQMapKeys *keys = OvQMapKeys::getIt();
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(OvQMapKeys::getIt(), keys);

  // The application object's post routines run when it is destroyed; that
  // is done in a child process, which must not go on using the application.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::string failures;
        OvQMapKeys::getIt();
        {
          LogCapture log(OvLog::Normal);
          QCoreApplication::instance()->~QCoreApplication();
          if (log.count("OvQMapKeys::~OvQMapKeys()") != 1)
            failures += "destructor line not logged once\n";
        }
        OvQMapKeys *again = OvQMapKeys::getIt();
        if (again == nullptr || again->toKey(QStringLiteral("Goal")) != QStringLiteral("/Goal"))
          failures += "no new instance after the application went\n";
        fprintf(stderr, "%s", failures.c_str());
        fflush(stderr);
        std::_Exit(failures.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

namespace {

/// The map view preferences saved into an INI file of their own, read back
/// at their group.
class MapKeysSettingsTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(myDir.ok()); }

  std::unique_ptr<QSettings> saved(OvQMapViewUserPrefs &prefs)
  {
    const QString fileName = QString::fromStdString(myDir.file("view.ini"));
    {
      QSettings settings(fileName, QSettings::IniFormat);
      settings.beginGroup(QStringLiteral("/MapViewPrefs"));
      prefs.doSaveState(&settings);
    }
    auto settings = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
    settings->beginGroup(QStringLiteral("/MapViewPrefs"));
    return settings;
  }

  TempDir myDir{"tolvane-mapkeys"};
};

} // namespace

TEST_F(MapKeysSettingsTest, TypeNamesFromOutsideReachNoKeyButTheirOwn)
{
  // Names a map file or a server might send: the preferences' own key
  // names, and names that try to climb out of their group.
  const QStringList names = {QStringLiteral("types"),
                             QStringLiteral("scanTypes"),
                             QStringLiteral("layers"),
                             QStringLiteral("isShowItem"),
                             QStringLiteral("isShowScan"),
                             QStringLiteral("gridSize"),
                             QStringLiteral("/types"),
                             QStringLiteral("../types"),
                             QStringLiteral("..\\gridSize"),
                             QStringLiteral("isShowScan/Laser"),
                             QStringLiteral("a|b")};
  OvQMapViewUserPrefs prefs(QString(), false);
  prefs.setGridSize(2500);
  for (const QString &name : names)
  {
    prefs.setShowMapItem(name, false, nullptr);
    prefs.setShowScanType(name, false);
  }
  auto settings = saved(prefs);

  // At the group's own level only the preferences' fixed keys exist, with
  // their own values.
  const QSet<QString> fixed = {
      QStringLiteral("isCenterRobot"), QStringLiteral("isDirectional"),
      QStringLiteral("userDegreesRotated"), QStringLiteral("dirDegreesRotated"),
      QStringLiteral("minZoom"), QStringLiteral("maxZoom"), QStringLiteral("gridSize"),
      QStringLiteral("isShowGrid"), QStringLiteral("isShowOrigin"),
      QStringLiteral("isShowPoints"), QStringLiteral("isShowLines"), QStringLiteral("layers"),
      QStringLiteral("types"), QStringLiteral("scanTypes")};
  const QStringList childKeys = settings->childKeys();
  EXPECT_EQ(QSet<QString>(childKeys.begin(), childKeys.end()), fixed);
  EXPECT_EQ(settings->childGroups(),
            QStringList({QStringLiteral("isShowItem"), QStringLiteral("isShowScan")}));
  EXPECT_EQ(settings->value(QStringLiteral("gridSize")).toInt(), 2500);

  // One key per name in each table group, no deeper groups.
  for (const QString &group : {QStringLiteral("isShowItem"), QStringLiteral("isShowScan")})
  {
    SCOPED_TRACE(group.toStdString());
    settings->beginGroup(group);
    EXPECT_EQ(settings->childKeys().size(), names.size());
    EXPECT_TRUE(settings->childGroups().isEmpty());
    for (const QString &name : names)
      EXPECT_EQ(settings->value(OvQMapKeys::getIt()->toKey(name)).toString(),
                QStringLiteral("false"))
          << name.toStdString();
    settings->endGroup();
  }

  // Every choice and every fixed value comes back.
  OvQMapViewUserPrefs read(QString(), false);
  read.doReadState(settings.get());
  EXPECT_EQ(read.getGridSize(), 2500);
  for (const QString &name : names)
  {
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(read.isShowMapItem(name, nullptr));
    EXPECT_FALSE(read.isShowScanType(name));
  }
  EXPECT_TRUE(read.isShowMapItem(QStringLiteral("Laser"), nullptr));
  EXPECT_TRUE(read.isShowScanType(QStringLiteral("Laser")));
}
