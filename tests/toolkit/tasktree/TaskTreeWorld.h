#ifndef TOLVANE_TESTS_TASKTREEWORLD_H
#define TOLVANE_TESTS_TASKTREEWORLD_H

#include "OvQCoordTaskData.h"
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQRectData.h"
#include "OvQRouteData.h"
#include "OvQTaskData.h"
#include "OvQTaskItem.h"
#include "OvQTaskListData.h"
#include "OvQTaskListView.h"

#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

/// A map with goals, objects with task lists, macros and routes, made as
/// the map producer makes them, for the task list view to show. The map
/// data owns its objects and lists; the test owns routes and lists it makes
/// outside the map.
class TaskTreeWorld
{
public:
  TaskTreeWorld() { map.taskList(OvQMapData::SPECIAL_TASK_LIST); }
  ~TaskTreeWorld() { flushDeletes(); }

  static void flushDeletes()
  {
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  OvQGoalData *addGoal(const QString &name)
  {
    OvQGoalData *goal = new OvQGoalData(name, 1000 * ++myObjectCount, 0, false, 0.0);
    EXPECT_TRUE(map.addObject(QStringLiteral("Goal"), goal, false, true));
    return goal;
  }

  /// A map object of the type with one task list labelled listLabel.
  OvQRectData *addObject(const QString &type, const QString &name, const QString &listLabel)
  {
    OvQRectData *object = new OvQRectData();
    EXPECT_TRUE(map.addObject(type, object, false, true));
    object->setName(name);
    EXPECT_TRUE(object->setTaskListInfo(1, QStringList(QStringLiteral("Tasks")), QStringList(listLabel),
                                        QStringList()));
    object->setInitialized(true);
    return object;
  }

  /// Registers a type of map object with its default visibility.
  void registerType(const QString &type, int visibility)
  {
    ASSERT_TRUE(map.getPrototypeMgr()->registerType(type, nullptr, new OvQRectData(), type, QString(), QString(),
                                                    visibility, true, true));
  }

  /// A "goto" task bound to the goal, following the map's lists before and
  /// after every goal.
  OvQGoalTaskData *gotoTask(OvQGoalData *goal)
  {
    OvQGoalTaskData *task = new OvQGoalTaskData(QStringLiteral("goto"), QStringLiteral("Drives to a goal"),
                                                QStringLiteral("Move"), 1, &map);
    task->setMapData(&map);
    task->setGoal(goal);
    return task;
  }

  OvQCoordTaskData *objectTask(OvQCoordDataSubject *object) { return new OvQCoordTaskData(object, &map); }

  static OvQTaskData *plainTask(const QString &name, int value = -1)
  {
    OvQTaskData *task = new OvQTaskData(name, QString(), QString(), value >= 0 ? 1 : 0);
    if (value >= 0)
    {
      const QByteArray argName = QStringLiteral("%1 value").arg(name).toLatin1();
      task->addParam(OvConfigArg(argName.constData(), value, "", 0, 1000));
    }
    return task;
  }

  OvQMacroTaskData *macro(const QString &name) { return new OvQMacroTaskData(name, QString(), &map); }

  /// The list of the map's first special macro (tasks before every goal) or
  /// its second (after every goal).
  OvQTaskListData *everyGoalList(bool after)
  {
    return map.taskList(OvQMapData::SPECIAL_TASK_LIST)->taskAt(after ? 1 : 0)->taskList(0);
  }

  /// The goal's before (0) or after (1) list, the goal task's lists 1 and 2.
  static OvQTaskListData *goalList(OvQGoalData *goal, int which) { return goal->taskList(which); }

  OvQMapData map;

private:
  int myObjectCount = 0;
};

/// A task list view that records what it paints and what reaches its hooks.
class RecordingTaskListView : public OvQTaskListView
{
public:
  struct Painted
  {
    QColor textColor;
    bool isBold = false;
    bool isEnabled = true;
  };

  explicit RecordingTaskListView(QObject *mapData) : OvQTaskListView(mapData) { resize(500, 900); }

  void paintItemBase(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
  {
    Painted painted;
    painted.textColor = option.palette.color(QPalette::Text);
    painted.isBold = option.font.bold();
    painted.isEnabled = (option.state & QStyle::State_Enabled) != 0;
    myPainted[itemForIndex(index)] = painted;
    OvQTaskListView::paintItemBase(painter, option, index);
  }

  /// Paints every row that is shown and answers what each got.
  QHash<const QTreeWidgetItem *, Painted> paintAll()
  {
    myPainted.clear();
    (void)grab();
    return myPainted;
  }

  bool acceptRename(QTreeWidgetItem *item, const QString &text) override
  {
    offeredNames << text;
    return OvQTaskListView::acceptRename(item, text) && accepting;
  }
  void handleItemRenamed(QTreeWidgetItem *, int column, const QString &text) override
  {
    renamedTexts << QStringLiteral("%1:%2").arg(column).arg(text);
  }
  void handleGoalTaskListOnChanged(int listIndex, bool on) override { listSwitches.push_back({listIndex, on}); }

  bool accepting = true;
  QStringList offeredNames;
  QStringList renamedTexts;
  std::vector<std::pair<int, bool>> listSwitches;

private:
  mutable QHash<const QTreeWidgetItem *, Painted> myPainted;
};

/// The texts of the item's children, in order.
inline QStringList childTexts(const QTreeWidgetItem *item)
{
  QStringList texts;
  for (int i = 0; i < item->childCount(); ++i)
    texts << item->child(i)->text(0);
  return texts;
}

/// The texts of the view's top-level items, in order.
inline QStringList topTexts(const QTreeWidget &view)
{
  QStringList texts;
  for (int i = 0; i < view.topLevelItemCount(); ++i)
    texts << view.topLevelItem(i)->text(0);
  return texts;
}

/// The texts of the view's top-level items in the order the view lays them
/// out on screen.
inline QStringList shownTopTexts(QTreeWidget &view)
{
  std::vector<std::pair<int, QString>> rows;
  for (int i = 0; i < view.topLevelItemCount(); ++i)
    rows.emplace_back(view.visualItemRect(view.topLevelItem(i)).top(), view.topLevelItem(i)->text(0));
  std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  QStringList texts;
  for (const auto &row : rows)
    texts << row.second;
  return texts;
}

/// The grey of rows out of reach.
inline QColor greyText()
{
  return QColor(160, 160, 164);
}

#endif // TOLVANE_TESTS_TASKTREEWORLD_H
