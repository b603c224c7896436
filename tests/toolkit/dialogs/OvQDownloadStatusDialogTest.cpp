/*
 * Feeds download messages to the status data of two registered robots and checks how
 * OvQDownloadStatusDialog follows them with its text, visibility, wait cursor and the main
 * window's status bar. A start message shows the dialog and sets the cursor, and the matching
 * COMPLETE messages take the cursor away again. Messages go in through add(), which waits until
 * the data and its listeners have handled them. The override cursor and the toolkit registry
 * belong to the whole application, so the fixture checks the cursor before each test and cleans
 * both up afterwards.
 */
#include "OvQApplication.h"
#include "OvQDownloadStatusData.h"
#include "OvQDownloadStatusDialog.h"
#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>

#include <memory>

namespace {

// The first robot is the one that gets messages; the second has none and serves as the robot to
// switch to.
constexpr int DOWNLOAD_STATUS_DIALOG_ROBOT_ID = 93;
constexpr int OTHER_ROBOT_ID = 94;

// Both texts contain the name R2, so they fit the first robot alone. After a switch to the other
// one, the text has to name R3.
const QString PLEASE_WAIT =
  QStringLiteral("Robot R2's configuration has been modified.\n\nPlease wait while the new data is downloaded.\n");
const QString DOWNLOADED =
  QStringLiteral("Robot R2's configuration has been modified.\n\nThe new data has been downloaded.\n");

/// Two named robots in the environment's registry, each with the download
/// status data every toolkit makes, and the dialog in a main window.
class DownloadStatusDialogTest : public ::testing::Test
{
protected:
  // The registry gets pointers to fixture members, which is why TearDown has to take them out
  // again. A cursor left by another test would make the checks for no override cursor meaningless,
  // so it is refused at the start.
  void SetUp() override
  {
    OvQEnv::getIt()->addToolkit(&robot);
    OvQEnv::getIt()->addToolkit(&other);
    ASSERT_EQ(QApplication::overrideCursor(), nullptr) << "a cursor of an earlier test is still set";
  }

  // The dialog goes first, while its robot is still registered, and then the toolkits go. Override
  // cursors form a stack and each restore takes off one, hence the loop; one test leaves its own
  // cross cursor there.
  void TearDown() override
  {
    dialog.reset();
    OvQEnv::getIt()->removeToolkit(DOWNLOAD_STATUS_DIALOG_ROBOT_ID);
    OvQEnv::getIt()->removeToolkit(OTHER_ROBOT_ID);
    while (QApplication::overrideCursor() != nullptr)
      QApplication::restoreOverrideCursor();
  }

  // The window is the dialog's QObject parent, yet the unique_ptr deletes it earlier. Qt allows
  // this, as a deleted child removes itself from its parent. Calling this again replaces the
  // dialog.
  void makeDialog(int robotId = DOWNLOAD_STATUS_DIALOG_ROBOT_ID)
  {
    dialog = std::make_unique<OvQDownloadStatusDialog>(robotId, QStringLiteral("App - Configuration Updated"),
                                                       &mainWindow, "downloadDialog");
  }

  OvQDownloadStatusData *data() { return robot.getDownloadStatusData(); }

  /// Adds a message and waits until the data has taken it.
  void add(OvQDownloadStatusData *target, const QString &text, OvQDownloadStatusData::AddType type)
  {
    // The message may be taken up later than the call, so the length of the list is noted first
    // and events run until it has grown. The posted events handled afterwards give the dialog its
    // chance to react before the caller checks it.
    const int before = target->getDownloadInfoList().size();
    target->addDownloadInfo(text, type);
    ASSERT_TRUE(processEventsUntil([&] { return target->getDownloadInfoList().size() > before; }));
    processPostedEvents();
  }

  static bool isWaitCursor()
  {
    // The pointer is null when no override is set, so it has to be tested before the shape is
    // read. It refers to the top cursor of the stack.
    return QApplication::overrideCursor() != nullptr &&
           QApplication::overrideCursor()->shape() == Qt::WaitCursor;
  }

  QString statusBarText() { return mainWindow.statusBar()->currentMessage(); }

  TestRobotToolkit robot{DOWNLOAD_STATUS_DIALOG_ROBOT_ID, QStringLiteral("R2")};
  TestRobotToolkit other{OTHER_ROBOT_ID, QStringLiteral("R3")};
  QMainWindow mainWindow;
  // Declared after the robots and the window, so even without TearDown it would be destroyed
  // before them.
  std::unique_ptr<OvQDownloadStatusDialog> dialog;
};

} // namespace

// With no messages the text already reads as downloaded, but that alone must not show the dialog,
// set a cursor or write to the status bar.
TEST_F(DownloadStatusDialogTest, ARobotWithoutNewsLeavesTheDialogHidden)
{
  makeDialog();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("App - Configuration Updated"));
  EXPECT_EQ(dialog->parent(), &mainWindow);
  EXPECT_EQ(dialog->robotId(), DOWNLOAD_STATUS_DIALOG_ROBOT_ID);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_GE(dialog->width(), 300);
  EXPECT_EQ(dialog->statusLabel()->text(), DOWNLOADED);
  EXPECT_EQ(dialog->statusLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(statusBarText().isEmpty());

  // No toolkit: hidden and empty.
  dialog->setRobotId(4711);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->statusLabel()->text().isEmpty());
}

// Having no data is an ordinary state at construction, so the dialog starts hidden and empty
// without an assertion. It must also remain usable: setRobotId() with a registered robot fills in
// the text afterwards.
TEST_F(DownloadStatusDialogTest, MadeWithoutARobotsDataItWaitsHiddenWithoutAnAssertion)
{
  struct Case
  {
    const char *name;
    int robotId;
  };
  const Case cases[] = {{"no robot current", 0}, {"no toolkit", 4711}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // Made before the dialog, so that messages from the constructor are caught too. Each case has
    // its own capture.
    QtMessageCapture capture;
    makeDialog(c.robotId);
    EXPECT_FALSE(capture.contains(QStringLiteral("ASSERT:"))) << capture.messages().join('\n').toStdString();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->statusLabel()->text().isEmpty());
    EXPECT_GE(dialog->width(), 300);
    // The robot it follows next gets its text.
    dialog->setRobotId(DOWNLOAD_STATUS_DIALOG_ROBOT_ID);
    EXPECT_EQ(dialog->statusLabel()->text(), DOWNLOADED);
  }
}

TEST_F(DownloadStatusDialogTest, ADownloadShowsTheDialogWithTheWaitCursorUntilItCompletes)
{
  makeDialog();
  add(data(), QStringLiteral("Configuration changed"), OvQDownloadStatusData::UPDATE_NEEDS_ACK);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->statusLabel()->text(), PLEASE_WAIT);
  EXPECT_TRUE(isWaitCursor());
  EXPECT_TRUE(dialog->isWaitCursorSet());
  EXPECT_EQ(statusBarText(), QStringLiteral("Downloading configuration data..."));
  // A window that is not active has no widget with the keyboard focus, which can happen in a test
  // run. focusWidget() still names the child that would receive it, so either answer will do.
  EXPECT_TRUE(dialog->okButton()->hasFocus() || dialog->focusWidget() == dialog->okButton());

  add(data(), QStringLiteral("Configuration downloaded"), OvQDownloadStatusData::COMPLETE);
  // The end of the download changes the text and the cursor but does not close the dialog; the
  // user still has to see the news and press OK.
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->statusLabel()->text(), DOWNLOADED);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(dialog->isWaitCursorSet());
  EXPECT_EQ(statusBarText(), QStringLiteral("Configuration download complete"));
}

// Starts and finishes are counted: two UPDATE messages make two open downloads, the first COMPLETE
// leaves one, and the second leaves none. The text and the cursor change back at none.
TEST_F(DownloadStatusDialogTest, TwoStartsNeedTwoFinishesAndPushTheCursorOnce)
{
  makeDialog();
  add(data(), QStringLiteral("first"), OvQDownloadStatusData::UPDATE);
  add(data(), QStringLiteral("second"), OvQDownloadStatusData::UPDATE);
  add(data(), QStringLiteral("first done"), OvQDownloadStatusData::COMPLETE);
  EXPECT_EQ(dialog->statusLabel()->text(), PLEASE_WAIT);
  EXPECT_TRUE(isWaitCursor());
  EXPECT_EQ(statusBarText(), QStringLiteral("Downloading configuration data..."));

  add(data(), QStringLiteral("second done"), OvQDownloadStatusData::COMPLETE);
  EXPECT_EQ(dialog->statusLabel()->text(), DOWNLOADED);
  // Also shows that the second start set no further cursor. Two pushes with a single restore would
  // leave a wait cursor here.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// OK stores the acknowledgement in the robot's data, so it outlasts a switch to another robot and
// back. A later start message counts as new and shows the dialog again.
TEST_F(DownloadStatusDialogTest, OkAcknowledgesSoThatTheSameNewsDoesNotComeBack)
{
  makeDialog();
  add(data(), QStringLiteral("changed"), OvQDownloadStatusData::UPDATE_NEEDS_ACK);
  add(data(), QStringLiteral("done"), OvQDownloadStatusData::COMPLETE);
  ASSERT_TRUE(dialog->isVisible());

  dialog->okButton()->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(data()->isAcked());
  EXPECT_TRUE(statusBarText().isEmpty());

  dialog->setRobotId(OTHER_ROBOT_ID);
  EXPECT_FALSE(dialog->isVisible());
  dialog->setRobotId(DOWNLOAD_STATUS_DIALOG_ROBOT_ID);
  EXPECT_FALSE(dialog->isVisible());
  // The messages are joined by line breaks, so two messages contain exactly one. Acknowledging
  // hides the dialog but does not clear the history.
  EXPECT_EQ(dialog->detailsView()->toPlainText().count(QLatin1Char('\n')), 1) << "both messages listed";

  // New news brings it back.
  add(data(), QStringLiteral("changed again"), OvQDownloadStatusData::UPDATE);
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(DownloadStatusDialogTest, TheDetailsUnfoldTheHistoryAsPlainText)
{
  makeDialog();
  add(data(), QStringLiteral("<b>Section</b> & more"), OvQDownloadStatusData::UPDATE);
  EXPECT_EQ(dialog->detailsButton()->text(), QStringLiteral("Details >>>"));
  EXPECT_FALSE(dialog->detailsView()->isVisible());
  // Taken before the click, since unfolding makes the dialog grow. After folding, the height is
  // compared with the unfolded one alone and need not return to this exact value.
  const int foldedHeight = dialog->height();

  dialog->detailsButton()->click();
  EXPECT_EQ(dialog->detailsButton()->text(), QStringLiteral("Details <<<"));
  EXPECT_TRUE(dialog->detailsView()->isVisible());
  const int unfoldedHeight = dialog->height();
  EXPECT_GT(unfoldedHeight, foldedHeight);
  // Text stands before the " - " in each entry, so just the end is compared. The tags and the "&"
  // have to come through unchanged, which they would not if the view read them as markup.
  EXPECT_TRUE(dialog->detailsView()->toPlainText().endsWith(QStringLiteral(" - <b>Section</b> & more")))
      << dialog->detailsView()->toPlainText().toStdString();

  dialog->detailsButton()->click();
  EXPECT_EQ(dialog->detailsButton()->text(), QStringLiteral("Details >>>"));
  EXPECT_FALSE(dialog->detailsView()->isVisible());
  EXPECT_LT(dialog->height(), unfoldedHeight);

  // The history of a robot comes in when the dialog turns to it.
  dialog->setRobotId(OTHER_ROBOT_ID);
  EXPECT_TRUE(dialog->detailsView()->toPlainText().isEmpty());
  dialog->setRobotId(DOWNLOAD_STATUS_DIALOG_ROBOT_ID);
  EXPECT_EQ(dialog->detailsView()->toPlainText(), data()->getDownloadInfoList().join(QLatin1Char('\n')));
}

// The cursor belongs to the robot being followed and not to the download. Leaving a busy robot
// takes the cursor away, and coming back sets it again because the download is still open in that
// robot's data.
TEST_F(DownloadStatusDialogTest, SwitchingRobotsDuringADownloadRestoresTheCursor)
{
  makeDialog();
  add(data(), QStringLiteral("changed"), OvQDownloadStatusData::UPDATE);
  ASSERT_TRUE(isWaitCursor());

  dialog->setRobotId(OTHER_ROBOT_ID);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->statusLabel()->text(),
            QStringLiteral("Robot R3's configuration has been modified.\n\nThe new data has been downloaded.\n"));

  // Back to the robot still downloading: shown, with the cursor again.
  dialog->setRobotId(DOWNLOAD_STATUS_DIALOG_ROBOT_ID);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(isWaitCursor());
  // Destroyed in the middle of a download: the override cursor is application-wide and would
  // otherwise stay after the dialog that set it.
  dialog.reset();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the dialog took its cursor with it";
}

// The dialog may restore only a cursor that it has set itself. Switching between idle robots must
// leave the cross cursor alone; during a download the wait cursor lies on top of it, and the
// finish uncovers it again.
TEST_F(DownloadStatusDialogTest, AnotherOverrideCursorIsNeverTakenAway)
{
  QApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
  makeDialog();
  dialog->setRobotId(OTHER_ROBOT_ID);
  dialog->setRobotId(DOWNLOAD_STATUS_DIALOG_ROBOT_ID);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);

  add(data(), QStringLiteral("changed"), OvQDownloadStatusData::UPDATE);
  EXPECT_TRUE(isWaitCursor());
  add(data(), QStringLiteral("done"), OvQDownloadStatusData::COMPLETE);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
}

// The window type is settled when the dialog is shown: a tool window without a main widget, an
// ordinary dialog with one. The dialog is therefore hidden before the main widget changes and
// shown again after it.
TEST_F(DownloadStatusDialogTest, ShownAsAToolWindowOnlyWhileTheApplicationHasNoMainWidget)
{
  makeDialog();
  add(data(), QStringLiteral("changed"), OvQDownloadStatusData::UPDATE);
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowType(), Qt::Tool);
  dialog->hide();

  OvQApplication *app = OvQApplication::getApp();
  ASSERT_NE(app, nullptr);
  // The application object outlives this test but mainWindow does not, so the former main widget
  // is kept and put back. The checks in between are EXPECTs, which do not return early and so
  // cannot skip that step.
  QWidget *previous = app->mainWidget();
  app->setMainWidget(&mainWindow);
  dialog->show();
  EXPECT_EQ(dialog->windowType(), Qt::Dialog);
  EXPECT_TRUE(dialog->isVisible());
  app->setMainWidget(previous);
}
