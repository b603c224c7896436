#ifndef OVQLISTBOXTASK_H
#define OVQLISTBOXTASK_H

#include "OvQListBoxText.h"

#include <QString>

class QListWidget;
class QListWidgetItem;

/// One task in the task list box: a text item showing the task's name that
/// also keeps the name and the description, so that the box can show the
/// description of the highlighted task without going back to the task list.
/// The texts come from the robot server; the item paints them as plain text.
class OvQListBoxTask : public OvQListBoxText
{
public:
  OvQListBoxTask(QListWidget *listBox, const QString &text, const QString &taskName,
                 const QString &description);
  OvQListBoxTask(const QString &text, const QString &taskName, const QString &description);
  /// Inserted after the given item of the list box (first when null).
  OvQListBoxTask(QListWidget *listBox, const QString &text, QListWidgetItem *after, const QString &taskName,
                 const QString &description);

  QString taskName() const;
  QString description() const;

protected:
  QString myTaskName;
  QString myDescription;
};

#endif // OVQLISTBOXTASK_H
