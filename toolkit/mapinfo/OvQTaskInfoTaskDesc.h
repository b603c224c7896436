#ifndef OVQTASKINFOTASKDESC_H
#define OVQTASKINFOTASKDESC_H

#include "OvQTaskInfo.h"

#include <QStringList>

class QObject;

/// The "TaskDesc" line: one task of the list, with its name, description
/// and classes, for example
///   TaskDesc "Name=announce" "Desc=Say a text" "Class=speech"
/// The classes are joined with "|". "NumArgs" is read but never written;
/// the task's parameters follow as ArgDesc lines.
class OvQTaskInfoTaskDesc : public OvQTaskInfo
{
public:
  /// Keyword "TaskDesc".
  OvQTaskInfoTaskDesc(OvQMapData *mapData, const QString &infoName, int taskListIndex);
  ~OvQTaskInfoTaskDesc() override;

  /// Appends the task's line: 1; 2 for a null task. taskList and param are
  /// not used.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;
  /// Creates the task of the line just read and appends it to the list; a
  /// second definition of a name is refused and the first one kept.
  bool processParams() override;
  /// A new task, not yet in a list; the caller owns it.
  virtual OvQTaskData *createTask(const QString &name, const QString &desc,
                                  const QStringList &classes, int numArgs, QObject *parent);

protected:
  /// For subclasses with a keyword of their own.
  OvQTaskInfoTaskDesc(OvQMapData *mapData, const QString &keyword, const QString &infoName,
                      int taskListIndex);

  /// Appends the line of any task under this object's keyword.
  int writeTaskLine(std::list<OvArgumentBuilder *> *lines, OvQTaskData *task);
};

#endif // OVQTASKINFOTASKDESC_H
