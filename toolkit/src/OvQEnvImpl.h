#ifndef OVQENVIMPL_H
#define OVQENVIMPL_H

#include <QTimer>
#include <QtGlobal>

#include <atomic>
#include <list>
#include <map>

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
};

#endif // OVQENVIMPL_H
