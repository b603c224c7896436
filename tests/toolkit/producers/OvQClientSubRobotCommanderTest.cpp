/*
 * Checks which of two scripted servers a sub-robot's commander sends to: the robot's own server or
 * the central server behind the parent commander. A command the own server offers stays on the own
 * connection, one that only the central server offers goes out through the parent, and ratio drive
 * and camera commands are not forwarded at all. Each test offers its request names first, then
 * connects and makes the commanders, then sends and looks at what each server received. A marker
 * request on both connections closes the sending, so that a check for nothing received cannot pass
 * merely because a packet is still on its way.
 */
#include "OvQClientRobotCommander.h"
#include "OvQClientSubRobotCommander.h"
#include "OvQRobotCommands.h"

#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"
#include "TestCommandedRobot.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <map>
#include <memory>
#include <string>

namespace {

typedef OvQRobotCommands C;

/// A robot behind a central server: the robot's own connection is the
/// fixture's client and scripted server; the central server has a scripted
/// server and client of its own, with the central commander as the parent.
class SubRobotCommanderTest : public ProducerTest
{
protected:
  static constexpr int CENTRAL_ID = 58;
  static constexpr std::uint16_t FIRST_CENTRAL_COMMAND = 500;

  // The commanders go first because they hold pointers to the clients, and the sub-robot's
  // commander also to its parent. The central client's loop thread is joined before the connection
  // is closed, and the server stops last. Both conditions are needed for tests that never start
  // the central side or fail halfway through connectBoth().
  void TearDown() override
  {
    sub.reset();
    parent.reset();
    if (myIsCentralRunning)
    {
      centralClient.stopRunning();
      centralClient.join();
      myIsCentralRunning = false;
    }
    if (centralClient.getState() == OvClientBase::STATE_CONNECTED)
      centralClient.disconnect();
    centralServer.stop();
    ProducerTest::TearDown();
  }

  /// Lists a request name in the central server's data list.
  std::uint16_t offerCentral(const std::string &name)
  {
    // A name already listed keeps its number, so waitCentral() and flushBoth() can call this as a
    // plain lookup.
    auto found = myCentralCommands.find(name);
    if (found != myCentralCommands.end())
      return found->second;
    // The size is read before the new name goes in: the first name gets 500, the second 501, and
    // no two names share a number.
    const std::uint16_t command =
      static_cast<std::uint16_t>(FIRST_CENTRAL_COMMAND + myCentralCommands.size());
    myCentralCommands[name] = command;
    centralServer.addData(command, name);
    return command;
  }

  /// Connects both clients and makes the two commanders.
  void connectBoth()
  {
    // Every test that uses both connections needs a marker on each for flushBoth(), so both are
    // listed here before the clients connect.
    offer("ownMarker");
    offerCentral("centralMarker");
    // A fatal assertion leaves only this function, so callers wrap connectBoth() in
    // ASSERT_NO_FATAL_FAILURE; otherwise a test would go on with null commanders.
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(centralServer.start());
    ASSERT_TRUE(centralClient.blockingConnect("127.0.0.1", centralServer.port(), true, "", ""));
    centralClient.runAsync();
    // Set only once the loop thread has been started, as TearDown() joins the thread on the
    // strength of this flag.
    myIsCentralRunning = true;
    // Made after both connections stand, and the parent before the sub-robot's commander, which
    // takes a pointer to it.
    parent = std::make_unique<OvQClientRobotCommander>(CENTRAL_ID, QStringLiteral("central"),
                                                       &centralClient);
    sub = std::make_unique<OvQClientSubRobotCommander>(ROBOT_ID, QStringLiteral("robot"), &client,
                                                       parent.get());
  }

  /// What the central server received under the name.
  std::vector<ScriptedPacket> centralSentUnder(const std::string &name) const
  {
    // A name that was never offered gives an empty list and is not added to the map.
    auto found = myCentralCommands.find(name);
    return found == myCentralCommands.end()
             ? std::vector<ScriptedPacket>()
             : centralServer.packetsWithCommand(found->second);
  }

  bool waitCentral(const std::string &name, size_t count = 1)
  {
    return centralServer.waitForCommand(offerCentral(name), count);
  }

  /// Waits until everything either client sent so far has arrived.
  bool flushBoth()
  {
    // The count before the marker is taken anew each time, so the helper can be used repeatedly:
    // the first call waits for one marker, the second for two.
    const size_t before = centralServer.countCommand(offerCentral("centralMarker"));
    centralClient.requestOnce("centralMarker", nullptr, true);
    return flushClient("ownMarker") &&
           centralServer.waitForCommand(offerCentral("centralMarker"), before + 1);
  }

  // Members are destroyed in reverse order, so the server outlives the client, and the client
  // outlives both commanders.
  ScriptedServer centralServer;
  OvClientBase centralClient;
  std::unique_ptr<OvQClientRobotCommander> parent;
  std::unique_ptr<OvQClientSubRobotCommander> sub;

private:
  std::map<std::string, std::uint16_t> myCentralCommands;
  bool myIsCentralRunning = false;
};

TEST_F(SubRobotCommanderTest, SchedulerComesFromTheCentralServer)
{
  offerCentral("pauseScheduler");
  offerCentral("resumeScheduler");
  ASSERT_NO_FATAL_FAILURE(connectBoth());

  EXPECT_TRUE(parent->isCommandAvailable(C::PAUSE_SCHEDULER));
  EXPECT_TRUE(sub->isCommandAvailable(C::PAUSE_SCHEDULER));
  EXPECT_TRUE(sub->isCommandAvailable(C::RESUME_SCHEDULER));
  EXPECT_TRUE(sub->isCommandEnabled(C::PAUSE_SCHEDULER));

  // Both spies are in place before the command is sent, so no signal can slip by unseen.
  QSignalSpy subSent(sub.get(), &OvQRobotCommander::robotCommandSent);
  QSignalSpy parentSent(parent.get(), &OvQRobotCommander::robotCommandSent);
  EXPECT_TRUE(sub->sendCommand(C::PAUSE_SCHEDULER));
  ASSERT_TRUE(waitCentral("pauseScheduler"));
  // Needed before the check that the own server got nothing: its marker comes after whatever the
  // sub-robot's commander might have sent there.
  ASSERT_TRUE(flushBoth());
  EXPECT_TRUE(centralSentUnder("pauseScheduler").at(0).data.empty());
  EXPECT_TRUE(sentUnder("pauseScheduler").empty());

  // The parent reports what it sent; the sub-robot's receivers hear nothing.
  ASSERT_TRUE(waitGui([&] { return parentSent.count() == 1; }));
  EXPECT_EQ(parentSent.at(0).at(0).toInt(), static_cast<int>(C::PAUSE_SCHEDULER));
  EXPECT_EQ(subSent.count(), 0);
  // Forwarding does not count as sending by the sub-robot's commander, so its last command keeps
  // the value of one that has sent nothing.
  EXPECT_EQ(sub->lastCommandSent(), -1);
}

// With the scheduler command offered on both sides the own server wins; the central one steps in
// only where the own server lacks it.
TEST_F(SubRobotCommanderTest, OwnSchedulerIsSentOnTheOwnConnection)
{
  offer("pauseScheduler");
  offerCentral("pauseScheduler");
  ASSERT_NO_FATAL_FAILURE(connectBoth());
  EXPECT_TRUE(sub->sendCommand(C::PAUSE_SCHEDULER));
  ASSERT_TRUE(waitForSent("pauseScheduler"));
  ASSERT_TRUE(flushBoth());
  EXPECT_TRUE(centralSentUnder("pauseScheduler").empty());
}

// Available and enabled differ here: availability looks at the own server alone for anything but
// the scheduler commands, while the enabled state and sendCommand() fall back to the parent. Code
// that tests availability before sending would therefore hold back commands that work.
TEST_F(SubRobotCommanderTest, OtherParentOnlyCommandIsForwardedThoughNotAvailable)
{
  offerCentral("gotoGoal");
  offerCentral("home");
  ASSERT_NO_FATAL_FAILURE(connectBoth());

  EXPECT_FALSE(sub->isCommandAvailable(C::GO_TO_GOAL));
  EXPECT_TRUE(sub->isCommandEnabled(C::GO_TO_GOAL));
  EXPECT_TRUE(sub->sendCommand(C::GO_TO_GOAL, QStringLiteral("Dock 1")));
  EXPECT_TRUE(sub->sendCommand(C::HOME));
  ASSERT_TRUE(waitCentral("gotoGoal"));
  ASSERT_TRUE(waitCentral("home"));
  // The goal name has to survive the detour through the parent as the packet's one string.
  WireReader reader(centralSentUnder("gotoGoal").at(0).data);
  EXPECT_EQ(reader.str(), "Dock 1");

  // Offered by neither: refused, nothing sent.
  EXPECT_FALSE(sub->isCommandEnabled(C::DOCK));
  EXPECT_FALSE(sub->sendCommand(C::DOCK));
  ASSERT_TRUE(flushBoth());
  EXPECT_TRUE(centralSentUnder("dock").empty());
}

TEST_F(SubRobotCommanderTest, CommandBothOfferIsAlwaysSentOnTheOwnConnection)
{
  offer("stop");
  offer("gotoGoal");
  offerCentral("stop");
  offerCentral("gotoGoal");
  ASSERT_NO_FATAL_FAILURE(connectBoth());
  EXPECT_TRUE(sub->sendCommand(C::STOP));
  EXPECT_TRUE(sub->sendCommand(C::GO_TO_GOAL, QStringLiteral("Goal")));
  // A form the own commander refuses for the id is not tried on the parent.
  EXPECT_FALSE(sub->sendCommand(C::STOP, QStringLiteral("Goal")));
  EXPECT_FALSE(sub->sendCommand(C::GO_TO_GOAL));
  ASSERT_TRUE(waitForSent("stop"));
  ASSERT_TRUE(waitForSent("gotoGoal"));
  ASSERT_TRUE(flushBoth());
  // Exactly one packet each: the two refused calls above left nothing on the own connection
  // either.
  EXPECT_EQ(sentUnder("stop").size(), 1u);
  EXPECT_EQ(sentUnder("gotoGoal").size(), 1u);
  EXPECT_TRUE(centralSentUnder("stop").empty());
  EXPECT_TRUE(centralSentUnder("gotoGoal").empty());
}

// The central server does offer ratioDrive, so an ordinary command in its place would be
// forwarded; the refusal shows that these forms of sending skip the parent.
TEST_F(SubRobotCommanderTest, RatioDriveAndCameraCommandsUseOnlyTheOwnConnection)
{
  offerCentral("ratioDrive");
  ASSERT_NO_FATAL_FAILURE(connectBoth());
  EXPECT_FALSE(sub->sendCommand(C::RATIO_DRIVE, 10.0, 0.0, 50.0, 0.0));
  EXPECT_FALSE(sub->sendCameraCommand(C::RESET_CAMERA, QStringLiteral("front")));
  EXPECT_FALSE(sub->sendCameraCommand(C::SET_CAMERA_ABSOLUTE, QStringLiteral("front"), 1.0, 2.0,
                                      3.0));
  ASSERT_TRUE(flushBoth());
  EXPECT_TRUE(centralSentUnder("ratioDrive").empty());
}

TEST_F(SubRobotCommanderTest, EnabledStateIsTheParentsForParentOnlyCommands)
{
  offer("stop");
  ASSERT_NO_FATAL_FAILURE(connectBoth());
  // A stand-alone test commander serves as the parent because its command states can be set
  // directly, without a server. It is declared before the commander that points to it and so is
  // destroyed after it.
  TestCommander central(CENTRAL_ID);
  OvQClientSubRobotCommander behind(ROBOT_ID, QStringLiteral("robot"), &client, &central);

  central.setState(C::DOCK, false);
  EXPECT_FALSE(behind.isCommandAvailable(C::DOCK));
  EXPECT_FALSE(behind.isCommandEnabled(C::DOCK));
  // Only the parent is changed between the two checks, so the answer has to follow the parent's
  // present state and not one remembered from construction.
  central.setState(C::DOCK, true);
  EXPECT_TRUE(behind.isCommandEnabled(C::DOCK));

  // The own state rules a command available here, whatever the parent says.
  central.setState(C::STOP, false);
  EXPECT_TRUE(behind.isCommandEnabled(C::STOP));

  // Only the scheduler commands take the parent's availability.
  central.setState(C::RESUME_SCHEDULER, false);
  EXPECT_TRUE(behind.isCommandAvailable(C::RESUME_SCHEDULER));
  EXPECT_FALSE(behind.isCommandEnabled(C::RESUME_SCHEDULER));
}

// The name ownCmd is offered and registered on both sides with different descriptions and
// parameter flags, so each answer tells which side gave it. The own registration wins in every
// query and in sending.
TEST_F(SubRobotCommanderTest, CustomCommandsGoWhereTheyAreKnown)
{
  offer("ownCmd");
  offerCentral("centralCmd");
  offerCentral("ownCmd");
  ASSERT_NO_FATAL_FAILURE(connectBoth());
  sub->addCustomCommand(QStringLiteral("ownCmd"), QStringLiteral("own"), false);
  parent->addCustomCommand(QStringLiteral("centralCmd"), QStringLiteral("central"), true);
  parent->addCustomCommand(QStringLiteral("ownCmd"), QStringLiteral("theirs"), true);

  EXPECT_TRUE(sub->isCommandValid(QStringLiteral("centralCmd")));
  EXPECT_TRUE(sub->isParamRequired(QStringLiteral("centralCmd")));
  EXPECT_EQ(sub->commandDescription(QStringLiteral("centralCmd")), QStringLiteral("central"));
  EXPECT_FALSE(sub->isParamRequired(QStringLiteral("ownCmd")));
  EXPECT_EQ(sub->commandDescription(QStringLiteral("ownCmd")), QStringLiteral("own"));

  EXPECT_TRUE(sub->sendCommand(QStringLiteral("ownCmd"), QStringLiteral("p")));
  EXPECT_TRUE(sub->sendCommand(QStringLiteral("centralCmd"), QStringLiteral("q")));
  ASSERT_TRUE(waitForSent("ownCmd"));
  ASSERT_TRUE(waitCentral("centralCmd"));
  ASSERT_TRUE(flushBoth());
  EXPECT_EQ(WireReader(sentUnder("ownCmd").at(0).data).str(), "p");
  EXPECT_EQ(WireReader(centralSentUnder("centralCmd").at(0).data).str(), "q");
  EXPECT_TRUE(centralSentUnder("ownCmd").empty());

  // Known to neither: refused quietly.
  QtMessageCapture capture;
  EXPECT_FALSE(sub->isCommandValid(QStringLiteral("nobody")));
  EXPECT_FALSE(sub->isParamRequired(QStringLiteral("nobody")));
  const QString description = sub->commandDescription(QStringLiteral("nobody"));
  EXPECT_TRUE(description.isEmpty());
  // Empty but not null: callers get a real empty string for an unknown command.
  EXPECT_FALSE(description.isNull());
  EXPECT_FALSE(sub->sendCommand(QStringLiteral("nobody")));
  EXPECT_FALSE(capture.contains("ASSERT"));
}

// A merged list that has entries is kept as first built, while validity and descriptions are
// looked up afresh. An empty result is not kept, or the query on the next lines would fix the list
// at nothing for good.
TEST_F(SubRobotCommanderTest, MergedListIsOwnThenParentsAndBuiltOnce)
{
  ASSERT_NO_FATAL_FAILURE(connectBoth());
  EXPECT_TRUE(sub->customCommands().isEmpty());

  sub->addCustomCommand(QStringLiteral("first"), QString(), false);
  sub->addCustomCommand(QStringLiteral("second"), QString(), false);
  parent->addCustomCommand(QStringLiteral("second"), QString(), true);
  parent->addCustomCommand(QStringLiteral("third"), QString(), true);
  // A name known to both sides stands twice; the lists are joined end to end without removing
  // duplicates.
  EXPECT_EQ(sub->customCommands(), QStringList({"first", "second", "second", "third"}));
  EXPECT_EQ(sub->customCommandCount(), 4);

  parent->addCustomCommand(QStringLiteral("fourth"), QStringLiteral("late"), false);
  sub->addCustomCommand(QStringLiteral("fifth"), QString(), false);
  // The two late commands do not change the count of 4, yet both are found by isCommandValid()
  // below.
  EXPECT_EQ(sub->customCommandCount(), 4);
  EXPECT_FALSE(sub->customCommands().contains(QStringLiteral("fourth")));
  EXPECT_TRUE(sub->isCommandValid(QStringLiteral("fourth")));
  EXPECT_TRUE(sub->isCommandValid(QStringLiteral("fifth")));
  EXPECT_EQ(sub->commandDescription(QStringLiteral("fourth")), QStringLiteral("late"));
}

TEST_F(SubRobotCommanderTest, DeletedParentAnswersNothing)
{
  offerCentral("pauseScheduler");
  offerCentral("centralCmd");
  ASSERT_NO_FATAL_FAILURE(connectBoth());
  parent->addCustomCommand(QStringLiteral("centralCmd"), QStringLiteral("central"), true);
  // Shows that the parent did answer before, so that the refusals further down can only come from
  // its deletion.
  ASSERT_TRUE(sub->isCommandValid(QStringLiteral("centralCmd")));
  ASSERT_TRUE(sub->isCommandAvailable(C::PAUSE_SCHEDULER));

  // The sub-robot's commander got a plain pointer to the parent, so from here on each call has to
  // notice that the parent is gone instead of following that pointer.
  parent.reset();
  EXPECT_FALSE(sub->isCommandValid(QStringLiteral("centralCmd")));
  EXPECT_FALSE(sub->isParamRequired(QStringLiteral("centralCmd")));
  EXPECT_TRUE(sub->commandDescription(QStringLiteral("centralCmd")).isEmpty());
  EXPECT_FALSE(sub->sendCommand(QStringLiteral("centralCmd")));
  EXPECT_FALSE(sub->isCommandAvailable(C::PAUSE_SCHEDULER));
  EXPECT_FALSE(sub->isCommandEnabled(C::PAUSE_SCHEDULER));
  EXPECT_FALSE(sub->sendCommand(C::PAUSE_SCHEDULER));
  // customCommands() was not called earlier in this test; a list built while the parent lived
  // would have been kept.
  EXPECT_TRUE(sub->customCommands().isEmpty());
  ASSERT_TRUE(flushBoth());
  EXPECT_TRUE(centralSentUnder("pauseScheduler").empty());
  EXPECT_TRUE(centralSentUnder("centralCmd").empty());
}

TEST_F(SubRobotCommanderTest, WithoutParentOnlyTheOwnServerCounts)
{
  offer("stop");
  ASSERT_NO_FATAL_FAILURE(connect());
  // A null parent is allowed and means that there is nothing to fall back to. Only the own client
  // is connected here, so TearDown() finds no central thread to join.
  OvQClientSubRobotCommander alone(ROBOT_ID, QStringLiteral("robot"), &client, nullptr);
  EXPECT_TRUE(alone.isCommandAvailable(C::STOP));
  EXPECT_FALSE(alone.isCommandAvailable(C::PAUSE_SCHEDULER));
  EXPECT_FALSE(alone.isCommandEnabled(C::PAUSE_SCHEDULER));
  EXPECT_FALSE(alone.sendCommand(C::PAUSE_SCHEDULER));
  EXPECT_FALSE(alone.isCommandValid(QStringLiteral("any")));
  EXPECT_TRUE(alone.sendCommand(C::STOP));
  ASSERT_TRUE(waitForSent("stop"));
}

} // namespace
