// A robot's boxes that wait while another robot is shown, against two robots
// logged in to scripted robot servers of their own: the servers' questions
// and the window's own messages of a robot come up when the operator clicks
// the robot's row, every time, without being hidden on the way; the row's
// orange mark goes with them and comes back when the operator leaves the
// robot unanswered; an answer reaches only the robot that asked.

#include "TwoServedRobotsWindowTestSupport.h"

#include "CorvanRobotList.h"
#include "CorvanRobotListItem.h"
#include "CorvanRobotMessages.h"
#include "OvQApplication.h"
#include "OvQClientMessageMgr.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"

#include "ScriptedRobotServer.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace
{

/// Counts the hide events of the object it watches.
class HideCounter : public QObject
{
public:
  int hides = 0;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (event->type() == QEvent::Hide)
      ++hides;
    return QObject::eventFilter(watched, event);
  }
};

/// Robots A and B on servers that offer their own boxes, in a shown window
/// that is the application's main window (the servers' boxes are asked for
/// from then on), A current.
class RobotQuestionSwitchTest : public TwoServedRobotsWindowFixture
{
protected:
  void SetUp() override
  {
    TwoServedRobotsWindowFixture::SetUp();
    useStandInPanes();
    OvQOptionalMessageBox::resetShowMessages();
    ASSERT_NO_FATAL_FAILURE(startRobotServers(
        [](ScriptedRobotServer &server, std::size_t) { server.offerPopups(); },
        [](OvQRobotToolkit &toolkit, std::size_t) { return toolkit.getMessageMgr() != nullptr; }));
    makeWindow(robotIds[A]);
    previousMainWidget = OvQApplication::getApp()->mainWidget();
    OvQApplication::getApp()->setMainWidget(window.get());
    showWindow(QSize(900, 600));
    makeCurrent(robotIds[A]);
    robotList = window->findChild<CorvanRobotList *>();
    ASSERT_NE(robotList, nullptr);
    ASSERT_TRUE(waitGui([this] { return robotList->rowCount() == 2; }));
    for (const std::unique_ptr<ScriptedRobotServer> &server : servers)
      ASSERT_TRUE(waitGui([&server] { return server->repeatingCount("popupCreate") >= 1; }));
  }

  void TearDown() override
  {
    OvQApplication::getApp()->setMainWidget(previousMainWidget);
    // The robots go before their servers stop.
    TwoServedRobotsWindowFixture::TearDown();
    OvQOptionalMessageBox::resetShowMessages();
  }

  CorvanRobotListItem *item(int robot) const { return robotList->itemAt(robotList->findRow(robotIds[robot])); }

  /// The operator's click on the robot's row; returns once the robot is
  /// the program's current robot and the window shows it.
  void clickRow(int robot)
  {
    CorvanRobotListItem *rowItem = item(robot);
    ASSERT_NE(rowItem, nullptr);
    QTest::mouseClick(rowItem, Qt::LeftButton, Qt::NoModifier, QPoint(4, rowItem->height() - 4));
    ASSERT_TRUE(waitGui([this, robot] {
      return OvQEnv::getIt()->getCurrentRobotId() == robotIds[robot] && window->robotId() == robotIds[robot];
    }));
    // Whatever the switch posted has run.
    processPostedEvents();
  }

  CorvanRobotList *robotList = nullptr;
  QWidget *previousMainWidget = nullptr;
};

/// A box of robot B raised while A is shown: how it comes, and where the
/// test finds it.
struct WaitingBoxCase
{
  const char *what;
  /// Raises the box; returns it once it exists (null when it never came).
  std::function<QPointer<QWidget>(CorvanMainWindow &, ScriptedRobotServer &, int robotId)> raise;
};

class RobotQuestionSwitchCaseTest : public RobotQuestionSwitchTest, public ::testing::WithParamInterface<WaitingBoxCase>
{
};

const WaitingBoxCase WAITING_BOX_CASES[] = {
    {"TheServersQuestion",
     [](CorvanMainWindow &, ScriptedRobotServer &server, int robotId) {
       server.send("popupCreate", ScriptedRobotServer::popup(5, "Dock", "Dock now?", {"Yes", "No"}, 0, 1));
       QPointer<QWidget> box;
       processEventsUntil([&box, robotId] {
         OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
         OvQClientMessageMgr *manager = toolkit != nullptr ? toolkit->getMessageMgr() : nullptr;
         box = manager != nullptr ? manager->findMessageBox(5) : nullptr;
         return !box.isNull();
       }, 10000);
       return box;
     }},
    {"TheWindowsMessage",
     [](CorvanMainWindow &window, ScriptedRobotServer &, int robotId) {
       window.showLowVoltageMessage(robotId, OvQRobotData::VOLTAGE, 11.5);
       CorvanRobotMessages::MessageInfo *record =
           window.robotMessages()->findMessageInfo(robotId, CorvanRobotMessages::LOW_VOLTAGE);
       return record != nullptr ? QPointer<QWidget>(record->myBox.data()) : QPointer<QWidget>();
     }},
};

} // namespace

// B's box waits hidden while A is shown, and B's row turns orange. Each click
// on B's row brings the box up without hiding it on the way (a box hidden
// and shown again at once may never be drawn), and the mark goes; a click
// on A's row puts the box away and marks B's row again at once.
TEST_P(RobotQuestionSwitchCaseTest, TheBoxComesUpAtEveryClickOnItsRobotsRow)
{
  QPointer<QWidget> box = GetParam().raise(*window, *servers[B], robotIds[B]);
  ASSERT_FALSE(box.isNull());
  processPostedEvents();
  EXPECT_FALSE(box->isVisible());
  ASSERT_TRUE(waitGui([this] { return item(B)->isFlash(); }));
  HideCounter hides;
  box->installEventFilter(&hides);

  for (int round = 0; round < 3; ++round)
  {
    SCOPED_TRACE(round);
    const int hidesBefore = hides.hides;
    ASSERT_NO_FATAL_FAILURE(clickRow(B));
    EXPECT_EQ(hides.hides, hidesBefore);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(item(B)->isFlash());
    EXPECT_TRUE(item(B)->isCurrent());
    EXPECT_FALSE(item(A)->isCurrent());

    ASSERT_NO_FATAL_FAILURE(clickRow(A));
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(item(B)->isFlash());
    EXPECT_TRUE(item(B)->isFlashOn());
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, RobotQuestionSwitchCaseTest, ::testing::ValuesIn(WAITING_BOX_CASES),
                         [](const ::testing::TestParamInfo<WaitingBoxCase> &info) { return info.param.what; });

// B's question answered after the operator went to B, back to A and to B
// again: the answer reaches B's server and nothing reaches A's.
TEST_F(RobotQuestionSwitchTest, TheAnswerReachesOnlyTheRobotThatAsked)
{
  servers[B]->send("popupCreate", ScriptedRobotServer::popup(9, "Dock", "Dock now?", {"Yes", "No"}, 0, 1));
  ASSERT_TRUE(waitGui([this] { return item(B)->isFlash(); }));
  ASSERT_NO_FATAL_FAILURE(clickRow(B));
  ASSERT_NO_FATAL_FAILURE(clickRow(A));
  ASSERT_NO_FATAL_FAILURE(clickRow(B));
  OvQMessageBox *box = OvQEnv::getIt()->getToolkit(robotIds[B])->getMessageMgr()->findMessageBox(9);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isVisible());
  EXPECT_TRUE(window->grab().save(QStringLiteral("/tmp/question-switch-window.png")));
  EXPECT_TRUE(box->grab().save(QStringLiteral("/tmp/question-switch-box.png")));
  ASSERT_NE(box->button(1), nullptr);
  box->button(1)->click();

  ASSERT_TRUE(waitGui([this] { return servers[B]->popupClicks().size() == 1; }));
  EXPECT_EQ(servers[B]->popupClicks(), (std::vector<std::pair<std::uint32_t, int>>{{9u, 1}}));
  waitUntilServerHasAllSent(*servers[A], connectedServedToolkit(servedRobotText(*servers[A])));
  EXPECT_TRUE(servers[A]->popupClicks().empty());
}
