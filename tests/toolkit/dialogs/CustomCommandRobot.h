#ifndef TOLVANE_TESTS_TOOLKIT_DIALOGS_CUSTOMCOMMANDROBOT_H
#define TOLVANE_TESTS_TOOLKIT_DIALOGS_CUSTOMCOMMANDROBOT_H

#include "OvQEnv.h"

#include "TestCommandedRobot.h"
#include "ToolkitTestSupport.h"

#include <QString>
#include <QStringList>

/// A commander that records every custom command sent by name, as
/// "name" or "name(param)". A name in refused is not sent (false), as a
/// commander answers for a request its server does not offer.
class CustomCommandRecorder : public TestCommander
{
public:
  explicit CustomCommandRecorder(int robotId) : TestCommander(robotId) {}

  using OvQRobotCommander::sendCommand;
  bool sendCommand(const QString &name) override
  {
    if (refused.contains(name))
      return false;
    sent << name;
    return true;
  }
  bool sendCommand(const QString &name, const QString &param) override
  {
    if (refused.contains(name))
      return false;
    sent << QStringLiteral("%1(%2)").arg(name, param);
    return true;
  }

  QStringList sent;
  QStringList refused;
};

/// A named robot in the environment's registry for as long as it lives,
/// whose commander records custom commands (or, made with hasCommander
/// false, a robot without a commander).
class CustomCommandRobot
{
public:
  CustomCommandRobot(int robotId, const QString &name, bool hasCommander = true)
    : myCommander(robotId), myToolkit(robotId, name, hasCommander ? &myCommander : nullptr)
  {
    OvQEnv::getIt()->addToolkit(&myToolkit);
  }
  ~CustomCommandRobot() { OvQEnv::getIt()->removeToolkit(myToolkit.robotId()); }

  CustomCommandRobot(const CustomCommandRobot &) = delete;
  CustomCommandRobot &operator=(const CustomCommandRobot &) = delete;

  int robotId() const { return myToolkit.robotId(); }
  CustomCommandRecorder &commander() { return myCommander; }
  /// The robot's server offers the requests of these names (dataExists()).
  void setOffered(const QStringList &names) { myToolkit.setDataTypes(names); }

private:
  class Toolkit : public TestRobotToolkit
  {
  public:
    Toolkit(int robotId, const QString &name, OvQRobotCommander *commander)
      : TestRobotToolkit(robotId, name), myCommander(commander)
    {
    }
    OvQRobotCommander *getRobotCommander() override { return myCommander; }

  private:
    OvQRobotCommander *myCommander;
  };

  CustomCommandRecorder myCommander;
  Toolkit myToolkit;
};

#endif // TOLVANE_TESTS_TOOLKIT_DIALOGS_CUSTOMCOMMANDROBOT_H
