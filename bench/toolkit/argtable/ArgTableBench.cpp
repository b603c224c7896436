// Filling an argument table with a robot's configuration and refiltering it,
// against a plain table widget doing the same cells and row hiding.
//
// The configuration has 2,000 parameters in 50 sections of 40: ints with
// bounds, doubles, texts and bools, a separator after every eighth, and the
// five priorities in turn, as a large robot server's configuration looks.
//
// BM_ArgTableFillVsPlainItems: each iteration refills the table the way the
// configuration box does (beginUpdate, removeAllRows, addArgs per section,
// endUpdate, filterRows showing everything) against a QTableWidget whose
// rows are emptied and refilled with plain items of the same twelve texts.
//
// BM_ArgTableRefilterVsHide/<priority>: the filled table, shown at 800 x 600,
// is filtered at the given priority over all sections, coming each time from
// the priority one lower (so that every refilter hides or shows rows and
// moves separator lines), and repainted; the baseline hides and shows the
// same rows of a shown plain table with setRowHidden and repaints it. The
// aim is a refilter below 100 ms ("argtable_ns" is the time per refilter).
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/toolkit_bench --benchmark_filter=ArgTable

#include "BenchApplication.h"
#include "SideBySide.h"
#include <benchmark/benchmark.h>

#include "OvConfigArg.h"
#include "OvQArgDisplay.h"
#include "OvQArgTable.h"

#include <QCoreApplication>
#include <QTableWidget>

#include <chrono>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int kSections = 50;
const int kParamsPerSection = 40;
const int kSeparatorEvery = 8;

struct Section
{
  std::string name;
  std::list<OvConfigArg> params;
};

std::vector<Section> &configuration()
{
  static std::vector<Section> *sections = [] {
    auto *made = new std::vector<Section>(kSections);
    for (int s = 0; s < kSections; ++s)
    {
      Section &section = (*made)[s];
      section.name = "Section" + std::to_string(s);
      for (int p = 0; p < kParamsPerSection; ++p)
      {
        if (p > 0 && p % kSeparatorEvery == 0)
          section.params.push_back(OvConfigArg(OvConfigArg::SEPARATOR));
        const std::string name = "Param" + std::to_string(s) + "_" + std::to_string(p);
        const std::string description = "What parameter " + name + " sets, in a sentence or two.";
        OvConfigArg arg;
        switch (p % 4)
        {
        case 0:
          arg = OvConfigArg(name.c_str(), p * 10, description.c_str(), 0, 10000);
          break;
        case 1:
          arg = OvConfigArg(name.c_str(), p * 0.25, description.c_str(), -100.0, 100.0);
          break;
        case 2:
          arg = OvConfigArg(name.c_str(), "some text", description.c_str());
          break;
        default:
          arg = OvConfigArg(name.c_str(), p % 2 == 0, description.c_str());
          break;
        }
        arg.setConfigPriority((s + p) % 5);
        section.params.push_back(arg);
      }
    }
    return made;
  }();
  return *sections;
}

void fillArgTable(OvQArgTable &table)
{
  table.beginUpdate();
  table.removeAllRows();
  for (Section &section : configuration())
    table.addArgs(&section.params, QString::fromStdString(section.name), nullptr);
  table.endUpdate();
  table.filterRows(4, QString(), false);
}

/// The twelve texts of each row, as the argument table makes them.
struct PlainRow
{
  QString texts[OvQArgTable::COLUMN_COUNT];
  int type;
  int priority;
};

std::vector<PlainRow> &plainRows()
{
  static std::vector<PlainRow> *rows = [] {
    auto *made = new std::vector<PlainRow>();
    OvQArgDisplay *display = OvQArgDisplay::getIt();
    for (Section &section : configuration())
    {
      for (OvConfigArg &arg : section.params)
      {
        PlainRow row;
        row.type = arg.getType();
        row.priority = arg.getConfigPriority();
        row.texts[OvQArgTable::SECTION_COLUMN] = QString::fromStdString(section.name);
        row.texts[OvQArgTable::PRIORITY_COLUMN] = display->getPriorityText(row.priority);
        row.texts[OvQArgTable::NAME_COLUMN] = QString::fromLatin1(arg.getName());
        row.texts[OvQArgTable::TYPE_COLUMN] = display->getTypeText(row.type);
        row.texts[OvQArgTable::DESCRIPTION_COLUMN] = QString::fromLatin1(arg.getDescription());
        row.texts[OvQArgTable::VALUE_COLUMN] = QStringLiteral("1");
        made->push_back(row);
      }
    }
    return made;
  }();
  return *rows;
}

void fillPlainTable(QTableWidget &table)
{
  table.setUpdatesEnabled(false);
  table.setRowCount(0);
  const std::vector<PlainRow> &rows = plainRows();
  table.setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row)
  {
    for (int column = 0; column < OvQArgTable::COLUMN_COUNT; ++column)
    {
      if (!rows[row].texts[column].isEmpty())
        table.setItem(row, column, new QTableWidgetItem(rows[row].texts[column]));
    }
  }
  table.setUpdatesEnabled(true);
}

/// The rows shown at a priority: no separators, priorities up to it.
void hidePlainRows(QTableWidget &table, int priority)
{
  table.setUpdatesEnabled(false);
  const std::vector<PlainRow> &rows = plainRows();
  for (int row = 0; row < static_cast<int>(rows.size()); ++row)
    table.setRowHidden(row, rows[row].type == OvConfigArg::SEPARATOR || rows[row].priority > priority);
  table.setUpdatesEnabled(true);
  table.viewport()->repaint();
}

void BM_ArgTableFillVsPlainItems(benchmark::State &state)
{
  ensureBenchApplication();
  OvQArgTable table;
  QTableWidget plain(0, OvQArgTable::COLUMN_COUNT);
  runSideBySide(
    state, 1, "argtable", [&] { fillArgTable(table); }, [&] { fillPlainTable(plain); },
    [] { QCoreApplication::processEvents(); });
  state.counters["rows"] = table.rowCount();
}

void BM_ArgTableRefilterVsHide(benchmark::State &state)
{
  ensureBenchApplication();
  const int priority = static_cast<int>(state.range(0));
  const int before = (priority + 4) % 5;
  OvQArgTable table;
  fillArgTable(table);
  table.resize(800, 600);
  table.show();
  table.adjustColumns();
  QTableWidget plain(0, OvQArgTable::COLUMN_COUNT);
  fillPlainTable(plain);
  plain.resize(800, 600);
  plain.show();
  QCoreApplication::processEvents();

  // Each batch goes from the priority before to the measured one; only the
  // second step is timed.
  using Clock = std::chrono::steady_clock;
  double subjectSeconds = 0;
  double baselineSeconds = 0;
  for (auto _ : state)
  {
    table.filterRows(before, QString(), false);
    hidePlainRows(plain, before);
    QCoreApplication::processEvents();

    Clock::time_point start = Clock::now();
    table.filterRows(priority, QString(), true);
    subjectSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    hidePlainRows(plain, priority);
    baselineSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    QCoreApplication::processEvents();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["ratio"] = baselineSeconds > 0 ? subjectSeconds / baselineSeconds : 0;
  state.counters["argtable_ns"] = 1e9 * subjectSeconds / iterations;
  state.counters["baseline_ns"] = 1e9 * baselineSeconds / iterations;
  state.counters["shown"] = table.visibleRowCount();
}
} // namespace

BENCHMARK(BM_ArgTableFillVsPlainItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArgTableRefilterVsHide)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
