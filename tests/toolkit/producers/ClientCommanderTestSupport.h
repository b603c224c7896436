#ifndef TOLVANE_TESTS_TOOLKIT_PRODUCERS_CLIENTCOMMANDERTESTSUPPORT_H
#define TOLVANE_TESTS_TOOLKIT_PRODUCERS_CLIENTCOMMANDERTESTSUPPORT_H

#include "OvLog.h"
#include "OvQClientRobotCommander.h"
#include "ProducerTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <string>
#include <utility>
#include <vector>

/// A client commander that writes a log line each time it reports a
/// command as sent, so that a test can see where the report falls among
/// the client base's "Requesting data once" lines.
class RecordingClientCommander : public OvQClientRobotCommander
{
public:
  using OvQClientRobotCommander::OvQClientRobotCommander;

  void setLastCommandSent(int commandId) override
  {
    OvLog::log(OvLog::Terse, "commandSent %d", commandId);
    OvQClientRobotCommander::setLastCommandSent(commandId);
  }
};

/// A commander on a client connected to the scripted server. Offer every
/// request name first, then connect() and makeCommander().
class ClientCommanderTest : public ProducerTest
{
protected:
  /// One packet the server received under an offered name (or under
  /// command number 0, named "<0>").
  typedef std::pair<std::string, std::vector<unsigned char>> Sent;

  void TearDown() override
  {
    destroyCommander();
    ProducerTest::TearDown();
  }

  void offerAll(const std::vector<std::string> &names)
  {
    for (const std::string &name : names)
    {
      offer(name);
      myNames.push_back(name);
    }
  }

  void makeCommander(OvClientBase *onClient)
  {
    commander = new RecordingClientCommander(ROBOT_ID, QStringLiteral("localhost"), onClient);
  }
  void makeCommander() { makeCommander(&client); }

  /// Ends the commander as the toolkit does and waits until it is gone.
  void destroyCommander()
  {
    if (commander == nullptr)
      return;
    QPointer<OvQClientRobotCommander> alive(commander);
    commander->destroy();
    commander = nullptr;
    waitGui([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return alive.isNull();
    });
  }

  /// What the server received under the offered names (the marker
  /// excluded) and under command number 0, in order, after every packet
  /// queued so far has arrived.
  std::vector<Sent> received(const std::string &marker = "marker")
  {
    EXPECT_TRUE(flushClient(marker));
    std::vector<Sent> sent;
    for (const ScriptedPacket &packet : server.packets())
    {
      if (packet.command == 0)
      {
        sent.emplace_back("<0>", packet.data);
        continue;
      }
      for (const std::string &name : myNames)
        if (name != marker && commandOf(name) == packet.command)
          sent.emplace_back(name, packet.data);
    }
    return sent;
  }

  RecordingClientCommander *commander = nullptr;

private:
  std::vector<std::string> myNames;
};

#endif // TOLVANE_TESTS_TOOLKIT_PRODUCERS_CLIENTCOMMANDERTESTSUPPORT_H
