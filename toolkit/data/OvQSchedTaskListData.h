#ifndef OVQSCHEDTASKLISTDATA_H
#define OVQSCHEDTASKLISTDATA_H

#include "OvQTaskListData.h"

#include <QString>

/// The task list of a schedule or a schedule group: ordered, names need not
/// be unique, and only tasks carrying a schedule time are admitted.
class OvQSchedTaskListData : public OvQTaskListData
{
  Q_OBJECT

public:
  OvQSchedTaskListData(const QString &listName, QObject *parent = nullptr,
                       const char *name = nullptr);
  ~OvQSchedTaskListData() override;

  OvQSchedTaskListData(const OvQSchedTaskListData &) = delete;
  OvQSchedTaskListData &operator=(const OvQSchedTaskListData &) = delete;

  bool isFlagBit0Set() override;
  bool hasUniqueNames() override;
  bool isOrdered() override;
  /// Refused (false, assertion warning) for a task without schedule time.
  bool append(OvQTaskData *task, bool emitSignal) override;
  /// Refused (false, assertion warning) for a task without schedule time.
  bool insert(int index, OvQTaskData *task, bool emitSignal) override;
  /// Clones of the items, initialized; an item that cannot be cloned (a
  /// scheduled route whose route is gone) is left out.
  OvQTaskListData *clone() override;
  void refreshArgTasks() override;
};

#endif // OVQSCHEDTASKLISTDATA_H
