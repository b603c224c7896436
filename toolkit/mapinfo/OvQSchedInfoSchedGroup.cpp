/*
 * Reads and writes the group line of a schedule. The inherited process() calls the parseTask()
 * here and appends the new group to the open schedule; the base class supplies the time and
 * duration parsing and the first four words of the line, to which this class adds the two flags.
 */
#include "OvQSchedInfoSchedGroup.h"

#include "OvArgumentBuilder.h"
#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQSchedGroupData.h"

#include <QDate>
#include <QDateTime>

OvQSchedInfoSchedGroup::OvQSchedInfoSchedGroup(OvQMapData *mapData, const QString &infoName)
    : OvQSchedInfoSchedItem(mapData, QString::fromLatin1("Group"), infoName)
{
}

OvQSchedInfoSchedGroup::~OvQSchedInfoSchedGroup() = default;

int OvQSchedInfoSchedGroup::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                          OvQTaskListData *taskList, OvQTaskData *task,
                                          const OvConfigArg *param)
{
  if ((task == nullptr) || !task->isMacroTask())
    return 0;
  OvQSchedGroupData *group = qobject_cast<OvQSchedGroupData *>(task);
  if (group == nullptr)
    return 0;

  const int result = OvQSchedInfoSchedItem::addArgBuilder(lines, taskList, task, param);
  if (result == 1)
  {
    // A result of 1 means the base class has just pushed this group's line, so back() is that
    // line. After 0 or 2 it could be another item's line, or the list could be empty.
    OvArgumentBuilder *line = lines->back();
    line->addPlain(group->isOrdered() ? "true" : "false");
    line->addPlain(group->isLoop() ? "true" : "false");
  }
  return result;
}

OvQTaskData *OvQSchedInfoSchedGroup::parseTask(OvArgumentBuilder *args)
{
  if (!OVQ_ASSERT((args != NULL) && (args->getArgc() >= 4) && (mapData() != NULL)))
    return nullptr;

  // Required, but the group names itself after its kind.
  const QString dummyName = stripEnclosing(QString::fromLatin1(args->getArg(1)), '"');
  if (dummyName.isEmpty())
  {
    // The condition's text as the log has always carried it.
    ovqAssertFailed("!dummyName.isNull() & !dummyName.isEmpty()", __FILE__, __LINE__);
    return nullptr;
  }

  const QTime time = parseTime(args);
  const int duration = parseDuration(args);
  // Both words are parsed before either is checked, so a line wrong in both gets a warning for
  // each.
  if (!OVQ_ASSERT(time.isValid() && (duration >= 0)))
    return nullptr;

  // A line of 5 words ending in true has argument 4 but no argument 5, so the group is ordered and
  // does not loop.
  const bool ordered = (args->getArgc() >= 5) && args->isArgBool(4) && args->getArgBool(4);
  const bool loop = (args->getArgc() >= 6) && args->isArgBool(5) && args->getArgBool(5);

  // Only the time of day is kept: a schedule repeats on its days.
  OvQSchedGroupData *group = new OvQSchedGroupData(QDateTime(QDate(), time), mapData());
  group->setDuration(duration);
  group->setOrdered(ordered);
  group->setLoop(loop);
  return group;
}
