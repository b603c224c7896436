// The joystick page: its working copy follows every click, saving reaches
// the joystick's live preferences and the store, cancelling restores.
#include <gtest/gtest.h>

#include "OvQCheckBox.h"
#include "OvQJoystick.h"
#include "OvQJoystickPrefsBox.h"
#include "OvQJoystickUserPrefs.h"
#include "PrefsTestStore.h"

#include <QSignalSpy>

#include <memory>

namespace {

/// The joystick's live preferences start unflipped and are put back after.
class JoystickPageTest : public PrefsStoreTest
{
protected:
  // The base fixture's set-up runs before the joystick is touched, and TearDown goes the other way
  // round, putting the flip back while the base fixture is still in place.
  void SetUp() override
  {
    PrefsStoreTest::SetUp();
    myLive = OvQJoystick::getIt()->getUserPrefs(true);
    ASSERT_NE(nullptr, myLive);
    myWasFlip = myLive->isCameraFlip();
    // Starting from false fixes the direction of the first click: it turns the flag to true,
    // whatever value the joystick had before the test.
    myLive->setCameraFlip(false);
  }
  void TearDown() override
  {
    myLive->setCameraFlip(myWasFlip);
    PrefsStoreTest::TearDown();
  }

  OvQJoystickUserPrefs *myLive = nullptr;
  bool myWasFlip = false;
};

TEST_F(JoystickPageTest, EditsAWorkingCopyAndSavesIntoTheLiveObject)
{
  OvQJoystickPrefsBox page(nullptr);
  EXPECT_EQ(QStringLiteral("&Joystick"), page.getTabLabel());
  EXPECT_EQ(myLive, page.getAppUserPrefs());
  OvQJoystickUserPrefs *copy = page.getJoystickUserPrefs();
  ASSERT_NE(nullptr, copy);
  // Two separate objects are what make cancelling possible: clicks change the copy while the live
  // object keeps the last saved value. The page is the copy's QObject parent, so Qt deletes the
  // copy together with the page.
  EXPECT_NE(myLive, copy);
  EXPECT_EQ(&page, copy->parent());
  OvQCheckBox *check = page.getFlipCheckBox();
  ASSERT_NE(nullptr, check);
  EXPECT_EQ(QStringLiteral("flipYCheck"), check->objectName());
  EXPECT_EQ(QStringLiteral("Fly mode for camera"), check->text());
  EXPECT_FALSE(check->isChecked());
  EXPECT_TRUE(page.isEnabled());

  // Attached before the click, the spy covers both steps. The later count of 1 therefore means
  // that the click sent nothing from the live object and saving changed it once.
  QSignalSpy liveFlip(myLive, &OvQJoystickUserPrefs::cameraFlipChanged);
  check->click();
  EXPECT_TRUE(copy->isCameraFlip()); // at once
  EXPECT_FALSE(myLive->isCameraFlip());

  page.savePrefs();
  EXPECT_TRUE(myLive->isCameraFlip());
  EXPECT_EQ(1, liveFlip.count());
  // The value is read back through a separate settings object, where the flag appears as the text
  // "true".
  EXPECT_EQ(QStringLiteral("true"),
            openNative()->value(QStringLiteral("JoystickPrefs/isCameraFlip")).toString());

  // Copy and live object are both true after the save, so this click makes them differ: copy
  // false, live true. The reset then has something to undo, and the check box must follow the copy
  // back to true.
  check->click();
  EXPECT_FALSE(copy->isCameraFlip());
  page.resetPrefs();
  EXPECT_TRUE(copy->isCameraFlip());
  EXPECT_TRUE(check->isChecked());
}

TEST_F(JoystickPageTest, ShowsOtherPreferencesAndFollowsOnlyThem)
{
  // The live value is set before the page is built, because the page takes its copy in the
  // constructor.
  myLive->setCameraFlip(true);
  OvQJoystickPrefsBox page(nullptr);
  OvQJoystickUserPrefs *copy = page.getJoystickUserPrefs();
  ASSERT_NE(nullptr, copy);
  EXPECT_TRUE(page.getFlipCheckBox()->isChecked());

  OvQJoystickUserPrefs other(false);
  page.setUserPrefs(&other);
  EXPECT_FALSE(page.getFlipCheckBox()->isChecked());
  page.getFlipCheckBox()->click();
  EXPECT_TRUE(other.isCameraFlip());
  EXPECT_TRUE(copy->isCameraFlip()); // no longer connected: left as it was

  // The cast gives the null pointer the base class type. Losing its preferences unticks the box,
  // and that change must not be written into the object shown before: other stays true.
  page.setUserPrefs(static_cast<OvQUserPrefs *>(nullptr));
  EXPECT_FALSE(page.getFlipCheckBox()->isChecked());
  EXPECT_FALSE(page.isEnabled());
  EXPECT_TRUE(other.isCameraFlip());
}

TEST_F(JoystickPageTest, GivenPreferencesAreEditedDirectly)
{
  // Declared before the page, the given object outlives it. The page uses this very object and
  // makes no copy, unlike a page built with nullptr.
  OvQJoystickUserPrefs given(false);
  given.setCameraFlip(true);
  OvQJoystickPrefsBox page(&given);
  EXPECT_EQ(&given, page.getJoystickUserPrefs());
  EXPECT_TRUE(page.getFlipCheckBox()->isChecked());
}

} // namespace
