#ifndef OVQARGTASKBUILDERSWITCH_H
#define OVQARGTASKBUILDERSWITCH_H

#include "OvQArgTaskBuilder.h"

#include <vector>

/// Offers an object to its child builders in the order they were added; the
/// first that writes it (or fails on it) ends the call. What no child takes
/// goes to the default builder, when there is one: a plain task line for a
/// task that is neither a goal task nor a macro.
///
/// Neither the children nor the default builder are owned. The composite
/// starts with its default builder's map data and shares one map data with
/// its children as the Sequence does.
class OvQArgTaskBuilderSwitch : public OvQArgTaskBuilder
{
public:
  /// The default builder may be null.
  explicit OvQArgTaskBuilderSwitch(OvQArgTaskBuilder *defaultBuilder);
  ~OvQArgTaskBuilderSwitch() override = default;

  OvQArgTaskBuilderSwitch(const OvQArgTaskBuilderSwitch &) = delete;
  OvQArgTaskBuilderSwitch &operator=(const OvQArgTaskBuilderSwitch &) = delete;

  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList, OvQTaskData *task,
                    const OvConfigArg *param) override;
  OvQMapData *mapData() override;
  /// Also sets it on every child and on the default builder.
  void setMapData(OvQMapData *mapData) override;

  /// Appends a child; a null builder is refused.
  virtual void addTaskBuilder(OvQArgTaskBuilder *builder);

private:
  OvQMapData *myMapData = nullptr;
  OvQArgTaskBuilder *myDefaultBuilder;
  std::vector<OvQArgTaskBuilder *> myTaskBuilders;
};

#endif // OVQARGTASKBUILDERSWITCH_H
