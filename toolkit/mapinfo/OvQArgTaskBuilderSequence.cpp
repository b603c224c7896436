/*
 * Forwards each call to a list of child builders, so that several can append lines for one object,
 * and settles the shared map data as children are added.
 */
#include "OvQArgTaskBuilderSequence.h"

#include "OvQAssert.h"

int OvQArgTaskBuilderSequence::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                             OvQTaskListData *taskList, OvQTaskData *task,
                                             const OvConfigArg *param)
{
  int result = 0;
  for (OvQArgTaskBuilder *tb : myTaskBuilders)
  {
    // Checked before the next child runs. Lines that earlier children appended stay in the list
    // after an error.
    if (result == 2)
      break;
    if (!OVQ_ASSERT(tb))
      return 2;
    result = tb->addArgBuilder(lines, taskList, task, param);
  }
  return result;
}

OvQMapData *OvQArgTaskBuilderSequence::mapData()
{
  return myMapData;
}

void OvQArgTaskBuilderSequence::setMapData(OvQMapData *mapData)
{
  myMapData = mapData;
  for (OvQArgTaskBuilder *tb : myTaskBuilders)
  {
    if (OVQ_ASSERT(tb))
      tb->setMapData(mapData);
  }
}

void OvQArgTaskBuilderSequence::addTaskBuilder(OvQArgTaskBuilder *builder)
{
  if (!OVQ_ASSERT(builder != NULL))
    return;
  if (myMapData != nullptr)
    builder->setMapData(myMapData);
  else
    myMapData = builder->mapData();
  myTaskBuilders.push_back(builder);
}
