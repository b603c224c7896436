/*
 * Checks a robot commander end to end: a test server offers a list of requests, a client connects,
 * and the commander's sendCommand forms are called against that connection. What counts as the
 * result is the packets the server received, the order of request and report lines in the captured
 * log, the status text, and the robotCommandSent and commandComplete signals. Tests share the
 * fixture's server, client and commander, and run in a fixed order: offer the requests, connect,
 * build the commander, clear the packets, then send. Signals may arrive through the event queue,
 * so posted events are processed before a signal count is taken as final.
 */
#include "OvQClientRobotCommander.h"

#include "ClientCommanderTestSupport.h"
#include "LogCapture.h"
#include "OvNetPacket.h"
#include "OvQRobotCommands.h"
#include "QtMessageCapture.h"

#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Gives the tables below a short way to name command ids. The expected reports use plain numbers
// instead, such as "sent:10", so renumbering an enumerator makes a test fail.
typedef OvQRobotCommands C;

/// Every request of the command table, and the extra names the tests use.
const std::vector<std::string> kAllRequests = {
  "stop", "home", "follow", "wander", "tourGoals", "dock", "undock", "driveJoystick",
  "ratioDrive", "gotoPose", "gotoGoal", "switchToRoute", "patrol", "patrolRouteCount",
  "patrolRouteFromIndex", "resumePatrolRoute", "gotoRouteGoal", "gotoIndexedRouteGoal",
  "simpleCall", "simpleCallChange", "simpleCallCancel", "simpleCallState", "pauseScheduler",
  "resumeScheduler", "setSafeDrive", "getSafeDrive", "resetToHome", "reloadConfig",
  "localizeToPose", "waitCancel", "pauseCancel", "enableMotors", "setAutoDock", "getAutoDock",
  "shutdownRobot", "mappingStart", "mappingEnd", "setMOTD", "identSetSelfIdentifier",
  "identSetHereGoal", "netSay", "customOne", "marker"};

// Hides which sendCommand overload is called and with which arguments, so that one loop can run
// rows of quite different forms. The result is the bool that sendCommand returned.
typedef std::function<bool(OvQRobotCommander &)> Send;

/// One way of sending one command: what the server must receive, in which
/// order the requests and the sent report come, and the status line.
struct CommandCase
{
  // Passed to SCOPED_TRACE, so a failure in the shared loop names its row.
  const char *label;
  Send send;
  // Request name and expected payload, in sending order. The whole list is compared with what the
  // server received, so an extra, missing or reordered packet fails the row.
  std::vector<std::pair<std::string, WireWriter>> packets;
  /// "req:<name>" for each request handed to the client base and
  /// "sent:<id>" for the report, in order.
  std::vector<std::string> order;
  /// The status line; empty for none.
  std::string status;
};

// The payload of a request without arguments: a writer to which nothing was written.
WireWriter empty() { return WireWriter(); }

/// The requests and reports of the captured log, in order.
std::vector<std::string> orderOf(const LogCapture &log)
{
  std::vector<std::string> order;
  // Ends with the opening quote, so the request name starts directly behind a match.
  const std::string request = "Requesting data once for \"";
  for (const std::string &line : log.lines())
  {
    // A line is read as a request first and as a report only if that fails. For a report the rest
    // of the line after "commandSent " (12 characters) is taken, so "commandSent 31" becomes
    // "sent:31" and the id has to be the last thing on the line.
    const size_t at = line.find(request);
    if (at != std::string::npos)
    {
      const size_t start = at + request.size();
      // Takes the text up to the closing quote: a line holding for "stop" yields stop. Without a
      // closing quote the length becomes huge and substr stops at the end of the line.
      const std::string name = line.substr(start, line.find('"', start) - start);
      // "marker" is offered to the client but belongs to no expected order, so its requests are
      // left out here.
      if (name != "marker")
        order.push_back("req:" + name);
    }
    else if (line.find("commandSent ") != std::string::npos)
      order.push_back("sent:" + line.substr(line.find("commandSent ") + 12));
  }
  return order;
}

// Compares the end of a line only, so whatever the logger puts in front of the text does not
// matter. The size test comes first because the unsigned subtraction would wrap on a line shorter
// than the text. An empty text matches any line, which is why the caller checks for an empty
// status before asking.
bool hasLine(const LogCapture &log, const std::string &text)
{
  for (const std::string &line : log.lines())
    if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
      return true;
  return false;
}

// Adds to the shared fixture a connection on which the complete request table is offered, and a
// way to read the session key that delivery commands carry.
class OvQClientRobotCommanderTest : public ClientCommanderTest
{
protected:
  // Offers the list before connecting and builds the commander last. A fatal failure leaves only
  // the function it happens in, so connect() is wrapped here to skip makeCommander(), and callers
  // wrap this method in the same macro to stop their own test.
  void connectWithAll()
  {
    offerAll(kAllRequests);
    ASSERT_NO_FATAL_FAILURE(connect());
    makeCommander();
  }

  // Copies the client's session key, which the delivery rows expect at the end of their packets.
  // The tests read it once the connection is up.
  std::vector<unsigned char> key()
  {
    // The vector is given its full length first, because copySessionKey writes through a bare
    // pointer and cannot grow it.
    std::vector<unsigned char> bytes(OvClientBase::CLIENT_KEY_LENGTH);
    client.copySessionKey(bytes.data());
    return bytes;
  }
};

// Builds a table of rows and then runs them through one loop. A new command needs a row here, its
// request name in kAllRequests, and its id in the accepted list of the form test that follows.
TEST_F(OvQClientRobotCommanderTest, EveryCommandOfTheTableSendsItsRequestsAndReports)
{
  ASSERT_NO_FATAL_FAILURE(connectWithAll());
  const std::vector<unsigned char> commandKey = key();
  const QString r = QStringLiteral("Route 1");
  const QString g = QStringLiteral("Goal A");

  std::vector<CommandCase> cases;
  // These commands differ only in id and request name, so their rows are generated: one empty
  // packet, one report, no status line.
  const std::pair<int, const char *> noArgument[] = {
    {C::STOP, "stop"}, {C::HOME, "home"}, {C::FOLLOW, "follow"}, {C::WANDER, "wander"},
    {C::TOUR_GOALS, "tourGoals"}, {C::DOCK, "dock"}, {C::UNDOCK, "undock"},
    {C::PAUSE_SCHEDULER, "pauseScheduler"}, {C::RESET_TO_HOME, "resetToHome"},
    {C::RELOAD_CONFIG, "reloadConfig"}, {C::CANCEL_WAIT, "waitCancel"},
    {C::CANCEL_PAUSE, "pauseCancel"}, {C::ENABLE_MOTORS, "enableMotors"},
    {C::SHUTDOWN, "shutdownRobot"}, {C::STOP_MAPPING, "mappingEnd"}};
  for (const auto &entry : noArgument)
  {
    // Copied into a local and captured by value, because the lambda runs long after this loop has
    // ended.
    const int id = entry.first;
    cases.push_back({entry.second, [id](OvQRobotCommander &c) { return c.sendCommand(id); },
                     {{entry.second, empty()}},
                     {std::string("req:") + entry.second, "sent:" + std::to_string(id)},
                     ""});
  }

  // The rows that capture by reference use r, g or commandKey, which are declared before the table
  // and outlive it.
  cases.push_back({"GO_TO_GOAL", [&](OvQRobotCommander &c) { return c.sendCommand(C::GO_TO_GOAL, g); },
                   {{"gotoGoal", WireWriter().str("Goal A")}},
                   {"req:gotoGoal", "sent:10"},
                   "Going to goal Goal A"});
  // One command, two requests: the route is selected before the patrol starts, and the single
  // report follows the second request.
  cases.push_back({"PATROL_ROUTE", [&](OvQRobotCommander &c) { return c.sendCommand(C::PATROL_ROUTE, r); },
                   {{"switchToRoute", WireWriter().str("Route 1")}, {"patrol", empty()}},
                   {"req:switchToRoute", "req:patrol", "sent:11"},
                   "Patrolling Route 1"});
  cases.push_back({"RESUME_PATROL_ROUTE",
                   [&](OvQRobotCommander &c) { return c.sendCommand(C::RESUME_PATROL_ROUTE, r); },
                   {{"resumePatrolRoute", WireWriter().str("Route 1")}},
                   {"req:resumePatrolRoute", "sent:14"},
                   "Resuming patrol of Route 1"});
  cases.push_back({"START_MAPPING",
                   [&](OvQRobotCommander &c) { return c.sendCommand(C::START_MAPPING, QStringLiteral("lab")); },
                   {{"mappingStart", WireWriter().str("lab")}},
                   {"req:mappingStart", "sent:31"},
                   "Starting map lab"});
  // Has no "sent:" entry, so the loop below expects no robotCommandSent signal. This command is
  // answered by a server reply instead, as the last test shows.
  cases.push_back({"SET_MOTD",
                   [&](OvQRobotCommander &c) { return c.sendCommand(C::SET_MOTD, QStringLiteral("hello")); },
                   {{"setMOTD", WireWriter().str("hello")}},
                   {"req:setMOTD"},
                   "Set Message of the Day hello"});
  cases.push_back({"SET_SELF_IDENTIFIER",
                   [&](OvQRobotCommander &c) { return c.sendCommand(C::SET_SELF_IDENTIFIER, QStringLiteral("me")); },
                   {{"identSetSelfIdentifier", WireWriter().str("me")}},
                   {"req:identSetSelfIdentifier", "sent:34"},
                   "Set self ID me"});
  cases.push_back({"SET_HERE_GOAL",
                   [&](OvQRobotCommander &c) { return c.sendCommand(C::SET_HERE_GOAL, g); },
                   {{"identSetHereGoal", WireWriter().str("Goal A")}},
                   {"req:identSetHereGoal", "sent:35"},
                   "Set nearest goal Goal A"});
  // Neither a report nor a status line is expected, only the packet.
  cases.push_back({"AUDIO_SAY",
                   [&](OvQRobotCommander &c) { return c.sendCommand(C::AUDIO_SAY, QStringLiteral("hi there")); },
                   {{"netSay", WireWriter().str("hi there")}},
                   {"req:netSay"},
                   ""});

  // The route has to be switched before the goal is requested; the status line names them the
  // other way round.
  cases.push_back({"GO_TO_ROUTE_GOAL",
                   [&](OvQRobotCommander &c) { return c.sendCommand(C::GO_TO_ROUTE_GOAL, r, g); },
                   {{"switchToRoute", WireWriter().str("Route 1")}, {"gotoRouteGoal", WireWriter().str("Goal A")}},
                   {"req:switchToRoute", "req:gotoRouteGoal", "sent:15"},
                   "Going to goal Goal A in route Route 1"});
  // Three delivery commands with one packet layout: the two names followed by the raw session key.
  // They differ in id, request name and wording of the status.
  const struct
  {
    int id;
    const char *request;
    const char *status;
  } deliveries[] = {
    {C::CALL_TO_DELIVER, "simpleCall", "Call to deliver from Dock to Lab"},
    {C::CHANGE_DELIVERY, "simpleCallChange", "Changing Dock delivery destination to Lab"},
    {C::CANCEL_DELIVERY, "simpleCallCancel", "Cancelling delivery from Dock to Lab"}};
  for (const auto &delivery : deliveries)
  {
    // By value for the same reason as above: the row outlives the loop variable.
    const int id = delivery.id;
    // The state request comes after the report, not before it, so the order list ends with
    // "req:simpleCallState".
    cases.push_back({delivery.request,
                     [id](OvQRobotCommander &c) {
                       return c.sendCommand(id, QStringLiteral("Dock"), QStringLiteral("Lab"));
                     },
                     {{delivery.request, WireWriter().str("Dock").str("Lab").raw(commandKey)},
                      {"simpleCallState", empty()}},
                     {std::string("req:") + delivery.request, "sent:" + std::to_string(id), "req:simpleCallState"},
                     delivery.status});
  }
  // The index travels as a 16-bit field, unlike the 32-bit counts in the patrol rows.
  cases.push_back({"GO_TO_INDEXED_ROUTE_GOAL",
                   [&](OvQRobotCommander &c) { return c.sendCommand(C::GO_TO_INDEXED_ROUTE_GOAL, r, g, 3); },
                   {{"switchToRoute", WireWriter().str("Route 1")},
                    {"gotoIndexedRouteGoal", WireWriter().str("Goal A").i16(3)}},
                   {"req:switchToRoute", "req:gotoIndexedRouteGoal", "sent:16"},
                   "Going to goal Goal A (index #3) in route Route 1"});
  // The packet order differs from the argument order: the arguments are route, goal, index 3,
  // count 2, while the packet holds route, count 2, goal, index 3. Index and count have different
  // values so that a swap would show.
  cases.push_back({"PATROL_ROUTE_FROM_INDEX",
                   [&](OvQRobotCommander &c) { return c.sendCommand(C::PATROL_ROUTE_FROM_INDEX, r, g, 3, 2); },
                   {{"patrolRouteFromIndex", WireWriter().str("Route 1").i32(2).str("Goal A").i16(3)}},
                   {"req:patrolRouteFromIndex", "sent:13"},
                   "Patrolling route Route 1 starting at Goal A (index #3) count = 2"});
  cases.push_back({"PATROL_ROUTE_WITH_COUNT",
                   [&](OvQRobotCommander &c) { return c.sendCommand(C::PATROL_ROUTE_WITH_COUNT, r, 4); },
                   {{"patrolRouteCount", WireWriter().str("Route 1").i32(4)}},
                   {"req:patrolRouteCount", "sent:12"},
                   "Patrolling Route 1 4 time(s)"});

  cases.push_back({"RESUME_SCHEDULER",
                   [](OvQRobotCommander &c) { return c.sendCommand(C::RESUME_SCHEDULER, true); },
                   {{"resumeScheduler", WireWriter().u8(1)}},
                   {"req:resumeScheduler", "sent:21"},
                   ""});
  // After setting the value the commander asks the server for it again, behind the report. The
  // automatic docking row works the same way, with false to cover the zero byte.
  cases.push_back({"SET_SAFE_DRIVE",
                   [](OvQRobotCommander &c) { return c.sendCommand(C::SET_SAFE_DRIVE, true); },
                   {{"setSafeDrive", WireWriter().u8(1)}, {"getSafeDrive", empty()}},
                   {"req:setSafeDrive", "sent:22", "req:getSafeDrive"},
                   ""});
  cases.push_back({"SET_AUTO_DOCK",
                   [](OvQRobotCommander &c) { return c.sendCommand(C::SET_AUTO_DOCK, false); },
                   {{"setAutoDock", WireWriter().u8(0)}, {"getAutoDock", empty()}},
                   {"req:setAutoDock", "sent:29", "req:getAutoDock"},
                   ""});

  // The two values change places on the wire: the call passes -30, 250 and the packet holds 250,
  // -30.
  cases.push_back({"DRIVE",
                   [](OvQRobotCommander &c) { return c.sendCommand(C::DRIVE, -30, 250); },
                   {{"driveJoystick", WireWriter().i16(250).i16(-30)}},
                   {"req:driveJoystick", "sent:7"},
                   ""});
  // The form with two numbers leaves the third field out of the packet; it does not send a zero in
  // its place.
  cases.push_back({"GO_TO_POINT 2",
                   [](OvQRobotCommander &c) { return c.sendCommand(C::GO_TO_POINT, 100, -200); },
                   {{"gotoPose", WireWriter().i32(100).i32(-200)}},
                   {"req:gotoPose", "sent:9"},
                   ""});
  // Values of 100000 and -200000 do not fit 16 bits, so this row also shows that the pose fields
  // are 32 bits wide.
  cases.push_back({"GO_TO_POINT 3",
                   [](OvQRobotCommander &c) { return c.sendCommand(C::GO_TO_POINT, 100000, -200000, 90); },
                   {{"gotoPose", WireWriter().i32(100000).i32(-200000).i32(90)}},
                   {"req:gotoPose", "sent:9"},
                   ""});
  cases.push_back({"LOCALIZE_TO_POINT",
                   [](OvQRobotCommander &c) { return c.sendCommand(C::LOCALIZE_TO_POINT, 1000, -2000, -45); },
                   {{"localizeToPose", WireWriter().i32(1000).i32(-2000).i32(-45)}},
                   {"req:localizeToPose", "sent:25"},
                   ""});
  // The numbers travel as text in their shortest form: 50.0 becomes "50" and -25.5 stays "-25.5".
  cases.push_back({"RATIO_DRIVE",
                   [](OvQRobotCommander &c) { return c.sendCommand(C::RATIO_DRIVE, 50.0, -25.5, 100.0, 0.0); },
                   {{"ratioDrive", WireWriter().str("50").str("-25.5").str("100").str("0")}},
                   {"req:ratioDrive", "sent:8"},
                   ""});
  // A command sent by name has no id of its own in the table; its report carries 100.
  cases.push_back({"custom",
                   [](OvQRobotCommander &c) { return c.sendCommand(QStringLiteral("customOne")); },
                   {{"customOne", empty()}},
                   {"req:customOne", "sent:100"},
                   ""});
  cases.push_back({"custom with parameter",
                   [](OvQRobotCommander &c) {
                     return c.sendCommand(QStringLiteral("customOne"), QStringLiteral("fast"));
                   },
                   {{"customOne", WireWriter().str("fast")}},
                   {"req:customOne", "sent:100"},
                   ""});

  // Connected once for the whole table and cleared before each row, so a count belongs to one
  // command.
  QSignalSpy sentSpy(commander, &OvQRobotCommander::robotCommandSent);
  for (const CommandCase &each : cases)
  {
    SCOPED_TRACE(each.label);
    // Drops what earlier rows left on the server; otherwise the comparison below would see their
    // packets too.
    server.clearPackets();
    sentSpy.clear();
    std::vector<std::string> order;
    bool isStatusLogged = false;
    {
      // The capture lives only in this inner block, around the send. Order and status are
      // therefore read from it before the block closes.
      LogCapture log;
      EXPECT_TRUE(each.send(*commander));
      order = orderOf(log);
      // Stays false for a row without a status, without searching the log, so the comparison below
      // has meaning only for rows that name one.
      isStatusLogged = !each.status.empty() && hasLine(log, each.status);
    }
    // Turns the writers into the bytes they hold, the form in which received() returns packets.
    std::vector<Sent> expected;
    for (const auto &packet : each.packets)
      expected.emplace_back(packet.first, packet.second.data());
    EXPECT_EQ(received(), expected);
    EXPECT_EQ(order, each.order);
    EXPECT_EQ(isStatusLogged, !each.status.empty());

    // rfind with position 0 can match only at the start, so this asks whether the entry begins
    // with "sent:".
    const bool expectReport = std::find_if(each.order.begin(), each.order.end(), [](const std::string &s) {
                                return s.rfind("sent:", 0) == 0;
                              }) != each.order.end();
    if (expectReport)
    {
      // Waits for the first signal, then processes what is still queued, so that a second signal
      // for the same command would be counted before the exact comparison.
      ASSERT_TRUE(waitGui([&] { return sentSpy.count() >= 1; }));
      processPostedEvents();
      EXPECT_EQ(sentSpy.count(), 1);
    }
    else
    {
      // With no signal to wait for, the queue is emptied first; a wrongly sent signal would
      // otherwise arrive after the count was read.
      processPostedEvents();
      EXPECT_EQ(sentSpy.count(), 0);
    }
  }
}

// Tries each sendCommand form with the ids from -1 to 44 that it does not accept. Each id from 0
// to 35, and 42, belongs to one form, except 9, which both forms with two and with three integers
// take. The others in the range are refused by every form.
TEST_F(OvQClientRobotCommanderTest, FormsRefuseTheIdsTheyDoNotAcceptAndSendNothing)
{
  ASSERT_NO_FATAL_FAILURE(connectWithAll());
  const QString t = QStringLiteral("x");
  struct Form
  {
    const char *label;
    // The ids the loop skips. They must not be sent here, because the checks after the loop expect
    // the server to have received nothing at all.
    std::vector<int> accepted;
    std::function<bool(OvQRobotCommander &, int)> send;
  };
  const std::vector<Form> forms = {
    {"no argument", {0, 1, 2, 3, 4, 5, 6, 20, 23, 24, 26, 27, 28, 30, 32},
     [](OvQRobotCommander &c, int id) { return c.sendCommand(id); }},
    {"text", {10, 11, 14, 31, 33, 34, 35, 42},
     [&](OvQRobotCommander &c, int id) { return c.sendCommand(id, t); }},
    {"text, text", {15, 17, 18, 19}, [&](OvQRobotCommander &c, int id) { return c.sendCommand(id, t, t); }},
    {"text, text, int", {16}, [&](OvQRobotCommander &c, int id) { return c.sendCommand(id, t, t, 1); }},
    {"text, text, int, int", {13},
     [&](OvQRobotCommander &c, int id) { return c.sendCommand(id, t, t, 1, 2); }},
    {"text, int", {12}, [&](OvQRobotCommander &c, int id) { return c.sendCommand(id, t, 1); }},
    {"bool", {21, 22, 29}, [](OvQRobotCommander &c, int id) { return c.sendCommand(id, true); }},
    {"int, int", {7, 9}, [](OvQRobotCommander &c, int id) { return c.sendCommand(id, 1, 2); }},
    {"int, int, int", {9, 25}, [](OvQRobotCommander &c, int id) { return c.sendCommand(id, 1, 2, 3); }},
    {"double x4", {8}, [](OvQRobotCommander &c, int id) { return c.sendCommand(id, 1.0, 2.0, 3.0, 4.0); }},
  };
  QSignalSpy sentSpy(commander, &OvQRobotCommander::robotCommandSent);
  server.clearPackets();
  for (const Form &form : forms)
  {
    SCOPED_TRACE(form.label);
    // Starts below the first id and runs past the accepted ones, so both ends of the range are
    // covered.
    for (int id = -1; id <= 44; ++id)
    {
      if (std::find(form.accepted.begin(), form.accepted.end(), id) != form.accepted.end())
        continue;
      EXPECT_FALSE(form.send(*commander, id)) << "id " << id;
    }
  }
  // Ids outside the table, and the ones without a request.
  EXPECT_FALSE(commander->sendCommand(C::STOP_ALL_ROBOTS));
  // 100 is the id under which commands sent by name are reported, but it cannot itself be sent by
  // number.
  EXPECT_FALSE(commander->sendCommand(100));
  // One check covers the refused calls of all forms together: no packet, no signal, and a last
  // command still at its initial -1.
  EXPECT_TRUE(received().empty());
  processPostedEvents();
  EXPECT_EQ(sentSpy.count(), 0);
  EXPECT_EQ(commander->lastCommandSent(), -1);
}

// A text too long for its packet must stop the whole command before anything goes out. For
// commands with several requests or several texts, the long text is tried in different positions,
// since a check made only while writing the second packet would come after the first had left.
TEST_F(OvQClientRobotCommanderTest, TextsThatDoNotFitTheirPacketSendNothingAndAreNotReported)
{
  ASSERT_NO_FATAL_FAILURE(connectWithAll());
  // Longer than a packet holds, header and all.
  const QString tooLong(32000, QLatin1Char('w'));
  const QString r = QStringLiteral("R");
  const QString g = QStringLiteral("G");
  struct TooLong
  {
    const char *label;
    Send send;
  };
  // Rows in which one text fits and the other does not are the interesting ones: with route "R"
  // and an overlong goal, a lone switchToRoute would leave the robot on another route without a
  // goal.
  const TooLong cases[] = {
    {"goal", [&](OvQRobotCommander &c) { return c.sendCommand(C::GO_TO_GOAL, tooLong); }},
    {"patrolled route", [&](OvQRobotCommander &c) { return c.sendCommand(C::PATROL_ROUTE, tooLong); }},
    {"resumed route", [&](OvQRobotCommander &c) { return c.sendCommand(C::RESUME_PATROL_ROUTE, tooLong); }},
    {"map name", [&](OvQRobotCommander &c) { return c.sendCommand(C::START_MAPPING, tooLong); }},
    {"message of the day", [&](OvQRobotCommander &c) { return c.sendCommand(C::SET_MOTD, tooLong); }},
    {"identifier", [&](OvQRobotCommander &c) { return c.sendCommand(C::SET_SELF_IDENTIFIER, tooLong); }},
    {"nearest goal", [&](OvQRobotCommander &c) { return c.sendCommand(C::SET_HERE_GOAL, tooLong); }},
    {"spoken text", [&](OvQRobotCommander &c) { return c.sendCommand(C::AUDIO_SAY, tooLong); }},
    {"route of a route goal", [&](OvQRobotCommander &c) { return c.sendCommand(C::GO_TO_ROUTE_GOAL, tooLong, g); }},
    // The route alone must not be switched to.
    {"goal of a route goal", [&](OvQRobotCommander &c) { return c.sendCommand(C::GO_TO_ROUTE_GOAL, r, tooLong); }},
    {"goal of an indexed route goal",
     [&](OvQRobotCommander &c) { return c.sendCommand(C::GO_TO_INDEXED_ROUTE_GOAL, r, tooLong, 2); }},
    {"route of an indexed route goal",
     [&](OvQRobotCommander &c) { return c.sendCommand(C::GO_TO_INDEXED_ROUTE_GOAL, tooLong, g, 2); }},
    {"route counted", [&](OvQRobotCommander &c) { return c.sendCommand(C::PATROL_ROUTE_WITH_COUNT, tooLong, 3); }},
    {"route from an index",
     [&](OvQRobotCommander &c) { return c.sendCommand(C::PATROL_ROUTE_FROM_INDEX, r, tooLong, 1, 2); }},
    // The text that fits must not go out with the command key in the
    // other's place.
    {"delivery from", [&](OvQRobotCommander &c) { return c.sendCommand(C::CALL_TO_DELIVER, tooLong, g); }},
    {"delivery to", [&](OvQRobotCommander &c) { return c.sendCommand(C::CALL_TO_DELIVER, r, tooLong); }},
    {"changed delivery", [&](OvQRobotCommander &c) { return c.sendCommand(C::CHANGE_DELIVERY, r, tooLong); }},
    {"cancelled delivery", [&](OvQRobotCommander &c) { return c.sendCommand(C::CANCEL_DELIVERY, tooLong, g); }},
    {"custom command parameter",
     [&](OvQRobotCommander &c) { return c.sendCommand(QStringLiteral("customOne"), tooLong); }},
  };
  QSignalSpy sentSpy(commander, &OvQRobotCommander::robotCommandSent);
  server.clearPackets();
  for (const TooLong &c : cases)
  {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(c.send(*commander));
  }
  // Compared with an empty list rather than tested with empty(), so that a failure prints the
  // packets that went out.
  EXPECT_EQ(received(), std::vector<Sent>{});
  processPostedEvents();
  EXPECT_EQ(sentSpy.count(), 0);
  EXPECT_EQ(commander->lastCommandSent(), -1);

  // The same commands with texts that fit go out.
  EXPECT_TRUE(commander->sendCommand(C::GO_TO_ROUTE_GOAL, r, g));
  EXPECT_TRUE(commander->sendCommand(QStringLiteral("customOne"), g));
  // Exactly these three packets: the refused commands left nothing behind that is sent late, and
  // the commander still works after them.
  EXPECT_EQ(received(), (std::vector<Sent>{{"switchToRoute", WireWriter().str("R").data()},
                                           {"gotoRouteGoal", WireWriter().str("G").data()},
                                           {"customOne", WireWriter().str("G").data()}}));
}

// Integers outside a 16-bit field are limited to -32768 or 32767 and the command still succeeds.
// Plain truncation would turn 40000 into -25536, changing the sign of a drive value.
TEST_F(OvQClientRobotCommanderTest, ValuesBeyondANarrowFieldAreHeldAtItsEnds)
{
  ASSERT_NO_FATAL_FAILURE(connectWithAll());
  const QString r = QStringLiteral("R");
  const QString g = QStringLiteral("G");
  server.clearPackets();
  // The values swap places on the wire, so -40000 comes first as -32768 and 40000 second as 32767.
  EXPECT_TRUE(commander->sendCommand(C::DRIVE, 40000, -40000));
  // One step beyond each end: -32769 becomes -32768 and 32768 becomes 32767.
  EXPECT_TRUE(commander->sendCommand(C::DRIVE, -32769, 32768));
  EXPECT_TRUE(commander->sendCommand(C::GO_TO_INDEXED_ROUTE_GOAL, r, g, 70000));
  // Only the index is limited, from -70000 to -32768; the count of 5 has a 32-bit field and passes
  // unchanged.
  EXPECT_TRUE(commander->sendCommand(C::PATROL_ROUTE_FROM_INDEX, r, g, -70000, 5));
  const std::vector<Sent> expected = {
    {"driveJoystick", WireWriter().i16(-32768).i16(32767).data()},
    {"driveJoystick", WireWriter().i16(32767).i16(-32768).data()},
    {"switchToRoute", WireWriter().str("R").data()},
    {"gotoIndexedRouteGoal", WireWriter().str("G").i16(32767).data()},
    {"patrolRouteFromIndex", WireWriter().str("R").i32(5).str("G").i16(-32768).data()},
  };
  EXPECT_EQ(received(), expected);
}

// A command is available only if both of its requests are on the server's list, or its one request
// if it has no second. The list is chosen so that some commands have just half of what they need.
TEST_F(OvQClientRobotCommanderTest, AvailabilityFollowsTheServersList)
{
  // "switchToRoute" without "patrol" or "gotoRouteGoal"; "gotoIndexedRouteGoal" listed.
  offerAll({"stop", "switchToRoute", "gotoIndexedRouteGoal", "simpleCall", "marker"});
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();

  EXPECT_TRUE(commander->isCommandAvailable(C::STOP));
  EXPECT_TRUE(commander->isCommandEnabled(C::STOP));
  // The first request is listed for both of these commands, the second is not.
  EXPECT_FALSE(commander->isCommandAvailable(C::PATROL_ROUTE));
  EXPECT_FALSE(commander->isCommandAvailable(C::GO_TO_ROUTE_GOAL));
  EXPECT_TRUE(commander->isCommandAvailable(C::GO_TO_INDEXED_ROUTE_GOAL));
  // Its second request is missing.
  EXPECT_FALSE(commander->isCommandAvailable(C::CALL_TO_DELIVER));
  EXPECT_FALSE(commander->isCommandEnabled(C::CALL_TO_DELIVER));
  // This command has no request name, so no server list can make it available.
  EXPECT_FALSE(commander->isCommandAvailable(C::STOP_ALL_ROBOTS));
  EXPECT_FALSE(commander->isCommandAvailable(C::AUDIO_PLAY));
  // Ids on either side of the table must give a plain false, since callers may pass any integer.
  EXPECT_FALSE(commander->isCommandAvailable(44));
  EXPECT_FALSE(commander->isCommandAvailable(-1));
  EXPECT_FALSE(commander->isRobotCommand(37));
}

// Sending checks the server's list itself and does not rely on the caller having asked
// isCommandAvailable.
TEST_F(OvQClientRobotCommanderTest, RequestsTheServerDidNotListAreNeitherSentNorReported)
{
  offerAll({"stop", "switchToRoute", "simpleCall", "marker"});
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  QSignalSpy sentSpy(commander, &OvQRobotCommander::robotCommandSent);
  server.clearPackets();

  // The caller did not ask whether these are available.
  EXPECT_FALSE(commander->sendCommand(C::DOCK));
  // "switchToRoute" is offered but "patrol" is not. The empty packet list below shows that the
  // first request is held back when the second cannot follow; the delivery call checks the same
  // for its state request.
  EXPECT_FALSE(commander->sendCommand(C::PATROL_ROUTE, QStringLiteral("R")));
  EXPECT_FALSE(commander->sendCommand(C::CALL_TO_DELIVER, QStringLiteral("A"), QStringLiteral("B")));
  EXPECT_FALSE(commander->sendCommand(QStringLiteral("notACommand")));
  EXPECT_FALSE(commander->sendCommand(QStringLiteral("notACommand"), QStringLiteral("p")));
  EXPECT_TRUE(received().empty());
  processPostedEvents();
  EXPECT_EQ(sentSpy.count(), 0);

  // A listed command still goes out, so the refusals above come from the list and not from a dead
  // connection.
  EXPECT_TRUE(commander->sendCommand(C::STOP));
  EXPECT_EQ(received(), std::vector<Sent>({{"stop", {}}}));
}

TEST_F(OvQClientRobotCommanderTest, ASendTheClientBaseRefusesIsNotReported)
{
  ASSERT_NO_FATAL_FAILURE(connectWithAll());
  QSignalSpy sentSpy(commander, &OvQRobotCommander::robotCommandSent);
  // The client goes away only after the commander was built with the full list, so the refusals
  // come from the lost connection rather than from a missing request.
  disconnectClient();

  EXPECT_FALSE(commander->sendCommand(C::STOP));
  EXPECT_FALSE(commander->sendCommand(C::GO_TO_GOAL, QStringLiteral("G")));
  EXPECT_FALSE(commander->sendCommand(C::RATIO_DRIVE, 1.0, 2.0, 3.0, 4.0));
  EXPECT_FALSE(commander->sendCommand(QStringLiteral("customOne")));
  processPostedEvents();
  EXPECT_EQ(sentSpy.count(), 0);
  // A failed send must leave the last command untouched, here at its initial -1.
  EXPECT_EQ(commander->lastCommandSent(), -1);
}

TEST_F(OvQClientRobotCommanderTest, WithoutAClientNothingIsAvailableAndEverySendFails)
{
  offerAll({"stop", "marker"});
  ASSERT_NO_FATAL_FAILURE(connect());
  // Has to exist before the commander is built, because the constructor's own assertion message is
  // checked too.
  QtMessageCapture messages;
  // "stop" is offered and the connection is up, so the false answers below can only come from the
  // null client. The assertion is written as a message and does not end the program.
  makeCommander(nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myClient != NULL\"")));
  EXPECT_FALSE(commander->isCommandAvailable(C::STOP));

  // Discards earlier messages, so that the count of 3 stands for one assertion per send below.
  messages.clear();
  EXPECT_FALSE(commander->sendCommand(C::STOP));
  EXPECT_FALSE(commander->sendCommand(C::GO_TO_GOAL, QStringLiteral("G")));
  EXPECT_FALSE(commander->sendCommand(QStringLiteral("stop")));
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"myClient != NULL\"")), 3);
  EXPECT_TRUE(received().empty());
}

// After destroy() the commander object still exists for a while but has let go of its client.
// Calls in that interval must fail with the assertion message instead of reaching the client.
TEST_F(OvQClientRobotCommanderTest, AfterDestroyEverySendFails)
{
  ASSERT_NO_FATAL_FAILURE(connectWithAll());
  // A QPointer turns null when its object is deleted, which lets the test see the deletion without
  // touching freed memory.
  QPointer<OvQClientRobotCommander> alive(commander);
  commander->destroy();
  QtMessageCapture messages;
  EXPECT_FALSE(alive->sendCommand(C::STOP));
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myClient != NULL\"")));
  // Cleared before the object is deleted, so that nothing reaches it through the fixture's pointer
  // afterwards.
  commander = nullptr;
  // Deferred deletions are delivered explicitly, because Qt does not handle them in ordinary event
  // processing when no event loop is running.
  EXPECT_TRUE(waitGui([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return alive.isNull();
  }));
  EXPECT_TRUE(received().empty());
}

// Several commands share a request name, so the lookup has to settle on one: first requests are
// searched before second ones, and -1 means that neither holds the name.
TEST_F(OvQClientRobotCommanderTest, FindCommandIdSearchesRequestsThenSecondRequests)
{
  ASSERT_NO_FATAL_FAILURE(connectWithAll());
  // Also the first request of GO_TO_ROUTE_GOAL and GO_TO_INDEXED_ROUTE_GOAL; the answer is
  // PATROL_ROUTE, which has the lowest id of the three.
  EXPECT_EQ(commander->findCommandId(QStringLiteral("switchToRoute")), C::PATROL_ROUTE);
  EXPECT_EQ(commander->findCommandId(QStringLiteral("patrol")), C::PATROL_ROUTE);
  EXPECT_EQ(commander->findCommandId(QStringLiteral("gotoRouteGoal")), C::GO_TO_ROUTE_GOAL);
  EXPECT_EQ(commander->findCommandId(QStringLiteral("getSafeDrive")), C::SET_SAFE_DRIVE);
  // The second request of three delivery commands, for which CALL_TO_DELIVER is the answer.
  EXPECT_EQ(commander->findCommandId(QStringLiteral("simpleCallState")), C::CALL_TO_DELIVER);
  EXPECT_EQ(commander->findCommandId(QStringLiteral("netSay")), C::AUDIO_SAY);
  EXPECT_EQ(commander->findCommandId(QStringLiteral("nothing")), -1);

  EXPECT_EQ(commander->getPacketName(C::STOP_ALL_ROBOTS), QString(""));
  EXPECT_EQ(commander->getSecondPacketName(C::STOP), QString(""));
  // Second names can be changed at run time, and the lookup must use the new name at once.
  commander->setSecondPacketName(C::STOP, QStringLiteral("afterStop"));
  EXPECT_EQ(commander->getSecondPacketName(C::STOP), QStringLiteral("afterStop"));
  EXPECT_EQ(commander->findCommandId(QStringLiteral("afterStop")), C::STOP);
}

// Ratio drives are typically sent over and over, so a repeated one is traced twice at most: once
// in full, once as repeating. The other commands write their lines on each send. Suppression
// concerns the log only; the packets still go out.
TEST_F(OvQClientRobotCommanderTest, TracingWritesOneLinePerSendAndReportsARepeatedRatioDriveOnce)
{
  ASSERT_NO_FATAL_FAILURE(connectWithAll());
  EXPECT_FALSE(commander->isTraceCommands());
  commander->setTraceCommands(true);
  EXPECT_TRUE(commander->isTraceCommands());
  server.clearPackets();

  QtMessageCapture messages;
  // Declared outside the block so that the lines survive the log capture.
  std::vector<std::string> clientLines;
  {
    LogCapture log;
    for (int i = 0; i < 10; ++i)
      EXPECT_TRUE(commander->sendCommand(C::RATIO_DRIVE, 10.0, 20.0, 30.0, 40.0));
    clientLines = log.lines();
  }
  const QString plain = QStringLiteral(
      "OvQClientRobotCommander::sendCommand (localhost): ratioDrive(10.000000, 20.000000, 30.000000, 40.000000)");
  EXPECT_EQ(messages.count(plain), 2); // the plain line, and the repeating line that begins with it
  EXPECT_EQ(messages.count(plain + " is repeating..."), 1);
  // All ten packets arrive, although the trace shows two lines and the client log, checked below,
  // a single request line.
  EXPECT_EQ(received().size(), 10u);
  size_t requestLines = 0;
  for (const std::string &line : clientLines)
    if (line.find("Requesting data once for \"ratioDrive\"") != std::string::npos)
      ++requestLines;
  EXPECT_EQ(requestLines, 1u);

  // A changed value is a new drive, and its repetition is reported again.
  messages.clear();
  EXPECT_TRUE(commander->sendCommand(C::RATIO_DRIVE, 10.0, 20.0, 30.0, 41.0));
  // A difference of 1e-9 counts as the same value, so this send is a repetition. It gives one
  // repeating line, and the drive's text is found twice: in the plain line and in the repeating
  // one.
  EXPECT_TRUE(commander->sendCommand(C::RATIO_DRIVE, 10.0, 20.0, 30.0, 41.0 + 1e-9));
  EXPECT_EQ(messages.count(QStringLiteral("is repeating...")), 1);
  EXPECT_EQ(messages.count(QStringLiteral("ratioDrive(10.000000, 20.000000, 30.000000, 41.000000)")), 2);

  messages.clear();
  EXPECT_TRUE(commander->sendCommand(C::DRIVE, -30, 250));
  EXPECT_TRUE(commander->sendCommand(C::GO_TO_POINT, 1, 2, 3));
  EXPECT_TRUE(commander->sendCommand(C::GO_TO_INDEXED_ROUTE_GOAL, QStringLiteral("R"), QStringLiteral("G"), 4));
  EXPECT_TRUE(commander->sendCommand(C::PATROL_ROUTE_FROM_INDEX, QStringLiteral("R"), QStringLiteral("G"), 4, 5));
  EXPECT_TRUE(commander->sendCommand(C::PATROL_ROUTE_WITH_COUNT, QStringLiteral("R"), 6));
  EXPECT_TRUE(commander->sendCommand(C::SET_SAFE_DRIVE, true));
  EXPECT_TRUE(commander->sendCommand(C::PATROL_ROUTE, QStringLiteral("R")));
  EXPECT_TRUE(commander->sendCommand(C::CALL_TO_DELIVER, QStringLiteral("A"), QStringLiteral("B")));
  EXPECT_TRUE(commander->sendCommand(QStringLiteral("customOne"), QStringLiteral("p")));
  // The complete debug output of the nine sends, in order. The drive line shows wire order, the
  // line for patrolRouteFromIndex shows argument order. Commands that select a route write a line
  // for both requests, whereas the follow-up state requests of setSafeDrive and simpleCall write
  // none, and the delivery line leaves out the key.
  const QStringList expected = {
    "OvQClientRobotCommander::sendCommand (localhost): driveJoystick(250, -30)",
    "OvQClientRobotCommander::sendCommand (localhost): gotoPose(1, 2, 3)",
    "OvQClientRobotCommander::sendCommand (localhost): switchToRoute(R)",
    "OvQClientRobotCommander::sendCommand (localhost): gotoIndexedRouteGoal(G, 4)",
    "OvQClientRobotCommander::sendCommand (localhost): patrolRouteFromIndex(R, G, 4, 5)",
    "OvQClientRobotCommander::sendCommand (localhost): patrolRouteCount (R, 6)",
    "OvQClientRobotCommander::sendCommand (localhost): setSafeDrive(1)",
    "OvQClientRobotCommander::sendCommand (localhost): switchToRoute(R)",
    "OvQClientRobotCommander::sendCommand (localhost): patrol",
    "OvQClientRobotCommander::sendCommand (localhost): simpleCall(A, B)",
    "OvQClientRobotCommander::sendCommand (localhost): customOne(p)",
  };
  EXPECT_EQ(messages.messages(QtDebugMsg), expected);

  commander->setTraceCommands(false);
  messages.clear();
  EXPECT_TRUE(commander->sendCommand(C::STOP));
  EXPECT_TRUE(messages.messages(QtDebugMsg).isEmpty());
}

// Looks for the session key in two outputs, Qt messages and the client log, as decimal groups and
// as raw bytes. The sending covers the two moments when the key is handled: building the commander
// and sending a delivery.
TEST_F(OvQClientRobotCommanderTest, TheCommandKeyIsNeverLogged)
{
  offerAll(kAllRequests);
  ASSERT_NO_FATAL_FAILURE(connect());
  const std::vector<unsigned char> commandKey = key();
  QString groups;
  // Builds the key as bracketed decimal bytes; bytes 7 and 200 would give "[7] [200] ". The
  // trailing space is trimmed before searching, so a key at the very end of a message is found
  // too.
  for (unsigned char byte : commandKey)
    groups += QStringLiteral("[%1] ").arg(byte);

  // Both captures start before the commander is built, since its constructor fetches the key and
  // writes a message about it.
  QtMessageCapture messages;
  LogCapture log;
  makeCommander();
  commander->setTraceCommands(true);
  EXPECT_TRUE(commander->sendCommand(C::CALL_TO_DELIVER, QStringLiteral("A"), QStringLiteral("B")));

  // Proves that the capture saw the constructor's message; without it, the searches below could
  // pass on an empty list.
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQClientRobotCommander::ctor(localhost) got cmd key")));
  const std::string raw(commandKey.begin(), commandKey.end());
  for (const QString &message : messages.messages())
  {
    EXPECT_FALSE(message.contains(groups.trimmed())) << message.toStdString();
    // The first two groups alone are enough to fail, which also catches a key that is printed only
    // in part.
    EXPECT_FALSE(message.contains(QStringLiteral("[%1] [%2]").arg(commandKey[0]).arg(commandKey[1])))
        << message.toStdString();
    // Latin-1 turns a character below 256 into the byte of the same value, so raw key bytes placed
    // in a message would be found.
    EXPECT_EQ(message.toLatin1().toStdString().find(raw), std::string::npos);
  }
  for (const std::string &line : log.lines())
    EXPECT_EQ(line.find(raw), std::string::npos) << line;
}

// SET_MOTD is finished by the server's reply rather than by a sent report: the reply's first byte
// decides the success flag of commandComplete, and robotCommandSent stays silent.
TEST_F(OvQClientRobotCommanderTest, TheMessageOfTheDayReplyCompletesTheCommand)
{
  ASSERT_NO_FATAL_FAILURE(connectWithAll());
  QSignalSpy completeSpy(commander, &OvQRobotCommander::commandComplete);
  QSignalSpy sentSpy(commander, &OvQRobotCommander::robotCommandSent);
  ASSERT_TRUE(commander->sendCommand(C::SET_MOTD, QStringLiteral("hello")));
  // The reply is sent only after the request has reached the server, as it would be in a real
  // exchange.
  ASSERT_TRUE(waitForSent("setMOTD"));

  // A result of 0 means success; the signal carries the command id and then the flag.
  sendToClient("setMOTD", WireWriter().i8(0));
  ASSERT_TRUE(waitGui([&] { return completeSpy.count() == 1; }));
  EXPECT_EQ(completeSpy.at(0).at(0).toInt(), C::SET_MOTD);
  EXPECT_TRUE(completeSpy.at(0).at(1).toBool());

  // A second send keeps the one handler: each reply completes once.
  ASSERT_TRUE(commander->sendCommand(C::SET_MOTD, QStringLiteral("again")));
  // A result other than 0, here 3, still completes the command, but with the flag false.
  sendToClient("setMOTD", WireWriter().i8(3));
  ASSERT_TRUE(waitGui([&] { return completeSpy.count() == 2; }));
  EXPECT_FALSE(completeSpy.at(1).at(1).toBool());
  // An empty reply carries no result: not a success.
  sendToClient("setMOTD");
  ASSERT_TRUE(waitGui([&] { return completeSpy.count() == 3; }));
  EXPECT_FALSE(completeSpy.at(2).at(1).toBool());
  // Lets queued signals arrive before the final count. Had the second send added another handler,
  // the later replies would have completed more than once and the total would exceed 3.
  processPostedEvents();
  EXPECT_EQ(completeSpy.count(), 3);
  EXPECT_EQ(sentSpy.count(), 0);
}

} // namespace
