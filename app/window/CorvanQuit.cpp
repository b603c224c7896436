/*
 * Decides whether the program may end and clears the screen once it may. The open editors are
 * found among Qt's top-level widgets by their type, then asked one after another until one
 * refuses. A static flag spans the questions, so a request arriving from a nested event loop is
 * turned away. Hiding the windows is a separate step for the caller, after a confirmed answer.
 */
#include "CorvanQuit.h"

#include "OvQConfigDialog.h"
#include "OvQMessageOfTheDayDialog.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

bool CorvanQuit::ourIsAsking = false;

namespace
{

/// The editors of the program, configuration editors first; guarded, as
/// each question runs an event loop in which another may go.
QList<QPointer<QWidget>> findEditors()
{
  // Two lists are joined at the end because the order of topLevelWidgets() is not one to rely on.
  QList<QPointer<QWidget>> configEditors;
  QList<QPointer<QWidget>> messageEditors;
  for (QWidget *widget : QApplication::topLevelWidgets())
  {
    if (qobject_cast<OvQConfigDialog *>(widget) != nullptr)
      configEditors << widget;
    else if (qobject_cast<OvQMessageOfTheDayDialog *>(widget) != nullptr)
      messageEditors << widget;
  }
  return configEditors + messageEditors;
}

} // namespace

bool CorvanQuit::hasUnsavedWork()
{
  for (const QPointer<QWidget> &widget : findEditors())
  {
    if (auto *configEditor = qobject_cast<OvQConfigDialog *>(widget.data()))
    {
      if (configEditor->hasUnsavedWork())
        return true;
    }
    else if (auto *messageEditor = qobject_cast<OvQMessageOfTheDayDialog *>(widget.data()))
    {
      if (messageEditor->hasUnsavedWork())
        return true;
    }
  }
  return false;
}

bool CorvanQuit::isAsking()
{
  return ourIsAsking;
}

bool CorvanQuit::confirm()
{
  if (ourIsAsking)
  {
    qDebug("CorvanQuit::confirm() a quit is asking already; this one waits for its answer");
    return false;
  }
  ourIsAsking = true;
  bool isConfirmed = true;
  // The list is taken once: an editor opened while a question is up is not asked in this round.
  const QList<QPointer<QWidget>> editors = findEditors();
  for (const QPointer<QWidget> &widget : editors)
  {
    if (widget.isNull())
      continue;
    if (auto *configEditor = qobject_cast<OvQConfigDialog *>(widget.data()))
      isConfirmed = configEditor->confirmQuit();
    else if (auto *messageEditor = qobject_cast<OvQMessageOfTheDayDialog *>(widget.data()))
      isConfirmed = messageEditor->confirmQuit();
    // The first refusal ends the round, so later editors are not asked.
    if (!isConfirmed)
      break;
  }
  // Reached on both outcomes; a return added inside the loop would leave the flag set and refuse
  // later quits.
  ourIsAsking = false;
  if (!isConfirmed)
    qDebug("CorvanQuit::confirm() an editor keeps the program running");
  return isConfirmed;
}

void CorvanQuit::hideOtherWindows(QWidget *kept)
{
  // The list is taken before any window is hidden, as hiding one may make
  // another the active window.
  const QWidgetList topLevels = QApplication::topLevelWidgets();
  QList<QPointer<QWidget>> shown;
  for (QWidget *widget : topLevels)
  {
    if (widget != kept && widget->isVisible())
      shown << widget;
  }
  for (const QPointer<QWidget> &widget : shown)
  {
    // Hiding one window may delete another, which the guarded pointer then shows as null.
    if (!widget.isNull())
      widget->hide();
  }
}
