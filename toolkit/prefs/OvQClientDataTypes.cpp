/*
 * Keeps one table of the data types a client can request, with a readable name for each and
 * whether its interval is fixed. The table is filled once in the constructor and only read by the
 * query methods. getIt() creates the shared instance on first use, from whichever thread comes
 * first, and deleteIt() removes it when the Qt application object goes away. Keys missing from the
 * table are accepted too: they count as custom and are shown under their own key.
 */
#include "OvQClientDataTypes.h"

#include "OvQ.h"
#include "OvQAssert.h"

#include <QCoreApplication>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

// Atomic because getIt() reads it before taking the lock.
std::atomic<OvQClientDataTypes *> OvQClientDataTypes::ourInstance{nullptr};

struct OvQClientDataTypes::Data
{
  QStringList standardList;
  QMap<QString, QString> displayNames;
  QMap<QString, bool> isFixed;
};

OvQClientDataTypes *OvQClientDataTypes::getIt()
{
  OvQClientDataTypes *types = ourInstance.load();
  if (types != nullptr)
    return types;
  static QRecursiveMutex creationMutex;
  QMutexLocker<QRecursiveMutex> locker(&creationMutex);
  // Read again under the lock: if two threads both saw null above, the second one waits, finds the
  // instance of the first here and does not make another.
  types = ourInstance.load();
  if (types == nullptr)
  {
    types = new OvQClientDataTypes();
    OVQ_ASSERT(types != NULL);
    // Stored only after the constructor has finished, so no other thread can get a table that is
    // still being filled.
    ourInstance.store(types);
    qAddPostRoutine(&OvQClientDataTypes::deleteIt);
  }
  return types;
}

void OvQClientDataTypes::deleteIt()
{
  // The exchange leaves null behind, so a second call deletes nothing. Pointers obtained earlier
  // from getIt() are invalid after this.
  delete ourInstance.exchange(nullptr);
}

OvQClientDataTypes::OvQClientDataTypes()
  : QObject(nullptr),
    myDataTypes(new Data)
{
  if (!OVQ_ASSERT(myDataTypes != NULL))
    return;

  // The two flags are independent: "audioRecLev" has a name and a fixed interval but is left out
  // of the standard list, while "robotData" is standard with an interval that is not fixed.
  struct Entry
  {
    const char *key;
    const char *displayName;
    bool isStandard;
    bool isFixed;
  };
  static const Entry entries[] = {
      {"robotData", QT_TR_NOOP("Robot"), true, false},
      {"audioRecLev", QT_TR_NOOP("Audio Record Level (current robot level)"), false, true},
      {"audioVolume", QT_TR_NOOP("Audio Volume Level (current robot level)"), false, true},
      {"auxPolyData", QT_TR_NOOP("Custom Drawings"), true, true},
      {"auxTextData", QT_TR_NOOP("Custom Text"), true, false},
      {"ClientActionData", QT_TR_NOOP("Beep"), true, true},
      {"cameraCollectionData", QT_TR_NOOP("Camera List"), true, true},
      {"cameraData", QT_TR_NOOP("Camera"), true, false},
      {"commMonitorData", QT_TR_NOOP("Comm Monitoring"), true, false},
      {"configData", QT_TR_NOOP("Configuration"), true, true},
      {"dirData", QT_TR_NOOP("Directories and Files"), true, true},
      {"dockData", QT_TR_NOOP("Docking Status"), true, false},
      {"locData", QT_TR_NOOP("Localization"), true, false},
      {"mapData", QT_TR_NOOP("Map"), true, true},
      {"mappingData", QT_TR_NOOP("Mapping Status"), true, false},
      {"pathData", QT_TR_NOOP("Path"), true, false},
      {"routeListData", QT_TR_NOOP("Routes"), true, true},
      {"scheduleData", QT_TR_NOOP("Schedule Status"), true, false},
      {"schedTaskListData", QT_TR_NOOP("Schedule Tasks"), true, true},
      {"subRobotListData", QT_TR_NOOP("Central Server Robots"), true, true},
      {"taskListData", QT_TR_NOOP("Task List"), true, true},
      {"videoData", QT_TR_NOOP("Video"), true, false},
      {"slowVideoData", QT_TR_NOOP("Slow Video"), true, false},
      {"statusSafeDriveData", QT_TR_NOOP("Safe Drive Mode"), true, false},
      {"waitState", QT_TR_NOOP("Wait State"), true, true},
      {"pauseState", QT_TR_NOOP("Pause State"), true, true},
      {"pathPlannerStatus", QT_TR_NOOP("Path Planner Status"), true, false},
      {"goalName", QT_TR_NOOP("Current Goal Name"), true, false},
      {"queryMotors", QT_TR_NOOP("Motors Status"), true, true},
      {"locState", QT_TR_NOOP("Localization Status"), true, false},
      {"autoDockInfo", QT_TR_NOOP("Auto-Dock Status"), true, false},
      {"deliveryState", QT_TR_NOOP("Delivery Status"), true, false},
      {"modeBusyChanged", QT_TR_NOOP("Busy State"), true, true},
      {"idleProcessingPending", QT_TR_NOOP("Idle Processing State"), true, true},
      {"mapChangeInProgress", QT_TR_NOOP("Map Change State"), true, true},
  };
  // Names are translated here, once; a translator installed after the first getIt() does not
  // change them. The standard list keeps the order of the table.
  for (const Entry &entry : entries)
  {
    const QString key = QString::fromLatin1(entry.key);
    if (entry.isStandard)
      myDataTypes->standardList.append(key);
    // Kept as Latin-1 text, as the rest of the table.
    myDataTypes->displayNames.insert(key, QString::fromLatin1(tr(entry.displayName).toLatin1()));
    myDataTypes->isFixed.insert(key, entry.isFixed);
  }
}

OvQClientDataTypes::~OvQClientDataTypes() = default;

QStringList OvQClientDataTypes::getDataTypeList() const
{
  return myDataTypes->standardList;
}

QString OvQClientDataTypes::getDisplayName(const QString &key) const
{
  if (OvQ::isStringEmpty(key))
    return QString();
  auto it = myDataTypes->displayNames.constFind(key);
  if (it != myDataTypes->displayNames.constEnd())
    return it.value();
  // An unknown key is its own name, so "myData" shows as "myData" while "mapData" shows as "Map".
  return key;
}

bool OvQClientDataTypes::isIntervalFixed(const QString &key) const
{
  if (OvQ::isStringEmpty(key))
    return true;
  // An unknown key counts as not fixed, unlike an empty one, for which there is no interval to
  // change.
  return myDataTypes->isFixed.value(key, false);
}

bool OvQClientDataTypes::isCustomDataType(const QString &key) const
{
  if (OvQ::isStringEmpty(key))
    return false;
  // Tests the standard list, not the table of names, so "audioVolume" yields true although it has
  // a display name.
  return !myDataTypes->standardList.contains(key);
}
