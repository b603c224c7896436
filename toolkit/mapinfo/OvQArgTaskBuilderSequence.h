#ifndef OVQARGTASKBUILDERSEQUENCE_H
#define OVQARGTASKBUILDERSEQUENCE_H

#include "OvQArgTaskBuilder.h"

#include <vector>

/// Runs every child builder, in the order they were added, on the same
/// object: a goal task is written as its task line followed by its
/// attribute lines. The result is that of the last child that ran; an
/// error of one child stops the others.
///
/// The children are not owned. The composite shares one map data with its
/// children: the first child added to a composite without one lends it its
/// map data, and every other child is given the composite's.
class OvQArgTaskBuilderSequence : public OvQArgTaskBuilder
{
public:
  OvQArgTaskBuilderSequence() = default;
  ~OvQArgTaskBuilderSequence() override = default;

  OvQArgTaskBuilderSequence(const OvQArgTaskBuilderSequence &) = delete;
  OvQArgTaskBuilderSequence &operator=(const OvQArgTaskBuilderSequence &) = delete;

  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList, OvQTaskData *task,
                    const OvConfigArg *param) override;
  OvQMapData *mapData() override;
  /// Also sets it on every child.
  void setMapData(OvQMapData *mapData) override;

  /// Appends a child; a null builder is refused.
  virtual void addTaskBuilder(OvQArgTaskBuilder *builder);

private:
  OvQMapData *myMapData = nullptr;
  std::vector<OvQArgTaskBuilder *> myTaskBuilders;
};

#endif // OVQARGTASKBUILDERSEQUENCE_H
