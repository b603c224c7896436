/*
 * Answers questions about map item prototypes by asking the member robots' managers in the order
 * they were added. A query has liveMembers() turn the guarded pointers into plain ones and takes
 * the first usable answer, except that visibility() compares members and registeredTypes() merges
 * once and then serves its stored list. Members therefore have to be added before the first call
 * of registeredTypes() for their types to be listed.
 */
#include "OvQRobotUnionStartupMapRobotPrototypeMgr.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQRobotToolkit.h"

#include <algorithm>

OvQRobotUnionStartupMapRobotPrototypeMgr::OvQRobotUnionStartupMapRobotPrototypeMgr(int robotId)
  : OvQMapRobotPrototypeMgr(robotId)
{
}

OvQRobotUnionStartupMapRobotPrototypeMgr::~OvQRobotUnionStartupMapRobotPrototypeMgr() = default;

// The plain pointers are a snapshot for one query; they carry no guard, so they must not be kept
// beyond it.
std::vector<OvQMapRobotPrototypeMgr *> OvQRobotUnionStartupMapRobotPrototypeMgr::liveMembers() const
{
  std::vector<OvQMapRobotPrototypeMgr *> members;
  for (const QPointer<OvQMapRobotPrototypeMgr> &member : myMembers)
  {
    OvQMapRobotPrototypeMgr *curProtoMgr = member.data();
    if (OVQ_ASSERT(curProtoMgr != NULL))
      members.push_back(curProtoMgr);
  }
  return members;
}

QStringList OvQRobotUnionStartupMapRobotPrototypeMgr::registeredTypes()
{
  // The flag is set even when no member was present, so an empty first result stays empty. Members
  // with the types Goal, Dock and Dock, Wall give Goal, Dock, Wall.
  if (!myIsTypesMerged)
  {
    for (OvQMapRobotPrototypeMgr *member : liveMembers())
    {
      for (const QString &cur : member->registeredTypes())
      {
        if (!OVQ_ASSERT(!OvQ::isStringEmpty(cur)))
          continue;
        const std::string type = cur.toLatin1().toStdString();
        if (std::find(myTypes.begin(), myTypes.end(), type) == myTypes.end())
          myTypes.push_back(type);
      }
    }
    myIsTypesMerged = true;
  }
  QStringList result;
  for (const std::string &type : myTypes)
    result.append(QString::fromLatin1(type.c_str(), static_cast<int>(type.size())));
  return result;
}

OvQMapCoordItem *OvQRobotUnionStartupMapRobotPrototypeMgr::itemPrototype(const QString &type)
{
  for (OvQMapRobotPrototypeMgr *member : liveMembers())
    if (OvQMapCoordItem *item = member->itemPrototype(type))
      return item;
  return nullptr;
}

OvQCoordDataSubject *OvQRobotUnionStartupMapRobotPrototypeMgr::subjectPrototype(const QString &type)
{
  for (OvQMapRobotPrototypeMgr *member : liveMembers())
    if (OvQCoordDataSubject *subject = member->subjectPrototype(type))
      return subject;
  return nullptr;
}

QString OvQRobotUnionStartupMapRobotPrototypeMgr::toDisplay(const QString &type)
{
  for (OvQMapRobotPrototypeMgr *member : liveMembers())
  {
    QString text = member->toDisplay(type);
    if (!text.isEmpty())
      return text;
  }
  return QString("");
}

QString OvQRobotUnionStartupMapRobotPrototypeMgr::description(const QString &type)
{
  for (OvQMapRobotPrototypeMgr *member : liveMembers())
  {
    QString text = member->description(type);
    if (!text.isEmpty())
      return text;
  }
  return QString("");
}

int OvQRobotUnionStartupMapRobotPrototypeMgr::visibility(const QString &type)
{
  // A lower value counts as more visible, so the search starts at ALWAYS_OFF and can stop at
  // ALWAYS_ON.
  int result = ALWAYS_OFF;
  for (OvQMapRobotPrototypeMgr *member : liveMembers())
  {
    if (result == ALWAYS_ON)
      break;
    // A member without an item prototype for the type has no say, or its answer could win the
    // minimum.
    if (member->itemPrototype(type) != nullptr)
      result = std::min(result, member->visibility(type));
  }
  return result;
}

bool OvQRobotUnionStartupMapRobotPrototypeMgr::isMapDataItem(const QString &type)
{
  for (OvQMapRobotPrototypeMgr *member : liveMembers())
    if (member->itemPrototype(type) != nullptr && member->isMapDataItem(type))
      return true;
  return false;
}

QPixmap OvQRobotUnionStartupMapRobotPrototypeMgr::pixmap(const QString &type)
{
  for (OvQMapRobotPrototypeMgr *member : liveMembers())
  {
    QPixmap result = member->pixmap(type);
    if (!result.isNull())
      return result;
  }
  return QPixmap();
}

void OvQRobotUnionStartupMapRobotPrototypeMgr::addRobot(int aRobotId)
{
  // With itself as a member, the queries would call themselves without end.
  if (!OVQ_ASSERT(aRobotId != robotId()))
    return;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(aRobotId);
  // Duplicates are not checked here; the toolkit's addRobot() turns them away first.
  OvQMapRobotPrototypeMgr *mgr = (toolkit != nullptr) ? toolkit->getPrototypeMgr() : nullptr;
  if (mgr != nullptr)
    myMembers.append(QPointer<OvQMapRobotPrototypeMgr>(mgr));
}

void OvQRobotUnionStartupMapRobotPrototypeMgr::removeRobot(int aRobotId)
{
  for (int i = 0; i < myMembers.size(); ++i)
  {
    OvQMapRobotPrototypeMgr *data = myMembers.at(i).data();
    // A deleted manager can no longer tell its robot id, so its entry stays in the list and is
    // passed over.
    if (!OVQ_ASSERT(data != NULL))
      continue;
    if (data->robotId() == aRobotId)
    {
      myMembers.removeAt(i);
      return;
    }
  }
}
