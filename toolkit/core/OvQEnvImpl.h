#ifndef OVQENVIMPL_H
#define OVQENVIMPL_H

#include "OvQEnv.h"
#include "OvQMapId.h"

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <atomic>
#include <list>
#include <map>

class OvQMapData;
class OvQRobotToolkit;

/// The environment's containers and timers, kept out of its public header.
/// Guarded by the environment's mutex like the environment's own fields.
struct OvQEnvImpl
{
  /// Registered toolkits; not owned until they enter the delete list.
  std::map<int, OvQRobotToolkit *> myIdToToolkitMap;
  /// Shut-down toolkits waiting to be deleted, oldest first.
  std::list<OvQRobotToolkit *> myDeleteList;
  /// Robot ids whose toolkit left the registry (value always true).
  std::map<int, bool> myErasedIdMap;
  QTimer *myToolkitTimer = nullptr;
  /// Qt's message handler from before the toolkit's own was installed.
  QtMessageHandler myPrevMsgHandler = nullptr;
  QTimer *myLogTimer = nullptr;
  QTimer *myMemoryTimer = nullptr;
  /// Set by the start-up code when it connects to more than one server.
  std::atomic<bool> myIsMultiRobot{false};
  /// The map each robot is on, for robots that have one.
  std::map<int, OvQMapId> myRobotIdToMapIdMap;
  /// The map data of each map; owned, destroyed when its entry is removed
  /// on deletion.
  std::map<OvQMapId, OvQMapData *> myMapIdToMapDataMap;
  /// The icons read so far by their file's path (a null pixmap for a file
  /// that is missing); GUI thread only. Emptied when the icon folder is set.
  QHash<QString, QPixmap> myPixmaps;
};

/// Holds the environment's lock for a scope. The lock goes through the
/// environment's lock() and unlock(), so that lock tracing sees it.
class OvQEnvLocker
{
public:
  explicit OvQEnvLocker(OvQEnv *env) : myEnv(env) { myEnv->lock(); }
  ~OvQEnvLocker() { release(); }
  /// Unlocks before the end of the scope, e.g. to emit a signal.
  void release()
  {
    if (myIsLocked)
    {
      myIsLocked = false;
      myEnv->unlock();
    }
  }
  OvQEnvLocker(const OvQEnvLocker &) = delete;
  OvQEnvLocker &operator=(const OvQEnvLocker &) = delete;

private:
  OvQEnv *myEnv;
  bool myIsLocked = true;
};

#endif // OVQENVIMPL_H
