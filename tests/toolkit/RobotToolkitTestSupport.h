#ifndef TOLVANE_TESTS_TOOLKIT_ROBOTTOOLKITTESTSUPPORT_H
#define TOLVANE_TESTS_TOOLKIT_ROBOTTOOLKITTESTSUPPORT_H

#include "OvClientBase.h"
#include "OvQClientRobotToolkit.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQEnv.h"
#include "OvQMapId.h"
#include "OvQRobotServerInfo.h"
#include "OvQUserInfo.h"

#include "QtWaitFor.h"
#include "ScriptedRobotServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

/// The set-up of a connected-toolkit test: a scripted robot server on
/// loopback and a real networked toolkit for robot ROBOT_ID that connects
/// to it, registered with the environment (and made the current robot) for
/// the test. The toolkit's class is the template argument, so that a test
/// may use a subclass that opens protected members; it needs the
/// toolkit's constructor (robot id, user info, server info).
///
///   TEST_F(RobotToolkitTest, Something)
///   {
///     server.offerRobotProfile();          // what the robot offers
///     ASSERT_TRUE(connectAndWait());       // init, connected, initialized
///     EXPECT_EQ(server.repeatingIntervals("update"), std::vector<int>{100});
///   }
///
///   class Exposed : public OvQClientRobotToolkit { ... using ...; };
///   class MyTest : public RobotToolkitTestT<Exposed> {};
///
/// The status and error messages and connection changes the toolkit
/// announces are recorded in order (they arrive on the GUI thread: wait with
/// waitGui). At the end the toolkit is taken out of the environment, shut
/// down in its two halves (unless the test began that), and deleted once
/// its connect thread has stopped; the program's client connection
/// preferences get back the values they had before, and the previous
/// current robot comes back. The environment never deletes the fixture's
/// toolkit: its shutdownComplete() does not reach the environment.
template <class Toolkit>
class RobotToolkitTestT : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 61;
  /// How long a connection may take on a loaded machine.
  static constexpr int CONNECT_TIMEOUT_MS = 20000;

  RobotToolkitTestT()
    : myPreviousRobotId(OvQEnv::getIt()->getCurrentRobotId()),
      myPrefsCopy(OvQClientRobotToolkit::sharedClientRobotUserPrefs()->clone())
  {
  }

  void TearDown() override
  {
    releaseToolkit();
    server.stop();
    OvQClientRobotToolkit::sharedClientRobotUserPrefs()->setPrefs(myPrefsCopy.get());
    OvQEnv::getIt()->setCurrentRobotId(myPreviousRobotId);
    processPostedEvents();
  }

  /// The program's one client connection preferences object.
  static OvQClientRobotUserPrefs *clientPrefs()
  {
    return OvQClientRobotToolkit::sharedClientRobotUserPrefs();
  }

  /// Starts the server (once) and makes the toolkit for it, registered with
  /// the environment; not yet initialized. Offer names before this.
  Toolkit *makeToolkit(const OvQUserInfo &user = OvQUserInfo(QStringLiteral("operator"), QString()),
                       const QString &name = QString())
  {
    if (server.port() == 0 && !server.start())
      return nullptr;
    return makeToolkitFor(OvQRobotServerInfo(QStringLiteral("127.0.0.1"), server.port(), name), user);
  }

  /// Makes the toolkit for any server (the own-server tests).
  Toolkit *makeToolkitFor(const OvQRobotServerInfo &serverInfo,
                          const OvQUserInfo &user = OvQUserInfo(QStringLiteral("operator"), QString()))
  {
    if (toolkit != nullptr)
      return toolkit;
    toolkit = new Toolkit(ROBOT_ID, user, serverInfo);
    OvQRobotToolkit::setIt(toolkit);
    myRegistered = true;
    // The fixture deletes its toolkit: the environment does not queue it
    // for deletion when it completes its shutdown.
    QObject::disconnect(toolkit, &OvQRobotToolkit::shutdownComplete, OvQEnv::getIt(),
                        qOverload<int>(&OvQEnv::handleToolkitShutdown));
    OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
    QObject::connect(toolkit, &OvQRobotToolkit::statusMessageChanged, toolkit,
                     [this](const QString &text) { statusMessages << text; });
    QObject::connect(toolkit, &OvQRobotToolkit::errorMessageChanged, toolkit,
                     [this](const QString &text) { errorMessages << text; });
    QObject::connect(toolkit, qOverload<bool>(&OvQRobotToolkit::connectionChanged), toolkit,
                     [this](bool isConnected) { connectionChanges.push_back(isConnected); });
    QObject::connect(toolkit, &OvQRobotToolkit::initialized, toolkit, [this] { ++initializedCount; });
    return toolkit;
  }

  /// Makes the toolkit when there is none and calls init().
  Toolkit *initToolkit()
  {
    if (makeToolkit() == nullptr)
      return nullptr;
    toolkit->init();
    return toolkit;
  }

  /// init(), then waits until the toolkit is connected and initialized.
  bool connectAndWait(int timeoutMs = CONNECT_TIMEOUT_MS)
  {
    return initToolkit() != nullptr && waitInitialized(timeoutMs) && toolkit->isConnected();
  }

  /// init(), then waits until the toolkit is connected (it may still wait
  /// for data).
  bool connectOnly(int timeoutMs = CONNECT_TIMEOUT_MS)
  {
    return initToolkit() != nullptr && waitConnected(timeoutMs);
  }

  bool waitConnected(int timeoutMs = CONNECT_TIMEOUT_MS)
  {
    return toolkit != nullptr && waitGui([this] { return toolkit->isConnected(); }, timeoutMs);
  }

  bool waitInitialized(int timeoutMs = CONNECT_TIMEOUT_MS)
  {
    return toolkit != nullptr && waitGui([this] { return toolkit->isInitialized(); }, timeoutMs);
  }

  /// Runs the GUI thread's events until pred holds or the time is up.
  static bool waitGui(const std::function<bool()> &pred, int timeoutMs = 10000)
  {
    return processEventsUntil(pred, timeoutMs);
  }

  /// Runs the GUI thread's events for a while, whatever happens: for the
  /// checks that something did NOT arrive (after flushing what did).
  static void settleGui(int msecs = 50)
  {
    processEventsUntil([] { return false; }, msecs);
  }

  /// Takes the toolkit out of the environment; safe to repeat.
  void unregisterToolkit()
  {
    if (!myRegistered)
      return;
    myRegistered = false;
    OvQEnv::getIt()->removeToolkit(ROBOT_ID);
  }

  /// Both halves of the shutdown, with the GUI thread's events between
  /// them as the environment runs them.
  void shutdownToolkit()
  {
    if (toolkit == nullptr)
      return;
    toolkit->startNonBlockingShutdown();
    processPostedEvents();
    toolkit->finishNonBlockingShutdown();
    processPostedEvents();
  }

  /// Out of the environment, shut down, and deleted once its connect thread
  /// has stopped; safe to repeat.
  void releaseToolkit()
  {
    if (toolkit == nullptr)
      return;
    unregisterToolkit();
    if (!toolkit->isShuttingDown())
      shutdownToolkit();
    EXPECT_TRUE(waitGui([this] { return toolkit->isConnectFinished(); }, CONNECT_TIMEOUT_MS))
        << "the connect thread did not stop";
    // A client base on a thread of its own (a central server's) is told to
    // stop by the shutdown, which waits for it only briefly and then keeps
    // it rather than delete it in use; on a loaded machine the thread may
    // not have run by then, so the fixture waits for its end.
    OvClientBase *client = toolkit->getClientBase();
    if (client != nullptr && client->isThreadStarted())
    {
      client->stopRunning();
      EXPECT_TRUE(waitGui([client] { return client->isThreadFinished(); }, CONNECT_TIMEOUT_MS))
          << "the client thread did not stop";
    }
    delete toolkit;
    toolkit = nullptr;
    // The subjects and producers go with deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processPostedEvents();
  }

  /// Deletes the map data that the robot made of the served map (the
  /// environment keeps it past the toolkit); after TearDown.
  static void deleteServedMap()
  {
    OvQEnv::getIt()->clearRobotMap(ROBOT_ID);
    OvQEnv::getIt()->deleteMapData(OvQMapId(QString::fromStdString(ScriptedRobotServer::knownMapName())));
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  ScriptedRobotServer server;
  Toolkit *toolkit = nullptr; // owned

  // What the toolkit announced, in order (GUI thread).
  QStringList statusMessages;
  QStringList errorMessages;
  std::vector<bool> connectionChanges;
  int initializedCount = 0;

private:
  int myPreviousRobotId;
  std::unique_ptr<OvQUserPrefs> myPrefsCopy;
  bool myRegistered = false;
};

using RobotToolkitTest = RobotToolkitTestT<OvQClientRobotToolkit>;

#endif // TOLVANE_TESTS_TOOLKIT_ROBOTTOOLKITTESTSUPPORT_H
