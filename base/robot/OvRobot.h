#ifndef OVROBOT_H
#define OVROBOT_H

#include <atomic>
#include <list>
#include <memory>
#include <string>

// The controller connection's parts.
#include "OvRobotConfigPacketReader.h"
#include "OvRobotGeneric.h"
#include "OvRobotPacketReceiver.h"
#include "OvRobotPacketSender.h"
#include "OvTime.h"

// The action list and the resolver.
#include "OvAction.h"
#include "OvActionDesired.h"
#include "OvResolver.h"

#include "OvASyncTask.h"
#include "OvCondition.h"
#include "OvFunctor.h"
#include "OvInterpolation.h"
#include "OvMutex.h"
#include "OvPose.h"
#include "OvPoseWithTime.h"
#include "OvRangeSourceList.h"
#include "OvRobotPacket.h"
#include "OvRunningAverage.h"
#include "OvSonarTable.h"
#include "OvSyncTask.h"
#include "OvTime.h"
#include "OvTransform.h"

class OvActionGroup;
class OvKeyHandler;
class OvRobot;

/// The robot's cycle thread: runs the robot's task tree once per cycle,
/// paced by the robot's cycle time, until its running flag is cleared.
class OvSyncLoop : public OvASyncTask
{
public:
  OvSyncLoop();
  ~OvSyncLoop() override;

  /// The name of the task whose body runs now, "Unknown running" when none
  /// does, "Unknown" when the loop is not running.
  const char *getThreadActivity() override;
  void *runThread(void *arg) override;

  void setRobot(OvRobot *robot) { myRobot = robot; }
  /// Whether the loop ends once the robot is no longer connected.
  void stopRunIfNotConnected(bool stopRun) { myStopRunIfNotConnected = stopRun; }

private:
  bool myStopRunIfNotConnected = false;
  OvRobot *myRobot = nullptr;
  // Holds the text getThreadActivity hands out until its next call.
  std::string myActivity;
};

/// One robot base and its synchronous task cycle.
///
/// The robot's tree of tasks, rooted at "SyncTasks", runs once per cycle on
/// the robot's cycle thread ("OvSyncLoop", started by runAsync) or on the
/// thread that calls run:
///
///   85 "Packet Handler"   reads the controller's packets (robot unlocked)
///   70 "Robot Locker"     locks the robot
///   65 "Sensor Interp"    branch for sensor tasks (addSensorInterpTask)
///   55 "Action Handler"
///   45 "State Reflector"
///   25 "User Tasks"       branch for user tasks (addUserTask)
///   20 "Robot Unlocker"   unlocks the robot
///
/// Sensor and user tasks therefore run with the robot's (recursive) mutex
/// held, and must not wait on threads that lock it. Every other thread takes
/// lock/unlock around its calls on the robot; the tree operations do not lock.
///
/// A robot enters the library's robot list when made (unless asked not to)
/// and leaves it when destroyed; the library stops every listed robot
/// (stopRunning) when a terminating signal arrives.
class OvRobot
{
public:
  /// The results of the robot's waits.
  enum WaitResult
  {
    WAIT_CONNECTED = 0,
    WAIT_FAILED_CONN = 1,
    WAIT_RUN_EXIT = 2,
    WAIT_TIMEDOUT = 3,
    WAIT_INTR = 4,
    WAIT_FAIL = 5
  };

  /// Without a name (null or empty) the robot is called after its place in
  /// the library's robot list: "robot" for the first listed robot, "robot%d"
  /// with its 1-based place further down, and "robot%d" with the list's
  /// length when it is not listed (yet). obsolete is not used.
  explicit OvRobot(const char *name = nullptr, bool obsolete = true, bool addToRobotList = true,
                   bool doStandardInit = true, bool addOrvoExitCallback = false);
  /// Stops the cycle (disconnecting), deletes the task tree, leaves the
  /// library's robot list and exit callbacks, takes its escape binding out
  /// of the key handler and leaves its actions and action groups without a
  /// robot.
  virtual ~OvRobot();

  OvRobot(const OvRobot &) = delete;
  OvRobot &operator=(const OvRobot &) = delete;

  // --- Running the cycle ---

  /// Runs the cycle on the calling thread until it stops.
  void run(bool stopRunIfNotConnected = false);
  /// Starts the cycle on its own thread and returns.
  void runAsync(bool stopRunIfNotConnected = false);
  bool isRunning() const { return mySyncLoop.getRunning(); }
  /// Asks the cycle to stop after the current cycle (without waiting for it);
  /// with doDisconnect, a robot that is connected or still connecting is
  /// disconnected as well. Wakes every thread waiting on the robot.
  virtual void stopRunning(bool doDisconnect = true);
  /// Runs the task tree once on the calling thread, without locking.
  void loopOnce();

  int lock() { return myMutex.lock(); }
  int tryLock() { return myMutex.tryLock(); }
  int unlock() { return myMutex.unlock(); }

  unsigned int getCycleTime() const { return myCycleTime; }
  void setCycleTime(unsigned int ms) { myCycleTime = ms; }
  /// 0 switches the cycle-time warnings off.
  unsigned int getCycleWarningTime() { return myCycleWarningTime; }
  void setCycleWarningTime(unsigned int ms) { myCycleWarningTime = ms; }
  unsigned int getConnectionCycleMultiplier() const { return myConnectionCycleMultiplier; }
  void setConnectionCycleMultiplier(unsigned int multiplier)
  {
    myConnectionCycleMultiplier = multiplier;
  }
  /// Chained cycles do not sleep while connected: the controller's packets
  /// pace them.
  bool isCycleChained() const { return myCycleChained; }
  void setCycleChained(bool chained) { myCycleChained = chained; }
  /// Set by whoever knows the current cycle will be slow; cleared at the
  /// start of every cycle.
  bool getNoTimeWarningThisCycle() { return myNoTimeWarningThisCycle; }
  void setNoTimeWarningThisCycle(bool noWarning) { myNoTimeWarningThisCycle = noWarning; }
  unsigned int getCounter() const { return myCounter; }
  void incCounter() { ++myCounter; }
  OvSyncTask *getSyncTaskRoot() { return mySyncTaskRoot; }

  // --- Callbacks and waits ---

  /// Functors run (not owned), front to back, on the cycle's thread after
  /// the cycle ends. Position 1 adds at the front, 2 at the back; any other
  /// position is refused with a log line.
  void addRunExitCB(OvFunctor *functor, int position = 2);
  /// Removes every entry of functor.
  void remRunExitCB(OvFunctor *functor);
  /// A new list (the caller deletes it) of the run-exit functors in order.
  std::list<OvFunctor *> *getRunExitListCopy();
  /// Waits until the cycle ends; msecs 0 waits without limit. WAIT_RUN_EXIT
  /// at once when the cycle is not running.
  WaitResult waitForRunExit(unsigned int msecs = 0);
  void wakeAllWaitingThreads();
  void wakeAllRunExitWaitingThreads();

  // --- The task tree (false when there is no tree or no such branch) ---

  bool addUserTask(const char *name, int priority, OvFunctor *functor, int *state = nullptr);
  bool addSensorInterpTask(const char *name, int priority, OvFunctor *functor,
                           int *state = nullptr);
  /// Deletes the first direct child of the branch that matches, in ascending
  /// priority; nothing when none matches.
  void remUserTask(const char *name);
  void remUserTask(OvFunctor *functor);
  void remSensorInterpTask(const char *name);
  void remSensorInterpTask(OvFunctor *functor);
  OvSyncTask *findUserTask(const char *name);
  OvSyncTask *findUserTask(OvFunctor *functor);
  OvSyncTask *findTask(const char *name);
  OvSyncTask *findTask(OvFunctor *functor);
  void logUserTasks();
  void logAllTasks();

  // --- Identity and state ---

  /// The robot's name; never null.
  const char *getName() const { return myName.c_str(); }
  /// Null or empty picks a name from the robot's place in the robot list.
  void setName(const char *name);

  bool isConnected() const { return myConnected; }
  bool isTryingToConnect() const { return myConnecting; }

  /// Builds the standard task tree.
  void initStandardParts();
  /// Puts the sensor and motion state back as after construction.
  void resetState();

  // ==== Sensor state, poses and packet handling: OvRobotState.cpp,
  // ==== OvRobotPose.cpp, OvRobotPackets.cpp

  // --- Poses (callers hold the robot's lock) ---

  /// Where the robot is in the world.
  OvPose getPose() const { return myGlobalPose; }
  double getX() const { return myGlobalPose.getX(); }
  double getY() const { return myGlobalPose.getY(); }
  double getTh() const { return myGlobalPose.getTh(); }
  /// The odometry after the optional encoder correction, stamped with the
  /// receive time of the motor packet that moved it last.
  OvPoseWithTime getEncoderPose() const { return myEncoderPose; }
  /// The odometry integrated straight from the controller's counts.
  OvPose getRawEncoderPose() const { return myRawEncoderPose; }
  /// The robot is now at pose; stored readings move along.
  void moveTo(OvPose pose, bool doCumulative = true);
  /// The place the robot called from is now called to; stored readings move
  /// along.
  void moveTo(OvPose to, OvPose from, bool doCumulative = true);
  /// The encoder transform takes deadReconPos onto globalPos from now on.
  /// Stored readings stay where they are.
  void setEncoderTransform(OvPose deadReconPos, OvPose globalPos);
  /// The encoder transform takes the origin onto transformPos.
  void setEncoderTransform(OvPose transformPos);
  OvTransform getEncoderTransform() const { return myEncoderTransform; }
  /// The encoder pose becomes pose; the global pose stays where it was.
  void setDeadReconPose(OvPose pose);
  /// Robot coordinates to world coordinates.
  OvTransform getToGlobalTransform() const;
  /// World coordinates to robot coordinates.
  OvTransform getToLocalTransform() const;
  /// Moves every range source's readings and every sonar reading.
  void applyTransform(OvTransform trans, bool doCumulative = true);
  /// Where the robot was (or, past the newest packet, is now) at timeStamp;
  /// the result is OvInterpolation::getPose's.
  int getPoseInterpPosition(OvTime timeStamp, OvPose *position);
  int getEncoderPoseInterpPosition(OvTime timeStamp, OvPose *position);
  OvInterpolation *getPoseInterpolation() { return &myPoseInterpolation; }
  OvInterpolation *getEncoderPoseInterpolation() { return &myEncoderPoseInterpolation; }

  // --- Velocities, battery and motor-packet fields ---

  double getVelocity() const { return myVel; }
  double getRotVelocity() const { return myRotVel; }
  double getLatVelocity() const { return myLatVel; }
  double getLeftVelocity() const { return myLeftVel; }
  double getRightVelocity() const { return myRightVel; }
  /// The average of the last 20 battery readings, volts.
  double getBatteryVoltage() const { return myBatteryAverager.getAverage(); }
  double getBatteryVoltageNow() const { return myBatteryVoltage; }
  /// The second, finer battery reading, averaged and last.
  double getRealBatteryVoltage() const { return myRealBatteryAverager.getAverage(); }
  double getRealBatteryVoltageNow() const { return myRealBatteryVoltage; }
  /// A charge figure from outside the controller; the robot only keeps it.
  void setBatteryChargeValue(double charge);
  double getBatteryChargeValue() const { return myBatteryChargeValue; }
  bool haveBatteryChargeValue() const { return myHaveBatteryChargeValue; }
  OvTime getBatteryChargeValueTime() const { return myBatteryChargeValueTime; }
  /// Stall bits (bit 0 of each byte) and bumper bits.
  int getStallValue() const { return myStallValue; }
  bool isLeftMotorStalled() const { return (myStallValue & 0x1) != 0; }
  bool isRightMotorStalled() const { return (myStallValue & 0x100) != 0; }
  /// Degrees between the controller's set heading and its heading.
  double getControl() const { return myControl; }
  int getFlags() const { return myFlags; }
  int getFaultFlags() const { return myFaultFlags; }
  bool hasFaultFlags() const { return myHasFaultFlags; }
  double getCompass() const { return myCompass; }
  int getAnalog() const { return myAnalog; }
  int getAnalogPortSelected() const { return myAnalogPortSelected; }
  /// The digital-input byte of the last motor packet.
  unsigned char getDigIn() const { return static_cast<unsigned char>(myDigIn); }
  int getDigOut() const { return myDigOut; }
  /// The table-sensing infrared sensors (false when the robot has none): a
  /// sensor is triggered while its bit is clear, in IO digital-input byte 3
  /// on robots with the newer sensors, else in the motor packet's byte.
  bool isTableIR1Triggered() const { return isTableIRTriggered(0x02, 0x01); }
  bool isTableIR2Triggered() const { return isTableIRTriggered(0x01, 0x02); }
  bool isTableIR3Triggered() const { return isTableIRTriggered(0x04, 0x08); }
  bool isTableIR4Triggered() const { return isTableIRTriggered(0x08, 0x04); }
  /// -1 while the controller has not reported one.
  int getChargeState() const { return myChargeState; }
  /// Fixes the charge state; motor packets no longer change it.
  void overrideChargeState(int chargeState);
  bool isChargeStateOverridden() const { return myOverriddenChargeState; }
  /// The last byte of a motor packet, -128 while none came.
  int getMotorPacketTrailer() const { return myMotorPacketTrailer; }
  int getLeftEncoder() const { return myLeftEncoder; }
  int getRightEncoder() const { return myRightEncoder; }
  int getKinematicsDelay() const { return myKinematicsDelay; }
  void setKinematicsDelay(int msec) { myKinematicsDelay = msec; }

  // --- IO packet ---

  int getIOAnalogSize() const { return myIOAnalogSize; }
  int getIODigInSize() const { return myIODigInSize; }
  int getIODigOutSize() const { return myIODigOutSize; }
  /// 0 for an index not below the matching size.
  int getIOAnalog(int num) const;
  double getIOAnalogVoltage(int num) const;
  unsigned char getIODigIn(int num) const;
  unsigned char getIODigOut(int num) const;
  OvTime getIOPacketTime() const { return myLastIOPacketReceivedTime; }

  // --- Odometers and rates ---

  double getTripOdometerDistance() const { return myTripOdometerDistance; }
  double getTripOdometerDegrees() const { return myTripOdometerDegrees; }
  /// Seconds since the trip odometer was reset.
  double getTripOdometerTime() const;
  void resetTripOdometer();
  double getOdometerDistance() const { return myOdometerDistance; }
  double getOdometerDegrees() const { return myOdometerDegrees; }
  int getMotorPacketsPerSecond() const;
  int getSonarReadingsPerSecond() const;

  // --- Sonar and range sources ---

  int getNumSonar() const { return mySonarTable.getNumSonar(); }
  /// Null when the sonar is not in the table.
  OvSensorReading *getSonarReading(int num) { return mySonarTable.getReading(num); }
  /// -1 when the sonar is not in the table.
  int getSonarRange(int num) const { return mySonarTable.getRange(num); }
  /// Whether the sonar's reading was taken in this cycle.
  bool isSonarNew(int num) const { return mySonarTable.isNew(num, getCounter()); }
  int getClosestSonarNumber(double startAngle, double endAngle) const
  {
    return mySonarTable.getClosestNumber(startAngle, endAngle);
  }
  int getClosestSonarRange(double startAngle, double endAngle) const
  {
    return mySonarTable.getClosestRange(startAngle, endAngle);
  }
  OvSonarTable *getSonarTable() { return &mySonarTable; }
  /// Stores one sonar measurement of a motor packet with the robot's current
  /// poses and counts it in the sonar rate.
  void updateSonarReading(int number, unsigned int range, OvTime timeReceived);

  void addRangeSource(OvRangeSource *source) { myRangeSources.add(source, this); }
  void remRangeSource(const char *name) { myRangeSources.remove(name); }
  void remRangeSource(OvRangeSource *source) { myRangeSources.remove(source); }
  OvRangeSource *findRangeSource(const char *name, bool ignoreCase = false)
  {
    return myRangeSources.find(name, ignoreCase);
  }
  const OvRangeSource *findRangeSource(const char *name, bool ignoreCase = false) const
  {
    return myRangeSources.find(name, ignoreCase);
  }
  bool hasRangeSource(const OvRangeSource *source) const { return myRangeSources.has(source); }
  std::list<OvRangeSource *> *getRangeSourceList() { return myRangeSources.getList(); }
  double nearestRangeInSector(double startAngle, double endAngle, double *angle = nullptr,
                              OvRangeSource **source = nullptr, bool useLocationDependent = true)
  {
    return myRangeSources.nearestRangeInSector(startAngle, endAngle, angle, source,
                                               useLocationDependent);
  }
  double nearestCumulativeRangeInSector(double startAngle, double endAngle,
                                        double *angle = nullptr, OvRangeSource **source = nullptr,
                                        bool useLocationDependent = true)
  {
    return myRangeSources.nearestCumulativeRangeInSector(startAngle, endAngle, angle, source,
                                                         useLocationDependent);
  }
  double nearestRangeInBox(double x1, double y1, double x2, double y2, OvPose *pose = nullptr,
                           OvRangeSource **source = nullptr, bool useLocationDependent = true)
  {
    return myRangeSources.nearestRangeInBox(x1, y1, x2, y2, pose, source, useLocationDependent);
  }
  double nearestCumulativeRangeInBox(double x1, double y1, double x2, double y2,
                                     OvPose *pose = nullptr, OvRangeSource **source = nullptr,
                                     bool useLocationDependent = true)
  {
    return myRangeSources.nearestCumulativeRangeInBox(x1, y1, x2, y2, pose, source,
                                                      useLocationDependent);
  }

  // --- Packet handling ---

  /// Handlers are offered each packet in order until one takes it. Position
  /// 1 adds at the front, 2 at the back. Not owned.
  bool addPacketHandler(OvRetFunctor1<bool, OvRobotPacket *> *functor, int position = 2);
  /// Removes every entry of functor.
  void remPacketHandler(OvRetFunctor1<bool, OvRobotPacket *> *functor);
  /// Offers one packet to the handlers (locking the robot); id 0xFF drops
  /// the connection. Whether a handler took it.
  bool handlePacket(OvRobotPacket *packet);
  bool processMotorPacket(OvRobotPacket *packet);
  bool processEncoderPacket(OvRobotPacket *packet);
  bool processIOPacket(OvRobotPacket *packet);
  /// Logs every packet received while on; restarts the count.
  void setPacketsReceivedTracking(bool tracking);
  bool getPacketsReceivedTracking() const { return myPacketsReceivedTracking; }
  void setLogMovementReceived(bool logMovement) { myLogMovementReceived = logMovement; }
  void setLogVelocitiesReceived(bool logVelocities) { myLogVelocitiesReceived = logVelocities; }
  /// Given a motor packet's displacement with its time, returns the
  /// corrected heading change in degrees. Not owned; null for none.
  void setEncoderCorrectionCallback(OvRetFunctor1<double, OvPoseWithTime> *functor)
  {
    myEncoderCorrectionCB = functor;
  }
  OvRetFunctor1<double, OvPoseWithTime> *getEncoderCorrectionCallback() const
  {
    return myEncoderCorrectionCB;
  }
  /// Whether the next motor packet re-anchors the encoder pose.
  bool isFirstMotorPacket() const { return myFirstMotorPacket; }

  // ==== end of sensor state, poses and packet handling

  // ==== Connecting, callback lists and waits: OvRobotConnect.cpp,
  // ==== OvRobotModel.cpp

  // --- The controller's connection and commands ---

  /// The connection to the controller (not owned); the robot's packet
  /// sender and receiver use it from now on.
  void setDeviceConnection(OvDeviceConnection *connection);
  OvDeviceConnection *getDeviceConnection() const { return myConn; }
  OvRobotPacketReceiver *getPacketReceiver() { return &myReceiver; }
  OvRobotPacketSender *getPacketSender() { return &mySender; }
  // The commands (com, comInt, ...) are in the motion block below.

  // --- Connecting (callers hold the robot's lock, except blockingConnect,
  // --- which takes it, and the waits, which must not hold it) ---

  /// Connects on the calling thread; true when connected.
  bool blockingConnect();
  /// Asks the running cycle to connect; false when the cycle is not running
  /// or the robot is already connected.
  bool asyncConnect();
  /// One step of the handshake: 0 not finished, 1 connected, 2 failed.
  int asyncConnectHandler();
  bool isAsyncConnectRequested() const { return myAsyncConnectFlag; }
  int getAsyncConnectState() const { return myAsyncConnectState; }
  /// Tells the controller to close and closes the connection; true at once
  /// when neither connected nor settling.
  bool disconnect();
  /// The controller went silent or was reset: unconnected, the
  /// disconnect-on-error callbacks run, the connection is closed.
  void dropConnection();
  /// Unconnected without a word to the controller.
  void cancelConnection();
  void madeConnection();
  void failedConnect();
  /// Enters the settle wait and runs the settle callbacks.
  void startSettling();
  bool isSettling() const { return myConnecting; }
  /// Milliseconds between the handshake and the connect callbacks; values
  /// of 0 or less are 0.
  void setSettleTime(int msecs) { mySettleTime = (msecs > 0) ? msecs : 0; }
  int getSettleTime() const { return mySettleTime; }
  /// Silence after which the connection is dropped; 0 (or less) never.
  void setConnectionTimeoutTime(int msecs) { myConnectionTimeout = (msecs > 0) ? msecs : 0; }
  int getConnectionTimeoutTime() const { return myConnectionTimeout; }
  OvTime getLastPacketTime() const { return myLastPacketReceivedTime; }
  void setLastPacketTime(const OvTime &time) { myLastPacketReceivedTime = time; }
  OvTime getLastOdometryTime() const { return myLastOdometryReceivedTime; }
  void setLastOdometryTime(const OvTime &time) { myLastOdometryReceivedTime = time; }
  /// What the controller reported of itself; the subtype in lower case.
  const char *getRobotName() const { return myRobotName.c_str(); }
  const char *getRobotType() const { return myRobotType.c_str(); }
  const char *getRobotSubType() const { return myRobotSubType.c_str(); }
  /// Stores name, type and subtype as given (null as empty), as a replayed
  /// log reports them; the handshake fills them from the controller.
  void setRobotIdentity(const char *name, const char *type, const char *subtype)
  {
    myRobotName = (name != nullptr) ? name : "";
    myRobotType = (type != nullptr) ? type : "";
    myRobotSubType = (subtype != nullptr) ? subtype : "";
  }
  /// Puts the connection fields back as at the start of an attempt.
  void resetConnectionState();

  /// Waits for a connection; msecs 0 waits without limit.
  WaitResult waitForConnect(unsigned int msecs = 0);
  /// Waits for a connection or a failed attempt.
  WaitResult waitForConnectOrConnFail(unsigned int msecs = 0);
  void wakeAllConnWaitingThreads();
  void wakeAllConnOrFailWaitingThreads();

  /// Callback lists (functors not owned): position 1 adds at the front, 2
  /// at the back, any other is refused with a log line. The removers take
  /// out every entry of the functor.
  void addSettleCallback(OvFunctor *functor, int position = 2);
  void remSettleCallback(OvFunctor *functor);
  void addConnectCallback(OvFunctor *functor, int position = 2);
  void remConnectCallback(OvFunctor *functor);
  void addFailedCallback(OvFunctor *functor, int position = 2);
  void remFailedCallback(OvFunctor *functor);
  void addDisconnectNormallyCB(OvFunctor *functor, int position = 2);
  void remDisconnectNormallyCB(OvFunctor *functor);
  void addDisconnectOnErrorCB(OvFunctor *functor, int position = 2);
  void remDisconnectOnErrorCB(OvFunctor *functor);

  // The motion limits are in the motion block below.

  // --- The robot model and its parameters ---

  /// Chooses the parameter set for the reported subtype and reads the
  /// model's and the robot's parameter files over it; false when no model
  /// matches and no file was read.
  bool setUpModel();
  /// Applies the current parameters: sonar positions, absolute maximum
  /// velocities, lengths to the front and rear.
  void processParamFile();
  /// Reads fresh generic parameters from fileName; false (keeping the
  /// fresh set) when the file cannot be read.
  bool loadParamFile(const char *fileName);
  /// Takes ownership of params and applies them.
  void setRobotParams(OvRobotParams *params);
  /// Never null.
  OvRobotParams *getRobotParams() const { return myParams.get(); }
  /// The reader of the controller's configuration packet, made afresh by
  /// every reset; never null.
  OvRobotConfigPacketReader *getConfigPacketReader() { return myConfigReader.get(); }
  double getRobotLengthFront() const { return myRobotLengthFront; }
  double getRobotLengthRear() const { return myRobotLengthRear; }
  /// Ask the controller for (or stop) its encoder and IO packet streams.
  void startEncoderPackets();
  void stopEncoderPackets();
  void startIOPackets();
  void stopIOPackets();

  // ==== end of connecting

  // ==== Motion commands and the state reflector: OvRobotMotion.cpp,
  // ==== OvRobotReflector.cpp

  // --- Commands to the controller (OvRobotReflector.cpp) ---

  /// Commands to the controller; false when nothing could be sent. With
  /// sent-packet logging on each is logged first.
  bool com(unsigned char command);
  bool comInt(unsigned char command, short argument);
  bool com2Bytes(unsigned char command, char highByte, char lowByte);
  bool comStr(unsigned char command, const char *text);
  /// The first size characters of text.
  bool comStrN(unsigned char command, const char *text, int size);
  /// size bytes of data, as they are.
  bool comDataN(unsigned char command, const char *data, int size);
  bool isLoggingSentPackets() const { return myLogSentPackets; }
  void setLoggingSentPackets(bool logSent) { myLogSentPackets = logSent; }
  bool enableMotors() { return comInt(4, 1); }
  bool disableMotors() { return comInt(4, 0); }
  bool enableSonar() { return comInt(28, 1); }
  bool disableSonar() { return comInt(28, 0); }

  // --- Motion limits ---

  /// Current maxima: a value over the channel's absolute maximum is capped
  /// with a log line; decelerations are kept as magnitudes.
  void setTransVelMax(double value);
  void setTransAccel(double value);
  void setTransDecel(double value);
  void setRotVelMax(double value);
  void setRotAccel(double value);
  void setRotDecel(double value);
  void setLatVelMax(double value);
  void setLatAccel(double value);
  void setLatDecel(double value);
  double getTransVelMax() const { return myTransVelMax; }
  double getTransAccel() const { return myTransAccel; }
  double getTransDecel() const { return myTransDecel; }
  double getRotVelMax() const { return myRotVelMax; }
  double getRotAccel() const { return myRotAccel; }
  double getRotDecel() const { return myRotDecel; }
  double getLatVelMax() const { return myLatVelMax; }
  double getLatAccel() const { return myLatAccel; }
  double getLatDecel() const { return myLatDecel; }
  /// Absolute maxima: a negative value is refused (false); a current
  /// maximum above the new value comes down to it.
  bool setAbsoluteMaxTransVel(double value);
  bool setAbsoluteMaxTransAccel(double value);
  bool setAbsoluteMaxTransDecel(double value);
  bool setAbsoluteMaxRotVel(double value);
  bool setAbsoluteMaxRotAccel(double value);
  bool setAbsoluteMaxRotDecel(double value);
  bool setAbsoluteMaxLatVel(double value);
  bool setAbsoluteMaxLatAccel(double value);
  bool setAbsoluteMaxLatDecel(double value);
  double getAbsoluteMaxTransVel() const { return myAbsoluteMaxTransVel; }
  double getAbsoluteMaxTransAccel() const { return myAbsoluteMaxTransAccel; }
  double getAbsoluteMaxTransDecel() const { return myAbsoluteMaxTransDecel; }
  double getAbsoluteMaxRotVel() const { return myAbsoluteMaxRotVel; }
  double getAbsoluteMaxRotAccel() const { return myAbsoluteMaxRotAccel; }
  double getAbsoluteMaxRotDecel() const { return myAbsoluteMaxRotDecel; }
  double getAbsoluteMaxLatVel() const { return myAbsoluteMaxLatVel; }
  double getAbsoluteMaxLatAccel() const { return myAbsoluteMaxLatAccel; }
  double getAbsoluteMaxLatDecel() const { return myAbsoluteMaxLatDecel; }
  bool hasLatVelocity() const;
  bool hasSettableVelMaxes() const;
  bool hasSettableAccsDecs() const;

  // --- Direct motion (callers hold the robot's lock) ---

  /// Each command takes its channel from the actions (see
  /// setDirectMotionPrecedenceTime); the state reflector sends it.
  void setVel(double velocity);
  /// Wheel velocities; the rotation is held without a command meanwhile.
  void setVel2(double leftVelocity, double rightVelocity);
  /// A relative move of distance mm from where the robot is now.
  void move(double distance);
  /// An absolute heading, degrees.
  void setHeading(double heading);
  /// A heading relative to the robot's heading now, degrees.
  void setDeltaHeading(double deltaHeading);
  void setRotVel(double velocity);
  void setLatVel(double latVelocity);
  /// Whether the last move has come within delta of its distance (0: the
  /// move-done distance); true when no move is under way.
  bool isMoveDone(double delta = 0.0) const;
  /// Whether the heading is within delta of the commanded heading (0: the
  /// heading-done angle); true when no heading is commanded.
  bool isHeadingDone(double delta = 0.0) const;
  double getMoveDoneDist() const { return myMoveDoneDist; }
  double getHeadingDoneDiff() const { return myHeadingDoneDiff; }
  /// Stops at once (translational, rotational and lateral velocity 0 sent
  /// now) and keeps the robot stopped by direct command.
  void stop();
  /// Gives every channel back to the actions.
  void clearDirectMotion();
  bool isDirectMotion() const;
  /// Holds every channel without commands until the next direct command or
  /// clearDirectMotion; limits and pulses still go out.
  void suspendMotionReflection();
  /// Milliseconds a direct command keeps its channel from the actions; 0
  /// (negative values are stored as 0) keeps it until cleared or replaced.
  void setDirectMotionPrecedenceTime(int msec) { myDirectPrecedenceTime = (msec > 0) ? msec : 0; }
  int getDirectMotionPrecedenceTime() const { return myDirectPrecedenceTime; }
  /// Milliseconds after which the state reflector repeats a command, and
  /// sends a pulse when nothing went out; negative values are stored as 0.
  void setStateReflectionRefreshTime(int msec)
  {
    myStateReflectionRefreshTime = (msec > 0) ? msec : 0;
  }
  int getStateReflectionRefreshTime() const { return myStateReflectionRefreshTime; }
  /// Whether the last reflection commanded any motion.
  bool isTryingToMove() const { return myTryingToMove; }
  /// Debug lines of the state reflector's sends and of the action handler.
  void setLogMovementSent(bool logMovement) { myLogMovementSent = logMovement; }
  bool getLogMovementSent() const { return myLogMovementSent; }
  void setLogActions(bool logActions) { myLogActions = logActions; }
  bool getLogActions() const { return myLogActions; }
  // ==== end of motion commands and the state reflector

  // ==== The action list and the resolver: OvRobotActions.cpp
  // The robot's behaviours under integer priorities (not owned), and the
  // resolver that combines the active ones each cycle into the robot's desire.
  // Call every operation with the robot locked.
  /// Attaches the action to this robot and files it under the priority; a
  /// null action is refused.
  bool addAction(OvAction *action, int priority);
  /// Takes out the first entry (lowest priority first) with that name or
  /// pointer. The action is not deleted; once its last entry is out it has
  /// no robot any more, so that it never reaches a robot that has ended.
  bool remAction(const char *actionName);
  bool remAction(OvAction *action);
  /// The first action with that name, highest priority first.
  OvAction *findAction(const char *actionName);
  /// The list itself: ascending priority, equal priorities in adding order.
  OvResolver::ActionMap *getActionMap() { return &myActions; }
  void deactivateActions();
  void logActions(bool logDeactivated = false) const;
  OvResolver *getResolver() { return myResolver; }
  /// Deletes the current resolver when the robot owns it, then stores this one.
  void setResolver(OvResolver *resolver);
  /// The desire resolved in the current cycle.
  OvActionDesired &getActionDesired() { return myActionDesired; }
  const OvActionDesired &getActionDesired() const { return myActionDesired; }
  /// Called by OvActionGroup for the groups made on this robot: when the
  /// robot ends it tells every group still listed that it has no robot.
  void addActionGroup(OvActionGroup *group);
  void remActionGroup(OvActionGroup *group);
  // ==== end of the action list and the resolver

  // ==== The key handler: OvRobotKeys.cpp
  /// Checks keyHandler's keys once per cycle, as the sensor task "Key
  /// Handler" at priority 50 (a handler attached earlier is detached, its
  /// escape binding included). With bindEscapeKey, escape runs
  /// keyHandlerExit; exitOnEscape chooses how that ends the program. The key
  /// handler is not owned and must outlive the robot (stopRunning gives its
  /// terminal back; the destructor takes its escape binding out).
  void useKeyHandler(OvKeyHandler *keyHandler, bool bindEscapeKey = true,
                     bool exitOnEscape = true);
  OvKeyHandler *getKeyHandler() const { return myKeyHandler; }
  /// Bound to escape: logs, then either exits through the library
  /// (Orvo::exit) or stops the robot and shuts the library down. Runs in the
  /// cycle with the robot locked.
  void keyHandlerExit();
  // ==== end of the key handler

  // --- Steps of the cycle ---

  void packetHandler();
  void actionHandler();
  void stateReflector();
  void robotLocker();
  void robotUnlocker();
  /// Run by the library at exit: stops the cycle and disconnects.
  void orvoExitCallback();

protected:
  /// Sets or clears the cycle's running flag.
  void setRunning(bool running) { mySyncLoop.setRunning(running); }
  void setConnected(bool connected) { myConnected = connected; }
  void setTryingToConnect(bool connecting) { myConnecting = connecting; }

private:
  /// Joins the thread of an earlier runAsync, unless called on it.
  void joinAsyncThread();
  bool addTaskUnder(const char *branch, const char *name, int priority, OvFunctor *functor,
                    int *state);
  OvSyncTask *branch(const char *name);
  void deleteDirectChild(OvSyncTask *parent, OvSyncTask *child);

  // ==== Sensor state, poses and packet handling (private)
  /// Sets the sensor, pose and packet state back as for a new connection.
  void resetSensorState();
  bool isTableIRTriggered(int ioBit, int digInBit) const;
  /// Counts one event in a per-second rate counter.
  static void countRate(time_t *second, int *count, int *previousCount);
  static int ratePerSecond(time_t second, int count, int previousCount);

  OvRetFunctor1C<bool, OvRobot, OvRobotPacket *> myMotorPacketCB;
  OvRetFunctor1C<bool, OvRobot, OvRobotPacket *> myEncoderPacketCB;
  OvRetFunctor1C<bool, OvRobot, OvRobotPacket *> myIOPacketCB;
  std::list<OvRetFunctor1<bool, OvRobotPacket *> *> myPacketHandlerList;
  // The handlers a packet is offered to, copied from the list for each packet
  // (a handler may change the list); reused so that copying allocates nothing.
  std::vector<OvRetFunctor1<bool, OvRobotPacket *> *> myPacketHandlerWalk;
  // Whether handlePacket is running (a handler handing on a packet of its own
  // walks a copy of its own).
  bool myHandlingPacket = false;

  /// Logs a packet the cycle's packet step took (kind "prePacket" while
  /// draining, "Packet" while waiting for the motor packet) when tracking.
  void trackPacketReceived(const char *kind, OvRobotPacket *packet, const OvTime &stepStart);
  bool myPacketsReceivedTracking = false;
  long myPacketsReceivedTrackingCount = 0;
  OvTime myPacketsReceivedTrackingStarted;
  bool myLogMovementReceived = false;
  bool myLogVelocitiesReceived = false;

  bool myFirstMotorPacket = true;
  int myLastX = 0;
  int myLastY = 0;
  int myLastTh = 0;
  OvPose myRawEncoderPose;
  OvPoseWithTime myEncoderPose;
  OvPose myGlobalPose;
  OvTransform myEncoderTransform;
  OvInterpolation myPoseInterpolation{100};
  OvInterpolation myEncoderPoseInterpolation{100};
  OvRetFunctor1<double, OvPoseWithTime> *myEncoderCorrectionCB = nullptr;
  int myKinematicsDelay = 0;

  double myLeftVel = 0;
  double myRightVel = 0;
  double myVel = 0;
  double myRotVel = 0;
  double myLatVel = 0;
  double myLastVel = 0;
  double myLastRotVel = 0;
  double myLastLatVel = 0;
  double myLastHeading = 0;

  double myBatteryVoltage = 13;
  OvRunningAverage myBatteryAverager{20};
  double myRealBatteryVoltage = 13;
  OvRunningAverage myRealBatteryAverager{20};
  double myBatteryChargeValue = 0;
  bool myHaveBatteryChargeValue = false;
  OvTime myBatteryChargeValueTime;

  int myStallValue = 0;
  double myControl = 0;
  int myFlags = 0;
  int myFaultFlags = 0;
  bool myHasFaultFlags = false;
  double myCompass = 0;
  int myAnalog = 0;
  int myAnalogPortSelected = 0;
  int myDigIn = 0;
  int myDigOut = 0;
  int myChargeState = -1;
  bool myOverriddenChargeState = false;
  int myMotorPacketTrailer = -128;
  int myLeftEncoder = 0;
  int myRightEncoder = 0;

  static constexpr int MAX_IO_ANALOG = 128;
  static constexpr int MAX_IO_DIGITAL = 255;
  int myIOAnalog[MAX_IO_ANALOG] = {};
  unsigned char myIODigIn[MAX_IO_DIGITAL] = {};
  unsigned char myIODigOut[MAX_IO_DIGITAL] = {};
  int myIOAnalogSize = 0;
  int myIODigInSize = 0;
  int myIODigOutSize = 0;
  OvTime myLastIOPacketReceivedTime;

  double myTripOdometerDistance = 0;
  double myTripOdometerDegrees = 0;
  OvTime myTripOdometerStart;
  double myOdometerDistance = 0;
  double myOdometerDegrees = 0;

  time_t myMotorPacketSecond = 0;
  int myMotorPacketCount = 0;
  int myMotorPacketPrevCount = 0;
  time_t mySonarSecond = 0;
  int mySonarCount = 0;
  int mySonarPrevCount = 0;

  OvSonarTable mySonarTable;
  OvRangeSourceList myRangeSources;
  // ==== end of sensor state, poses and packet handling (private)

  // ==== Motion commands and the state reflector (private)
  /// Direct motion, limits and the state reflector's records back as for a
  /// new connection.
  void resetMotionState();
  /// Whether a direct command set at setTime holds its channel now.
  bool directHolds(int type, const OvTime &setTime) const;
  bool refreshDue(const OvTime &lastSent) const;
  void reflectTransDirect();
  void reflectTransActions();
  void reflectRotDirect();
  void reflectRotActions();
  void reflectLatDirect();
  void reflectLatActions();
  /// The "last action" record, so the next action values go out at once.
  void resetActionRecord();
  /// Sends a limit with command when value differs from lastSent by 1 or
  /// more (and its magnitude exceeds 1 when onlyAboveOne); the value sent is
  /// cmd(value), negated when negate. The log line (with logMovement) takes
  /// the value sent.
  void sendLimitIfChanged(unsigned char command, double value, double *lastSent, bool negate,
                          bool onlyAboveOne, const char *logFormat);
  void logMovement(const char *format, ...) const;

  bool myLogSentPackets = false;
  bool myLogMovementSent = false;
  bool myLogActions = false;

  double myTransVelMax = 0;
  double myTransAccel = 0;
  double myTransDecel = 0;
  double myRotVelMax = 0;
  double myRotAccel = 0;
  double myRotDecel = 0;
  double myLatVelMax = 0;
  double myLatAccel = 0;
  double myLatDecel = 0;
  double myAbsoluteMaxTransVel = 0;
  double myAbsoluteMaxTransAccel = 0;
  double myAbsoluteMaxTransDecel = 0;
  double myAbsoluteMaxRotVel = 0;
  double myAbsoluteMaxRotAccel = 0;
  double myAbsoluteMaxRotDecel = 0;
  double myAbsoluteMaxLatVel = 0;
  double myAbsoluteMaxLatAccel = 0;
  double myAbsoluteMaxLatDecel = 0;

  // Direct-motion channels. Translational types: 0 the actions drive, 1
  // held, 2 velocity, 3 wheel velocities, 4 move under way, 5 move
  // requested. Rotational: 0, 1, 2 heading, 3 velocity. Lateral: 0, 1, 2
  // velocity.
  int myTransType = 0;
  double myTransVal = 0;
  double myTransVal2 = 0;
  OvTime myTransSetTime;
  OvPose myTransMoveStart;
  int myRotType = 0;
  double myRotVal = 0;
  OvTime myRotSetTime;
  int myLatType = 0;
  double myLatVal = 0;
  OvTime myLatSetTime;
  int myDirectPrecedenceTime = 0;
  double myMoveDoneDist = 40;
  double myHeadingDoneDiff = 3;

  // What the state reflector sent last, per channel.
  int myLastTransType = 0;
  int myLastTransVal = 0;
  int myLastTransVal2 = 0;
  OvTime myLastTransSent;
  int myLastRotType = 0;
  int myLastRotVal = 0;
  OvTime myLastRotSent;
  int myLastLatType = 0;
  int myLastLatVal = 0;
  OvTime myLastLatSent;
  double myLastSentTransVelMax = 0;
  double myLastSentTransAccel = 0;
  double myLastSentTransDecel = 0;
  double myLastSentRotVelMax = 0;
  double myLastSentRotAccel = 0;
  double myLastSentRotDecel = 0;
  double myLastSentLatVelMax = 0;
  double myLastSentLatAccel = 0;
  double myLastSentLatDecel = 0;
  bool myActionTransSet = false;
  bool myActionRotSet = false;
  bool myActionLatSet = false;
  int myLastActionTransVal = 0;
  int myLastActionRotVal = 0;
  bool myLastActionRotStopped = false;
  bool myLastActionRotHeading = false;
  int myLastActionLatVal = 0;
  OvTime myLastPulseSent;
  bool myTryingToMove = false;
  int myStateReflectionRefreshTime = 500;
  // ==== end of motion commands and the state reflector (private)

  // ==== The action list and the resolver (private)
  /// Tells every listed action and every group made on the robot that it
  /// has no robot (run at destruction).
  void detachActions();
  /// Tells the action it has no robot when it is attached here and none of
  /// its entries is left.
  void detachWhenUnlisted(OvAction *action);
  OvResolver::ActionMap myActions;
  std::list<OvActionGroup *> myActionGroups; ///< not owned
  OvResolver *myResolver = nullptr;
  bool myOwnsResolver = false;
  OvActionDesired myActionDesired;
  // ==== end of the action list and the resolver (private)

  // ==== The key handler (private)
  OvKeyHandler *myKeyHandler = nullptr;
  bool myKeyHandlerExitOnEscape = true;
  // The "Key Handler" task's body, bound to the handler's checkKeys; owned.
  OvFunctor *myKeyHandlerCB = nullptr;
  OvFunctorC<OvRobot> myKeyHandlerExitCB{this, &OvRobot::keyHandlerExit};
  // ==== end of the key handler (private)

  // ==== Connecting (private)
  // The handshake's sync steps, configuration wait and baud switch. Each
  // gives the handler's result, or -1 to go on to the next state in the
  // same call.
  int syncStep(const OvTime &deadline);
  int configStep();
  int baudStep();
  bool addToList(std::list<OvFunctor *> &list, OvFunctor *functor, int position,
                 const char *message);
  static void invokeList(const std::list<OvFunctor *> &list);
  /// Parses params/<stem>.p under the library directory into the current
  /// parameters, unless stem is not safe in a file name.
  bool parseParamFileNamed(const char *stem, const char *what);

  OvDeviceConnection *myConn = nullptr;
  OvRobotPacketSender mySender{0xFA, 0xFB};
  OvRobotPacketReceiver myReceiver{false, 0xFA, 0xFB};

  // Counted up by every wake of the connection waits, so that a waiter
  // tells a wake from a time slice running out.
  std::atomic<unsigned int> myConnWakes{0};
  std::atomic<unsigned int> myConnOrFailWakes{0};
  std::atomic<bool> myBlockingConnectRun{false};
  std::atomic<bool> myAsyncConnectFlag{false};
  int myAsyncConnectState = -1;
  int myAsyncConnectNoPacketCount = 0;
  int myAsyncConnectTimesTried = 0;
  bool myAsyncConnectSentBaudCommand = false;
  OvTime myStartedConfigWait;
  OvTime myBaudSwitchTime;
  OvTime mySettleStart;
  int myPreviousBaud = -1;
  int mySettleTime = 0;
  int myConnectionTimeout = 8000;
  OvTime myLastPacketReceivedTime;
  OvTime myLastOdometryReceivedTime;
  std::string myRobotName;
  std::string myRobotType;
  std::string myRobotSubType;

  std::list<OvFunctor *> mySettleCBList;
  std::list<OvFunctor *> myConnectCBList;
  std::list<OvFunctor *> myFailedConnectCBList;
  std::list<OvFunctor *> myDisconnectNormallyCBList;
  std::list<OvFunctor *> myDisconnectOnErrorCBList;

  std::unique_ptr<OvRobotParams> myParams{new OvRobotGeneric()};
  double myRobotLengthFront = 0;
  double myRobotLengthRear = 0;
  bool myRequestedIOPackets = false;
  bool myRequestedEncoderPackets = false;
  // Last: it takes itself out of the robot's lists when destroyed.
  std::unique_ptr<OvRobotConfigPacketReader> myConfigReader;
  // ==== end of connecting (private)

  OvMutex myMutex;
  OvSyncLoop mySyncLoop;
  OvSyncTask *mySyncTaskRoot = nullptr;
  bool myAsyncThreadMade = false;

  std::string myName;
  std::atomic<bool> myConnected;
  std::atomic<bool> myConnecting;

  std::atomic<unsigned int> myCycleTime;
  std::atomic<unsigned int> myCycleWarningTime;
  std::atomic<unsigned int> myConnectionCycleMultiplier;
  std::atomic<bool> myCycleChained;
  std::atomic<bool> myNoTimeWarningThisCycle;
  std::atomic<unsigned int> myCounter;

  OvFunctorC<OvRobot> myPacketHandlerCB;
  OvFunctorC<OvRobot> myActionHandlerCB;
  OvFunctorC<OvRobot> myStateReflectorCB;
  OvFunctorC<OvRobot> myRobotLockerCB;
  OvFunctorC<OvRobot> myRobotUnlockerCB;
  OvRetFunctorC<unsigned int, OvRobot> myGetCycleWarningTimeCB;
  OvRetFunctorC<bool, OvRobot> myGetNoTimeWarningThisCycleCB;

  std::list<OvFunctor *> myRunExitCBList;
  OvCondition myConnectCond;
  OvCondition myConnOrFailCond;
  OvCondition myRunExitCond;

  OvFunctorC<OvRobot> myOrvoExitCB;
  bool myAddedOrvoExitCB = false;
};

#endif // OVROBOT_H
