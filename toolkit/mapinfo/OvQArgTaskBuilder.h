#ifndef OVQARGTASKBUILDER_H
#define OVQARGTASKBUILDER_H

#include <list>

class OvArgumentBuilder;
class OvConfigArg;
class OvQMapData;
class OvQTaskData;
class OvQTaskListData;

/// Everything that writes info lines for a data object: the info-line
/// parsers and the composite builders that combine them.
///
/// A line that addArgBuilder appends is a new OvArgumentBuilder made for up
/// to 512 arguments with no separator character; the list owns it. On an
/// error the builder deletes its half-built line and appends nothing.
/// Builders take no locks and are used by one thread at a time.
class OvQArgTaskBuilder
{
public:
  virtual ~OvQArgTaskBuilder() = default;

  /// Appends the lines that describe one object to lines. taskList is the
  /// list being written, task the task (null for the list header), param a
  /// parameter of the task or null; an argument a builder does not need is
  /// null. Result: 0 nothing written, 1 written, 2 error.
  virtual int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                            OvQTaskData *task, const OvConfigArg *param) = 0;
  /// The map data the builder works on; not owned.
  virtual OvQMapData *mapData() = 0;
  virtual void setMapData(OvQMapData *mapData) = 0;
};

#endif // OVQARGTASKBUILDER_H
