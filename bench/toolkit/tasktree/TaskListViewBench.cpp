// Filling the task list view with a map's macros and walking the selection
// through it, against plain tree widget items of the same texts and nesting.
//
// The map holds 200 macros of 25 tasks each (5,000 tasks; every other task
// has an integer parameter), in the map's macro list, which is not ordered:
// the view sorts the macros by name and keeps each macro's tasks in list
// order.
//
// BM_TaskListViewFillVsPlainItems: each iteration shows the macro list in
// the empty view: 200 macro items filled at once with their 5,000 task
// items, then sorted. The baseline builds the same tree in an empty plain
// QTreeWidget from the precomputed texts, in sorted order: the children of
// each top item first, then all top items in one call, the fastest way the
// widget offers. Emptying both between iterations, and merging the freed
// memory, is not timed.
//
// BM_TaskListViewSelectVsPlainItems: one selection pass, the selection
// walking through every row of the filled tree (all rows open) the way a
// held arrow key moves it: each row is selected and the one before
// deselected, 10,400 changes, then one pass of the event loop delivers the
// notices. The view coalesces them into one selectionChanged(); the plain
// widget emits itemSelectionChanged() for each (nothing connected). Both
// are shown at 500 x 800.
//
// The aim is within 2x for both.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/toolkit_bench --benchmark_filter=TaskListView

#include "BenchApplication.h"
#include "SideBySide.h"
#include <benchmark/benchmark.h>

#include "OvConfigArg.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQTaskData.h"
#include "OvQTaskItem.h"
#include "OvQTaskListData.h"
#include "OvQTaskListView.h"

#include <QCoreApplication>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int kMacros = 200;
const int kTasksPerMacro = 25;

/// The map data with its macros, made once.
OvQMapData &mapData()
{
  static OvQMapData *map = [] {
    auto *made = new OvQMapData();
    OvQTaskListData *macros = made->taskList(OvQMapData::MACRO_TASK_LIST);
    for (int m = 0; m < kMacros; ++m)
    {
      // Names in an order unlike the sorted one.
      const int key = (m * 7919) % kMacros;
      auto *macro = new OvQMacroTaskData(QStringLiteral("macro %1").arg(key, 3, 10, QLatin1Char('0')),
                                         QString(), made);
      OvQTaskListData *body = macro->taskList(0);
      for (int t = 0; t < kTasksPerMacro; ++t)
      {
        const bool hasParam = t % 2 == 0;
        auto *task = new OvQTaskData(QStringLiteral("task%1_%2").arg(key).arg(t), QString(), QString(),
                                     hasParam ? 1 : 0, made);
        if (hasParam)
          task->addParam(OvConfigArg("speed", 100 + t, "", 0, 1000));
        body->append(task, false);
      }
      macros->append(macro, false);
    }
    return made;
  }();
  return *map;
}

OvQTaskListData *macroList()
{
  return mapData().taskList(OvQMapData::MACRO_TASK_LIST);
}

/// The texts the view shows: each macro's name and its tasks' texts, the
/// macros in sorted order.
struct PlainMacro
{
  QString text;
  std::vector<QString> children;
};

const std::vector<PlainMacro> &plainMacros()
{
  static std::vector<PlainMacro> *rows = [] {
    auto *made = new std::vector<PlainMacro>();
    OvQTaskListData *macros = macroList();
    for (int m = 0; m < macros->count(); ++m)
    {
      OvQTaskData *macro = macros->taskAt(m);
      PlainMacro row;
      row.text = macro->displayName();
      OvQTaskListData *body = macro->taskList(0);
      for (int t = 0; t < body->count(); ++t)
        row.children.push_back(body->taskAt(t)->taskTextWithParams());
      made->push_back(row);
    }
    std::sort(made->begin(), made->end(),
              [](const PlainMacro &a, const PlainMacro &b) { return a.text.localeAwareCompare(b.text) < 0; });
    return made;
  }();
  return *rows;
}

void fillView(OvQTaskListView &view)
{
  view.setTaskListData(nullptr);
  view.setTaskListData(macroList());
}

void fillPlain(QTreeWidget &tree)
{
  QList<QTreeWidgetItem *> tops;
  for (const PlainMacro &macro : plainMacros())
  {
    auto *top = new QTreeWidgetItem(QStringList(macro.text));
    for (const QString &child : macro.children)
      new QTreeWidgetItem(top, QStringList(child));
    tops << top;
  }
  tree.addTopLevelItems(tops);
}

/// Every row of the tree, depth first.
std::vector<QTreeWidgetItem *> allRows(QTreeWidget &tree)
{
  std::vector<QTreeWidgetItem *> rows;
  std::vector<QTreeWidgetItem *> stack;
  for (int i = tree.topLevelItemCount() - 1; i >= 0; --i)
    stack.push_back(tree.topLevelItem(i));
  while (!stack.empty())
  {
    QTreeWidgetItem *item = stack.back();
    stack.pop_back();
    rows.push_back(item);
    for (int i = item->childCount() - 1; i >= 0; --i)
      stack.push_back(item->child(i));
  }
  return rows;
}

void BM_TaskListViewFillVsPlainItems(benchmark::State &state)
{
  ensureBenchApplication();
  (void)plainMacros();
  OvQTaskListView view(&mapData());
  QTreeWidget plain;
  plain.setColumnCount(1);
  runSideBySide(
    state, 1, "view", [&] { view.setTaskListData(macroList()); }, [&] { fillPlain(plain); },
    [&] {
      view.setTaskListData(nullptr);
      plain.clear();
      QCoreApplication::processEvents();
      // The thousands of small blocks just freed are merged here, not in
      // the next timed allocation of whichever side runs first.
      malloc_trim(0);
    });
  fillView(view);
  state.counters["top_items"] = view.topLevelItemCount();
  state.counters["rows"] = static_cast<double>(allRows(view).size());
}

void BM_TaskListViewSelectVsPlainItems(benchmark::State &state)
{
  ensureBenchApplication();
  OvQTaskListView view(&mapData());
  fillView(view);
  view.expandAll();
  view.resize(500, 800);
  view.show();
  QTreeWidget plain;
  plain.setColumnCount(1);
  fillPlain(plain);
  plain.expandAll();
  plain.resize(500, 800);
  plain.show();
  QCoreApplication::processEvents();

  const std::vector<QTreeWidgetItem *> viewRows = allRows(view);
  const std::vector<QTreeWidgetItem *> plainRows = allRows(plain);
  int notices = 0;
  QObject::connect(&view, qOverload<>(&OvQTaskListView::selectionChanged), [&notices] { ++notices; });

  auto walkView = [&] {
    OvQTaskItem *previous = nullptr;
    for (QTreeWidgetItem *row : viewRows)
    {
      // Only task rows here: a macro list holds no list rows.
      OvQTaskItem *item = static_cast<OvQTaskItem *>(row);
      if (previous != nullptr)
        previous->setSelected(false);
      item->setSelected(true);
      previous = item;
    }
    QCoreApplication::processEvents();
  };
  auto walkPlain = [&] {
    QTreeWidgetItem *previous = nullptr;
    for (QTreeWidgetItem *row : plainRows)
    {
      if (previous != nullptr)
        previous->setSelected(false);
      row->setSelected(true);
      previous = row;
    }
    QCoreApplication::processEvents();
  };
  runSideBySide(
    state, 1, "view", walkView, walkPlain, [&] {
      view.clearSelection();
      plain.clearSelection();
      QCoreApplication::processEvents();
    });
  state.counters["rows"] = static_cast<double>(viewRows.size());
  state.counters["notices_per_pass"] =
    state.iterations() > 0 ? static_cast<double>(notices) / (2.0 * state.iterations()) : 0;
}
} // namespace

BENCHMARK(BM_TaskListViewFillVsPlainItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskListViewSelectVsPlainItems)->Unit(benchmark::kMillisecond);
