#ifndef TOLVANE_TESTS_APP_WINDOW_SERVEDROBOTTESTSUPPORT_H
#define TOLVANE_TESTS_APP_WINDOW_SERVEDROBOTTESTSUPPORT_H

// What the window tests with robots on scripted robot servers share: the
// robots connected through the initializer and made ready, the networked
// toolkit connected to a server, and a wait until everything that toolkit's
// client sent its server has arrived.

#include "CorvanToolkitInitializer.h"
#include "OvClientBase.h"
#include "OvQClientRobotToolkit.h"
#include "OvQEnv.h"
#include "OvQRobotServerInfo.h"
#include "OvQRobotToolkit.h"
#include "OvQUserInfo.h"
#include "QtWaitFor.h"
#include "ScriptedRobotServer.h"

#include <gtest/gtest.h>

#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>

/// The server's address as a robot's server text: "127.0.0.1:port".
inline QString servedRobotText(const ScriptedRobotServer &server)
{
  return QStringLiteral("127.0.0.1:%1").arg(server.port());
}

/// Turns multi-robot on and connects each started server's robot through the
/// initializer as "operator", its id into robotIds; then waits, robot by
/// robot, until its toolkit is initialized and isReady(toolkit, index of the
/// robot) holds. Check with ASSERT_NO_FATAL_FAILURE.
template <typename Server, std::size_t N>
void connectServedRobots(CorvanToolkitInitializer &initializer, const std::array<std::unique_ptr<Server>, N> &servers,
                         std::array<int, N> &robotIds,
                         const std::function<bool(OvQRobotToolkit &, std::size_t)> &isReady, int timeoutMs)
{
  OvQEnv::getIt()->setMultiRobot(true);
  for (std::size_t i = 0; i < N; ++i)
  {
    robotIds[i] = initializer.connectToRobot(OvQUserInfo(QStringLiteral("operator"), QString()),
                                             OvQRobotServerInfo(servedRobotText(*servers[i])));
    ASSERT_NE(robotIds[i], 0) << i;
  }
  for (std::size_t i = 0; i < N; ++i)
  {
    ASSERT_TRUE(processEventsUntil(
        [&robotIds, &isReady, i] {
          OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotIds[i]);
          return toolkit != nullptr && toolkit->isInitialized() && isReady(*toolkit, i);
        },
        timeoutMs))
        << i;
  }
}

/// Stops every server that was made.
template <typename Server, std::size_t N>
void stopServedRobots(const std::array<std::unique_ptr<Server>, N> &servers)
{
  for (const std::unique_ptr<Server> &server : servers)
  {
    if (server)
      server->stop();
  }
}

/// The networked toolkit now registered for the server ("host:port", the
/// robot's name) while it is connected; null otherwise.
inline OvQClientRobotToolkit *connectedServedToolkit(const QString &serverText)
{
  const int robotId = OvQEnv::getIt()->getRobotIdByName(serverText);
  auto *toolkit = qobject_cast<OvQClientRobotToolkit *>(OvQEnv::getIt()->getToolkit(robotId));
  return toolkit != nullptr && toolkit->isConnected() ? toolkit : nullptr;
}

/// Waits until everything the toolkit's client sent the server before has
/// arrived: a "marker" request (the server offers "marker") is sent after
/// it and seen. Nothing to wait for without a toolkit.
inline void waitUntilServerHasAllSent(ScriptedRobotServer &server, OvQClientRobotToolkit *toolkit)
{
  if (toolkit == nullptr)
    return;
  const size_t markers = server.onceCount("marker");
  toolkit->getClientBase()->requestOnce("marker", nullptr, true);
  EXPECT_TRUE(server.waitForOnce("marker", markers + 1));
}

#endif // TOLVANE_TESTS_APP_WINDOW_SERVEDROBOTTESTSUPPORT_H
