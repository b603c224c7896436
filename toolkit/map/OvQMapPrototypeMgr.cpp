#include "OvQMapPrototypeMgr.h"

#include "OvQCoordDataSubject.h"
#include "OvLog.h"
#include "OvQ.h"

#include <QMetaMethod>
#include <QMetaObject>

#include <algorithm>

namespace
{
const char *const VISIBILITY_TEXTS[] = {"AlwaysOn", "DefaultOn", "DefaultOff", "AlwaysOff"};
const int VISIBILITY_COUNT = 4;

std::string toStd(const QString &text)
{
  return text.toLatin1().toStdString();
}

QString fromStd(const std::string &text)
{
  return QString::fromLatin1(text.c_str(), static_cast<int>(text.size()));
}
} // namespace

OvQMapPrototypeMgr::OvQMapPrototypeMgr() : QObject(nullptr)
{
}

OvQMapPrototypeMgr::~OvQMapPrototypeMgr()
{
  for (auto &item : myEntries)
    releasePrototypes(item.second);
  myEntries.clear();
  myOrder.clear();
}

void OvQMapPrototypeMgr::releasePrototypes(Entry &entry)
{
  // The prototypes are models only: nothing observes them, so they can go
  // at once rather than through a deferred release that might never run.
  delete entry.itemPrototype;
  entry.itemPrototype = nullptr;
  delete entry.subjectPrototype;
  entry.subjectPrototype = nullptr;
}

bool OvQMapPrototypeMgr::registerType(const QString &type, QObject *itemPrototype,
                                      OvQCoordDataSubject *subjectPrototype, const QString &display,
                                      const QString &description, const QString &secondText,
                                      int visibility, const QString &parentType, bool flag)
{
  if (type.isEmpty())
  {
    OvLog::log(OvLog::Normal, "OvQMapPrototypeMgr::registerType() empty type");
    delete itemPrototype;
    delete subjectPrototype;
    return false;
  }
  const std::string key = toStd(type);
  {
    QMutexLocker<QRecursiveMutex> locker(&myMutex);
    auto found = myEntries.find(key);
    if (found != myEntries.end())
    {
      if (found->second.itemPrototype != itemPrototype && found->second.itemPrototype != nullptr)
        delete found->second.itemPrototype;
      if (found->second.subjectPrototype != subjectPrototype &&
          found->second.subjectPrototype != nullptr)
        delete found->second.subjectPrototype;
    }
    else
    {
      myOrder.push_back(key);
    }
    Entry &entry = myEntries[key];
    entry.itemPrototype = itemPrototype;
    entry.subjectPrototype = subjectPrototype;
    entry.display = toStd(display);
    entry.description = toStd(description);
    entry.secondText = toStd(secondText);
    entry.visibility =
        (visibility >= ALWAYS_ON && visibility <= ALWAYS_OFF) ? visibility : DEFAULT_ON;
    entry.hasParent = !parentType.isNull();
    entry.parentType = toStd(parentType);
    entry.flag = flag;
  }
  emit typeRegistered(type);
  return true;
}

bool OvQMapPrototypeMgr::unregisterType(const QString &type)
{
  const std::string key = toStd(type);
  {
    QMutexLocker<QRecursiveMutex> locker(&myMutex);
    auto found = myEntries.find(key);
    if (found == myEntries.end())
    {
      OvLog::log(OvLog::Normal, "OvQMapPrototypeMgr::unregisterType(%s) not registered",
                 key.c_str());
      return false;
    }
    releasePrototypes(found->second);
    myEntries.erase(found);
    myOrder.erase(std::remove(myOrder.begin(), myOrder.end(), key), myOrder.end());
  }
  emit typeUnregistered(type);
  return true;
}

bool OvQMapPrototypeMgr::registerParentType(const QString &type, const QString &display,
                                            const QString &pluralDisplay)
{
  if (type.isEmpty())
    return false;
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  ParentEntry &entry = myParents[toStd(type)];
  entry.display = toStd(display);
  entry.pluralDisplay = toStd(pluralDisplay);
  return true;
}

QString OvQMapPrototypeMgr::parentDisplay(const QString &parentType)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  auto found = myParents.find(toStd(parentType));
  return found != myParents.end() ? fromStd(found->second.display) : QString();
}

QString OvQMapPrototypeMgr::parentPluralDisplay(const QString &parentType)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  auto found = myParents.find(toStd(parentType));
  return found != myParents.end() ? fromStd(found->second.pluralDisplay) : QString();
}

void OvQMapPrototypeMgr::setLayer(const QString &type, int layer)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  auto found = myEntries.find(toStd(type));
  if (found != myEntries.end())
    found->second.layer = layer;
}

int OvQMapPrototypeMgr::layer(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  auto found = myEntries.find(toStd(type));
  return found != myEntries.end() ? found->second.layer : OvQ::NULL_LAYER_ID;
}

bool OvQMapPrototypeMgr::isRegistered(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myEntries.find(toStd(type)) != myEntries.end();
}

OvQCoordDataSubject *OvQMapPrototypeMgr::subjectPrototype(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  auto found = myEntries.find(toStd(type));
  return found != myEntries.end() ? found->second.subjectPrototype : nullptr;
}

QObject *OvQMapPrototypeMgr::itemPrototype(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  auto found = myEntries.find(toStd(type));
  return found != myEntries.end() ? found->second.itemPrototype : nullptr;
}

QString OvQMapPrototypeMgr::parentType(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  auto found = myEntries.find(toStd(type));
  if (found == myEntries.end() || !found->second.hasParent)
    return QString();
  return fromStd(found->second.parentType);
}

int OvQMapPrototypeMgr::visibility(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  auto found = myEntries.find(toStd(type));
  return found != myEntries.end() ? found->second.visibility : int(DEFAULT_ON);
}

QString OvQMapPrototypeMgr::toDisplay(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  auto found = myEntries.find(toStd(type));
  return found != myEntries.end() ? fromStd(found->second.display) : QString();
}

QString OvQMapPrototypeMgr::description(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  auto found = myEntries.find(toStd(type));
  return found != myEntries.end() ? fromStd(found->second.description) : QString();
}

QStringList OvQMapPrototypeMgr::subTypes(const QString &parentType)
{
  QStringList result;
  if (parentType.isNull())
    return result;
  const std::string parent = toStd(parentType);
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  for (const std::string &key : myOrder)
  {
    const Entry &entry = myEntries[key];
    if (entry.hasParent && entry.parentType == parent)
      result.append(fromStd(key));
  }
  return result;
}

QStringList OvQMapPrototypeMgr::types()
{
  QStringList result;
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  for (const std::string &key : myOrder)
    result.append(fromStd(key));
  return result;
}

int OvQMapPrototypeMgr::toVisibility(const QString &text)
{
  for (int i = 0; i < VISIBILITY_COUNT; ++i)
  {
    if (text == QLatin1String(VISIBILITY_TEXTS[i]))
      return i;
  }
  OvLog::log(OvLog::Normal,
             "OvQMapPrototypeMgr::toVisibility(%s) unrecognized text, returning default",
             text.toLatin1().constData());
  return DEFAULT_ON;
}

QString OvQMapPrototypeMgr::visibilityText(int visibility)
{
  if (visibility < 0 || visibility >= VISIBILITY_COUNT)
    visibility = DEFAULT_ON;
  return QLatin1String(VISIBILITY_TEXTS[visibility]);
}

QObject *OvQMapPrototypeMgr::prototypePrefs(QObject *itemPrototype)
{
  if (itemPrototype == nullptr)
    return nullptr;
  // Items reach their preferences through an invokable userPrefs(); asking
  // only when the item declares one keeps Qt from warning about the others.
  const QMetaObject *meta = itemPrototype->metaObject();
  if (meta->indexOfMethod("userPrefs()") < 0)
    return nullptr;
  QObject *prefs = nullptr;
  if (!QMetaObject::invokeMethod(itemPrototype, "userPrefs", Qt::DirectConnection,
                                 Q_RETURN_ARG(QObject *, prefs)))
    return nullptr;
  return prefs;
}

void OvQMapPrototypeMgr::disconnectPrototypePrefs()
{
  std::vector<QObject *> items;
  for (const std::string &key : myOrder)
    items.push_back(myEntries[key].itemPrototype);
  for (QObject *item : items)
  {
    QObject *prefs = prototypePrefs(item);
    if (prefs != nullptr)
      prefs->disconnect();
  }
}
