/*
 * Presents several robots as one toolkit while a main window is built for all of them. addRobot()
 * enters a robot in the member list and passes its id to the commander and the union objects,
 * which look up their own part of that robot's toolkit. Questions are then answered by a union
 * object, by the first member with an answer, or from remembered results. setInit(true) ends the
 * gathering, so members have to be added, and names and configurations asked for, before it. A
 * member's shutdown signal undoes its addRobot() in the same places.
 */
#include "OvQRobotUnionStartupToolkit.h"

#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQConfigData.h"
#include "OvQEnv.h"
#include "OvQRobotAuxTextData.h"
#include "OvQRobotUnionStartupAudioData.h"
#include "OvQRobotUnionStartupCameraCollectionData.h"
#include "OvQRobotUnionStartupCommander.h"
#include "OvQRobotUnionStartupConfigData.h"
#include "OvQRobotUnionStartupMapRobotPrototypeMgr.h"
#include "OvQRobotUnionStartupRobotData.h"
#include "OvQRobotUnionStartupStatusData.h"

#include <string>

OvQRobotUnionStartupToolkit::OvQRobotUnionStartupToolkit(int robotId) : OvQRobotToolkit(robotId)
{
  OvLog::log(OvLog::Normal, "%s", std::string(67, '-').c_str());
  OvLog::log(OvLog::Normal, "OvQRobotUnionStartupToolkit creating toolkit id %i", robotId);
  // All parts get the union's own robot id, the one their addRobot() refuses as a member. The two
  // configuration pictures are not made here, because they need a member to copy from; they stay
  // null until a configuration getter finds one.
  myCommander = new OvQRobotUnionStartupCommander(robotId);
  OVQ_CHECK_PTR(myCommander);
  myUnionAudioData = new OvQRobotUnionStartupAudioData(robotId);
  OVQ_CHECK_PTR(myUnionAudioData);
  myUnionCameraData = new OvQRobotUnionStartupCameraCollectionData(robotId);
  OVQ_CHECK_PTR(myUnionCameraData);
  myUnionRobotData = new OvQRobotUnionStartupRobotData(robotId);
  OVQ_CHECK_PTR(myUnionRobotData);
  myUnionStatusData = new OvQRobotUnionStartupStatusData(robotId);
  OVQ_CHECK_PTR(myUnionStatusData);
  myUnionPrototypeMgr = new OvQRobotUnionStartupMapRobotPrototypeMgr(robotId);
  OVQ_CHECK_PTR(myUnionPrototypeMgr);
  connect(OvQEnv::getIt(), &OvQEnv::robotToolkitShutdown, this,
          &OvQRobotUnionStartupToolkit::handleRobotToolkitShutdown);
}

OvQRobotUnionStartupToolkit::~OvQRobotUnionStartupToolkit()
{
  // Only the parts created by this class are deleted. Clearing the member list drops guarded
  // pointers and leaves the members' toolkits alone. The configuration pictures may still be null
  // here, which delete accepts.
  delete myCommander;
  myCommander = nullptr;
  delete myUnionAudioData;
  myUnionAudioData = nullptr;
  delete myUnionCameraData;
  myUnionCameraData = nullptr;
  delete myUnionRobotData;
  myUnionRobotData = nullptr;
  delete myUnionStatusData;
  myUnionStatusData = nullptr;
  delete myUnionPrototypeMgr;
  myUnionPrototypeMgr = nullptr;
  delete myUnionConfigData;
  myUnionConfigData = nullptr;
  delete myUnionServerConfigData;
  myUnionServerConfigData = nullptr;
  myToolkitList.clear();
  myDataNames.clear();
  myAuxDataNames.clear();
}

QString OvQRobotUnionStartupToolkit::robotName() const
{
  return QStringLiteral("Start-up");
}

int OvQRobotUnionStartupToolkit::centralServerRobotId() const
{
  for (const QPointer<OvQRobotToolkit> &member : myToolkitList)
    if (!member.isNull() && member->isCentralServer())
      return member->robotId();
  return 0;
}

void OvQRobotUnionStartupToolkit::init()
{
}

OvQMapRobotPrototypeMgr *OvQRobotUnionStartupToolkit::getPrototypeMgr()
{
  return myUnionPrototypeMgr;
}

OvQRobotCommander *OvQRobotUnionStartupToolkit::getRobotCommander()
{
  return myCommander;
}

// Only a yes is remembered, so before initialization a name that was not found is searched again
// on the next call. setInit() does not ask for names in advance: a name first asked for after
// initialization answers false, even if a member has that data. A remembered name also outlives
// the member that supplied it.
bool OvQRobotUnionStartupToolkit::dataExists(const QString &dataTypeName)
{
  if (dataTypeName.isNull())
    return false;
  std::string name = dataTypeName.toLatin1().toStdString();
  if (isInitialized())
  {
    auto found = myDataNames.find(name);
    return found != myDataNames.end() && found->second;
  }
  for (const QPointer<OvQRobotToolkit> &member : myToolkitList)
  {
    if (!member.isNull() && member->dataExists(dataTypeName))
    {
      myDataNames[name] = true;
      return true;
    }
  }
  return false;
}

OvQRobotData *OvQRobotUnionStartupToolkit::getRobotData()
{
  return myUnionRobotData;
}

OvQClientActionData *OvQRobotUnionStartupToolkit::getClientActionData()
{
  // The object still belongs to the member, so it can disappear with that member and the answer
  // can move to the next one. Callers should ask again rather than keep the pointer. The same
  // holds for the other getters built on firstMemberAnswer().
  return firstMemberAnswer<OvQClientActionData>(
      [](OvQRobotToolkit *toolkit) { return toolkit->getClientActionData(); });
}

OvQCameraCollectionData *OvQRobotUnionStartupToolkit::getCameraCollectionData()
{
  return myUnionCameraData;
}

OvQCommMonitorData *OvQRobotUnionStartupToolkit::getCommMonitorData()
{
  return firstMemberAnswer<OvQCommMonitorData>(
      [](OvQRobotToolkit *toolkit) { return toolkit->getCommMonitorData(); });
}

// While gathering, this hands out a member's live configuration; after initialization it hands out
// the union's own read-only picture. That picture exists only if this getter found a configuration
// before setInit(true); otherwise the answer is null from then on.
OvQConfigData *OvQRobotUnionStartupToolkit::getConfigData()
{
  if (isInitialized())
    return myUnionConfigData;
  OvQConfigData *chosen = nullptr;
  // The first pass wants a configuration with content, the second accepts an empty one. If the
  // first member's is empty and the second member's is filled, the second is chosen; if both are
  // empty, the first is.
  for (const QPointer<OvQRobotToolkit> &member : myToolkitList)
  {
    OvQConfigData *data = member.isNull() ? nullptr : member->getConfigData();
    if (data != nullptr && !data->isEmpty())
    {
      chosen = data;
      break;
    }
  }
  if (chosen == nullptr)
  {
    for (const QPointer<OvQRobotToolkit> &member : myToolkitList)
    {
      OvQConfigData *data = member.isNull() ? nullptr : member->getConfigData();
      if (data != nullptr)
      {
        chosen = data;
        break;
      }
    }
  }
  // The picture is taken once, from the first configuration chosen. Later calls may return another
  // member's live data, but they do not replace the picture.
  if (chosen != nullptr && myUnionConfigData == nullptr)
  {
    myUnionConfigData = new OvQRobotUnionStartupConfigData(robotId(), chosen);
    OVQ_CHECK_PTR(myUnionConfigData);
  }
  return chosen;
}

// Works like getConfigData() with a picture of its own, but takes the first member's non-null
// answer without looking at whether it is empty.
OvQConfigData *OvQRobotUnionStartupToolkit::getServerConfigData()
{
  if (isInitialized())
    return myUnionServerConfigData;
  OvQConfigData *chosen = nullptr;
  for (const QPointer<OvQRobotToolkit> &member : myToolkitList)
  {
    OvQConfigData *data = member.isNull() ? nullptr : member->getServerConfigData();
    if (data != nullptr)
    {
      chosen = data;
      break;
    }
  }
  if (chosen != nullptr && myUnionServerConfigData == nullptr)
  {
    myUnionServerConfigData = new OvQRobotUnionStartupConfigData(robotId(), chosen);
    OVQ_CHECK_PTR(myUnionServerConfigData);
  }
  return chosen;
}

OvQDockingStatusData *OvQRobotUnionStartupToolkit::getDockingStatusData()
{
  return firstMemberAnswer<OvQDockingStatusData>(
      [](OvQRobotToolkit *toolkit) { return toolkit->getDockingStatusData(); });
}

OvQDownloadStatusData *OvQRobotUnionStartupToolkit::getDownloadStatusData()
{
  return firstMemberAnswer<OvQDownloadStatusData>(
      [](OvQRobotToolkit *toolkit) { return toolkit->getDownloadStatusData(); });
}

OvQRobotAuxPolyData *OvQRobotUnionStartupToolkit::getLocalizationData()
{
  return firstMemberAnswer<OvQRobotAuxPolyData>(
      [](OvQRobotToolkit *toolkit) { return toolkit->getLocalizationData(); });
}

OvQMapData *OvQRobotUnionStartupToolkit::getMapData(QObject *, const char *)
{
  // The caller's receiver and member name are dropped and nulls are passed on, so the caller has
  // to make its own signal connections.
  return firstMemberAnswer<OvQMapData>(
      [](OvQRobotToolkit *toolkit) { return toolkit->getMapData(nullptr, nullptr); });
}

OvQMappingStatusData *OvQRobotUnionStartupToolkit::getMappingStatusData()
{
  return firstMemberAnswer<OvQMappingStatusData>(
      [](OvQRobotToolkit *toolkit) { return toolkit->getMappingStatusData(); });
}

OvQRobotAuxPolyData *OvQRobotUnionStartupToolkit::getPathData()
{
  return firstMemberAnswer<OvQRobotAuxPolyData>(
      [](OvQRobotToolkit *toolkit) { return toolkit->getPathData(); });
}

OvQRobotStatusData *OvQRobotUnionStartupToolkit::getRobotStatusData()
{
  return myUnionStatusData;
}

OvQRouteListData *OvQRobotUnionStartupToolkit::getRouteListData()
{
  return firstMemberAnswer<OvQRouteListData>(
      [](OvQRobotToolkit *toolkit) { return toolkit->getRouteListData(); });
}

OvQScheduleData *OvQRobotUnionStartupToolkit::getScheduleData()
{
  return firstMemberAnswer<OvQScheduleData>(
      [](OvQRobotToolkit *toolkit) { return toolkit->getScheduleData(); });
}

OvQTaskListData *OvQRobotUnionStartupToolkit::getSchedTaskListData()
{
  return firstMemberAnswer<OvQTaskListData>(
      [](OvQRobotToolkit *toolkit) { return toolkit->getSchedTaskListData(); });
}

OvQTaskListData *OvQRobotUnionStartupToolkit::getTaskListData()
{
  return firstMemberAnswer<OvQTaskListData>(
      [](OvQRobotToolkit *toolkit) { return toolkit->getTaskListData(); });
}

// Names are added in member order without duplicates, and those of a member that has left remain.
// setInit() does not call this, so without a call before initialization the list stays empty.
QStringList OvQRobotUnionStartupToolkit::getAuxDataNames()
{
  if (!isInitialized())
  {
    for (const QPointer<OvQRobotToolkit> &member : myToolkitList)
    {
      if (member.isNull())
        continue;
      const QStringList names = member->getAuxDataNames();
      for (const QString &name : names)
        if (!myAuxDataNames.contains(name))
          myAuxDataNames.append(name);
    }
  }
  return QStringList(myAuxDataNames);
}

OvQRobotAuxPolyData *OvQRobotUnionStartupToolkit::getAuxData(const QString &name)
{
  return firstMemberAnswer<OvQRobotAuxPolyData>(
      [&name](OvQRobotToolkit *toolkit) { return toolkit->getAuxData(name); });
}

bool OvQRobotUnionStartupToolkit::hasAuxTextData()
{
  // Unlike the remembered names, this value is overwritten by each call while gathering, so it can
  // return to false. The last value stored before initialization is the one that stays, and it is
  // false if nobody asked.
  if (!isInitialized())
    myHasAuxText = OvQRobotToolkit::hasAuxTextData();
  return myHasAuxText;
}

// Starting from a count of 0 and requiring a strictly greater one passes over members without
// texts and keeps the first of equals. Counts of 3, 5 and 5 choose the second member; counts of 0
// and 0 give null.
OvQRobotAuxTextData *OvQRobotUnionStartupToolkit::getAuxTextData()
{
  int bestRobotId = 0;
  int bestCount = 0;
  lock();
  for (const QPointer<OvQRobotToolkit> &member : myToolkitList)
  {
    OvQRobotAuxTextData *data = member.isNull() ? nullptr : member->getAuxTextData();
    if (data == nullptr)
      continue;
    int count = data->numItems();
    if (count > bestCount)
    {
      bestCount = count;
      bestRobotId = member->robotId();
    }
  }
  unlock();
  if (bestRobotId == 0)
    return nullptr;
  // Only the robot id is carried out of the locked part, so the toolkit is looked up again and may
  // be gone by then.
  OvQRobotToolkit *best = OvQRobotToolkit::getIt(bestRobotId);
  return best != nullptr ? best->getAuxTextData() : nullptr;
}

OvQAudioData *OvQRobotUnionStartupToolkit::getAudioData()
{
  return myUnionAudioData;
}

OvQDirData *OvQRobotUnionStartupToolkit::getDirData()
{
  return firstMemberAnswer<OvQDirData>(
      [](OvQRobotToolkit *toolkit) { return toolkit->getDirData(); });
}

OvQClientFileTransferMgr *OvQRobotUnionStartupToolkit::getFileTransferMgr()
{
  return firstMemberAnswer<OvQClientFileTransferMgr>(
      [](OvQRobotToolkit *toolkit) { return toolkit->getFileTransferMgr(); });
}

OvQClientMessageMgr *OvQRobotUnionStartupToolkit::getMessageMgr()
{
  return firstMemberAnswer<OvQClientMessageMgr>(
      [](OvQRobotToolkit *toolkit) { return toolkit->getMessageMgr(); });
}

OvQSubRobotListData *OvQRobotUnionStartupToolkit::getSubRobotListData()
{
  return firstMemberAnswer<OvQSubRobotListData>(
      [](OvQRobotToolkit *toolkit) { return toolkit->getSubRobotListData(); });
}

// Producers are not forwarded from the members as the data objects are, so code working with the
// union has to cope with null from each of these getters.
OvQRobotProducer *OvQRobotUnionStartupToolkit::getRobotProducer() { return nullptr; }
OvQClientActionProducer *OvQRobotUnionStartupToolkit::getClientActionProducer() { return nullptr; }
OvQCameraCollectionProducer *OvQRobotUnionStartupToolkit::getCameraCollectionProducer() { return nullptr; }
OvQDataProducer *OvQRobotUnionStartupToolkit::getCameraProducer(const QString &) { return nullptr; }
OvQCommMonitorProducer *OvQRobotUnionStartupToolkit::getCommMonitorProducer() { return nullptr; }
OvQDockingStatusProducer *OvQRobotUnionStartupToolkit::getDockingStatusProducer() { return nullptr; }
OvQClientRobotAuxPolyProducer *OvQRobotUnionStartupToolkit::getLocalizationProducer() { return nullptr; }
OvQMappingStatusProducer *OvQRobotUnionStartupToolkit::getMappingStatusProducer() { return nullptr; }
OvQClientRobotAuxPolyProducer *OvQRobotUnionStartupToolkit::getPathProducer() { return nullptr; }
OvQRobotStatusProducer *OvQRobotUnionStartupToolkit::getRobotStatusProducer() { return nullptr; }
OvQClientRobotTaskListProducer *OvQRobotUnionStartupToolkit::getSchedTaskListProducer() { return nullptr; }
OvQClientRobotTaskListProducer *OvQRobotUnionStartupToolkit::getTaskListProducer() { return nullptr; }
OvQClientRobotAuxPolyProducer *OvQRobotUnionStartupToolkit::getAuxDataProducer(const QString &) { return nullptr; }
OvQClientRobotAuxTextProducer *OvQRobotUnionStartupToolkit::getAuxTextProducer() { return nullptr; }
OvQVideoProducer *OvQRobotUnionStartupToolkit::getVideoProducer(const QString &) { return nullptr; }
OvQMapProducer *OvQRobotUnionStartupToolkit::getMapProducer() { return nullptr; }
OvQRouteListProducer *OvQRobotUnionStartupToolkit::getRouteListProducer() { return nullptr; }
OvQClientSubRobotListProducer *OvQRobotUnionStartupToolkit::getSubRobotListProducer() { return nullptr; }

// All checks come before the first change, so a refused robot leaves the list and the parts
// untouched. A robot added after setInit(true) can still serve the getters that ask members, but
// it does not widen the frozen answers.
void OvQRobotUnionStartupToolkit::addRobot(int aRobotId)
{
  if (!OVQ_ASSERT(aRobotId != robotId()))
    return;
  OvQRobotToolkit *newToolkit = OvQRobotToolkit::getIt(aRobotId);
  if (!OVQ_ASSERT(newToolkit != NULL))
    return;
  // This is an ordinary case and is not reported, so the caller has to add the robot again once
  // its toolkit is initialized.
  if (!newToolkit->isInitialized())
    return;
  for (const QPointer<OvQRobotToolkit> &member : myToolkitList)
  {
    OvQRobotToolkit *toolkit = member.data();
    // The null test in front matters: a deleted member would otherwise fail the assertion and stop
    // the new robot from being added. A living member with the same id does stop it, which keeps a
    // robot from being entered twice in the parts.
    if (toolkit != nullptr && !OVQ_ASSERT((toolkit != NULL) && (toolkit->robotId() != aRobotId)))
      return;
  }
  OvLog::log(OvLog::Normal, "OvQRobotUnionStartupToolkit::addRobot() adding %s id %i",
             newToolkit->robotName().toLatin1().constData(), aRobotId);
  myToolkitList.append(QPointer<OvQRobotToolkit>(newToolkit));
  // Each part gets only the id and fetches what it needs through the robot's registered toolkit.
  myCommander->addRobot(aRobotId);
  myUnionAudioData->addRobot(aRobotId);
  myUnionCameraData->addRobot(aRobotId);
  myUnionRobotData->addRobot(aRobotId);
  myUnionStatusData->addRobot(aRobotId);
  myUnionPrototypeMgr->addRobot(aRobotId);
}

QList<int> OvQRobotUnionStartupToolkit::getMemberIds() const
{
  QList<int> ids;
  // Members already deleted are left out, so the result can be shorter than the member list.
  for (const QPointer<OvQRobotToolkit> &member : myToolkitList)
    if (!member.isNull())
      ids.append(member->robotId());
  return ids;
}

void OvQRobotUnionStartupToolkit::setInit()
{
  setInit(true);
}

// The toolkit's own state changes first, which does not disturb the robot and status data: they
// check their own state and still search the members before freezing. The prototype manager is not
// told, as it fixes its type list on first use. Data names, auxiliary names and configurations are
// not gathered here; they keep what was asked for earlier.
void OvQRobotUnionStartupToolkit::setInit(bool isInit)
{
  OvQRobotToolkit::setInit(isInit);
  myCommander->setInit(isInit);
  myUnionAudioData->setInitialized(isInit);
  myUnionCameraData->setInitialized(isInit);
  myUnionRobotData->setInitialized(isInit);
  myUnionStatusData->setInitialized(isInit);
}

void OvQRobotUnionStartupToolkit::handleRobotToolkitShutdown(int aRobotId, const QString &)
{
  // Entries stay in the list in this case and their guarded pointers turn null as the toolkits are
  // deleted, which is why loops over the members test for null.
  if (OvQEnv::getIt()->isShuttingDown())
    return;
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(aRobotId);
  for (int i = 0; i < myToolkitList.size(); ++i)
  {
    OvQRobotToolkit *member = myToolkitList.at(i).data();
    // Both the object and the id must match, so a different toolkit registered under the same id
    // does not remove this member. If the environment no longer knows the toolkit, nothing is
    // removed.
    if (member == nullptr || member != toolkit || member->robotId() != aRobotId)
      continue;
    myToolkitList.removeAt(i);
    // The robot data, status data and prototype manager find their entry by reading the id from
    // the member's object, so this has to run while those objects still exist. Answers they have
    // already remembered are kept.
    myCommander->removeRobot(aRobotId);
    myUnionAudioData->removeRobot(aRobotId);
    myUnionCameraData->removeRobot(aRobotId);
    myUnionRobotData->removeRobot(aRobotId);
    myUnionStatusData->removeRobot(aRobotId);
    myUnionPrototypeMgr->removeRobot(aRobotId);
    return;
  }
}
