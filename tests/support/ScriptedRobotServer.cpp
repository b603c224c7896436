/*
 * Plays a robot's server for a client under test: it gives named requests command numbers, turns
 * the client's packets back into requests by name and answers them from a table of replies. A
 * packet goes from the base server's command handler through decode() and dispatch() to its reply,
 * which answers by name through send(). Names, replies and the message of the day share
 * myRobotMutex. Moving poses and heartbeats come from two threads, started on demand, each with
 * its own mutex and condition. A name must be offered before anything can be sent under it. What a
 * test observes is worked out afresh from the recorded packets at each call.
 */
#include "ScriptedRobotServer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <sstream>

// --- Packets of a robot ---------------------------------------------------------

WireWriter ScriptedRobotServer::RobotUpdate::encode() const
{
  // The order and the widths here are the packet's layout. Callers that report a temperature
  // append one more byte after latVel, so that field has to stay last.
  WireWriter writer;
  writer.str(status).str(mode).i16(batteryTenths).i32(x).i32(y).i16(th).i16(vel).i16(rotVel).i16(
      latVel);
  return writer;
}

// The fields both list forms share. Visibility is left out because only item() adds it, after
// these.
WireWriter &ScriptedRobotServer::Drawing::writeRecord(WireWriter &writer) const
{
  return writer.str(name)
      .str(shape)
      .u32(primary)
      .i32(size)
      .i32(layer)
      .i32(interval)
      .u32(secondary);
}

WireWriter ScriptedRobotServer::Drawing::item() const
{
  WireWriter writer;
  writeRecord(writer).str(visibility);
  return writer;
}

// The list form puts all drawings into one packet behind a 32-bit count, without their visibility.
WireWriter ScriptedRobotServer::drawingList(const std::vector<Drawing> &drawings)
{
  WireWriter writer;
  writer.i32(static_cast<std::int32_t>(drawings.size()));
  for (const Drawing &drawing : drawings)
    drawing.writeRecord(writer);
  return writer;
}

// The count takes 16 bits here, unlike the 32 bits of drawingList(); a name and a description
// follow for each command.
WireWriter ScriptedRobotServer::commandList(const std::vector<CommandEntry> &commands)
{
  WireWriter writer;
  writer.i16(static_cast<std::int16_t>(commands.size()));
  for (const CommandEntry &entry : commands)
    writer.str(entry.first).str(entry.second);
  return writer;
}

// shortCount changes only the width of the count; the coordinates take 32 bits either way. Two
// points make 2 + 16 = 18 bytes with the short count and 4 + 16 = 20 with the long one.
WireWriter ScriptedRobotServer::pointList(const std::vector<Point> &points, bool shortCount)
{
  WireWriter writer;
  if (shortCount)
    writer.i16(static_cast<std::int16_t>(points.size()));
  else
    writer.i32(static_cast<std::int32_t>(points.size()));
  for (const Point &point : points)
    writer.i32(point.first).i32(point.second);
  return writer;
}

namespace
{

// Blank lines are kept, so each caller decides what they mean. A newline at the very end adds no
// extra line.
std::vector<std::string> mapTextLines(const std::string &mapText)
{
  std::vector<std::string> lines;
  std::istringstream stream(mapText);
  std::string line;
  while (std::getline(stream, line))
  {
    // std::getline takes away only the newline, so the carriage return of a CRLF text would stay
    // and keep a marker such as "LINES" from being recognised.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool endsWith(const std::string &text, const std::string &suffix)
{
  // The size is compared first, as the unsigned subtraction would wrap round for a text shorter
  // than the suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/// 0 for no marker, 1 for a lines marker, 2 for a points marker.
int mapMarkerKind(const std::string &line)
{
  // Both the bare word and a prefixed one count: "Scan1_LINES" is a lines marker, while
  // "ScanLINES" and "NumLines: 5" are none.
  if (line == "LINES" || endsWith(line, "_LINES"))
    return 1;
  if (line == "DATA" || endsWith(line, "_DATA"))
    return 2;
  return 0;
}

/// The map's packets in the binary or the multi-scan form.
std::vector<WireWriter> mapBlockPackets(const std::string &mapText, size_t blockSize, bool isMultiScan)
{
  // The loop over the items steps by blockSize, so a size of 0 would keep it at the first item for
  // ever.
  if (blockSize == 0)
    blockSize = 1;
  std::vector<WireWriter> packets;
  int kind = 0;
  std::vector<std::vector<std::int32_t>> items;
  // Sends the items gathered since the last marker in blocks, each behind its number of items, not
  // of integers. The known map's 8 points at a block size of 3 give blocks of 3, 3 and 2; its 5
  // lines in one block are a 5 and then 20 integers. Before the first marker there is no section
  // to send.
  auto flushSection = [&](bool isLastSection) {
    if (kind == 0)
      return;
    for (size_t start = 0; start < items.size(); start += blockSize)
    {
      const size_t end = std::min(items.size(), start + blockSize);
      WireWriter block;
      block.i32(static_cast<std::int32_t>(end - start));
      for (size_t index = start; index < end; ++index)
        for (std::int32_t value : items[index])
          block.i32(value);
      packets.push_back(block);
    }
    // The binary form ends its points section only as the end of the map.
    if (isMultiScan || kind == 1 || isLastSection)
      packets.push_back(WireWriter().i32(0));
    // Emptied so that the next section does not send these items again. The kind stays until the
    // next marker sets it.
    items.clear();
  };
  for (const std::string &line : mapTextLines(mapText))
  {
    const int marker = mapMarkerKind(line);
    if (marker != 0)
    {
      // The old section goes out before the kind changes, since its own kind decides whether a
      // zero count closes it, and before the new marker, which would otherwise overtake its items.
      flushSection(false);
      kind = marker;
      packets.push_back(WireWriter().str(line));
      continue;
    }
    // Until the first marker, lines are header text and travel one string to a packet, blank ones
    // included. From then on, lines other than markers are read as numbers.
    if (kind == 0)
    {
      packets.push_back(WireWriter().str(line));
      continue;
    }
    std::istringstream values(line);
    std::vector<std::int32_t> item;
    std::int32_t value = 0;
    // Reading stops at the first thing that is no 32-bit integer. A line that starts with text
    // yields no numbers and is dropped, so header lines placed after a marker do not reach the
    // client.
    while (values >> value)
      item.push_back(value);
    if (!item.empty())
      items.push_back(item);
  }
  // No marker follows the last section, so it has to be sent here. A map without markers has
  // nothing gathered, and in the binary form it then ends with its last header line.
  flushSection(true);
  // In the multi-scan form a zero count closes each section, so it cannot tell the end of the map
  // as well; a packet without data does that.
  if (isMultiScan)
    packets.push_back(WireWriter());
  return packets;
}

} // namespace

std::vector<WireWriter> ScriptedRobotServer::mapTextPackets(const std::string &mapText)
{
  std::vector<WireWriter> packets;
  for (const std::string &line : mapTextLines(mapText))
  {
    // An empty string is what ends the map in this form, so a blank line within the text must not
    // be sent: the packets after it would come behind the end.
    if (!line.empty())
      packets.push_back(WireWriter().str(line));
  }
  packets.push_back(WireWriter().str(""));
  return packets;
}

std::vector<WireWriter> ScriptedRobotServer::mapBinaryPackets(const std::string &mapText, size_t blockSize)
{
  return mapBlockPackets(mapText, blockSize, false);
}

std::vector<WireWriter> ScriptedRobotServer::mapMultiScanPackets(const std::string &mapText, size_t blockSize)
{
  return mapBlockPackets(mapText, blockSize, true);
}

std::vector<ScriptedRobotServer::Point> ScriptedRobotServer::knownPoints()
{
  return {{100, 200}, {-300, 400}, {5000, -6000}};
}

ScriptedRobotServer::RobotUpdate ScriptedRobotServer::knownUpdate()
{
  return RobotUpdate();
}

// Places the robot on the circle at the step's angle, heading along the tangent. With steps of 10
// degrees, step 18 is at 180 degrees: x is centerX - radius, and the heading of 270 folds to -90.
// Step 36 is step 0 again.
ScriptedRobotServer::RobotUpdate ScriptedRobotServer::Circle::pose(long step) const
{
  const double pi = std::acos(-1.0);
  // The step is reduced to one turn before it is multiplied, so the angle stays exact however long
  // the robot drives. Where the step does not divide 360, the last move of a turn is longer: at 7
  // degrees, step 50 is at 350 and step 51 back at 0.
  const double degrees = std::fmod(static_cast<double>(step % stepsPerTurn()) * stepDegrees, 360.0);
  const double radians = degrees * pi / 180.0;
  double heading = degrees + 90.0;
  // The heading lies between 90 and 450 before this, so one subtraction is enough to bring it into
  // the range from -180 to 180.
  if (heading > 180.0)
    heading -= 360.0;
  RobotUpdate update;
  update.status = "Driving";
  update.mode = "Circling";
  update.x = static_cast<std::int32_t>(std::lround(centerX + radius * std::cos(radians)));
  update.y = static_cast<std::int32_t>(std::lround(centerY + radius * std::sin(radians)));
  update.th = static_cast<std::int16_t>(std::lround(heading));
  // A step each 100 ms: ten steps' arc and turn a second.
  update.vel = static_cast<std::int16_t>(std::lround(10.0 * radius * stepDegrees * pi / 180.0));
  // A radius of 1000 and steps of 3 degrees give a vel of 524 and a rotVel of 30. Both assume 100
  // ms a step, whatever interval the client asked for.
  update.rotVel = static_cast<std::int16_t>(std::lround(10.0 * stepDegrees));
  update.latVel = 0;
  return update;
}

long ScriptedRobotServer::Circle::stepsPerTurn() const
{
  // Written as a negation so that NaN is caught as well. A single step a turn keeps pose() from
  // taking a remainder by zero, and the robot then stays at angle 0.
  if (!(stepDegrees > 0.0) || stepDegrees >= 360.0)
    return 1;
  // The quotient is rounded to whole steps: 360 / 7 = 51.4 gives 51.
  return std::max(1L, std::lround(360.0 / stepDegrees));
}

ScriptedRobotServer::Circle ScriptedRobotServer::knownCircle()
{
  return Circle();
}

std::string ScriptedRobotServer::knownMapText()
{
  // The header has to agree with the body when either is edited: 5 lines, 8 points, and bounds
  // that enclose them all. The "Vivaz" lines stand before "LINES" because the block forms read
  // what follows a marker as numbers.
  return "2D-Map\n"
         "MinPos: 0 0\n"
         "MaxPos: 8000 6000\n"
         "NumPoints: 8\n"
         "Resolution: 100\n"
         "LineMinPos: 0 0\n"
         "LineMaxPos: 8000 6000\n"
         "NumLines: 5\n"
         "Vivaz: Goal 1500 1500 0.000000 \"\" ICON \"Kitchen\"\n"
         "Vivaz: Goal 6500 4500 90.000000 \"\" ICON \"Office\"\n"
         "Vivaz: Goal 1500 4500 180.000000 \"\" ICON \"Lobby\"\n"
         "Vivaz: Dock 7500 500 90.000000 \"\" ICON \"Dock\"\n"
         "LINES\n"
         "0 0 8000 0\n"
         "8000 0 8000 6000\n"
         "8000 6000 0 6000\n"
         "0 6000 0 0\n"
         "7000 0 7000 2500\n"
         "DATA\n"
         "0 0\n"
         "4000 0\n"
         "8000 0\n"
         "8000 3000\n"
         "8000 6000\n"
         "4000 6000\n"
         "0 6000\n"
         "0 3000\n";
}

std::vector<ScriptedRobotServer::Point> ScriptedRobotServer::knownRoomPoints()
{
  // All five lie within the known map's outer walls (0 to 8000 by 0 to 6000) and left of its inner
  // wall at x = 7000. offerRobotProfile() relies on that, so move them together with the map.
  return {{2500, 1200}, {5500, 1200}, {6800, 3000}, {5500, 4800}, {2500, 4800}};
}

std::string ScriptedRobotServer::knownMapName()
{
  return "scripted-room.map";
}

std::vector<ScriptedRobotServer::Drawing> ScriptedRobotServer::knownDrawings()
{
  Drawing laser;
  // A drawing's name is also the request that fetches its points: offerDrawings() offers it under
  // this name.
  laser.name = "laserCurrent";
  laser.shape = "polyPoints";
  laser.primary = 0x0000ff;
  laser.size = 80;
  laser.layer = 0;
  laser.interval = 200;
  laser.secondary = 0x00ff00;
  laser.visibility = "DefaultOn";
  Drawing path;
  path.name = "path";
  path.shape = "polyLine";
  path.primary = 0xff0000;
  path.size = 1;
  path.layer = 0;
  path.interval = 500;
  path.secondary = 0x000000;
  path.visibility = "DefaultOff";
  return {laser, path};
}

std::vector<ScriptedRobotServer::CommandEntry> ScriptedRobotServer::knownCommands()
{
  return {{"dockNow", "Sends the robot to its dock"}, {"wander", "Lets the robot wander"}};
}

std::vector<ScriptedRobotServer::CommandEntry> ScriptedRobotServer::knownStringCommands()
{
  return {{"sayText", "Says the text given"}};
}

// --- Offer ------------------------------------------------------------------------

ScriptedRobotServer::ScriptedRobotServer()
{
  installRequestHandlers();
}

ScriptedRobotServer::~ScriptedRobotServer()
{
  // The server thread answers through this class's handlers and replies:
  // it ends before they go, not in the base's destructor after them.
  stop();
  // Both threads use this class's mutexes and conditions, and destroying a std::thread that is
  // still joinable ends the program. They come after stop() because a heartbeat request handled by
  // the server thread can still start one.
  stopHeartbeatThread();
  stopMotionThread();
}

void ScriptedRobotServer::installRequestHandlers()
{
  // Repeating and stop requests carry the wanted command inside their data, so one handler serves
  // them for all names. A request for a number that was not offered fails in decode() and is
  // dropped.
  Reply handler = [this](ScriptedServer &, const ScriptedPacket &packet) {
    RobotRequest request;
    if (decode(packet, &request))
      dispatch(request);
  };
  onCommand(CLIENT_REQUEST, handler);
  onCommand(CLIENT_REQUEST_STOP, handler);
}

// Offering a name again returns the number it already has and leaves its reply alone, so the
// offers below may overlap freely.
std::uint16_t ScriptedRobotServer::offer(const std::string &name, const std::string &description)
{
  std::uint16_t command;
  {
    std::lock_guard<std::mutex> lock(myRobotMutex);
    auto found = myCommands.find(name);
    if (found != myCommands.end())
      return found->second;
    // Numbers follow the order of the offers: FIRST_COMMAND, then FIRST_COMMAND + 1 and so on.
    // They stay unique because entries are not taken out again; removing one would hand out a
    // number twice.
    command = static_cast<std::uint16_t>(FIRST_COMMAND + myCommands.size());
    myCommands[name] = command;
    myNames[command] = name;
  }
  addData(command, name, description);
  // A packet that bears the command's own number is a one-time request; the repeating ones arrive
  // through installRequestHandlers().
  onCommand(command, [this](ScriptedServer &, const ScriptedPacket &packet) {
    RobotRequest request;
    if (decode(packet, &request))
      dispatch(request);
  });
  return command;
}

bool ScriptedRobotServer::isOffered(const std::string &name) const
{
  return commandOf(name) != 0;
}

// Returns 0 for a name not offered, which isOffered() and send() take as "no such command".
std::uint16_t ScriptedRobotServer::commandOf(const std::string &name) const
{
  std::lock_guard<std::mutex> lock(myRobotMutex);
  auto found = myCommands.find(name);
  return found == myCommands.end() ? 0 : found->second;
}

// Returns an empty string for an unknown number; decode() turns such a packet down.
std::string ScriptedRobotServer::nameOf(std::uint16_t command) const
{
  std::lock_guard<std::mutex> lock(myRobotMutex);
  auto found = myNames.find(command);
  return found == myNames.end() ? std::string() : found->second;
}

void ScriptedRobotServer::offerRobot(const RobotUpdate &update)
{
  offer("update");
  replyTo("update", update.encode());
}

void ScriptedRobotServer::offerDrawings(const std::vector<Drawing> &drawings, bool listForm)
{
  // The list form is a single counted packet. The other sends a packet for each drawing,
  // visibility included, and needs endOfItems() to tell the client that no more come.
  if (listForm)
  {
    offer("listDrawings");
    replyTo("listDrawings", drawingList(drawings));
  }
  else
  {
    offer("getDrawingList");
    std::vector<WireWriter> packets;
    for (const Drawing &drawing : drawings)
      packets.push_back(drawing.item());
    packets.push_back(endOfItems());
    replyTo("getDrawingList", packets);
  }
  // Each drawing starts with the same points; a later replyTo() under its name replaces them.
  for (const Drawing &drawing : drawings)
  {
    offer(drawing.name);
    replyTo(drawing.name, pointList(knownPoints()));
  }
}

void ScriptedRobotServer::offerCommandLists(const std::vector<CommandEntry> &commands,
                                            const std::vector<CommandEntry> &stringCommands)
{
  offer("listCommands");
  replyTo("listCommands", commandList(commands));
  offer("listStringCommands");
  replyTo("listStringCommands", commandList(stringCommands));
}

// The thread starts idle and sends nothing until a client asks for "update" repeatedly. A second
// call swaps the circle, while the step count runs on.
void ScriptedRobotServer::offerMovingRobot(const Circle &circle)
{
  offer("update");
  {
    std::lock_guard<std::mutex> lock(myMotionMutex);
    myCircle = circle;
    if (!myMotionThread.joinable())
      myMotionThread = std::thread([this] { runMotion(); });
  }
  replyWith("update", [](ScriptedRobotServer &server, const RobotRequest &request) {
    server.handleMotionRequest(request);
  });
}

void ScriptedRobotServer::handleMotionRequest(const RobotRequest &request)
{
  if (request.kind == RobotRequest::ONCE)
  {
    long last;
    Circle circle;
    bool isTemperature;
    {
      std::lock_guard<std::mutex> lock(myMotionMutex);
      // A one-time request gets the last pose sent again and moves nothing: after 5 steps, poses 0
      // to 4 have gone out and this is 4. Before the first step it is pose 0.
      last = myMotionSteps > 0 ? myMotionSteps - 1 : 0;
      circle = myCircle;
      isTemperature = myIsTemperatureInUpdates;
    }
    WireWriter update = circle.pose(last).encode();
    if (isTemperature)
      update.i8(ROBOT_TEMPERATURE);
    send("update", update);
    return;
  }
  // Asked before the lock is taken; runMotion() also lets go of the lock for its calls to the base
  // server, so none of them runs under myMotionMutex.
  const int connection = connections();
  {
    std::lock_guard<std::mutex> lock(myMotionMutex);
    // A stop request comes through here too and leaves the thread idle, with the step count kept
    // for the next start. An interval of 0 or less becomes 100 ms.
    myIsDriving = request.kind == RobotRequest::REPEATING;
    myMotionConnection = connection;
    myMotionIntervalMs = request.interval > 0 ? request.interval : 100;
  }
  myMotionCondition.notify_all();
}

// Sends one pose for each interval while a client wants them. The lock is released around each
// call to the base server, so whatever was read before has to be checked again afterwards. The
// wait between poses ends early only for a stop request or the end.
void ScriptedRobotServer::runMotion()
{
  std::unique_lock<std::mutex> lock(myMotionMutex);
  while (!myIsMotionQuit)
  {
    if (!myIsDriving)
    {
      // A wait without a condition is enough, since the loop tests both flags again after any
      // wake-up.
      myMotionCondition.wait(lock);
      continue;
    }
    // A later client asks afresh once it is logged in: nothing of the
    // earlier one's request reaches it before.
    const int connection = myMotionConnection;
    lock.unlock();
    const bool isSameClient = connections() == connection && !clientClosed();
    lock.lock();
    // A request may have come in while the lock was free. Starting over picks up its values, and
    // keeps the check of the old connection from switching off a new client's driving.
    if (myIsMotionQuit || !myIsDriving || myMotionConnection != connection)
      continue;
    if (!isSameClient)
    {
      myIsDriving = false;
      continue;
    }
    const RobotUpdate pose = myCircle.pose(myMotionSteps);
    // Counted under the lock and before the send, so motionSteps() can be a moment ahead of the
    // packet that reaches the client.
    ++myMotionSteps;
    const auto interval = std::chrono::milliseconds(myMotionIntervalMs);
    WireWriter update = pose.encode();
    if (myIsTemperatureInUpdates)
      update.i8(ROBOT_TEMPERATURE);
    lock.unlock();
    send("update", update);
    // Wakes waitForMotionSteps(), which shares this condition with the thread.
    myMotionCondition.notify_all();
    lock.lock();
    // Woken early by a new request or the end; a changed interval applies
    // from the next pose.
    myMotionCondition.wait_for(lock, interval, [this] { return myIsMotionQuit || !myIsDriving; });
  }
}

void ScriptedRobotServer::stopMotionThread()
{
  {
    // The flag is set under the mutex so that it cannot change between the thread's test and its
    // wait, where the notification would be lost. The lock is gone again before the join, since
    // the thread needs it to leave its loop.
    std::lock_guard<std::mutex> lock(myMotionMutex);
    myIsMotionQuit = true;
  }
  myMotionCondition.notify_all();
  if (myMotionThread.joinable())
    myMotionThread.join();
}

long ScriptedRobotServer::motionSteps() const
{
  std::lock_guard<std::mutex> lock(myMotionMutex);
  return myMotionSteps;
}

bool ScriptedRobotServer::waitForMotionSteps(long count, int timeoutMs)
{
  // The count runs from the server's construction, not from this call: to wait for further steps,
  // add them to motionSteps(). The result is false if the time runs out first.
  std::unique_lock<std::mutex> lock(myMotionMutex);
  return myMotionCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return myMotionSteps >= count; });
}

void ScriptedRobotServer::offerMap(const std::string &mapText, const std::string &mapName)
{
  offer("getMapName");
  offer("getMap");
  offer("mapUpdated");
  replyTo("getMapName", WireWriter().str(mapName));
  replyTo("getMap", mapTextPackets(mapText));
  // "mapUpdated" is asked for repeatedly and sent only when the map
  // changes, which it never does here.
}

// These commands are offered without a reply, so the client finds them available and its requests
// are only recorded.
std::vector<std::string> ScriptedRobotServer::everyFeatureCommands()
{
  return {"stop",         "home",          "wander",         "tourGoals",        "dock",
          "undock",       "driveJoystick", "ratioDrive",     "gotoPose",         "gotoGoal",
          "localizeToPose", "enableMotors", "setSafeDrive",  "setAutoDock",      "resetToHome",
          "waitCancel",   "pauseCancel",   "mappingStart",   "mappingEnd",       "shutdownRobot",
          "simpleCall",   "simpleCallChange", "simpleCallCancel"};
}

void ScriptedRobotServer::offerEveryFeature()
{
  for (const std::string &command : everyFeatureCommands())
    offer(command);

  // The status channels: each is answered at every request, or the client
  // would wait for it before it counts the robot's status as known.
  const std::pair<const char *, WireWriter> channels[] = {
      {"getSafeDrive", WireWriter().u8(1)},
      {"waitState", WireWriter().i32(0)},
      {"pauseState", WireWriter().i32(0)},
      {"pathPlannerStatus", WireWriter().str("Planning")},
      {"goalName", WireWriter().str("Office")},
      {"queryMotors", WireWriter().u8(0)},
      {"getLocState", WireWriter().u8(0).u16(950)},
      {"getAutoDock", WireWriter().u8(1)},
      {"simpleCallState", WireWriter().u8(0).str("").str("").u8(1)},
      {"modeBusyChanged", WireWriter().i8(0)},
      {"idleProcessingPending", WireWriter().i8(0)},
      {"dockInfo", WireWriter().u8(0).u8(0).u16(0)},
      {"mappingStatus", WireWriter().str("")},
      {"getHeartbeatInterval", WireWriter().u32(HEARTBEAT_INTERVAL_MS)},
      {"ackCommTcp", WireWriter()},
  };
  // replyTo() keeps its own copy of the packet, so the array may end with this function.
  for (const auto &channel : channels)
  {
    offer(channel.first);
    replyTo(channel.first, channel.second);
  }

  // The heartbeat comes at the interval listed for as long as the client
  // asks for it, whether the robot moves or not.
  offer("heartbeatTcp");
  replyWith("heartbeatTcp", [](ScriptedRobotServer &server, const RobotRequest &request) {
    server.handleHeartbeatRequest(request);
  });

  offer("temperatureInfo");
  replyTo("temperatureInfo", WireWriter().i8(HIGH_TEMPERATURE).i8(SHUTDOWN_TEMPERATURE));
  bool isMoving;
  {
    std::lock_guard<std::mutex> lock(myMotionMutex);
    // This makes each pose of a moving robot carry the temperature byte, also when
    // offerMovingRobot() is called afterwards.
    myIsTemperatureInUpdates = true;
    isMoving = myMotionThread.joinable();
  }
  // With the motion thread running, "update" has to keep its moving reply. Otherwise a fixed
  // update with the temperature replaces the reply; a later offerRobot() would put back one
  // without it.
  if (!isMoving)
  {
    offer("update");
    WireWriter update = knownUpdate().encode();
    replyTo("update", update.i8(ROBOT_TEMPERATURE));
  }
}

void ScriptedRobotServer::offerUdpCommMonitor()
{
  for (const char *name : {"heartbeatUdp", "ackCommUdp"})
  {
    offer(name);
    // The request is answered with a UDP packet that has the same command number and no data, once
    // for a one-time or a repeating request.
    replyWith(name, [](ScriptedRobotServer &server, const RobotRequest &request) {
      if (request.kind != RobotRequest::STOP)
        server.sendUdpPacket(server.commandOf(request.name));
    });
  }
}

void ScriptedRobotServer::sendHeartbeats(int periodMs, bool tcp, bool udp)
{
  {
    std::lock_guard<std::mutex> lock(myHeartbeatMutex);
    myHeartbeatPeriodMs = periodMs;
    myIsHeartbeatTcp = tcp;
    myIsHeartbeatUdp = udp;
    // Connection 0 marks heartbeats the test started itself: they are not tied to a client, and a
    // client's stop request leaves them running. A period of 0, or neither transport chosen,
    // pauses them.
    myHeartbeatConnection = 0;
    if (!myHeartbeatThread.joinable())
      myHeartbeatThread = std::thread([this] { runHeartbeats(); });
  }
  myHeartbeatCondition.notify_all();
}

void ScriptedRobotServer::handleHeartbeatRequest(const RobotRequest &request)
{
  if (request.kind == RobotRequest::ONCE)
  {
    send("heartbeatTcp");
    return;
  }
  const int connection = connections();
  {
    std::lock_guard<std::mutex> lock(myHeartbeatMutex);
    if (request.kind == RobotRequest::REPEATING)
    {
      // The first goes at once.
      myHeartbeatPeriodMs = HEARTBEAT_INTERVAL_MS;
      myIsHeartbeatTcp = true;
      myIsHeartbeatUdp = false;
      myHeartbeatConnection = connection;
      if (!myHeartbeatThread.joinable())
        myHeartbeatThread = std::thread([this] { runHeartbeats(); });
    }
    else if (myHeartbeatConnection != 0)
    {
      // Only heartbeats that a client asked for are stopped here. The thread stays, idle, for the
      // next request.
      myHeartbeatPeriodMs = 0;
    }
  }
  myHeartbeatCondition.notify_all();
}

void ScriptedRobotServer::runHeartbeats()
{
  std::unique_lock<std::mutex> lock(myHeartbeatMutex);
  while (!myIsHeartbeatQuit)
  {
    if (myHeartbeatPeriodMs <= 0 || (!myIsHeartbeatTcp && !myIsHeartbeatUdp))
    {
      myHeartbeatCondition.wait(lock);
      continue;
    }
    // The settings are copied so that a round works with one consistent set while the lock is free
    // for the sends.
    const bool isTcp = myIsHeartbeatTcp;
    const bool isUdp = myIsHeartbeatUdp;
    const auto period = std::chrono::milliseconds(myHeartbeatPeriodMs);
    const int connection = myHeartbeatConnection;
    lock.unlock();
    // Heartbeats a client asked for go to that client only: a later one
    // asks afresh once logged in, and none breaks into its handshake.
    if (connection != 0 && (connections() != connection || clientClosed()))
    {
      // The period is cleared only if the connection is still the one that was checked. Otherwise
      // a request from a new client, or a call to sendHeartbeats(), made in between would be
      // cancelled.
      lock.lock();
      if (myHeartbeatConnection == connection)
        myHeartbeatPeriodMs = 0;
      continue;
    }
    if (isTcp && isOffered("heartbeatTcp"))
      send("heartbeatTcp");
    // sendUdpPacket() is given a bare number, so the check keeps out the 0 that commandOf()
    // returns for a name not offered; send() does this check itself.
    if (isUdp && isOffered("heartbeatUdp"))
      sendUdpPacket(commandOf("heartbeatUdp"));
    // The wait that follows tests no condition, so any wake-up starts the next round before the
    // period is over.
    lock.lock();
    // A new call takes effect at once.
    myHeartbeatCondition.wait_for(lock, period);
  }
}

void ScriptedRobotServer::stopHeartbeatThread()
{
  {
    // Set under the mutex, and joined without it, for the same reasons as in stopMotionThread().
    std::lock_guard<std::mutex> lock(myHeartbeatMutex);
    myIsHeartbeatQuit = true;
  }
  myHeartbeatCondition.notify_all();
  if (myHeartbeatThread.joinable())
    myHeartbeatThread.join();
}

void ScriptedRobotServer::offerRobotProfile(const Profile &profile)
{
  // The kind of robot is settled first, because offerEveryFeature() looks for a running motion
  // thread to decide which reply "update" gets.
  if (profile.isMoving)
    offerMovingRobot();
  else
    offerRobot();
  // This has to come before the map's part below, which replaces the drawings' points; the other
  // way round the general points would win.
  offerDrawings();
  offerCommandLists();
  if (profile.hasMap)
  {
    offerMap();
    // Drawn inside the room: a point outside would widen the map's extent,
    // and the room would look small in the view.
    for (const Drawing &drawing : knownDrawings())
      replyTo(drawing.name, pointList(knownRoomPoints()));
  }
  if (profile.hasEveryFeature)
    offerEveryFeature();
}

// --- Cameras ----------------------------------------------------------------------

namespace
{
/// The request keys a camera of offerCameras() lists, with their intervals
/// (the position's is the camera's own).
const char *const CAMERA_MOVE_KEYS[] = {"setCameraAbs", "setCameraRel", "setCameraPct", "resetCamera"};
const int CAMERA_VIDEO_INTERVAL_MS = 200;

// Sixteen bits hold up to 327.67 in hundredths. The wide camera's 300 becomes 30000 and still
// fits; a range of 330 would not.
std::int16_t hundredths(double value)
{
  return static_cast<std::int16_t>(std::lround(value * 100));
}
} // namespace

ScriptedRobotServer::Camera ScriptedRobotServer::knownCamera()
{
  return Camera();
}

ScriptedRobotServer::Camera ScriptedRobotServer::knownWideCamera()
{
  Camera camera;
  camera.minPan = -300;
  camera.maxPan = 300;
  camera.minTilt = -90;
  camera.maxTilt = 90;
  camera.minZoom = 0;
  camera.maxZoom = 300;
  camera.pan = 250;
  camera.tilt = -60;
  camera.zoom = 280;
  return camera;
}

// The camera's name keeps the requests of several cameras apart: "front" and "getVideo" give
// "front_getVideo". Two cameras of the same name would share their requests and replies.
std::string ScriptedRobotServer::cameraRequest(const std::string &cameraName, const std::string &key)
{
  return cameraName + "_" + key;
}

WireWriter ScriptedRobotServer::cameraInfo(const Camera &camera)
{
  WireWriter data;
  // The order is the packet's layout: smallest and largest value for pan, then tilt, then zoom,
  // each in hundredths, with one more byte behind them.
  for (double value : {camera.minPan, camera.maxPan, camera.minTilt, camera.maxTilt, camera.minZoom, camera.maxZoom})
    data.i16(hundredths(value));
  return data.i8(1);
}

WireWriter ScriptedRobotServer::cameraPosition(const Camera &camera)
{
  return WireWriter().i16(hundredths(camera.pan)).i16(hundredths(camera.tilt)).i16(hundredths(camera.zoom));
}

// Builds one list packet for all cameras and offers each camera's requests on the way. The move
// and video requests get no reply: moves are only recorded for cameraMoves(), and the position
// reported stays the one given here.
void ScriptedRobotServer::offerCameras(const std::vector<Camera> &cameras)
{
  offer("getCameraList");
  WireWriter list;
  list.i16(static_cast<std::int16_t>(cameras.size()));
  for (const Camera &camera : cameras)
  {
    std::vector<std::pair<std::string, int>> keys = {{"getCameraData", camera.positionIntervalMs},
                                                     {"getCameraInfo", 0},
                                                     {"getVideo", CAMERA_VIDEO_INTERVAL_MS}};
    for (const char *key : CAMERA_MOVE_KEYS)
      keys.emplace_back(key, 0);
    list.str(camera.name).str("PTZ").str(camera.name).str("Pan-Tilt-Zoom");
    // The count precedes its entries, so the keys have to be complete by now: three with their own
    // intervals and the four move keys make 7.
    list.i16(static_cast<std::int16_t>(keys.size()));
    for (const auto &key : keys)
    {
      const std::string request = cameraRequest(camera.name, key.first);
      offer(request);
      list.str(key.first).str(request).i32(key.second);
    }
    // Each parameter as the robot describes it: name, description,
    // priority, type and, for an integer, value and bounds.
    list.i16(static_cast<std::int16_t>(camera.params.size()));
    for (const CameraParam &param : camera.params)
      list.str(param.name).str("").i8(0).i8('I').i32(param.value).i32(param.min).i32(param.max);
    if (!camera.params.empty())
      offer("setCameraParams");
    // The position follows the ranges too, as the camera's next report:
    // the client counts a camera as in at its first position after its
    // ranges.
    const std::string positionName = cameraRequest(camera.name, "getCameraData");
    // Both packets are built now and copied into the reply, which runs later, when the camera
    // passed in may be gone.
    const WireWriter ranges = cameraInfo(camera);
    const WireWriter position = cameraPosition(camera);
    replyWith(cameraRequest(camera.name, "getCameraInfo"),
              [positionName, ranges, position](ScriptedRobotServer &server, const RobotRequest &request) {
                if (request.kind == RobotRequest::STOP)
                  return;
                server.send(request.name, ranges);
                server.send(positionName, position);
              });
    replyTo(cameraRequest(camera.name, "getCameraData"), cameraPosition(camera));
  }
  // Set last, because replyTo() copies the list as it stands.
  replyTo("getCameraList", list);
}

std::vector<ScriptedRobotServer::CameraParamSet> ScriptedRobotServer::cameraParamSets() const
{
  std::vector<CameraParamSet> sets;
  for (const RobotRequest &request : requestsFor("setCameraParams"))
  {
    if (request.kind != RobotRequest::ONCE)
      continue;
    WireReader reader(request.data);
    CameraParamSet set;
    // All cameras share the one request "setCameraParams", so the camera's name comes first in its
    // data, then the parameter and its value.
    set.camera = reader.str();
    set.name = reader.str();
    set.value = reader.i32();
    sets.push_back(set);
  }
  return sets;
}

std::vector<ScriptedRobotServer::CameraMove> ScriptedRobotServer::cameraMoves(const std::string &cameraName) const
{
  std::vector<CameraMove> moves;
  // The requests form the outer loop so that moves come back in the order of arrival, whichever
  // key they used.
  for (const RobotRequest &request : requests())
  {
    for (const char *key : CAMERA_MOVE_KEYS)
    {
      if (request.kind != RobotRequest::ONCE || request.name != cameraRequest(cameraName, key))
        continue;
      CameraMove move;
      move.key = key;
      WireReader reader(request.data);
      // Three 16-bit values take six bytes. A request with less, such as one without arguments,
      // keeps the defaults of CameraMove. The values stay as sent and are not scaled.
      if (reader.remaining() >= 6)
      {
        move.pan = reader.i16();
        move.tilt = reader.i16();
        move.zoom = reader.i16();
      }
      moves.push_back(move);
    }
  }
  return moves;
}

// --- The server's boxes ------------------------------------------------------------

void ScriptedRobotServer::offerPopups()
{
  for (const char *name : {"popupCreate", "popupClose", "popupClicked", "popupList"})
    offer(name);
}

WireWriter ScriptedRobotServer::popup(std::uint32_t id, const std::string &caption, const std::string &text,
                                      const std::vector<std::string> &buttons, int defaultButton, int escapeButton,
                                      int icon, const std::string &key)
{
  WireWriter writer;
  writer.u32(id).str(key).str(caption).str(text).i8(static_cast<std::int8_t>(icon));
  // The packet has exactly three button strings: a single "OK" is followed by two empty ones, and
  // buttons after the third are left out.
  for (size_t i = 0; i < 3; ++i)
    writer.str(i < buttons.size() ? buttons[i] : std::string());
  return writer.i8(static_cast<std::int8_t>(defaultButton)).i8(static_cast<std::int8_t>(escapeButton));
}

std::vector<std::pair<std::uint32_t, int>> ScriptedRobotServer::popupClicks() const
{
  std::vector<std::pair<std::uint32_t, int>> clicks;
  for (const RobotRequest &request : requestsFor("popupClicked"))
  {
    WireReader reader(request.data);
    const std::uint32_t id = reader.u32();
    // The byte is read as signed, so 0xFF comes back as -1 and not as 255.
    clicks.emplace_back(id, static_cast<std::int8_t>(reader.u8()));
  }
  return clicks;
}

// --- Message of the day -----------------------------------------------------------

void ScriptedRobotServer::offerMessageOfTheDay(const std::string &message)
{
  {
    std::lock_guard<std::mutex> lock(myRobotMutex);
    myMessageOfTheDay = message;
  }
  offer("getMOTD");
  offer("MOTDUpdated");
  offer("setMOTD");
  // A request for "MOTDUpdated" gets no answer of its own; the packet goes out only when the
  // message changes. Clearing the reply also removes one set earlier.
  noReplyTo("MOTDUpdated");
  replyWith("getMOTD", [](ScriptedRobotServer &server, const RobotRequest &request) {
    if (request.kind == RobotRequest::STOP)
      return;
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    // The text is read at the time of the request, so a change made after the offer is seen. The
    // same time fills both fields.
    server.send("getMOTD", WireWriter().str(server.messageOfTheDay()).u32(now).u32(now));
  });
  replyWith("setMOTD", [](ScriptedRobotServer &server, const RobotRequest &request) {
    if (request.kind != RobotRequest::ONCE)
      return;
    WireReader reader(request.data);
    const std::string text = reader.str();
    {
      // The lock ends before the sends below: send() looks up the command under this same mutex,
      // and a std::mutex locked twice by one thread would deadlock.
      std::lock_guard<std::mutex> lock(server.myRobotMutex);
      server.myMessageOfTheDay = text;
    }
    // The client that set the message gets its answer first and then the notice. The notice
    // carries no text, so the new message has to be fetched with "getMOTD".
    server.send("setMOTD", WireWriter().u8(0));
    server.send("MOTDUpdated");
  });
}

void ScriptedRobotServer::sendMessageOfTheDay(const std::string &message)
{
  {
    // Stored before the notice goes out, so a client that asks at once gets the new text.
    std::lock_guard<std::mutex> lock(myRobotMutex);
    myMessageOfTheDay = message;
  }
  send("MOTDUpdated");
}

std::string ScriptedRobotServer::messageOfTheDay() const
{
  std::lock_guard<std::mutex> lock(myRobotMutex);
  return myMessageOfTheDay;
}

std::vector<std::string> ScriptedRobotServer::messageOfTheDaySets() const
{
  std::vector<std::string> texts;
  for (const RobotRequest &request : requestsFor("setMOTD"))
  {
    if (request.kind != RobotRequest::ONCE)
      continue;
    WireReader reader(request.data);
    texts.push_back(reader.str());
  }
  return texts;
}

// --- Replies ----------------------------------------------------------------------

void ScriptedRobotServer::replyTo(const std::string &name, const WireWriter &data)
{
  replyTo(name, std::vector<WireWriter>{data});
}

// The packets go out in order, once for each request. A repeating request is answered a single
// time as well, since no timer runs here; replies that recur need a thread such as runMotion().
void ScriptedRobotServer::replyTo(const std::string &name, const std::vector<WireWriter> &packets)
{
  replyWith(name, [packets](ScriptedRobotServer &server, const RobotRequest &request) {
    if (request.kind == RobotRequest::STOP)
      return;
    for (const WireWriter &packet : packets)
      server.send(request.name, packet);
  });
}

void ScriptedRobotServer::replyWith(const std::string &name, RobotReply reply)
{
  std::lock_guard<std::mutex> lock(myRobotMutex);
  // The last reply set for a name wins, and the offers build on this to refine one another. The
  // name itself still has to be offered for requests to reach it.
  myRobotReplies[name] = reply;
}

void ScriptedRobotServer::noReplyTo(const std::string &name)
{
  // Requests for the name are still recorded; they just go unanswered.
  std::lock_guard<std::mutex> lock(myRobotMutex);
  myRobotReplies.erase(name);
}

void ScriptedRobotServer::dispatch(const RobotRequest &request)
{
  // Reading and clearing happen in one step, so only one request is held for each delay set. The
  // hold blocks the thread that handles the packets.
  const int delayMs = myFirstRequestDelayMs.exchange(0);
  if (delayMs > 0)
  {
    // The hold ends early when the link breaks meanwhile (closeClient()):
    // the robot is lost while its client waits for the data, which never
    // comes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    while (!isCloseRequested() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (isCloseRequested())
      return;
  }
  RobotReply reply;
  {
    // The reply is copied and then called without the lock, because replies use send(), which
    // takes this mutex. The copy also stays valid if a test replaces the reply meanwhile.
    std::lock_guard<std::mutex> lock(myRobotMutex);
    auto found = myRobotReplies.find(request.name);
    if (found != myRobotReplies.end())
      reply = found->second;
  }
  if (reply)
    reply(*this, request);
}

// --- Sending ----------------------------------------------------------------------

void ScriptedRobotServer::send(const std::string &name, const WireWriter &data)
{
  // A name not offered sends nothing and reports nothing, so a misspelt one shows only as a packet
  // that does not arrive.
  const std::uint16_t command = commandOf(name);
  if (command != 0)
    sendPacket(command, data);
}

void ScriptedRobotServer::shutdown()
{
  // The notice has to go before the close, while there is still a connection to carry it.
  sendPacket(SHUTDOWN);
  closeClient();
}

// --- Observing --------------------------------------------------------------------

bool ScriptedRobotServer::decode(const ScriptedPacket &packet, RobotRequest *request) const
{
  if (packet.command == CLIENT_REQUEST || packet.command == CLIENT_REQUEST_STOP)
  {
    WireReader reader(packet.data);
    // The data begins with the 16-bit command. A repeating request adds a 32-bit interval, a stop
    // request does not, and whatever remains is the argument.
    const std::uint16_t command = reader.u16();
    request->kind = packet.command == CLIENT_REQUEST ? RobotRequest::REPEATING : RobotRequest::STOP;
    if (request->kind == RobotRequest::REPEATING)
      request->interval = reader.i32();
    // Checked before the rest is taken, so a packet too short for its command or interval is
    // turned down and not read as a request.
    if (!reader.ok())
      return false;
    request->data = reader.raw(reader.remaining());
    request->name = nameOf(command);
    return !request->name.empty();
  }
  // Any other packet is a one-time request whose number is the command itself. Packets that are no
  // requests, such as those with numbers not offered, end up without a name and give false.
  request->kind = RobotRequest::ONCE;
  request->name = nameOf(packet.command);
  request->data = packet.data;
  return !request->name.empty();
}

// Decodes the whole record again on each call, in order of arrival. UDP packets are left out, so
// the counts and logs built on this cover TCP requests only.
std::vector<RobotRequest> ScriptedRobotServer::requests() const
{
  std::vector<RobotRequest> found;
  for (const ScriptedPacket &packet : packets())
  {
    RobotRequest request;
    if (!packet.udp && decode(packet, &request))
      found.push_back(request);
  }
  return found;
}

std::vector<RobotRequest> ScriptedRobotServer::requestsFor(const std::string &name) const
{
  std::vector<RobotRequest> found;
  for (const RobotRequest &request : requests())
    if (request.name == name)
      found.push_back(request);
  return found;
}

std::vector<int> ScriptedRobotServer::repeatingIntervals(const std::string &name) const
{
  std::vector<int> intervals;
  for (const RobotRequest &request : requestsFor(name))
    if (request.kind == RobotRequest::REPEATING)
      intervals.push_back(request.interval);
  return intervals;
}

namespace
{
size_t countKind(const std::vector<RobotRequest> &requests, RobotRequest::Kind kind)
{
  size_t count = 0;
  for (const RobotRequest &request : requests)
    if (request.kind == kind)
      ++count;
  return count;
}
} // namespace

size_t ScriptedRobotServer::onceCount(const std::string &name) const
{
  return countKind(requestsFor(name), RobotRequest::ONCE);
}

size_t ScriptedRobotServer::repeatingCount(const std::string &name) const
{
  return countKind(requestsFor(name), RobotRequest::REPEATING);
}

size_t ScriptedRobotServer::stopCount(const std::string &name) const
{
  return countKind(requestsFor(name), RobotRequest::STOP);
}

bool ScriptedRobotServer::isRequesting(const std::string &name) const
{
  // The last repeating or stop request decides: repeat, stop, repeat gives true. One-time requests
  // in between change nothing, and without any request the answer is false.
  bool requesting = false;
  for (const RobotRequest &request : requestsFor(name))
    if (request.kind != RobotRequest::ONCE)
      requesting = request.kind == RobotRequest::REPEATING;
  return requesting;
}

std::vector<std::string> ScriptedRobotServer::requestLog() const
{
  std::vector<std::string> log;
  for (const RobotRequest &request : requests())
  {
    // Entries read like "once getMap", "repeat update 100" and "stop update"; only the repeating
    // kind has its interval at the end.
    switch (request.kind)
    {
    case RobotRequest::ONCE:
      log.push_back("once " + request.name);
      break;
    case RobotRequest::REPEATING:
      log.push_back("repeat " + request.name + " " + std::to_string(request.interval));
      break;
    case RobotRequest::STOP:
      log.push_back("stop " + request.name);
      break;
    }
  }
  return log;
}

bool ScriptedRobotServer::waitForOnce(const std::string &name, size_t count, int timeoutMs)
{
  // The count includes requests recorded before this call. To wait for one more, pass the present
  // onceCount() plus 1; the same holds for the two waits below.
  return waitUntil([&] { return onceCount(name) >= count; }, timeoutMs);
}

bool ScriptedRobotServer::waitForRepeating(const std::string &name, size_t count, int timeoutMs)
{
  return waitUntil([&] { return repeatingCount(name) >= count; }, timeoutMs);
}

bool ScriptedRobotServer::waitForStops(const std::string &name, size_t count, int timeoutMs)
{
  return waitUntil([&] { return stopCount(name) >= count; }, timeoutMs);
}
