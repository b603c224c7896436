#ifndef CORVANTOOLBARROBOTTOOLS_H
#define CORVANTOOLBARROBOTTOOLS_H

#include "OvQToolBar.h"

#include <QPointer>
#include <QString>

class CorvanActionsRobotTools;
class QMainWindow;

/// The main window's "Advanced Tools" bar (settings group
/// "ToolBar/RobotTools"), hidden at first: "&Localize to Point" when the
/// constructor's robot offers LOCALIZE_TO_POINT, nothing otherwise.
///
///   auto *advancedBar = new CorvanToolBarRobotTools(robotId, toolActions, mainWindow);
///   advancedBar->hide();
///
/// The tool actions are not owned. GUI thread only.
class CorvanToolBarRobotTools : public OvQToolBar
{
  Q_OBJECT

public:
  /// Docked in the main window. Without the tool actions the bar stays
  /// empty and unlabelled (reported).
  CorvanToolBarRobotTools(int robotId, CorvanActionsRobotTools *toolActions, QMainWindow *mainWindow,
                          const char *name = nullptr);
  ~CorvanToolBarRobotTools() override;

protected:
  QPointer<CorvanActionsRobotTools> myToolActionsPtr;
};

#endif // CORVANTOOLBARROBOTTOOLS_H
