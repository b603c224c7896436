#ifndef OVQSUBROBOTLISTDATA_H
#define OVQSUBROBOTLISTDATA_H

#include "OvQDataSubject.h"
#include "OvQHasRobotServerInfo.h"
#include "OvQRobotServerInfo.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

class OvQEmitSignalEvent;

/// The robots reached through a central server: one server info (host,
/// port, display name) per robot, in the order they were added, and each
/// robot's map name when the central server has maps. Its existence makes a
/// toolkit a central server's.
///
/// The sub-robot list producer fills it on the central server's loop
/// thread. Before the list is initialized additions land at once and
/// silently; after it, additions, removals and map-name changes travel as
/// events to the GUI thread, where the list changes and the signals are
/// emitted. While events are held they are kept, and released later in the
/// order they came.
class OvQSubRobotListData : public OvQDataSubject, public OvQHasRobotServerInfo
{
  Q_OBJECT

public:
  static constexpr int EMIT_ADD_ROBOT = 80178;
  static constexpr int EMIT_REMOVE_ROBOT = 80179;
  static constexpr int EMIT_MAP_NAME_CHANGED = 80180;

  /// The producer is not owned.
  OvQSubRobotListData(int robotId, OvQDataProducer *producer);
  ~OvQSubRobotListData() override;

  int robotId() const override;
  bool isInitialized() override;
  bool connectInitialized(QObject *receiver, const char *initSlot, const char *destroyedSlot) override;

  int getRobotServerInfoCount() override;
  /// A copy; the null server info for an index the list lacks.
  OvQRobotServerInfo getRobotServerInfo(int index) override;
  /// The robot ids of the entries, in order, looked up by their server texts
  /// in the environment; NULL_ROBOT_ID for an entry without a toolkit. Taken
  /// under the list's lock, for use after it is released.
  std::vector<int> robotIds();
  virtual bool centralServerHasMapData();
  /// Empty for an empty name; null when the robot has no map name.
  virtual QString mapName(const QString &robotName);
  /// Index of the first robot with the same server text; -1 when none.
  virtual int findIndex(const OvQRobotServerInfo &info);
  /// Index of the first robot whose server text is the name; -1 when none.
  virtual int findIndex(const QString &robotName);
  /// Index of the first robot on that host and port; -1 when none.
  virtual int findIndex(const QString &hostName, int port);
  virtual void append(const OvQRobotServerInfo &info);
  virtual void remove(const OvQRobotServerInfo &info);
  virtual void setCentralServerHasMapData(bool hasMapData);
  virtual void setMapName(const QString &robotName, const QString &mapName);
  /// Keeps the events posted from now on until releaseEvents().
  virtual void holdEvents();
  /// Posts the events kept, in order.
  virtual void releaseEvents();
  virtual void doRemoveRobot(const QString &hostText, const QString &robotName);
  /// Writes the list to the debug channel.
  virtual void log();
  /// Posts the event to the list, or keeps it while holding. Takes
  /// ownership.
  virtual void postEvent(OvQEmitSignalEvent *event);

signals:
  void subRobotAdded(const QString &hostText, const QString &serverText);
  void aboutToRemoveSubRobot(const QString &hostText, const QString &serverText);
  void mapNameChanged(const QString &robotName, const QString &mapName);

protected:
  void customEvent(QEvent *event) override;

  /// Under the lock.
  int findIndexLocked(const std::string &serverText);
  static QString toText(const std::string &text);

  const int myRobotId;
  // Guarded by the subject's lock.
  std::vector<OvQRobotServerInfo> mySubRobotList;
  bool myCentralServerHasMapData = false;
  bool myIsHoldingEvents = false;
  std::map<std::string, std::string> myMapNames;
  std::vector<std::unique_ptr<OvQEmitSignalEvent>> myHeldEvents;
};

#endif // OVQSUBROBOTLISTDATA_H
