#include "FuzzToolkit.h"

#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QtGlobal>

#include "OvClientBase.h"
#include "OvNetPacket.h"
#include "OvQApplication.h"
#include "OvQClientRobotToolkit.h"
#include "OvQEnv.h"
#include "OvQRobotServerInfo.h"
#include "OvQUserInfo.h"
#include "OvSocket.h"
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

/// Little-endian fields and zero-terminated texts, as packets carry them.
void u16(std::string *bytes, unsigned value)
{
  *bytes += static_cast<char>(value & 0xff);
  *bytes += static_cast<char>((value >> 8) & 0xff);
}
void u32(std::string *bytes, std::uint32_t value)
{
  u16(bytes, value & 0xffff);
  u16(bytes, value >> 16);
}
void str(std::string *bytes, const std::string &text)
{
  *bytes += text;
  *bytes += '\0';
}

PacketRecord record(std::uint16_t command, const std::string &data)
{
  PacketRecord result;
  result.command = command;
  result.data = data;
  return result;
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

RobotClient::RobotClient(const std::vector<std::string> &names)
    : myNames(names), mySocket(new OvSocket()), myClient(new OvClientBase())
{
  if (!myPair.ok())
    return;
  myNearFd = myPair.nearEnd();
  mySocket->adoptDescriptor(myNearFd, true);
  myPair.releaseNear();

  std::string intro;
  str(&intro, "Tolvane fuzz server");
  u16(&intro, 0);
  u32(&intro, 7);
  u32(&intro, 9);
  str(&intro, "seed");
  std::string list;
  std::string argRet;
  std::string groups;
  u16(&list, static_cast<unsigned>(names.size()));
  u16(&argRet, static_cast<unsigned>(names.size()));
  u16(&groups, static_cast<unsigned>(names.size()));
  for (size_t i = 0; i < names.size(); ++i)
  {
    const unsigned command = FIRST_COMMAND + static_cast<unsigned>(i);
    u16(&list, command);
    str(&list, names[i]);
    str(&list, "fuzz item");
    u16(&argRet, command);
    str(&argRet, "");
    str(&argRet, "");
    u16(&groups, command);
    str(&groups, "");
    str(&groups, "");
  }
  const std::string handshake = wireBytes(record(2, intro)) + wireBytes(record(5, "")) +
                                wireBytes(record(129, list)) +
                                wireBytes(record(131, argRet)) +
                                wireBytes(record(133, groups));

  // No time-outs: the loop below ends when the handshake is used up.
  myClient->setConnectTimeout(0);
  if (myClient->startConnect("localhost", 7272, false, "fuzz", "", mySocket.get()) !=
      OvClientBase::NON_BLOCKING_CONTINUE)
    return;
  myClient->setTcpOnlyToServer();
  size_t written = 0;
  for (int pass = 0; pass < 256; ++pass)
  {
    written = myPair.writeSome(handshake, written);
    const int ret = myClient->continueConnect();
    myPair.drain();
    if (ret == OvClientBase::NON_BLOCKING_FAILED)
      return;
    if (myClient->getState() == OvClientBase::STATE_CONNECTED &&
        myClient->getReceivedDataList() && myClient->getReceivedArgRetList() &&
        myClient->getReceivedGroupAndFlagsList())
    {
      myConnected = true;
      return;
    }
  }
}

RobotClient::~RobotClient()
{
  // The client closes the socket it took over.
  myClient.reset();
  mySocket.reset();
}

bool RobotClient::pendingForClient() const
{
  int pending = 0;
  if (ioctl(myNearFd, FIONREAD, &pending) != 0)
    return false;
  return pending > 0;
}

void RobotClient::service()
{
  myClient->serviceOnce();
  myPair.drain();
}

void RobotClient::deliver(const PacketRecord &packet)
{
  if (!myConnected || myClient->getState() != OvClientBase::STATE_CONNECTED)
    return;
  const std::string bytes = wireBytes(packet);
  size_t written = 0;
  for (int pass = 0; pass < 1024; ++pass)
  {
    written = myPair.writeSome(bytes, written);
    service();
    if (myClient->getState() != OvClientBase::STATE_CONNECTED)
      return;
    if (written == bytes.size() && !pendingForClient())
      return;
  }
}

void RobotClient::deliver(const std::string &name, const std::string &data)
{
  deliver(record(commandOf(name), data));
}

void RobotClient::deliverRecords(Input &input, int maxCount)
{
  for (int count = 0; count < maxCount && !input.empty(); ++count)
  {
    const size_t index = input.u8() % nameCount();
    const size_t length = input.u16();
    deliver(name(index), input.bytes(length));
    processEvents();
  }
  service();
  processEvents();
}

std::uint16_t RobotClient::commandOf(const std::string &name) const
{
  for (size_t i = 0; i < myNames.size(); ++i)
    if (myNames[i] == name)
      return static_cast<std::uint16_t>(FIRST_COMMAND + i);
  return 0;
}
} // namespace fuzz
