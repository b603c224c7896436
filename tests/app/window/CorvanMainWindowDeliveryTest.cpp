// The delivery pane in the main window, with two robots A and B, each a real
// networked toolkit logged in to its own scripted robot server over
// loopback: a call made of one robot stays that robot's while the operator
// looks at the other, each robot's answers reach its own request, and a
// confirmed Change or Cancel reaches the robot it was asked on, or nobody.
// The servers show what each robot received.

#include "MainWindowTestSupport.h"
#include "MessageBoxAnswers.h"
#include "ServedRobotTestSupport.h"

#include "CorvanFixedHeightLabel.h"
#include "CorvanPaneDelivery.h"
#include "OvQClientRobotToolkit.h"
#include "OvQGoalListBox.h"
#include "OvQListBox.h"
#include "OvQMapData.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"
#include "ScriptedRobotServer.h"

#include <QListWidgetItem>
#include <QSignalSpy>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
/// The places a delivery command carried: pickup, then destination.
using DeliveryPlaces = std::pair<std::string, std::string>;

/// Two robots A and B on servers that serve the small map (goals
/// "Kitchen", "Office", "Lobby"), offer every feature, the delivery
/// commands and the end-of-delivery notice; the station at "Kitchen"; the
/// main window made for A with A current, its delivery pane showing A idle
/// and available.
class MainWindowDeliveryTest : public MainWindowFixture
{
protected:
  static constexpr int A = 0;
  static constexpr int B = 1;

  void SetUp() override
  {
    MainWindowFixture::SetUp();
    prefs->setLocation(QStringLiteral("Kitchen"));
    for (std::unique_ptr<ScriptedRobotServer> &server : servers)
    {
      server = std::make_unique<ScriptedRobotServer>();
      ScriptedRobotServer::Profile profile;
      profile.hasMap = true;
      profile.hasEveryFeature = true;
      server->offerRobotProfile(profile);
      server->offer("simpleCallCompleted");
      server->offer("marker");
      ASSERT_TRUE(server->start());
    }
    // The window makes its delivery pane for a robot that offers the call
    // and has its map: both are in before the window is made.
    ASSERT_NO_FATAL_FAILURE(connectServedRobots(
        *initializer, servers, robotIds,
        [](OvQRobotToolkit &toolkit, std::size_t) {
          OvQRobotCommander *commander = toolkit.getRobotCommander();
          OvQMapData *mapData = toolkit.getMapData();
          return commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::CALL_TO_DELIVER) &&
                 commander->isCommandAvailable(OvQRobotCommands::CANCEL_DELIVERY) &&
                 commander->isCommandAvailable(OvQRobotCommands::CHANGE_DELIVERY) && mapData != nullptr &&
                 mapData->isInitialized();
        },
        WAIT_MS));
    for (int i = 0; i < 2; ++i)
    {
      names[i] = OvQEnv::getIt()->getToolkit(robotIds[i])->robotName();
      ASSERT_FALSE(names[i].isEmpty());
    }
    makeWindow(robotIds[A]);
    showWindow(QSize(1000, 700));
    makeCurrent(robotIds[A]);
    pane = dynamic_cast<CorvanPaneDelivery *>(window->getPane(CorvanMainWindow::DELIVERY_PANE));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(waitShows(A, QStringLiteral("Robot %1 is available for pickups.")));
    ASSERT_TRUE(waitGui([this] { return pane->callButton()->isEnabled(); }));
  }

  void TearDown() override
  {
    OvQMessageBox::setAnswerHook(nullptr);
    MainWindowFixture::TearDown();
    stopServedRobots(servers);
    OvQOptionalMessageBox::resetShowMessages();
  }

  QString serverText(int robot) const { return servedRobotText(*servers[robot]); }

  /// The robot's networked toolkit now registered for its server; null when
  /// there is none.
  OvQClientRobotToolkit *connectedToolkit(int robot) { return connectedServedToolkit(serverText(robot)); }

  OvQRobotStatusData *statusData(int robot)
  {
    OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotIds[robot]);
    return toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
  }

  /// The places of every request of the name the robot's server received,
  /// once everything its client sent before has arrived.
  std::vector<DeliveryPlaces> received(int robot, const char *request)
  {
    ScriptedRobotServer &server = *servers[robot];
    waitUntilServerHasAllSent(server, connectedToolkit(robot));
    std::vector<DeliveryPlaces> places;
    for (const RobotRequest &sent : server.requestsFor(request))
    {
      WireReader reader(sent.data);
      const std::string pickup = reader.str();
      places.emplace_back(pickup, reader.str());
    }
    return places;
  }

  static WireWriter deliveryState(int state, const char *pickup, const char *destination, bool isAvailable)
  {
    return WireWriter().u8(static_cast<std::uint8_t>(state)).str(pickup).str(destination).u8(isAvailable ? 1 : 0);
  }

  /// The robot's server answers the client's requests of the delivery state
  /// with this one from now on. A delivery command is followed by such a
  /// request: the state the robot takes on with the command is set before
  /// it is sent, so that no answer of the state before comes after it.
  void answerState(int robot, int state, const char *pickup, const char *destination, bool isAvailable)
  {
    servers[robot]->replyTo("simpleCallState", deliveryState(state, pickup, destination, isAvailable));
  }

  /// The robot's server reports the delivery state, from now on also when
  /// the client asks for it.
  void report(int robot, int state, const char *pickup, const char *destination, bool isAvailable)
  {
    answerState(robot, state, pickup, destination, isAvailable);
    servers[robot]->send("simpleCallState", deliveryState(state, pickup, destination, isAvailable));
  }

  /// Waits until the pane shows the robot's text (%1 the robot's name).
  bool waitShows(int robot, const QString &text)
  {
    const QString shown = text.arg(names[robot]);
    const bool isShown = waitGui([this, &shown] { return pane->statusLabel()->text() == shown; });
    EXPECT_TRUE(isShown) << "waited for \"" << qPrintable(shown) << "\", shows \""
                         << qPrintable(pane->statusLabel()->text()) << "\"";
    return isShown;
  }

  void choose(const QString &goalName)
  {
    OvQListBox *list = pane->goalListBox()->listBox();
    const QList<QListWidgetItem *> found = list->findItems(goalName, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << qPrintable(goalName);
    list->setCurrentItem(found.first());
    processPostedEvents();
  }

  /// Whether the destination list looks usable (it is drawn in the disabled
  /// colours while no destination can be chosen).
  bool areGoalsEnabled()
  {
    const QPalette palette = pane->goalListBox()->listBox()->palette();
    return palette.color(QPalette::Active, QPalette::Text) != palette.color(QPalette::Disabled, QPalette::Text);
  }

  /// Robot A calls for a delivery from here to the office; its server
  /// accepts and reports the robot on its way here.
  void callAOnItsWay()
  {
    answerState(A, 2, "Kitchen", "Office", false);
    choose(QStringLiteral("Office"));
    pane->callButton()->click();
    ASSERT_TRUE(servers[A]->waitForOnce("simpleCall"));
    servers[A]->send("simpleCall", WireWriter().u8(0));
    ASSERT_TRUE(waitShows(A, QStringLiteral("Robot %1 is en route for a pickup at\n        Kitchen\nto deliver to\n"
                                            "        Office.")));
    ASSERT_TRUE(waitGui([this] { return pane->isRequestAccepted() && pane->cancelButton()->isEnabled(); }));
  }

  std::array<std::unique_ptr<ScriptedRobotServer>, 2> servers;
  std::array<int, 2> robotIds{};
  std::array<QString, 2> names;
  CorvanPaneDelivery *pane = nullptr;
};

const DeliveryPlaces KITCHEN_TO_OFFICE{"Kitchen", "Office"};
const DeliveryPlaces KITCHEN_TO_LOBBY{"Kitchen", "Lobby"};
} // namespace

// A's call, made before the operator moves on to B, stays A's: B's pane is
// B's own (Call and the destinations usable, B's Change and Cancel only for
// B's own call, which carries B's destination); A's acceptance and the end
// of its delivery, coming while B is shown, are A's when A is shown again.
TEST_F(MainWindowDeliveryTest, ACallStaysWithItsRobotWhileAnotherIsShown)
{
  // The spies pass the robot's notices on after the pane: once they have
  // them, so has the pane.
  QSignalSpy aAnswers(statusData(A), &OvQRobotStatusData::deliveryRequestStatus);
  QSignalSpy aStates(statusData(A), &OvQRobotStatusData::deliveryStateChanged);
  QSignalSpy aCompletes(statusData(A), &OvQRobotStatusData::deliveryComplete);
  // Called, A prepares to come here.
  answerState(A, 1, "Kitchen", "Office", false);
  choose(QStringLiteral("Office"));
  pane->callButton()->click();
  ASSERT_TRUE(servers[A]->waitForOnce("simpleCall"));

  makeCurrent(robotIds[B]);
  ASSERT_TRUE(waitShows(B, QStringLiteral("Robot %1 is available for pickups.")));
  EXPECT_FALSE(pane->isRequestPending());
  EXPECT_TRUE(pane->callButton()->isEnabled());
  EXPECT_TRUE(areGoalsEnabled());
  // B on another station's delivery: nothing of this pane's to change or
  // cancel there.
  report(B, 2, "Lobby", "Office", false);
  ASSERT_TRUE(waitShows(B, QStringLiteral("Robot %1 is en route for a pickup at\n        Lobby\nto deliver to\n"
                                          "        Office.")));
  EXPECT_FALSE(pane->changeButton()->isEnabled());
  EXPECT_FALSE(pane->cancelButton()->isEnabled());
  report(B, 0, "", "", true);
  ASSERT_TRUE(waitShows(B, QStringLiteral("Robot %1 is available for pickups.")));

  // A accepts its call and sets off while B is shown.
  servers[A]->send("simpleCall", WireWriter().u8(0));
  ASSERT_TRUE(waitGui([&aAnswers] { return aAnswers.count() == 1; }));
  report(A, 2, "Kitchen", "Office", false);
  ASSERT_TRUE(waitGui([&aStates] { return !aStates.isEmpty() && aStates.last().at(0).toInt() == 2; }));
  EXPECT_EQ(pane->statusLabel()->text(), QStringLiteral("Robot %1 is available for pickups.").arg(names[B]));
  EXPECT_TRUE(pane->callButton()->isEnabled());

  // B's own call, accepted, and cancelled while it comes: B's destination.
  answerState(B, 1, "Kitchen", "Lobby", false);
  choose(QStringLiteral("Lobby"));
  pane->callButton()->click();
  ASSERT_TRUE(servers[B]->waitForOnce("simpleCall"));
  servers[B]->send("simpleCall", WireWriter().u8(0));
  ASSERT_TRUE(waitGui([this] { return pane->isRequestAccepted() && pane->cancelButton()->isEnabled(); }));
  {
    MessageBoxAnswers answers(0);
    pane->cancelButton()->click();
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Are you sure you want to cancel the delivery to Lobby?")});
  }

  // Back on A: its call, accepted, on its way, with its marker.
  makeCurrent(robotIds[A]);
  ASSERT_TRUE(waitShows(A, QStringLiteral("Robot %1 is en route for a pickup at\n        Kitchen\nto deliver to\n"
                                          "        Office.")));
  EXPECT_TRUE(pane->isRequestPending());
  EXPECT_TRUE(pane->isRequestAccepted());
  EXPECT_EQ(pane->destination(), QStringLiteral("Office"));
  EXPECT_EQ(pane->currentDestination(), QStringLiteral("Office"));
  EXPECT_TRUE(pane->changeButton()->isEnabled());
  EXPECT_TRUE(pane->cancelButton()->isEnabled());
  EXPECT_FALSE(pane->callButton()->isEnabled());

  // A's delivery ends while B is shown: A is free for the next call.
  makeCurrent(robotIds[B]);
  ASSERT_TRUE(waitGui([this] { return pane->robotId() == robotIds[B]; }));
  report(A, 0, "", "", true);
  servers[A]->send("simpleCallCompleted", WireWriter().u8(1));
  ASSERT_TRUE(waitGui([&aCompletes] { return aCompletes.count() == 1; }));
  makeCurrent(robotIds[A]);
  ASSERT_TRUE(waitShows(A, QStringLiteral("Robot %1 is available for pickups.")));
  EXPECT_FALSE(pane->isRequestPending());
  EXPECT_TRUE(pane->callButton()->isEnabled());
  EXPECT_FALSE(pane->cancelButton()->isEnabled());
  EXPECT_TRUE(pane->currentDestination().isEmpty());

  EXPECT_EQ(received(A, "simpleCall"), std::vector<DeliveryPlaces>{KITCHEN_TO_OFFICE});
  EXPECT_TRUE(received(A, "simpleCallChange").empty());
  EXPECT_TRUE(received(A, "simpleCallCancel").empty());
  EXPECT_EQ(received(B, "simpleCall"), std::vector<DeliveryPlaces>{KITCHEN_TO_LOBBY});
  EXPECT_EQ(received(B, "simpleCallCancel"), std::vector<DeliveryPlaces>{KITCHEN_TO_LOBBY});
  EXPECT_TRUE(received(B, "simpleCallChange").empty());
}

namespace
{
/// A Change or Cancel asked on A, and how the current robot changes while
/// its question is open.
struct DeliveryQuestionCase
{
  const char *name;
  bool isChange;
  /// A is lost (its lost-connection box answered OK) before B is chosen;
  /// else B is simply chosen.
  bool isLost;
};

std::ostream &operator<<(std::ostream &out, const DeliveryQuestionCase &c)
{
  return out << c.name;
}

class MainWindowDeliveryQuestionTest : public MainWindowDeliveryTest,
                                       public ::testing::WithParamInterface<DeliveryQuestionCase>
{
};
} // namespace

// The question is answered Yes after B became current: the command goes to
// A with A's request while A is there, and nowhere, with a word, once A is
// lost; never to B, and B's pane gets nothing of A's request.
TEST_P(MainWindowDeliveryQuestionTest, GoesToTheRobotAskedOnOrNowhere)
{
  const DeliveryQuestionCase &c = GetParam();
  callAOnItsWay();
  int lostBoxCount = 0;
  QStringList questions;
  OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) {
    if (box->buttonText(0) == QStringLiteral("Re-&Connect"))
    {
      ++lostBoxCount;
      box->button(2)->click();
      return;
    }
    questions << box->text();
    if (c.isLost)
    {
      servers[A]->closeClient();
      EXPECT_TRUE(waitGui(
          [&] { return lostBoxCount == 1 && OvQEnv::getIt()->getToolkit(robotIds[A]) == nullptr; }));
    }
    makeCurrent(robotIds[B]);
    box->button(0)->click();
  });

  if (c.isChange)
  {
    choose(QStringLiteral("Lobby"));
    pane->changeButton()->click();
  }
  else
  {
    pane->cancelButton()->click();
  }
  OvQMessageBox::setAnswerHook(nullptr);

  EXPECT_EQ(questions, QStringList{c.isChange ? QStringLiteral("Are you sure you want to change the destination "
                                                               "from Office to Lobby?")
                                              : QStringLiteral("Are you sure you want to cancel the delivery to "
                                                               "Office?")});
  const char *request = c.isChange ? "simpleCallChange" : "simpleCallCancel";
  const std::vector<DeliveryPlaces> expected =
      c.isLost ? std::vector<DeliveryPlaces>() : std::vector<DeliveryPlaces>{c.isChange ? KITCHEN_TO_LOBBY
                                                                                        : KITCHEN_TO_OFFICE};
  EXPECT_EQ(received(A, request), expected);
  EXPECT_TRUE(received(B, "simpleCallChange").empty());
  EXPECT_TRUE(received(B, "simpleCallCancel").empty());
  EXPECT_TRUE(received(B, "simpleCall").empty());
  EXPECT_EQ(lostBoxCount, c.isLost ? 1 : 0);

  // B is shown with nothing of A's request.
  EXPECT_EQ(pane->robotId(), robotIds[B]);
  EXPECT_TRUE(pane->destination().isEmpty());
  EXPECT_FALSE(pane->isRequestPending());
  EXPECT_TRUE(pane->callButton()->isEnabled());

  const QStringList notices = MessageBoxAnswers::takeShownNotices(QStringLiteral("commandNotSentBox"));
  if (!c.isLost)
  {
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('|')).toStdString();
    // Shown again, A's request carries the destination confirmed for it.
    makeCurrent(robotIds[A]);
    EXPECT_EQ(pane->destination(), c.isChange ? QStringLiteral("Lobby") : QStringLiteral("Office"));
    EXPECT_TRUE(pane->isRequestPending());
  }
  else
  {
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().startsWith(QStringLiteral("Robot %1 ").arg(names[A]))) << notices.first().toStdString();
    EXPECT_TRUE(notices.first().contains(c.isChange ? QStringLiteral("\"Change Delivery\" was not sent")
                                                    : QStringLiteral("\"Cancel Delivery\" was not sent")))
        << notices.first().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    ChangeAndCancel, MainWindowDeliveryQuestionTest,
    ::testing::Values(DeliveryQuestionCase{"ChangeOtherChosen", true, false},
                      DeliveryQuestionCase{"ChangeLost", true, true},
                      DeliveryQuestionCase{"CancelOtherChosen", false, false},
                      DeliveryQuestionCase{"CancelLost", false, true}),
    [](const ::testing::TestParamInfo<DeliveryQuestionCase> &info) { return std::string(info.param.name); });

namespace
{
/// The button of A's lost-connection box the operator clicks: Re-Connect
/// (A comes back on a new connection) or OK.
class MainWindowDeliveryLossTest : public MainWindowDeliveryTest, public ::testing::WithParamInterface<int>
{
protected:
  /// The texts of the shown notices of a dropped call, once there is one;
  /// it closes them.
  static QStringList waitForDroppedCallNotices()
  {
    const QString name = QStringLiteral("callDroppedBox");
    waitGui([&name] {
      for (QWidget *topLevel : QApplication::topLevelWidgets())
      {
        if (topLevel->objectName() == name && topLevel->isVisible())
          return true;
      }
      return false;
    });
    return MessageBoxAnswers::takeShownNotices(name);
  }
};
} // namespace

// A's call, accepted and on its way here, and B's call, just sent, are both
// pending when A's link breaks. This station no longer follows A's call,
// and the operator is told so, with A's name and the destination, however
// the lost-connection box was answered (A back under a new connection is
// another robot, its Call free); B's call stays B's, with no word.
TEST_P(MainWindowDeliveryLossTest, ARobotLostWithItsCallPendingIsToldToTheOperator)
{
  callAOnItsWay();
  makeCurrent(robotIds[B]);
  ASSERT_TRUE(waitShows(B, QStringLiteral("Robot %1 is available for pickups.")));
  answerState(B, 1, "Kitchen", "Lobby", false);
  choose(QStringLiteral("Lobby"));
  pane->callButton()->click();
  ASSERT_TRUE(servers[B]->waitForOnce("simpleCall"));

  int lostBoxCount = 0;
  const int answer = GetParam();
  OvQMessageBox::setAnswerHook([&lostBoxCount, answer](OvQMessageBox *box) {
    if (box->buttonText(0) != QStringLiteral("Re-&Connect"))
      return;
    ++lostBoxCount;
    box->button(answer)->click();
  });
  servers[A]->closeClient();
  ASSERT_TRUE(waitGui([&] { return lostBoxCount == 1 && OvQEnv::getIt()->getToolkit(robotIds[A]) == nullptr; }));
  if (answer == 0)
  {
    ASSERT_TRUE(waitGui([this] { return servers[A]->connections() == 2 && connectedToolkit(A) != nullptr; }));
  }
  OvQMessageBox::setAnswerHook(nullptr);

  const QStringList notices = waitForDroppedCallNotices();
  ASSERT_EQ(notices.size(), 1) << notices.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(notices.first().startsWith(
      QStringLiteral("Robot %1 was disconnected while its call for a delivery to Office was pending.").arg(names[A])))
      << notices.first().toStdString();
  EXPECT_EQ(pane->robotId(), robotIds[B]);
  EXPECT_TRUE(pane->isRequestPending());
  EXPECT_EQ(pane->destination(), QStringLiteral("Lobby"));
  EXPECT_EQ(received(B, "simpleCall"), std::vector<DeliveryPlaces>{KITCHEN_TO_LOBBY});
}

INSTANTIATE_TEST_SUITE_P(LostBoxAnswers, MainWindowDeliveryLossTest, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return std::string(info.param == 0 ? "ReConnect" : "Ok");
                         });
