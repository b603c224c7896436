#include "FuzzToolkit.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QtGlobal>

#include "OvNetPacket.h"
#include "OvQApplication.h"
#include "OvQClientRobotToolkit.h"
#include "OvQEnv.h"
#include "OvQRobotServerInfo.h"
#include "OvQUserInfo.h"
#include "RedirectSettings.h"

// The font configuration library that Qt loads keeps allocations that
// LeakSanitizer sees as lost; they are its own, made once per process.
extern "C" const char *__lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}

namespace fuzz
{
const int ROBOT_ID = 41;

namespace
{
/// A networked robot that never connects and offers every data type, so
/// that the producers find their request intervals.
class FuzzRobot : public OvQClientRobotToolkit
{
public:
  FuzzRobot()
      : OvQClientRobotToolkit(ROBOT_ID, OvQUserInfo(QStringLiteral("fuzz"), QString()),
                              OvQRobotServerInfo(QStringLiteral("localhost"), 7272, QString()))
  {
  }
  bool dataExists(const QString &) override { return true; }
};

/// Every request name the producers handle, the selector's order. The
/// split robot values and the extended task list are added by the flags.
const char *const PRODUCER_NAMES[] = {
  // robot
  "update", "physicalInfo", "batteryInfo", "temperatureInfo",
  // status
  "getSafeDrive", "waitState", "pauseState", "pathPlannerStatus", "goalName", "queryMotors",
  "getLocState", "getAutoDock", "simpleCallCompleted", "simpleCallState", "modeBusyChanged",
  "idleProcessingPending", "mapChangesInProgress",
  // docking, mapping
  "dockInfo", "mappingStatus", "mappingStart", "mappingEnd",
  // localization, path and an aux drawing
  "getLocPoints", "getPath", "getSensorCurrent",
  // aux text
  "getStringsInfo", "getStrings",
  // sub-robot list
  "clientList", "clientAdded", "clientRemoved", "getClientMapNames", "clientMapUpdated",
  // client actions and comm monitor
  "beep", "requestClientScreenshot", "getHeartbeatInterval", "heartbeatTcp", "heartbeatUdp",
  "ackCommTcp", "ackCommUdp",
  // task list, route list
  "getTaskList", "getRoutes", "routesUpdated", "patrolInProgress", "gotoGoalInProgress",
  "patrolResumable",
  // cameras
  "getCameraList", "cameraListUpdated", "cameraParamUpdated", "setCameraParams",
  "getCameraDataCam1", "getCameraInfoCam1", "getCameraDataIntCam1", "getCameraInfoIntCam1",
  "getCameraModeListCam1", "cameraModeUpdatedCam1", "getPictureCam1",
  // the commander's modes and replies
  "getModeDataList", "getModeInfo", "setMOTD",
  // markers of features the producers look for
  "requestOnceReturnIsAlwaysTcp"};

const char *const SERVICE_NAMES[] = {
  // configuration
  "getConfigBySections", "getConfig", "setConfig", "getConfigDefaults", "getConfigSectionFlags",
  "reloadConfig", "configUpdated", "configDefaultsUpdated",
  // directories
  "getDirListing", "getDirListingMultiplePackets", "getDefaultUploadDownloadDir",
  // schedule
  "getSchedule", "scheduleUpdated", "schedStatusChange", "schedulerStateChange", "schedulerTime",
  // messages
  "popupCreate", "popupClose", "popupClicked", "popupList", "getMOTD", "MOTDUpdated",
  // transfers
  "getFile", "getFileWithTimestamp", "putFile", "putFileInterleaved", "putFileWithTimestamp",
  "putFileWithTimestampInterleaved", "deleteFile"};
void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

void startToolkit()
{
  static bool started = false;
  if (started)
    return;
  started = true;
  quietStart();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::string root = scratchDir() + "/settings";
  mkdir(root.c_str(), 0700);
  redirectSettings(root);
  const char *keep = getenv("FUZZ_LOG");
  if (keep == nullptr || keep[0] != '1')
    qInstallMessageHandler(dropMessage);

  // Both live as long as the process; libFuzzer ends it without running
  // their destructors.
  static int argc = 1;
  static char name[] = "fuzz";
  static char *argv[] = {name, nullptr};
  new OvQApplication(argc, argv);
  FuzzRobot *robot = new FuzzRobot();
  OvQEnv::getIt()->addToolkit(robot);
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
  processEvents();
}

void processEvents()
{
  // Deliveries may post more; a bound keeps a loop of posts finite.
  for (int pass = 0; pass < 8; ++pass)
  {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

std::vector<std::string> producerNames(std::uint8_t flags)
{
  std::vector<std::string> names(std::begin(PRODUCER_NAMES), std::end(PRODUCER_NAMES));
  // Bit 0: the robot values come split, as "updateNumbers" and
  // "updateStrings", instead of as "update".
  if (flags & 1)
  {
    names.push_back("updateNumbers");
    names.push_back("updateStrings");
  }
  // Bit 1: the server has only the plain task list.
  if (!(flags & 2))
    names.push_back("getRobotTaskList");
  return names;
}

std::vector<std::string> mapDownloadNames(std::uint8_t flags)
{
  // "getMap" always; bits 0 to 2 add the richer forms.
  std::vector<std::string> names = {"getMapName", "mapUpdated", "getMap"};
  if (flags & 1)
    names.push_back("getMapBinary");
  if (flags & 2)
    names.push_back("getMapMultiScans");
  if (flags & 4)
    names.push_back("getMapWithMaxCategory");
  return names;
}

std::vector<std::string> serviceNames()
{
  return std::vector<std::string>(std::begin(SERVICE_NAMES), std::end(SERVICE_NAMES));
}

std::uint8_t selectorOf(const std::vector<std::string> &names, const std::string &name)
{
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name)
      return static_cast<std::uint8_t>(i);
  fprintf(stderr, "no request name %s\n", name.c_str());
  abort();
}

} // namespace fuzz
