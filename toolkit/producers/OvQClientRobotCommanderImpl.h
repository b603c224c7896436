#ifndef OVQCLIENTROBOTCOMMANDERIMPL_H
#define OVQCLIENTROBOTCOMMANDERIMPL_H

#include "OvClientBase.h"
#include "OvQClientRobotCommander.h"
#include "OvQPacketEvent.h"
#include "OvQPacketHandlers.h"

#include <QString>
#include <QtGlobal>

#include <map>
#include <memory>

class OvQCameraCollectionData;

/// The private state of OvQClientRobotCommander, shared by its three source
/// files. Everything here is guarded by the commander's lock.
struct OvQClientRobotCommander::Impl
{
  /// The connection's command key, appended to the delivery commands and
  /// never written anywhere else (logs included).
  unsigned char myCommandKey[OvClientBase::CLIENT_KEY_LENGTH] = {};

  std::map<int, QString> myRequests;
  std::map<int, QString> mySecondRequests;
  /// Ids the server offers; the others have no entry.
  std::map<int, bool> myAvailable;
  /// Ids without an entry count as enabled.
  std::map<int, bool> myEnabled;

  // Modes.
  std::map<int, QString> myCommandModes;
  QString myCurrentMode;
  bool myIsLocked = false;
  bool myWillUnlockIfRequested = true;
  int myModeInfoInFlight = 0;
  std::unique_ptr<QEvent> myHeldBackModeInfo;

  /// The robot's cameras, not owned; null when the robot had no toolkit.
  OvQCameraCollectionData *myCameraCollection = nullptr;

  bool myIsTraceCommands = false;

  // The last ratio drive.
  bool myIsRatioDriveSent = false;
  double myRatioDrive[4] = {0, 0, 0, 0};
  bool myIsRatioRepeatReported = false;

  /// The "setMOTD" reply handler and the two mode handlers.
  OvQPacketHandlers myHandlers;

  /// Strings of incoming packets are read into this buffer.
  char myText[512] = {};
};

/// Writes a trace line of a command sent while tracing is on; the
/// arguments are not evaluated otherwise.
#define OVQ_TRACE_COMMAND(...)                                                \
  do                                                                           \
  {                                                                            \
    if (isTraceCommands())                                                     \
      qDebug(__VA_ARGS__);                                                     \
  } while (false)

#endif // OVQCLIENTROBOTCOMMANDERIMPL_H
