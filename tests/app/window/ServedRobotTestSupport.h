#ifndef TOLVANE_TESTS_APP_WINDOW_SERVEDROBOTTESTSUPPORT_H
#define TOLVANE_TESTS_APP_WINDOW_SERVEDROBOTTESTSUPPORT_H

// What the window tests with robots on scripted robot servers share: the
// networked toolkit connected to a server, and a wait until everything that
// toolkit's client sent its server has arrived.

#include "OvClientBase.h"
#include "OvQClientRobotToolkit.h"
#include "OvQEnv.h"
#include "ScriptedRobotServer.h"

#include <gtest/gtest.h>

#include <QString>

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
