#ifndef OVQROUTEINFOMACROTASK_H
#define OVQROUTEINFOMACROTASK_H

#include "OvQRouteInfoTask.h"

class OvQMacroTaskData;

/// The "MacroTask" line: a reference to a macro, by name,
///   MacroTask "patrol"
/// A macro that is defined further down the section is not known yet: the
/// reference is made on a placeholder macro and keeps the name it was read
/// under; resolveReferences(), called once after the section, points it at
/// the macro of that name, or removes it when there is none or when the
/// macro would then contain itself.
///
/// Writing: any macro, route or macro reference is written as its name.
class OvQRouteInfoMacroTask : public OvQRouteInfoTask
{
public:
  /// Keyword "MacroTask".
  OvQRouteInfoMacroTask(OvQMapData *mapData, const QString &infoName);
  /// Deletes the placeholder; references still on it are detached.
  ~OvQRouteInfoMacroTask() override;

  /// 1 for a macro, route or reference; 0 for any other task.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;
  /// A new reference to the macro of that name, or to the placeholder.
  OvQTaskData *createTask(const QString &taskName) override;

  /// Points every reference made on the placeholder at its macro. A
  /// reference whose macro is missing, or whose macro leads back to the list
  /// holding it, is removed and deleted with a warning naming both; the
  /// result is then false.
  virtual bool resolveReferences();

protected:
  /// For subclasses with a keyword of their own.
  OvQRouteInfoMacroTask(OvQMapData *mapData, const QString &keyword, const QString &infoName);

  /// Owned; made on first need ("Unresolved Marker").
  OvQMacroTaskData *myUnresolvedMarker;
};

#endif // OVQROUTEINFOMACROTASK_H
