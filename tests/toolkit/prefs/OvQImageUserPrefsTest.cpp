// Screenshot image preferences: defaults, stored keys (never the landscape
// flag), reading with the current values as defaults, and signals.
#include <gtest/gtest.h>

#include "OvQImageUserPrefs.h"
#include "PrefsTestStore.h"

#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

using ImagePrefsTest = PrefsStoreTest;

// A clone carries the current values over, while createDefault() starts from the defaults whatever
// the source holds.
TEST(OvQImageUserPrefsTest, DefaultsAndCopies)
{
  OvQImageUserPrefs prefs(false);
  EXPECT_EQ(QStringLiteral("/Images"), prefs.getGroupName());
  EXPECT_FALSE(prefs.isLandscape());
  EXPECT_EQ(50, prefs.getJpegResolution());
  EXPECT_EQ(90, prefs.getJpegQuality());
  EXPECT_EQ(1, prefs.getJpegPadding());
  EXPECT_FALSE(prefs.isIncludeScaleInName());

  // All five values leave their defaults here, so one that clone() failed to copy would show below
  // as false, 50, 90 or 1.
  prefs.setLandscape(true);
  prefs.setJpegResolution(20);
  prefs.setJpegQuality(75);
  prefs.setJpegPadding(3);
  prefs.setIncludeScaleInName(true);
  // clone() hands back a raw pointer that the caller owns. qobject_cast yields null for another
  // class, and the ASSERT then stops the test before the pointer is used.
  std::unique_ptr<OvQUserPrefs> made(prefs.clone());
  auto *clone = qobject_cast<OvQImageUserPrefs *>(made.get());
  ASSERT_NE(nullptr, clone);
  EXPECT_TRUE(clone->isLandscape());
  EXPECT_EQ(20, clone->getJpegResolution());
  EXPECT_EQ(75, clone->getJpegQuality());
  EXPECT_EQ(3, clone->getJpegPadding());
  EXPECT_TRUE(clone->isIncludeScaleInName());

  // The source still holds 20 and a true landscape flag, so 50 and false can only come from a new
  // default object.
  std::unique_ptr<OvQUserPrefs> defaults(prefs.createDefault());
  auto *fresh = qobject_cast<OvQImageUserPrefs *>(defaults.get());
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(50, fresh->getJpegResolution());
  EXPECT_FALSE(fresh->isLandscape());

  // All five values differ between the two objects, yet the copy counts as a single change. A null
  // source is refused with false.
  QSignalSpy spy(fresh, &OvQUserPrefs::prefsChanged);
  EXPECT_TRUE(fresh->setPrefs(&prefs));
  EXPECT_EQ(1, spy.count());
  EXPECT_FALSE(fresh->setPrefs(nullptr));
}

TEST(OvQImageUserPrefsTest, SettersSignalOnlyAChange)
{
  struct Case
  {
    const char *name;
    std::function<void(OvQImageUserPrefs &)> change;
    int emitted;
  };
  // The expected counts rest on the defaults: setting 50 again is no change and gives 0 signals,
  // 50 to 10 gives 1. A changed default needs its "same" row changed too.
  const Case cases[] = {
      {"landscape", [](OvQImageUserPrefs &p) { p.setLandscape(true); }, 1},
      {"same landscape", [](OvQImageUserPrefs &p) { p.setLandscape(false); }, 0},
      {"resolution", [](OvQImageUserPrefs &p) { p.setJpegResolution(10); }, 1},
      {"same resolution", [](OvQImageUserPrefs &p) { p.setJpegResolution(50); }, 0},
      {"quality", [](OvQImageUserPrefs &p) { p.setJpegQuality(10); }, 1},
      {"same quality", [](OvQImageUserPrefs &p) { p.setJpegQuality(90); }, 0},
      {"padding", [](OvQImageUserPrefs &p) { p.setJpegPadding(0); }, 1},
      {"scale in name", [](OvQImageUserPrefs &p) { p.setIncludeScaleInName(true); }, 1},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // Each case gets a new object, so a change made by one row cannot turn the next row's value
    // into an unchanged one.
    OvQImageUserPrefs prefs(false);
    QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
    c.change(prefs);
    EXPECT_EQ(c.emitted, spy.count());
  }
}

TEST_F(ImagePrefsTest, RoundTripWithoutTheLandscapeFlag)
{
  OvQImageUserPrefs prefs(false);
  prefs.setLandscape(true);
  prefs.setJpegResolution(25);
  prefs.setJpegQuality(60);
  prefs.setJpegPadding(4);
  prefs.setIncludeScaleInName(true);
  prefs.saveState();

  {
    auto settings = openNative();
    settings->beginGroup(QStringLiteral("Images"));
    // Comparing the whole sorted list, not single keys, makes the test fail on an additional key
    // too, such as one for the landscape flag.
    EXPECT_EQ(QStringList({QStringLiteral("isScaleInName"), QStringLiteral("jpegPadding"),
                           QStringLiteral("jpegQuality"), QStringLiteral("jpegResolution")}),
              settings->childKeys());
    EXPECT_EQ(25, settings->value(QStringLiteral("jpegResolution")).toInt());
  }

  // This object starts at 50, 90, 1 and false, so the values checked below must have come from the
  // store.
  OvQImageUserPrefs read(false);
  QSignalSpy spy(&read, &OvQUserPrefs::prefsChanged);
  read.readState();
  // Four values change during the read and none of them signals; whoever needs to know about a
  // read cannot wait for prefsChanged().
  EXPECT_EQ(0, spy.count());
  EXPECT_FALSE(read.isLandscape());
  EXPECT_EQ(25, read.getJpegResolution());
  EXPECT_EQ(60, read.getJpegQuality());
  EXPECT_EQ(4, read.getJpegPadding());
  EXPECT_TRUE(read.isIncludeScaleInName());
}

TEST_F(ImagePrefsTest, MissingKeysKeepTheCurrentValues)
{
  {
    auto settings = openNative();
    settings->setValue(QStringLiteral("Images/jpegQuality"), 40);
  }
  OvQImageUserPrefs prefs(false);
  // 33 is neither stored nor the default 50. Finding it after the read shows that a missing key
  // falls back to the value held at that moment.
  prefs.setJpegResolution(33);
  prefs.readState();
  EXPECT_EQ(33, prefs.getJpegResolution());
  EXPECT_EQ(40, prefs.getJpegQuality());
  EXPECT_EQ(1, prefs.getJpegPadding());
}

} // namespace
