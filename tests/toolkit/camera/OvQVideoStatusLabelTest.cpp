/*
 * Checks a label that watches a camera's video data and raises an alert, with a message box and a
 * border on the video window, once the last picture is too old. The fixture builds a connected
 * robot, one stream with a settable clock, and a shown panel holding the window. A test creates
 * the label, moves the clock relative to the last picture and runs the label's check by hand, so
 * alert times of minutes or an hour need no real waiting. It then compares the label's status with
 * what the label, window and box show.
 */
#include "OvQVideoStatusLabel.h"

#include "OvQCameraCollectionData.h"
#include "OvQEnv.h"
#include "OvQMessageBox.h"
#include "OvQCheckBox.h"
#include "OvQPushButton.h"
#include "OvQVideoWindow.h"

#include "ClockedVideoData.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestCommandedRobot.h"
#include "VideoTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QWidget>

#include <climits>

namespace
{

/// A video window that remembers the border colour it was given.
class RecordingVideoWindow : public OvQVideoWindow
{
public:
  using OvQVideoWindow::OvQVideoWindow;
  void setBorderColor(const QColor &color) override
  {
    // Recorded before forwarding. Until the first call lastBorderColor is an invalid QColor, so it
    // cannot pass for the alert colour.
    lastBorderColor = color;
    OvQVideoWindow::setBorderColor(color);
  }
  QColor lastBorderColor;
};

/// Robot 47 ("hall<i>7</i>:7272") with one camera whose display name carries markup, connected;
/// the camera's video data on a clock the test moves, its last picture at
/// the start; a status label with the default alert time in a shown panel,
/// watching the data and a video window.
class OvQVideoStatusLabelTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 47;
  static constexpr qint64 START = 100000;

  OvQVideoStatusLabelTest()
  {
    // The "do not show again" choices are static and outlive a single test. Without a reset before
    // and after, one test's ticked check box could keep the box away in the next.
    OvQOptionalMessageBox::resetShowMessages();
    OvQCameraCollectionData *cameras = new OvQCameraCollectionData(ROBOT_ID, nullptr);
    cameras->addCamera(QStringLiteral("front"), QStringLiteral("PTZ"), QStringLiteral("Front <b>&</b> cam"),
                       QStringLiteral("PTZ"));
    robot.toolkit().stockCameraCollectionData(cameras);
    // Every robot may call its camera the same: the box names the robot.
    robot.toolkit().setName(QStringLiteral("hall<i>7</i>:7272"));
    robot.toolkit().setConnected(true);
    processPostedEvents();
    // The clock is set before the frame is written, so that the frame's age counts from START, the
    // value lastPictureTime begins with.
    video.myNow = START;
    writeVideoFrame(video, QByteArray("frame"), 4, 3);
    // A child widget only reports isVisible() when its ancestors are shown, so the visibility
    // checks depend on the panel being shown.
    panel.show();
  }
  ~OvQVideoStatusLabelTest() override { OvQOptionalMessageBox::resetShowMessages(); }

  /// Makes the label (its constructor runs the first check).
  void makeLabel(int delayAlertTime = OvQVideoStatusLabel::DEFAULT_DELAY_ALERT_MSECS)
  {
    // The panel owns the label and deletes it with its other children unless a test deletes it
    // first. The window is attached after construction, so the constructor's own check runs
    // without one.
    label = new OvQVideoStatusLabel(&video, delayAlertTime, &panel);
    label->setVideoWindow(window);
  }
  /// Moves the clock to that long after the last picture and checks.
  void checkAfter(qint64 msecsSincePicture)
  {
    // The time is counted from the last picture, not from the previous check. With the picture at
    // 100000, checkAfter(10000) and then checkAfter(11000) set the clock to 110000 and 111000. A
    // smaller value moves the clock back.
    video.myNow = lastPictureTime + msecsSincePicture;
    label->handleTimeout();
  }
  void pictureArrives()
  {
    // The new picture is dated at the clock's current time, so move the clock first. After
    // checkAfter(15000) the picture counts from 115000, and checkAfter(200) then means 115200.
    lastPictureTime = video.myNow;
    writeVideoFrame(video, QByteArray("frame"), 4, 3);
  }
  /// The camera as the box names it: its name and its robot, escaped.
  QString escapedName() const
  {
    // Written out by hand rather than escaped by code, so a missing or doubled escape in the
    // label's text shows up as a difference.
    return QStringLiteral("Front &lt;b&gt;&amp;&lt;/b&gt; cam on robot hall&lt;i&gt;7&lt;/i&gt;:7272");
  }

  // The declaration order matters: the window needs the video and the panel, and the video needs
  // the producer. Destruction runs in reverse, so the panel takes the window and label down while
  // the video they watch still exists.
  TestCommandedRobot robot{ROBOT_ID};
  TestVideoProducer producer;
  ClockedVideoData video{ROBOT_ID, QStringLiteral("front"), &producer};
  qint64 lastPictureTime = START;
  QWidget panel;
  RecordingVideoWindow *window = new RecordingVideoWindow(&video, &panel);
  OvQVideoStatusLabel *label = nullptr;
};

} // namespace

TEST_F(OvQVideoStatusLabelTest, AlertsOnlyOnceThePictureIsAsOldAsTheAlertTime)
{
  struct Case
  {
    const char *what;
    int delayAlertTime;
    qint64 msecsSincePicture;
    int status;
  };
  // The limit is inclusive: at 10000 an age of 9999 is normal and 10000 is delayed. An alert time
  // of zero or less turns the alert off, even after an hour.
  const Case cases[] = {
    {"just under the default", 10000, 9999, OvQVideoStatusLabel::STATUS_NORMAL},
    {"at the default", 10000, 10000, OvQVideoStatusLabel::STATUS_DELAYED},
    {"long after", 10000, 3600000, OvQVideoStatusLabel::STATUS_DELAYED},
    {"a short alert time", 1500, 1500, OvQVideoStatusLabel::STATUS_DELAYED},
    {"no alert time", 0, 3600000, OvQVideoStatusLabel::STATUS_NORMAL},
    {"a negative alert time", -1, 3600000, OvQVideoStatusLabel::STATUS_NORMAL},
  };
  for (const Case &check : cases)
  {
    SCOPED_TRACE(check.what);
    makeLabel(check.delayAlertTime);
    checkAfter(check.msecsSincePicture);
    EXPECT_EQ(check.status, label->status());
    const bool isDelayed = check.status == OvQVideoStatusLabel::STATUS_DELAYED;
    EXPECT_EQ(isDelayed, label->isVisible());
    EXPECT_EQ(isDelayed, window->isBorderShown());
    EXPECT_EQ(!isDelayed, window->isFocusFrameShown());
    EXPECT_EQ(isDelayed, label->messageBox() != nullptr && label->messageBox()->isVisible());
    // The box is a child of the label and goes with it, so each case begins with a new label and
    // no box.
    delete label;
    label = nullptr;
    // The next case starts without a border.
    window->setBorderShown(false);
    // The window outlives the label. A delayed case leaves its focus frame hidden, while the
    // normal cases expect it shown.
    window->setFocusFrameShown(true);
  }
}

TEST_F(OvQVideoStatusLabelTest, TheAlertMarksTheWindowAndTellsHowLongTheVideoIsMissing)
{
  makeLabel();
  EXPECT_FALSE(label->isVisible());
  // 12500 ms must read as 12 seconds in the text below, because part seconds are dropped.
  checkAfter(12500);
  ASSERT_EQ(OvQVideoStatusLabel::STATUS_DELAYED, label->status());
  EXPECT_EQ(QColor(254, 190, 90), window->lastBorderColor);
  EXPECT_TRUE(window->isBorderShown());
  EXPECT_FALSE(window->isFocusFrameShown());

  OvQOptionalMessageBox *box = label->messageBox();
  ASSERT_NE(nullptr, box);
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(label->isMessageShown());
  EXPECT_EQ(label, box->parent());
  EXPECT_EQ(OvQEnv::getIt()->getAppName(), box->windowTitle());
  EXPECT_EQ(2, box->icon());
  EXPECT_EQ(QStringLiteral("OK"), box->buttonText(0));
  EXPECT_TRUE(box->buttonText(1).isNull());
  EXPECT_NE(nullptr, box->doNotShowCheckBox());
  // The camera's name from the server cannot add markup of its own.
  EXPECT_EQ(QStringLiteral("<p><nobr>There is a problem with the video from %1.</nobr></p>"
                           "<p>It has been 12 seconds since a video image was last received.")
                .arg(escapedName()),
            box->text());

  // The box is laid out and pending events are handled before the grab. The test needs a writable
  // /tmp, as save() returns false otherwise.
  box->adjustSize();
  QApplication::processEvents();
  EXPECT_TRUE(box->grab().save(QStringLiteral("/tmp/video-alert.png")));

  // The text follows the time while the alert lasts.
  checkAfter(125000);
  EXPECT_TRUE(box->text().contains(QStringLiteral("It has been 2 minutes since")));
  EXPECT_EQ(box, label->messageBox());
}

TEST_F(OvQVideoStatusLabelTest, DelayTextsCountSecondsThenWholeMinutes)
{
  struct Case
  {
    int msecs;
    const char *text;
  };
  // Below 60000 ms the text counts seconds, from there on whole minutes rounded down, so 119999 is
  // still 1 minute. There is no step to hours: 3600000 gives 60 minutes.
  const Case cases[] = {
    {10000, "10 seconds"}, {59999, "59 seconds"},   {60000, "1 minute"},
    {119999, "1 minute"},  {120000, "2 minutes"},   {125000, "2 minutes"},
    {3600000, "60 minutes"},
  };
  for (const Case &check : cases)
    EXPECT_EQ(QString::fromLatin1(check.text), OvQVideoStatusLabel::delayText(check.msecs)) << check.msecs;

  makeLabel();
  checkAfter(60000);
  EXPECT_TRUE(label->messageBox()->text().contains(QStringLiteral("It has been 1 minute since")));
}

TEST_F(OvQVideoStatusLabelTest, TheToolTipTellsTheAgeOfThePictureOnlyDuringAnAlert)
{
  makeLabel();
  checkAfter(5000);
  EXPECT_TRUE(label->toolTipText().isNull());
  checkAfter(59000);
  EXPECT_EQ(QStringLiteral("Video not updated (59 seconds)."), label->toolTipText());
  checkAfter(90000);
  EXPECT_EQ(QStringLiteral("Video not updated (1 minutes)."), label->toolTipText());
  checkAfter(125000);
  EXPECT_EQ(QStringLiteral("Video not updated (2 minutes)."), label->toolTipText());
}

TEST_F(OvQVideoStatusLabelTest, RecoverySaysSoClosesTheBoxAndTheNextAlertShowsItAgain)
{
  makeLabel();
  checkAfter(15000);
  OvQOptionalMessageBox *box = label->messageBox();
  ASSERT_NE(nullptr, box);
  ASSERT_TRUE(box->isVisible());

  pictureArrives();
  checkAfter(200);
  EXPECT_EQ(OvQVideoStatusLabel::STATUS_NORMAL, label->status());
  EXPECT_FALSE(label->isVisible());
  EXPECT_FALSE(window->isBorderShown());
  EXPECT_TRUE(window->isFocusFrameShown());
  // isMessageShown() speaks of the alert message, not of the box, which is still open here with
  // the recovery text.
  EXPECT_FALSE(label->isMessageShown());
  // The box stays to say the video is back, and closes itself.
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(QStringLiteral("Video from %1 is now being received.").arg(escapedName()), box->text());
  EXPECT_TRUE(box->isAutoClose());
  // Called directly instead of waiting for the box to close by itself.
  box->handleCloseTimeout();
  EXPECT_FALSE(box->isVisible());

  checkAfter(10000);
  EXPECT_EQ(OvQVideoStatusLabel::STATUS_DELAYED, label->status());
  EXPECT_EQ(box, label->messageBox());
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(box->text().startsWith(QStringLiteral("<p><nobr>There is a problem")));
}

TEST_F(OvQVideoStatusLabelTest, ABoxTheOperatorClosedStaysClosedUntilTheNextAlert)
{
  makeLabel();
  checkAfter(10000);
  OvQOptionalMessageBox *box = label->messageBox();
  ASSERT_NE(nullptr, box);
  box->button(0)->click();
  EXPECT_FALSE(box->isVisible());
  // Later checks in the same alert renew the text of the closed box, here to 12 seconds, but do
  // not open it.
  checkAfter(11000);
  checkAfter(12000);
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(box->text().contains(QStringLiteral("12 seconds")));
  EXPECT_TRUE(label->isVisible());
  // Nor does showing the label again bring it back.
  label->hide();
  label->show();
  EXPECT_TRUE(label->isVisible());
  EXPECT_FALSE(box->isVisible());
}

TEST_F(OvQVideoStatusLabelTest, HidingTheLabelTakesTheAlertBoxAlongAndShowingItBringsTheBoxBack)
{
  // (Hiding the whole panel would also hide the video window, which
  // pauses the stream and so ends the alert.)
  makeLabel();
  checkAfter(10000);
  OvQOptionalMessageBox *box = label->messageBox();
  ASSERT_NE(nullptr, box);
  label->hide();
  EXPECT_FALSE(box->isVisible());
  // The message still counts as shown while its box is hidden along with the label. Unlike a box
  // closed by the operator, this one returns with the label.
  EXPECT_TRUE(label->isMessageShown());
  label->show();
  EXPECT_TRUE(label->isVisible());
  EXPECT_TRUE(box->isVisible());

  // Pictures came back while the label was hidden: showing it ends the alert.
  label->hide();
  pictureArrives();
  // The clock is moved directly, not through checkAfter(), because show() itself has to notice the
  // new picture.
  video.myNow += 100;
  label->show();
  EXPECT_EQ(OvQVideoStatusLabel::STATUS_NORMAL, label->status());
  EXPECT_FALSE(label->isVisible());
  EXPECT_FALSE(box->isVisible());
  EXPECT_FALSE(window->isBorderShown());
}

TEST_F(OvQVideoStatusLabelTest, DoNotShowAgainKeepsTheBoxAwayButIconAndBorderStillAlert)
{
  makeLabel();
  checkAfter(10000);
  OvQOptionalMessageBox *box = label->messageBox();
  ASSERT_NE(nullptr, box);
  box->doNotShowCheckBox()->setChecked(true);
  box->button(0)->click();
  EXPECT_FALSE(OvQOptionalMessageBox::isShowMessage(QStringLiteral("/videoDelayAlert")));

  pictureArrives();
  // This normal check ends the first alert. Without it the next one would continue that alert,
  // where a closed box stays closed anyway, and the stored choice would not be tested.
  checkAfter(100);
  checkAfter(20000);
  EXPECT_EQ(OvQVideoStatusLabel::STATUS_DELAYED, label->status());
  EXPECT_TRUE(label->isVisible());
  EXPECT_TRUE(window->isBorderShown());
  EXPECT_FALSE(box->isVisible());
}

TEST_F(OvQVideoStatusLabelTest, APausedStreamNeverAlertsAndIsNormalAgainAfterTheResume)
{
  makeLabel();
  video.pauseVideo();
  checkAfter(3600000);
  EXPECT_EQ(OvQVideoStatusLabel::STATUS_PAUSED, label->status());
  EXPECT_FALSE(label->isVisible());
  EXPECT_EQ(nullptr, label->messageBox());
  EXPECT_FALSE(window->isBorderShown());

  // Resuming starts the wait for a picture afresh.
  video.resumeVideo();
  // No frame is written here, so the base for checkAfter() is moved by hand to the moment of the
  // resume.
  lastPictureTime = video.myNow;
  checkAfter(500);
  EXPECT_EQ(OvQVideoStatusLabel::STATUS_NORMAL, label->status());
  EXPECT_FALSE(label->isVisible());

  // A pause during an alert ends it at the first check after the resume.
  checkAfter(10000);
  ASSERT_EQ(OvQVideoStatusLabel::STATUS_DELAYED, label->status());
  video.pauseVideo();
  label->handleTimeout();
  EXPECT_EQ(OvQVideoStatusLabel::STATUS_PAUSED, label->status());
  EXPECT_FALSE(label->isVisible());
  video.resumeVideo();
  lastPictureTime = video.myNow;
  checkAfter(0);
  EXPECT_EQ(OvQVideoStatusLabel::STATUS_NORMAL, label->status());
  EXPECT_FALSE(window->isBorderShown());
}

TEST_F(OvQVideoStatusLabelTest, ADisconnectedRobotEndsTheAlertTextAndKeepsTheLabelQuiet)
{
  makeLabel();
  checkAfter(10000);
  OvQOptionalMessageBox *box = label->messageBox();
  ASSERT_NE(nullptr, box);

  robot.toolkit().setConnected(false);
  // The label has to react to the disconnection through the event loop, without a call to
  // handleTimeout().
  ASSERT_TRUE(processEventsUntil([&] { return !label->isMessageShown(); }));
  EXPECT_EQ(QStringLiteral("Video from %1 has been discontinued because the robot has disconnected.")
                .arg(escapedName()),
            box->text());
  EXPECT_TRUE(box->isAutoClose());

  // While the robot is disconnected, checks hide the label and leave the farewell text alone, yet
  // status and border stay as in the alert. Label visibility and status can therefore differ.
  checkAfter(30000);
  EXPECT_FALSE(label->isVisible());
  EXPECT_EQ(OvQVideoStatusLabel::STATUS_DELAYED, label->status());
  EXPECT_TRUE(window->isBorderShown());
  EXPECT_TRUE(box->text().startsWith(QStringLiteral("Video from")));

  // Connected again, the alert goes on.
  robot.toolkit().setConnected(true);
  processPostedEvents();
  // The age still runs from the last picture, not from the reconnection, hence 31 seconds.
  checkAfter(31000);
  EXPECT_TRUE(label->isVisible());
  EXPECT_TRUE(box->text().contains(QStringLiteral("31 seconds")));
}

TEST_F(OvQVideoStatusLabelTest, FollowsAnotherStreamAndForgetsADeletedOne)
{
  makeLabel();
  EXPECT_EQ(QStringLiteral("Front <b>&</b> cam"), label->cameraDisplayName());
  EXPECT_EQ(&video, label->videoData());

  {
    // Lives only in this block, so it is destroyed while the label is still watching it.
    ClockedVideoData other{ROBOT_ID, QStringLiteral("front"), &producer};
    other.myNow = START;
    label->setVideoData(&other);
    EXPECT_EQ(&other, label->videoData());
    // Never a picture: the alert comes at once.
    other.myNow = START + 10000;
    label->handleTimeout();
    EXPECT_EQ(OvQVideoStatusLabel::STATUS_DELAYED, label->status());
  }
  // The label must drop its pointer when the stream dies. The next check then runs without data
  // and keeps the label hidden.
  EXPECT_EQ(nullptr, label->videoData());
  label->handleTimeout();
  EXPECT_FALSE(label->isVisible());

  // The capture must exist before the call. Without video data toolTipText() returns a null string
  // and reports the failed condition as a Qt message.
  QtMessageCapture messages;
  EXPECT_TRUE(label->toolTipText().isNull());
  EXPECT_TRUE(messages.contains(QStringLiteral("videoData != NULL")));
}
