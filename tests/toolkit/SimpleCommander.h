#ifndef TOLVANE_TESTS_SIMPLECOMMANDER_H
#define TOLVANE_TESTS_SIMPLECOMMANDER_H

#include "TestCommandedRobot.h"

#include <QString>
#include <QStringList>

/// A TestCommander that also records the commands sent without arguments
/// ("26"), with a text ("10 Lobby") and with an on/off switch ("22 1"), in
/// the order sent. Made to refuse, it records nothing and answers false, as
/// a commander whose connection will not take a command does.
class SimpleCommander : public TestCommander
{
public:
  explicit SimpleCommander(int robotId) : TestCommander(robotId) {}

  using OvQRobotCommander::sendCommand;
  bool sendCommand(int commandId) override
  {
    if (isRefusing)
      return false;
    commands << QString::number(commandId);
    return true;
  }
  bool sendCommand(int commandId, const QString &text) override
  {
    if (isRefusing)
      return false;
    commands << QStringLiteral("%1 %2").arg(commandId).arg(text);
    return true;
  }
  bool sendCommand(int commandId, bool isOn) override
  {
    if (isRefusing)
      return false;
    commands << QStringLiteral("%1 %2").arg(commandId).arg(isOn ? 1 : 0);
    return true;
  }

  QStringList commands;
  bool isRefusing = false;
};

#endif // TOLVANE_TESTS_SIMPLECOMMANDER_H
