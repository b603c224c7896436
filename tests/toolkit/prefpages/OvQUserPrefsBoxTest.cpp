/*
 * Checks the base preferences page and the dialog that holds a single page. A page edits a working
 * copy: saving copies it into the live object and writes the store, resetting copies the live
 * object back and shows the page again. The dialog drives the same two paths, with OK verifying
 * before it saves and Cancel resetting without verifying. The line edit helpers are tested
 * separately on a page without preferences, including their reports for bad text and null edits.
 */
#include "OvQPushButton.h"
#include "OvQStringHistoryUserPrefs.h"
#include "OvQUserPrefsBox.h"
#include "OvQUserPrefsSingleDialog.h"

#include "PrefsTestStore.h"
#include "TestPrefsPage.h"

#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString GROUP = QStringLiteral("/PageTest");

/// A base page whose verifyInput() is the base's.
class PlainPage : public OvQUserPrefsBox
{
public:
  // The page has neither a working copy nor a live object, which is enough for verifyInput() and
  // the line edit helpers.
  PlainPage() : OvQUserPrefsBox(nullptr) {}
  QString getTabLabel() override { return QStringLiteral("&Plain"); }
  OvQUserPrefs *getAppUserPrefs() override { return nullptr; }
};

// Holds a live object and a working copy of the same settings group. Both are members, so they
// outlive the pages and dialogs that the tests create as locals.
class UserPrefsBoxTest : public PrefsStoreTest
{
protected:
  OvQStringHistoryUserPrefs myLive{GROUP, false};
  OvQStringHistoryUserPrefs myWorking{GROUP, false};

  // Reads the store through fresh settings rather than through the tested objects. It takes the
  // first key containing "current" in any case, so the tests do not depend on the exact key name.
  // An empty result means that no such key exists or that its value is empty.
  QString storedCurrent()
  {
    auto settings = openNative();
    settings->beginGroup(GROUP);
    QStringList keys = settings->allKeys();
    for (const QString &key : keys)
    {
      if (key.contains(QStringLiteral("current"), Qt::CaseInsensitive))
        return settings->value(key).toString();
    }
    return QString();
  }
};

} // namespace

TEST_F(UserPrefsBoxTest, PageHasItsSizeMarginAndWorkingCopy)
{
  TestPrefsPage page(&myWorking, &myLive);
  EXPECT_EQ(QSize(300, 200), page.minimumSize());
  EXPECT_EQ(10, page.margin());
  EXPECT_EQ(&myWorking, page.getUserPrefs());
  // The qualified call runs the base's version directly, without virtual dispatch.
  page.OvQUserPrefsBox::setUserPrefs(&myLive);
  EXPECT_EQ(&myLive, page.getUserPrefs());

  PlainPage plain;
  EXPECT_TRUE(plain.verifyInput(true));
  EXPECT_TRUE(plain.verifyInput(false));
  EXPECT_TRUE(plain.verifyInput());
}

TEST_F(UserPrefsBoxTest, SaveCopiesTheWorkingCopyIntoTheLiveObjectAndWritesIt)
{
  myWorking.setCurrent(QStringLiteral("alpha"));
  TestPrefsPage page(&myWorking, &myLive);
  page.savePrefs();
  EXPECT_EQ(QStringLiteral("alpha"), myLive.getCurrent());
  EXPECT_EQ(QStringLiteral("alpha"), storedCurrent());
}

TEST_F(UserPrefsBoxTest, SaveWithoutLiveObjectWritesNothing)
{
  myWorking.setCurrent(QStringLiteral("alpha"));
  TestPrefsPage page(&myWorking, nullptr);
  page.savePrefs();
  // The whole store must be empty, not just the group, so this relies on the fixture starting with
  // no stored keys.
  EXPECT_TRUE(openNative()->allKeys().isEmpty());
}

TEST_F(UserPrefsBoxTest, ResetRestoresTheWorkingCopyAndShowsItAgain)
{
  myLive.setCurrent(QStringLiteral("live"));
  myWorking.setCurrent(QStringLiteral("edited"));
  TestPrefsPage page(&myWorking, &myLive);
  // The live values are copied into the existing working object, so the page keeps the same
  // pointer, and mySetCount shows that it was handed to the page once more.
  page.resetPrefs();
  EXPECT_EQ(QStringLiteral("live"), myWorking.getCurrent());
  EXPECT_EQ(1, page.mySetCount);
  EXPECT_EQ(&myWorking, page.getUserPrefs());

  // Without a live object the working copy stays, and is shown again.
  page.myAppPrefs = nullptr;
  myWorking.setCurrent(QStringLiteral("kept"));
  page.resetPrefs();
  EXPECT_EQ(QStringLiteral("kept"), myWorking.getCurrent());
  EXPECT_EQ(2, page.mySetCount);
}

TEST(UserPrefsBoxLineEditTest, IntegersReadAndWrite)
{
  PlainPage page;
  QLineEdit edit;
  page.setLineEditInt(&edit, -7);
  EXPECT_EQ(QStringLiteral("-7"), edit.text());
  EXPECT_EQ(-7, page.getLineEditInt(&edit));

  struct Case
  {
    const char *text;
    int value;
    bool isWarned;
  };
  // Empty text counts as 0 and is no error. Other text must be an integer as a whole: "12x" gives
  // 0 and not 12, and "1.5" is not truncated to 1.
  const Case cases[] = {{"", 0, false}, {"42", 42, false}, {"abc", 0, true}, {"1.5", 0, true},
                        {"12x", 0, true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    edit.setText(QString::fromLatin1(c.text));
    // A new capture for each row, so a report from an earlier row cannot satisfy the check of a
    // later one.
    QtMessageCapture capture;
    EXPECT_EQ(c.value, page.getLineEditInt(&edit));
    // The failed conversion is reported as an assertion message, yet the call still returns 0 to
    // its caller.
    EXPECT_EQ(c.isWarned, capture.contains(QStringLiteral("ASSERT: \"ok\"")));
  }
}

TEST(UserPrefsBoxLineEditTest, DoublesReadAndWrite)
{
  PlainPage page;
  QLineEdit edit;
  // Six significant digits are written, so 1/3 becomes 0.333333 and 1234567 becomes 1.23457e+06.
  // Such values do not survive a round trip, while 2.5 does.
  page.setLineEditDouble(&edit, 1.0 / 3.0);
  EXPECT_EQ(QStringLiteral("0.333333"), edit.text());
  page.setLineEditDouble(&edit, 1234567.0);
  EXPECT_EQ(QStringLiteral("1.23457e+06"), edit.text());
  page.setLineEditDouble(&edit, 2.5);
  EXPECT_DOUBLE_EQ(2.5, page.getLineEditDouble(&edit));

  edit.clear();
  EXPECT_DOUBLE_EQ(0.0, page.getLineEditDouble(&edit));
  edit.setText(QStringLiteral("two"));
  QtMessageCapture capture;
  EXPECT_DOUBLE_EQ(0.0, page.getLineEditDouble(&edit));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"ok\"")));
}

TEST(UserPrefsBoxLineEditTest, NullEditIsReportedAndReadsAsZero)
{
  PlainPage page;
  QtMessageCapture capture;
  EXPECT_EQ(0, page.getLineEditInt(nullptr));
  EXPECT_DOUBLE_EQ(0.0, page.getLineEditDouble(nullptr));
  page.setLineEditInt(nullptr, 3);
  page.setLineEditDouble(nullptr, 3.0);
  // Two reads and two writes with a null edit give one report each. The reads still return 0 and
  // the writes do nothing else.
  EXPECT_EQ(4, capture.count(QStringLiteral("ASSERT: \"lineEdit != NULL\"")));
}

namespace {

// Compares the raw button text, so the mnemonic's ampersand is part of the search: "&OK" is found,
// "OK" is not. Returns null when there is no match, which the callers that click at once do not
// check.
QPushButton *buttonWithText(QWidget *parent, const QString &text)
{
  for (QPushButton *button : parent->findChildren<QPushButton *>())
  {
    if (button->text() == text)
      return button;
  }
  return nullptr;
}

} // namespace

TEST_F(UserPrefsBoxTest, SingleDialogHasOkAndCancel)
{
  OvQUserPrefsSingleDialog dialog(QStringLiteral("Caption"), nullptr, "single", true);
  EXPECT_EQ(QStringLiteral("Caption"), dialog.windowTitle());
  EXPECT_TRUE(dialog.isModal());
  EXPECT_FALSE(dialog.isSizeGripEnabled());
  QPushButton *ok = buttonWithText(&dialog, QStringLiteral("&OK"));
  QPushButton *cancel = buttonWithText(&dialog, QStringLiteral("&Cancel"));
  ASSERT_NE(nullptr, ok);
  ASSERT_NE(nullptr, cancel);
  EXPECT_NE(nullptr, dynamic_cast<OvQPushButton *>(ok));
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(nullptr, dialog.getPrefsBox());

  // With no page, OK and Cancel simply close.
  dialog.show();
  ok->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(QDialog::Accepted, dialog.result());
}

TEST_F(UserPrefsBoxTest, SingleDialogTakesOnePageOnly)
{
  OvQUserPrefsSingleDialog dialog(QStringLiteral("Caption"));
  // The accepted page becomes a child of the dialog and is deleted with it, hence the heap. The
  // second page stays on the stack because the dialog refuses it and never becomes its parent.
  TestPrefsPage *page = new TestPrefsPage(&myWorking, &myLive);
  TestPrefsPage other(&myWorking, &myLive);
  {
    // The capture ends with this block, so its message cannot be mistaken for the one expected
    // from the second page. Both refusals report the same combined condition.
    QtMessageCapture capture;
    EXPECT_FALSE(dialog.setPrefsBox(nullptr));
    EXPECT_TRUE(capture.contains(QStringLiteral(
      "ASSERT: \"(myLayout != NULL) && (myPrefsBox == NULL) && (box != NULL)\"")));
  }
  EXPECT_TRUE(dialog.setPrefsBox(page));
  EXPECT_EQ(page, dialog.getPrefsBox());
  EXPECT_EQ(&dialog, page->parentWidget());
  // The page sits above the buttons.
  QVBoxLayout *layout = qobject_cast<QVBoxLayout *>(dialog.layout());
  ASSERT_NE(nullptr, layout);
  // Index 0 puts the page first in the vertical layout, although the buttons were there before it.
  EXPECT_EQ(0, layout->indexOf(page));

  QtMessageCapture capture;
  EXPECT_FALSE(dialog.setPrefsBox(&other));
  EXPECT_TRUE(capture.contains(QStringLiteral("(myPrefsBox == NULL)")));
  EXPECT_EQ(page, dialog.getPrefsBox());
}

TEST_F(UserPrefsBoxTest, SingleDialogOkSavesOnlyValidInput)
{
  OvQUserPrefsSingleDialog dialog(QStringLiteral("Caption"));
  TestPrefsPage *page = new TestPrefsPage(&myWorking, &myLive);
  ASSERT_TRUE(dialog.setPrefsBox(page));
  myWorking.setCurrent(QStringLiteral("typed"));

  page->myIsValid = false;
  dialog.show();
  buttonWithText(&dialog, QStringLiteral("&OK"))->click();
  EXPECT_TRUE(dialog.isVisible());
  // OK verified the page exactly once and passed true. The refusal kept the dialog open and left
  // both the live object and the store empty.
  EXPECT_EQ(QList<bool>{true}, page->myVerifyFlags);
  EXPECT_TRUE(myLive.getCurrent().isEmpty());
  EXPECT_TRUE(storedCurrent().isEmpty());

  page->myIsValid = true;
  // The same click goes through once the page accepts, so a refused OK leaves the dialog usable.
  buttonWithText(&dialog, QStringLiteral("&OK"))->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(QDialog::Accepted, dialog.result());
  EXPECT_EQ(QStringLiteral("typed"), myLive.getCurrent());
  EXPECT_EQ(QStringLiteral("typed"), storedCurrent());
}

TEST_F(UserPrefsBoxTest, SingleDialogCancelRestoresTheWorkingCopy)
{
  myLive.setCurrent(QStringLiteral("live"));
  OvQUserPrefsSingleDialog dialog(QStringLiteral("Caption"));
  TestPrefsPage *page = new TestPrefsPage(&myWorking, &myLive);
  ASSERT_TRUE(dialog.setPrefsBox(page));
  myWorking.setCurrent(QStringLiteral("typed"));
  page->myIsValid = false; // Cancel never asks.

  dialog.show();
  buttonWithText(&dialog, QStringLiteral("&Cancel"))->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(QDialog::Rejected, dialog.result());
  EXPECT_EQ(QStringLiteral("live"), myWorking.getCurrent());
  // The page was shown again once, after the live value had replaced the typed one. The empty
  // store below shows that Cancel writes nothing.
  EXPECT_EQ(1, page->mySetCount);
  EXPECT_TRUE(page->myVerifyFlags.isEmpty());
  EXPECT_TRUE(storedCurrent().isEmpty());
}
