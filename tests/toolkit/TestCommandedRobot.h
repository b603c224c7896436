#ifndef TOLVANE_TESTS_TESTCOMMANDEDROBOT_H
#define TOLVANE_TESTS_TESTCOMMANDEDROBOT_H

#include "OvQEnv.h"
#include "OvQRobotCommander.h"

#include "ToolkitTestSupport.h"

#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

/// A commander whose command states the test sets: a command is enabled only
/// once the test has reported it enabled (a command never reported is one the
/// server does not offer).
///
/// The forms with integer arguments, the ratio drive's form with four
/// doubles, the form with two texts and the camera commands (with their
/// mode) are recorded (sent(), in the order sent) and answered as a
/// networked commander does: the command becomes the last one sent and
/// robotCommandSent() follows on the GUI thread. Made to refuse
/// (setRefusing), they record nothing and answer false, as a networked
/// commander does whose connection will not take the command. Camera
/// commands are offered per camera (setCameraCommand).
class TestCommander : public OvQRobotCommander
{
public:
  /// A command received with integer arguments.
  struct SentCommand
  {
    int commandId;
    std::vector<int> values;
    /// The arguments of the forms with doubles.
    std::vector<double> doubleValues = {};
    /// The camera of a camera command; empty for the others.
    QString cameraName = QString();
    /// The mode of a camera mode command; empty for the others.
    QString mode = QString();
    /// The texts of the form with two texts; empty for the others.
    std::vector<QString> texts = {};
  };

  explicit TestCommander(int robotId) : OvQRobotCommander(robotId) {}

  using OvQRobotCommander::sendCommand;
  bool sendCommand(int commandId) override { return record(commandId, {}); }
  bool sendCommand(int commandId, const QString &text, const QString &text2) override
  {
    return record(commandId, {}, {}, QString(), QString(), {text, text2});
  }
  bool sendCommand(int commandId, int value, int value2) override
  {
    return record(commandId, {value, value2});
  }
  bool sendCommand(int commandId, int value, int value2, int value3) override
  {
    return record(commandId, {value, value2, value3});
  }
  bool sendCommand(int commandId, double value, double value2, double value3, double value4) override
  {
    return record(commandId, {}, {value, value2, value3, value4});
  }
  using OvQRobotCommander::sendCameraCommand;
  bool sendCameraCommand(int commandId, const QString &cameraName) override
  {
    return record(commandId, {}, {}, cameraName);
  }
  bool sendCameraCommand(int commandId, const QString &cameraName, double pan, double tilt,
                         double zoom) override
  {
    return record(commandId, {}, {pan, tilt, zoom}, cameraName);
  }
  /// The mode form owns its two points, whatever it answers.
  bool sendCameraCommand(int commandId, const QString &cameraName, const QString &mode, QVariant *x,
                         QVariant *y) override
  {
    std::unique_ptr<QVariant> ownedX(x);
    std::unique_ptr<QVariant> ownedY(y);
    return record(commandId, {}, {}, cameraName, mode);
  }
  const std::vector<SentCommand> &sent() const { return mySent; }
  void clearSent() { mySent.clear(); }
  void setRefusing(bool isRefusing) { myIsRefusing = isRefusing; }

  bool isCommandAvailable(int commandId) override
  {
    return myStates.find(commandId) != myStates.end();
  }
  bool isCommandEnabled(int commandId) override
  {
    auto iter = myStates.find(commandId);
    return iter != myStates.end() && iter->second;
  }
  bool isCameraCommandAvailable(int commandId, const QString &cameraName) override
  {
    return myCameraCommands.find({commandId, cameraName}) != myCameraCommands.end();
  }
  /// Offers (or withdraws) a camera command for one camera.
  void setCameraCommand(int commandId, const QString &cameraName, bool isOffered = true)
  {
    if (isOffered)
      myCameraCommands.insert({commandId, cameraName});
    else
      myCameraCommands.erase({commandId, cameraName});
  }

  /// Records the state without telling anyone.
  void setState(int commandId, bool isEnabled) { myStates[commandId] = isEnabled; }
  /// Records the state and announces it, as a server's mode change would.
  void report(int commandId, bool isEnabled)
  {
    setState(commandId, isEnabled);
    emit commandEnabledChanged(robotId(), commandId, isEnabled);
  }

private:
  bool record(int commandId, std::vector<int> values, std::vector<double> doubleValues = {},
              const QString &cameraName = QString(), const QString &mode = QString(),
              std::vector<QString> texts = {})
  {
    if (myIsRefusing)
      return false;
    mySent.push_back(
        SentCommand{commandId, std::move(values), std::move(doubleValues), cameraName, mode, std::move(texts)});
    if (cameraName.isEmpty())
      setLastCommandSent(commandId);
    else
      postCameraCommandSent(commandId, cameraName);
    return true;
  }

  std::map<int, bool> myStates;
  std::set<std::pair<int, QString>> myCameraCommands;
  std::vector<SentCommand> mySent;
  bool myIsRefusing = false;
};

/// A robot in the environment's registry for as long as it lives, with a
/// TestCommander (or, made with hasCommander false, without any commander).
class TestCommandedRobot
{
public:
  explicit TestCommandedRobot(int robotId, bool hasCommander = true)
    : myCommander(robotId), myToolkit(robotId, hasCommander ? &myCommander : nullptr)
  {
    OvQEnv::getIt()->addToolkit(&myToolkit);
  }
  ~TestCommandedRobot() { OvQEnv::getIt()->removeToolkit(myToolkit.robotId()); }

  TestCommandedRobot(const TestCommandedRobot &) = delete;
  TestCommandedRobot &operator=(const TestCommandedRobot &) = delete;

  TestCommander &commander() { return myCommander; }
  /// The robot's toolkit, to stock with data.
  TestRobotToolkit &toolkit() { return myToolkit; }

private:
  class Toolkit : public TestRobotToolkit
  {
  public:
    Toolkit(int robotId, OvQRobotCommander *commander)
      : TestRobotToolkit(robotId), myCommander(commander)
    {
    }
    OvQRobotCommander *getRobotCommander() override { return myCommander; }

  private:
    OvQRobotCommander *myCommander;
  };

  TestCommander myCommander;
  Toolkit myToolkit;
};

#endif // TOLVANE_TESTS_TESTCOMMANDEDROBOT_H
