#ifndef OVQTASKINFOARGDESC_H
#define OVQTASKINFOARGDESC_H

#include "OvQTaskInfo.h"

#include <map>
#include <string>

/// The "ArgDesc" line: one typed parameter of a task defined by an earlier
/// line of the section, named by "Parent", for example
///   ArgDesc "Name=text" "Parent=announce" "Type=string" "Priority=Important"
///           "Desc=Text to say" "Value=hello"
/// Types are "int", "double", "string" and "bool"; priorities "Important",
/// "Normal" and "Detailed". int and double parameters may carry "Min" and
/// "Max", any parameter a "Display" hint; "Length" is read, never written.
class OvQTaskInfoArgDesc : public OvQTaskInfo
{
public:
  /// Keyword "ArgDesc".
  OvQTaskInfoArgDesc(OvQMapData *mapData, const QString &infoName, int taskListIndex);
  ~OvQTaskInfoArgDesc() override;

  /// Appends the line of one parameter of the task: 1; 0 for a null task or
  /// parameter; 2, with nothing appended, for a type or priority that has
  /// no name. taskList is not used.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *taskParam) override;
  /// Adds the parameter of the line just read to its task; a line that
  /// fails leaves the task's parameters as they were.
  bool processParams() override;

  /// The number the table gives the name read for paramName; ok false when
  /// the text is missing, empty or unknown.
  virtual int getParamPriority(const QString &paramName, bool *ok = nullptr);
  virtual int getParamType(const QString &paramName, bool *ok = nullptr);
  /// The name of the number; null when it has none.
  virtual QString priorityName(int priority);
  virtual QString typeName(int type);

protected:
  std::map<int, std::string> myPriorityNames;
  std::map<int, std::string> myTypeNames;
};

#endif // OVQTASKINFOARGDESC_H
