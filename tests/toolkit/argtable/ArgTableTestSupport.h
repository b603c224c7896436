#ifndef TOLVANE_TESTS_ARGTABLETESTSUPPORT_H
#define TOLVANE_TESTS_ARGTABLETESTSUPPORT_H

#include "OvConfigArg.h"
#include "OvQArgTable.h"

#include <QCoreApplication>
#include <QString>

#include <climits>
#include <limits>
#include <list>
#include <ostream>

/// Texts in failure messages as texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
  *os << '"' << text.toStdString() << '"';
}

/// Parameters as a robot server describes them, for the argument table's
/// tests: each owns its value.
namespace ArgTableTest
{
inline OvConfigArg intArg(const char *name, int value, int priority = 0, int minInt = INT_MIN, int maxInt = INT_MAX,
                          const char *hint = nullptr)
{
  OvConfigArg arg(name, value, "", minInt, maxInt);
  arg.setConfigPriority(priority);
  arg.setDisplayHint(hint);
  return arg;
}

inline OvConfigArg doubleArg(const char *name, double value, int priority = 0,
                             double minDouble = -std::numeric_limits<double>::infinity(),
                             double maxDouble = std::numeric_limits<double>::infinity())
{
  OvConfigArg arg(name, value, "", minDouble, maxDouble);
  arg.setConfigPriority(priority);
  return arg;
}

inline OvConfigArg stringArg(const char *name, const char *value, int priority = 0, const char *hint = nullptr)
{
  OvConfigArg arg(name, value, "");
  arg.setConfigPriority(priority);
  arg.setDisplayHint(hint);
  return arg;
}

inline OvConfigArg boolArg(const char *name, bool value, int priority = 0)
{
  OvConfigArg arg(name, value, "");
  arg.setConfigPriority(priority);
  return arg;
}

inline OvConfigArg separator()
{
  return OvConfigArg(OvConfigArg::SEPARATOR);
}

/// A table holding the parameters, added under the section; the table keeps
/// copies of their texts, the list stays the caller's.
inline void fill(OvQArgTable &table, std::list<OvConfigArg> &args, const QString &section = QStringLiteral("Main"))
{
  table.beginUpdate();
  table.addArgs(&args, section, nullptr);
  table.endUpdate();
}

/// Delivers the events posted so far (the cursor's return after a box).
inline void deliverPostedEvents()
{
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}
} // namespace ArgTableTest

#endif // TOLVANE_TESTS_ARGTABLETESTSUPPORT_H
