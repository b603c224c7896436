/*
 * Builds text items that carry a task name and description beside the shown text; the three
 * constructors differ only in how the base item is placed, and the two getters return the stored
 * strings.
 */
#include "OvQListBoxTask.h"

OvQListBoxTask::OvQListBoxTask(QListWidget *listBox, const QString &text, const QString &taskName,
                               const QString &description)
  : OvQListBoxText(listBox, text), myTaskName(taskName), myDescription(description)
{
}

OvQListBoxTask::OvQListBoxTask(const QString &text, const QString &taskName, const QString &description)
  : OvQListBoxText(text), myTaskName(taskName), myDescription(description)
{
}

// The position is settled by the base class; the name and description are stored as in the other
// constructors.
OvQListBoxTask::OvQListBoxTask(QListWidget *listBox, const QString &text, QListWidgetItem *after,
                               const QString &taskName, const QString &description)
  : OvQListBoxText(listBox, text, after), myTaskName(taskName), myDescription(description)
{
}

QString OvQListBoxTask::taskName() const
{
  return myTaskName;
}

QString OvQListBoxTask::description() const
{
  return myDescription;
}
