/*
 * Tries child builders in turn until one returns something other than 0, then falls back on the
 * default builder, whose answer is passed on unchanged.
 */
#include "OvQArgTaskBuilderSwitch.h"

#include "OvQAssert.h"

OvQArgTaskBuilderSwitch::OvQArgTaskBuilderSwitch(OvQArgTaskBuilder *defaultBuilder)
  : myMapData(defaultBuilder != nullptr ? defaultBuilder->mapData() : nullptr),
    myDefaultBuilder(defaultBuilder)
{
}

int OvQArgTaskBuilderSwitch::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                           OvQTaskListData *taskList, OvQTaskData *task,
                                           const OvConfigArg *param)
{
  for (OvQArgTaskBuilder *tb : myTaskBuilders)
  {
    if (!OVQ_ASSERT(tb))
      return 2;
    const int result = tb->addArgBuilder(lines, taskList, task, param);
    // An error ends the search just as a written line does, so the default builder cannot cover it
    // up. With results 0 and 1, a third child is not asked.
    if (result != 0)
      return result;
  }
  if (myDefaultBuilder != nullptr)
    return myDefaultBuilder->addArgBuilder(lines, taskList, task, param);
  return 0;
}

OvQMapData *OvQArgTaskBuilderSwitch::mapData()
{
  return myMapData;
}

void OvQArgTaskBuilderSwitch::setMapData(OvQMapData *mapData)
{
  myMapData = mapData;
  for (OvQArgTaskBuilder *tb : myTaskBuilders)
  {
    if (OVQ_ASSERT(tb))
      tb->setMapData(mapData);
  }
  if (myDefaultBuilder != nullptr)
    myDefaultBuilder->setMapData(mapData);
}

void OvQArgTaskBuilderSwitch::addTaskBuilder(OvQArgTaskBuilder *builder)
{
  if (!OVQ_ASSERT(builder != NULL))
    return;
  if (myMapData != nullptr)
    builder->setMapData(myMapData);
  else
    myMapData = builder->mapData();
  myTaskBuilders.push_back(builder);
}
