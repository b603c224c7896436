// The Computer ID prompt: OK saves the page into the live location
// preferences, Cancel leaves them and the page as they were, and the dialog
// keeps the size it was laid out at.

#include "CorvanLocationPrefsDialog.h"
#include "OvQEnv.h"
#include "OvQLineEdit.h"
#include "OvQLocationPrefsBox.h"
#include "OvQLocationUserPrefs.h"
#include "OvQPushButton.h"
#include "PrefsTestStore.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

namespace
{

/// The live location preferences start from their defaults with a known
/// computer name, and are put back afterwards.
class ComputerIdDialogTest : public PrefsStoreTest
{
protected:
  void SetUp() override
  {
    PrefsStoreTest::SetUp();
    myLive = OvQEnv::getIt()->getLocationUserPrefs();
    ASSERT_NE(myLive, nullptr);
    mySaved.reset(myLive->clone());
    std::unique_ptr<OvQUserPrefs> defaults(myLive->createDefault());
    myLive->setPrefs(defaults.get());
    myLive->setComputerName(QStringLiteral("Front desk"));
  }
  void TearDown() override
  {
    if (myLive != nullptr)
      myLive->setPrefs(mySaved.get());
    PrefsStoreTest::TearDown();
  }

  static OvQPushButton *button(CorvanLocationPrefsDialog &dialog, const char *name)
  {
    return dialog.findChild<OvQPushButton *>(QString::fromLatin1(name));
  }

  OvQLocationUserPrefs *myLive = nullptr;
  std::unique_ptr<OvQUserPrefs> mySaved;
};

} // namespace

TEST_F(ComputerIdDialogTest, OkSavesTheTypedIdAndCancelLeavesTheLiveValues)
{
  CorvanLocationPrefsDialog dialog(QStringLiteral("Tolvane"));
  OvQLocationPrefsBox *page = dialog.locationPrefsBox();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(dialog.isModal());
  EXPECT_TRUE(button(dialog, "ok")->isDefault());
  EXPECT_EQ(page->getComputerNameEdit()->text(), QStringLiteral("Front desk"));

  dialog.show();
  page->getComputerNameEdit()->setText(QStringLiteral("Typed then cancelled"));
  QTest::mouseClick(button(dialog, "cancel"), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(myLive->getComputerName(), QStringLiteral("Front desk"));
  EXPECT_EQ(page->getComputerNameEdit()->text(), QStringLiteral("Front desk"));

  dialog.show();
  page->getComputerNameEdit()->setText(QStringLiteral("Lab 2"));
  QTest::mouseClick(button(dialog, "ok"), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(myLive->getComputerName(), QStringLiteral("Lab 2"));
  EXPECT_TRUE(myLive->isUserPrompted());
}

TEST_F(ComputerIdDialogTest, CannotBeResized)
{
  CorvanLocationPrefsDialog dialog(QStringLiteral("Tolvane"));
  dialog.show();
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  EXPECT_GE(dialog.width(), 385);
  EXPECT_GE(dialog.height(), 390);
  const QSize laidOut = dialog.size();
  dialog.resize(laidOut + QSize(200, 150));
  EXPECT_EQ(dialog.size(), laidOut);
  dialog.resize(QSize(100, 100));
  EXPECT_EQ(dialog.size(), laidOut);
}
