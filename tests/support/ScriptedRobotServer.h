#ifndef TOLVANE_TESTS_SCRIPTEDROBOTSERVER_H
#define TOLVANE_TESTS_SCRIPTEDROBOTSERVER_H

#include "ScriptedServer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

/// One request of the client for an offered name, as the server saw it.
struct RobotRequest
{
  enum Kind
  {
    ONCE,      ///< a packet under the name's own command number
    REPEATING, ///< a client request (129) naming the command, with its interval
    STOP       ///< a client request stop (130) naming the command
  };
  std::string name;
  Kind kind = ONCE;
  /// The interval of a repeating request in ms (-1: whenever it changes).
  int interval = 0;
  /// The bytes after the command (and interval): the request's own data.
  std::vector<unsigned char> data;
};

/// A scripted server that plays a robot server: it lists request names, as a
/// robot lists what it offers, and answers requests of a name with packets
/// of that name whose values the test knows.
///
///   ScriptedRobotServer server;
///   server.offerRobot();                        // "update" with knownUpdate()
///   server.offer("getDrawingList");
///   server.replyTo("getDrawingList", {item, ScriptedRobotServer::endOfItems()});
///   server.start();
///   ... connect a client ...
///   server.waitForRepeating("update");
///   server.send("update", changed.encode());    // at any time
///
/// Request names get command numbers counting up from FIRST_COMMAND in the
/// order offered. A client asks for data once with a packet under the
/// name's own command and repeatedly with a client request (129) holding
/// the command and the interval; each is answered, once, by the name's reply
/// (packets of the name's command). Stops (130) are recorded and answered
/// by nothing. Everything the client sent stays recorded (see
/// ScriptedServer); the observers below decode it per name.
///
/// offer() belongs before start(); replies may be set or changed at any
/// time, from any thread.
class ScriptedRobotServer : public ScriptedServer
{
public:
  typedef std::function<void(ScriptedRobotServer &, const RobotRequest &)> RobotReply;
  typedef std::pair<std::string, std::string> CommandEntry;
  /// A point of a drawing, x then y, in mm.
  typedef std::pair<std::int32_t, std::int32_t> Point;

  /// The command number of the first name offered.
  static constexpr std::uint16_t FIRST_COMMAND = 300;

  /// The values of one "update" packet: the status and mode texts, the
  /// battery in tenths of a volt, the pose (mm, mm, degrees) and the
  /// velocities (mm/s, deg/s, mm/s). encode() writes them as the robot does,
  /// without the temperature byte that follows only for a robot that lists
  /// "temperatureInfo".
  struct RobotUpdate
  {
    std::string status = "Stopped";
    std::string mode = "Docked and charging";
    std::int16_t batteryTenths = 131;
    std::int32_t x = 12345;
    std::int32_t y = -6789;
    std::int16_t th = 87;
    std::int16_t vel = 250;
    std::int16_t rotVel = -12;
    std::int16_t latVel = 7;

    WireWriter encode() const;
  };

  /// One of the robot's drawings (a named poly layer for the map).
  struct Drawing
  {
    std::string name;
    std::string shape;
    std::uint32_t primary = 0;   ///< 0xRRGGBB
    std::int32_t size = 1;
    std::int32_t layer = 0;
    std::int32_t interval = 0;   ///< default request interval, ms
    std::uint32_t secondary = 0; ///< 0xRRGGBB
    std::string visibility;      ///< only in the one-drawing form

    /// The record without visibility (an entry of "listDrawings").
    WireWriter &writeRecord(WireWriter &writer) const;
    /// One "getDrawingList" packet: the record and the visibility text.
    WireWriter item() const;
  };

  /// A "listDrawings" reply: the count (4 bytes) and the records.
  static WireWriter drawingList(const std::vector<Drawing> &drawings);
  /// The empty packet that ends the one-drawing-per-packet form.
  static WireWriter endOfItems() { return WireWriter(); }
  /// A "listCommands" or "listStringCommands" reply: the count (2 bytes)
  /// and (name, description) pairs.
  static WireWriter commandList(const std::vector<CommandEntry> &commands);
  /// The points of a drawing (or of the path or localization): the count,
  /// 2 bytes with shortCount, else 4, then x and y of each (4 bytes each).
  static WireWriter pointList(const std::vector<Point> &points, bool shortCount = false);

  /// The packets of a map file's text in the map requests' forms. The text
  /// is the map file: header lines, then sections each opened by a marker
  /// line ("LINES", "DATA", or a scan type followed by "_LINES" or "_DATA")
  /// and holding "x1 y1 x2 y2" or "x y" lines.
  /// - mapTextPackets ("getMap"): one string per line, then an empty string.
  /// - mapBinaryPackets ("getMapBinary", one scan): header and marker lines
  ///   as strings, each section's items in blocks of at most blockSize (a
  ///   4-byte count, then 4-byte values), the lines' end block (count 0)
  ///   and, last, the points' end block, which ends the map.
  /// - mapMultiScanPackets ("getMapMultiScans", "getMapWithMaxCategory"):
  ///   the same with an end block after every section, then an empty packet.
  static std::vector<WireWriter> mapTextPackets(const std::string &mapText);
  static std::vector<WireWriter> mapBinaryPackets(const std::string &mapText, size_t blockSize = 1000);
  static std::vector<WireWriter> mapMultiScanPackets(const std::string &mapText, size_t blockSize = 1000);

  /// A slow circle the moving robot drives, anticlockwise: pose n of its
  /// sequence stands at angle a = n * stepDegrees on the circle, facing along
  /// it (heading a + 90, within -180 to 180), its x and y rounded to the mm.
  struct Circle
  {
    std::int32_t centerX = 4000;
    std::int32_t centerY = 3000;
    std::int32_t radius = 1500;
    double stepDegrees = 3.0;

    /// Pose n of the sequence; battery as in knownUpdate(), the status and
    /// mode of a driving robot, the velocities of a step each 100 ms.
    RobotUpdate pose(long step) const;
    /// Steps until the sequence comes round to pose 0 again (at least 1).
    long stepsPerTurn() const;
  };

  /// Which parts of the usual robot a profile adds; the plain profile has
  /// neither.
  struct Profile
  {
    /// A small map (knownMapText()) served by name and by "getMap".
    bool hasMap = false;
    /// The robot drives knownCircle() instead of standing at knownUpdate().
    bool isMoving = false;
    /// The robot also offers what fills the client's tool bars and status
    /// bar: offerEveryFeature().
    bool hasEveryFeature = false;
  };

  /// The values the robot profile answers with.
  static RobotUpdate knownUpdate();
  /// The circle of the moving profile: inside the known map's room.
  static Circle knownCircle();
  /// The small map of the mapped profile: a room of 8 x 6 m with a wall
  /// line segment in it, a few points along the walls, three goals and a
  /// dock. Header and data agree, so the client reads it whole.
  static std::string knownMapText();
  /// The map's file name as "getMapName" gives it.
  static std::string knownMapName();
  /// The points the drawings of the mapped profile answer with: inside the
  /// known map's room.
  static std::vector<Point> knownRoomPoints();
  /// Two drawings: "laserCurrent" (polyPoints, layer 0, 200 ms, default
  /// on) and "path" (polyLine, layer 0, 500 ms, "DefaultOff").
  static std::vector<Drawing> knownDrawings();
  /// The points every drawing of offerDrawings() answers with.
  static std::vector<Point> knownPoints();
  static std::vector<CommandEntry> knownCommands();
  static std::vector<CommandEntry> knownStringCommands();

  ScriptedRobotServer();
  /// Stops the moving robot before the connection goes.
  ~ScriptedRobotServer() override;

  // --- The offer (before start) ---

  /// Lists the name in the data list; its command number. Offering a name
  /// twice gives the same number.
  std::uint16_t offer(const std::string &name, const std::string &description = "");
  bool isOffered(const std::string &name) const;
  /// The command number of an offered name; 0 for a name not offered.
  std::uint16_t commandOf(const std::string &name) const;
  /// The offered name of a command number; empty for none.
  std::string nameOf(std::uint16_t command) const;

  /// "update", answered with the values given.
  void offerRobot(const RobotUpdate &update = knownUpdate());
  /// "getDrawingList" (one packet per drawing, then the empty packet), or
  /// with listForm "listDrawings" (one packet); each drawing's name is
  /// offered too and answered with knownPoints().
  void offerDrawings(const std::vector<Drawing> &drawings = knownDrawings(),
                     bool listForm = false);
  /// "listCommands" and "listStringCommands" with their lists.
  void offerCommandLists(const std::vector<CommandEntry> &commands = knownCommands(),
                         const std::vector<CommandEntry> &stringCommands = knownStringCommands());
  /// "update" for a robot that drives the circle. A repeating request
  /// starts it: from then on the next pose of the sequence goes out every
  /// interval the client asked for (100 ms when it asks for changes only),
  /// the first at once, until the client stops the request or another client
  /// connects. A once request is answered with the pose last sent (pose 0
  /// before any). The sequence goes on where it stopped when asked again.
  void offerMovingRobot(const Circle &circle = knownCircle());
  /// Pose steps sent so far by the moving robot (the last sent is one less).
  long motionSteps() const;
  /// Waits until the moving robot has sent count poses in all.
  bool waitForMotionSteps(long count, int timeoutMs = 10000);

  /// "getMapName" (the name), "getMap" (the text's packets) and "mapUpdated"
  /// (listed, never sent): a map as the oldest servers offer it, which every
  /// client can read.
  void offerMap(const std::string &mapText = knownMapText(),
                const std::string &mapName = knownMapName());

  /// The commands the robot of offerEveryFeature() lists (it ignores them).
  static std::vector<std::string> everyFeatureCommands();
  /// A robot with all it can have of the features below, each in a calm
  /// state: the commands of everyFeatureCommands(); the status channels
  /// (safe drive on, no wait or pause, motors enabled, localized at 95%,
  /// auto-docking on, no delivery, not busy, no idle processing pending),
  /// each answered at every request; docking ("dockInfo": undocked, no
  /// shutdown pending), mapping ("mappingStatus": not mapping), the comm
  /// monitor ("getHeartbeatInterval" HEARTBEAT_INTERVAL_MS; "heartbeatTcp"
  /// answered at once, and while the client asks for it repeatedly sent
  /// every HEARTBEAT_INTERVAL_MS, whether the robot moves or not, to that
  /// client only; "ackCommTcp" answered), and the temperature ("temperatureInfo": high at
  /// HIGH_TEMPERATURE, shutdown at SHUTDOWN_TEMPERATURE; every "update"
  /// then ends in the temperature byte, ROBOT_TEMPERATURE). A robot that
  /// does not move answers "update" with knownUpdate() from then on.
  /// Belongs after offerRobot() or offerMovingRobot().
  void offerEveryFeature();
  static constexpr std::int8_t ROBOT_TEMPERATURE = 34;
  static constexpr std::int8_t HIGH_TEMPERATURE = 60;
  static constexpr std::int8_t SHUTDOWN_TEMPERATURE = 70;
  static constexpr int HEARTBEAT_INTERVAL_MS = 1000;

  /// The UDP half of the comm monitor: "heartbeatUdp" (one heartbeat over
  /// UDP at each request) and "ackCommUdp" (asked over TCP, answered over
  /// UDP).
  void offerUdpCommMonitor();
  /// Heartbeats as a robot server sends them on its own: every periodMs,
  /// "heartbeatTcp" over TCP (with tcp) and "heartbeatUdp" over UDP (with
  /// udp), each only when offered, from a thread of the server's. A new
  /// call replaces the last; a period of 0 (or neither transport) stops
  /// them. Once the client has logged in: a heartbeat must not come
  /// between the packets of the handshake.
  void sendHeartbeats(int periodMs, bool tcp = true, bool udp = true);

  /// An integer parameter a camera publishes (exposure, focus ...), listed
  /// with its value and bounds.
  struct CameraParam
  {
    std::string name;
    std::int32_t value = 0;
    std::int32_t min = 0;
    std::int32_t max = 0;
  };
  /// A parameter value the client sent ("setCameraParams").
  struct CameraParamSet
  {
    std::string camera;
    std::string name;
    std::int32_t value = 0;
  };

  /// A pan-tilt-zoom camera as a robot lists it in "getCameraList": its
  /// ranges and position (camera units: degrees for pan and tilt) and how
  /// often the client is told to ask for the position.
  struct Camera
  {
    std::string name = "ptz";
    double minPan = -170;
    double maxPan = 170;
    double minTilt = -30;
    double maxTilt = 90;
    double minZoom = 0;
    double maxZoom = 100;
    double pan = 25.5;
    double tilt = 10;
    double zoom = 40;
    int positionIntervalMs = 100;
    /// Listed with the camera; with any, the robot offers
    /// "setCameraParams" and takes every value sent.
    std::vector<CameraParam> params;
  };
  /// One camera command the client sent: its request key ("setCameraRel",
  /// "setCameraAbs", "setCameraPct"), then pan, tilt and zoom in hundredths
  /// as they went over the wire.
  struct CameraMove
  {
    std::string key;
    int pan = 0;
    int tilt = 0;
    int zoom = 0;
  };
  /// The camera of the camera profile.
  static Camera knownCamera();
  /// Another model: it reaches further than knownCamera() in every way and
  /// stands where that one could not, beyond each of its ranges.
  static Camera knownWideCamera();
  /// The request name the robot lists for a camera's key: "ptz_setCameraRel".
  static std::string cameraRequest(const std::string &cameraName, const std::string &key);
  /// The "getCameraInfo" reply of the camera: the six ranges in hundredths
  /// and the flag byte.
  static WireWriter cameraInfo(const Camera &camera);
  /// The "getCameraData" reply of the camera: pan, tilt and zoom in
  /// hundredths.
  static WireWriter cameraPosition(const Camera &camera);
  /// "getCameraList" with each camera, which lists its position
  /// ("getCameraData", at the camera's interval), ranges ("getCameraInfo"),
  /// video ("getVideo", never answered) and the moves "setCameraAbs",
  /// "setCameraRel", "setCameraPct" and "resetCamera" under cameraRequest()
  /// names, all offered. Ranges and position are answered at every request
  /// with the camera's values, the ranges followed by the position;
  /// replyTo() on their names changes that (with
  /// noReplyTo() they come only when the test sends them).
  void offerCameras(const std::vector<Camera> &cameras = {knownCamera()});
  /// The parameter values the client sent, in order.
  std::vector<CameraParamSet> cameraParamSets() const;
  /// The camera commands of the camera that the client sent, in order.
  std::vector<CameraMove> cameraMoves(const std::string &cameraName = knownCamera().name) const;

  /// The server's own boxes: "popupCreate" and "popupClose" (which the
  /// client asks for repeatedly and the test sends with send()),
  /// "popupClicked" (the operator's answers) and "popupList".
  void offerPopups();
  /// A "popupCreate" packet: a box under the id with the caption, the text
  /// and up to three button texts (none: the client's "OK"), the default
  /// and escape button indexes, the icon (4 a question) and the key of its
  /// do-not-show check box (empty: none).
  static WireWriter popup(std::uint32_t id, const std::string &caption, const std::string &text,
                          const std::vector<std::string> &buttons = {}, int defaultButton = 0,
                          int escapeButton = 0, int icon = 4, const std::string &key = "");
  /// The answers the client sent ("popupClicked"), as (box id, button), in
  /// order.
  std::vector<std::pair<std::uint32_t, int>> popupClicks() const;

  /// A robot that keeps a message of the day its operators may set:
  /// "getMOTD" answered with the message (updated now), "MOTDUpdated"
  /// (listed; sent when the message changes) and "setMOTD", whose text
  /// becomes the message: answered with success (a 0 byte), then
  /// "MOTDUpdated". The client shows a message that is not empty in a box of
  /// its own. Before start.
  void offerMessageOfTheDay(const std::string &message);
  /// The robot's message changes (another operator set it), and the client
  /// is told. Any thread, once connected.
  void sendMessageOfTheDay(const std::string &message);
  /// The robot's message now.
  std::string messageOfTheDay() const;
  /// The texts of the "setMOTD" requests the client sent, in order.
  std::vector<std::string> messageOfTheDaySets() const;

  /// The usual robot: offerRobot() (or offerMovingRobot()), offerDrawings()
  /// and offerCommandLists() with the known values, and offerMap() when the
  /// profile asks for a map, its drawings then answering with
  /// knownRoomPoints(); offerEveryFeature() when it asks for every feature.
  void offerRobotProfile(const Profile &profile);
  void offerRobotProfile() { offerRobotProfile(Profile()); }

  // --- Replies (any time) ---

  using ScriptedServer::replyTo;
  /// Answers each request of the name (once or repeating) with one packet.
  void replyTo(const std::string &name, const WireWriter &data);
  /// Answers each request of the name with these packets, in order.
  void replyTo(const std::string &name, const std::vector<WireWriter> &packets);
  /// Runs reply (on the server's thread) for each request of the name,
  /// stops included; replaces an earlier reply.
  void replyWith(const std::string &name, RobotReply reply);
  /// Requests of the name are no longer answered.
  void noReplyTo(const std::string &name);
  /// The server's thread holds the first data request it receives back
  /// that long before it answers anything more, as a robot on a slow link
  /// or with a large map does: its client is connected and waits for its
  /// data meanwhile. A link that breaks meanwhile (closeClient()) ends the
  /// hold, and the request is not answered. Before start.
  void setFirstRequestDelay(int msecs) { myFirstRequestDelayMs = msecs; }

  // --- Sending (any thread) ---

  /// A packet of the name's command, now.
  void send(const std::string &name, const WireWriter &data = WireWriter());
  /// The server's shutdown notice, then the connection is closed: a server
  /// that goes away in order. (closeClient() alone is a connection lost.)
  void shutdown();

  // --- Observing ---

  /// Every request for an offered name, in order of arrival.
  std::vector<RobotRequest> requests() const;
  std::vector<RobotRequest> requestsFor(const std::string &name) const;
  /// The intervals of the repeating requests of the name, in order.
  std::vector<int> repeatingIntervals(const std::string &name) const;
  size_t onceCount(const std::string &name) const;
  size_t repeatingCount(const std::string &name) const;
  size_t stopCount(const std::string &name) const;
  /// Whether the last repeating request or stop of the name was a request:
  /// the client wants the data now.
  bool isRequesting(const std::string &name) const;
  /// "once NAME", "repeat NAME INTERVAL", "stop NAME", in order.
  std::vector<std::string> requestLog() const;

  bool waitForOnce(const std::string &name, size_t count = 1, int timeoutMs = 10000);
  bool waitForRepeating(const std::string &name, size_t count = 1, int timeoutMs = 10000);
  bool waitForStops(const std::string &name, size_t count = 1, int timeoutMs = 10000);

private:
  void dispatch(const RobotRequest &request);
  void handleMotionRequest(const RobotRequest &request);
  void runMotion();
  void stopMotionThread();
  void handleHeartbeatRequest(const RobotRequest &request);
  void runHeartbeats();
  void stopHeartbeatThread();
  bool decode(const ScriptedPacket &packet, RobotRequest *request) const;
  void installRequestHandlers();

  mutable std::mutex myRobotMutex;
  std::map<std::string, std::uint16_t> myCommands;
  std::map<std::uint16_t, std::string> myNames;
  std::map<std::string, RobotReply> myRobotReplies;

  // The moving robot; its thread runs from offerMovingRobot() until the
  // server is destroyed.
  mutable std::mutex myMotionMutex;
  std::condition_variable myMotionCondition;
  std::thread myMotionThread;
  Circle myCircle;
  bool myIsMotionQuit = false;
  bool myIsDriving = false;
  int myMotionConnection = 0;
  int myMotionIntervalMs = 100;
  long myMotionSteps = 0;
  bool myIsTemperatureInUpdates = false;
  std::atomic<int> myFirstRequestDelayMs{0};
  /// The message of offerMessageOfTheDay(), under myRobotMutex.
  std::string myMessageOfTheDay;

  // The heartbeats of sendHeartbeats() and of the client's repeating
  // request of offerEveryFeature(); the thread runs from the first call
  // until the server is destroyed.
  std::mutex myHeartbeatMutex;
  std::condition_variable myHeartbeatCondition;
  std::thread myHeartbeatThread;
  int myHeartbeatPeriodMs = 0;
  bool myIsHeartbeatTcp = false;
  bool myIsHeartbeatUdp = false;
  bool myIsHeartbeatQuit = false;
  /// The connection whose client asked for the heartbeats; 0 for those of
  /// sendHeartbeats(), which go to whichever client there is.
  int myHeartbeatConnection = 0;
};

#endif // TOLVANE_TESTS_SCRIPTEDROBOTSERVER_H
