#ifndef OVQMAPDATA_H
#define OVQMAPDATA_H

#include "OvQDataSubject.h"

#include <QPointer>
#include <QRecursiveMutex>
#include <QString>

#include <vector>

class OvQCoordDataSubject;
class OvQTaskListData;

/// The model of one map, reduced to what the tasks resolve their references
/// against: the map's nine task lists and its named objects.
///
/// The map data guards itself with a mutex of its own, which comes before
/// the lock of any task list inside it.
class OvQMapData : public OvQDataSubject
{
  Q_OBJECT

public:
  static constexpr int TASK_LIST_COUNT = 9;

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

  explicit OvQMapData(QObject *parent = nullptr);
  ~OvQMapData() override;

  OvQMapData(const OvQMapData &) = delete;
  OvQMapData &operator=(const OvQMapData &) = delete;

  int robotId() const override;
  QRecursiveMutex *getMutex() override;

  /// The map's list of that number (3 holds the macros), made on first use
  /// and owned as a Qt child; null for a number outside 0 to 8.
  OvQTaskListData *taskList(int index);

  /// The first object of that name among the active or the inactive objects.
  OvQCoordDataSubject *findObject(const QString &name, bool active);
  /// Enters an object (not owned) among the active or inactive objects.
  void addObject(OvQCoordDataSubject *object, bool active);

  void setEdited(EditType editType, bool edited);
  bool isEdited(EditType editType);
  /// Marks the part of the map that holds objects of that type edited.
  void setTypeEdited(const QString &type, bool edited);

private:
  QRecursiveMutex myMutex;
  OvQTaskListData *myTaskLists[TASK_LIST_COUNT];
  struct ObjectEntry
  {
    QPointer<OvQCoordDataSubject> object;
    bool active;
  };
  std::vector<ObjectEntry> myObjects;
  bool myEditedFlags[EDIT_TYPE_COUNT];
};

#endif // OVQMAPDATA_H
