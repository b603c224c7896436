#include "OvQEventTypes.h"

#include <QtGlobal>

#include <map>
#include <mutex>

namespace {
struct EventTypeTable
{
  std::mutex mutex;
  std::map<int, int> typeByNumber;
  std::map<int, int> numberByType;
};

// Kept for the whole run and never destroyed: events may still be made or
// examined while other statics are torn down at exit.
EventTypeTable &table()
{
  static EventTypeTable *instance = new EventTypeTable;
  return *instance;
}
}

QEvent::Type OvQEventTypes::type(int systemNumber)
{
  if (systemNumber < 1)
    return QEvent::None;
  EventTypeTable &t = table();
  std::lock_guard<std::mutex> guard(t.mutex);
  auto found = t.typeByNumber.find(systemNumber);
  if (found != t.typeByNumber.end())
    return static_cast<QEvent::Type>(found->second);
  int registered = QEvent::registerEventType();
  if (registered < QEvent::User || registered > QEvent::MaxUser)
  {
    qWarning("OvQEventTypes::type() no Qt event type left for event %d", systemNumber);
    return QEvent::None;
  }
  t.typeByNumber[systemNumber] = registered;
  t.numberByType[registered] = systemNumber;
  return static_cast<QEvent::Type>(registered);
}

int OvQEventTypes::systemNumber(QEvent::Type type)
{
  EventTypeTable &t = table();
  std::lock_guard<std::mutex> guard(t.mutex);
  auto found = t.numberByType.find(static_cast<int>(type));
  return found == t.numberByType.end() ? 0 : found->second;
}
