#ifndef OVQMAPDATA_H
#define OVQMAPDATA_H

#include "OvQ.h"
#include "OvQDataSubject.h"
#include "OvQGoalListContainer.h"
#include "OvQMapId.h"
#include "OvQMapPrototypeMgr.h"

#include <QLine>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPolygon>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <list>
#include <string>
#include <vector>

class OvQCoordDataSubject;
class OvQGoalData;
class OvQLineData;
class OvQMapDataImpl;
struct OvQMapDataLineStore;
class OvQMapScan;
class OvQScanFileInfo;
class OvQTaskData;
class OvQTaskListData;

/// The client's model of one map, shared by every robot that works on it.
///
/// The map producer fills it from the map file while it is not initialized:
/// scans with their points and lines, the map objects by type, the nine task
/// lists, the supported features, the default rotation, the scan file record
/// and the lines no reader understood. Editors change it afterwards; each
/// change marks one of the edited flags, which tell the producer what to
/// write back when the map is saved.
///
/// The map data guards itself with a recursive mutex of its own (not the
/// one all subjects share); it comes before the lock of any task list inside
/// it. Operations may run on any thread; signals are emitted on the GUI
/// thread only, from posted emit-signal events.
class OvQMapData : public OvQDataSubject, public OvQGoalListContainer
{
  Q_OBJECT

public:
  static constexpr int TASK_LIST_COUNT = 9;

  /// Numbers of the task lists.
  enum TaskList
  {
    MASTER_TASK_LIST = 0,
    SPECIAL_TASK_LIST = 1,
    GOAL_TASK_LIST = 2,
    MACRO_TASK_LIST = 3,
    ROUTE_LIST = 4,
    SCHEDULE_TASK_LIST = 5,
    SAVED_SCHEDULE_LIST = 6,
    HOLIDAY_SCHEDULE_LIST = 7,
    DAILY_SCHEDULE_LIST = 8
  };

  /// Index into the edited flags.
  enum EditType
  {
    POINT_DATA = 0,
    LINE_DATA = 1,
    MAP_OBJECT_DATA = 2,
    VIVAZ_INFO_DATA = 3,
    META_INFO_DATA = 4,
    MAP_INFO_DATA = 5,
    TASK_INFO_DATA = 6,
    ROUTE_INFO_DATA = 7,
    SCHED_TASK_INFO_DATA = 8,
    SCHED_INFO_DATA = 9,
    EDIT_TYPE_COUNT = 10
  };

  /// Bits of the pointsChanged() value.
  enum PointsChange
  {
    POINTS_ADDED = 1,
    POINTS_REMOVED = 2,
    POINTS_CHANGE_FAILED = 4
  };

  /// Emit-signal ids of this class.
  static constexpr int EMIT_ROBOT_ADDED = 79370;
  static constexpr int EMIT_ROBOT_REMOVED = 79371;
  static constexpr int EMIT_OBJECT_ADDED = 79372;
  static constexpr int EMIT_OBJECT_REMOVED = 79373;
  static constexpr int EMIT_POINTS_CHANGED = 79374;
  static constexpr int EMIT_MAP_ID_CHANGED = 79375;
  static constexpr int EMIT_SAVE_COMPLETE = 79376;
  static constexpr int EMIT_READ_COMPLETE = 79377;
  static constexpr int EMIT_DATA_LINES_MADE = 79378;

  /// The producer is not owned. A non-null id gets the default drawing types
  /// of a map; every map data starts with the default scan.
  explicit OvQMapData(const OvQMapId &mapId = OvQMapId(), QObject *producer = nullptr);
  ~OvQMapData() override;

  OvQMapData(const OvQMapData &) = delete;
  OvQMapData &operator=(const OvQMapData &) = delete;

  // ---- data subject and goal list container -------------------------------

  bool isInitialized() override;
  bool connectInitialized(QObject *receiver, const char *initSlot,
                          const char *destroyedSlot) override;
  /// The first true also initializes the task lists that exist.
  void setInitialized(bool initialized) override;
  QRecursiveMutex *getMutex() override;
  /// A map belongs to no single robot.
  int robotId() const override;

  // ---- core ----------------------------------------------------------------

  /// Always false: no map data is a temporary copy.
  virtual bool isTemporary();
  /// Cuts the connections of the item prototypes' preferences objects.
  virtual void disconnectPrototypePrefs();
  /// The producer is not owned; null detaches it.
  virtual void setMapProducer(QObject *producer);
  /// The producer, or null once it was deleted.
  QObject *getMapProducer();
  /// The registry of the map's drawing types.
  OvQMapPrototypeMgr *getPrototypeMgr();

  // ---- task lists and goals ------------------------------------------------

  /// The list of that number (see TaskList), made on first use; null with
  /// an assertion warning outside 0 to 8.
  virtual OvQTaskListData *taskList(int list);
  /// "_everyBefore" for 0, "_everyAfter" for 1, else empty.
  virtual QString specialTaskName(int i);
  virtual QString specialTaskDescription(int i);

  /// Read without the lock.
  virtual const OvQMapId &mapId();

  int goalCount() override;
  QList<OvQCoordDataSubject *> goals() override;
  /// Matches goal names without regard to case.
  OvQGoalData *findGoal(const QString &name) override;
  bool isRoute() override;

  // ---- scans, points and lines ---------------------------------------------
  // A null scan type means the summary of all scans, the empty text the
  // default (first) scan, any other text a scan type matched without regard
  // to case.

  virtual QStringList scanTypeList();
  virtual QString toScanTypeDisplay(const char *scanType);
  virtual QPoint minPos(const char *scanType);
  virtual QPoint maxPos(const char *scanType);
  virtual OvQ::DoubleRect boundingRect(const char *scanType);
  virtual int numPoints(const char *scanType);
  virtual int resolution(const char *scanType);
  virtual int pointCount(const char *scanType);
  virtual int lineCount(const char *scanType);
  virtual QPolygon points(const char *scanType);
  virtual QPoint pointAt(int index, const char *scanType);
  virtual bool isDataLineType(const QString &type);
  virtual QString getDataLineType(const char *scanType);
  virtual QString getDataLineScanType(const QString &lineType);
  virtual void setMinPos(const QPoint &pos, const char *scanType);
  virtual void setMaxPos(const QPoint &pos, const char *scanType);
  virtual void setNumPoints(int numPoints, const char *scanType);
  virtual void setResolution(int resolution, const char *scanType);

  // ---- map objects -----------------------------------------------------------

  /// The object becomes a Qt child of the map data.
  virtual bool addObject(const QString &type, OvQCoordDataSubject *object, bool emitSignal,
                         bool active);
  /// The object is taken out of its type's active list and handed back.
  virtual bool takeObject(OvQCoordDataSubject *object, bool emitSignal);
  /// The caller has given the object its new type already.
  virtual bool changeObject(const QString &newType, const QString &oldType,
                            OvQCoordDataSubject *object, bool emitSignal);
  virtual int objects(const QString &type, QList<OvQCoordDataSubject *> &list);
  virtual QList<OvQCoordDataSubject *> objects(const QString &type, bool active);
  virtual OvQCoordDataSubject *findObject(const QString &type, int uniqueId);
  /// Matches names without regard to case; skips data lines and points.
  virtual OvQCoordDataSubject *findObject(const QString &name, bool active);
  virtual bool isNameExists(const QString &name, OvQCoordDataSubject *exceptObject,
                            OvQTaskData *exceptTask, QString &usedBy);

  /// The form the map producer uses while it loads: the object keeps its own
  /// type and signals are posted.
  bool addObject(OvQCoordDataSubject *object, bool active);

  // ---- data lines kept compact ----------------------------------------------
  // A loaded map may hold a great many data lines. The loading form keeps
  // only their two ends; the object of a line (OvQLineData of the data-line
  // type, a Qt child of the map data) is made the first time anybody asks
  // for it and kept from then on. Every accessor above sees those lines as
  // the first active objects of their type, in the order they were added,
  // making the objects it hands out. A line keeps its position to the end:
  // one taken out of the map data leaves its position removed.

  /// The loading form of a scan line, called with the lock held before the
  /// map data is initialized. The line is kept compact while its type has
  /// no listed objects, and added as an object otherwise. Either way the
  /// scan's line count grows; no objectAdded() notice is posted, as nobody
  /// knows an id to look up yet.
  bool addDataLine(const char *scanType, const QPoint &start, const QPoint &end);
  /// The number of positions of the type's compact lines, removed ones too.
  int dataLineCount(const QString &type);
  /// The ends of the type's compact lines as they were added, by position.
  std::vector<QLine> dataLines(const QString &type);
  /// The object of the compact line at the position, made now when it was
  /// not; null for a removed line or a position out of range.
  OvQLineData *dataLineSubject(const QString &type, int index);
  /// Whether the compact line at the position was taken out.
  bool isDataLineRemoved(const QString &type, int index);
  /// Appends to indexes the positions of the type's compact lines whose
  /// objects were made, from the from'th made on, in the order they were
  /// made; gives how many were made so far.
  int madeDataLines(const QString &type, int from, std::vector<int> *indexes);
  /// The first of objects(type, active), making no object but its own;
  /// null when there is none.
  OvQCoordDataSubject *firstObject(const QString &type, bool active);
  /// The type's active objects that are not compact lines, in order.
  QList<OvQCoordDataSubject *> listedObjects(const QString &type);
  /// The ends of every active line of the type, compact lines first (their
  /// objects read where made), without making any object.
  std::vector<QLine> dataLineSegments(const QString &type);

  // ---- editing points --------------------------------------------------------

  virtual void addPoint(const QPoint &point, const char *scanType);
  virtual bool removePoints(const QPolygon &toRemove, const char *scanType);
  virtual bool addPoints(const QPolygon &added, const char *scanType);
  virtual bool changePoints(const QPolygon &added, const QPolygon &removed,
                            const char *scanType, bool emitSignal);
  virtual bool reducePoints(int resolution, const char *scanType);
  virtual bool reducePoints(int resolution, const QPolygon &in, QPolygon &out);
  virtual bool reducePoints(int resolution, const std::vector<QPoint> &in,
                            std::vector<QPoint> &out);

  // ---- scan types (called with the lock held) ---------------------------------

  virtual bool addScanType(const QString &type);
  virtual bool removeScanType(const QString &type);
  virtual bool hasScanType(const QString &type);

  // ---- edited flags and saving -----------------------------------------------

  /// Read without the lock; false outside 0 to 9.
  virtual bool isEdited(int editType);
  /// No effect until the map data is initialized, so loading marks nothing.
  virtual void setEdited(int editType, bool edited);
  /// LINE_DATA for data-line types, POINT_DATA for "DataPoint",
  /// MAP_OBJECT_DATA for any other type.
  virtual void setTypeEdited(const QString &type, bool edited);
  /// Has the producer save the map to where it came from.
  virtual void save();
  /// Has the producer write the map file under that name.
  virtual void saveAs(const QString &fileName, const QString &sourceName,
                      const QString &sourceFileName);
  /// Frees the points of every scan; the header values stay.
  virtual void freePoints();

  // ---- robots, features, rotation, scan file, remainder -------------------------

  virtual QList<int> robotIds();
  virtual int robotIdCount();
  /// Feature names match without regard to case.
  virtual bool isFeatureSupported(const QString &name);
  virtual void addSupportedFeature(const QString &name);
  virtual void removeSupportedFeature(const QString &name);
  /// The features in lower case, in the order added.
  virtual QStringList featureList();
  virtual double defaultRotation();
  virtual void setDefaultRotation(double rotation);
  /// Whether the map supports "Schedules" and a holiday or daily schedule
  /// holds anything.
  virtual bool hasActiveSchedule();
  virtual bool hasScanFileInfo();
  /// Copies the record into info (when not null); false without a record.
  virtual bool scanFileInfo(OvQScanFileInfo *info);
  virtual void setScanFileInfo(const OvQScanFileInfo &info);
  virtual void clearScanFileInfo();
  virtual bool hasRemainderLines();
  virtual QStringList remainderLines();
  virtual void addRemainderLine(const char *line);

public slots:
  virtual void handleMasterListInitialized();
  virtual void handleMasterListDataChanged();

public:
  virtual void addRobotId(int robotId);
  virtual void removeRobotId(int robotId);
  virtual void setMapId(const OvQMapId &mapId);
  /// Replaces every scan; the producer calls it with the lock held.
  virtual bool setScanTypes(const std::list<std::string> &types);
  /// A null display removes the scan type's display name.
  virtual void setScanTypeDisplay(const char *scanType, const char *display);
  /// Clears all ten flags, initialized or not.
  virtual void resetEdited();
  virtual void updateMasterGoalTask();
  virtual void addObjectTask(const QString &type, const QString &parentType,
                             OvQCoordDataSubject *object, bool emitSignal);
  virtual void removeObjectTask(const QString &type, const QString &parentType,
                                OvQCoordDataSubject *object, bool emitSignal);
  /// Any thread: the producer reports the end of a write. Success clears the
  /// flags that the write covered; failure keeps them for the next save.
  virtual void notifySaveComplete(bool success, const QString &message);
  virtual void notifyReadComplete(bool success, const QString &message);
  /// Recomputes the summary from the scan records; called with the lock held.
  virtual void updateSummaryScan();

  // ---- non-virtual helpers -----------------------------------------------------

  /// The scan record a scan type stands for, or null; under the lock.
  OvQMapScan *getMapScan(const char *scanType);
  /// Changes the line count of the scan of a data-line type.
  bool adjustDataLineCount(const char *type, int delta);
  /// Stores a point at the scan's next position while it loads.
  bool addPointToScan(const QPoint &point, const char *scanType);
  void updateObjectTaskLists(OvQCoordDataSubject *object, bool emitSignal, bool resetTaskInfo);
  void setupSpecialTaskList(OvQTaskListData *specialTaskList);
  void setupScheduleTaskList(OvQTaskListData *scheduleTaskList);
  void setupDailyScheduleList(OvQTaskListData *currentScheduleList);
  /// "_Monday" ... "_Sunday" for Qt's days 1 to 7, else empty.
  static QString weekdaySuffix(int day);

  /// Log line with the number of live map data objects.
  static void printObjectCount();

signals:
  void robotAdded(const QString &mapId, int robotId);
  void robotRemoved(const QString &mapId, int robotId);
  void objectAdded(const QString &type, int uniqueId);
  void objectRemoved(const QString &type, int uniqueId);
  /// PointsChange bits, or -1.
  void pointsChanged(int flags);
  /// Texts as OvQMapId::idText() gives them: null for the null id.
  void mapIdChanged(const QString &newMapId, const QString &oldMapId);
  void readComplete(bool success, const QString &message);
  void saveComplete(bool success, const QString &message);
  /// Objects of compact data lines were made; madeDataLines() lists them.
  void dataLinesMade();

protected:
  void customEvent(QEvent *event) override;

  /// Stores an edited flag whether or not the map data is initialized, and
  /// counts every raise, so that a completed save can tell which flags were
  /// raised again while it ran. Callers hold the lock.
  void storeEditedFlag(int editType, bool edited);
  /// Notes the edited flags as a write of the map begins; called with the
  /// lock held by save() and saveAs().
  void beginSaveSnapshot();
  /// The compact lines of the type, or null; under the lock.
  OvQMapDataLineStore *lineStore(const QString &type);
  /// Makes the object of the compact line at the position; under the lock.
  OvQLineData *makeDataLineSubject(OvQMapDataLineStore *store, int index);
  /// Takes the object out of the compact lines of its type; under the lock.
  bool removeFromLineStore(const QString &type, OvQCoordDataSubject *object);

  QRecursiveMutex myMutex;
  OvQMapDataImpl *myImpl;
  OvQMapId myMapId;
  OvQMapPrototypeMgr myPrototypeMgr;
  QList<int> myRobotIds;
  std::list<std::string> mySupportedFeatures;
  double myDefaultRotation;
  QStringList myScanTypes;
  QStringList myDataLineTypes;
  QMap<QString, QString> myScanTypeDisplayMap;
  // Read without the lock from any thread.
  std::atomic<bool> myEditedFlags[EDIT_TYPE_COUNT];

  static std::atomic<int> ourObjectCount;
};

#endif // OVQMAPDATA_H
