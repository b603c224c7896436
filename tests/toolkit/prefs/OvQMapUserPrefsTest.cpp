// Map preferences: the default and named group, the two colours and their own
// signals, copying, and that the object keeps its colours out of the settings.
#include <gtest/gtest.h>

#include "OvQMapUserPrefs.h"
#include "OvQMapViewUserPrefs.h"
#include "PrefsTestStore.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>

namespace {

TEST(OvQMapUserPrefsTest, FreshObjectHasTheDefaultColoursAndGroup)
{
  // An empty group name falls back to "/MapPrefs". The false flag means the stored settings are
  // not read on construction.
  OvQMapUserPrefs prefs(QString(), false);
  EXPECT_EQ(QStringLiteral("/MapPrefs"), prefs.getGroupName());
  EXPECT_EQ(QColor(255, 255, 255), prefs.getBackgroundColor());
  EXPECT_EQ(QColor(160, 160, 164), prefs.getGridColor());

  OvQMapUserPrefs named(QStringLiteral("/OtherMap"), false);
  EXPECT_EQ(QStringLiteral("/OtherMap"), named.getGroupName());
}

TEST(OvQMapUserPrefsTest, EachColourSignalsOnlyItsOwnChange)
{
  OvQMapUserPrefs prefs(QString(), false);
  QSignalSpy background(&prefs, &OvQMapUserPrefs::backgroundColorChanged);
  QSignalSpy grid(&prefs, &OvQMapUserPrefs::gridColorChanged);
  // Watches the base class signal through the whole test. It is checked once, at the end, because
  // no colour change here may raise it.
  QSignalSpy changed(&prefs, &OvQUserPrefs::prefsChanged);

  // These are the values a new object already holds, so neither setter may signal.
  prefs.setBackgroundColor(QColor(255, 255, 255));
  prefs.setGridColor(QColor(160, 160, 164));
  EXPECT_EQ(0, background.count());
  EXPECT_EQ(0, grid.count());

  prefs.setBackgroundColor(QColor(10, 20, 30));
  ASSERT_EQ(1, background.count());
  // Indexes the first emission and then its first argument, which carries the new colour. The
  // ASSERT before it stops the test if there is no emission to index.
  EXPECT_EQ(QColor(10, 20, 30), background.at(0).at(0).value<QColor>());
  EXPECT_EQ(0, grid.count());

  prefs.setGridColor(QColor(1, 2, 3));
  ASSERT_EQ(1, grid.count());
  EXPECT_EQ(QColor(1, 2, 3), prefs.getGridColor());

  // An invalid colour differs from every valid one, and from nothing else.
  prefs.setGridColor(QColor());
  // The count goes from 1 to 2 with the first invalid colour and stays at 2 here, since invalid
  // equals invalid.
  prefs.setGridColor(QColor());
  EXPECT_EQ(2, grid.count());
  EXPECT_FALSE(prefs.getGridColor().isValid());
  EXPECT_EQ(0, changed.count());
}

TEST(OvQMapUserPrefsTest, CopiesTakeGroupAndColoursSilently)
{
  OvQMapUserPrefs source(QStringLiteral("/Source"), false);
  source.setBackgroundColor(QColor(1, 1, 1));
  source.setGridColor(QColor(2, 2, 2));

  OvQMapUserPrefs target(QString(), false);
  // The spies are attached before setPrefs(), so a signal raised while copying would be counted.
  QSignalSpy background(&target, &OvQMapUserPrefs::backgroundColorChanged);
  QSignalSpy changed(&target, &OvQUserPrefs::prefsChanged);
  ASSERT_TRUE(target.setPrefs(&source));
  EXPECT_EQ(QStringLiteral("/Source"), target.getGroupName());
  EXPECT_EQ(QColor(1, 1, 1), target.getBackgroundColor());
  EXPECT_EQ(QColor(2, 2, 2), target.getGridColor());
  EXPECT_EQ(0, background.count());
  EXPECT_EQ(0, changed.count());

  // A sibling preferences class: setPrefs() must return false for it, as it does for null.
  OvQMapViewUserPrefs other(QString(), false);
  EXPECT_FALSE(target.setPrefs(nullptr));
  EXPECT_FALSE(target.setPrefs(&other));

  // The caller owns what clone() returns. The copy must have no parent, because a parent would be
  // a second owner beside the unique_ptr.
  std::unique_ptr<OvQUserPrefs> clone(source.clone());
  auto *copy = qobject_cast<OvQMapUserPrefs *>(clone.get());
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(QStringLiteral("/Source"), copy->getGroupName());
  EXPECT_EQ(QColor(2, 2, 2), copy->getGridColor());
  EXPECT_EQ(nullptr, copy->parent());

  // createDefault() keeps the source's group but not its colours: the background is 255, 255, 255
  // again, not 1, 1, 1.
  std::unique_ptr<OvQUserPrefs> defaults(source.createDefault());
  auto *fresh = qobject_cast<OvQMapUserPrefs *>(defaults.get());
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(QStringLiteral("/Source"), fresh->getGroupName());
  EXPECT_EQ(QColor(255, 255, 255), fresh->getBackgroundColor());
}

class MapPrefsStoreTest : public PrefsStoreTest
{
};

TEST_F(MapPrefsStoreTest, ColoursStayOutOfTheSettings)
{
  // The true flag connects saveState() to aboutToQuit. The disconnect at the end also proves that
  // the connection existed, since it returns true only if it removed one.
  OvQMapUserPrefs prefs(QString(), true);
  prefs.setBackgroundColor(QColor(9, 9, 9));
  prefs.saveState();
  auto settings = openNative();
  EXPECT_FALSE(settings->childGroups().contains(QStringLiteral("MapPrefs")));
  // allKeys() also lists keys in subgroups, so this covers colours saved under any other group.
  EXPECT_TRUE(settings->allKeys().isEmpty());

  // Made with the read-now flag, it is saved again when the application quits.
  EXPECT_TRUE(QObject::disconnect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                                  &prefs, &OvQUserPrefs::saveState));
}

} // namespace
