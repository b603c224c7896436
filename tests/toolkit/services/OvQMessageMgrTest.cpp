/*
 * Checks how the message manager turns server requests and the message of the day into message
 * boxes. Posted requests take effect when events are processed, so the tests post, process and
 * then look the box up by its id. A button press travels back through sendButtonClicked(), which
 * is recorded here. A server box that is closed frees its id at once but lives on until its close
 * timer ends; the tests call handleCloseTimeout() themselves and then deliver the deferred
 * deletes. The message of the day has a reserved id, and its box is hidden and used again instead
 * of deleted.
 */
#include "OvQMessageMgr.h"

#include "OvQApplication.h"
#include "OvQCheckBox.h"
#include "OvQEnv.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace
{
/// The manager with the server side recorded: each reported button press.
class RecordingManager : public OvQMessageMgr
{
public:
  explicit RecordingManager(int robotId, bool isAlwaysShow = false)
    : OvQMessageMgr(robotId, isAlwaysShow)
  {
  }
  // Takes the place of sending to the server. The pair holds the message id first and the button
  // index second, so button 1 of message 7 is recorded as (7, 1).
  void sendButtonClicked(int messageId, int button) override
  {
    clicks.emplace_back(messageId, button);
  }
  std::vector<std::pair<int, int>> clicks;
};

// Finds the label by its object name, so renaming it in the box makes this return null.
QLabel *messageLabelMessageMgr(OvQMessageBox *box)
{
  return box->findChild<QLabel *>(QStringLiteral("messageLabel"));
}

/// The box's close timer when it is running: the one started by
/// startClose().
QTimer *runningCloseTimerMessageMgr(OvQMessageBox *box)
{
  // The interval tells the close timer apart from other timers the box may own, and isActive()
  // leaves out one that is stopped. Null therefore means that no close is pending.
  for (QTimer *timer : box->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
    if (timer->isActive() && timer->interval() == OvQMessageBox::CLOSE_DELAY_MSECS)
      return timer;
  return nullptr;
}

// Positions without a button are skipped, so a box with no buttons gives true for either state.
bool allButtonsEnabled(OvQMessageBox *box, bool isEnabled)
{
  for (int i = 0; i < OvQMessageBox::MAX_BUTTON_COUNT; ++i)
    if (box->button(i) != nullptr && box->button(i)->isEnabled() != isEnabled)
      return false;
  return true;
}

/// What a rich text shows, as plain text.
QString renderedMessageMgr(const QString &richText)
{
  // Tags and entities are resolved the way a reader sees them: "&lt;b&gt;" comes back as "<b>".
  // Tests can thus compare the visible text without depending on the exact markup.
  QTextDocument document;
  document.setHtml(richText);
  return document.toPlainText();
}

/// A main window for the boxes while the test runs; the application has
/// none otherwise.
class MessageMgrTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 0; // no toolkit: no title

  void SetUp() override
  {
    // Set before a test can make its first box.
    mainWindow = std::make_unique<QWidget>();
    OvQApplication::getApp()->setMainWidget(mainWindow.get());
    mgr = new RecordingManager(ROBOT_ID);
  }
  void TearDown() override
  {
    // The order matters. The manager goes first, then the boxes waiting for deletion go while the
    // main window still exists, and the application forgets the window before it is destroyed, so
    // it never holds a dangling pointer. Deleting a null manager is harmless, which
    // DestroyDisconnectsTheManagerAndDeletesItLater relies on.
    delete mgr;
    // Deferred deletes wait for an event loop to take them up. Asking for this event type by name
    // delivers them here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    OvQApplication::getApp()->setMainWidget(nullptr);
    mainWindow.reset();
  }

  /// Posts a server box and lets it be made.
  OvQMessageBox *showServerBox(int id, const QString &text = QStringLiteral("Proceed?"),
                               const QString &key = QString())
  {
    // Posting only queues the request; the box exists after the events are processed. The result
    // is null when the manager made no box, as for a silenced key.
    mgr->postShowMessage(id, QStringLiteral("Question"), text, 4, QStringLiteral("Yes"),
                         QStringLiteral("No"), QString(), 0, 1, key);
    processPostedEvents();
    return mgr->findMessageBox(id);
  }

  // Owned here; the application gets just a raw pointer.
  std::unique_ptr<QWidget> mainWindow;
  // A raw pointer, because a test may let destroy() delete the manager and then set this to null.
  // Otherwise TearDown() deletes it.
  RecordingManager *mgr = nullptr;
};

TEST_F(MessageMgrTest, WithShowingOffABoxStaysHiddenIsAnnouncedAndItsCloseToo)
{
  QSignalSpy pending(mgr, &OvQMessageMgr::messagePending);
  QSignalSpy closed(mgr, &OvQMessageMgr::messageClosed);
  // Showing is off by default, which the rest of this test depends on.
  ASSERT_FALSE(mgr->isShowMessages());

  OvQMessageBox *box = showServerBox(12);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isVisible());
  // The notice carries the robot id and then the message id, so that a listener can find the
  // hidden box.
  ASSERT_EQ(pending.count(), 1);
  EXPECT_EQ(pending.at(0).at(0).toInt(), ROBOT_ID);
  EXPECT_EQ(pending.at(0).at(1).toInt(), 12);
  EXPECT_EQ(mgr->getMessageBoxCount(), 1);

  mgr->showAllMessageBoxes();
  EXPECT_TRUE(box->isVisible());

  QPointer<OvQMessageBox> guard(box);
  mgr->closeMessage(12, QStringLiteral("Handled elsewhere"));
  processPostedEvents();
  // The close is announced and the id released as soon as the request is handled, while the box
  // object itself still waits for its timer.
  ASSERT_EQ(closed.count(), 1);
  EXPECT_EQ(closed.at(0).at(1).toInt(), 12);
  EXPECT_EQ(mgr->findMessageBox(12), nullptr);
  EXPECT_EQ(mgr->getMessageBoxCount(), 0);

  // The timed close deletes the box; its own close notice changes nothing.
  box->handleCloseTimeout();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
  EXPECT_EQ(closed.count(), 1);
}

TEST_F(MessageMgrTest, WithShowingOnBoxesShowAtOnceAndTheAlwaysShowFlagCannotBeTurnedOff)
{
  mgr->setShowMessages(true);
  QSignalSpy pending(mgr, &OvQMessageMgr::messagePending);
  OvQMessageBox *box = showServerBox(3);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  // A box that is already visible needs no pending notice.
  EXPECT_EQ(pending.count(), 0);
  // Hiding keeps the box registered under its id, so showMessageBox() can bring back the same
  // object.
  mgr->hideAllMessageBoxes();
  EXPECT_FALSE(box->isVisible());
  mgr->showMessageBox(3);
  EXPECT_TRUE(box->isVisible());

  // A second manager with the always-show flag. It shows from the start, and
  // setShowMessages(false) has no effect on it.
  RecordingManager central(ROBOT_ID, true);
  EXPECT_TRUE(central.isShowMessages());
  central.setShowMessages(false);
  EXPECT_TRUE(central.isShowMessages());
}

TEST_F(MessageMgrTest, APressedButtonIsReportedAndTheServerCloseShowsTheReasonThenClosesLater)
{
  mgr->setShowMessages(true);
  OvQMessageBox *box = showServerBox(7);
  ASSERT_NE(box, nullptr);
  // The title is the application name, " - " and the server's title. Robot id 0 has no toolkit, so
  // no robot name is added.
  EXPECT_EQ(box->windowTitle(), OvQEnv::getIt()->getAppName() + QStringLiteral(" - Question"));
  box->button(1)->click();
  ASSERT_EQ(mgr->clicks.size(), 1u);
  EXPECT_EQ(mgr->clicks[0], std::make_pair(7, 1));
  // The press alone does not close the box. It stays open with its buttons disabled, so no second
  // answer can be given while the server decides.
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(allButtonsEnabled(box, false));

  QPointer<OvQMessageBox> guard(box);
  mgr->closeMessage(7, QStringLiteral("The server took your answer"));
  processPostedEvents();
  EXPECT_EQ(box->text(), QStringLiteral("The server took your answer"));
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(allButtonsEnabled(box, false));
  // The reason must stay readable for a while, so the close has to be pending on the timer and not
  // done yet.
  QTimer *closeTimer = runningCloseTimerMessageMgr(box);
  ASSERT_NE(closeTimer, nullptr) << "no close pending 2000 ms out";
  // The timer's end, without waiting for it.
  box->handleCloseTimeout();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());

  // The id is free again.
  OvQMessageBox *again = showServerBox(7);
  EXPECT_NE(again, nullptr);
}

TEST_F(MessageMgrTest, ASecondRequestForAnOpenIdAndACloseOfAnUnknownIdAreRefusedWithALogLine)
{
  QtMessageCapture capture;
  OvQMessageBox *box = showServerBox(5, QStringLiteral("first"));
  ASSERT_NE(box, nullptr);
  // showMessage() acts directly, without the event queue, and reports the refusal as false. The
  // open box keeps its text.
  EXPECT_FALSE(mgr->showMessage(5, QString(), QStringLiteral("second"), 0, QString(), QString(),
                                QString(), 0, 0, QString()));
  EXPECT_EQ(mgr->findMessageBox(5), box);
  EXPECT_EQ(box->text(), QStringLiteral("first"));
  EXPECT_TRUE(capture.contains(QStringLiteral(
      "OvQMessageMgr::showMessage() ID = 5 already in use, the following msg not displayed: second")));

  // Closing an id that has no box returns false and leaves a log line with the reason, which would
  // otherwise be lost.
  EXPECT_FALSE(mgr->doCloseMessage(99, QStringLiteral("gone")));
  EXPECT_TRUE(capture.contains(
      QStringLiteral("OvQMessageMgr::doCloseMessage() cannot find msg ID = 99, close reason = gone")));
}

TEST_F(MessageMgrTest, ServerTextsAreShownAsPlainText)
{
  // A tag, an image that points to a local file, and an entity: rich text would change or load
  // each of them, while plain text shows them character for character.
  for (const QString &text : {QStringLiteral("<b>x</b>"), QStringLiteral("<img src=\"file:///etc/passwd\">"),
                              QStringLiteral("&amp;")})
  {
    mgr->setShowMessages(true);
    OvQMessageBox *box = showServerBox(40, text);
    ASSERT_NE(box, nullptr) << qPrintable(text);
    EXPECT_EQ(messageLabelMessageMgr(box)->textFormat(), Qt::PlainText) << qPrintable(text);
    EXPECT_EQ(box->text(), text);
    // The close reason goes into the same label, so it must not switch the format to rich text
    // either.
    mgr->closeMessage(40, text);
    processPostedEvents();
    EXPECT_EQ(messageLabelMessageMgr(box)->textFormat(), Qt::PlainText);
    // Id 40 is used in each round, and the old box is deleted here so that none is left over for
    // the next one.
    box->handleCloseTimeout();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(MessageMgrTest, AKeyTheOperatorSilencedDropsTheBoxWithoutANotice)
{
  const QString key = QStringLiteral("/messageMgrTestSilenced");
  OvQMessageBox *box = showServerBox(21, QStringLiteral("Battery low"), key);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->doNotShowCheckBox(), nullptr);
  // Without a key there is nothing to store the wish under, so the box has no check box.
  EXPECT_EQ(showServerBox(22)->doNotShowCheckBox(), nullptr);

  // Showing is off, so the box is still hidden. It has to be visible first for hide() to be a real
  // change that stores the wish.
  box->show();
  box->doNotShowCheckBox()->setChecked(true);
  box->hide(); // writes the wish
  EXPECT_FALSE(OvQOptionalMessageBox::isShowMessage(key));

  // Created after boxes 21 and 22 have announced themselves, so it counts just what the silenced
  // request causes.
  QSignalSpy pending(mgr, &OvQMessageMgr::messagePending);
  mgr->closeMessage(21, QString());
  processPostedEvents();
  box->handleCloseTimeout();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The wish is tied to the key, not to the id: a new id with the same key gets no box.
  EXPECT_EQ(showServerBox(23, QStringLiteral("Battery low"), key), nullptr);
  EXPECT_EQ(pending.count(), 0);
  // The wish outlives the box, so it is cleared for whatever uses the key next.
  OvQOptionalMessageBox::resetShowMessages();
}

TEST_F(MessageMgrTest, TheSameMessageOfTheDayShowsOnceAndAnEmptyOneClosesItSilently)
{
  mgr->setShowMessages(true);
  QSignalSpy changed(mgr, &OvQMessageMgr::messageOfTheDayChanged);
  // One time for the repeated calls, so that the second call differs from the first in nothing.
  const QDateTime now = QDateTime::currentDateTime();
  mgr->setMessageOfTheDay(QStringLiteral("Dock 3 is closed"), now);
  processPostedEvents();
  OvQMessageBox *box = mgr->findMessageBox(OvQMessageMgr::MESSAGE_OF_THE_DAY_ID);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->buttonText(0), QStringLiteral("OK"));
  EXPECT_TRUE(box->buttonText(1).isNull());
  EXPECT_EQ(box->icon(), 1);
  EXPECT_TRUE(mgr->hasMessageOfTheDay());
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("Dock 3 is closed"));

  // Same text and same time: no second signal, and the open box stays as it is.
  mgr->setMessageOfTheDay(QStringLiteral("Dock 3 is closed"), now);
  processPostedEvents();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(mgr->findMessageBox(OvQMessageMgr::MESSAGE_OF_THE_DAY_ID), box);

  // An empty text withdraws the message. It starts the box's close timer, but sends no change
  // signal.
  mgr->setMessageOfTheDay(QString(), now);
  processPostedEvents();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_NE(runningCloseTimerMessageMgr(box), nullptr);
  box->handleCloseTimeout();
  processPostedEvents();
  EXPECT_FALSE(box->isVisible());
  // Kept for the next message.
  EXPECT_EQ(mgr->findMessageBox(OvQMessageMgr::MESSAGE_OF_THE_DAY_ID), box);
  EXPECT_FALSE(mgr->hasMessageOfTheDay());

  // The next message opens it again, and a press again only dismisses it.
  mgr->setMessageOfTheDay(QStringLiteral("Dock 3 is open"), now);
  processPostedEvents();
  EXPECT_TRUE(box->isVisible());
  // The close that the withdrawn message started must not carry over, or it would shut the box on
  // the new text.
  EXPECT_FALSE(box->isAutoClose());
  EXPECT_EQ(changed.count(), 2);
  box->button(0)->click();
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(mgr->findMessageBox(OvQMessageMgr::MESSAGE_OF_THE_DAY_ID), box);
}

TEST_F(MessageMgrTest, ADismissedMessageOfTheDayStaysHiddenUntilANewOneArrives)
{
  mgr->setShowMessages(true);
  mgr->setMessageOfTheDay(QStringLiteral("Welcome"), QDateTime::currentDateTime());
  processPostedEvents();
  OvQMessageBox *box = mgr->findMessageBox(OvQMessageMgr::MESSAGE_OF_THE_DAY_ID);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(mgr->getMessageBoxCount(), 1);
  box->button(0)->click();
  EXPECT_FALSE(box->isVisible());
  // The count leaves out a dismissed box although the manager keeps the object. The next message
  // makes it count again.
  EXPECT_EQ(mgr->getMessageBoxCount(), 0);
  // Showing everything must not bring back a message the operator has already dismissed.
  mgr->showAllMessageBoxes();
  EXPECT_FALSE(box->isVisible());

  mgr->setMessageOfTheDay(QStringLiteral("Welcome back"), QDateTime::currentDateTime());
  processPostedEvents();
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(mgr->getMessageBoxCount(), 1);
  EXPECT_TRUE(renderedMessageMgr(box->text()).contains(QStringLiteral("Welcome back")));
}

TEST_F(MessageMgrTest, TheLastUpdatedLineFollowsTheCalendarDays)
{
  // The cases are built from calendar dates, not from spans of 24 hours. At 0:10, a message from
  // 23:59 is eleven minutes old and still counts as yesterday's.
  const QDateTime now = QDateTime::currentDateTime();
  struct Case
  {
    QDateTime time;
    QString line;       // shown in the box
    bool isReported;    // by getMessageOfTheDayLastUpdated()
  };
  // A twelve-hour clock without leading zeros: half past midnight on May 3 gives "5/3, 12:30 AM".
  auto format = [](const QDateTime &time) { return time.toString(QStringLiteral("M/d, h:mm AP")); };
  const QDateTime today(now.date(), QTime(0, 30));
  const QDateTime yesterday(now.date().addDays(-1), QTime(23, 59));
  const QDateTime threeDaysAgo(now.date().addDays(-3), QTime(12, 0));
  // A date in the future gets a line without a day word, and the getter stays empty although the
  // box and the signal carry the line.
  const QDateTime tomorrow(now.date().addDays(1), QTime(8, 5));
  const std::vector<Case> cases = {
      {today, QStringLiteral("(Last updated today: %1)").arg(format(today)), true},
      {yesterday, QStringLiteral("(Last updated yesterday: %1)").arg(format(yesterday)), true},
      {threeDaysAgo, QStringLiteral("(Last updated 3 days ago: %1)").arg(format(threeDaysAgo)), true},
      {tomorrow, QStringLiteral("(Last updated: %1)").arg(format(tomorrow)), false},
      {QDateTime(), QString(), false},
      {QDateTime::fromSecsSinceEpoch(0), QString(), false},
  };
  mgr->setShowMessages(true);
  int index = 0;
  for (const Case &c : cases)
  {
    QSignalSpy lastUpdated(mgr, &OvQMessageMgr::messageOfTheDayLastUpdatedChanged);
    // The running number makes the texts differ, so no case is skipped as a repeat of the one
    // before.
    mgr->setMessageOfTheDay(QStringLiteral("Message %1").arg(++index), c.time);
    processPostedEvents();
    OvQMessageBox *box = mgr->findMessageBox(OvQMessageMgr::MESSAGE_OF_THE_DAY_ID);
    ASSERT_NE(box, nullptr);
    const QString shown = renderedMessageMgr(box->text());
    if (!c.line.isEmpty())
      EXPECT_TRUE(shown.endsWith(c.line)) << qPrintable(shown);
    else
      EXPECT_FALSE(shown.contains(QStringLiteral("Last updated"))) << qPrintable(shown);
    EXPECT_EQ(mgr->getMessageOfTheDayLastUpdated(), c.isReported ? c.line : QString());
    // More than one signal is allowed per message; the last one must carry the line that is shown.
    ASSERT_GE(lastUpdated.count(), 1);
    EXPECT_EQ(lastUpdated.last().at(0).toString(), c.line);
  }

  // The minute tick changes nothing within the day.
  mgr->setMessageOfTheDay(QStringLiteral("Unchanged"), yesterday);
  processPostedEvents();
  // Created after the new message has been handled, so it counts just what the tick sends.
  QSignalSpy lastUpdated(mgr, &OvQMessageMgr::messageOfTheDayLastUpdatedChanged);
  mgr->handleMessageOfTheDayTimeout();
  processPostedEvents();
  EXPECT_EQ(lastUpdated.count(), 0);
}

TEST_F(MessageMgrTest, AMessageOfTheDaySetHereIsUpdatedNowAndRefreshesTheOpenBox)
{
  mgr->setShowMessages(true);
  mgr->setMessageOfTheDay(QStringLiteral("Old news"), QDateTime::currentDateTime().addDays(-2));
  processPostedEvents();
  OvQMessageBox *box = mgr->findMessageBox(OvQMessageMgr::MESSAGE_OF_THE_DAY_ID);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(renderedMessageMgr(box->text()).contains(QStringLiteral("2 days ago")));

  QSignalSpy changed(mgr, &OvQMessageMgr::messageOfTheDayChanged);
  // Without a time argument the manager takes the current time, which replaces the two-day-old
  // one.
  mgr->setMessageOfTheDay(QStringLiteral("Fresh news"));
  processPostedEvents();
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("Fresh news"));
  // Compared by its beginning, because the exact minute is taken inside the manager.
  EXPECT_TRUE(mgr->getMessageOfTheDayLastUpdated().startsWith(QStringLiteral("(Last updated today: ")));
  EXPECT_TRUE(renderedMessageMgr(box->text()).contains(QStringLiteral("Fresh news")));
  EXPECT_TRUE(renderedMessageMgr(box->text()).contains(QStringLiteral("Last updated today")));
}

TEST_F(MessageMgrTest, TheMessageOfTheDayEntersTheBoxMarkupEscaped)
{
  mgr->setShowMessages(true);
  // Besides the markup, "%2 %3" must survive: if the box text were built with further arg() calls
  // after the message went in, these markers would be filled in.
  const QString message =
      QStringLiteral("<b>x</b> <img src=\"file:///etc/passwd\"> &amp; %2 %3");
  mgr->setMessageOfTheDay(message, QDateTime::currentDateTime());
  processPostedEvents();
  OvQMessageBox *box = mgr->findMessageBox(OvQMessageMgr::MESSAGE_OF_THE_DAY_ID);
  ASSERT_NE(box, nullptr);
  // This box is rich text, unlike the server boxes, so the message has to be escaped before it
  // enters the markup.
  EXPECT_EQ(messageLabelMessageMgr(box)->textFormat(), Qt::RichText);
  EXPECT_FALSE(box->text().contains(QStringLiteral("<b>x")));
  EXPECT_FALSE(box->text().contains(QStringLiteral("<img")));
  const QString shown = renderedMessageMgr(box->text());
  EXPECT_TRUE(shown.contains(message)) << qPrintable(shown);
  EXPECT_TRUE(shown.contains(QStringLiteral("Last updated today"))) << qPrintable(shown);
}

TEST_F(MessageMgrTest, TheMessageOfTheDayKeepsItsLineBreaks)
{
  mgr->setShowMessages(true);
  // HTML folds a bare line break into a space, so the breaks must become markup for the rendered
  // text to give them back. The tag and the "&" check that escaping still works alongside.
  const QString message = QStringLiteral("Dock 3 is closed\n<b>Use</b> dock 4 & 5\nuntil noon");
  mgr->setMessageOfTheDay(message, QDateTime::currentDateTime());
  processPostedEvents();
  OvQMessageBox *box = mgr->findMessageBox(OvQMessageMgr::MESSAGE_OF_THE_DAY_ID);
  ASSERT_NE(box, nullptr);
  const QString shown = renderedMessageMgr(box->text());
  EXPECT_TRUE(shown.contains(message)) << qPrintable(shown);
  // The text handed to other displays must read the same as the one in the box.
  EXPECT_EQ(renderedMessageMgr(mgr->getMessageOfTheDayText()), shown);
}

TEST_F(MessageMgrTest, DestroyDisconnectsTheManagerAndDeletesItLater)
{
  mgr->setShowMessages(true);
  OvQMessageBox *box = showServerBox(9);
  ASSERT_NE(box, nullptr);
  QPointer<OvQMessageMgr> guard(mgr);
  QPointer<OvQMessageBox> boxGuard(box);
  QSignalSpy destroyed(mgr, &QObject::destroyed);
  QSignalSpy changed(mgr, &OvQMessageMgr::messageOfTheDayChanged);
  mgr->destroy();
  // Type 0 delivers the manager's posted events but leaves its deferred delete waiting. So
  // destroyed has been sent while the object still exists.
  QCoreApplication::sendPostedEvents(mgr, 0);
  EXPECT_EQ(destroyed.count(), 1);
  ASSERT_FALSE(guard.isNull());
  // Nothing reaches the receivers any more, and the box reports nothing.
  mgr->setMessageOfTheDay(QStringLiteral("late"));
  QCoreApplication::sendPostedEvents(mgr, 0);
  EXPECT_EQ(changed.count(), 0);
  box->button(0)->click();
  EXPECT_TRUE(mgr->clicks.empty());

  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
  // The manager is already deleted, so TearDown() must not delete it again.
  mgr = nullptr;
  // The box nobody can reach goes too.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(boxGuard.isNull());
}
} // namespace
