/*
 * Keeps the shared state of one map: its id, robots, edited flags, features, scan file information
 * and remainder lines. Callers may come from several threads, so shared state is read and changed
 * between lock() and unlock(), while the edited flags are atomic and can be read without the lock.
 * Changes that listeners must hear of are posted as events, and customEvent() turns each event
 * into the matching signal when it is delivered. A save takes a snapshot of the edited flags,
 * hands the work to the producer and is settled by notifySaveComplete(). The larger private data
 * sits in a separate record that the map data creates and deletes.
 */
#include "OvQMapData.h"

#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQMapDataImpl.h"
#include "OvQMapDefaultPrototypesMap.h"
#include "OvQMapProducer.h"
#include "OvQScanFileInfo.h"
#include "OvLog.h"
#include "OvQTextUtil.h"

#include <algorithm>
#include <cstdint>

// Goes up early in the constructor body and down at the very end of the destructor, so an object
// still being torn down counts as live. It is atomic because no lock is shared between different
// map data objects.
std::atomic<int> OvQMapData::ourObjectCount(0);

namespace
{
// Widens the pointer to the exact type that the %llx in the log formats expects, whatever the
// pointer size of the platform.
unsigned long long addressOf(const void *object)
{
  return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(object));
}

// Characters outside Latin-1 do not survive this conversion, so the result suits logs and Latin-1
// model texts but not arbitrary Unicode.
std::string toText(const QString &text)
{
  return text.toLatin1().toStdString();
}

// Guards each use of a caller's edit type as an array index; the valid range is 0 to
// EDIT_TYPE_COUNT - 1.
bool isEditType(int editType)
{
  return editType >= 0 && editType < OvQMapData::EDIT_TYPE_COUNT;
}

// Parameters of the map data's emit-signal events: a missing one reads as a
// null text, false, or the given integer.
QString textParam(const QVariant *param)
{
  return param != nullptr ? param->toString() : QString();
}

bool boolParam(const QVariant *param)
{
  return param != nullptr && param->toBool();
}

// The caller picks the fallback because no single value fits: robot ids use 0, which addRobotId()
// never stores, while list indexes use -1, since 0 could be a real index.
int intParam(const QVariant *param, int missing)
{
  return param != nullptr ? param->toInt() : missing;
}
} // namespace

// ---- private record -----------------------------------------------------------

OvQMapDataImpl::OvQMapDataImpl()
    : myProducerPtr(),
      myScanMap(),
      mySummaryScan(nullptr),
      myActiveObjectMap(),
      myInactiveObjectMap(),
      myTaskLists{},
      myMasterGoalTaskPtr(),
      myScanFileInfo(nullptr),
      myRemainderLines(),
      myEditedRaises{},
      mySaveSnapshot(),
      myPendingSaves(0)
{
}

// Runs from the body of the map data's destructor, before QObject deletes the children, so the
// lists are gone by the time the objects they point to are deleted.
OvQMapDataImpl::~OvQMapDataImpl()
{
  for (auto &entry : myScanMap)
    delete entry.second;
  myScanMap.clear();
  delete mySummaryScan;
  mySummaryScan = nullptr;
  // The lists go; the objects in them are Qt children of the map data and
  // go with it.
  for (auto &entry : myActiveObjectMap)
    delete entry.second;
  myActiveObjectMap.clear();
  for (auto &entry : myInactiveObjectMap)
    delete entry.second;
  myInactiveObjectMap.clear();
  delete myScanFileInfo;
  myScanFileInfo = nullptr;
  myRemainderLines.clear();
  myProducerPtr.clear();
  myMasterGoalTaskPtr.clear();
}

// ---- construction ---------------------------------------------------------------

OvQMapData::OvQMapData(const OvQMapId &mapId, QObject *producer)
    : OvQDataSubject(nullptr, nullptr, nullptr, false),
      myMutex(),
      myImpl(nullptr),
      myMapId(mapId),
      myPrototypeMgr(),
      myRobotIds(),
      mySupportedFeatures(),
      myDefaultRotation(0.0),
      myScanTypes(),
      myDataLineTypes(),
      myScanTypeDisplayMap()
{
  // Set one by one because, before C++20, a default-constructed std::atomic holds no defined
  // value.
  for (std::atomic<bool> &flag : myEditedFlags)
    flag.store(false);
  ++ourObjectCount;
  OvLog::log(OvLog::Normal, "%s OvQMapData created (0x%llx)", toText(myMapId.text()).c_str(),
             addressOf(this));
  setObjectName(QStringLiteral("Map Data"));

  // From here on the accessors can be used; many of them go through this record without testing it
  // for null.
  myImpl = new OvQMapDataImpl();
  myImpl->myProducerPtr = producer;

  if (!myMapId.isNull())
  {
    OvQMapDefaultPrototypesMap defaults;
    defaults.registerDefaults(&myPrototypeMgr);
  }
  addScanType(QLatin1String(""));
}

OvQMapData::~OvQMapData()
{
  // The text is taken once up front so that both log lines show the same id.
  const std::string idText = toText(myMapId.text());
  OvLog::log(OvLog::Normal, "%s OvQMapData destructor called (0x%llx)", idText.c_str(),
             addressOf(this));
  // Must come before the record is deleted, because setMapProducer() writes into it.
  setMapProducer(nullptr);
  delete myImpl;
  myImpl = nullptr;
  OvLog::log(OvLog::Normal, "%s OvQMapData destructor completed (0x%llx)", idText.c_str(),
             addressOf(this));
  --ourObjectCount;
}

void OvQMapData::printObjectCount()
{
  qWarning("OvQMapData current object count = %i", ourObjectCount.load());
}

// ---- data subject ---------------------------------------------------------------

bool OvQMapData::isInitialized()
{
  return OvQDataSubject::isInitialized();
}

bool OvQMapData::connectInitialized(QObject *receiver, const char *initSlot,
                                    const char *destroyedSlot)
{
  return OvQDataSubject::connectInitialized(receiver, initSlot, destroyedSlot);
}

// The mutex has to be recursive: several methods call another locking method while they hold the
// lock, for instance setScanFileInfo() calling setEdited().
QRecursiveMutex *OvQMapData::getMutex()
{
  return &myMutex;
}

// Zero stands for no particular robot; the robots using the map are kept in the id list instead,
// which refuses 0.
int OvQMapData::robotId() const
{
  return 0;
}

bool OvQMapData::isTemporary()
{
  return false;
}

void OvQMapData::disconnectPrototypePrefs()
{
  myPrototypeMgr.disconnectPrototypePrefs();
}

// The producer is not owned: replacing it or passing null only drops the pointer and deletes
// nothing.
void OvQMapData::setMapProducer(QObject *producer)
{
  lock("OvQMapData::setMapProducer()");
  myImpl->myProducerPtr = producer;
  unlock("OvQMapData::setMapProducer()");
}

QObject *OvQMapData::getMapProducer()
{
  lock("OvQMapData::getMapProducer()");
  QObject *producer = myImpl->myProducerPtr.data();
  unlock("OvQMapData::getMapProducer()");
  return producer;
}

OvQMapPrototypeMgr *OvQMapData::getPrototypeMgr()
{
  return &myPrototypeMgr;
}

// ---- identity ------------------------------------------------------------------

const OvQMapId &OvQMapData::mapId()
{
  return myMapId;
}

// Setting the id it already has posts nothing. Otherwise both texts are captured under the lock,
// so the notice describes exactly this change even if another one follows at once. The new text
// travels first and the old one second, the order in which customEvent() hands them to
// mapIdChanged().
void OvQMapData::setMapId(const OvQMapId &mapId)
{
  lock("OvQMapData::setMapId()");
  if (mapId == myMapId)
  {
    unlock("OvQMapData::setMapId()");
    return;
  }
  // Texts that keep the null id apart from an empty name, so that the
  // registry can find the entry to move.
  const QString oldText = myMapId.idText();
  myMapId = mapId;
  const QString newText = myMapId.idText();
  unlock("OvQMapData::setMapId()");
  postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_MAP_ID_CHANGED, new QVariant(newText),
                                             new QVariant(oldText)));
}

// ---- robots ----------------------------------------------------------------------

void OvQMapData::addRobotId(int robotId)
{
  lock("OvQMapData::addRobotId()");
  // Zero and ids already present are ignored, so adding 7 twice stores one entry and posts one
  // notice. Posting inside the lock keeps the notices in the order in which the list changed.
  if (robotId != 0 && !myRobotIds.contains(robotId))
  {
    myRobotIds.append(robotId);
    postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_ROBOT_ADDED, new QVariant(robotId)));
  }
  unlock("OvQMapData::addRobotId()");
}

// Posts a notice only if the id was really in the list; removing an unknown id or 0 is silent.
void OvQMapData::removeRobotId(int robotId)
{
  lock("OvQMapData::removeRobotId()");
  if (robotId != 0 && myRobotIds.removeAll(robotId) > 0)
    postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_ROBOT_REMOVED, new QVariant(robotId)));
  unlock("OvQMapData::removeRobotId()");
}

// Returns a copy, so the caller can walk it without the lock while other threads add or remove
// robots.
QList<int> OvQMapData::robotIds()
{
  lock("OvQMapData::robotIds()");
  QList<int> ids = myRobotIds;
  unlock("OvQMapData::robotIds()");
  return ids;
}

int OvQMapData::robotIdCount()
{
  lock("OvQMapData::robotIdCount()");
  const int count = static_cast<int>(myRobotIds.size());
  unlock("OvQMapData::robotIdCount()");
  return count;
}

// ---- edited flags --------------------------------------------------------------

bool OvQMapData::isEdited(int editType)
{
  if (!isEditType(editType))
    return false;
  return myEditedFlags[editType].load();
}

// The raise count grows even when the flag is already up. That is how a save notices a further
// edit: the flag alone would read true both before and after it. The count is changed without
// locking here, so the caller must hold the lock, as setEdited() does.
void OvQMapData::storeEditedFlag(int editType, bool edited)
{
  if (!isEditType(editType))
    return;
  myEditedFlags[editType].store(edited);
  if (edited)
    ++myImpl->myEditedRaises[editType];
}

void OvQMapData::setEdited(int editType, bool edited)
{
  // While the producer fills the map nothing counts as an edit.
  if (!isInitialized() || !isEditType(editType))
    return;
  lock("OvQMapData::setEdited()");
  // The flag and the master goal update share one locked section, so no other thread holding the
  // lock sees task information marked but the master goal task not yet updated.
  storeEditedFlag(editType, edited);
  if (editType == TASK_INFO_DATA)
    updateMasterGoalTask();
  unlock("OvQMapData::setEdited()");
}

// Maps an object type to one edit category. Line types are tested first, then the point type, and
// whatever remains counts as a map object, so an unknown type marks MAP_OBJECT_DATA.
void OvQMapData::setTypeEdited(const QString &type, bool edited)
{
  if (isDataLineType(type))
    setEdited(LINE_DATA, edited);
  else if (type == QLatin1String("DataPoint"))
    setEdited(POINT_DATA, edited);
  else
    setEdited(MAP_OBJECT_DATA, edited);
}

// Lowers the flags but leaves the raise counts alone, since a write in progress compares against
// them.
void OvQMapData::resetEdited()
{
  lock("OvQMapData::resetEdited()");
  for (std::atomic<bool> &flag : myEditedFlags)
    flag.store(false);
  unlock("OvQMapData::resetEdited()");
}

// ---- saving --------------------------------------------------------------------

void OvQMapData::beginSaveSnapshot()
{
  // A second write asked for while one runs is refused by the producer; the
  // snapshot of the first stays the one that its completion settles.
  if (myImpl->myPendingSaves == 0)
  {
    // Reads flags and counts as one consistent set, which holds only because save() and saveAs()
    // call this with the lock held.
    for (int i = 0; i < EDIT_TYPE_COUNT; ++i)
    {
      myImpl->mySaveSnapshot.myFlags[i] = myEditedFlags[i].load();
      myImpl->mySaveSnapshot.myRaises[i] = myImpl->myEditedRaises[i];
    }
  }
  // Counted even when the snapshot is kept, because each request, including a refused one, is
  // expected to be answered by its own notifySaveComplete().
  ++myImpl->myPendingSaves;
}

void OvQMapData::save()
{
  lock("OvQMapData::save()");
  if (OVQ_ASSERT(myImpl->myProducerPtr))
  {
    OvQMapProducer *producer = qobject_cast<OvQMapProducer *>(myImpl->myProducerPtr.data());
    if (producer != nullptr)
    {
      // Must precede the call to the producer. A completion reported from within saveData() would
      // otherwise find no pending save and clear the flags without comparing raise counts.
      beginSaveSnapshot();
      producer->saveData();
    }
  }
  unlock("OvQMapData::save()");
}

void OvQMapData::saveAs(const QString &fileName, const QString &sourceName,
                        const QString &sourceFileName)
{
  lock("OvQMapData::saveAs()");
  // With no producer, or one that is not an OvQMapProducer, nothing is counted as pending and no
  // completion notice follows.
  OvQMapProducer *producer = qobject_cast<OvQMapProducer *>(myImpl->myProducerPtr.data());
  if (producer != nullptr)
  {
    beginSaveSnapshot();
    producer->saveAs(fileName, sourceName, sourceFileName);
  }
  unlock("OvQMapData::saveAs()");
}

void OvQMapData::notifySaveComplete(bool success, const QString &message)
{
  // The flags are settled here, as the write ends, rather than when the
  // notice reaches the GUI thread: edits made meanwhile raise their flags
  // again and are kept either way, and a notice dropped while the signals
  // are blocked must not leave the written parts marked edited.
  lock("OvQMapData::notifySaveComplete()");
  if (myImpl->myPendingSaves == 0)
  {
    // A write that the map data did not start: it covered whatever was
    // marked.
    if (success)
    {
      for (std::atomic<bool> &flag : myEditedFlags)
        flag.store(false);
    }
  }
  else
  {
    const OvQMapDataSaveSnapshot &snapshot = myImpl->mySaveSnapshot;
    // Settles each type by its raise count. If a type was marked with count 3 when the write began
    // and still has 3, its flag is cleared; if an edit made it 4 meanwhile, the flag stays up. A
    // type that was clean at the start is skipped, so an edit made during the write keeps its
    // flag.
    for (int i = 0; i < EDIT_TYPE_COUNT; ++i)
    {
      if (!snapshot.myFlags[i])
        continue;
      if (success)
      {
        // Written; unless it was marked again after the write began.
        if (myImpl->myEditedRaises[i] == snapshot.myRaises[i])
          myEditedFlags[i].store(false);
      }
      else
      {
        // Not written: it must go with the next save.
        myEditedFlags[i].store(true);
      }
    }
    // A failure keeps the snapshot for the write still running. With two pending and count 3, a
    // refused second request sets the flag directly, without touching the count, and the first
    // write's success then still finds 3 and clears it.
    --myImpl->myPendingSaves;
    if (success && myImpl->myPendingSaves > 0)
    {
      // What this write covered is settled; a write still running counts
      // only what was marked after this one began.
      for (int i = 0; i < EDIT_TYPE_COUNT; ++i)
        myImpl->mySaveSnapshot.myFlags[i] = false;
    }
  }
  unlock("OvQMapData::notifySaveComplete()");
  // Posted after the flags are settled, so a receiver of saveComplete() that asks isEdited() gets
  // the state after the write.
  postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_SAVE_COMPLETE, new QVariant(success),
                                             new QVariant(message)));
}

void OvQMapData::notifyReadComplete(bool success, const QString &message)
{
  postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_READ_COMPLETE, new QVariant(success),
                                             new QVariant(message)));
}

// ---- features --------------------------------------------------------------------

bool OvQMapData::isFeatureSupported(const QString &featureName)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(featureName)))
    return false;
  // Names are stored in lower case by addSupportedFeature(), so lowering the query as well makes
  // the match ignore case.
  const std::string lower = toText(featureName.toLower());
  lock("OvQMapData::isFeatureSupported()");
  const bool found = std::find(mySupportedFeatures.begin(), mySupportedFeatures.end(), lower) !=
                     mySupportedFeatures.end();
  unlock("OvQMapData::isFeatureSupported()");
  return found;
}

void OvQMapData::addSupportedFeature(const QString &featureName)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(featureName)))
    return;
  lock("OvQMapData::addSupportedFeature()");
  // The test takes the lock a second time, and the outer lock spans test and insertion, so two
  // threads adding the same name cannot both insert it.
  if (!isFeatureSupported(featureName))
    mySupportedFeatures.push_back(toText(featureName.toLower()));
  unlock("OvQMapData::addSupportedFeature()");
}

void OvQMapData::removeSupportedFeature(const QString &featureName)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(featureName)))
    return;
  lock("OvQMapData::removeSupportedFeature()");
  if (isFeatureSupported(featureName))
    mySupportedFeatures.remove(toText(featureName.toLower()));
  unlock("OvQMapData::removeSupportedFeature()");
}

// The names come back in lower case, in the order they were added, not in the spelling the caller
// first gave.
QStringList OvQMapData::featureList()
{
  QStringList result;
  lock("OvQMapData::featureList()");
  for (const std::string &feature : mySupportedFeatures)
    result.append(OvQTextUtil::fromLatin1(feature));
  unlock("OvQMapData::featureList()");
  return result;
}

// ---- rotation --------------------------------------------------------------------

double OvQMapData::defaultRotation()
{
  lock("OvQMapData::defaultRotation()");
  const double rotation = myDefaultRotation;
  unlock("OvQMapData::defaultRotation()");
  return rotation;
}

// Only stores the value: no edited flag is raised and no notice is posted.
void OvQMapData::setDefaultRotation(double rotation)
{
  lock("OvQMapData::setDefaultRotation()");
  myDefaultRotation = rotation;
  unlock("OvQMapData::setDefaultRotation()");
}

// ---- scan file information -------------------------------------------------------

bool OvQMapData::hasScanFileInfo()
{
  lock("OvQMapData::hasScanFileInfo()");
  const bool has = myImpl->myScanFileInfo != nullptr;
  unlock("OvQMapData::hasScanFileInfo()");
  return has;
}

// Copies the information out under the lock. A null target merely asks whether there is any, and
// when there is none the target is left untouched.
bool OvQMapData::scanFileInfo(OvQScanFileInfo *info)
{
  lock("OvQMapData::scanFileInfo()");
  const bool has = myImpl->myScanFileInfo != nullptr;
  if (has && info != nullptr)
    *info = *myImpl->myScanFileInfo;
  unlock("OvQMapData::scanFileInfo()");
  return has;
}

void OvQMapData::setScanFileInfo(const OvQScanFileInfo &info)
{
  lock("OvQMapData::setScanFileInfo()");
  if (myImpl->myScanFileInfo == nullptr)
    myImpl->myScanFileInfo = new OvQScanFileInfo(info);
  else
    *myImpl->myScanFileInfo = info;
  // Has no effect until the map is initialized, so a producer can set the information while
  // filling the map without marking it edited.
  setEdited(META_INFO_DATA, true);
  unlock("OvQMapData::setScanFileInfo()");
}

// Marks the meta information edited even if there was none to clear; deleting a null pointer is
// harmless.
void OvQMapData::clearScanFileInfo()
{
  lock("OvQMapData::clearScanFileInfo()");
  delete myImpl->myScanFileInfo;
  myImpl->myScanFileInfo = nullptr;
  setEdited(META_INFO_DATA, true);
  unlock("OvQMapData::clearScanFileInfo()");
}

// ---- remainder lines -------------------------------------------------------------

bool OvQMapData::hasRemainderLines()
{
  lock("OvQMapData::hasRemainderLines()");
  const bool has = !myImpl->myRemainderLines.empty();
  unlock("OvQMapData::hasRemainderLines()");
  return has;
}

// Gives the lines in the order in which they were added, as copies the caller may keep.
QStringList OvQMapData::remainderLines()
{
  QStringList result;
  lock("OvQMapData::remainderLines()");
  for (const std::string &line : myImpl->myRemainderLines)
    result.append(OvQTextUtil::fromLatin1(line));
  unlock("OvQMapData::remainderLines()");
  return result;
}

void OvQMapData::addRemainderLine(const char *line)
{
  // Null and empty lines are dropped, so hasRemainderLines() becomes true only through a line with
  // content.
  if (line == nullptr || line[0] == '\0')
    return;
  lock("OvQMapData::addRemainderLine()");
  myImpl->myRemainderLines.push_back(line);
  unlock("OvQMapData::addRemainderLine()");
}

// ---- signals ---------------------------------------------------------------------

void OvQMapData::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  // Events of another kind yield null here and go to the base class, which must still receive
  // them.
  OvQEmitSignalEvent *sigEvt = OvQEmitSignalEvent::cast(event);
  if (sigEvt == nullptr)
  {
    OvQDataSubject::customEvent(event);
    return;
  }
  const QVariant *param = sigEvt->getSignalParam();
  const QVariant *param2 = sigEvt->getSignalParam2();
  lock("OvQMapData::customEvent()");
  // The id is read at delivery, not at posting: after a rename in between, robotAdded() and
  // robotRemoved() carry the new id. The lock is released before any signal goes out, so receivers
  // do not run under it.
  const QString idText = myMapId.text();
  unlock("OvQMapData::customEvent()");
  switch (sigEvt->getSignalId())
  {
  case EMIT_ROBOT_ADDED:
    emit robotAdded(idText, intParam(param, 0));
    break;
  case EMIT_ROBOT_REMOVED:
    // While everything shuts down the listeners are going away too.
    if (!OvQEnv::getIt()->isShuttingDown())
      emit robotRemoved(idText, intParam(param, 0));
    break;
  case EMIT_OBJECT_ADDED:
    emit objectAdded(textParam(param), intParam(param2, -1));
    break;
  case EMIT_OBJECT_REMOVED:
    emit objectRemoved(textParam(param), intParam(param2, -1));
    break;
  case EMIT_POINTS_CHANGED:
    emit pointsChanged(intParam(param, -1));
    break;
  case EMIT_MAP_ID_CHANGED:
    emit mapIdChanged(textParam(param), textParam(param2));
    break;
  case EMIT_SAVE_COMPLETE:
    // The edited flags were settled when the write was reported.
    emit saveComplete(boolParam(param), textParam(param2));
    break;
  case EMIT_READ_COMPLETE:
    emit readComplete(boolParam(param), textParam(param2));
    break;
  case EMIT_DATA_LINES_MADE:
    lock("OvQMapData::customEvent()");
    // Cleared before the signal is emitted, so that lines made by a receiver of dataLinesMade() do
    // not find this notice still marked pending.
    myImpl->myIsMadeNoticePending = false;
    unlock("OvQMapData::customEvent()");
    emit dataLinesMade();
    break;
  default:
    // Signal ids not handled above are left to the base class.
    OvQDataSubject::customEvent(event);
    break;
  }
}
