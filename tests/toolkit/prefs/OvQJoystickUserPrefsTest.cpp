// Joystick preferences: their own change signals instead of prefsChanged(),
// reading only the keys that exist, and the stored keys.
#include <gtest/gtest.h>

#include "OvQJoystick.h"
#include "OvQJoystickUserPrefs.h"
#include "PrefsTestStore.h"

#include <QSignalSpy>

#include <memory>

namespace {

using JoystickPrefsTest = PrefsStoreTest;

TEST(OvQJoystickUserPrefsTest, SettersEmitTheirOwnSignalOnAChange)
{
  OvQJoystickUserPrefs prefs(false);
  EXPECT_EQ(QStringLiteral("/JoystickPrefs"), prefs.getGroupName());
  EXPECT_FALSE(prefs.isCameraFlip());
  EXPECT_EQ(0, prefs.getMode());

  // The general signal is watched beside the two specific ones, because a listener connected to
  // prefsChanged() alone would miss these changes.
  QSignalSpy changed(&prefs, &OvQUserPrefs::prefsChanged);
  QSignalSpy flip(&prefs, &OvQJoystickUserPrefs::cameraFlipChanged);
  QSignalSpy mode(&prefs, &OvQJoystickUserPrefs::modeChanged);
  prefs.setCameraFlip(true);
  // The repeated value must be dropped by the setter: two calls, one signal. The same holds for
  // the mode below.
  prefs.setCameraFlip(true);
  prefs.setMode(2);
  prefs.setMode(2);
  // ASSERT, not EXPECT, since at(0) on an empty spy would be out of range. The first index picks
  // the emission, the second its argument, here the new flag.
  ASSERT_EQ(1, flip.count());
  EXPECT_TRUE(flip.at(0).at(0).toBool());
  ASSERT_EQ(1, mode.count());
  EXPECT_EQ(2, mode.at(0).at(0).toInt());
  EXPECT_EQ(0, changed.count());
}

TEST(OvQJoystickUserPrefsTest, SetPrefsCopiesThroughTheSetters)
{
  OvQJoystickUserPrefs source(false);
  source.setCameraFlip(true);
  source.setMode(3);
  OvQJoystickUserPrefs target(false);
  // The target already has the source's mode 3, so the copy changes only the flip: one flip signal
  // and no mode signal. Set before the spies exist, this call is not counted.
  target.setMode(3);
  QSignalSpy changed(&target, &OvQUserPrefs::prefsChanged);
  QSignalSpy flip(&target, &OvQJoystickUserPrefs::cameraFlipChanged);
  QSignalSpy mode(&target, &OvQJoystickUserPrefs::modeChanged);
  ASSERT_TRUE(target.setPrefs(&source));
  EXPECT_TRUE(target.isCameraFlip());
  EXPECT_EQ(3, target.getMode());
  EXPECT_EQ(1, flip.count());
  EXPECT_EQ(0, mode.count()); // unchanged
  EXPECT_EQ(0, changed.count());
  EXPECT_FALSE(target.setPrefs(nullptr));

  std::unique_ptr<OvQUserPrefs> made(source.clone());
  auto *clone = qobject_cast<OvQJoystickUserPrefs *>(made.get());
  ASSERT_NE(nullptr, clone);
  EXPECT_TRUE(clone->isCameraFlip());
  EXPECT_EQ(3, clone->getMode());
  // The source holds true and 3 at this point, so false and 0 show that nothing of it reaches the
  // default object.
  std::unique_ptr<OvQUserPrefs> defaults(source.createDefault());
  auto *fresh = qobject_cast<OvQJoystickUserPrefs *>(defaults.get());
  ASSERT_NE(nullptr, fresh);
  EXPECT_FALSE(fresh->isCameraFlip());
  EXPECT_EQ(0, fresh->getMode());
}

TEST_F(JoystickPrefsTest, RoundTripAndMissingKeys)
{
  OvQJoystickUserPrefs prefs(false);
  prefs.setCameraFlip(true);
  prefs.setMode(4);
  prefs.saveState();
  {
    auto settings = openNative();
    // The stored form matters here, not just the truth of the value: a flag written as 1 would
    // read back as "1" and fail.
    EXPECT_EQ(QStringLiteral("true"),
              settings->value(QStringLiteral("JoystickPrefs/isCameraFlip")).toString());
    EXPECT_EQ(4, settings->value(QStringLiteral("JoystickPrefs/mode")).toInt());
    // With the mode gone, the read below meets one key that exists and one that does not.
    settings->remove(QStringLiteral("JoystickPrefs/mode"));
  }

  // Read at once: the flip arrives through its own signal while reading.
  OvQJoystickUserPrefs read(false);
  // 7 differs from the default 0 and from the 4 saved earlier, so it can survive only if the read
  // leaves the mode alone. The spies come after it and start at zero.
  read.setMode(7);
  QSignalSpy flip(&read, &OvQJoystickUserPrefs::cameraFlipChanged);
  QSignalSpy mode(&read, &OvQJoystickUserPrefs::modeChanged);
  read.readState();
  EXPECT_TRUE(read.isCameraFlip());
  ASSERT_EQ(1, flip.count());
  EXPECT_TRUE(flip.at(0).at(0).toBool());
  EXPECT_EQ(7, read.getMode()); // no "/mode": kept
  EXPECT_EQ(0, mode.count());
}

TEST_F(JoystickPrefsTest, TheJoystickOwnsOneObject)
{
  OvQJoystick *joystick = OvQJoystick::getIt();
  ASSERT_NE(nullptr, joystick);
  EXPECT_EQ(joystick, OvQJoystick::getIt());
  // The argument differs between the two calls, but the object is the same: once it exists, later
  // calls return it again.
  OvQJoystickUserPrefs *prefs = joystick->getUserPrefs(true);
  ASSERT_NE(nullptr, prefs);
  EXPECT_EQ(prefs, joystick->getUserPrefs(false));
  // As a QObject child the preferences are deleted along with the joystick, so a caller must not
  // delete them.
  EXPECT_EQ(joystick, prefs->parent());
}

} // namespace
