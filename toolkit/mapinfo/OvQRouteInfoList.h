#ifndef OVQROUTEINFOLIST_H
#define OVQROUTEINFOLIST_H

#include "OvQRouteInfo.h"

#include <QString>

#include <list>

/// The base of the list header lines ("Route NAME", "Macro NAME", ...):
/// a header opens a task list, which becomes the current task list, and
/// clears the current task. Written back as the keyword and the list's name
/// in double quotes.
class OvQRouteInfoList : public OvQRouteInfo
{
public:
  OvQRouteInfoList(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQRouteInfoList() override;

  /// Opens the list named by argument 1 (quotes removed) through
  /// createTaskList(): 1 when a list was opened, 2 otherwise (the current
  /// task list is then null).
  int process(OvArgumentBuilder *args) override;
  /// The header line of taskList: 1; 0 for a null list.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;

  /// The list the header opens, or null (with a log line); not owned.
  virtual OvQTaskListData *createTaskList(const QString &listName, OvArgumentBuilder *args) = 0;
};

#endif // OVQROUTEINFOLIST_H
