// Keyboard preferences: the modifier tables, silent setters, the stored keys
// and the environment's object, which is never read or saved.
#include <gtest/gtest.h>

#include "OvQEnv.h"
#include "OvQKeyboardUserPrefs.h"
#include "PrefsTestStore.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>

namespace {

using KeyboardPrefsTest = PrefsStoreTest;

TEST(OvQKeyboardUserPrefsTest, ModifierTexts)
{
  // Masks are sums of single bits: 768 is 256 + 512 and reads "Ctrl-Shift", 1792 adds 1024 for
  // "Ctrl-Shift-Alt". 2048 has no text and also blanks a mask that contains it, as 2048 + 256
  // shows.
  const struct
  {
    int mask;
    const char *text;
  } cases[] = {{256, "Shift"},     {512, "Ctrl"},     {768, "Ctrl-Shift"}, {1024, "Alt"},
               {1280, "Shift-Alt"}, {1536, "Ctrl-Alt"}, {1792, "Ctrl-Shift-Alt"},
               {2048, ""},          {2048 + 256, ""},   {0, ""},             {-1, ""}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(QString::fromLatin1(c.text), OvQKeyboardUserPrefs::getStateText(c.mask));
  }
}

TEST(OvQKeyboardUserPrefsTest, ModifierKeys)
{
  // Only a mask of exactly one modifier maps to a key; 768 holds two and gives -1, as do 0 and 1.
  // Unlike in the text table, 2048 does have an entry here.
  const struct
  {
    int mask;
    int key;
  } cases[] = {{256, 4128}, {512, 4129}, {1024, 4131}, {2048, 4130},
               {768, -1},   {1280, -1},  {0, -1},      {1, -1}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(c.key, OvQKeyboardUserPrefs::getStateKey(c.mask));
  }
}

TEST(OvQKeyboardUserPrefsTest, SettersAreSilentAndSetPrefsSignalsOnce)
{
  OvQKeyboardUserPrefs prefs(false);
  EXPECT_EQ(QStringLiteral("/KeyboardPrefs"), prefs.getGroupName());
  EXPECT_EQ(256, prefs.getZoomState());
  EXPECT_EQ(512, prefs.getRobotControlState());

  // Both values really change below, yet the count stays at 0. Code that sets them one by one has
  // to announce the change itself.
  QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
  prefs.setZoomState(1024);
  prefs.setRobotControlState(768);
  EXPECT_EQ(0, spy.count());
  EXPECT_EQ(1024, prefs.getZoomState());
  EXPECT_EQ(768, prefs.getRobotControlState());

  std::unique_ptr<OvQUserPrefs> made(prefs.clone());
  auto *clone = qobject_cast<OvQKeyboardUserPrefs *>(made.get());
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(1024, clone->getZoomState());
  EXPECT_EQ(768, clone->getRobotControlState());

  std::unique_ptr<OvQUserPrefs> defaults(prefs.createDefault());
  // prefs holds 1024 and 768 while the defaults are 256 and 512, so two values change in one copy
  // and one signal covers both.
  QSignalSpy copySpy(&prefs, &OvQUserPrefs::prefsChanged);
  ASSERT_TRUE(prefs.setPrefs(defaults.get()));
  EXPECT_EQ(1, copySpy.count());
  EXPECT_EQ(256, prefs.getZoomState());
  EXPECT_EQ(512, prefs.getRobotControlState());
  EXPECT_FALSE(prefs.setPrefs(nullptr));
}

TEST_F(KeyboardPrefsTest, RoundTripThroughTheGroup)
{
  OvQKeyboardUserPrefs prefs(false);
  prefs.setZoomState(1024);
  // 1536 is 512 + 1024, a combination, so the round trip shows that the mask is stored as a whole
  // number and not reduced to one modifier.
  prefs.setRobotControlState(1536);
  prefs.saveState();
  {
    auto settings = openNative();
    EXPECT_EQ(1024, settings->value(QStringLiteral("KeyboardPrefs/zoomState")).toInt());
    EXPECT_EQ(1536, settings->value(QStringLiteral("KeyboardPrefs/robotControlState")).toInt());
    settings->remove(QStringLiteral("KeyboardPrefs/robotControlState"));
  }
  OvQKeyboardUserPrefs read(false);
  // 768 matches neither the default 512 nor the 1536 just removed, which tells a kept value from a
  // reset one.
  read.setRobotControlState(768);
  QSignalSpy spy(&read, &OvQUserPrefs::prefsChanged);
  read.readState();
  EXPECT_EQ(1024, read.getZoomState());
  EXPECT_EQ(768, read.getRobotControlState()); // missing: kept
  // The zoom state went from 256 to 1024 during the read, so the silence is not for lack of a
  // change.
  EXPECT_EQ(0, spy.count());
}

TEST_F(KeyboardPrefsTest, TheEnvironmentsObjectIsNeverReadOrSaved)
{
  {
    // The store gets a value other than the default before the environment is asked for its
    // object; the 256 expected below then shows that the stored 1024 was not picked up.
    auto settings = openNative();
    settings->setValue(QStringLiteral("KeyboardPrefs/zoomState"), 1024);
  }
  OvQEnv *env = OvQEnv::getIt();
  OvQKeyboardUserPrefs *prefs = env->getKeyboardUserPrefs();
  ASSERT_NE(nullptr, prefs);
  EXPECT_EQ(prefs, env->getKeyboardUserPrefs());
  // The environment is the QObject parent and deletes the object, so the test holds a plain
  // pointer.
  EXPECT_EQ(env, prefs->parent());
  EXPECT_EQ(256, prefs->getZoomState());
  QCoreApplication *app = QCoreApplication::instance();
  // disconnect() returns true only if it found such a connection. False means that quitting the
  // application does not call saveState() on this object.
  EXPECT_FALSE(QObject::disconnect(app, &QCoreApplication::aboutToQuit, prefs,
                                   &OvQUserPrefs::saveState));
}

} // namespace
