/*
 * Converts between an "ArgDesc" line and one typed parameter of a task. Reading checks the name,
 * parent, priority and type, finds the parent task in the list, builds the parameter in a switch
 * over its type and adds it to the task as the last step. Writing goes the other way and leaves
 * out bounds that do not limit anything. Two tables filled in the constructor translate priorities
 * and types in both directions, so whatever is written under a name is read back as the same
 * number.
 */
#include "OvQTaskInfoArgDesc.h"

#include "OvArgumentBuilder.h"
#include "OvConfigArg.h"
#include "OvQ.h"
#include "OvQArgInfoParamDescHelper.h"
#include "OvQAssert.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include <QtGlobal>

#include <climits>
#include <limits>

namespace
{
// These keys are shared by the reader and the writer. Renaming one keeps both in step, but lines
// saved earlier with the old key are no longer understood.
const char *const NAME_PARAM = "Name";
const char *const PARENT_PARAM = "Parent";
const char *const PRIORITY_PARAM = "Priority";
const char *const TYPE_PARAM = "Type";
const char *const DESC_PARAM = "Desc";
const char *const VALUE_PARAM = "Value";
const char *const LENGTH_PARAM = "Length";
const char *const MIN_PARAM = "Min";
const char *const MAX_PARAM = "Max";
const char *const DISPLAY_PARAM = "Display";

QString param(const char *name)
{
  return QString::fromLatin1(name);
}

// Returns the array by value, so a constData() pointer taken from an unnamed result is good only
// until the end of that full expression, which is enough for a qWarning() argument.
QByteArray latin1(const QString &text)
{
  return text.toLatin1();
}

// Reverse lookup by linear search through a small table. The match is exact and case-sensitive:
// "Normal" gives 1, "normal" is not found.
int numberOf(const std::map<int, std::string> &names, const QString &name, bool *found)
{
  const std::string key = name.toLatin1().toStdString();
  for (const auto &entry : names)
  {
    if (entry.second == key)
    {
      *found = true;
      return entry.first;
    }
  }
  *found = false;
  return 0;
}
} // namespace

OvQTaskInfoArgDesc::OvQTaskInfoArgDesc(OvQMapData *mapData, const QString &infoName,
                                       int taskListIndex)
    : OvQTaskInfo(mapData, QString::fromLatin1("ArgDesc"), infoName, taskListIndex)
{
  // The numbers are the configuration priorities stored in the parameter, and the names are what
  // appears in the line. A new priority or type needs an entry here, or its lines are rejected in
  // both directions; a new type also needs a case in both switches.
  myPriorityNames[0] = "Important";
  myPriorityNames[1] = "Normal";
  myPriorityNames[2] = "Detailed";
  myTypeNames[OvConfigArg::INT] = "int";
  myTypeNames[OvConfigArg::DOUBLE] = "double";
  myTypeNames[OvConfigArg::STRING] = "string";
  myTypeNames[OvConfigArg::BOOL] = "bool";

  // Name, Parent, Priority and Type get no default here, as processParams() refuses a line without
  // them. The Length default matters for lines written by addArgBuilder(), which carry no Length.
  setParamDefault(param(DESC_PARAM), "");
  setParamDefault(param(VALUE_PARAM), "");
  setParamDefault(param(LENGTH_PARAM), 0);
  setParamDefault(param(DISPLAY_PARAM), "");
}

OvQTaskInfoArgDesc::~OvQTaskInfoArgDesc() = default;

// Fetches the text first and then translates it, with one flag carrying the outcome of both steps.
// A failure returns 0, which is also the number of "Important", so callers have to look at ok and
// not at the result.
int OvQTaskInfoArgDesc::getParamPriority(const QString &paramName, bool *ok)
{
  bool found = false;
  const QString text = getParamString(paramName, &found);
  int result = 0;
  if (found)
    result = numberOf(myPriorityNames, text, &found);
  if (ok != nullptr)
    *ok = found;
  return result;
}

// Works like getParamPriority() on the type table; here too only ok tells a failure from a result.
int OvQTaskInfoArgDesc::getParamType(const QString &paramName, bool *ok)
{
  bool found = false;
  const QString text = getParamString(paramName, &found);
  int result = 0;
  if (found)
    result = numberOf(myTypeNames, text, &found);
  if (ok != nullptr)
    *ok = found;
  return result;
}

QString OvQTaskInfoArgDesc::priorityName(int priority)
{
  // find() is used because operator[] would insert an empty name for an unknown number. The null
  // string returned instead is what addArgBuilder() tests for.
  const auto entry = myPriorityNames.find(priority);
  if (entry == myPriorityNames.end())
    return QString();
  return QString::fromLatin1(entry->second.c_str());
}

QString OvQTaskInfoArgDesc::typeName(int type)
{
  const auto entry = myTypeNames.find(type);
  if (entry == myTypeNames.end())
    return QString();
  return QString::fromLatin1(entry->second.c_str());
}

bool OvQTaskInfoArgDesc::processParams()
{
  OvQTaskListData *taskList = requireTaskList();
  if (taskList == nullptr)
    return false;

  bool ok = false;
  const QString name = getParamString(param(NAME_PARAM), &ok);
  if (!ok)
  {
    qWarning("OvQTaskInfoArgDesc::processParams() cannot add arg with no name");
    return false;
  }
  const QString parent = getParamString(param(PARENT_PARAM), &ok);
  if (!ok)
  {
    qWarning("OvQTaskInfoArgDesc::processParams() cannot add arg with no parent");
    return false;
  }
  const int priority = getParamPriority(param(PRIORITY_PARAM), &ok);
  if (!ok)
  {
    qWarning("OvQTaskInfoArgDesc::processParams() invalid priority = %s",
             latin1(getParamString(param(PRIORITY_PARAM))).constData());
    return false;
  }
  const int type = getParamType(param(TYPE_PARAM), &ok);
  if (!ok)
  {
    qWarning("OvQTaskInfoArgDesc::processParams() invalid type = %s",
             latin1(getParamString(param(TYPE_PARAM))).constData());
    return false;
  }

  // The parent has to be in the list already, so its definition line must come before its ArgDesc
  // lines.
  OvQTaskData *task = taskList->find(parent, false);
  if (task == nullptr)
  {
    qWarning("OvQTaskInfoArgDesc::processParams() cannot find task = %s for arg = %s",
             latin1(parent).constData(), latin1(name).constData());
    return false;
  }

  // Named arrays keep the bytes alive for the constData() pointers used from here to the end of
  // the method.
  const QByteArray nameText = latin1(name);
  const QByteArray descText = latin1(getParamString(param(DESC_PARAM)));
  const QByteArray displayText = latin1(getParamString(param(DISPLAY_PARAM)));

  OvConfigArg arg;
  // A case that cannot build its parameter just breaks out and leaves this false; the single
  // warning after the switch then reports it.
  bool built = false;
  switch (type)
  {
  case OvConfigArg::DOUBLE:
  {
    double value = getParamDouble(param(VALUE_PARAM));
    bool hasMin = false;
    bool hasMax = false;
    double minValue = getParamDouble(param(MIN_PARAM), &hasMin);
    double maxValue = getParamDouble(param(MAX_PARAM), &hasMax);
    // A bound that was not read becomes infinite. addArgBuilder() omits infinite bounds, so an
    // open range survives saving and loading.
    if (!hasMin)
      minValue = -std::numeric_limits<double>::infinity();
    if (!hasMax)
      maxValue = std::numeric_limits<double>::infinity();
    // The default is passed by address together with its final bounds, so the bounds have to be
    // settled before this call.
    if (!OvQArgInfoParamDescHelper::fitDefaultToBounds(nameText.constData(), &value, minValue, maxValue))
      break;
    arg = OvConfigArg(nameText.constData(), value, descText.constData(), minValue, maxValue);
    built = true;
    break;
  }
  case OvConfigArg::STRING:
  {
    const QString value = getParamString(param(VALUE_PARAM));
    bool lengthRead = false;
    const int length = getParamInt(param(LENGTH_PARAM), &lengthRead);
    if (!lengthRead)
      break;
    const QByteArray valueText = latin1(value);
    // A differing length only causes a warning and the whole value is kept: "Length=3" with
    // "hello" warns, since the text has 5 bytes. Zero means no length was given.
    if ((length != 0) && (length != valueText.size()))
      qWarning("OvQTaskInfoArgDesc::processParams() string arg (%s) is unexpected length (%i)",
               valueText.constData(), length);
    arg = OvConfigArg(nameText.constData(), valueText.constData(), descText.constData(), 0);
    built = true;
    break;
  }
  case OvConfigArg::BOOL:
  {
    bool hasValue = false;
    const bool value = getParamBool(param(VALUE_PARAM), &hasValue);
    // A bool has no bounds to check, so the read flag alone decides whether the line is usable.
    if (!hasValue)
      break;
    arg = OvConfigArg(nameText.constData(), value, descText.constData());
    built = true;
    break;
  }
  case OvConfigArg::INT:
  {
    int value = getParamInt(param(VALUE_PARAM));
    bool hasMin = false;
    bool hasMax = false;
    int minValue = getParamInt(param(MIN_PARAM), &hasMin);
    int maxValue = getParamInt(param(MAX_PARAM), &hasMax);
    // The limits of int stand for an open bound, matching what addArgBuilder() leaves out.
    if (!hasMin)
      minValue = INT_MIN;
    if (!hasMax)
      maxValue = INT_MAX;
    if (!OvQArgInfoParamDescHelper::fitDefaultToBounds(nameText.constData(), &value, minValue, maxValue))
      break;
    arg = OvConfigArg(nameText.constData(), value, descText.constData(), minValue, maxValue);
    built = true;
    break;
  }
  default:
    break;
  }

  if (!built)
  {
    qWarning("OvQTaskInfoArgDesc::processParams() error processing param %s in task %s",
             nameText.constData(), latin1(parent).constData());
    return false;
  }
  arg.setConfigPriority(priority);
  arg.setDisplayHint(displayText.constData());
  // Nothing before this point changes the task, so each earlier return leaves its parameters
  // untouched.
  task->addParam(arg);
  return true;
}

int OvQTaskInfoArgDesc::addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *,
                                      OvQTaskData *task, const OvConfigArg *taskParam)
{
  if (!OVQ_ASSERT((task != NULL) && (taskParam != NULL)))
    return 0;
  if (!OVQ_ASSERT(lines != NULL))
    return 0;

  OvArgumentBuilder *line = new OvArgumentBuilder(512);
  // Problems are collected instead of returned at once, so an unknown type and an unknown priority
  // in the same parameter are both reported.
  bool failed = false;
  addKeyword(line);
  addParam(line, param(NAME_PARAM), QString::fromLatin1(taskParam->getName()));
  addParam(line, param(PARENT_PARAM), task->taskName());

  const int type = taskParam->getType();
  const QString typeText = typeName(type);
  if (typeText.isNull())
  {
    qWarning("OvQTaskInfoArgDesc::addArgBuilder() unexpected param type = %i", type);
    failed = true;
  }
  else
  {
    addParam(line, param(TYPE_PARAM), typeText);
  }
  const int priority = taskParam->getConfigPriority();
  const QString priorityText = priorityName(priority);
  if (priorityText.isNull())
  {
    qWarning("OvQTaskInfoArgDesc::addArgBuilder() unexpected param priority = %i", priority);
    failed = true;
  }
  else
  {
    addParam(line, param(PRIORITY_PARAM), priorityText);
  }
  addParam(line, param(DESC_PARAM), QString::fromLatin1(taskParam->getDescription()));

  switch (type)
  {
  case OvConfigArg::INT:
    addParam(line, param(VALUE_PARAM), taskParam->getInt());
    // Only real limits are written: a minimum of 0 with a maximum of INT_MAX gives "Min" and no
    // "Max".
    if (taskParam->getMinInt() != INT_MIN)
      addParam(line, param(MIN_PARAM), taskParam->getMinInt());
    if (taskParam->getMaxInt() != INT_MAX)
      addParam(line, param(MAX_PARAM), taskParam->getMaxInt());
    break;
  case OvConfigArg::DOUBLE:
    addParam(line, param(VALUE_PARAM), taskParam->getDouble());
    if (taskParam->getMinDouble() != -std::numeric_limits<double>::infinity())
      addParam(line, param(MIN_PARAM), taskParam->getMinDouble());
    if (taskParam->getMaxDouble() != std::numeric_limits<double>::infinity())
      addParam(line, param(MAX_PARAM), taskParam->getMaxDouble());
    break;
  case OvConfigArg::STRING:
    // A null string must not reach the conversion as a value; the line then simply has no "Value".
    if (taskParam->getString() != nullptr)
      addParam(line, param(VALUE_PARAM), QString::fromLatin1(taskParam->getString()));
    break;
  case OvConfigArg::BOOL:
    addParam(line, param(VALUE_PARAM), taskParam->getBool());
    break;
  default:
    failed = true;
    break;
  }
  if (taskParam->getDisplayHint() != nullptr)
    addParam(line, param(DISPLAY_PARAM), QString::fromLatin1(taskParam->getDisplayHint()));

  // The line joins the list only when complete; until then it belongs to this method, which has to
  // delete it.
  if (failed)
  {
    delete line;
    return 2;
  }
  lines->push_back(line);
  return 1;
}
