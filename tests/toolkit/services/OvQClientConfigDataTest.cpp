/*
 * Runs the client's copy of a robot's configuration against a loopback server: the copy the server
 * has, the copy the user edits and the copy of the defaults. The first fixture builds server,
 * client and data by hand, so a test can hold, refuse or change what the server answers; the last
 * one goes through a whole toolkit. The client works on its own loop thread, while results come as
 * signals on the test's thread and are seen only when Qt events run. Tests therefore act, run
 * events until a condition holds, and then compare the copies, the signals counted by the spies
 * and the requests the server counted. Copies are read under the data's lock where the client
 * thread may be changing them.
 */
#include "OvQClientConfigData.h"
#include "OvQDownloadStatusData.h"
#include "OvQEmitSignalEvent.h"

#include "OvClientBase.h"
#include "OvClientHandlerConfig.h"
#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvConfigSection.h"

#include "ConfigServingRobotServer.h"
#include "LoopbackClientRun.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "RobotToolkitTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
typedef ConfigServingRobotServer::Section Section;

// The upper limit of a wait, not a delay: a wait ends as soon as its condition holds, so a passing
// test rarely comes near it.
constexpr int WAIT_MS = 15000;

/// The robot's configuration in most tests: an ordinary section, the map
/// file, and a section that only the central server edits.
std::vector<Section> robotSections()
{
  // Each parameter gives its current value first and its default second: Port starts as 7272 in
  // the server and user copies and as 7000 in the default copy. The two always differ here, so a
  // test can tell which copy a value came from.
  return {
      {"Main", "", {ConfigServingRobotServer::intParam("Port", 7272, 7000), ConfigServingRobotServer::stringParam("Name", "robo", "factory")}},
      {"Files", "", {ConfigServingRobotServer::stringParam("Map", "a.map", "default.map")}},
      {"Central", "CENTRAL_SECTION", {ConfigServingRobotServer::intParam("Fleet", 3, 1)}},
  };
}

OvConfigArg *paramOf(OvConfig *config, const char *section, const char *param)
{
  // Any missing link, be it the copy, the section or the parameter, gives null. The result points
  // into the copy, so it is to be used under the same lock as the lookup.
  if (config == nullptr)
    return nullptr;
  OvConfigSection *found = config->findSection(section);
  return found != nullptr ? found->findParam(param) : nullptr;
}

int intOf(OvConfig *config, const char *section, const char *param)
{
  // A missing parameter gives a number that no test uses, so the comparison fails with a readable
  // value where a null pointer would crash.
  OvConfigArg *arg = paramOf(config, section, param);
  return arg != nullptr ? arg->getInt() : -99999;
}

std::string textOf(OvConfig *config, const char *section, const char *param)
{
  // The text is returned as a string of its own and stays valid after the lock is released. A
  // missing parameter and a parameter without text both give the same marker.
  OvConfigArg *arg = paramOf(config, section, param);
  return (arg != nullptr && arg->getString() != nullptr) ? arg->getString() : "<none>";
}

/// A robot server on loopback that serves a configuration, a client with
/// its own loop thread, and the configuration data made on that client,
/// with spies on its signals.
class ClientConfigDataTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 73;

  void TearDown() override
  {
    // The client's loop thread ends before the server goes, and both are down before the data is
    // destroyed, so no packet can reach a handler that is being deleted.
    clientRun.stop();
    server.stop();
    // The handler keeps its packet handlers with the client: the data goes
    // once the connection is down.
    data.reset();
  }

  /// Connects and makes the data; startInit() is the test's.
  void connect(const std::vector<Section> &sections = robotSections(), bool withDefaults = true,
               bool withNotices = true)
  {
    // Everything the server offers is set before it starts, and the data is made only on a
    // connected client: which actions the data has depends on these requests. Without defaults,
    // for instance, action 1 stays unavailable.
    server.serveConfig(sections, withDefaults, withNotices);
    server.offer("marker");
    // A failed ASSERT leaves only this function, not the test that called it. Callers therefore
    // wrap the call in ASSERT_NO_FATAL_FAILURE; otherwise they would go on with data that is still
    // null.
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(clientRun.start(server.port()));
    data = std::make_unique<OvQClientConfigData>(ROBOT_ID, &client);
    // A spy records only from the moment it is made. All are attached before startInit(), so the
    // signals of the first download are counted too.
    changedSpy = std::make_unique<QSignalSpy>(data.get(), &OvQConfigData::configChanged);
    saveSuccessSpy = std::make_unique<QSignalSpy>(data.get(), &OvQConfigData::saveSuccess);
    saveFailureSpy = std::make_unique<QSignalSpy>(data.get(), &OvQConfigData::saveFailure);
    aboutToSaveSpy = std::make_unique<QSignalSpy>(data.get(), &OvQConfigData::aboutToSave);
    resetSpy = std::make_unique<QSignalSpy>(data.get(), &OvQConfigData::resetToDefaultComplete);
    aboutToResetSpy = std::make_unique<QSignalSpy>(data.get(), &OvQConfigData::aboutToResetToDefault);
    saveFileSpy = std::make_unique<QSignalSpy>(data.get(), &OvQConfigData::saveToFileComplete);
    loadFileSpy = std::make_unique<QSignalSpy>(data.get(), &OvQConfigData::loadFromFileComplete);
  }

  /// Connects, starts and waits until the data is initialized.
  void connectAndInit(const std::vector<Section> &sections = robotSections(), bool withDefaults = true,
                      bool withNotices = true)
  {
    ASSERT_NO_FATAL_FAILURE(connect(sections, withDefaults, withNotices));
    data->startInit();
    // Runs events while waiting, because the data's signals are delivered on this thread.
    ASSERT_TRUE(processEventsUntil([&] { return data->isInitialized(); }, WAIT_MS));
    // Let the change notices of the first download go out.
    ASSERT_TRUE(processEventsUntil(
        [&] { return !data->isConfigModified(OvQConfigData::USER_CONFIG) &&
                     !data->isConfigModified(OvQConfigData::SERVER_CONFIG); },
        WAIT_MS));
  }

  // The pointers are asked for at each use and not kept. A copy can be null: before the first
  // download, or for the defaults when the server offers none.
  OvConfig *serverCopy() { return data->getConfig(OvQConfigData::SERVER_CONFIG); }
  OvConfig *userCopy() { return data->getConfig(OvQConfigData::USER_CONFIG); }
  OvConfig *defaultCopy() { return data->getConfig(OvQConfigData::DEFAULT_CONFIG); }

  /// Changes a value of the user copy as the editor does.
  void editUser(const char *section, const char *param, int value)
  {
    data->lock("test");
    ASSERT_NE(paramOf(userCopy(), section, param), nullptr);
    paramOf(userCopy(), section, param)->setInt(value);
    data->unlock("test");
  }

  /// Reads an int of a copy under the data's lock.
  int lockedInt(OvConfig *config, const char *section, const char *param)
  {
    // The value is copied out before the lock is released, so the result does not change when the
    // client thread stores a new download.
    data->lock("test");
    const int value = intOf(config, section, param);
    data->unlock("test");
    return value;
  }

  static bool waitSpy(QSignalSpy &spy, int count = 1)
  {
    // The count is the total since the spy was made or cleared, not the number of further signals.
    // A test that waits for a second result passes 2, and a signal that has already come ends the
    // wait at once.
    return processEventsUntil([&] { return spy.count() >= count; }, WAIT_MS);
  }

  ConfigServingRobotServer server;
  OvClientBase client;
  // Holds a reference to the client, so it is declared after it: members are destroyed in reverse
  // order and the run goes first.
  LoopbackClientRun clientRun{client};
  std::unique_ptr<OvQClientConfigData> data;
  std::unique_ptr<QSignalSpy> changedSpy, saveSuccessSpy, saveFailureSpy, aboutToSaveSpy, resetSpy, aboutToResetSpy,
      saveFileSpy, loadFileSpy;
};

std::vector<int> changedTypes(const QSignalSpy &spy)
{
  // Takes the first argument of every configChanged in the order of emission, so a test can check
  // order and number in one comparison.
  std::vector<int> types;
  for (const QList<QVariant> &arguments : spy)
    types.push_back(arguments.at(0).toInt());
  return types;
}

TEST_F(ClientConfigDataTest, FirstDownloadMakesTheThreeCopiesAndInitializes)
{
  // connect() without the start lets the test attach its spy on initialized and look at the state
  // before startInit().
  ASSERT_NO_FATAL_FAILURE(connect());
  QSignalSpy initSpy(data.get(), &OvQDataSubject::initialized);
  // The actions appear with startInit() itself, before any reply has come, which is why they are
  // checked right after the call without running events.
  EXPECT_FALSE(data->isActionAvailable(0));
  data->startInit();
  EXPECT_TRUE(data->isActionAvailable(0));
  EXPECT_TRUE(data->isActionAvailable(1));
  ASSERT_TRUE(waitSpy(initSpy));
  EXPECT_EQ(initSpy.count(), 1);

  // The server copy is the handler's own; the others are copies of it.
  ASSERT_NE(serverCopy(), nullptr);
  // The same pointer, not merely equal content: the handler's object is handed out, so reading it
  // needs the data's lock.
  EXPECT_EQ(serverCopy(), data->getClientHandler()->getConfig());
  ASSERT_NE(userCopy(), nullptr);
  ASSERT_NE(defaultCopy(), nullptr);
  EXPECT_NE(userCopy(), serverCopy());
  EXPECT_STREQ(userCopy()->getConfigName(), "TV-User");
  EXPECT_STREQ(defaultCopy()->getConfigName(), "TV-Default");
  EXPECT_EQ(lockedInt(userCopy(), "Main", "Port"), 7272);
  // The default copy holds 7000 where the server copy holds 7272, so it was filled from the
  // defaults reply. The centrally edited section has its default there as well, 1 against 3.
  EXPECT_EQ(lockedInt(defaultCopy(), "Main", "Port"), 7000);
  EXPECT_EQ(lockedInt(defaultCopy(), "Central", "Fleet"), 1);
  EXPECT_FALSE(data->isEmpty());
  OvConfigArg *mapParam = data->findMapParam(OvQConfigData::USER_CONFIG);
  ASSERT_NE(mapParam, nullptr);
  EXPECT_STREQ(mapParam->getString(), "a.map");

  // One change notice for each of the two copies that changed.
  ASSERT_TRUE(processEventsUntil([&] { return changedSpy->count() >= 2; }, WAIT_MS));
  // The condition never holds, so this runs events for the full 200 ms. A surplus third notice
  // would arrive in that time and fail the exact comparison below.
  processEventsUntil([] { return false; }, 200);
  // The server copy is announced before the user copy made from it; the first default copy brings
  // no notice of its own.
  EXPECT_EQ(changedTypes(*changedSpy), (std::vector<int>{OvQConfigData::SERVER_CONFIG, OvQConfigData::USER_CONFIG}));
  EXPECT_FALSE(data->isConfigModified(OvQConfigData::SERVER_CONFIG));
  EXPECT_FALSE(data->isConfigModified(OvQConfigData::USER_CONFIG));

  // The notices are asked for whenever they change; one download each.
  EXPECT_EQ(server.repeatingIntervals("configUpdated"), std::vector<int>{-1});
  EXPECT_EQ(server.repeatingIntervals("configDefaultsUpdated"), std::vector<int>{-1});
  // The subscription to the notices does not itself cause a second download.
  EXPECT_EQ(server.configRequestCount(), 1u);
  EXPECT_EQ(server.defaultsRequests(), std::vector<std::string>{""});
}

TEST_F(ClientConfigDataTest, WithoutDefaultsTheDataInitializesAfterTheFirstDownloadAndRefusesResets)
{
  // With no defaults to wait for, the configuration reply alone completes the initialization;
  // waiting for both would never end here.
  ASSERT_NO_FATAL_FAILURE(connectAndInit(robotSections(), false, false));
  EXPECT_FALSE(data->isActionAvailable(1));
  EXPECT_EQ(defaultCopy(), nullptr);
  EXPECT_TRUE(server.defaultsRequests().empty());

  // A reset the handler refuses fails, and says so.
  EXPECT_FALSE(data->resetToDefault(QString()));
  ASSERT_TRUE(waitSpy(*resetSpy));
  // Even a refused reset announces itself first and then reports completion with false and a
  // reason, so a listener that shows progress on the first signal also gets the one that ends it.
  EXPECT_EQ(aboutToResetSpy->count(), 1);
  EXPECT_FALSE(resetSpy->at(0).at(0).toBool());
  EXPECT_EQ(resetSpy->at(0).at(1).toString(),
            QString::fromLatin1(OvQClientConfigData::RESET_REFUSED_UNAVAILABLE_TEXT));
}

TEST_F(ClientConfigDataTest, SaveChangesTheServerCopyOnlyOnceTheServerAccepted)
{
  ASSERT_NO_FATAL_FAILURE(connectAndInit());
  editUser("Main", "Port", 8100);

  // Refused: the server copy keeps what the server has.
  server.refuseSaves("Port must be below 8000");
  // True means that the save was sent, not that the server took it. The outcome comes later as
  // saveSuccess or saveFailure.
  ASSERT_TRUE(data->save());
  // No events have run since the call, so aboutToSave is emitted from within save() itself.
  EXPECT_EQ(aboutToSaveSpy->count(), 1);
  EXPECT_TRUE(data->isSaveInProgress());
  // The edit of 8100 is still only a request. Writing it here before the answer would show a value
  // that the server may refuse.
  EXPECT_EQ(lockedInt(serverCopy(), "Main", "Port"), 7272);
  ASSERT_TRUE(waitSpy(*saveFailureSpy));
  // The server sends one text. Its first word is taken as the parameter's name and the whole text,
  // name included, as the explanation.
  EXPECT_EQ(saveFailureSpy->at(0).at(0).toString(), QStringLiteral("Port"));
  EXPECT_EQ(saveFailureSpy->at(0).at(1).toString(), QStringLiteral("Port must be below 8000"));
  EXPECT_FALSE(data->isSaveInProgress());
  EXPECT_EQ(lockedInt(serverCopy(), "Main", "Port"), 7272);
  // A refusal leaves the user's 8100 in place to be corrected, while the server copy and the
  // server both stay at 7272.
  EXPECT_EQ(lockedInt(userCopy(), "Main", "Port"), 8100);
  EXPECT_EQ(server.value("Main", "Port"), "7272");

  // Accepted: now the server copy holds the edit.
  server.refuseSaves("");
  editUser("Main", "Port", 7900);
  ASSERT_TRUE(data->save());
  ASSERT_TRUE(waitSpy(*saveSuccessSpy));
  EXPECT_EQ(saveSuccessSpy->count(), 1);
  // Still the one failure from the refused save: the accepted save adds a success and nothing
  // else.
  EXPECT_EQ(saveFailureSpy->count(), 1);
  EXPECT_FALSE(data->isSaveInProgress());
  EXPECT_EQ(server.value("Main", "Port"), "7900");
  EXPECT_EQ(lockedInt(serverCopy(), "Main", "Port"), 7900);
}

TEST_F(ClientConfigDataTest, EditsMadeWhileASaveIsUnansweredStayOutOfTheServerCopy)
{
  ASSERT_NO_FATAL_FAILURE(connectAndInit());
  editUser("Main", "Port", 7500);
  ASSERT_TRUE(data->save());
  // Edited again before the answer: only what was sent reaches the server
  // copy.
  editUser("Main", "Port", 7600);
  ASSERT_TRUE(waitSpy(*saveSuccessSpy));
  // 7500 was in the request and 7600 was typed after it. Taking the whole user copy over when the
  // answer comes would put 7600 here, a value the server never received.
  EXPECT_EQ(lockedInt(serverCopy(), "Main", "Port"), 7500);
  EXPECT_EQ(lockedInt(userCopy(), "Main", "Port"), 7600);
}

TEST(ClientConfigDataSplitTest, SaveFailureTextsSplitIntoParameterAndExplanation)
{
  struct Case
  {
    QString text;
    QString paramName;
    QString extraInfo;
  };
  // The exact text "Error Processing" names no parameter and gives two null strings. In any other
  // text the part before the first space is the name, and the explanation is the whole text if
  // something follows that space, else null: "Port " gives "Port" and null. One more word after
  // "Error Processing" makes it an ordinary text again.
  const std::vector<Case> cases = {
      {QStringLiteral("Error Processing"), QString(), QString()},
      {QStringLiteral("Port value too large"), QStringLiteral("Port"), QStringLiteral("Port value too large")},
      {QStringLiteral("Port"), QStringLiteral("Port"), QString()},
      {QStringLiteral("Port "), QStringLiteral("Port"), QString()},
      {QStringLiteral("Error Processing more"), QStringLiteral("Error"), QStringLiteral("Error Processing more")},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text.toStdString());
    // Both results start with a text that no case expects, so a split that leaves one of them
    // unset is caught.
    QString paramName = QStringLiteral("x");
    QString extraInfo = QStringLiteral("x");
    OvQClientConfigData::splitSaveFailure(c.text, &paramName, &extraInfo);
    EXPECT_EQ(paramName, c.paramName);
    // QString compares a null string equal to an empty one, so being null is checked separately.
    EXPECT_EQ(paramName.isNull(), c.paramName.isNull());
    EXPECT_EQ(extraInfo, c.extraInfo);
    EXPECT_EQ(extraInfo.isNull(), c.extraInfo.isNull());
  }
}

TEST_F(ClientConfigDataTest, ErrorProcessingFromTheServerGivesTwoNullTexts)
{
  ASSERT_NO_FATAL_FAILURE(connectAndInit());
  // The special text of the split table, now along the whole way from the server's refusal to the
  // signal.
  server.refuseSaves("Error Processing");
  ASSERT_TRUE(data->save());
  ASSERT_TRUE(waitSpy(*saveFailureSpy));
  EXPECT_TRUE(saveFailureSpy->at(0).at(0).toString().isNull());
  EXPECT_TRUE(saveFailureSpy->at(0).at(1).toString().isNull());
}

TEST_F(ClientConfigDataTest, NewServerCopiesSkipTheUserCopyWhileEditingUntilResetToCurrent)
{
  ASSERT_NO_FATAL_FAILURE(connectAndInit());
  QtMessageCapture capture;
  data->setEditInProgress(true);
  editUser("Main", "Port", 7301);

  // Changes only what the server holds; the client learns of it through the notice that follows.
  server.setValue("Main", "Port", "7400");
  server.notifyConfigUpdated();
  // The first download and the one the notice asked for. Editing does not stop the download, only
  // the step from the server copy to the user copy.
  ASSERT_TRUE(processEventsUntil([&] { return server.configRequestCount() == 2; }, WAIT_MS));
  ASSERT_TRUE(processEventsUntil([&] { return lockedInt(serverCopy(), "Main", "Port") == 7400; }, WAIT_MS));
  // The server copy is already new here; the extra 200 ms give a wrong overwrite of the user copy
  // time to show.
  processEventsUntil([] { return false; }, 200);
  EXPECT_EQ(lockedInt(userCopy(), "Main", "Port"), 7301);

  // Reset to current takes the next download even while editing.
  server.setValue("Main", "Port", "7450");
  // No notice was sent for 7450: the call itself asks for a download and lets that one replace the
  // user copy, so the edit of 7301 is given up.
  ASSERT_TRUE(data->resetToCurrent());
  ASSERT_TRUE(processEventsUntil([&] { return lockedInt(userCopy(), "Main", "Port") == 7450; }, WAIT_MS));
  // One download at the start, one for the notice and one for the reset.
  EXPECT_EQ(server.configRequestCount(), 3u);

  // Without an edit a new server copy flows into the user copy.
  data->setEditInProgress(false);
  server.setValue("Main", "Port", "7460");
  server.notifyConfigUpdated();
  ASSERT_TRUE(processEventsUntil([&] { return lockedInt(userCopy(), "Main", "Port") == 7460; }, WAIT_MS));
}

TEST_F(ClientConfigDataTest, ResetToCurrentDuringAnUnansweredSaveUsesTheServerCopyAtOnce)
{
  ASSERT_NO_FATAL_FAILURE(connectAndInit());
  editUser("Main", "Port", 7999);
  server.refuseSaves("Port refused");
  QtMessageCapture capture;
  ASSERT_TRUE(data->save());
  // The answer is counted on the GUI thread: the save is unanswered until
  // the events run.
  ASSERT_TRUE(data->isSaveInProgress());
  // No new download is asked for while the save is open. The user copy is filled from the server
  // copy before the call returns, so 7999 becomes 7272 at once.
  ASSERT_TRUE(data->resetToCurrent());
  EXPECT_TRUE(capture.contains(QStringLiteral("OvQClientConfigData::resetToCurrent() config is currently being "
                                              "saved, using cached copy")));
  EXPECT_EQ(lockedInt(userCopy(), "Main", "Port"), 7272);
  ASSERT_TRUE(waitSpy(*saveFailureSpy));
  processEventsUntil([] { return false; }, 200);
  // Neither the reset nor the refusal that came after it caused a download.
  EXPECT_EQ(server.configRequestCount(), 1u);
  // The late answer to the save does not bring the discarded 7999 back.
  EXPECT_EQ(lockedInt(userCopy(), "Main", "Port"), 7272);
}

TEST_F(ClientConfigDataTest, AConfigUpdatedNoticeDuringTheFirstDownloadIsHandledOnce)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  // Keeps the first download open, so that the notices are certain to arrive in the middle of it.
  server.holdConfigReplies();
  QtMessageCapture capture;
  data->startInit();
  ASSERT_TRUE(processEventsUntil([&] { return server.configRequestCount() == 1; }, WAIT_MS));
  // A notice reaches the client only once it has subscribed, so the test waits for the
  // subscription before sending any.
  ASSERT_TRUE(processEventsUntil([&] { return server.isRequesting("configUpdated"); }, WAIT_MS));
  server.setValue("Main", "Port", "7001");
  server.notifyConfigUpdated();
  server.notifyConfigUpdated();
  // The log line shows that both notices were handled while the reply was held. Without this wait,
  // a request count of 1 could just mean that they had not arrived yet.
  ASSERT_TRUE(processEventsUntil(
      [&] { return capture.count(QStringLiteral("OvQClientConfigData::handleConfigUpdatePacket()")) == 2; },
      WAIT_MS));
  // A notice during a download is remembered and does not start another one beside it.
  EXPECT_EQ(server.configRequestCount(), 1u);

  server.releaseConfigReplies();
  ASSERT_TRUE(processEventsUntil([&] { return data->isInitialized(); }, WAIT_MS));
  // The remembered notice asks once more, and that download brings the
  // new value.
  ASSERT_TRUE(processEventsUntil([&] { return lockedInt(userCopy(), "Main", "Port") == 7001; }, WAIT_MS));
  processEventsUntil([] { return false; }, 300);
  // One download from the start and one for both notices together; the pause before gives a third
  // request time to appear.
  EXPECT_EQ(server.configRequestCount(), 2u);
}

TEST_F(ClientConfigDataTest, ResettingASectionKeepsTheUsersEditsElsewhereAndTheServerCopyUntouched)
{
  ASSERT_NO_FATAL_FAILURE(connectAndInit());
  // Two edits in two sections: the reset below must drop the first, 7777, and keep the second, 5.
  editUser("Main", "Port", 7777);
  editUser("Central", "Fleet", 5);

  ASSERT_TRUE(data->resetToDefault(QStringLiteral("Main")));
  ASSERT_TRUE(waitSpy(*resetSpy));
  EXPECT_TRUE(resetSpy->at(0).at(0).toBool());
  // A successful reset carries a null text; a reason comes only with a failure.
  EXPECT_TRUE(resetSpy->at(0).at(1).toString().isNull());
  EXPECT_EQ(aboutToResetSpy->count(), 1);
  EXPECT_EQ(server.defaultsRequests().back(), "Main");
  EXPECT_EQ(lockedInt(userCopy(), "Main", "Port"), 7000);
  // textOf() takes no lock of its own, unlike lockedInt().
  data->lock("test");
  EXPECT_EQ(textOf(userCopy(), "Main", "Name"), "factory");
  data->unlock("test");
  EXPECT_EQ(lockedInt(userCopy(), "Central", "Fleet"), 5);
  // The edit of the other section never went into the server copy.
  EXPECT_EQ(lockedInt(serverCopy(), "Central", "Fleet"), 3);

  // The whole configuration.
  ASSERT_TRUE(data->resetToDefault(QString()));
  ASSERT_TRUE(waitSpy(*resetSpy, 2));
  EXPECT_TRUE(resetSpy->at(1).at(0).toBool());
  EXPECT_EQ(server.defaultsRequests().back(), "");
  // A reset without a section reaches the centrally edited section too: its edit of 5 gives way to
  // the default of 1.
  EXPECT_EQ(lockedInt(userCopy(), "Central", "Fleet"), 1);
  EXPECT_EQ(lockedInt(userCopy(), "Main", "Port"), 7000);
}

TEST_F(ClientConfigDataTest, RefusedResetsReturnFalseAndReportWhy)
{
  ASSERT_NO_FATAL_FAILURE(connectAndInit());
  // An edit that each refused reset below must leave in the user copy and out of the server copy.
  editUser("Central", "Fleet", 5);

  // No such section.
  EXPECT_FALSE(data->resetToDefault(QStringLiteral("Nowhere")));
  ASSERT_TRUE(waitSpy(*resetSpy));
  EXPECT_FALSE(resetSpy->at(0).at(0).toBool());
  EXPECT_EQ(resetSpy->at(0).at(1).toString(),
            QString::fromLatin1(OvQClientConfigData::RESET_REFUSED_NO_SECTION_TEXT));
  // The refusal comes before anything is changed: the edit of 5 has not leaked into the server
  // copy.
  EXPECT_EQ(lockedInt(serverCopy(), "Central", "Fleet"), 3);

  // Defaults already on their way.
  server.holdDefaultsReplies(true);
  // Accepted, but with its reply held it stays open, which is the state in which the next reset is
  // refused.
  ASSERT_TRUE(data->resetToDefault(QString()));
  EXPECT_FALSE(data->resetToDefault(QStringLiteral("Main")));
  // The second completion belongs to the refused reset, although it was asked for after the
  // accepted one, whose reply is still held.
  ASSERT_TRUE(waitSpy(*resetSpy, 2));
  EXPECT_FALSE(resetSpy->at(1).at(0).toBool());
  EXPECT_EQ(resetSpy->at(1).at(1).toString(),
            QString::fromLatin1(OvQClientConfigData::RESET_REFUSED_IN_PROGRESS_TEXT));
  // Three attempts, the unknown section, the accepted reset and the refused one, each announced
  // once.
  EXPECT_EQ(aboutToResetSpy->count(), 3);
  processEventsUntil([] { return false; }, 200);
  // The accepted reset has not completed, since no defaults came, and for the same reason the user
  // copy still holds 5.
  EXPECT_EQ(resetSpy->count(), 2);
  EXPECT_EQ(lockedInt(userCopy(), "Central", "Fleet"), 5);
}

TEST_F(ClientConfigDataTest, ADefaultsNoticeRefreshesTheDefaultCopy)
{
  ASSERT_NO_FATAL_FAILURE(connectAndInit());
  // Drops the notices of the first download, so that only what the defaults notice causes is
  // counted.
  changedSpy->clear();
  // The robot's defaults change: the notice fetches a new copy.
  server.notifyDefaultsUpdated();
  // The first request was made during initialization; the second answers the notice.
  ASSERT_TRUE(processEventsUntil([&] { return server.defaultsRequests().size() == 2; }, WAIT_MS));
  ASSERT_TRUE(processEventsUntil(
      [&] {
        // Looks through all the notices, so it does not matter whether another copy is announced
        // before the default one.
        for (int type : changedTypes(*changedSpy))
          if (type == OvQConfigData::DEFAULT_CONFIG)
            return true;
        return false;
      },
      WAIT_MS));
  EXPECT_EQ(lockedInt(defaultCopy(), "Main", "Port"), 7000);
  // A default copy is no reset.
  EXPECT_EQ(resetSpy->count(), 0);
}

TEST_F(ClientConfigDataTest, SectionEditabilityFollowsTheCentralAndSeparateFlags)
{
  // The central flag alone locks a section for this client. Either of the two separate flags
  // beside it opens the section again, and a section without flags is open.
  const std::vector<Section> sections = {
      {"Plain", "", {ConfigServingRobotServer::intParam("A", 1, 1)}},
      {"CentralOnly", "CENTRAL_SECTION", {ConfigServingRobotServer::intParam("A", 1, 1)}},
      {"Separate", "CENTRAL_SECTION|SEPARATE_SECTION", {ConfigServingRobotServer::intParam("A", 1, 1)}},
      {"Forced", "CENTRAL_SECTION|FORCED_SEPARATE_SECTION", {ConfigServingRobotServer::intParam("A", 1, 1)}},
  };
  ASSERT_NO_FATAL_FAILURE(connectAndInit(sections));
  struct Case
  {
    const char *name;
    bool isEditable;
  };
  // Two names are written in another case than the server's: "SEPARATE" still finds "Separate", so
  // the lookup ignores case.
  for (const Case &c : std::vector<Case>{{"Plain", true}, {"centralonly", false}, {"SEPARATE", true}, {"Forced", true}})
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(data->isSectionEditable(QString::fromLatin1(c.name)), c.isEditable);
  }
  QtMessageCapture capture;
  // An unknown name counts as not editable. The assertion is only logged, and the program runs on.
  EXPECT_FALSE(data->isSectionEditable(QStringLiteral("Missing")));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"section != NULL\"")));
  // Without a name the question is about the configuration as a whole, which is editable although
  // one of its sections is not.
  EXPECT_TRUE(data->isSectionEditable());
}

TEST_F(ClientConfigDataTest, FileRequestsAreQueuedOneResultEachAndWholeLoadsSkipCentralSections)
{
  ASSERT_NO_FATAL_FAILURE(connectAndInit());
  TempDir dir("tolvane-config");
  ASSERT_TRUE(dir.ok());
  const QString first = QString::fromStdString(dir.file("first.cfg"));
  const QString second = QString::fromStdString(dir.file("second.cfg"));

  editUser("Main", "Port", 7101);
  editUser("Central", "Fleet", 8);
  // Local to this test, because the fixture has no spy for this signal.
  QSignalSpy aboutToSaveFileSpy(data.get(), &OvQConfigData::aboutToSaveToFile);
  // Back to back, while the first may still run: none is lost.
  ASSERT_TRUE(data->saveToFile(first));
  ASSERT_TRUE(data->saveToFile(second));
  ASSERT_TRUE(waitSpy(*saveFileSpy, 2));
  EXPECT_EQ(aboutToSaveFileSpy.count(), 2);
  for (const QList<QVariant> &result : *saveFileSpy)
    EXPECT_TRUE(result.at(0).toBool());
  EXPECT_TRUE(std::ifstream(first.toStdString()).good());
  EXPECT_TRUE(std::ifstream(second.toStdString()).good());

  // Loading the whole file back leaves the section that only the central
  // server edits alone, and says so.
  editUser("Main", "Port", 7000);
  // Both values now differ from the file's 7101 and 8, so the checks after loading show which
  // section was read and which was left alone.
  editUser("Central", "Fleet", 2);
  changedSpy->clear();
  ASSERT_TRUE(data->loadFromFile(first));
  ASSERT_TRUE(waitSpy(*loadFileSpy));
  // A partial load counts as a failure even though Main was read: the caller has to look at the
  // text to learn what was skipped.
  EXPECT_FALSE(loadFileSpy->at(0).at(0).toBool());
  EXPECT_EQ(loadFileSpy->at(0).at(1).toString(),
            QStringLiteral("Sections not loaded because they are not editable: Central"));
  EXPECT_EQ(lockedInt(userCopy(), "Main", "Port"), 7101);
  EXPECT_EQ(lockedInt(userCopy(), "Central", "Fleet"), 2);
  ASSERT_TRUE(processEventsUntil([&] { return changedSpy->count() >= 1; }, WAIT_MS));
  // Loading a file changes the user copy only; the server gets the values when they are saved.
  EXPECT_EQ(changedSpy->at(0).at(0).toInt(), static_cast<int>(OvQConfigData::USER_CONFIG));

  // A missing file fails and says so; an empty name is refused at once.
  ASSERT_TRUE(data->loadFromFile(QString::fromStdString(dir.file("missing.cfg"))));
  // The earlier load was the first result, so this waits for the second.
  ASSERT_TRUE(waitSpy(*loadFileSpy, 2));
  EXPECT_FALSE(loadFileSpy->at(1).at(0).toBool());
  QtMessageCapture capture;
  // Refused within the call, so there is no completion signal to wait for.
  EXPECT_FALSE(data->saveToFile(QString()));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"!OvQ::isStringEmpty(fileName)\"")));
}

TEST_F(ClientConfigDataTest, ASectionNamedWithAnAccentIsOneSectionForEditingFilesAndDefaults)
{
  // The server sends the name as UTF-8; the interface shows it as Unicode.
  const char *const cameraText = "Cam\xc3\xa9ra";
  const QString camera = QString::fromUtf8(cameraText);
  // Checks the test's own premise: the two UTF-8 bytes c3 a9 are the one character U+00E9, so the
  // byte string and the interface's string are the same name.
  ASSERT_EQ(camera, QString::fromUtf16(u"Cam\u00e9ra"));
  std::vector<Section> sections = robotSections();
  sections.push_back({cameraText, "", {ConfigServingRobotServer::intParam("Exposure", 40, 10)}});
  ASSERT_NO_FATAL_FAILURE(connectAndInit(sections));
  TempDir dir("tolvane-config");
  ASSERT_TRUE(dir.ok());
  // The file requests take a pointer to this list, so it lives until the end of the test, past
  // both results.
  const QStringList cameraOnly{camera};

  EXPECT_TRUE(data->isSectionEditable(camera));
  editUser(cameraText, "Exposure", 55);

  // Saved by its name: the file holds that section under the server's name.
  const QString named = QString::fromStdString(dir.file("camera.cfg"));
  ASSERT_TRUE(data->saveToFile(named, &cameraOnly));
  ASSERT_TRUE(waitSpy(*saveFileSpy));
  EXPECT_TRUE(saveFileSpy->at(0).at(0).toBool());
  const std::string written = dir.read("camera.cfg");
  // The line end is part of the search, so the name must stand there whole and in the server's
  // bytes, neither shortened nor converted to another encoding.
  EXPECT_NE(written.find(std::string("Section ") + cameraText + "\n"), std::string::npos) << written;
  EXPECT_NE(written.find("Exposure 55"), std::string::npos) << written;
  EXPECT_EQ(written.find("Section Main"), std::string::npos) << written;

  // Loaded by its name.
  editUser(cameraText, "Exposure", 1);
  // Only the named section is asked for, so no central section is skipped and the load can report
  // success.
  ASSERT_TRUE(data->loadFromFile(named, &cameraOnly));
  ASSERT_TRUE(waitSpy(*loadFileSpy));
  EXPECT_TRUE(loadFileSpy->at(0).at(0).toBool()) << loadFileSpy->at(0).at(1).toString().toStdString();
  EXPECT_EQ(lockedInt(userCopy(), cameraText, "Exposure"), 55);

  // Loaded with the whole file: it is read, and only the central section is
  // reported as skipped.
  const QString whole = QString::fromStdString(dir.file("whole.cfg"));
  ASSERT_TRUE(data->saveToFile(whole));
  ASSERT_TRUE(waitSpy(*saveFileSpy, 2));
  // The whole file was written while the value was 55, so 2 here makes the reload visible.
  editUser(cameraText, "Exposure", 2);
  ASSERT_TRUE(data->loadFromFile(whole));
  ASSERT_TRUE(waitSpy(*loadFileSpy, 2));
  EXPECT_EQ(lockedInt(userCopy(), cameraText, "Exposure"), 55);
  EXPECT_FALSE(loadFileSpy->at(1).at(0).toBool());
  EXPECT_EQ(loadFileSpy->at(1).at(1).toString(),
            QStringLiteral("Sections not loaded because they are not editable: Central"));

  // Reset to its defaults by its name; the request carries the server's
  // bytes.
  ASSERT_TRUE(data->resetToDefault(camera));
  ASSERT_TRUE(waitSpy(*resetSpy));
  EXPECT_TRUE(resetSpy->at(0).at(0).toBool()) << resetSpy->at(0).at(1).toString().toStdString();
  // The Unicode name was turned back into UTF-8 for the request; in another encoding the server
  // would not find its section.
  EXPECT_EQ(server.defaultsRequests().back(), cameraText);
  EXPECT_EQ(lockedInt(userCopy(), cameraText, "Exposure"), 10);
}

TEST_F(ClientConfigDataTest, DestroyStopsTheFileThreadsAndRemovesTheCallbacks)
{
  ASSERT_NO_FATAL_FAILURE(connectAndInit());
  TempDir dir("tolvane-config");
  ASSERT_TRUE(data->saveToFile(QString::fromStdString(dir.file("one.cfg"))));
  ASSERT_TRUE(waitSpy(*saveFileSpy));
  // destroy() leads to the object's deletion, so the smart pointer gives up ownership first;
  // otherwise TearDown() would delete it a second time.
  OvQClientConfigData *raw = data.release();
  // Turns null by itself when the object is deleted, which lets the test wait for a deletion that
  // happens later.
  QPointer<OvQClientConfigData> guard(raw);
  raw->destroy();
  // Notices after destroy reach no one.
  server.notifyConfigUpdated();
  ASSERT_TRUE(processEventsUntil([&] {
    // Deferred deletions are not carried out by plain event processing outside a running event
    // loop, so they are sent explicitly here, for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return guard.isNull();
  }, WAIT_MS));
  processEventsUntil([] { return false; }, 200);
  // The notice after destroy() asked for nothing: only the first download was counted.
  EXPECT_EQ(server.configRequestCount(), 1u);
}

TEST(ClientConfigDataWithoutClientTest, LogsTheAssertionAndEveryOperationFails)
{
  QtMessageCapture capture;
  // The assertion is logged and the constructor still completes, so each operation must cope with
  // the missing client by itself.
  OvQClientConfigData data(9, nullptr);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"myClient != NULL\"")));
  EXPECT_EQ(data.objectName(), QStringLiteral("Config Data"));
  data.startInit();
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"(myClientHandler != NULL) && (myClient != NULL)\"")));
  EXPECT_FALSE(data.save());
  EXPECT_FALSE(data.resetToDefault(QString()));
  EXPECT_FALSE(data.resetToCurrent());
  EXPECT_TRUE(data.isEmpty());
  EXPECT_FALSE(data.isActionAvailable(0));
  EXPECT_EQ(data.getConfig(OvQConfigData::USER_CONFIG), nullptr);
  EXPECT_FALSE(data.isInitialized());
}

TEST(ClientConfigDataEventTest, MalformedEventsAreReportedAndEmitNothing)
{
  QtMessageCapture capture;
  OvQClientConfigData data(9, nullptr);
  QSignalSpy changedSpy(&data, &OvQConfigData::configChanged);
  QSignalSpy failureSpy(&data, &OvQConfigData::saveFailure);
  // 7 lies outside the range of configuration types, and the next event carries no value at all.
  // Both must end in a logged assertion instead of a signal with a bad type.
  QCoreApplication::postEvent(&data, new OvQEmitSignalEvent(OvQClientConfigData::EMIT_CONFIG_CHANGED,
                                                            new QVariant(7)));
  QCoreApplication::postEvent(&data, new OvQEmitSignalEvent(OvQClientConfigData::EMIT_CONFIG_CHANGED));
  QCoreApplication::postEvent(&data, new OvQEmitSignalEvent(OvQClientConfigData::EMIT_SAVE_FAILURE));
  // Delivers the posted events to this object before returning, so no waiting is needed.
  QCoreApplication::sendPostedEvents(&data);
  EXPECT_EQ(changedSpy.count(), 0);
  // Once for the 7 and once for the event without a value, which is treated as an invalid type
  // too.
  EXPECT_EQ(capture.count(QStringLiteral("ASSERT: \"(type >= 0) && (type < CONFIG_TYPE_COUNT)\"")), 2);
  // Unlike a change notice, a save failure without a value is still emitted, with two null texts.
  ASSERT_EQ(failureSpy.count(), 1);
  EXPECT_TRUE(failureSpy.at(0).at(0).toString().isNull());
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"param != NULL\"")));
}

/// A networked robot toolkit connected to a server that serves a
/// configuration.
class ClientConfigDataToolkitTest : public RobotToolkitTest
{
protected:
  bool connectTo(bool withConfig, bool isCentral = false)
  {
    if (withConfig)
      configServer.serveConfig(robotSections());
    else
      configServer.offer("marker");
    // Offering the client list is what makes the toolkit take this server for a central one.
    if (isCentral)
      configServer.offer("clientList");
    if (!configServer.start())
      return false;
    // The toolkit is made after the server has started, because the port is not known before.
    makeToolkitFor(OvQRobotServerInfo(QStringLiteral("127.0.0.1"), configServer.port(), QString()));
    return isCentral ? connectOnly() : connectAndWait();
  }

  ConfigServingRobotServer configServer;
};

TEST_F(ClientConfigDataToolkitTest, TheToolkitMakesAndStartsTheConfigDataOnce)
{
  ASSERT_TRUE(connectTo(true));
  OvQConfigData *config = toolkit->getConfigData();
  ASSERT_NE(config, nullptr);
  // The first call makes the data and later calls hand out the same object, so asking again starts
  // no second download, as the request count below confirms.
  EXPECT_EQ(toolkit->getConfigData(), config);
  EXPECT_NE(qobject_cast<OvQClientConfigData *>(config), nullptr);
  EXPECT_EQ(config->objectName(), QStringLiteral("Config Data"));
  EXPECT_EQ(config->robotId(), ROBOT_ID);
  // An ordinary robot has no central server's configuration data.
  EXPECT_EQ(toolkit->getServerConfigData(), nullptr);
  ASSERT_TRUE(waitGui([&] { return config->isInitialized(); }, WAIT_MS));
  EXPECT_EQ(configServer.configRequestCount(), 1u);
  EXPECT_EQ(intOf(config->getConfig(OvQConfigData::USER_CONFIG), "Main", "Port"), 7272);
}

TEST_F(ClientConfigDataToolkitTest, ServerNoticesOpenAndCompleteDownloadNotices)
{
  ASSERT_TRUE(connectTo(true));
  OvQDownloadStatusData *status = toolkit->getDownloadStatusData();
  ASSERT_NE(status, nullptr);
  // Attached before the configuration data is made. That exactly four entries come in the end
  // shows that the first download at start-up adds none.
  QSignalSpy infoSpy(status, &OvQDownloadStatusData::downloadInfoAdded);
  OvQConfigData *config = toolkit->getConfigData();
  ASSERT_NE(config, nullptr);
  ASSERT_TRUE(waitGui([&] { return config->isInitialized(); }, WAIT_MS));
  ASSERT_TRUE(waitGui([&] { return configServer.isRequesting("configUpdated"); }, WAIT_MS));

  configServer.setValue("Main", "Port", "7555");
  configServer.notifyConfigUpdated();
  // Waits for both entries of this notice, the update and the completed download, before the next
  // one is sent, so the four entries come in a fixed order.
  ASSERT_TRUE(waitGui([&] { return infoSpy.count() >= 2; }, WAIT_MS));
  configServer.notifyDefaultsUpdated();
  ASSERT_TRUE(waitGui([&] { return infoSpy.count() >= 4; }, WAIT_MS));

  std::vector<int> kinds;
  QStringList texts;
  for (const QList<QVariant> &arguments : infoSpy)
  {
    // The signal carries the text first and the kind second.
    kinds.push_back(arguments.at(1).toInt());
    texts << arguments.at(0).toString();
  }
  ASSERT_EQ(texts.size(), 4);
  // Only the end is compared, so whatever the status data puts before the message does not matter.
  EXPECT_TRUE(texts[0].endsWith(QStringLiteral("Configuration updated"))) << texts[0].toStdString();
  EXPECT_EQ(kinds[0], static_cast<int>(OvQDownloadStatusData::UPDATE_NEEDS_ACK));
  EXPECT_TRUE(texts[1].endsWith(QStringLiteral("Configuration download complete"))) << texts[1].toStdString();
  EXPECT_EQ(kinds[1], static_cast<int>(OvQDownloadStatusData::COMPLETE));
  EXPECT_TRUE(texts[2].endsWith(QStringLiteral("Default configuration updated"))) << texts[2].toStdString();
  EXPECT_TRUE(texts[3].endsWith(QStringLiteral("Default configuration download complete"))) << texts[3].toStdString();
  // The completed download also reached the user copy, since no edit was in progress.
  EXPECT_EQ(intOf(config->getConfig(OvQConfigData::USER_CONFIG), "Main", "Port"), 7555);
}

TEST_F(ClientConfigDataToolkitTest, ACentralServerHandsItOutAsTheServerConfigData)
{
  ASSERT_TRUE(connectTo(true, true));
  ASSERT_TRUE(toolkit->isCentralServer());
  // The reverse of an ordinary robot: a toolkit hands its configuration data out through one of
  // the two getters and gives null from the other.
  EXPECT_EQ(toolkit->getConfigData(), nullptr);
  OvQConfigData *config = toolkit->getServerConfigData();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(toolkit->getServerConfigData(), config);
  EXPECT_EQ(config->objectName(), QStringLiteral("Server Config Data"));
  ASSERT_TRUE(waitGui([&] { return config->isInitialized(); }, WAIT_MS));
  EXPECT_EQ(configServer.configRequestCount(), 1u);
}

TEST_F(ClientConfigDataToolkitTest, WithoutTheConfigurationRequestThereIsNoConfigData)
{
  ASSERT_TRUE(connectTo(false));
  EXPECT_EQ(toolkit->getConfigData(), nullptr);
  EXPECT_EQ(toolkit->getServerConfigData(), nullptr);
  // With the request not offered, the toolkit makes no data and sends nothing for it.
  EXPECT_EQ(configServer.configRequestCount(), 0u);
}
}
