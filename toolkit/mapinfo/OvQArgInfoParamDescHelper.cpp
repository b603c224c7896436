/*
 * Translates a parameter description line into an OvConfigArg and back. parseParamDesc takes the
 * named words from the OvQArgInfo base, checks the required ones, builds the parameter by type and
 * hands it over in one addParam call at the end, so a refused line adds nothing to the owner.
 * addArgBuilder goes the other way and leaves out bounds and display hints that equal what the
 * reader assumes when the word is absent. Both directions use the same two name tables, which stay
 * constant once filled.
 */
#include "OvQArgInfoParamDescHelper.h"

#include "OvArgumentBuilder.h"
#include "OvConfigArg.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQHasParams.h"
#include "OvQInfoLineText.h"

#include <QtGlobal>

#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace {

// Lookup in both directions between names and numbers. The two maps stay inverse only while each
// name and each number is added once: a second name for a number would replace the first in names,
// while numbers kept both.
struct NameTable
{
  std::map<std::string, int> numbers;
  std::map<int, std::string> names;

  void add(const char *name, int number)
  {
    numbers[name] = number;
    names[number] = name;
  }
};

// Filled once, thread-safely, on first use (the first construction).
const NameTable &typeTable()
{
  static const NameTable table = [] {
    NameTable filled;
    filled.add("int", OvConfigArg::INT);
    filled.add("double", OvConfigArg::DOUBLE);
    filled.add("string", OvConfigArg::STRING);
    filled.add("bool", OvConfigArg::BOOL);
    return filled;
  }();
  return table;
}

const NameTable &priorityTable()
{
  static const NameTable table = [] {
    NameTable filled;
    filled.add("Important", 0);
    filled.add("Normal", 1);
    filled.add("Detailed", 2);
    return filled;
  }();
  return table;
}

std::string latin1Text(const QString &text)
{
  std::string result;
  OvQ::toText(&result, text);
  return result;
}

// Overloaded for int and double so that the one template body of fitToBounds can format either
// type in its messages.
QString boundText(int value)
{
  return QString::number(value);
}

QString boundText(double value)
{
  return OvQArgInfo::numberText(value);
}

// Clamps in place: with bounds [0, 10] a value of 15 becomes 10 with a warning, and 7 stays
// without one. Equal bounds are accepted and leave a single possible value. Reversed bounds, such
// as Min 5 and Max 1, return false before the value is touched.
template <typename Number>
bool fitToBounds(const char *paramName, Number *value, Number minValue, Number maxValue)
{
  const char *name = paramName != nullptr ? paramName : "";
  if (minValue > maxValue)
  {
    qWarning("OvQArgInfoParamDescHelper: parameter %s has Min %s above Max %s; no value of it "
             "could be read back, so it is refused",
             name, qPrintable(boundText(minValue)), qPrintable(boundText(maxValue)));
    return false;
  }
  // Kept because the value may be overwritten below, and both the change test and the warning need
  // the original.
  const Number given = *value;
  if (given < minValue)
    *value = minValue;
  else if (given > maxValue)
    *value = maxValue;
  if (*value != given)
    qWarning("OvQArgInfoParamDescHelper: parameter %s has the value %s outside its bounds "
             "[%s, %s]; it is taken as %s",
             name, qPrintable(boundText(given)), qPrintable(boundText(minValue)),
             qPrintable(boundText(maxValue)), qPrintable(boundText(*value)));
  return true;
}

} // namespace

OvQArgInfoParamDescHelper::OvQArgInfoParamDescHelper(OvQMapData *mapData, const QString &keyword,
                                                     const QString &infoName)
    : OvQArgInfo(mapData, keyword, infoName)
{
  typeTable();
  priorityTable();
  // Defaults are set for optional words only. Name, Parent, Type and Priority get none, and
  // parseParamDesc checks ok for each of them. Min and Max get none either, because their fallback
  // depends on the type and is chosen there.
  setParamDefault("Desc", "");
  setParamDefault("Value", "");
  setParamDefault("Length", 0);
  setParamDefault("Display", "");
}

OvQArgInfoParamDescHelper::~OvQArgInfoParamDescHelper() = default;

bool OvQArgInfoParamDescHelper::processParams()
{
  return false;
}

bool OvQArgInfoParamDescHelper::parseParamDesc(OvQHasParams *paramObject,
                                               const QString &objectName)
{
  if (!OVQ_ASSERT(paramObject != NULL))
    return false;

  bool ok = false;
  QString name = getParamString("Name", &ok);
  if (!ok)
  {
    qWarning("OvQArgInfoParamDescHelper::parseParamDesc() cannot add arg with no name");
    return false;
  }
  // Only the presence of Parent matters here, so its text is dropped; the parameter goes to the
  // paramObject chosen by the caller.
  getParamString("Parent", &ok);
  if (!ok)
  {
    qWarning("OvQArgInfoParamDescHelper::parseParamDesc() cannot add arg with no parent");
    return false;
  }
  int priority = getParamPriority("Priority", &ok);
  if (!ok)
  {
    qWarning("OvQArgInfoParamDescHelper::parseParamDesc() invalid priority = %s",
             qPrintable(getParamString("Priority")));
    return false;
  }
  int type = getParamType("Type", &ok);
  if (!ok)
  {
    qWarning("OvQArgInfoParamDescHelper::parseParamDesc() invalid type = %s",
             qPrintable(getParamString("Type")));
    return false;
  }

  // What the model keeps must survive the next write of the line.
  std::string nameText = latin1Text(OvQInfoLineText::carriable(name, "Name"));
  std::string description =
      latin1Text(OvQInfoLineText::carriable(getParamString("Desc"), "Desc"));
  std::string display = latin1Text(OvQInfoLineText::carriable(getParamString("Display"), "Display"));

  OvConfigArg param;
  bool built = false;
  switch (type)
  {
    case OvConfigArg::DOUBLE:
    {
      double value = getParamDouble("Value");
      // A bound that cannot be obtained becomes infinite, which leaves that side open.
      // addArgBuilder tests for the same infinities, so the two places must change together.
      double minValue = getParamDouble("Min", &ok);
      if (!ok)
        minValue = -std::numeric_limits<double>::infinity();
      double maxValue = getParamDouble("Max", &ok);
      if (!ok)
        maxValue = std::numeric_limits<double>::infinity();
      // The break leaves built false, which leads to the common refusal after the switch.
      if (!fitDefaultToBounds(nameText.c_str(), &value, minValue, maxValue))
        break;
      param = OvConfigArg(nameText.c_str(), value, description.c_str(), minValue, maxValue);
      built = true;
      break;
    }
    case OvConfigArg::STRING:
    {
      QString value = OvQInfoLineText::carriable(getParamString("Value"), "Value");
      int length = getParamInt("Length", &ok);
      if (!ok)
        break;
      // Length 0 turns the check off. A mismatch is reported but not refused: Length 3 with the
      // value abcd warns and keeps all four characters. The size is that of the carriable text,
      // not of the word as read.
      if (length != 0 && length != value.size())
        qWarning("OvQArgInfoParamDescHelper::parseParamDesc() value \"%s\" is not of length %i",
                 qPrintable(value), length);
      std::string valueText = latin1Text(value);
      param = OvConfigArg(nameText.c_str(), valueText.c_str(), description.c_str(), 0);
      built = true;
      break;
    }
    case OvConfigArg::BOOL:
    {
      bool value = getParamBool("Value", &ok);
      if (!ok)
        break;
      param = OvConfigArg(nameText.c_str(), value, description.c_str());
      built = true;
      break;
    }
    case OvConfigArg::INT:
    {
      int value = getParamInt("Value");
      // INT_MIN and INT_MAX stand for an open side. An explicit Min equal to INT_MIN is therefore
      // not written back, yet the next reading arrives at the same bound.
      int minValue = getParamInt("Min", &ok);
      if (!ok)
        minValue = INT_MIN;
      int maxValue = getParamInt("Max", &ok);
      if (!ok)
        maxValue = INT_MAX;
      if (!fitDefaultToBounds(nameText.c_str(), &value, minValue, maxValue))
        break;
      param = OvConfigArg(nameText.c_str(), value, description.c_str(), minValue, maxValue);
      built = true;
      break;
    }
    default:
      break;
  }

  // Reached with built false when a case gave up or the type has no case, so both end in one
  // message and no parameter is added.
  if (!built)
  {
    qWarning("OvQArgInfoParamDescHelper::parseParamDesc() cannot add arg %s to %s",
             nameText.c_str(), qPrintable(objectName));
    return false;
  }
  // The constructors above do not take these two values, so they have to be set before addParam
  // receives the parameter.
  param.setConfigPriority(priority);
  param.setDisplayHint(display.c_str());
  paramObject->addParam(param);
  return true;
}

int OvQArgInfoParamDescHelper::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                             OvQHasParams *paramObject,
                                             const QString &parentName, const OvConfigArg *param)
{
  if (!OVQ_ASSERT((paramObject != NULL) && (param != NULL)))
    return 0;
  if (!OVQ_ASSERT(lines != NULL))
    return 0;

  // Both names are looked up before the line is allocated, so returning 2 has nothing to release
  // and leaves the list unchanged. A null QString, not an empty one, marks a number without a
  // name.
  QString type = typeName(param->getType());
  QString priority = priorityName(param->getConfigPriority());
  if (type.isNull() || priority.isNull())
  {
    if (type.isNull())
      qWarning("OvQArgInfoParamDescHelper::addArgBuilder() unexpected param type = %i",
               static_cast<int>(param->getType()));
    return 2;
  }

  // A plain pointer until push_back hands it to the list; a return added between the two would
  // have to delete it.
  auto *line = new OvArgumentBuilder(512, '\0');
  addKeyword(line);
  addParam(line, "Name", QString::fromLatin1(param->getName() != nullptr ? param->getName() : ""));
  addParam(line, "Parent", parentName);
  addParam(line, "Type", type);
  addParam(line, "Priority", priority);
  addParam(line, "Desc",
           QString::fromLatin1(param->getDescription() != nullptr ? param->getDescription() : ""));

  switch (param->getType())
  {
    case OvConfigArg::INT:
      addParam(line, "Value", param->getInt());
      // Bounds are written only where they differ from the reader's fallback: a range from 0 to
      // INT_MAX gives a Min of 0 and no Max.
      if (param->getMinInt() != INT_MIN)
        addParam(line, "Min", param->getMinInt());
      if (param->getMaxInt() != INT_MAX)
        addParam(line, "Max", param->getMaxInt());
      break;
    case OvConfigArg::DOUBLE:
      addParam(line, "Value", param->getDouble());
      if (param->getMinDouble() != -std::numeric_limits<double>::infinity())
        addParam(line, "Min", param->getMinDouble());
      if (param->getMaxDouble() != std::numeric_limits<double>::infinity())
        addParam(line, "Max", param->getMaxDouble());
      break;
    case OvConfigArg::STRING:
      // A null string produces no Value word, while an empty one does.
      if (param->getString() != nullptr)
        addParam(line, "Value", QString::fromLatin1(param->getString()));
      break;
    case OvConfigArg::BOOL:
      addParam(line, "Value", param->getBool());
      break;
    // A type without a name has already returned above. A type added to typeTable also needs a
    // case here and in parseParamDesc.
    default:
      break;
  }

  const char *display = param->getDisplayHint();
  if (display != nullptr && display[0] != '\0')
    addParam(line, "Display", QString::fromLatin1(display));

  lines->push_back(line);
  return 1;
}

// The name must match exactly, including case, so "normal" is not found. On failure the result is
// 0, which is also the number of "Important"; callers have to test ok rather than the result.
int OvQArgInfoParamDescHelper::getParamPriority(const QString &paramName, bool *ok)
{
  bool found = false;
  int priority = 0;
  QString text = getParamString(paramName, &found);
  if (found)
  {
    auto entry = priorityTable().numbers.find(latin1Text(text));
    found = entry != priorityTable().numbers.end();
    if (found)
      priority = entry->second;
  }
  if (ok != nullptr)
    *ok = found;
  return priority;
}

// Works as getParamPriority does, on the type table. The 0 returned on failure is only a filler,
// so ok decides.
int OvQArgInfoParamDescHelper::getParamType(const QString &paramName, bool *ok)
{
  bool found = false;
  int type = 0;
  QString text = getParamString(paramName, &found);
  if (found)
  {
    auto entry = typeTable().numbers.find(latin1Text(text));
    found = entry != typeTable().numbers.end();
    if (found)
      type = entry->second;
  }
  if (ok != nullptr)
    *ok = found;
  return type;
}

QString OvQArgInfoParamDescHelper::priorityName(int priority)
{
  auto entry = priorityTable().names.find(priority);
  if (entry == priorityTable().names.end())
    return QString();
  return QString::fromLatin1(entry->second.c_str());
}

QString OvQArgInfoParamDescHelper::typeName(int type)
{
  auto entry = typeTable().names.find(type);
  if (entry == typeTable().names.end())
    return QString();
  return QString::fromLatin1(entry->second.c_str());
}

// The two overloads open the file-local template to other description readers and add the null
// check, which the template needs because it dereferences the pointer.
bool OvQArgInfoParamDescHelper::fitDefaultToBounds(const char *paramName, int *value, int minValue,
                                                   int maxValue)
{
  if (value == nullptr)
    return false;
  return fitToBounds(paramName, value, minValue, maxValue);
}

bool OvQArgInfoParamDescHelper::fitDefaultToBounds(const char *paramName, double *value,
                                                   double minValue, double maxValue)
{
  if (value == nullptr)
    return false;
  return fitToBounds(paramName, value, minValue, maxValue);
}
