/*
 * Converts names to settings keys and back, through one shared instance that getIt() reads from an
 * atomic pointer, taking the mutex only while none exists.
 */
#include "OvQMapKeys.h"

#include "OvQAssert.h"
#include "OvQUserPrefs.h"
#include "OvLog.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

std::atomic<OvQMapKeys *> OvQMapKeys::ourIt{nullptr};

OvQMapKeys *OvQMapKeys::getIt()
{
  OvQMapKeys *keys = ourIt.load();
  if (keys != nullptr)
    return keys;
  static QMutex creationMutex;
  QMutexLocker<QMutex> locker(&creationMutex);
  // Looked up again under the lock, since another thread may have stored an instance while this
  // one waited.
  keys = ourIt.load();
  if (keys == nullptr)
  {
    keys = new OvQMapKeys();
    if (!OVQ_ASSERT(keys != NULL))
      return nullptr;
    ourIt.store(keys);
    qAddPostRoutine(&OvQMapKeys::deleteIt);
  }
  return keys;
}

void OvQMapKeys::deleteIt()
{
  // The pointer is cleared before the delete, so a later getIt() finds null and not a deleted
  // object.
  delete ourIt.exchange(nullptr);
}

OvQMapKeys::OvQMapKeys() = default;

OvQMapKeys::~OvQMapKeys()
{
  OvLog::log(OvLog::Normal, "OvQMapKeys::~OvQMapKeys()");
}

QString OvQMapKeys::toKey(const QString &name) const
{
  return QLatin1Char('/') + OvQUserPrefs::escapeName(name);
}

QString OvQMapKeys::fromKey(const QString &key) const
{
  return OvQUserPrefs::unescapeName(key.mid(1));
}
