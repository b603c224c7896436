#ifndef OVQCLIENTROUTELISTPRODUCER_H
#define OVQCLIENTROUTELISTPRODUCER_H

#include "OvQHasRobotId.h"
#include "OvQPacketHandlers.h"
#include "OvQRouteListProducer.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

class OvClientBase;
class OvNetPacket;
class QEvent;

/// Fills a robot's route list from its server: the routes, each a named
/// sequence of goals, and the three patrol notices ("patrolInProgress",
/// "gotoGoalInProgress", "patrolResumable") where the server offers them.
///
/// The route list is fetched once with "getRoutes" (one packet per route,
/// an empty packet ends the list). When the server announces a change with
/// "routesUpdated", the list is cleared and fetched again, and "Routes
/// updated" and "Routes download complete" go to the robot's status history
/// (and, for a central server, to that of each robot behind it). Notices
/// that come during a download lead to exactly one further download.
///
/// The route list is initialized once the first full list and one value of
/// each offered notice have arrived. While nobody observes it, the notices
/// are not requested: the producer starts paused when the server offers any
/// of them, and its first resume asks for them repeatedly.
///
/// Threads: the packet handlers run on the connection's loop thread. They
/// build no Qt objects: the routes travel as posted events to the producer,
/// which lives on the GUI thread and makes the routes and their goals in
/// customEvent(). setRouteListData(), pause, resume and stop run on the GUI
/// thread. The route mutex guards the download state, the received flags
/// and the attached route list; the producer's own lock guards the paused
/// flag. Neither is held while the client base is called.
class OvQClientRouteListProducer : public QObject, public OvQRouteListProducer, public OvQHasRobotId
{
  Q_OBJECT

public:
  /// Emit-signal ids the producer posts to itself: one route (its name and
  /// its goal names), and the end of the route list.
  static constexpr int EMIT_ROUTE = 89856;
  static constexpr int EMIT_ROUTES_END = 89857;

  /// The kinds of data that make the route list initialized.
  enum DataType
  {
    DATA_ROUTES = 0,
    DATA_ROUTE_IN_PROGRESS = 1,
    DATA_GOAL_IN_PROGRESS = 2,
    DATA_ROUTE_RESUMABLE = 3,
    DATA_COUNT = 4
  };

  /// The request that tells whether the server offers routes: "getRoutes".
  static const char *getPacketName();

  /// The client base is not owned.
  OvQClientRouteListProducer(int robotId, OvClientBase *client);
  ~OvQClientRouteListProducer() override;

  int robotId() const override;

  // Packet handlers, on the connection's loop thread.
  virtual void handleRoutesPacket(OvNetPacket *packet);
  /// The payload is not read; the producer calls it with null to start the
  /// download that a notice during the previous one asked for.
  virtual void handleRoutesUpdatedPacket(OvNetPacket *packet);
  virtual void handleRouteInProgressPacket(OvNetPacket *packet);
  virtual void handleGotoGoalInProgressPacket(OvNetPacket *packet);
  virtual void handleRouteResumablePacket(OvNetPacket *packet);

  void setRouteListData(OvQRouteListData *routeListData) override;
  bool isPausable() const override;
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;

  /// Adds the text to the robot's status history and, when the robot is a
  /// central server, the central server text to the history of each robot
  /// behind it.
  virtual void addStatusMessage(const QString &text, const QString &centralServerText,
                                int addType);
  /// Adds the text to the status history of that robot, when it has a
  /// toolkit; a robot behind a central server that is not the current robot
  /// has the history acknowledged while no download is in progress.
  virtual void addRobotStatusMessage(int robotId, const QString &text, int addType);

protected:
  /// GUI thread: builds the routes, ends a download and starts the next.
  void customEvent(QEvent *evt) override;

  /// Length of the text buffers.
  static constexpr int TEXT_LENGTH = 512;
  /// The request names of the three notices, in the order of DataType 1..3.
  static const char *const NOTICE_NAMES[DATA_COUNT - 1];

  /// Records one kind as received and initializes the route list once every
  /// expected kind is; under the route mutex.
  void markReceived(int dataType);
  /// Reads one text field into a QString; false when the packet ran out.
  bool readText(OvNetPacket *packet, QString *text);
  /// Builds one route with its goals and appends it to the route list;
  /// GUI thread, under the route mutex.
  void addRoute(const QString &routeName, const QStringList &goalNames);

  const int myRobotId;
  OvClientBase *const myClient; // not owned
  OvQPacketHandlers myHandlers;

  // Guarded by the producer's lock.
  bool myIsPaused = false;

  // Guarded by the route mutex.
  mutable QRecursiveMutex myRouteMutex;
  OvQRouteListData *myRouteListData = nullptr; // not owned
  bool myIsInit = false;
  bool myIsDownloadInProgress = false;
  bool myIsUpdatePending = false;
  int myPendingReportCount = 0;
  char myTextBuffer[TEXT_LENGTH];
  bool myIsExpected[DATA_COUNT] = {false, false, false, false};
  bool myIsReceived[DATA_COUNT] = {false, false, false, false};
};

#endif // OVQCLIENTROUTELISTPRODUCER_H
