/*
 * Keeps one record per drawing type, keyed by type name, and hands out its prototypes, texts,
 * flags and a legend pixmap painted on demand. The records are the main store; the lists of active
 * and inactive types and the groups by parent are derived from them, so registering and
 * unregistering must update all of these under the same lock. Changes reach receivers as events
 * the registry posts to itself, so they are heard on its own thread. Replaced or removed
 * prototypes are deleted after the lock is released. Shutdown is also posted: receivers are told
 * and disconnected first, then the object is deleted.
 */
#include "OvQMapPrototypeMgr.h"

#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQMapCoordItem.h"
#include "OvQMapItemUserPrefs.h"
#include "OvLog.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <vector>

namespace
{
// The index of a text is the numeric value of its Visibility, so the order here must follow the
// enum and VISIBILITY_COUNT must equal the number of texts.
const char *const VISIBILITY_TEXTS[] = {"AlwaysOn", "DefaultOn", "DefaultOff", "AlwaysOff"};
const int VISIBILITY_COUNT = 4;

/// The centre of the shape in a legend pixmap, in world coordinates; the
/// world y axis points up, so it is the pixel (10, 10).
const double SHAPE_CENTER_X = 10.0;
const double SHAPE_CENTER_Y = -10.0;

// Makes the map keys and the stored texts; a lookup must convert its name in the same way to find
// the record.
std::string toStd(const QString &text)
{
  return text.toLatin1().toStdString();
}

QString fromStd(const std::string &text)
{
  return QString::fromLatin1(text.c_str(), static_cast<int>(text.size()));
}

/// The legend mask, made once. It is kept as an image: an image may outlive
/// the application object, a pixmap may not.
const QImage &sharedMaskImage()
{
  // A function-local static is initialised once, even when several threads arrive together; later
  // calls reuse the image.
  static const QImage mask = [] {
    const int size = OvQMapPrototypeMgr::PIXMAP_SIZE;
    const int square = OvQMapPrototypeMgr::SHAPE_SIZE + 3;
    QImage image(size, size, QImage::Format_MonoLSB);
    image.setColorCount(2);
    image.setColor(0, qRgb(255, 255, 255)); // transparent
    image.setColor(1, qRgb(0, 0, 0));       // opaque
    image.fill(0);
    // A square of 17 pixels whose centre is the pixel (10, 9).
    const int left = 10 - square / 2;
    // Half of 17 rounds down to 8, so the columns run from 2 to 18 and the rows from 1 to 17. That
    // leaves a transparent border inside the 20 pixel square.
    const int top = 9 - square / 2;
    for (int y = top; y < top + square; ++y)
      for (int x = left; x < left + square; ++x)
        image.setPixel(x, y, 1);
    return image;
  }();
  return mask;
}

/// The check image, loaded once from the icon folder and kept as an image
/// for the same reason as the mask.
const QImage &sharedCheckImage()
{
  // Loading goes through a pixmap, so the first call needs a running GUI application; after that
  // only the image is used.
  static const QImage check =
      OvQEnv::getIt()->getPixmap(QStringLiteral("check.png"), QStringLiteral("draw/")).toImage();
  return check;
}
} // namespace

OvQMapPrototypeMgr::OvQMapPrototypeMgr() : QObject(nullptr)
{
}

OvQMapPrototypeMgr::~OvQMapPrototypeMgr()
{
  // Takes no lock: by now no other thread may be using the registry.
  for (auto &entry : myTypeRecords)
    deleteRecord(entry.second);
  myTypeRecords.clear();
  mySubTypes.clear();
  myParentTypes.clear();
}

void OvQMapPrototypeMgr::deleteRecord(TypeRecord &record)
{
  // The prototypes are models only: nothing draws them or listens to them,
  // so they go at once rather than through a deferred deletion that might
  // never run.
  delete record.itemPrototype;
  // Nulling each pointer after its delete makes a second call on the same record harmless, as
  // deleting null does nothing.
  record.itemPrototype = nullptr;
  delete record.subjectPrototype;
  record.subjectPrototype = nullptr;
  delete record.pixmap;
  record.pixmap = nullptr;
}

// ---- visibility texts -------------------------------------------------------

int OvQMapPrototypeMgr::toVisibility(const QString &text)
{
  for (int i = 0; i < VISIBILITY_COUNT; ++i)
  {
    // The loop index is returned as the visibility: "defaultoff" matches the third text and gives
    // 2, which is DEFAULT_OFF.
    if (text.compare(QLatin1String(VISIBILITY_TEXTS[i]), Qt::CaseInsensitive) == 0)
      return i;
  }
  OvLog::log(OvLog::Normal,
             "OvQMapPrototypeMgr::toVisibility(%s) unrecognized text, returning default",
             text.toLatin1().constData());
  return DEFAULT_ON;
}

QString OvQMapPrototypeMgr::toText(int visibility)
{
  // Guards the array index; -1 and 4 both end here.
  if (visibility < 0 || visibility >= VISIBILITY_COUNT)
    return QString("");
  return QLatin1String(VISIBILITY_TEXTS[visibility]);
}

// ---- life cycle -------------------------------------------------------------

void OvQMapPrototypeMgr::disconnectPrototypePrefs()
{
  // The preferences are collected under the lock, so that a registration on
  // another thread cannot pull a record away meanwhile, and cut off outside
  // it.
  std::vector<OvQMapItemUserPrefs *> prefsList;
  lock("OvQMapPrototypeMgr::disconnectPrototypePrefs()");
  for (auto &entry : myTypeRecords)
  {
    OvQMapCoordItem *item = entry.second.itemPrototype;
    OvQMapItemUserPrefs *prefs = (item != nullptr) ? item->userPrefs() : nullptr;
    // Types registered with a subject alone, or whose item has no preferences, add nothing to the
    // list.
    if (prefs != nullptr)
      prefsList.push_back(prefs);
  }
  unlock("OvQMapPrototypeMgr::disconnectPrototypePrefs()");
  // Null for signal, receiver and method matches every connection going out from the preferences;
  // connections that end at them are not touched. A preferences object listed twice is merely
  // disconnected twice.
  for (OvQMapItemUserPrefs *prefs : prefsList)
    QObject::disconnect(prefs, nullptr, nullptr, nullptr);
}

void OvQMapPrototypeMgr::destroy()
{
  // The order matters: Qt delivers posted events of equal priority in the order they were posted,
  // so the receivers are told and let go before the deferred deletion runs.
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_DISCONNECT_ALL));
  deleteLater();
}

void OvQMapPrototypeMgr::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  OvQEmitSignalEvent *emitEvent = OvQEmitSignalEvent::cast(event);
  if (emitEvent == nullptr)
  {
    // Events of other kinds go on to the base class, as does an emit event with an unknown id in
    // the default case below.
    QObject::customEvent(event);
    return;
  }
  switch (emitEvent->getSignalId())
  {
  case EMIT_REGISTERED_TYPE_CHANGE:
  {
    const QVariant *type = emitEvent->getSignalParam();
    const QVariant *isRegistered = emitEvent->getSignalParam2();
    // The signal needs both values, so an event that lacks either is dropped silently.
    if (type != nullptr && isRegistered != nullptr)
      emit registeredTypeChange(type->toString(), isRegistered->toBool());
    break;
  }
  case EMIT_DISCONNECT_ALL:
    // The mutex is recursive, so a receiver called directly by the emit may query the registry on
    // this thread without blocking itself.
    lock("OvQMapPrototypeMgr::customEvent()");
    // Qt emits destroyed() only from the destructor; receivers are told now,
    // while the registry can still be asked, and then let go.
    emit destroyed(this);
    // Without this the receivers would hear destroyed() a second time, from the QObject
    // destructor.
    disconnect();
    unlock("OvQMapPrototypeMgr::customEvent()");
    break;
  default:
    QObject::customEvent(event);
    break;
  }
}

void OvQMapPrototypeMgr::postRegisteredTypeChange(const QString &type, bool isRegistered)
{
  // postEvent() may be called from any thread and returns without running receivers, so this can
  // be called with the lock held.
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_REGISTERED_TYPE_CHANGE,
                                                           new QVariant(type),
                                                           new QVariant(isRegistered)));
}

// ---- registration -------------------------------------------------------------

bool OvQMapPrototypeMgr::registerType(const QString &type, OvQMapCoordItem *item,
                                      OvQCoordDataSubject *subject,
                                      const QString &display, const QString &parentType,
                                      const QString &description, int visibility,
                                      bool isMapDataItem, bool isActive)
{
  // Either prototype may be missing, but not both. An item alone can still paint a legend; a
  // subject alone can still supply task list ids.
  if (!OVQ_ASSERT((item != NULL) || (subject != NULL)))
  {
    OvLog::log(OvLog::Normal,
               "OvQMapPrototypeMgr::registerType(%s) registration must have non-null values",
               type.toLatin1().constData());
    return false;
  }
  if (subject != nullptr)
    subject->setType(type);
  if (item != nullptr)
  {
    // A visibility outside the four values leaves the item as it was, though the number is stored
    // unchanged.
    if (visibility == ALWAYS_ON || visibility == DEFAULT_ON)
      item->setVisible(true);
    else if (visibility == DEFAULT_OFF || visibility == ALWAYS_OFF)
      item->setVisible(false);
  }

  TypeRecord record;
  record.itemPrototype = item;
  record.subjectPrototype = subject;
  // The fallback is applied once, here, so toDisplay() can return the stored text without looking
  // at the type name.
  record.display = toStd(display.isEmpty() ? type : display);
  record.parentType = toStd(parentType);
  record.description = toStd(description);
  record.visibility = visibility;
  record.isMapDataItem = isMapDataItem;
  record.isActive = isActive;

  const std::string key = toStd(type);
  // Holds the old pointers past the overwrite below, so that the old objects can be deleted after
  // the lock is released.
  TypeRecord replaced;
  bool isReplacing = false;

  lock("OvQMapPrototypeMgr::registerType()");
  auto found = myTypeRecords.find(key);
  if (found != myTypeRecords.end())
  {
    replaced = found->second;
    isReplacing = true;
    // The type's place in the lists follows its new record: it leaves the
    // list of the other activity and the group of a parent it left.
    if (replaced.isActive && (!isActive || replaced.parentType != record.parentType))
      removeSubType(replaced.parentType, type);
    // Only a change of activity takes the type out of its list. Registering an active type again
    // as active keeps its position, because the contains() test below then adds nothing.
    if (replaced.isActive != isActive)
      (replaced.isActive ? myRegisteredTypes : myInactiveTypes).removeAll(type);
    // The new record has no pixmap, so the legend picture is painted anew on the next request,
    // even if the item prototype is the same.
    found->second = record;
  }
  else
  {
    myTypeRecords[key] = record;
  }

  if (isActive)
  {
    if (!myRegisteredTypes.contains(type))
      myRegisteredTypes.append(type);
    if (!parentType.isEmpty())
    {
      // The index operator creates the group when the parent's first active type arrives; the
      // parent itself need not have been registered.
      QStringList &subList = mySubTypes[record.parentType];
      if (!subList.contains(type))
        subList.append(type);
      // Posted for active types with a parent, on a repeated registration too. An active type
      // without a parent and an inactive type are stored without an announcement.
      postRegisteredTypeChange(type, true);
    }
  }
  else if (!myInactiveTypes.contains(type))
  {
    myInactiveTypes.append(type);
  }
  unlock("OvQMapPrototypeMgr::registerType()");

  if (isReplacing)
  {
    // A prototype given again with the new record stays.
    if (replaced.itemPrototype == item)
      replaced.itemPrototype = nullptr;
    // Without these two tests, registering a type again with the same object would delete the
    // prototype that the new record now points to.
    if (replaced.subjectPrototype == subject)
      replaced.subjectPrototype = nullptr;
    // Also frees the old pixmap, which is never carried over to the new record.
    deleteRecord(replaced);
  }
  return true;
}

void OvQMapPrototypeMgr::removeSubType(const std::string &parentType, const QString &type)
{
  // An empty name means that the type has no parent and so belongs to no group.
  if (parentType.empty())
    return;
  auto found = mySubTypes.find(parentType);
  if (found == mySubTypes.end())
    return;
  found->second.removeAll(type);
  // Dropping the empty list means that a group found in the map has at least one type. The
  // iterator is invalid after the erase and must not be used again.
  if (found->second.isEmpty())
    mySubTypes.erase(found);
}

bool OvQMapPrototypeMgr::unregisterType(const QString &type)
{
  const std::string key = toStd(type);
  lock("OvQMapPrototypeMgr::unregisterType()");
  auto found = myTypeRecords.find(key);
  if (found == myTypeRecords.end())
  {
    OvLog::log(OvLog::Normal, "OvQMapPrototypeMgr::unregisterType(%s) not registered",
               key.c_str());
    unlock("OvQMapPrototypeMgr::unregisterType()");
    return false;
  }
  // Copied before the erase, which destroys the stored record; the copy keeps the pointers for
  // deleteRecord().
  TypeRecord record = found->second;
  removeSubType(record.parentType, type);
  myTypeRecords.erase(found);
  myRegisteredTypes.removeAll(type);
  myInactiveTypes.removeAll(type);
  // Unlike a registration, this is announced for inactive types and types without a parent as
  // well. The record has already left the map when the event is posted.
  postRegisteredTypeChange(type, false);
  unlock("OvQMapPrototypeMgr::unregisterType()");

  // Deleted outside the lock: whoever hears of the prototypes' end may ask
  // the registry from another thread.
  deleteRecord(record);
  return true;
}

QStringList OvQMapPrototypeMgr::registeredTypes()
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  // The list is returned by value, so a caller can walk it without the lock while other threads
  // register types.
  return myRegisteredTypes;
}

QStringList OvQMapPrototypeMgr::inactiveTypes()
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myInactiveTypes;
}

// ---- the fields of a type -------------------------------------------------------

const OvQMapPrototypeMgr::TypeRecord *OvQMapPrototypeMgr::findRecord(const QString &type) const
{
  auto found = myTypeRecords.find(toStd(type));
  // The pointer leads into the map: it survives insertions of other types but not the erasing of
  // this one, so callers must finish with it before they unlock.
  return (found != myTypeRecords.end()) ? &found->second : nullptr;
}

OvQMapCoordItem *OvQMapPrototypeMgr::itemPrototype(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  const TypeRecord *record = findRecord(type);
  // The lock covers the lookup, not the use of the result: the pointer is valid until the type is
  // registered anew with another item or unregistered.
  return (record != nullptr) ? record->itemPrototype : nullptr;
}

OvQCoordDataSubject *OvQMapPrototypeMgr::subjectPrototype(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  const TypeRecord *record = findRecord(type);
  return (record != nullptr) ? record->subjectPrototype : nullptr;
}

QString OvQMapPrototypeMgr::toDisplay(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  const TypeRecord *record = findRecord(type);
  return (record != nullptr) ? fromStd(record->display) : QString();
}

QString OvQMapPrototypeMgr::description(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  const TypeRecord *record = findRecord(type);
  return (record != nullptr) ? fromStd(record->description) : QString();
}

int OvQMapPrototypeMgr::visibility(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  const TypeRecord *record = findRecord(type);
  return (record != nullptr) ? record->visibility : int(DEFAULT_ON);
}

bool OvQMapPrototypeMgr::isMapDataItem(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  const TypeRecord *record = findRecord(type);
  return (record != nullptr) && record->isMapDataItem;
}

bool OvQMapPrototypeMgr::isActive(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  const TypeRecord *record = findRecord(type);
  return (record != nullptr) && record->isActive;
}

// ---- legend pixmaps -------------------------------------------------------------

QPixmap OvQMapPrototypeMgr::pixmap(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  auto found = myTypeRecords.find(toStd(type));
  if (found == myTypeRecords.end())
    return QPixmap();
  TypeRecord &record = found->second;
  // A failed creation leaves the pointer null, so the next request tries again. The lock stays
  // held across the painting, which keeps the record reference valid.
  if (record.pixmap == nullptr)
    record.pixmap = createPixmap(type);
  return (record.pixmap != nullptr) ? *record.pixmap : QPixmap();
}

QPixmap OvQMapPrototypeMgr::checkedPixmap(const QPixmap &pixmap)
{
  QPixmap checked = pixmap;
  // A painter cannot be opened on a null pixmap, so a null one comes back unchanged.
  if (checked.isNull())
    return checked;
  // Pixmaps share their data until one is written to; painting detaches the copy, so the caller's
  // pixmap stays without the check.
  QPainter painter(&checked);
  painter.drawImage(0, 0, sharedCheckImage());
  painter.end();
  return checked;
}

// The caller owns the result. pixmap() calls this with the lock held and stores the result in the
// record; any other caller must hold the lock and delete the pixmap itself.
QPixmap *OvQMapPrototypeMgr::createPixmap(const QString &type)
{
  OvQMapCoordItem *item = nullptr;
  {
    auto found = myTypeRecords.find(toStd(type));
    if (found != myTypeRecords.end())
      item = found->second.itemPrototype;
  }
  if (!OVQ_ASSERT(item != NULL))
    return nullptr;

  QPixmap *pixmap = new QPixmap(PIXMAP_SIZE, PIXMAP_SIZE);
  pixmap->fill(Qt::white);
  // The mask has to be set before the painter opens, as Qt does not allow changing it while the
  // pixmap is being painted on.
  pixmap->setMask(createMask());

  QPainter painter(pixmap);
  // The world's y axis points up: the world point (10, -10) is the centre.
  painter.setWorldTransform(QTransform(1, 0, 0, -1, 0, 0));
  OvQ::DoublePoint center;
  center.x = SHAPE_CENTER_X;
  center.y = SHAPE_CENTER_Y;
  // The flipped y axis maps the world point (10, -10) to the pixel (10, 10).
  item->drawShape(center, SHAPE_SIZE, SHAPE_SIZE, &painter, 1);
  painter.end();
  return pixmap;
}

QBitmap OvQMapPrototypeMgr::createMask()
{
  // Each call builds its own bitmap from the shared image, so changing the result does not affect
  // later masks.
  return QBitmap::fromImage(sharedMaskImage());
}

// ---- parent types -----------------------------------------------------------------

QStringList OvQMapPrototypeMgr::subTypes(const QString &parentType)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  auto found = mySubTypes.find(toStd(parentType));
  return (found != mySubTypes.end()) ? found->second : QStringList();
}

QString OvQMapPrototypeMgr::parentType(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  const TypeRecord *record = findRecord(type);
  // Both cases give a null text, so a caller cannot tell an unknown type from one without a
  // parent.
  if (record == nullptr || record->parentType.empty())
    return QString();
  return fromStd(record->parentType);
}

bool OvQMapPrototypeMgr::hasSiblings(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  const TypeRecord *record = findRecord(type);
  if (record == nullptr || record->parentType.empty())
    return false;
  auto found = mySubTypes.find(record->parentType);
  const QStringList subList = (found != mySubTypes.end()) ? found->second : QStringList();
  OVQ_ASSERT(subList.contains(type));
  // The group counts the type itself: one entry gives false, two give true.
  return subList.size() > 1;
}

QStringList OvQMapPrototypeMgr::siblings(const QString &type)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  const TypeRecord *record = findRecord(type);
  if (record == nullptr || record->parentType.empty())
    return QStringList();
  auto found = mySubTypes.find(record->parentType);
  const QStringList subList = (found != mySubTypes.end()) ? found->second : QStringList();
  // With A alone in the group the result is empty; with A and B, asking for A gives both.
  if (subList.size() == 1 && subList.first() == type)
    return QStringList();
  return subList;
}

bool OvQMapPrototypeMgr::registerParentType(const QString &parentType, const QString &display,
                                            const QString &pluralDisplay)
{
  if (parentType.isEmpty())
    return false;
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  // Finds or creates the entry. These texts are kept apart from the groups, so they may be set
  // before or after types name this parent, and unregistering types does not remove them.
  ParentRecord &record = myParentTypes[toStd(parentType)];
  record.display = toStd(display);
  record.pluralDisplay = toStd(pluralDisplay);
  return true;
}

QString OvQMapPrototypeMgr::parentDisplay(const QString &parentType)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  auto found = myParentTypes.find(toStd(parentType));
  return (found != myParentTypes.end()) ? fromStd(found->second.display) : QString();
}

QString OvQMapPrototypeMgr::parentPluralDisplay(const QString &parentType)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  auto found = myParentTypes.find(toStd(parentType));
  return (found != myParentTypes.end()) ? fromStd(found->second.pluralDisplay) : QString();
}

// ---- task lists and feedback types ----------------------------------------------------

QStringList OvQMapPrototypeMgr::registeredTaskListIds()
{
  QStringList ids;
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  // The map is ordered by type name, so the ids follow that order and not the order of
  // registration.
  for (auto &entry : myTypeRecords)
  {
    OvQCoordDataSubject *subject = entry.second.subjectPrototype;
    if (subject == nullptr)
      continue;
    const int count = subject->taskListCount();
    for (int i = 0; i < count; ++i)
    {
      const QString id = subject->taskListId(i);
      // If one type gives "a" and "b" and the next "b" and "c", the result is "a", "b", "c"; empty
      // ids are left out.
      if (!id.isEmpty() && !ids.contains(id))
        ids.append(id);
    }
  }
  return ids;
}

void OvQMapPrototypeMgr::registerFeedbackType(const QString &name)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  myFeedbackTypes.append(name);
}

QStringList OvQMapPrototypeMgr::registeredFeedbackTypes()
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myFeedbackTypes;
}

// ---- the lock -----------------------------------------------------------------------------

void OvQMapPrototypeMgr::lock(const char *name)
{
  Q_UNUSED(name);
  // Each lock() needs a matching unlock() on the same thread; after two nested locks the mutex is
  // free again only after the second unlock.
  myMutex.lock();
}

void OvQMapPrototypeMgr::unlock(const char *name)
{
  Q_UNUSED(name);
  myMutex.unlock();
}
