/*
 * Builds a bar that holds at most one action, localize to point, decided once in the constructor
 * by asking the robot's commander.
 */
#include "CorvanToolBarRobotTools.h"

#include "CorvanActionsRobotTools.h"
#include "OvQAction.h"
#include "OvQAssert.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"

#include <QMainWindow>

CorvanToolBarRobotTools::CorvanToolBarRobotTools(int robotId, CorvanActionsRobotTools *toolActions,
                                                 QMainWindow *mainWindow, const char *name)
  : OvQToolBar(QStringLiteral("ToolBar/RobotTools"), mainWindow, name), myToolActionsPtr(toolActions)
{
  // The return comes before the title is set and before the pointer is used below.
  if (!OVQ_ASSERT(myToolActionsPtr))
    return;
  setWindowTitle(tr("Advanced Tools"));

  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
  // A robot without a commander counts as one that lacks the command.
  if (commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::LOCALIZE_TO_POINT))
  {
    OvQAction *localizeAction = myToolActionsPtr->localizeToPointAction();
    if (localizeAction != nullptr)
      localizeAction->addTo(this);
  }
}

CorvanToolBarRobotTools::~CorvanToolBarRobotTools() = default;
