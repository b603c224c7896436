/*
 * Checks how a robot's message manager turns server packets into message boxes and button presses
 * into packets, over a real loopback connection. The fixture connects a scripted server, a client
 * and a robot and keeps a main window, which the manager needs before it asks the server for
 * anything. Tests send pop-ups, closes and messages of the day, wait for the boxes while
 * processing Qt events, and read back the packets the server received. To prove that something did
 * not happen, they send a marker request or a further pop-up afterwards and look once it has
 * arrived.
 */
#include "OvQClientMessageMgr.h"

#include "OvClientBase.h"
#include "OvQApplication.h"
#include "OvQCheckBox.h"
#include "OvQEnv.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "ScriptedRobotServer.h"
#include "TestNetworkedRobot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The default offer of connect(). Tests that pass a shorter list check which of these names the
// manager needs.
const std::vector<std::string> ALL_REQUESTS = {"popupCreate", "popupClose", "popupClicked",
                                               "popupList",   "getMOTD",    "MOTDUpdated"};
// An upper limit, not a delay: the waits end as soon as their condition holds, so a generous value
// costs time only when a test fails.
constexpr int CLIENT_MESSAGE_MGR_WAIT_MS = 15000;

// The fields of one "popupCreate" packet, preset to a Yes/No question, so a test sets only what it
// cares about. With the empty key the box gets no "do not show" check box.
struct Popup
{
  std::uint32_t id = 1;
  std::string key;
  std::string caption = "Question";
  std::string text = "Proceed?";
  std::int8_t icon = 4;
  std::string buttons[3] = {"Yes", "No", ""};
  std::int8_t defaultButton = 0;
  // Index of the button that Escape stands for; -1 means that there is none.
  std::int8_t escapeButton = 1;

  WireWriter encode() const
  {
    WireWriter writer;
    // The fields have no names on the wire, so this order is the format. The three button texts
    // are written even when empty, because leaving one out would shift the two bytes behind them.
    writer.u32(id).str(key).str(caption).str(text).i8(icon);
    for (const std::string &button : buttons)
      writer.str(button);
    writer.i8(defaultButton).i8(escapeButton);
    return writer;
  }
};

WireWriter popupClose(std::uint32_t id, const std::string &reason)
{
  return WireWriter().u32(id).str(reason);
}

QLabel *messageLabel(OvQMessageBox *box)
{
  // Found by object name, so the result is null if the box gives its label another name.
  return box->findChild<QLabel *>(QStringLiteral("messageLabel"));
}

QTimer *runningCloseTimer(OvQMessageBox *box)
{
  // A pending close shows as an active direct child timer with the close delay as its interval.
  // Timers inside child widgets are left out, and null means that no close is under way.
  for (QTimer *timer : box->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
    if (timer->isActive() && timer->interval() == OvQMessageBox::CLOSE_DELAY_MSECS)
      return timer;
  return nullptr;
}

QString rendered(const QString &richText)
{
  // Rendering to plain text compares what the operator reads instead of the markup: a box text
  // holding "&lt;b&gt;" comes back as "<b>", while real tags disappear.
  QTextDocument document;
  document.setHtml(richText);
  return document.toPlainText();
}

QString q(const std::string &text)
{
  return QString::fromStdString(text);
}

/// A robot server on loopback offering the message requests, a client
/// connected to it, and a networked robot that makes its message manager
/// on that client as the program does. A main window exists unless a test
/// takes it away.
class ClientMessageMgrTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 64;

  void SetUp() override
  {
    mainWindow = std::make_unique<QWidget>();
    // Set before any manager is made, because without a main window the manager does not
    // initialize and asks the server nothing.
    OvQApplication::getApp()->setMainWidget(mainWindow.get());
  }
  void TearDown() override
  {
    // The boxes and the manager go first, then the application forgets the window, and only then
    // is it deleted, so the application does not keep a pointer to a dead widget.
    release();
    OvQApplication::getApp()->setMainWidget(nullptr);
    mainWindow.reset();
  }

  /// A fresh server offering the names, a client connected to it and the
  /// robot; with makeMgr the robot's manager (null when it makes none), set
  /// to show its boxes.
  void connect(const std::vector<std::string> &offered = ALL_REQUESTS, bool makeMgr = true)
  {
    release();
    server.reset(new ScriptedRobotServer());
    for (const std::string &name : offered)
      server->offer(name);
    // Offered on top of the tested names. Requests arrive in order, so when "marker" has reached
    // the server, whatever the client asked before it has too.
    server->offer("marker");
    server->setUdp(false, false, false);
    ASSERT_TRUE(server->start());
    client.reset(new OvClientBase());
    ASSERT_TRUE(client->blockingConnect("127.0.0.1", server->port(), true));
    client->runAsync();
    // Recorded right after the thread starts, so release() joins it even if a later step of the
    // test fails.
    myIsServicing = true;
    robot.reset(new TestNetworkedRobot(ROBOT_ID));
    robot->lendClient(client.get());
    // With makeMgr false the caller can script the server's answers first. The manager asks for
    // its messages as soon as it is made, which would be too early for such a script.
    if (makeMgr)
    {
      mgr = robot->getMessageMgr();
      if (mgr != nullptr)
        mgr->setShowMessages(true);
    }
  }

  // Ends the service thread before anything its handlers could touch is destroyed, then the robot
  // before the client it borrowed. It can be called repeatedly and after a connect() that stopped
  // halfway.
  void release()
  {
    if (myIsServicing)
    {
      client->stopRunning();
      client->join();
      myIsServicing = false;
    }
    if (client != nullptr)
      client->disconnect();
    robot.reset();
    mgr = nullptr;
    processPostedEvents();
    // deleteLater() requests are not delivered by an ordinary event pass outside an event loop.
    // Boxes waiting for deletion would otherwise live on into the next case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    client.reset();
    server.reset();
  }

  /// Waits until the manager has a box of the id.
  OvQMessageBox *waitForBox(OvQMessageMgr *manager, int id)
  {
    // The result of the wait is ignored on purpose: the lookup after it gives null when the time
    // ran out, which the callers check.
    processEventsUntil([&] { return manager->findMessageBox(id) != nullptr; }, CLIENT_MESSAGE_MGR_WAIT_MS);
    return manager->findMessageBox(id);
  }
  OvQMessageBox *waitForBox(int id) { return waitForBox(mgr, id); }

  /// Sends a pop-up once the client asks for them.
  void sendPopup(const Popup &popup)
  {
    // A pop-up can only reach a client that has subscribed to it. A failing ASSERT leaves just
    // this helper; the calling test then notices because no box appears.
    ASSERT_TRUE(server->waitForRepeating("popupCreate"));
    server->send("popupCreate", popup.encode());
  }

  /// The "popupClicked" packets the server got, as (id, button).
  std::vector<std::pair<std::uint32_t, int>> clicks() const
  {
    std::vector<std::pair<std::uint32_t, int>> result;
    for (const RobotRequest &request : server->requestsFor("popupClicked"))
    {
      // Four bytes of id and one of button, no more and no less.
      EXPECT_EQ(request.data.size(), 5u);
      WireReader reader(request.data);
      const std::uint32_t id = reader.u32();
      // The byte goes through a signed type, so 0xFF would read as -1 and not as 255.
      const int button = static_cast<std::int8_t>(reader.u8());
      result.emplace_back(id, button);
    }
    return result;
  }

  /// Answers "getMOTD" with the message, an update time age seconds before
  /// the server's now, and the server's now, which lies offset seconds from
  /// the client's; both computed when the request comes. An age below 0
  /// sends the update time 0.
  void answerMessageOfTheDay(const std::string &message, std::int64_t offset, std::int64_t age)
  {
    // The answer is computed when the request comes, so the times are current even if the client
    // asks much later. The values are captured by copy because the handler outlives this call.
    server->replyWith("getMOTD", [message, offset, age](ScriptedRobotServer &s, const RobotRequest &) {
      const std::int64_t serverNow = static_cast<std::int64_t>(std::time(nullptr)) + offset;
      // With the client at 1000, offset 3600 and age 60, the server's now is 4600 and the update
      // time 4540. The manager has to arrive at 940, which is 60 s before the client's own now.
      const std::uint32_t updated = age < 0 ? 0u : static_cast<std::uint32_t>(serverNow - age);
      s.send("getMOTD", WireWriter().str(message).u32(updated).u32(static_cast<std::uint32_t>(serverNow)));
    });
  }

  /// A fresh connection whose server answers "getMOTD" as
  /// answerMessageOfTheDay() does, the robot's manager with showing on or
  /// off, and the message of the day box it makes; null when none comes.
  OvQMessageBox *connectWithMessageOfTheDay(const std::string &message, std::int64_t offset, std::int64_t age,
                                            bool isShowMessages)
  {
    // The connection is made without a manager, so that the answer is in place before the
    // manager's first "getMOTD".
    connect(ALL_REQUESTS, false);
    answerMessageOfTheDay(message, offset, age);
    // The robot is null when connect() stopped at a failed ASSERT; the null result then reports
    // the failure instead of a crash.
    mgr = robot != nullptr ? robot->getMessageMgr() : nullptr;
    if (mgr == nullptr)
      return nullptr;
    mgr->setShowMessages(isShowMessages);
    // The box is made even with showing off, only not shown, so this wait works for both settings.
    return waitForBox(OvQMessageMgr::MESSAGE_OF_THE_DAY_ID);
  }

  /// The server's message of the day changes (updated 5 s ago) and it
  /// tells the client so.
  void updateMessageOfTheDay(const std::string &message)
  {
    // The new answer goes in before the notice, because the notice makes the client ask again at
    // once and it must not get the old text.
    answerMessageOfTheDay(message, 0, 5);
    ASSERT_TRUE(server->waitForRepeating("MOTDUpdated"));
    server->send("MOTDUpdated");
  }

  std::unique_ptr<QWidget> mainWindow;
  std::unique_ptr<ScriptedRobotServer> server;
  std::unique_ptr<OvClientBase> client;
  std::unique_ptr<TestNetworkedRobot> robot;
  OvQClientMessageMgr *mgr = nullptr; // the robot's

private:
  bool myIsServicing = false;
};

// Tries sets of offered names and compares the exact list of requests the new manager sends, in
// order.
TEST_F(ClientMessageMgrTest, TheRobotMakesOneManagerWhenTheServerOffersThePopupsOrTheMessageOfTheDay)
{
  struct Case
  {
    std::vector<std::string> offered;
    bool isMade;
    /// What the manager asks of the server.
    std::vector<std::string> asked;
  };
  // The message of the day alone is enough for a manager. Pop-ups alone need create, close and
  // clicked together: the fifth set lacks "popupClicked", so its answers could not be sent and no
  // manager is made. "popupList" may be missing.
  const std::vector<Case> cases = {
      {ALL_REQUESTS, true,
       {"repeat popupCreate -1", "repeat popupClose -1", "once popupList", "once getMOTD",
        "repeat MOTDUpdated -1"}},
      {{"popupCreate", "popupClose", "popupClicked"}, true,
       {"repeat popupCreate -1", "repeat popupClose -1"}},
      {{"getMOTD"}, true, {"once getMOTD"}},
      {{"popupCreate", "getMOTD"}, true, {"repeat popupCreate -1", "once getMOTD"}},
      {{"popupCreate", "popupClose", "popupList"}, false, {}},
      {{}, false, {}},
  };
  for (const Case &c : cases)
  {
    std::string label;
    for (const std::string &name : c.offered)
      label += name + " ";
    connect(c.offered);
    EXPECT_EQ(OvQClientMessageMgr::isSupported(client.get()), c.isMade) << label;
    ASSERT_EQ(mgr != nullptr, c.isMade) << label;
    // The marker's answer comes after everything asked before it.
    client->requestOnce("marker");
    ASSERT_TRUE(server->waitForOnce("marker")) << label;
    std::vector<std::string> asked = server->requestLog();
    // Drops the marker's own entry, which is the last one in the log.
    asked.pop_back();
    EXPECT_EQ(asked, c.asked) << label;
    if (mgr == nullptr)
      continue;
    // A second call must hand out the same manager.
    EXPECT_EQ(robot->getMessageMgr(), mgr);
    EXPECT_TRUE(mgr->isInitialized());
    EXPECT_FALSE(mgr->isAlwaysShowMessages());
    EXPECT_EQ(mgr->hasMessageOfTheDay(), server->isOffered("getMOTD")) << label;
  }

  QtMessageCapture capture;
  // Without a client the answer is false, and the mistake is reported as an assertion message.
  EXPECT_FALSE(OvQClientMessageMgr::isSupported(nullptr));
  EXPECT_TRUE(capture.contains(QStringLiteral("clientBase != NULL")));
}

// Makes the manager while the application has no main window, then supplies one and checks that
// the start-up requests go out exactly once.
TEST_F(ClientMessageMgrTest, NothingIsAskedUntilTheApplicationHasAMainWindow)
{
  OvQApplication::getApp()->setMainWidget(nullptr);
  connect();
  ASSERT_NE(mgr, nullptr);
  client->requestOnce("marker");
  ASSERT_TRUE(server->waitForOnce("marker"));
  EXPECT_EQ(server->requestLog(), std::vector<std::string>{"once marker"});
  EXPECT_FALSE(mgr->isInitialized());

  OvQApplication::getApp()->setMainWidget(mainWindow.get());
  // Checked without processing events: setting the main window initializes the manager within the
  // call.
  EXPECT_TRUE(mgr->isInitialized());
  // "MOTDUpdated" is the last of the start-up requests, so once it is there the counts of the
  // earlier ones are final.
  ASSERT_TRUE(server->waitForRepeating("MOTDUpdated"));
  EXPECT_EQ(server->repeatingIntervals("popupCreate"), std::vector<int>{-1});
  EXPECT_EQ(server->repeatingIntervals("popupClose"), std::vector<int>{-1});
  EXPECT_EQ(server->onceCount("popupList"), 1u);
  EXPECT_EQ(server->onceCount("getMOTD"), 1u);
  // A second main window asks nothing again.
  QWidget other;
  OvQApplication::getApp()->setMainWidget(&other);
  // The first window is put back so that the application does not keep a pointer to the local one,
  // which dies with this function.
  OvQApplication::getApp()->setMainWidget(mainWindow.get());
  client->requestOnce("marker");
  ASSERT_TRUE(server->waitForOnce("marker", 2));
  EXPECT_EQ(server->onceCount("getMOTD"), 1u);
  EXPECT_EQ(server->repeatingCount("popupCreate"), 1u);
}

// Sends three pop-ups on one connection, presses a button in each and compares the box and the
// packet that comes back.
TEST_F(ClientMessageMgrTest, APopupShowsAsPlainTextAndAPressedButtonIsSentToTheServer)
{
  connect();
  ASSERT_NE(mgr, nullptr);
  struct Case
  {
    std::uint32_t id;
    std::string text;
    std::int8_t icon;
    int expectedIcon;
    int pressed;
  };
  // Id 0x80000001 does not fit a positive int: the manager knows the box as -2147483647 but must
  // answer with the original unsigned value. The same case carries markup that has to appear
  // literally, and icon 7 must fall back to 0.
  const std::vector<Case> cases = {
      {7, "Proceed to dock 3?", 4, 4, 1},
      {0x80000001u, "<b>x</b> <img src=\"file:///etc/passwd\"> &amp;", 2, 2, 0},
      {42, "Icon out of range", 7, 0, 1},
  };
  size_t sent = 0;
  for (const Case &c : cases)
  {
    Popup popup;
    popup.id = c.id;
    popup.text = c.text;
    popup.caption = "<i>Robot</i> asks";
    popup.icon = c.icon;
    sendPopup(popup);
    const int id = static_cast<int>(c.id);
    OvQMessageBox *box = waitForBox(id);
    ASSERT_NE(box, nullptr) << c.id;
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(messageLabel(box)->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), q(c.text));
    EXPECT_EQ(box->windowTitle(), OvQEnv::getIt()->getAppName() + QStringLiteral(" - <i>Robot</i> asks"));
    EXPECT_EQ(box->icon(), c.expectedIcon);
    EXPECT_EQ(box->buttonText(0), QStringLiteral("Yes"));
    EXPECT_EQ(box->buttonText(1), QStringLiteral("No"));
    // An empty button text on the wire makes no button, which shows as a null text and not an
    // empty one.
    EXPECT_TRUE(box->buttonText(2).isNull());
    EXPECT_EQ(box->doNotShowCheckBox(), nullptr);

    box->button(c.pressed)->click();
    // The count runs across the cases because they share one server; each press must add exactly
    // one packet.
    ASSERT_TRUE(server->waitForOnce("popupClicked", ++sent));
    ASSERT_EQ(clicks().size(), sent);
    EXPECT_EQ(clicks().back().first, c.id);
    EXPECT_EQ(clicks().back().second, c.pressed);
    // The box waits for the server's close.
    EXPECT_TRUE(box->isVisible());
    // The press disables the buttons, so a second press cannot answer again while the box waits
    // for the server.
    EXPECT_FALSE(box->button(0)->isEnabled());
  }
  // The raw bytes of the first: id 7 little-endian, then the button.
  const std::vector<unsigned char> expected = {7, 0, 0, 0, 1};
  EXPECT_EQ(server->requestsFor("popupClicked").front().data, expected);
}

// Follows one box from the press through the server's close to its deletion, then uses its id
// again.
TEST_F(ClientMessageMgrTest, APopupCloseShowsTheReasonAndClosesTheBoxTwoSecondsLater)
{
  connect();
  ASSERT_NE(mgr, nullptr);
  Popup popup;
  popup.id = 7;
  sendPopup(popup);
  OvQMessageBox *box = waitForBox(7);
  ASSERT_NE(box, nullptr);
  box->button(0)->click();
  ASSERT_TRUE(server->waitForOnce("popupClicked"));

  // The box deletes itself after the close delay. The guarded pointer turns null then, where the
  // plain one would dangle.
  QPointer<OvQMessageBox> guard(box);
  server->send("popupClose", popupClose(7, "<b>Answer taken</b>"));
  // The wait also ends when the box is gone, so that a box closed too early fails at the next
  // check and does not leave the test waiting.
  ASSERT_TRUE(processEventsUntil([&] { return guard.isNull() || box->text() == QStringLiteral("<b>Answer taken</b>"); },
                                 CLIENT_MESSAGE_MGR_WAIT_MS));
  ASSERT_FALSE(guard.isNull());
  EXPECT_EQ(messageLabel(box)->textFormat(), Qt::PlainText);
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->button(0)->isEnabled());
  // The id is released as soon as the close arrives, although the box stays visible to show the
  // reason.
  EXPECT_EQ(mgr->findMessageBox(7), nullptr);
  ASSERT_NE(runningCloseTimer(box), nullptr) << "no close pending 2000 ms out";
  // Calls the timer's handler directly to save the two seconds. The deletion it asks for is only
  // carried out by the explicit pass after it.
  box->handleCloseTimeout();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());

  // The id may be used again; a second create while it is open is ignored.
  QtMessageCapture capture;
  popup.text = "Second question";
  sendPopup(popup);
  OvQMessageBox *again = waitForBox(7);
  ASSERT_NE(again, nullptr);
  popup.text = "Third question";
  // Sent directly, because the client's subscription was already awaited for the pop-up before.
  server->send("popupCreate", popup.encode());
  // The warning is the sign that the duplicate has been handled. Checking the text before that
  // would prove nothing.
  ASSERT_TRUE(processEventsUntil(
      [&] { return capture.contains(QStringLiteral("ID = 7 already in use")); }, CLIENT_MESSAGE_MGR_WAIT_MS));
  EXPECT_EQ(again->text(), QStringLiteral("Second question"));
}

// The operator answers "Continue" and then goes at the box once more: the
// server hears "Continue" and nothing else, however the box is closed,
// keyed or shown again. A second pop-up's answer, sent last, arrives after
// anything the first one could have sent.
TEST_F(ClientMessageMgrTest, AnAnsweredPopupAnswersTheServerOnce)
{
  // Stands in for the window system: the box receives the same event as when its title bar is
  // used.
  const auto titleBarClose = [](OvQMessageBox *box) {
    QCloseEvent close;
    QApplication::sendEvent(box, &close);
  };
  struct Case
  {
    const char *what;
    // What the operator does after the first answer; the loop checks afterwards that none of it
    // reached the server.
    std::function<void(OvQMessageMgr *, OvQMessageBox *)> then;
  };
  const std::vector<Case> cases = {
    {"closed from its title bar", [&](OvQMessageMgr *, OvQMessageBox *box) { titleBarClose(box); }},
    {"Escape", [](OvQMessageMgr *, OvQMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }},
    {"the accelerator of Cancel", [](OvQMessageMgr *, OvQMessageBox *box) { QTest::keyClick(box, Qt::Key_A); }},
    {"hidden and shown again as its robot is left and shown, then closed and Cancel pressed",
     [&](OvQMessageMgr *manager, OvQMessageBox *box) {
       manager->hideAllMessageBoxes();
       manager->showAllMessageBoxes();
       EXPECT_TRUE(box->isVisible());
       EXPECT_FALSE(box->button(0)->isEnabled());
       EXPECT_FALSE(box->button(1)->isEnabled());
       titleBarClose(box);
       box->button(1)->click();
       manager->hideAllMessageBoxes();
       manager->showMessageBox(7);
       EXPECT_FALSE(box->button(1)->isEnabled());
     }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    connect();
    ASSERT_NE(mgr, nullptr);
    Popup popup;
    popup.id = 7;
    popup.text = "Leave the dock?";
    popup.buttons[0] = "&Continue";
    popup.buttons[1] = "C&ancel";
    popup.escapeButton = 1;
    sendPopup(popup);
    OvQMessageBox *box = waitForBox(7);
    ASSERT_NE(box, nullptr);
    box->button(0)->click();

    c.then(mgr, box);
    // A button pressed through a key can be released a little later by a timer. The wait lets such
    // a delayed click happen before the checks, so that it cannot slip past them.
    ASSERT_TRUE(processEventsUntil([box] { return !box->button(1)->isDown(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(box->isVisible());
    // None of the attempts may end the box either: it stays registered under its id until the
    // server closes it.
    EXPECT_EQ(mgr->findMessageBox(7), box);

    popup.id = 8;
    server->send("popupCreate", popup.encode());
    OvQMessageBox *last = waitForBox(8);
    ASSERT_NE(last, nullptr);
    last->button(1)->click();
    ASSERT_TRUE(server->waitForOnce("popupClicked", 2));
    client->requestOnce("marker");
    ASSERT_TRUE(server->waitForOnce("marker"));
    // Comparing the whole list catches a second answer from box 7 as well as a wrong one; it would
    // stand between the two expected entries.
    const std::vector<std::pair<std::uint32_t, int>> expected = {{7u, 0}, {8u, 1}};
    EXPECT_EQ(clicks(), expected);

    // The server's close ends the box; the id asks afresh after it.
    QPointer<OvQMessageBox> guard(box);
    server->send("popupClose", popupClose(7, "Leaving"));
    ASSERT_TRUE(processEventsUntil([&] { return mgr->findMessageBox(7) == nullptr; }, CLIENT_MESSAGE_MGR_WAIT_MS));
    // The box may already have gone by itself, so it is reached only through the guard. Running
    // its time-out at once spares the close delay.
    if (!guard.isNull())
      guard->handleCloseTimeout();
    popup.id = 7;
    server->send("popupCreate", popup.encode());
    OvQMessageBox *again = waitForBox(7);
    ASSERT_NE(again, nullptr);
    again->button(1)->click();
    ASSERT_TRUE(server->waitForOnce("popupClicked", 3));
    EXPECT_EQ(clicks().back(), std::make_pair(7u, 1));
  }
}

// The key comes from the server but names an entry in the local settings, where slashes separate
// groups. These cases fix how it is encoded.
TEST_F(ClientMessageMgrTest, MessageKeysBecomeSafeSettingsKeys)
{
  struct Case
  {
    QString serverKey;
    QString key;
  };
  // One leading slash is the separator and is added if missing; further ones are encoded, so "//x"
  // gives "/%2Fx". Other characters become the percent codes of their UTF-8 bytes, é being C3 A9.
  // The percent sign itself becomes %25, which keeps "a%2Fb" distinct from "a/b".
  const std::vector<Case> cases = {
      {QString(), QString()},
      {QStringLiteral("/"), QString()},
      {QStringLiteral("lowBattery"), QStringLiteral("/lowBattery")},
      {QStringLiteral("/lowBattery"), QStringLiteral("/lowBattery")},
      {QStringLiteral("dock-3.warning_1 a"), QStringLiteral("/dock-3.warning_1 a")},
      {QStringLiteral("../"), QStringLiteral("/..%2F")},
      {QStringLiteral("../../General/key"), QStringLiteral("/..%2F..%2FGeneral%2Fkey")},
      {QStringLiteral("//x"), QStringLiteral("/%2Fx")},
      {QStringLiteral("a\\b"), QStringLiteral("/a%5Cb")},
      {QStringLiteral("[group]"), QStringLiteral("/%5Bgroup%5D")},
      {QStringLiteral("a|b%c=d;e#f"), QStringLiteral("/a%7Cb%25c%3Dd%3Be%23f")},
      {QStringLiteral("caf\u00e9"), QStringLiteral("/caf%C3%A9")},
  };
  for (const Case &c : cases)
    EXPECT_EQ(OvQClientMessageMgr::toMessageKey(c.serverKey), c.key) << qPrintable(c.serverKey);

  const QString longKey(3000, QLatin1Char('k'));
  const QString longKey2 = longKey + QLatin1Char('2');
  const QString cut = OvQClientMessageMgr::toMessageKey(longKey);
  EXPECT_EQ(cut.size(), OvQClientMessageMgr::MAX_MESSAGE_KEY_LENGTH);
  EXPECT_TRUE(cut.startsWith(QStringLiteral("/kkkk")));
  EXPECT_EQ(cut.count(QLatin1Char('~')), 1);
  // The two keys differ only in their last character, far behind the cut, so the shortened form
  // must depend on the whole key and not just on its beginning.
  EXPECT_NE(OvQClientMessageMgr::toMessageKey(longKey2), cut);
  // The same key must give the same result every time, or a silenced message would come back.
  EXPECT_EQ(OvQClientMessageMgr::toMessageKey(longKey), cut);
  // Each of the 399 slashes after the first takes three characters once encoded, 1198 in all with
  // the separator, so the limit has to hold for the encoded text and not the input.
  const QString longSlashes = OvQClientMessageMgr::toMessageKey(QString(400, QLatin1Char('/')));
  EXPECT_LE(longSlashes.size(), OvQClientMessageMgr::MAX_MESSAGE_KEY_LENGTH);
  EXPECT_EQ(longSlashes.lastIndexOf(QLatin1Char('/')), 0);
}

// Silences messages with awkward keys and checks the real settings store: one entry in the
// Messages group for each, and nothing changed outside it.
TEST_F(ClientMessageMgrTest, ASilencedServerKeyStaysInsideTheMessagesGroup)
{
  connect();
  ASSERT_NE(mgr, nullptr);
  // The settings outlast the test. Wishes from earlier runs would keep boxes from appearing, and
  // the reset at the end keeps this test from doing that to others.
  OvQOptionalMessageBox::resetShowMessages();
  std::unique_ptr<QSettings> settings(OvQEnv::getIt()->createSettings());
  ASSERT_NE(settings, nullptr);
  const QStringList groupsBefore = settings->childGroups();
  const QStringList keysBefore = settings->childKeys();

  const std::vector<std::string> keys = {"../evil", "/[General]", "a\\b/c", "/", std::string(600, 'z')};
  // Ids go up with every pop-up sent: the first key uses 101 for its box, 102 for the repeat and
  // 103 for the marker, so no two pop-ups share one.
  std::uint32_t id = 100;
  for (const std::string &key : keys)
  {
    Popup popup;
    popup.id = ++id;
    popup.key = key;
    sendPopup(popup);
    OvQMessageBox *box = waitForBox(static_cast<int>(id));
    ASSERT_NE(box, nullptr) << key;
    if (key == "/")
    {
      // No key left: always shown, nothing to silence.
      EXPECT_EQ(box->doNotShowCheckBox(), nullptr);
      continue;
    }
    ASSERT_NE(box->doNotShowCheckBox(), nullptr) << key;
    box->doNotShowCheckBox()->setChecked(true);
    box->hide(); // the wish is written as the box hides

    // The leading slash is dropped because names inside an opened group come without it: "../evil"
    // is stored as "..%2Fevil".
    const QString expected = OvQClientMessageMgr::toMessageKey(q(key)).mid(1);
    settings->sync();
    settings->beginGroup(QStringLiteral("Messages"));
    EXPECT_TRUE(settings->childKeys().contains(expected)) << key;
    // An unencoded slash in the key would have made QSettings create a subgroup here.
    EXPECT_TRUE(settings->childGroups().isEmpty()) << key;
    // The default is true, so reading false proves that the value was really written.
    EXPECT_FALSE(settings->value(expected, true).toBool()) << key;
    settings->endGroup();
    EXPECT_FALSE(OvQOptionalMessageBox::isShowMessage(QLatin1Char('/') + expected));

    // The same key again shows nothing.
    popup.id = ++id;
    sendPopup(popup);
    Popup marker;
    marker.id = ++id;
    sendPopup(marker);
    ASSERT_NE(waitForBox(static_cast<int>(id)), nullptr);
    // The marker was sent after the repeat, so its box proves that the repeat had been handled
    // when its absence is checked.
    EXPECT_EQ(mgr->findMessageBox(static_cast<int>(id - 1)), nullptr) << key;
  }
  settings->sync();
  QStringList groupsAfter = settings->childGroups();
  // Removed from both lists, as the group may or may not have existed before the test. The
  // remaining groups must be the same.
  groupsAfter.removeAll(QStringLiteral("Messages"));
  QStringList expectedGroups = groupsBefore;
  expectedGroups.removeAll(QStringLiteral("Messages"));
  EXPECT_EQ(groupsAfter, expectedGroups);
  EXPECT_EQ(settings->childKeys(), keysBefore);
  OvQOptionalMessageBox::resetShowMessages();
}

// Ids are unsigned on the wire and int in the manager, so 0xFFFFFFFF turns into -1. Such a pop-up
// or close must be turned away before it is matched with a box.
TEST_F(ClientMessageMgrTest, TheServerIdThatReadsAsTheMessageOfTheDayIdNeverReachesItsBox)
{
  OvQMessageBox *motd = connectWithMessageOfTheDay("Dock 3 is closed today", 0, 60, true);
  ASSERT_NE(motd, nullptr);
  ASSERT_TRUE(processEventsUntil([&] { return motd->isVisible(); }, CLIENT_MESSAGE_MGR_WAIT_MS));
  const QString motdText = motd->text();

  QtMessageCapture capture;
  Popup intruder;
  intruder.id = 0xFFFFFFFFu;
  intruder.text = "Replaces the message of the day";
  sendPopup(intruder);
  // Pop-up and close are separate subscriptions; the close is sent only when the client is
  // listening for it.
  ASSERT_TRUE(server->waitForRepeating("popupClose"));
  server->send("popupClose", popupClose(0xFFFFFFFFu, "Closes the message of the day"));
  Popup marker;
  marker.id = 8;
  sendPopup(marker);
  // Box 8 comes after both packets, so the message of the day is inspected when they have been
  // dealt with.
  ASSERT_NE(waitForBox(8), nullptr);

  EXPECT_EQ(mgr->findMessageBox(OvQMessageMgr::MESSAGE_OF_THE_DAY_ID), motd);
  EXPECT_EQ(motd->text(), motdText);
  EXPECT_TRUE(motd->isVisible());
  EXPECT_EQ(runningCloseTimer(motd), nullptr);
  EXPECT_EQ(mgr->getMessageBoxCount(), 2); // box 8 and the message of the day
  EXPECT_TRUE(capture.contains(QStringLiteral("handlePopupCreate() ID = 4294967295 is reserved")));
  EXPECT_TRUE(capture.contains(QStringLiteral("handlePopupClose() ID = 4294967295 is reserved")));
}

// Lets the server's clock run ahead, behind and equal, and checks that the update time is shown in
// the client's time. The text contains markup that has to be displayed as typed.
TEST_F(ClientMessageMgrTest, TheMessageOfTheDayIsShownWithTheServerClockOffsetRemoved)
{
  struct Case
  {
    std::int64_t offset; // server clock minus client clock, s
    std::int64_t age;    // update before the server's now, s; -1: time 0
  };
  // An hour ahead, two hours behind, equal and 400 days ahead; the last case sends the time 0, for
  // which there must be no valid update time and no "Last updated" line.
  const std::vector<Case> cases = {{3600, 60}, {-7200, 60}, {0, 60}, {86400 * 400, 120}, {3600, -1}};
  for (const Case &c : cases)
  {
    const std::string message = "Aisle 4 is wet <b>x</b> &amp; <img src=\"x.png\">";
    OvQMessageBox *box = connectWithMessageOfTheDay(message, c.offset, c.age, true);
    ASSERT_NE(box, nullptr) << c.offset;
    EXPECT_EQ(mgr->getMessageOfTheDay(), q(message));
    const QString shown = rendered(box->text());
    EXPECT_TRUE(shown.contains(q(message))) << qPrintable(shown);
    EXPECT_TRUE(shown.contains(QStringLiteral("Robot localhost's Message of the Day"))) << qPrintable(shown);

    const QDateTime updated = mgr->getMessageOfTheDayTime();
    if (c.age < 0)
    {
      EXPECT_FALSE(updated.isValid());
      EXPECT_TRUE(mgr->getMessageOfTheDayLastUpdated().isNull());
      EXPECT_FALSE(shown.contains(QStringLiteral("Last updated")));
      continue;
    }
    const qint64 expectedSecs = QDateTime::currentSecsSinceEpoch() - c.age;
    ASSERT_TRUE(updated.isValid());
    // The expected value is taken after the box has come, so it may lie slightly later than the
    // moment the server used. Five seconds cover that and the rounding to whole seconds.
    EXPECT_NEAR(static_cast<double>(updated.toSecsSinceEpoch()), static_cast<double>(expectedSecs), 5.0)
        << c.offset;
    const QString time = updated.toString(QStringLiteral("M/d, h:mm AP"));
    // Shortly after midnight an update one or two minutes old belongs to yesterday, and the
    // "today" wording does not apply; the check is left out then.
    if (updated.date() == QDate::currentDate())
    {
      const QString line = QStringLiteral("(Last updated today: %1)").arg(time);
      EXPECT_EQ(mgr->getMessageOfTheDayLastUpdated(), line);
      EXPECT_TRUE(shown.endsWith(line)) << qPrintable(shown);
    }
  }
}

// Follows the message of the day from its first text through a blank one to a new one, all in the
// same box.
TEST_F(ClientMessageMgrTest, AnUpdateNoticeAsksAgainAndABlankMessageClosesTheBox)
{
  OvQMessageBox *box = connectWithMessageOfTheDay("Dock 3 is closed", 0, 10, true);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(processEventsUntil([&] { return box->isVisible(); }, CLIENT_MESSAGE_MGR_WAIT_MS));

  // Only white space: it has to count as no message although the string is not empty.
  updateMessageOfTheDay(" \r\n\t  \n");
  ASSERT_TRUE(server->waitForOnce("getMOTD", 2));
  ASSERT_TRUE(processEventsUntil([&] { return runningCloseTimer(box) != nullptr; }, CLIENT_MESSAGE_MGR_WAIT_MS));
  EXPECT_TRUE(mgr->getMessageOfTheDay().isEmpty());
  EXPECT_FALSE(mgr->hasMessageOfTheDay() && mgr->getMessageBoxCount() > 0);
  box->handleCloseTimeout();
  // Unlike an ordinary pop-up, this box is only hidden when it closes; the next message uses the
  // same object, which is why the plain pointer stays usable.
  EXPECT_FALSE(box->isVisible());

  // A new message opens the same box again.
  updateMessageOfTheDay("Dock 3 is open again");
  ASSERT_TRUE(processEventsUntil([&] { return box->isVisible(); }, CLIENT_MESSAGE_MGR_WAIT_MS));
  EXPECT_TRUE(rendered(box->text()).contains(QStringLiteral("Dock 3 is open again")));
}

// Robot A's message of the day waits while robot B is current. A's server
// clears it and sends a new one within the close delay that the clearing
// started: the new message waits for the operator, who sees it on
// switching back; nothing took it for dismissed.
TEST_F(ClientMessageMgrTest, ANewMessageOfTheDayWithinTheCloseDelayOfAClearedOneWaitsToBeSeen)
{
  // Showing is off, as for a robot that is not the current one: the box holds the text but stays
  // invisible.
  OvQMessageBox *box = connectWithMessageOfTheDay("Dock 3 is closed", 0, 10, false);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(processEventsUntil([&] { return rendered(box->text()).contains(QStringLiteral("Dock 3 is closed")); },
                                 CLIENT_MESSAGE_MGR_WAIT_MS));
  EXPECT_FALSE(box->isVisible());

  updateMessageOfTheDay("");
  // Makes sure that the close delay is really running before the next message is sent; otherwise
  // the overlap would not be tested.
  ASSERT_TRUE(processEventsUntil([&] { return box->isClosePending(); }, CLIENT_MESSAGE_MGR_WAIT_MS));

  updateMessageOfTheDay("Dock 3 is open again");
  ASSERT_TRUE(processEventsUntil(
      [&] { return rendered(box->text()).contains(QStringLiteral("Dock 3 is open again")); },
      CLIENT_MESSAGE_MGR_WAIT_MS));
  // The close the clearing started does not outlive the new message (it
  // would have ended the box as a dismissal when it fired).
  ASSERT_TRUE(processEventsUntil([&] { return !box->isClosePending(); }, CLIENT_MESSAGE_MGR_WAIT_MS));
  // Cancelling the close must not bring the box up either, since showing is still off.
  EXPECT_FALSE(box->isVisible());

  // The operator switches back to robot A.
  mgr->setShowMessages(true);
  mgr->showAllMessageBoxes();
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(rendered(box->text()).contains(QStringLiteral("Dock 3 is open again")));
  EXPECT_EQ(mgr->getMessageBoxCount(), 1);
  // The button must work again, or the operator could not dismiss the new message.
  EXPECT_TRUE(box->button(0)->isEnabled());
}

// A pop-up without an escape button waits for the operator's button, which
// the server waits for: Escape and the window's close leave it open and
// send nothing; leaving its robot and coming back shows it again; the one
// button clicked is the server's one answer.
TEST_F(ClientMessageMgrTest, APopupWithoutAnEscapeButtonStaysUntilAButtonAnswersTheServer)
{
  connect();
  ASSERT_NE(mgr, nullptr);
  Popup popup;
  popup.id = 12;
  popup.text = "Take the lift?";
  popup.buttons[0] = "&Yes";
  popup.buttons[1] = "&No";
  popup.escapeButton = -1;
  sendPopup(popup);
  // Held through a guarded pointer, because the attempts below would delete the box if it took one
  // of them for a dismissal.
  QPointer<OvQMessageBox> box(waitForBox(12));
  ASSERT_FALSE(box.isNull());
  ASSERT_TRUE(box->isVisible());

  QTest::keyClick(box.data(), Qt::Key_Escape);
  QCloseEvent titleBarClose;
  QApplication::sendEvent(box.data(), &titleBarClose);
  QCoreApplication::processEvents();
  // Carries out any deletion that the close might have asked for, so the null check after it is
  // conclusive.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(box.isNull());
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(mgr->findMessageBox(12), box.data());

  // The operator leaves the robot and comes back to it.
  QtMessageCapture capture;
  // Leaving a robot is switching showing off and hiding its boxes; coming back is the reverse.
  // Hiding must not count as an answer.
  mgr->setShowMessages(false);
  mgr->hideAllMessageBoxes();
  mgr->setShowMessages(true);
  mgr->showAllMessageBoxes();
  EXPECT_FALSE(capture.contains(QStringLiteral("ASSERT")));
  ASSERT_FALSE(box.isNull());
  EXPECT_TRUE(box->isVisible());

  box->button(1)->click();
  ASSERT_TRUE(server->waitForOnce("popupClicked"));
  client->requestOnce("marker");
  ASSERT_TRUE(server->waitForOnce("marker"));
  const std::vector<std::pair<std::uint32_t, int>> expected = {{12u, 1}};
  EXPECT_EQ(clicks(), expected);
}

// Sends truncated packets and then one with an oversized text, and checks that the reader neither
// makes half a box nor loses its place.
TEST_F(ClientMessageMgrTest, PacketsCutShortAreDroppedAndLongStringsAreCutWithoutShiftingTheFields)
{
  connect();
  ASSERT_NE(mgr, nullptr);
  QtMessageCapture capture;
  ASSERT_TRUE(server->waitForRepeating("popupCreate"));
  // The first packet ends after the key. The second has only two bytes, fewer than the id needs.
  server->send("popupCreate", WireWriter().u32(31).str("key"));
  server->send("popupCreate", WireWriter().u16(5));
  ASSERT_TRUE(server->waitForRepeating("popupClose"));
  server->send("popupClose", WireWriter().u16(31));

  Popup longText;
  longText.id = 32;
  longText.text = std::string(5000, 'w');
  longText.buttons[2] = "Later";
  sendPopup(longText);
  OvQMessageBox *box = waitForBox(32);
  ASSERT_NE(box, nullptr);
  // One place of the buffer goes to the terminating zero, so the text kept is one shorter than the
  // buffer.
  EXPECT_EQ(box->text().size(), OvQClientMessageMgr::STRING_BUFFER_LENGTH - 1);
  // The third button follows the long text in the packet. Reading it correctly shows that the
  // characters cut off were skipped and not taken for the next fields.
  EXPECT_EQ(box->buttonText(2), QStringLiteral("Later"));
  EXPECT_EQ(mgr->findMessageBox(31), nullptr);
  // The good pop-up came last, so by now the truncated ones have been handled and have left no
  // box.
  EXPECT_EQ(mgr->getMessageBoxCount(), 1);
  EXPECT_EQ(capture.count(QStringLiteral("handlePopupCreate() packet cut short")), 2);
  EXPECT_EQ(capture.count(QStringLiteral("handlePopupClose() packet cut short")), 1);
}

// Puts two managers on one connection and destroys the first, so that the second can witness that
// later packets did arrive.
TEST_F(ClientMessageMgrTest, AfterDestroyNoPacketReachesTheManagerAndAPressSendsNothing)
{
  connect(ALL_REQUESTS, false);
  auto *first = new OvQClientMessageMgr(ROBOT_ID, client.get(), true);
  EXPECT_TRUE(first->isShowMessages());
  // The fixture's helpers work on this pointer, so it is set to whichever manager is being tested.
  // These managers are made here and not by the robot, so the test also has to destroy them.
  mgr = first;
  Popup popup;
  popup.id = 5;
  sendPopup(popup);
  OvQMessageBox *box = waitForBox(5);
  ASSERT_NE(box, nullptr);

  // The object is still questioned further down, before the pass that delivers pending deletions,
  // so it has to outlive this call.
  first->destroy();
  // A second manager on the same connection witnesses what arrives.
  auto *witness = new OvQClientMessageMgr(ROBOT_ID, client.get(), true);
  mgr = witness;
  // The count of two means that the second manager's own subscription has reached the server.
  ASSERT_TRUE(server->waitForRepeating("popupCreate", 2));
  popup.id = 6;
  server->send("popupCreate", popup.encode());
  OvQMessageBox *witnessBox = waitForBox(witness, 6);
  ASSERT_NE(witnessBox, nullptr);
  // Delivers what may still be queued for the first manager. Without it, a missing box could just
  // mean that the packet had not been looked at yet.
  QCoreApplication::sendPostedEvents(first, 0);
  EXPECT_EQ(first->findMessageBox(6), nullptr);

  // The orphaned box is pressed first, so a packet from it would precede the witness's and raise
  // the count above one.
  box->button(1)->click();
  witnessBox->button(0)->click();
  ASSERT_TRUE(server->waitForOnce("popupClicked"));
  client->requestOnce("marker");
  ASSERT_TRUE(server->waitForOnce("marker"));
  ASSERT_EQ(clicks().size(), 1u);
  EXPECT_EQ(clicks()[0].first, 6u);

  QPointer<OvQMessageBox> boxGuard(box);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A second pass, because destroying an object in the first can request the deletion of another.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(boxGuard.isNull());
  witness->destroy();
  mgr = nullptr;
}

// Drops the link while a pop-up is open. The press then has nowhere to go, yet it must not crash,
// close the box or make the manager forget it.
TEST_F(ClientMessageMgrTest, ALostConnectionLeavesTheBoxesAndAPressIsHarmless)
{
  connect();
  ASSERT_NE(mgr, nullptr);
  Popup popup;
  popup.id = 9;
  sendPopup(popup);
  OvQMessageBox *box = waitForBox(9);
  ASSERT_NE(box, nullptr);
  server->closeClient();
  // The client learns of the loss on its own thread, so the test waits for the change of state
  // before it presses the button.
  ASSERT_TRUE(processEventsUntil(
      [&] { return client->getState() != OvClientBase::STATE_CONNECTED; }, CLIENT_MESSAGE_MGR_WAIT_MS));
  box->button(0)->click();
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(mgr->findMessageBox(9), box);
}
} // namespace
