#ifndef TOLVANE_TESTS_TESTMESSAGEROBOT_H
#define TOLVANE_TESTS_TESTMESSAGEROBOT_H

#include "OvQClientMessageMgr.h"
#include "OvQEnv.h"

#include "TestCommandedRobot.h"
#include "ToolkitTestSupport.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

/// A TestCommander that records every command sent with a text and answers
/// with the result the test chose; the test reports completions.
class RecordingCommander : public TestCommander
{
public:
  explicit RecordingCommander(int robotId) : TestCommander(robotId) {}

  using OvQRobotCommander::sendCommand;
  bool sendCommand(int commandId, const QString &text) override
  {
    textCommands.emplace_back(commandId, text);
    return sendResult;
  }
  /// As the server's answer to a sent command would.
  void complete(int commandId, bool isSuccess) { emit commandComplete(commandId, isSuccess); }

  std::vector<std::pair<int, QString>> textCommands;
  bool sendResult = true;
};

/// A message manager that records each message of the day it is given and
/// otherwise keeps it as the manager does.
class RecordingMessageMgr : public OvQClientMessageMgr
{
public:
  explicit RecordingMessageMgr(int robotId) : OvQClientMessageMgr(robotId, nullptr, false) {}

  using OvQClientMessageMgr::setMessageOfTheDay;
  void setMessageOfTheDay(const QString &text) override
  {
    setTexts << text;
    OvQClientMessageMgr::setMessageOfTheDay(text);
  }
  QString getMessageOfTheDayLastUpdated() override { return lastUpdated; }

  QStringList setTexts;
  QString lastUpdated;
};

/// A connected robot in the environment's registry, with a recording
/// commander and (unless made without) a recording message manager, for as
/// long as it lives or until the test removes it.
class TestMessageRobot
{
public:
  TestMessageRobot(int robotId, const QString &name, bool hasMessageMgr = true)
    : myCommander(robotId), myMessageMgr(robotId),
      myToolkit(robotId, name, &myCommander, hasMessageMgr ? &myMessageMgr : nullptr)
  {
    OvQEnv::getIt()->addToolkit(&myToolkit);
    setConnected(true);
  }
  ~TestMessageRobot() { remove(); }

  TestMessageRobot(const TestMessageRobot &) = delete;
  TestMessageRobot &operator=(const TestMessageRobot &) = delete;

  int robotId() const { return myToolkit.robotId(); }
  RecordingCommander &commander() { return myCommander; }
  RecordingMessageMgr &messageMgr() { return myMessageMgr; }
  TestRobotToolkit &toolkit() { return myToolkit; }

  /// Changes the toolkit's connection state and lets the environment
  /// announce it, as a connection thread's report would.
  void setConnected(bool isConnected)
  {
    myToolkit.setConnected(isConnected);
    QCoreApplication::sendPostedEvents(&myToolkit, 0);
  }
  /// Whether the toolkit hands out its commander, as a connection that lost
  /// its commander would not.
  void setCommanderShown(bool isShown) { myToolkit.setCommanderShown(isShown); }
  /// Takes the toolkit out of the registry, which announces its shutdown.
  void remove()
  {
    if (myIsRemoved)
      return;
    myIsRemoved = true;
    OvQEnv::getIt()->removeToolkit(robotId());
  }

private:
  class Toolkit : public TestRobotToolkit
  {
  public:
    Toolkit(int robotId, const QString &name, OvQRobotCommander *commander,
            OvQClientMessageMgr *messageMgr)
      : TestRobotToolkit(robotId, name), myCommander(commander), myMessageMgr(messageMgr)
    {
    }
    OvQRobotCommander *getRobotCommander() override
    {
      return myIsCommanderShown ? myCommander : nullptr;
    }
    OvQClientMessageMgr *getMessageMgr() override { return myMessageMgr; }
    void setCommanderShown(bool isShown) { myIsCommanderShown = isShown; }

  private:
    OvQRobotCommander *myCommander;
    bool myIsCommanderShown = true;
    OvQClientMessageMgr *myMessageMgr;
  };

  RecordingCommander myCommander;
  RecordingMessageMgr myMessageMgr;
  Toolkit myToolkit;
  bool myIsRemoved = false;
};

#endif // TOLVANE_TESTS_TESTMESSAGEROBOT_H
