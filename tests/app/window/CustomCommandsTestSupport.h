#ifndef TOLVANE_TESTS_APP_WINDOW_CUSTOMCOMMANDSTESTSUPPORT_H
#define TOLVANE_TESTS_APP_WINDOW_CUSTOMCOMMANDSTESTSUPPORT_H

// What the tests of the main window's Custom Commands window share: opening
// it from the robot tools, and the operator's pick in one of its boxes.

#include "CorvanMainWindow.h"
#include "OvQAction.h"
#include "OvQActionsRobotTools.h"
#include "OvQRobotCommandDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QString>
#include <QWidget>

/// The Custom Commands window, opened from the window's robot tools; null
/// when none shows.
inline OvQRobotCommandDialog *openCustomCommandsDialog(CorvanMainWindow &window)
{
  auto *tools = qobject_cast<OvQActionsRobotTools *>(window.getActionSet(CorvanMainWindow::ROBOT_TOOLS_ACTIONS));
  if (tools == nullptr)
    return nullptr;
  tools->getCustomCommandsAction()->trigger();
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *dialog = qobject_cast<OvQRobotCommandDialog *>(widget))
      if (dialog->isVisible())
        return dialog;
  return nullptr;
}

/// The operator picks the entry of the box, as a click in its list does.
inline void chooseComboEntry(QComboBox *box, const QString &text)
{
  box->setCurrentIndex(box->findText(text));
  emit box->textActivated(text);
}

#endif // TOLVANE_TESTS_APP_WINDOW_CUSTOMCOMMANDSTESTSUPPORT_H
