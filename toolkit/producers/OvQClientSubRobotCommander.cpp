/*
 * Answers commands for one robot and borrows from a second commander, the parent, whatever the
 * robot's own server does not offer. Each sendCommand() overload with a command id hands
 * forwardCommand() two ways to send, and that method picks one; the custom command methods make
 * the same choice by name, with parentWithCustomCommand() as the lookup. Questions about the own
 * side go through calls qualified with a base class, since the overrides would mix in the parent's
 * answers. The parent pointer and the cached name list are used under this object's lock.
 */
#include "OvQClientSubRobotCommander.h"

#include "OvQRobotCommands.h"

// qobject_cast gives null both for a null parentCommander and for an object that is not an
// OvQRobotCommander. Either way the fallbacks find no parent and only the own commands work.
OvQClientSubRobotCommander::OvQClientSubRobotCommander(int robotId, const QString &name,
                                                       OvClientBase *client,
                                                       QObject *parentCommander)
  : OvQClientRobotCommander(robotId, name, client),
    myParent(qobject_cast<OvQRobotCommander *>(parentCommander))
{
}

OvQClientSubRobotCommander::~OvQClientSubRobotCommander() = default;

// Only the two scheduler commands can become available through the parent. For other commands the
// own server lacks, the answer is false even when the parent has them, although forwardCommand()
// would still send them, so false here does not mean that a send must fail.
bool OvQClientSubRobotCommander::isCommandAvailable(int commandId)
{
  if (OvQClientRobotCommander::isCommandAvailable(commandId))
    return true;
  if (commandId != OvQRobotCommands::PAUSE_SCHEDULER &&
      commandId != OvQRobotCommands::RESUME_SCHEDULER)
    return false;
  lock("OvQClientSubRobotCommander::isCommandAvailable");
  OvQRobotCommander *parent = myParent.data();
  const bool isAvailable = parent != nullptr && parent->isCommandAvailable(commandId);
  unlock("OvQClientSubRobotCommander::isCommandAvailable");
  return isAvailable;
}

bool OvQClientSubRobotCommander::isCommandEnabled(int commandId)
{
  // This has to be the base class version: the override also says yes to scheduler commands that
  // only the parent has, and their enabled state would then be read from the own connection, which
  // does not offer them.
  if (OvQClientRobotCommander::isCommandAvailable(commandId))
    return OvQClientRobotCommander::isCommandEnabled(commandId);
  lock("OvQClientSubRobotCommander::isCommandEnabled");
  OvQRobotCommander *parent = myParent.data();
  // Unlike isCommandAvailable(), this asks the parent about whatever command id comes in. A
  // command the parent has but keeps disabled gives false, and so does one that neither side has.
  const bool isEnabled = parent != nullptr && parent->isCommandAvailable(commandId) &&
                         parent->isCommandEnabled(commandId);
  unlock("OvQClientSubRobotCommander::isCommandEnabled");
  return isEnabled;
}

// The choice rests on availability alone. When the own server offers the command, the result of
// sendOwn is final, and a false from it is not followed by a try through the parent. A false can
// therefore mean a failed send as well as a command that neither side offers.
bool OvQClientSubRobotCommander::forwardCommand(
  int commandId, const std::function<bool()> &sendOwn,
  const std::function<bool(OvQRobotCommander *)> &sendParent)
{
  if (OvQClientRobotCommander::isCommandAvailable(commandId))
    return sendOwn();
  lock("OvQClientSubRobotCommander::forwardCommand");
  OvQRobotCommander *parent = myParent.data();
  // The tests run left to right, so sendParent is called only with a parent that exists and offers
  // the command.
  const bool isSent =
    parent != nullptr && parent->isCommandAvailable(commandId) && sendParent(parent);
  unlock("OvQClientSubRobotCommander::forwardCommand");
  return isSent;
}

// The lambdas capture the arguments by reference, which holds because forwardCommand() runs them
// before it returns; they must not be kept for later. The first one needs its qualified call, as a
// plain sendCommand(commandId) would come back to this override and recurse without end. The other
// overloads with a command id are built the same way.
bool OvQClientSubRobotCommander::sendCommand(int commandId)
{
  return forwardCommand(
    commandId, [&] { return OvQClientRobotCommander::sendCommand(commandId); },
    [&](OvQRobotCommander *parent) { return parent->sendCommand(commandId); });
}

bool OvQClientSubRobotCommander::sendCommand(int commandId, const QString &text)
{
  return forwardCommand(
    commandId, [&] { return OvQClientRobotCommander::sendCommand(commandId, text); },
    [&](OvQRobotCommander *parent) { return parent->sendCommand(commandId, text); });
}

bool OvQClientSubRobotCommander::sendCommand(int commandId, const QString &text,
                                             const QString &text2)
{
  return forwardCommand(
    commandId, [&] { return OvQClientRobotCommander::sendCommand(commandId, text, text2); },
    [&](OvQRobotCommander *parent) { return parent->sendCommand(commandId, text, text2); });
}

bool OvQClientSubRobotCommander::sendCommand(int commandId, const QString &text,
                                             const QString &text2, int value)
{
  return forwardCommand(
    commandId,
    [&] { return OvQClientRobotCommander::sendCommand(commandId, text, text2, value); },
    [&](OvQRobotCommander *parent) { return parent->sendCommand(commandId, text, text2, value); });
}

bool OvQClientSubRobotCommander::sendCommand(int commandId, const QString &text,
                                             const QString &text2, int value, int value2)
{
  return forwardCommand(
    commandId,
    [&] { return OvQClientRobotCommander::sendCommand(commandId, text, text2, value, value2); },
    [&](OvQRobotCommander *parent) {
      return parent->sendCommand(commandId, text, text2, value, value2);
    });
}

bool OvQClientSubRobotCommander::sendCommand(int commandId, const QString &text, int value)
{
  return forwardCommand(
    commandId, [&] { return OvQClientRobotCommander::sendCommand(commandId, text, value); },
    [&](OvQRobotCommander *parent) { return parent->sendCommand(commandId, text, value); });
}

bool OvQClientSubRobotCommander::sendCommand(int commandId, bool isOn)
{
  return forwardCommand(
    commandId, [&] { return OvQClientRobotCommander::sendCommand(commandId, isOn); },
    [&](OvQRobotCommander *parent) { return parent->sendCommand(commandId, isOn); });
}

bool OvQClientSubRobotCommander::sendCommand(int commandId, int value, int value2)
{
  return forwardCommand(
    commandId, [&] { return OvQClientRobotCommander::sendCommand(commandId, value, value2); },
    [&](OvQRobotCommander *parent) { return parent->sendCommand(commandId, value, value2); });
}

bool OvQClientSubRobotCommander::sendCommand(int commandId, int value, int value2, int value3)
{
  return forwardCommand(
    commandId,
    [&] { return OvQClientRobotCommander::sendCommand(commandId, value, value2, value3); },
    [&](OvQRobotCommander *parent) {
      return parent->sendCommand(commandId, value, value2, value3);
    });
}

// isCommandValid() is virtual, so a parent that itself falls back on another commander answers for
// that one too.
OvQRobotCommander *OvQClientSubRobotCommander::parentWithCustomCommand(const QString &name)
{
  OvQRobotCommander *parent = myParent.data();
  return parent != nullptr && parent->isCommandValid(name) ? parent : nullptr;
}

bool OvQClientSubRobotCommander::sendCommand(const QString &customName)
{
  // The own custom commands are looked up first, so for a name both sides have, the own connection
  // is used and the parent is not asked.
  if (OvQRobotCommander::isCommandValid(customName))
    return OvQClientRobotCommander::sendCommand(customName);
  lock("OvQClientSubRobotCommander::sendCommand");
  OvQRobotCommander *parent = parentWithCustomCommand(customName);
  const bool isSent = parent != nullptr && parent->sendCommand(customName);
  unlock("OvQClientSubRobotCommander::sendCommand");
  return isSent;
}

bool OvQClientSubRobotCommander::sendCommand(const QString &customName, const QString &param)
{
  if (OvQRobotCommander::isCommandValid(customName))
    return OvQClientRobotCommander::sendCommand(customName, param);
  lock("OvQClientSubRobotCommander::sendCommand");
  OvQRobotCommander *parent = parentWithCustomCommand(customName);
  const bool isSent = parent != nullptr && parent->sendCommand(customName, param);
  unlock("OvQClientSubRobotCommander::sendCommand");
  return isSent;
}

QStringList OvQClientSubRobotCommander::customCommands()
{
  lock("OvQClientSubRobotCommander::customCommands");
  // An empty list counts as not built yet, so a call made before either side knows a name leaves
  // the next call free to try again. Once one name is stored, neither side is asked again.
  if (myCustomCommands.isEmpty())
  {
    for (const QString &name : OvQRobotCommander::customCommands())
      if (!name.isEmpty())
        myCustomCommands.append(name);
    // Duplicates stay in: own names a and b with a parent offering b give a, b, b, and
    // customCommandCount() then returns 3.
    if (OvQRobotCommander *parent = myParent.data())
      for (const QString &name : parent->customCommands())
        if (!name.isEmpty())
          myCustomCommands.append(name);
  }
  // The copy is taken under the lock, so the caller's list is independent of the member once the
  // lock is released.
  const QStringList names = myCustomCommands;
  unlock("OvQClientSubRobotCommander::customCommands");
  return names;
}

int OvQClientSubRobotCommander::customCommandCount()
{
  return static_cast<int>(customCommands().size());
}

bool OvQClientSubRobotCommander::isCommandValid(const QString &name)
{
  if (OvQRobotCommander::isCommandValid(name))
    return true;
  lock("OvQClientSubRobotCommander::isCommandValid");
  const bool isValid = parentWithCustomCommand(name) != nullptr;
  unlock("OvQClientSubRobotCommander::isCommandValid");
  return isValid;
}

// A name unknown to both sides gives false, the same answer as a known command that needs no
// parameter; isCommandValid() tells the two apart.
bool OvQClientSubRobotCommander::isParamRequired(const QString &name)
{
  if (OvQRobotCommander::isCommandValid(name))
    return OvQRobotCommander::isParamRequired(name);
  lock("OvQClientSubRobotCommander::isParamRequired");
  OvQRobotCommander *parent = parentWithCustomCommand(name);
  const bool isRequired = parent != nullptr && parent->isParamRequired(name);
  unlock("OvQClientSubRobotCommander::isParamRequired");
  return isRequired;
}

QString OvQClientSubRobotCommander::commandDescription(const QString &name)
{
  if (OvQRobotCommander::isCommandValid(name))
    return OvQRobotCommander::commandDescription(name);
  lock("OvQClientSubRobotCommander::commandDescription");
  OvQRobotCommander *parent = parentWithCustomCommand(name);
  const QString description =
    parent != nullptr ? parent->commandDescription(name) : QStringLiteral("");
  unlock("OvQClientSubRobotCommander::commandDescription");
  return description;
}
