#ifndef TOLVANE_TESTS_ROUTEINFOTESTSUPPORT_H
#define TOLVANE_TESTS_ROUTEINFOTESTSUPPORT_H

#include "InfoLineTestSupport.h"

#include "OvArgumentBuilder.h"
#include "OvQArgTaskBuilderSequence.h"
#include "OvQArgTaskBuilderSwitch.h"
#include "OvQMapData.h"
#include "OvQRouteInfo.h"
#include "OvQRouteInfoDefault.h"
#include "OvQRouteInfoEveryTaskList.h"
#include "OvQRouteInfoGoalAttr.h"
#include "OvQRouteInfoGoalDoTask.h"
#include "OvQRouteInfoGoalTask.h"
#include "OvQRouteInfoMacroTask.h"
#include "OvQRouteInfoMacroTaskList.h"
#include "OvQRouteInfoRoute.h"
#include "OvQRouteInfoTask.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/// The RouteInfo parsers of one map data as the producer registers them
/// (headers "Route", "EveryBefore", "EveryAfter", "Macro"; task lines
/// "Task", "GoalTask", "MacroTask"; the goal attribute lines and "_goto";
/// the default parser for every other keyword), and the task writer that
/// the write-back composes from them: a Switch whose default is "Task" and
/// whose children are a Sequence (GoalTask, _everyBefore, _goalBefore,
/// _goto, _goalAfter, _everyAfter) and "MacroTask". Map object lists are
/// left out.
struct RouteInfoSection
{
  explicit RouteInfoSection(OvQMapData *mapData, const QString &infoName = QStringLiteral("RouteInfo"))
      : route(mapData, infoName),
        everyBefore(mapData, 0, infoName),
        everyAfter(mapData, 1, infoName),
        macro(mapData, infoName),
        task(mapData, infoName),
        goalTask(mapData, infoName),
        macroTask(mapData, infoName),
        everyBeforeAttr(mapData, 0, infoName),
        goalBeforeAttr(mapData, 1, infoName),
        goTo(mapData, infoName),
        goalAfterAttr(mapData, 2, infoName),
        everyAfterAttr(mapData, 3, infoName),
        fallback(mapData, infoName),
        taskWriter(&task)
  {
    for (OvQRouteInfo *parser : std::vector<OvQRouteInfo *>{
             &route, &everyBefore, &everyAfter, &macro, &task, &goalTask, &macroTask,
             &everyBeforeAttr, &goalBeforeAttr, &goTo, &goalAfterAttr, &everyAfterAttr})
      byKeyword[parser->getKeyword().toStdString()] = parser;
    goalWriter.addTaskBuilder(&goalTask);
    goalWriter.addTaskBuilder(&everyBeforeAttr);
    goalWriter.addTaskBuilder(&goalBeforeAttr);
    goalWriter.addTaskBuilder(&goTo);
    goalWriter.addTaskBuilder(&goalAfterAttr);
    goalWriter.addTaskBuilder(&everyAfterAttr);
    taskWriter.addTaskBuilder(&goalWriter);
    taskWriter.addTaskBuilder(&macroTask);
  }

  /// Registers one more parser (a map object list, say); not owned.
  void add(OvQRouteInfo *parser) { byKeyword[parser->getKeyword().toStdString()] = parser; }

  OvQRouteInfo *parserFor(const std::string &keyword)
  {
    auto found = byKeyword.find(keyword);
    return found != byKeyword.end() ? found->second : &fallback;
  }

  /// Reads one line through the parser of its keyword: 0, 1 or 2.
  int read(const std::string &text)
  {
    std::unique_ptr<OvArgumentBuilder> line = producerLine(text);
    const std::string keyword = line->getArgc() > 0 ? line->getArg(0) : "";
    return parserFor(keyword)->process(line.get());
  }

  /// Reads the lines as one section, starting with no list open, and
  /// resolves the macro references at its end as the producer does. The
  /// results, one a line.
  std::vector<int> readSection(const std::vector<std::string> &texts)
  {
    OvQRouteInfo::clearCurrent();
    std::vector<int> results;
    for (const std::string &text : texts)
      results.push_back(read(text));
    lastResolveResult = macroTask.resolveReferences();
    return results;
  }

  /// Appends the header line of the list (under the keyword's parser) and
  /// one entry per task; false when a writer did not give 1.
  bool writeList(const std::string &keyword, OvQTaskListData *list, OwnedLines &lines)
  {
    if (parserFor(keyword)->addArgBuilder(lines.list(), list, nullptr, nullptr) != 1)
      return false;
    bool ok = true;
    for (int i = 0; i < list->count(); ++i)
      ok = taskWriter.addArgBuilder(lines.list(), list, list->taskAt(i), nullptr) == 1 && ok;
    return ok;
  }

  /// The section as the write-back orders it: the non-empty lists before
  /// and after every goal, the given map object lists (keyword, list),
  /// every macro, every route. No texts at all when a writer failed.
  std::vector<std::string>
  writeSection(OvQMapData *mapData,
               const std::vector<std::pair<std::string, OvQTaskListData *>> &objectLists = {})
  {
    OwnedLines lines;
    bool ok = true;
    OvQTaskListData *special = mapData->taskList(OvQMapData::SPECIAL_TASK_LIST);
    const char *everyKeywords[] = {"EveryBefore", "EveryAfter"};
    for (int i = 0; i < 2 && special != nullptr && i < special->count(); ++i)
    {
      OvQTaskListData *list = special->taskAt(i)->taskList(0);
      if (list != nullptr && !list->isEmpty())
        ok = writeList(everyKeywords[i], list, lines) && ok;
    }
    for (const auto &objectList : objectLists)
      ok = writeList(objectList.first, objectList.second, lines) && ok;
    for (int listIndex : {static_cast<int>(OvQMapData::MACRO_TASK_LIST),
                          static_cast<int>(OvQMapData::ROUTE_LIST)})
    {
      OvQTaskListData *owners = mapData->taskList(listIndex);
      const char *keyword = listIndex == OvQMapData::MACRO_TASK_LIST ? "Macro" : "Route";
      for (int i = 0; i < owners->count(); ++i)
        ok = writeList(keyword, owners->taskAt(i)->taskList(0), lines) && ok;
    }
    std::vector<std::string> texts;
    if (!ok)
      return texts;
    for (size_t i = 0; i < lines.size(); ++i)
      texts.push_back(lines.text(i));
    return texts;
  }

  OvQRouteInfoRoute route;
  OvQRouteInfoEveryTaskList everyBefore;
  OvQRouteInfoEveryTaskList everyAfter;
  OvQRouteInfoMacroTaskList macro;
  OvQRouteInfoTask task;
  OvQRouteInfoGoalTask goalTask;
  OvQRouteInfoMacroTask macroTask;
  OvQRouteInfoGoalAttr everyBeforeAttr;
  OvQRouteInfoGoalAttr goalBeforeAttr;
  OvQRouteInfoGoalDoTask goTo;
  OvQRouteInfoGoalAttr goalAfterAttr;
  OvQRouteInfoGoalAttr everyAfterAttr;
  OvQRouteInfoDefault fallback;
  OvQArgTaskBuilderSequence goalWriter;
  OvQArgTaskBuilderSwitch taskWriter;
  std::map<std::string, OvQRouteInfo *> byKeyword;
  /// What resolveReferences() gave at the end of the last readSection().
  bool lastResolveResult = true;
};

#endif // TOLVANE_TESTS_ROUTEINFOTESTSUPPORT_H
