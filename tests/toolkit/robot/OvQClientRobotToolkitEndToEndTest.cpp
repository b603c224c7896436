// A networked toolkit against a scripted robot server on loopback: the
// connection from init() to initialized(), the data that flows afterwards,
// and the ways a connection ends.

#include "OvQCameraCollectionData.h"
#include "OvQClientBaseManager.h"
#include "OvQClientRobotCommander.h"
#include "OvQLogUserPrefs.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "PrototypeTestSupport.h"
#include "OvQRobotAuxPolyData.h"
#include "OvQRobotCommands.h"
#include "OvQRobotData.h"
#include "OvQVideoData.h"

#include "RobotToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace
{

typedef ScriptedRobotServer::RobotUpdate RobotUpdate;

// The port comes from the running server, so the text is built at run time, in the form the
// toolkit's status messages use for the host.
QString hostText(const ScriptedRobotServer &server)
{
  return QStringLiteral("127.0.0.1:%1").arg(server.port());
}

/// What the server received, for failure messages.
std::string logText(const ScriptedRobotServer &server)
{
  // Each entry is followed by "; ", the last one included, and an empty log gives an empty text.
  std::string text;
  for (const std::string &entry : server.requestLog())
    text += entry + "; ";
  return text;
}

// Whole entries are compared, not parts of them: "once getDrawingList" does not match a repeating
// request for the same name, and a repeating entry has to be given with its number, as in "repeat
// update 100".
bool logHas(const std::vector<std::string> &log, const std::string &entry)
{
  return std::find(log.begin(), log.end(), entry) != log.end();
}

/// Counts the signals it is connected to.
class Counter : public QObject
{
  Q_OBJECT

public:
  // Public so that a test can set it back to 0 once the signals of the start-up have passed.
  int count = 0;

public slots:
  // Connected by name through SLOT(), which needs the Q_OBJECT macro above and the .moc include at
  // the end of the file.
  void handle() { ++count; }
};

// Adds to the shared fixture a way to run checks that would spoil the process for the tests after
// them.
class ClientToolkitEndToEnd : public RobotToolkitTest
{
protected:
  /// Runs a check whose shutdown cannot be undone in a process of its own,
  /// connected to a robot first; the body returns what failed, which the
  /// process reports on standard error.
  void expectConnectedInOwnProcess(const std::function<std::string()> &body)
  {
    // In this style googletest starts the test program anew for the child and runs this test again
    // up to the EXPECT_EXIT, so the child has a fixture, a server and threads of its own instead
    // of a forked copy of the parent's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child alone; the parent's toolkit is never connected by it. The body
    // runs even after a failed connection, and all failures gather in one string: empty means exit
    // code 0, anything else 1. The empty pattern accepts whatever is on standard error, so the
    // exit code decides. std::_Exit skips static destructors and exit handlers, which would
    // otherwise run on what the body has already shut down.
    EXPECT_EXIT(
        {
          std::string failures;
          server.offerRobotProfile();
          if (!connectAndWait())
            failures += "not connected; ";
          failures += body();
          fprintf(stderr, "%s", failures.c_str());
          fflush(stderr);
          std::_Exit(failures.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
};

// --- The road to initialized() -------------------------------------------------

TEST_F(ClientToolkitEndToEnd, InitSaysConnectingThenTheConnectionSaysWaitingForData)
{
  // The offer is made before init(), because what the toolkit asks for depends on the requests the
  // server lists on connecting.
  server.offerRobotProfile();
  ASSERT_NE(initToolkit(), nullptr);
  // At least two messages rather than exactly two, as more may arrive in the same pass of the
  // loop. Those that did arrive are printed if the wait runs out.
  ASSERT_TRUE(waitGui([this] { return statusMessages.size() >= 2; }, CONNECT_TIMEOUT_MS))
      << statusMessages.join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(statusMessages.at(0), QStringLiteral("Connecting to %1...").arg(hostText(server)));
  EXPECT_EQ(statusMessages.at(1),
            QStringLiteral("Connected to %1, waiting for data...").arg(hostText(server)));
  ASSERT_TRUE(waitConnected());
  // Comparing the whole list also rules out a repeated notice: a second true would make it {true,
  // true}.
  EXPECT_EQ(connectionChanges, std::vector<bool>{true});
  EXPECT_TRUE(server.loginAccepted());
  EXPECT_EQ(server.loginUser(), "operator");
}

TEST_F(ClientToolkitEndToEnd, InitializedComesOnceEveryAwaitedSubjectAndListReported)
{
  server.offerRobotProfile();
  // The robot's values are held back until the lists have arrived.
  server.noReplyTo("update");
  // connectOnly() and not connectAndWait(): with the update held back, initialized() cannot come
  // yet.
  ASSERT_TRUE(connectOnly());
  // The request for the robot's values must have reached the server first; then the wait below is
  // for the lists alone, until only "Robot Data" is left pending.
  ASSERT_TRUE(server.waitForRepeating("update"));
  ASSERT_TRUE(waitGui([this] {
    return toolkit->getPendingDataNames() == QStringList{QStringLiteral("Robot Data")};
  })) << toolkit->getPendingDataNames().join(QStringLiteral(", ")).toStdString();

  // Awaited: the drawing list, both command lists, the robot data and the
  // camera collection (complete at once without cameras).
  EXPECT_EQ(toolkit->getRequestedCount(), 5);
  // Five awaited and one still pending leaves 4 received. That all requests have been made is a
  // separate state from being initialized, which still needs the last answer.
  EXPECT_EQ(toolkit->getReceivedCount(), 4);
  EXPECT_TRUE(toolkit->isRequestDataDone());
  EXPECT_FALSE(toolkit->isInitialized());
  EXPECT_EQ(initializedCount, 0);

  // Sent by the test itself, since the server does not answer "update" here. It is the fifth and
  // last item, so the received count goes from 4 to 5 and initialized() follows.
  server.send("update", ScriptedRobotServer::knownUpdate().encode());
  ASSERT_TRUE(waitInitialized());
  // Gives a second initialized() time to arrive, so that a count of 1 means once and not merely
  // once so far.
  settleGui();
  EXPECT_EQ(initializedCount, 1);
  EXPECT_EQ(toolkit->getReceivedCount(), 5);
  EXPECT_TRUE(toolkit->getPendingDataNames().isEmpty());

  // The lists are asked for once, the robot's values repeatedly.
  const std::vector<std::string> log = server.requestLog();
  EXPECT_TRUE(logHas(log, "once getDrawingList"));
  EXPECT_TRUE(logHas(log, "once listCommands"));
  EXPECT_TRUE(logHas(log, "once listStringCommands"));
  EXPECT_TRUE(logHas(log, "repeat update 100"));
}

TEST_F(ClientToolkitEndToEnd, TheRobotDataHoldsExactlyTheValuesTheServerSent)
{
  // The numbers all differ, so two fields swapped in decoding would show, and several are negative
  // to cover the sign. Both -98765 and 43210 lie outside the signed 16-bit range, so a position
  // cut to 16 bits would fail too.
  RobotUpdate update;
  update.status = "Driving to goal";
  update.mode = "Goto goal";
  // Sent in tenths of a volt: 254 is read back as 25.4 from getVoltage() below.
  update.batteryTenths = 254;
  update.x = -98765;
  update.y = 43210;
  update.th = -179;
  update.vel = -300;
  update.rotVel = 45;
  update.latVel = -20;
  server.offerRobot(update);
  ASSERT_TRUE(connectAndWait());

  OvQRobotData *data = toolkit->getRobotData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->isInitialized());
  EXPECT_EQ(data->objectName(), QStringLiteral("Robot Data"));
  EXPECT_EQ(data->getStatus(), QStringLiteral("Driving to goal"));
  EXPECT_EQ(data->getMode(), QStringLiteral("Goto goal"));
  int x = 0;
  int y = 0;
  double th = 0;
  data->getPose(&x, &y, &th);
  EXPECT_EQ(x, -98765);
  EXPECT_EQ(y, 43210);
  EXPECT_DOUBLE_EQ(th, -179.0);
  EXPECT_DOUBLE_EQ(data->getVoltage(), 25.4);
  EXPECT_EQ(data->getVel(), -300);
  EXPECT_EQ(data->getRotVel(), 45);
  EXPECT_EQ(data->getLatVel(), -20);
  // No temperature was set in the update above, and the data has to say so rather than give a
  // value.
  EXPECT_FALSE(data->hasTemperature());
}

TEST_F(ClientToolkitEndToEnd, WhenAllItAwaitsIsCompleteAtOnceTheToolkitIsInitialized)
{
  // Only the (empty) camera collection is awaited, and it reports while
  // the requests are still being made.
  server.offer("somethingElse");
  ASSERT_TRUE(connectAndWait());
  // With neither "update" nor any list on offer, just the camera collection counts, as both
  // requested and received: 1 of 1. Since it completes while requests are still being made,
  // initialized() could come too early or twice, which the count after settling checks.
  EXPECT_EQ(toolkit->getRequestedCount(), 1);
  EXPECT_EQ(toolkit->getReceivedCount(), 1);
  EXPECT_TRUE(toolkit->getPendingDataNames().isEmpty());
  settleGui();
  EXPECT_EQ(initializedCount, 1);
  // No robot data object is made when "update" is not offered, so callers have to expect null.
  EXPECT_EQ(toolkit->getRobotData(), nullptr);
}

// --- The existence table -----------------------------------------------------------

struct ClientRobotToolkitEndToEndExistenceCase
{
  // One row of the table: the requests the server offers and, by data name, whether that data must
  // then exist. Names left out of the map are not checked, so a row lists those its offer bears
  // on.
  const char *label;
  std::vector<std::string> offered;
  std::map<std::string, bool> expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct; without it a failing row would be printed as raw bytes.
void PrintTo(const ClientRobotToolkitEndToEndExistenceCase &testCase, std::ostream *out)
{
  *out << testCase.label;
}

// WithParamInterface adds the parameter to a fixture that already is a googletest fixture;
// TestWithParam would bring in a second ::testing::Test base.
class ClientToolkitEndToEndExistence : public RobotToolkitTest,
                                       public ::testing::WithParamInterface<ClientRobotToolkitEndToEndExistenceCase>
{
};

TEST_P(ClientToolkitEndToEndExistence, FollowsTheOfferedRequests)
{
  const ClientRobotToolkitEndToEndExistenceCase &testCase = GetParam();
  for (const std::string &name : testCase.offered)
    server.offer(name);
  // The table is complete once the connection is: whatever the offered
  // data then waits for does not matter here.
  ASSERT_TRUE(connectOnly());
  for (const auto &entry : testCase.expected)
  {
    // Names the data type in any failure below; the loop would otherwise not tell which entry
    // failed. Both ways of asking must give the same answer.
    SCOPED_TRACE(entry.first);
    EXPECT_EQ(toolkit->dataExists(QString::fromStdString(entry.first)), entry.second);
    EXPECT_EQ(toolkit->lookupDataExists(QString::fromStdString(entry.first)), entry.second);
  }
  // Never data types of their own, whatever is offered.
  for (const char *key : {"", "cameraData", "videoData", "audioVolume", "update"})
  {
    SCOPED_TRACE(key);
    // In the "robot" row "update" is offered and makes "robotData" exist, yet "update" itself
    // stays false: the table is keyed by data names, not by request names.
    EXPECT_FALSE(toolkit->dataExists(QString::fromLatin1(key)));
  }
}

// Some data has alternatives and some needs a pair. Any one of the four map requests gives
// "mapData", and either drawing list gives "auxPolyData", but "getStringsInfo" without
// "getStrings", or "beep" without "requestClientScreenshot", gives nothing. In "statusChannels"
// the three false entries are the channels whose requests the row leaves out. The labels become
// test names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tables, ClientToolkitEndToEndExistence,
    ::testing::Values(
        ClientRobotToolkitEndToEndExistenceCase{"robot",
                      {"update"},
                      {{"robotData", true}, {"mapData", false}, {"taskListData", false},
                       {"auxPolyData", false}, {"auxTextData", false}, {"ClientActionData", false}}},
        ClientRobotToolkitEndToEndExistenceCase{"splitUpdates", {"updateNumbers", "updateStrings"}, {{"robotData", false}}},
        ClientRobotToolkitEndToEndExistenceCase{"oldestMap", {"getMap"}, {{"mapData", true}}},
        ClientRobotToolkitEndToEndExistenceCase{"binaryMap", {"getMapBinary"}, {{"mapData", true}}},
        ClientRobotToolkitEndToEndExistenceCase{"scanMap", {"getMapMultiScans"}, {{"mapData", true}}},
        ClientRobotToolkitEndToEndExistenceCase{"categoryMap", {"getMapWithMaxCategory"}, {{"mapData", true}}},
        ClientRobotToolkitEndToEndExistenceCase{"oldTaskList", {"getTaskList"}, {{"taskListData", true}}},
        ClientRobotToolkitEndToEndExistenceCase{"taskList", {"getRobotTaskList"}, {{"taskListData", true}}},
        ClientRobotToolkitEndToEndExistenceCase{"drawingListInOnePacket", {"listDrawings"}, {{"auxPolyData", true}}},
        ClientRobotToolkitEndToEndExistenceCase{"drawingPerPacket", {"getDrawingList"}, {{"auxPolyData", true}}},
        ClientRobotToolkitEndToEndExistenceCase{"halfTheTexts", {"getStringsInfo"}, {{"auxTextData", false}}},
        ClientRobotToolkitEndToEndExistenceCase{"texts", {"getStringsInfo", "getStrings"}, {{"auxTextData", true}}},
        ClientRobotToolkitEndToEndExistenceCase{"halfTheClientActions", {"beep"}, {{"ClientActionData", false}}},
        ClientRobotToolkitEndToEndExistenceCase{"clientActions",
                      {"beep", "requestClientScreenshot"},
                      {{"ClientActionData", true}}},
        ClientRobotToolkitEndToEndExistenceCase{"statusChannels",
                      {"waitState", "getLocState", "getSafeDrive", "dockInfo", "mappingStatus"},
                      {{"waitState", true},
                       {"locState", true},
                       {"statusSafeDriveData", true},
                       {"pauseState", false},
                       {"dockData", true},
                       {"mappingData", true},
                       {"deliveryState", false},
                       {"mapChangeInProgress", false}}},
        ClientRobotToolkitEndToEndExistenceCase{"cameraList", {"getCameraList"}, {{"cameraCollectionData", true}}}),
    [](const ::testing::TestParamInfo<ClientRobotToolkitEndToEndExistenceCase> &info) { return std::string(info.param.label); });

// --- Server lists ----------------------------------------------------------------

struct ClientRobotToolkitEndToEndDrawingCase
{
  // Also the name of the test instance, so it must be unique and without spaces.
  const char *label;
  bool perPacket;  // "getDrawingList" offered
  bool inOne;      // "listDrawings" offered
};

class ClientToolkitEndToEndDrawings : public RobotToolkitTest,
                                      public ::testing::WithParamInterface<ClientRobotToolkitEndToEndDrawingCase>
{
};

TEST_P(ClientToolkitEndToEndDrawings, RegisterPrototypesOnTheirLayersWithDisplayNames)
{
  const ClientRobotToolkitEndToEndDrawingCase &testCase = GetParam();
  // The robot's own data is offered besides the drawings, for the toolkit to be initialized with a
  // robot behind it.
  server.offerRobot();
  // The last argument picks the form of the list: true for all drawings in one packet, false for
  // one drawing per packet. With both flags set the server offers the same drawings in both forms.
  if (testCase.inOne)
    server.offerDrawings(ScriptedRobotServer::knownDrawings(), true);
  if (testCase.perPacket)
    server.offerDrawings(ScriptedRobotServer::knownDrawings(), false);
  ASSERT_TRUE(connectAndWait());

  OvQMapRobotPrototypeMgr *prototypes = toolkit->getPrototypeMgr();
  ASSERT_NE(prototypes, nullptr);
  // "path" is one of the robot's default layers (on 35) until the server's
  // drawing replaces it.
  const int pathVisibility = testCase.perPacket ? 2 : 1;
  // That "path" is registered would prove nothing, as the default layer has the same name; layer
  // 70 and the expected visibility show that the server's drawing has taken its place.
  // "laserCurrent" has no such default here, so being registered is enough.
  ASSERT_TRUE(waitGui([prototypes, pathVisibility] {
    return isRegisteredType(prototypes, QStringLiteral("laserCurrent")) &&
           prototypeLayer(prototypes, QStringLiteral("path")) == 70 &&
           prototypes->visibility(QStringLiteral("path")) == pathVisibility;
  }));
  // Layer 0 leaves the choice to the client: "path" on 70, others on 35.
  EXPECT_EQ(prototypeLayer(prototypes, QStringLiteral("laserCurrent")), 35);
  EXPECT_EQ(prototypeLayer(prototypes, QStringLiteral("path")), 70);
  EXPECT_EQ(prototypes->toDisplay(QStringLiteral("laserCurrent")), QStringLiteral("Laser"));
  EXPECT_EQ(prototypes->toDisplay(QStringLiteral("path")), QStringLiteral("Path"));
  // The one-packet form has no visibility: every drawing is on by default.
  EXPECT_EQ(prototypes->visibility(QStringLiteral("laserCurrent")), 1);
  EXPECT_EQ(prototypes->visibility(QStringLiteral("path")), testCase.perPacket ? 2 : 1);

  EXPECT_EQ(toolkit->getAuxDataNames(),
            (QStringList{QStringLiteral("laserCurrent"), QStringLiteral("path")}));
  // Each drawing's subject asks for its points at the drawing's interval.
  EXPECT_TRUE(server.waitForRepeating("laserCurrent"));
  EXPECT_TRUE(server.waitForRepeating("path"));
  // The two intervals differ, 200 and 500, so one interval used for both drawings would be
  // noticed.
  EXPECT_EQ(server.repeatingIntervals("laserCurrent").front(), 200);
  EXPECT_EQ(server.repeatingIntervals("path").front(), 500);
  // And holds the points the server answered with.
  OvQRobotAuxPolyData *laser = toolkit->getAuxData(QStringLiteral("laserCurrent"));
  ASSERT_NE(laser, nullptr);
  EXPECT_EQ(laser->objectName(), QStringLiteral("laserCurrent"));
  // The points are not among the things initialized() waits for, so they may still be on their way
  // after connectAndWait().
  ASSERT_TRUE(waitGui([laser] { return laser->isInitialized(); }));
  // QPolygon compares point by point in order, so this checks the number of points, their order
  // and their signs.
  EXPECT_EQ(laser->points(), (QPolygon{QPoint(100, 200), QPoint(-300, 400), QPoint(5000, -6000)}));

  // Only one form of the list is asked for, the one-drawing form first.
  EXPECT_EQ(server.onceCount("getDrawingList"), testCase.perPacket ? 1u : 0u);
  EXPECT_EQ(server.onceCount("listDrawings"), testCase.perPacket ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Forms, ClientToolkitEndToEndDrawings,
                         ::testing::Values(ClientRobotToolkitEndToEndDrawingCase{"perPacket", true, false},
                                           ClientRobotToolkitEndToEndDrawingCase{"inOnePacket", false, true},
                                           ClientRobotToolkitEndToEndDrawingCase{"both", true, true}),
                         [](const ::testing::TestParamInfo<ClientRobotToolkitEndToEndDrawingCase> &info) {
                           return std::string(info.param.label);
                         });

TEST_F(ClientToolkitEndToEnd, TheCommandListsReachTheCommander)
{
  server.offerRobotProfile();
  ASSERT_TRUE(connectAndWait());
  OvQRobotCommander *commander = toolkit->getRobotCommander();
  // The cast gives null for any other kind of commander, so this also checks that a networked
  // toolkit made the networked one.
  ASSERT_NE(dynamic_cast<OvQClientRobotCommander *>(commander), nullptr);
  EXPECT_EQ(commander->customCommands(),
            (QStringList{QStringLiteral("dockNow"), QStringLiteral("wander"),
                         QStringLiteral("sayText")}));
  // Both kinds of command end up in one list of names; whether a parameter is required is what
  // still tells a text command such as "sayText" from a plain one such as "dockNow".
  EXPECT_FALSE(commander->isParamRequired(QStringLiteral("dockNow")));
  EXPECT_TRUE(commander->isParamRequired(QStringLiteral("sayText")));
  EXPECT_EQ(commander->commandDescription(QStringLiteral("wander")),
            QStringLiteral("Lets the robot wander"));
  EXPECT_EQ(commander->commandDescription(QStringLiteral("sayText")),
            QStringLiteral("Says the text given"));
}

TEST_F(ClientToolkitEndToEnd, ListsClaimingMoreThanTheyHoldAreReadAsFarAsTheyGo)
{
  server.offerRobot();
  // Counts far beyond what the packets hold: one whole entry follows each.
  const ScriptedRobotServer::Drawing laser = ScriptedRobotServer::knownDrawings().front();
  WireWriter drawings;
  // The largest signed 32-bit count, followed by a single record. The reader has to stop at the
  // end of the packet; going by the count would mean over two billion drawings.
  drawings.i32(0x7fffffff);
  laser.writeRecord(drawings);
  server.offer("listDrawings");
  server.replyTo("listDrawings", drawings);
  // The drawing's own name is a request too: its points are asked for under it.
  server.offer(laser.name);
  server.offer("listCommands");
  // The largest signed 16-bit count with one command behind it, so "dockNow" is read and the list
  // ends there.
  server.replyTo("listCommands", WireWriter().i16(32767).str("dockNow").str("Sends it home"));
  server.offer("listStringCommands");
  // A count below zero stands for no entries: "sayText" is in the packet, but the commander's list
  // below holds "dockNow" alone.
  server.replyTo("listStringCommands", WireWriter().i16(-1).str("sayText").str("Says it"));

  ASSERT_TRUE(connectAndWait());
  EXPECT_EQ(toolkit->getAuxDataNames(), QStringList{QStringLiteral("laserCurrent")});
  OvQRobotCommander *commander = toolkit->getRobotCommander();
  ASSERT_NE(commander, nullptr);
  EXPECT_EQ(commander->customCommands(), QStringList{QStringLiteral("dockNow")});
  // A list with a wrong count still counts as received; if it stayed pending, initialized() would
  // never come.
  EXPECT_TRUE(toolkit->getPendingDataNames().isEmpty());
}

// --- Live data -------------------------------------------------------------------

TEST_F(ClientToolkitEndToEnd, AValueChangedOnTheServerReachesTheSubjectWithOneNotice)
{
  server.offerRobotProfile();
  ASSERT_TRUE(connectAndWait());
  OvQRobotData *data = toolkit->getRobotData();
  ASSERT_NE(data, nullptr);
  Counter notices;
  QObject::connect(data, SIGNAL(dataChanged()), &notices, SLOT(handle()));
  settleGui();
  // Notices from the first data may still arrive after the connection, so counting starts only
  // once the loop has settled.
  notices.count = 0;

  // Two fields change in one packet, the position by 1000 and the status, and both together may
  // give just one notice.
  RobotUpdate changed = ScriptedRobotServer::knownUpdate();
  changed.x += 1000;
  changed.status = "Driving";
  server.send("update", changed.encode());
  // Waiting for the position is enough: the status travels in the same packet, so it can be
  // checked straight afterwards.
  ASSERT_TRUE(waitGui([data, &changed] {
    int x = 0;
    int y = 0;
    double th = 0;
    data->getPose(&x, &y, &th);
    return x == changed.x;
  }));
  EXPECT_EQ(data->getStatus(), QStringLiteral("Driving"));
  // Whatever else is still on its way is delivered before counting.
  settleGui(200);
  EXPECT_EQ(notices.count, 1);
}

TEST_F(ClientToolkitEndToEnd, APausableSubjectStopsItsRequestWithoutReceiversAndResumes)
{
  server.offerRobotProfile();
  ASSERT_TRUE(connectAndWait());
  OvQRobotAuxPolyData *laser = toolkit->getAuxData(QStringLiteral("laserCurrent"));
  ASSERT_NE(laser, nullptr);
  // Without this the wait for a stop further down could not succeed, and would look like a lost
  // request.
  ASSERT_TRUE(laser->isPausable());
  ASSERT_TRUE(server.waitForRepeating("laserCurrent"));
  // A subject pauses only once it holds data.
  ASSERT_TRUE(waitGui([laser] { return laser->isInitialized(); }));

  // Whatever it did on its own so far (an unobserved subject may rest),
  // with a receiver the drawing is asked for.
  Counter receiver;
  QObject::connect(laser, SIGNAL(dataChanged()), &receiver, SLOT(handle()));
  ASSERT_TRUE(waitGui([this] { return server.isRequesting("laserCurrent"); }));
  // A stop or restart already under way must reach the server before the counts are taken, or it
  // would be mistaken for an effect of the steps below. That is also why the request is checked
  // once more after the counts.
  settleGui(200);
  // The subject may have paused and resumed before, so the checks work from these numbers and not
  // from zero: one more stop after the disconnect, one more repeat after the new connect.
  const size_t stops = server.stopCount("laserCurrent");
  const size_t repeats = server.repeatingCount("laserCurrent");
  ASSERT_TRUE(server.isRequesting("laserCurrent")) << logText(server);

  // This takes away the receiver connected above, and with it the reason to keep the request
  // running.
  QObject::disconnect(laser, SIGNAL(dataChanged()), &receiver, SLOT(handle()));
  ASSERT_TRUE(waitGui([&] { return server.stopCount("laserCurrent") == stops + 1; }))
      << logText(server);
  EXPECT_FALSE(server.isRequesting("laserCurrent"));
  // Pausing sends a stop and nothing else: no repeat may have been added.
  EXPECT_EQ(server.repeatingCount("laserCurrent"), repeats);

  QObject::connect(laser, SIGNAL(dataChanged()), &receiver, SLOT(handle()));
  ASSERT_TRUE(waitGui([&] { return server.repeatingCount("laserCurrent") == repeats + 1; }))
      << logText(server);
  EXPECT_TRUE(server.isRequesting("laserCurrent"));
  // back() is the newest request: resuming has to use the drawing's interval of 200 again.
  EXPECT_EQ(server.repeatingIntervals("laserCurrent").back(), 200);
  EXPECT_EQ(server.stopCount("laserCurrent"), stops + 1) << logText(server);
}

// --- How a connection ends ----------------------------------------------------------

struct LossCase
{
  const char *label;
  bool central;  // the server offers the sub-robot list
  bool orderly;  // the server's shutdown notice, else a connection lost
  // The complete text expected, with the robot's name from makeToolkit() in it.
  const char *message;
};

class ClientToolkitEndToEndLoss : public RobotToolkitTest,
                                  public ::testing::WithParamInterface<LossCase>
{
};

TEST_P(ClientToolkitEndToEndLoss, GivesItsTextAndOneDisconnection)
{
  const LossCase &testCase = GetParam();
  server.offerRobot();
  // The client takes a server that offers "clientList" for a central one, which changes the
  // wording of the message. It has to be offered before connecting.
  if (testCase.central)
    server.offer("clientList");
  ASSERT_NE(makeToolkit(OvQUserInfo(QStringLiteral("operator"), QString()), QStringLiteral("Rover")),
            nullptr);
  ASSERT_TRUE(connectOnly());
  ASSERT_EQ(toolkit->isCentralServer(), testCase.central);

  if (testCase.orderly)
    server.shutdown();
  else
    server.closeClient();
  ASSERT_TRUE(waitGui([this] { return !errorMessages.isEmpty(); }));
  // A second report of the same loss would come within the loop's next
  // passes.
  settleGui(300);
  // Exactly one message, and below exactly one true followed by one false: both lists would grow
  // if the same loss were reported along two paths.
  EXPECT_EQ(errorMessages, QStringList{QString::fromLatin1(testCase.message)});
  EXPECT_EQ(connectionChanges, (std::vector<bool>{true, false}));
  EXPECT_FALSE(toolkit->isConnected());
  // Losing the connection does not take this back: the toolkit is no longer connected but still
  // counts as initialized.
  EXPECT_TRUE(toolkit->isInitialized());
  // The teardown then shuts down and deletes a toolkit whose connection is
  // gone (a central server's own loop thread included).
}

// The two flags give four combinations. "central" decides who is named, the robot or the central
// server, and "orderly" decides between a closed connection and a disconnection after an error.
INSTANTIATE_TEST_SUITE_P(
    Causes, ClientToolkitEndToEndLoss,
    ::testing::Values(
        LossCase{"robotShutdown", false, true, "Connection closed by robot Rover."},
        LossCase{"robotError", false, false, "Robot Rover disconnected after an error."},
        LossCase{"centralShutdown", true, true, "Connection closed by central server Rover."},
        LossCase{"centralError", true, false, "Central server Rover disconnected after an error."}),
    [](const ::testing::TestParamInfo<LossCase> &info) { return std::string(info.param.label); });

TEST_F(ClientToolkitEndToEnd, TheToolkitsOwnShutdownSaysGoodbyeToTheServer)
{
  server.offerRobotProfile();
  ASSERT_TRUE(connectAndWait());
  int aboutToShutdown = 0;
  int complete = 0;
  // Adds 1 only if the signal carries this robot's id, so a signal with a wrong id leaves the
  // count at 0 and fails the test. The toolkit is the context object, so the connection ends when
  // releaseToolkit() deletes it, while the captured counters are still alive.
  QObject::connect(toolkit, &OvQRobotToolkit::aboutToShutdown, toolkit,
                   [&aboutToShutdown](int robotId) { aboutToShutdown += robotId == ROBOT_ID; });
  QObject::connect(toolkit, &OvQRobotToolkit::shutdownComplete, toolkit,
                   [&complete](int robotId) { complete += robotId == ROBOT_ID; });

  unregisterToolkit();
  shutdownToolkit();
  EXPECT_EQ(aboutToShutdown, 1);
  EXPECT_EQ(complete, 1);
  EXPECT_EQ(connectionChanges, (std::vector<bool>{true, false}));
  // The goodbye crosses a socket to the server, so it is waited for; the shutdown may return
  // before the server has read it.
  EXPECT_TRUE(server.waitForCommand(ScriptedServer::CLIENT_DISCONNECT));
  // Once is enough.
  shutdownToolkit();
  EXPECT_EQ(aboutToShutdown, 1);
  EXPECT_EQ(complete, 1);
  // Counted after the second shutdown, which must neither repeat the signals nor send another
  // goodbye.
  EXPECT_EQ(server.countCommand(ScriptedServer::CLIENT_DISCONNECT), 1u);
  // Deleting the toolkit leaves no connection behind.
  releaseToolkit();
  EXPECT_TRUE(server.waitUntil([this] { return server.clientClosed(); }));
}

TEST_F(ClientToolkitEndToEnd, TheGoodbyeGoesWhenTheSharedLoopCannotSendIt)
{
  // A starved machine can keep the shared loop from saying goodbye within the
  // shutdown's wait; here the loop is held for good by stopping it.
  expectConnectedInOwnProcess([this] {
    // Failures are returned as text because googletest assertions made in the child would not
    // reach the parent; there only the exit code counts.
    std::string failures;
    // Comes after the connection is made, which needs the loop. From here on the goodbye has to
    // get out without it.
    OvQClientBaseManager::stopIt();
    unregisterToolkit();
    shutdownToolkit();
    // The number is looked at only once a goodbye has come, so a missing one is not also reported
    // as a wrong count.
    if (!server.waitForCommand(ScriptedServer::CLIENT_DISCONNECT))
      failures += "no goodbye to the server; ";
    else if (server.countCommand(ScriptedServer::CLIENT_DISCONNECT) != 1u)
      failures += "more than one goodbye; ";
    if (!server.waitUntil([this] { return server.clientClosed(); }))
      failures += "connection left open; ";
    // Deleting the toolkit says nothing more.
    releaseToolkit();
    // Counted again because the destructor is a second place from which a goodbye could be sent.
    if (server.countCommand(ScriptedServer::CLIENT_DISCONNECT) != 1u)
      failures += "goodbye repeated on deletion; ";
    return failures;
  });
}

TEST_F(ClientToolkitEndToEnd, TheEnvironmentsShutdownRunsBothHalves)
{
  // Shutting the environment down cannot be undone.
  expectConnectedInOwnProcess([this] {
    std::string failures;
    // The helper has already noted the failed connection, so the empty result here still ends the
    // process with code 1.
    if (toolkit == nullptr)
      return failures;
    int aboutToShutdown = 0;
    int complete = 0;
    QObject::connect(toolkit, &OvQRobotToolkit::aboutToShutdown, toolkit,
                     [&aboutToShutdown](int) { ++aboutToShutdown; });
    QObject::connect(toolkit, &OvQRobotToolkit::shutdownComplete, toolkit,
                     [&complete](int) { ++complete; });
    // Unlike in the tests above, the toolkit is neither unregistered nor shut down by the test:
    // the environment has to reach it and run both its shutdown steps.
    OvQEnv::getIt()->shutdown();
    // Delivers whatever the shutdown has left in the event queue before the signals are counted.
    processPostedEvents();
    if (aboutToShutdown != 1)
      failures += "aboutToShutdown " + std::to_string(aboutToShutdown) + "; ";
    if (complete != 1)
      failures += "shutdownComplete " + std::to_string(complete) + "; ";
    if (!toolkit->isShuttingDown())
      failures += "not shutting down; ";
    // The text gives the number of changes: 1 points to a disconnection that was never signalled,
    // 3 or more to one signalled again.
    if (connectionChanges != std::vector<bool>{true, false})
      failures += "connection changes " + std::to_string(connectionChanges.size()) + "; ";
    if (!server.waitForCommand(ScriptedServer::CLIENT_DISCONNECT))
      failures += "no goodbye to the server; ";
    return failures;
  });
}

// --- Cameras ------------------------------------------------------------------------

TEST_F(ClientToolkitEndToEnd, WithoutACameraListOneDefaultCameraIsMadeFromTheCameraRequests)
{
  // Three camera requests and no "getCameraList". Each turns into one command of the camera named
  // "Camera": "sendVideo" into getVideo, "cameraUpdate" into getCameraDataInt, "camera" into
  // setCameraRelInt.
  server.offerRobot();
  server.offer("sendVideo");
  server.offer("cameraUpdate");
  server.offer("camera");
  ASSERT_TRUE(connectOnly());
  OvQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
  ASSERT_NE(cameras, nullptr);
  ASSERT_EQ(cameras->getCameraNames(), QStringList{QStringLiteral("Camera")});
  EXPECT_EQ(cameras->getCameraType(QStringLiteral("Camera")), QStringLiteral("VCC4"));
  QStringList commands = cameras->getCommands(QStringLiteral("Camera"));
  // Sorted because the order of the commands is not part of the check.
  commands.sort();
  EXPECT_EQ(commands, (QStringList{QStringLiteral("getCameraDataInt"), QStringLiteral("getVideo"),
                                   QStringLiteral("setCameraRelInt")}));
  EXPECT_EQ(cameras->getRequestName(QStringLiteral("Camera"), QStringLiteral("getVideo")),
            QStringLiteral("sendVideo"));
  EXPECT_EQ(cameras->getRequestName(QStringLiteral("Camera"), QStringLiteral("getCameraDataInt")),
            QStringLiteral("cameraUpdate"));
  EXPECT_EQ(cameras->getRequestName(QStringLiteral("Camera"), QStringLiteral("setCameraRelInt")),
            QStringLiteral("camera"));
  // The same collection every time.
  EXPECT_EQ(toolkit->getCameraCollectionData(), cameras);
}

TEST_F(ClientToolkitEndToEnd, WithoutAnyCameraRequestTheCollectionIsEmptyAndInitialized)
{
  server.offerRobot();
  ASSERT_TRUE(connectAndWait());
  OvQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
  ASSERT_NE(cameras, nullptr);
  // An empty collection must still report itself as initialized, since initialized() of the
  // toolkit waits for it even when the robot has no camera.
  EXPECT_TRUE(cameras->isInitialized());
  EXPECT_TRUE(cameras->getCameraNames().isEmpty());
}

TEST_F(ClientToolkitEndToEnd, ACameraIntervalChangeRestartsOnlyTheProducersThatExist)
{
  server.offerRobot();
  server.offer("sendVideo");
  server.offer("cameraUpdate");
  ASSERT_TRUE(connectOnly());
  // The camera's position is asked for from the start, its video only once
  // someone shows it.
  ASSERT_TRUE(waitGui([&] { return server.repeatingCount("cameraUpdate") > 0; }));
  // The position request is already running, so its restart shows as a count above this one.
  const size_t positionRequests = server.repeatingCount("cameraUpdate");

  // The keys are the camera's name followed by "_VideoData" or "_CameraData". The video's interval
  // is set first on purpose of the wait below: once the position restarts, the video's change has
  // been dealt with.
  clientPrefs()->setRequestInterval(QStringLiteral("Camera_VideoData"), 250);
  clientPrefs()->setRequestInterval(QStringLiteral("Camera_CameraData"), 150);
  // The changes are handled in order: whatever the video's change sent went
  // out before the position's restart.
  ASSERT_TRUE(waitGui([&] { return server.repeatingCount("cameraUpdate") > positionRequests; }));
  // Neither a repeating nor a single request: changing the interval of a video nobody has shown
  // must not start it.
  EXPECT_EQ(server.repeatingCount("sendVideo"), 0u) << logText(server);
  EXPECT_EQ(server.onceCount("sendVideo"), 0u) << logText(server);

  // Shown once, the video has a producer, paused while nobody watches; a
  // change restarts it and leaves it paused.
  OvQVideoData *video = toolkit->getVideoData(QStringLiteral("Camera"));
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(video->isPaused());
  // The stop shows that the pause has reached the server. Taking the count earlier could mix the
  // first request with the restart caused by the new interval.
  ASSERT_TRUE(waitGui([&] { return server.stopCount("sendVideo") > 0; }));
  const size_t videoRequests = server.repeatingCount("sendVideo");
  clientPrefs()->setRequestInterval(QStringLiteral("Camera_VideoData"), 400);
  // The restart sends a new repeating request even though the video is paused, so a higher count
  // alone does not mean that it runs; the check after it makes sure that it is still paused.
  ASSERT_TRUE(waitGui([&] { return server.repeatingCount("sendVideo") > videoRequests; }));
  EXPECT_TRUE(video->isPaused());
}

// --- Asked for before the connection is complete ------------------------------------

TEST_F(ClientToolkitEndToEnd, WhatIsAskedForWhileConnectingIsBuiltFromTheServersList)
{
  // Between init() and the connect event the preferences dialog and the
  // map's handlers ask for the commander, the log preferences switch its
  // tracing on, camera widgets ask for the cameras, and another robot may
  // store a camera's interval.
  OvQLogUserPrefs *logPrefs = OvQEnv::getIt()->getLogUserPrefs();
  ASSERT_NE(logPrefs, nullptr);
  // The log preferences belong to the shared environment and outlive each toolkit, so the old
  // value is put back at the end of every round.
  const bool wasTracing = logPrefs->isTraceCommands();
  struct Case
  {
    const char *who;
    // Called between init() and the connect event, when the server's list of requests has not been
    // handled yet.
    std::function<void(OvQClientRobotToolkit &)> ask;
  };
  const std::vector<Case> cases = {
      {"the commander", [](OvQClientRobotToolkit &robot) { robot.getRobotCommander(); }},
      {"command tracing",
       [logPrefs](OvQClientRobotToolkit &robot) {
         // The handler is called directly below, so the toolkit reacts at this moment and not
         // whenever a notice would arrive.
         logPrefs->setTraceCommands(true);
         robot.handleLogPrefsChanged();
       }},
      {"the cameras", [](OvQClientRobotToolkit &robot) { robot.getCameraCollectionData(); }},
      {"a camera's interval",
       [](OvQClientRobotToolkit &robot) {
         // Names a camera that does not exist yet. Handling it must not leave an empty camera
         // collection behind for good.
         robot.handleDataRequestIntervalChanged(QStringLiteral("Camera_VideoData"), 250);
       }},
  };
  // Offered once for all rounds; each round connects a new toolkit to the same server.
  server.offerRobot();
  server.offer("gotoPose");
  server.offer("sendVideo");
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.who);
    ASSERT_NE(initToolkit(), nullptr);
    // Only the event loop delivers the connect event: it has not come yet.
    testCase.ask(*toolkit);
    ASSERT_TRUE(waitConnected());
    processPostedEvents();

    OvQRobotCommander *commander = toolkit->getRobotCommander();
    ASSERT_NE(commander, nullptr);
    // Depends on "gotoPose" being offered. A commander built from the still empty list and then
    // kept would say false here; in the same way the cameras would come out empty instead of
    // holding the default one made from "sendVideo".
    EXPECT_TRUE(commander->isCommandAvailable(OvQRobotCommands::GO_TO_POINT));
    OvQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
    ASSERT_NE(cameras, nullptr);
    EXPECT_EQ(cameras->getCameraNames(), QStringList{QStringLiteral("Camera")});
    logPrefs->setTraceCommands(wasTracing);
    // Each round needs a toolkit that has not connected before, so this one is deleted before the
    // next init().
    releaseToolkit();
  }
}

} // namespace

#include "OvQClientRobotToolkitEndToEndTest.moc"
