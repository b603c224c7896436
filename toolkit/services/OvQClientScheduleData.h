#ifndef OVQCLIENTSCHEDULEDATA_H
#define OVQCLIENTSCHEDULEDATA_H

#include "OvQScheduleData.h"

#include "OvFunctor.h"

#include <QDateTime>
#include <QEvent>
#include <QString>

#include <list>
#include <map>
#include <memory>
#include <string>

class OvArgumentBuilder;
class OvClientBase;
class OvConfigArg;
class OvNetPacket;
class OvQHasSchedTime;
class OvQRouteData;
class OvQTaskData;

/// The live schedule of one robot connection, named "ActiveSchedule": the
/// routes, route groups and tasks that the robot's scheduler runs at set
/// times, each with its status, plus the scheduler's clock and paused state.
/// The robot toolkit makes one per connection when isSupported() holds.
///
/// The items are built from the server's "getSchedule" packets (one packet
/// an item, an empty packet ends the download) and updated by its
/// "schedStatusChange" packets; a "scheduleUpdated" notice empties the
/// schedule and downloads it again. Items refer to the routes and tasks of
/// the robot's map data, so the schedule waits for that map data to be
/// initialized before it asks for the schedule, and empties itself when the
/// map data is about to be deleted; a robot that offers no map is asked at
/// once, its items standing on empty routes and placeholder tasks. Routes are always clones (or empty
/// substitutes for names the map lacks), never the map's own objects.
///
/// Threads: the five packet handlers run on the connection's loop thread;
/// they only read packets, post one of the three events below to the object
/// itself and, for the scheduler time, store the time and a part mark. The
/// item list and the caches change only on the GUI thread, in customEvent()
/// and in the map slots. All members are guarded by the data subjects'
/// recursive lock, which is taken again inside locked sections. The map
/// data's lock is taken while the subject lock is held (they are the same
/// shared mutex unless a map data supplies its own).
///
/// The schedule is initialized once its three parts have arrived: a whole
/// download, a scheduler time and a scheduler state.
///
/// Release it with destroy(); the client base is not owned.
class OvQClientScheduleData : public OvQScheduleData
{
  Q_OBJECT

public:
  /// Event numbers of the three events below.
  static constexpr int ITEM_PACKET_EVENT = 81750;
  static constexpr int SCHEDULE_UPDATED_EVENT = 81753;
  static constexpr int SCHEDULE_PAUSED_EVENT = 81754;
  /// Strings of the packets are read into buffers of this size.
  static constexpr int STRING_BUFFER_SIZE = 512;

  /// One "getSchedule" or "schedStatusChange" packet, copied, for the GUI
  /// thread. Owns its copy.
  class OvQItemPacketEvent : public QEvent
  {
  public:
    static QEvent::Type eventType();
    /// Copies the packet (none for null).
    OvQItemPacketEvent(bool isGetSchedule, OvNetPacket *packet);
    ~OvQItemPacketEvent() override;
    OvQItemPacketEvent(const OvQItemPacketEvent &) = delete;
    OvQItemPacketEvent &operator=(const OvQItemPacketEvent &) = delete;

    bool myIsGetSchedule;
    std::unique_ptr<OvNetPacket> myPacket;
  };

  /// A "scheduleUpdated" notice with the name of the schedule in force.
  class OvQScheduleUpdatedEvent : public QEvent
  {
  public:
    static QEvent::Type eventType();
    explicit OvQScheduleUpdatedEvent(const std::string &name);

    std::string myName;
  };

  /// A "schedulerStateChange" packet's three flags.
  class OvQSchedulePausedEvent : public QEvent
  {
  public:
    static QEvent::Type eventType();
    OvQSchedulePausedEvent(bool isPaused, bool isResumable, bool isAutoResume);

    bool myIsPaused;
    bool myIsResumable;
    bool myIsAutoResume;
  };

  /// Whether the server lists both "getSchedule" and "schedStatusChange".
  static bool isSupported(OvClientBase *clientBase);

  /// Registers the handlers and the scheduler requests the server offers and
  /// follows the toolkit's map data. The client base is not owned.
  OvQClientScheduleData(int robotId, OvClientBase *clientBase);
  ~OvQClientScheduleData() override;

  OvQClientScheduleData(const OvQClientScheduleData &) = delete;
  OvQClientScheduleData &operator=(const OvQClientScheduleData &) = delete;

  int robotId() const override;
  /// Removes the handlers from the client base, forgets it, then the data
  /// subject's destroy().
  void destroy() override;
  /// The name set by the last "scheduleUpdated" notice, exactly (empty for a
  /// weekday schedule); no fall-back to the task name.
  QString displayName() override;
  /// A new schedule data of the same robot and connection with copies of
  /// the items; the caller owns it.
  OvQTaskData *clone() override;
  void copyTo(OvQTaskData *target) override;

  /// Null until a "schedulerTime" packet came.
  QDateTime schedulerTime() override;
  bool isPaused() override;
  /// The resumable flag of the scheduler state.
  bool schedulerStateFlag() override;
  bool isResumable();
  bool isAutoResume() override;

  // Loop thread: the packet handlers.
  virtual void handleGetSchedule(OvNetPacket *packet);
  virtual void handleScheduleUpdated(OvNetPacket *packet);
  virtual void handleSchedStatusChange(OvNetPacket *packet);
  virtual void handleSchedulerStateChange(OvNetPacket *packet);
  virtual void handleSchedulerTime(OvNetPacket *packet);

  // GUI thread, under the lock.
  /// Empties the item list (the items are destroyed) and the caches.
  virtual void clearSchedule();
  /// Null for id 0 and unknown ids.
  virtual OvQHasSchedTime *findItem(int itemId);
  /// A clone of the map's route of that name, or an empty substitute route
  /// when the map has none; kept for the schedule's life. Null for an empty
  /// name.
  virtual OvQRouteData *findRoute(const QString &routeName);
  /// The map's schedule task of that name, or a placeholder with
  /// paramCount string parameters; callers clone it. Null for an empty name.
  virtual OvQTaskData *findTask(const QString &taskName, int paramCount);
  /// Builds, replaces or updates one item from an item packet.
  virtual void unpackItemPacket(OvNetPacket *packet, bool isGetSchedule);
  /// Gives the parameters the builder's arguments by position, each
  /// converted by the parameter's type; false when an int, double or bool
  /// argument did not convert (that parameter keeps its value).
  virtual bool setTaskParams(std::list<OvConfigArg> *params, OvArgumentBuilder *builder);
  /// Any thread: part 0 a whole download, 1 the scheduler time, 2 the
  /// scheduler state.
  virtual void setPartReceived(int part);

public slots:
  void handleTaskAdded(const QString &listName, const QString &taskName, int index);
  void handleAboutToRemoveTask(const QString &listName, const QString &taskName, int index);
  /// The toolkit's mapDataLoaded(); follows the toolkit's current map data.
  void handleMapDataLoaded(const QString &mapName, bool isLoaded);
  /// The map data is initialized: asks for the schedule and its changes.
  void handleMapDataInit();
  /// The environment's aboutToDeleteMapData(): lets go of that map.
  void handleAboutToDeleteMapData(const QString &mapId);

protected:
  void customEvent(QEvent *event) override;

  /// Item packets: reads the item's type and what follows it and builds the
  /// item; null (with a log line) when it cannot.
  OvQTaskData *buildItem(OvNetPacket *packet, const QDateTime &startTime, int itemId);
  /// Asks for the schedule once; called without the lock. A refused
  /// request ends the download at once.
  void requestSchedule();
  /// Takes the existing functors off the client base; without the lock.
  void removeHandlers(OvClientBase *clientBase);

  int myRobotId;
  QDateTime mySchedulerTime;
  bool myIsPaused;
  bool myIsResumable;
  bool myIsAutoResume;
  /// Not owned; null after destroy().
  OvClientBase *myClientBase;
  // Owned; null when the server does not offer the request.
  OvFunctor1C<OvQClientScheduleData, OvNetPacket *> *myGetScheduleFtr;
  OvFunctor1C<OvQClientScheduleData, OvNetPacket *> *myScheduleUpdatedFtr;
  OvFunctor1C<OvQClientScheduleData, OvNetPacket *> *mySchedStatusChangeFtr;
  OvFunctor1C<OvQClientScheduleData, OvNetPacket *> *mySchedulerStateChangeFtr;
  OvFunctor1C<OvQClientScheduleData, OvNetPacket *> *mySchedulerTimeFtr;
  /// The items by the server's id; the items belong to taskList(0).
  std::map<int, OvQHasSchedTime *> myItemMap;
  /// Owned: the routes the items refer to.
  std::map<std::string, OvQRouteData *> myRouteMap;
  /// Owned: placeholder tasks for names the map lacks.
  std::map<std::string, OvQTaskData *> myTaskMap;
  bool myIsGettingSchedule;
  bool myIsWaitingForMapInit;
  bool myIsUpdatePending;
  std::string myPendingUpdateName;
  bool myPartReceived[3];
};

#endif // OVQCLIENTSCHEDULEDATA_H
