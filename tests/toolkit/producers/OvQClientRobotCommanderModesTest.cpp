/*
 * Checks how the commander enables and disables commands by the mode the server reports. A mode
 * list ties command names to modes; after that, each reply about the current mode is compared with
 * the list, and a locked mode turns off the commands that belong to other modes. Replies are
 * handled on the loop thread and passed to the GUI thread through a bounded queue, so the tests
 * wait for signals and then drain the posted events. The later tests cover when the current mode
 * is polled, which depends on the current robot and the kind of server, and the removal of the
 * handlers.
 */
#include "OvQClientRobotCommander.h"

#include "ClientCommanderTestSupport.h"
#include "OvNetPacket.h"
#include "OvQRobotCommands.h"
#include "QtMessageCapture.h"

#include <QSignalSpy>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
typedef OvQRobotCommands C;

const int OTHER_ROBOT_ID = 58;

/// A robot toolkit that stands for a central server.
class CentralTestRobot : public TestNetworkedRobot
{
public:
  using TestNetworkedRobot::TestNetworkedRobot;
  bool isCentralServer() const override { return true; }
};

/// The commands of the tests and their modes: dock (5) and "switchToRoute"
/// (patrol, 11) in mode "Go"; undock (6) and "gotoRouteGoal" (15) in mode
/// "Idle"; stop (0) has no mode.
WireWriter modeList()
{
  // The count covers the unknown last entry too, so it has to be raised with each entry added.
  // That entry must stay last, because its error message is what tells sendModeList() that the
  // ones before it were read.
  return WireWriter()
      .u32(5)
      .str("Go").str("dock")
      .str("Idle").str("undock")
      .str("Go").str("switchToRoute")
      .str("Idle").str("gotoRouteGoal")
      .str("Go").str("noSuchRequest");
}

// The mode name comes first, then one byte for locked and one for whether it unlocks on request.
WireWriter modeInfo(const std::string &mode, bool isLocked, bool willUnlock)
{
  return WireWriter().str(mode).u8(isLocked ? 1 : 0).u8(willUnlock ? 1 : 0);
}

// Builds the same fields as modeInfo(), but as a packet that can be passed straight to the handler
// without going through the server. The packet is finalized after the last field is written.
OvNetPacket modeInfoPacket(const std::string &mode, bool isLocked, bool willUnlock)
{
  OvNetPacket packet;
  packet.strToBuf(mode.c_str());
  packet.uByteToBuf(isLocked ? 1 : 0);
  packet.uByteToBuf(willUnlock ? 1 : 0);
  packet.finalizePacket();
  return packet;
}

typedef std::tuple<int, int, bool> Change;

// Each entry holds the robot id, the command id and the new enabled state, in the order the
// signals came.
std::vector<Change> changesOf(const QSignalSpy &spy)
{
  std::vector<Change> changes;
  for (const QList<QVariant> &arguments : spy)
    changes.emplace_back(arguments.at(0).toInt(), arguments.at(1).toInt(), arguments.at(2).toBool());
  return changes;
}

class OvQClientRobotCommanderModesTest : public ClientCommanderTest
{
protected:
  // Kept apart from offerModes(), so that a test can have a server with commands but without the
  // mode requests.
  void offerCommands()
  {
    offerAll({"stop", "dock", "undock", "switchToRoute", "patrol", "gotoRouteGoal", "marker"});
  }
  void offerModes() { offerAll({"getModeDataList", "getModeInfo"}); }

  /// Sends the mode list and waits until the commander read it (its last
  /// entry names no command). Captures the messages into the given capture,
  /// or into one of its own.
  void sendModeList(QtMessageCapture *capture = nullptr)
  {
    // The capture has to exist before the list is sent, because the wait below looks for the
    // message in it. One made here lasts until the function returns.
    std::unique_ptr<QtMessageCapture> own;
    if (capture == nullptr)
    {
      own.reset(new QtMessageCapture);
      capture = own.get();
    }
    sendToClient("getModeDataList", modeList());
    ASSERT_TRUE(waitGui([&] { return capture->contains(QStringLiteral("Could not find command ID")); }));
  }
};

TEST_F(OvQClientRobotCommanderModesTest, ModesAreAskedForOnceAndTheCurrentModeEvery100Ms)
{
  offerCommands();
  offerModes();
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  ASSERT_TRUE(waitForSent("getModeDataList"));
  ASSERT_TRUE(waitForRepeating("getModeInfo"));
  EXPECT_EQ(sentUnder("getModeDataList").size(), 1u);
  // The list is requested with an empty packet.
  EXPECT_TRUE(sentUnder("getModeDataList")[0].data.empty());
  EXPECT_EQ(repeatingIntervals("getModeInfo"), std::vector<int>{100});
  EXPECT_TRUE(commander->isPolling());
  EXPECT_FALSE(commander->isAlwaysPolling());
}

TEST_F(OvQClientRobotCommanderModesTest, WithoutTheModeRequestsNothingIsAskedAndAllStaysEnabled)
{
  offerCommands();
  // The current mode is offered here but the mode list is not. Without the list a mode could not
  // be tied to commands, so the commander does not poll for it either.
  offerAll({"getModeInfo"});
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  EXPECT_TRUE(received().empty());
  EXPECT_TRUE(repeatingIntervals("getModeInfo").empty());
  EXPECT_TRUE(sentUnder("getModeInfo").empty());
  EXPECT_FALSE(commander->isPolling());
  EXPECT_TRUE(commander->isCommandEnabled(C::DOCK));
  // FOLLOW is disabled for another reason than modes: its request is not among those the server
  // offers.
  EXPECT_FALSE(commander->isCommandEnabled(C::FOLLOW));
}

TEST_F(OvQClientRobotCommanderModesTest, ALockedModeDisablesTheCommandsOfOtherModesInIdOrder)
{
  offerCommands();
  offerModes();
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  QSignalSpy spy(commander, &OvQRobotCommander::commandEnabledChanged);
  QtMessageCapture messages;
  ASSERT_NO_FATAL_FAILURE(sendModeList(&messages));
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"commandId >= 0\"")));
  EXPECT_TRUE(messages.contains(QStringLiteral("Go - dock (5)")));
  EXPECT_TRUE(messages.contains(QStringLiteral("Idle - gotoRouteGoal (15)")));

  sendToClient("getModeInfo", modeInfo("Go", true, false));
  ASSERT_TRUE(waitGui([&] { return spy.count() >= 2; }));
  processPostedEvents();
  // Locked in "Go", the two commands of "Idle" go off, undock (6) before gotoRouteGoal (15). The
  // commands of "Go" were enabled already, so they give no signal.
  EXPECT_EQ(changesOf(spy), (std::vector<Change>{{ROBOT_ID, C::UNDOCK, false}, {ROBOT_ID, C::GO_TO_ROUTE_GOAL, false}}));
  // A command without a mode is not touched by any lock, which keeps stop usable.
  EXPECT_TRUE(commander->isCommandEnabled(C::STOP));
  EXPECT_TRUE(commander->isCommandEnabled(C::DOCK));
  EXPECT_TRUE(commander->isCommandEnabled(C::PATROL_ROUTE));
  EXPECT_FALSE(commander->isCommandEnabled(C::UNDOCK));
  EXPECT_FALSE(commander->isCommandEnabled(C::GO_TO_ROUTE_GOAL));

  // The same reply again changes nothing.
  spy.clear();
  // The repeated reply and the new one are sent back to back. The four changes expected below all
  // come from "Idle"; a signal caused by the repeat would add to the list.
  sendToClient("getModeInfo", modeInfo("Go", true, false));
  sendToClient("getModeInfo", modeInfo("Idle", true, false));
  ASSERT_TRUE(waitGui([&] { return spy.count() >= 4; }));
  processPostedEvents();
  EXPECT_EQ(changesOf(spy), (std::vector<Change>{{ROBOT_ID, C::DOCK, false},
                                                  {ROBOT_ID, C::UNDOCK, true},
                                                  {ROBOT_ID, C::PATROL_ROUTE, false},
                                                  {ROBOT_ID, C::GO_TO_ROUTE_GOAL, true}}));

  // A mode that unlocks on request, or no mode at all, leaves every command enabled.
  spy.clear();
  // Dock and patrol are off at this point. This reply turns them on (two signals), the locked "Go"
  // turns undock and gotoRouteGoal off (four), and the empty mode turns those on again (six).
  // Waiting at each stage keeps the replies apart.
  sendToClient("getModeInfo", modeInfo("Idle", true, true));
  ASSERT_TRUE(waitGui([&] { return spy.count() >= 2; }));
  sendToClient("getModeInfo", modeInfo("Go", true, false));
  ASSERT_TRUE(waitGui([&] { return spy.count() >= 4; }));
  sendToClient("getModeInfo", modeInfo("", true, false));
  ASSERT_TRUE(waitGui([&] { return spy.count() >= 6; }));
  processPostedEvents();
  EXPECT_EQ(changesOf(spy), (std::vector<Change>{{ROBOT_ID, C::DOCK, true},
                                                  {ROBOT_ID, C::PATROL_ROUTE, true},
                                                  {ROBOT_ID, C::UNDOCK, false},
                                                  {ROBOT_ID, C::GO_TO_ROUTE_GOAL, false},
                                                  {ROBOT_ID, C::UNDOCK, true},
                                                  {ROBOT_ID, C::GO_TO_ROUTE_GOAL, true}}));
}

TEST_F(OvQClientRobotCommanderModesTest, AModeListWithABadCountReadsOnlyWhatIsThere)
{
  offerCommands();
  offerModes();
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  QSignalSpy spy(commander, &OvQRobotCommander::commandEnabledChanged);

  // A huge count over two entries, then a cut entry: the two are read.
  QtMessageCapture messages;
  // The count must not be used to size or drive the reading beyond the data. The last entry has a
  // mode but no command name.
  sendToClient("getModeDataList", WireWriter().u32(0xFFFFFFFFu).str("Go").str("dock").str("Idle").str("undock").str("Go"));
  // The list is followed by a reply the commander handles after it.
  sendToClient("getModeInfo", modeInfo("Go", true, false));
  ASSERT_TRUE(waitGui([&] { return spy.count() >= 1; }));
  processPostedEvents();
  // Only undock changes, since the shorter list never tied gotoRouteGoal to a mode.
  EXPECT_EQ(changesOf(spy), (std::vector<Change>{{ROBOT_ID, C::UNDOCK, false}}));
  // The cut entry is dropped before its name is looked up; otherwise it would be reported as an
  // unknown command.
  EXPECT_FALSE(messages.contains(QStringLiteral("commandId >= 0")));

  // Nothing but a count.
  spy.clear();
  // The first list has a count and no entries, and the second is too short even for the count.
  // Neither wipes the modes known so far, so "Idle" still switches dock off and undock on.
  sendToClient("getModeDataList", WireWriter().u32(1000));
  sendToClient("getModeDataList", WireWriter().u8(7));
  sendToClient("getModeInfo", modeInfo("Idle", true, false));
  ASSERT_TRUE(waitGui([&] { return spy.count() >= 2; }));
  processPostedEvents();
  EXPECT_EQ(changesOf(spy), (std::vector<Change>{{ROBOT_ID, C::DOCK, false}, {ROBOT_ID, C::UNDOCK, true}}));
}

TEST_F(OvQClientRobotCommanderModesTest, ABlockedGuiThreadKeepsFiveRepliesAndTheNewest)
{
  offerCommands();
  offerModes();
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  ASSERT_NO_FATAL_FAILURE(sendModeList());
  QSignalSpy spy(commander, &OvQRobotCommander::commandEnabledChanged);

  // The handler runs on the loop thread while the GUI thread does not
  // process events: here the test thread plays the loop thread.
  QtMessageCapture messages;
  const OvNetPacket go = modeInfoPacket("Go", true, false);
  const OvNetPacket idle = modeInfoPacket("Idle", true, false);
  // No events are processed in this loop, so the five replies stay queued. That is exactly the
  // limit, and no warning is due yet.
  for (int i = 0; i < 5; ++i)
    commander->handleModeInfoPacket(const_cast<OvNetPacket *>(&go));
  EXPECT_EQ(messages.count(QStringLiteral("backup detected")), 0);
  // The sixth reply finds the queue full: it is held back and the warning is written once.
  commander->handleModeInfoPacket(const_cast<OvNetPacket *>(&go));
  EXPECT_EQ(messages.count(QStringLiteral(
                "OvQClientRobotCommander::handleModeInfoPacket() backup detected, skipping packets")),
            1);
  // The seventh takes the place of the one held back and does not warn again.
  commander->handleModeInfoPacket(const_cast<OvNetPacket *>(&idle));
  EXPECT_EQ(messages.count(QStringLiteral("backup detected")), 1);

  // The five, then the newest held back: "Idle" wins.
  ASSERT_TRUE(waitGui([&] { return spy.count() >= 6; }));
  processPostedEvents();
  // The five queued "Go" replies give two changes, both from the first, as the others repeat it.
  // The held "Idle" then gives four. Had the older "Go" been kept instead, the list would end
  // after two.
  EXPECT_EQ(changesOf(spy), (std::vector<Change>{{ROBOT_ID, C::UNDOCK, false},
                                                  {ROBOT_ID, C::GO_TO_ROUTE_GOAL, false},
                                                  {ROBOT_ID, C::DOCK, false},
                                                  {ROBOT_ID, C::UNDOCK, true},
                                                  {ROBOT_ID, C::PATROL_ROUTE, false},
                                                  {ROBOT_ID, C::GO_TO_ROUTE_GOAL, true}}));

  // The queue drained: five more fit again before a backup.
  messages.clear();
  // "Idle" is the current mode by now, so these replies change no command; they serve to show that
  // the queue has its full room back.
  for (int i = 0; i < 5; ++i)
    commander->handleModeInfoPacket(const_cast<OvNetPacket *>(&idle));
  EXPECT_EQ(messages.count(QStringLiteral("backup detected")), 0);
  processPostedEvents();
}

TEST_F(OvQClientRobotCommanderModesTest, PollingFollowsTheCurrentRobot)
{
  offerCommands();
  offerModes();
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  ASSERT_TRUE(waitForRepeating("getModeInfo"));

  // Creating a second robot makes it the current one, and the commander of the first has to stop
  // its repeating request.
  auto other = std::make_unique<TestNetworkedRobot>(OTHER_ROBOT_ID);
  ASSERT_TRUE(waitForStops("getModeInfo"));
  EXPECT_FALSE(commander->isPolling());

  // Back to this robot: asked again at 100 ms.
  other.reset();
  // The recorded requests add up over the test, so the resumed polling is the second one.
  ASSERT_TRUE(waitForRepeating("getModeInfo", 2));
  EXPECT_EQ(repeatingIntervals("getModeInfo"), (std::vector<int>{100, 100}));
  EXPECT_TRUE(commander->isPolling());
  EXPECT_EQ(stopCount("getModeInfo"), 1u);
}

TEST_F(OvQClientRobotCommanderModesTest, AServerThatAnswersOverTcpIsPolledOnlyWhileCurrent)
{
  offerCommands();
  offerModes();
  offerAll({"requestOnceReturnIsAlwaysTcp"});
  // The other robot is created before the connection, so that this commander starts while its own
  // robot is not the current one.
  auto other = std::make_unique<TestNetworkedRobot>(OTHER_ROBOT_ID);
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  // The mode is asked for a single time instead of repeatedly, so that the commands start in the
  // right state without steady traffic.
  ASSERT_TRUE(waitForSent("getModeInfo"));
  EXPECT_TRUE(repeatingIntervals("getModeInfo").empty());
  EXPECT_FALSE(commander->isPolling());

  other.reset();
  ASSERT_TRUE(waitForRepeating("getModeInfo"));
  EXPECT_EQ(repeatingIntervals("getModeInfo"), std::vector<int>{100});
  // Becoming current starts the repeating request and does not send the single one again.
  EXPECT_EQ(sentUnder("getModeInfo").size(), 1u);
}

TEST_F(OvQClientRobotCommanderModesTest, ACentralServerPollsWhateverRobotIsCurrent)
{
  // The old robot is destroyed first. Assigning alone would create the new one while the old still
  // exists, leaving two robots with the same id for a moment.
  robot.reset();
  robot = std::make_unique<CentralTestRobot>(ROBOT_ID);
  offerCommands();
  offerModes();
  offerAll({"requestOnceReturnIsAlwaysTcp"});
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  ASSERT_TRUE(waitForRepeating("getModeInfo"));
  EXPECT_TRUE(commander->isAlwaysPolling());

  // The current robot changes twice here. The marker flush that follows makes sure that a stop or
  // a new request caused by it would have been recorded before the counts are read.
  auto other = std::make_unique<TestNetworkedRobot>(OTHER_ROBOT_ID);
  other.reset();
  EXPECT_TRUE(flushClient("marker"));
  EXPECT_EQ(stopCount("getModeInfo"), 0u);
  EXPECT_EQ(repeatingIntervals("getModeInfo"), std::vector<int>{100});
  EXPECT_TRUE(commander->isPolling());
}

TEST_F(OvQClientRobotCommanderModesTest, DestroyRemovesTheModeHandlers)
{
  offerCommands();
  offerModes();
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  // The list is read first, so the commander has modes to act on and its handlers have been in use
  // before it is destroyed.
  ASSERT_NO_FATAL_FAILURE(sendModeList());
  destroyCommander();
  // A reply after the end reaches no handler (the sanitizer build would
  // catch a handler that outlived its commander).
  sendToClient("getModeInfo", modeInfo("Go", true, false));
  // Waiting for the marker, sent after the reply, lets the reply arrive while the test still runs;
  // the posted events are then drained in case something was queued for the GUI thread.
  EXPECT_TRUE(flushClient("marker"));
  processPostedEvents();
}

} // namespace
