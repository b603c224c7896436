/*
 * Keeps pictures by name in one process-wide table behind a mutex and hands them to rich text
 * through a provider that looks them up again at each request.
 */
#include "OvQHelpImages.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace
{
struct Registry
{
  QMutex mutex;
  QHash<QString, QImage> images;
  bool isProviderInstalled = false;
};

Registry &registry()
{
  static Registry theRegistry;
  return theRegistry;
}
} // namespace

bool OvQHelpImages::registerImage(const QString &name, const QString &folder)
{
  // Read before the lock is taken, so lookups in other threads do not wait for the disk.
  const QImage picture(folder + name);
  if (picture.isNull())
  {
    qDebug("OvQHelpImages::registerImage() cannot read %s%s", qPrintable(folder), qPrintable(name));
    return false;
  }
  Registry &images = registry();
  QMutexLocker locker(&images.mutex);
  images.images.insert(name, picture);
  if (!images.isProviderInstalled)
  {
    images.isProviderInstalled = true;
    // The lookup locks the same non-recursive mutex, so it must not run while registerImage()
    // holds it.
    QTextDocument::setDefaultResourceProvider([](const QUrl &url) -> QVariant {
      const QImage found = OvQHelpImages::image(url.toString());
      return found.isNull() ? QVariant() : QVariant(found);
    });
  }
  return true;
}

QImage OvQHelpImages::image(const QString &name)
{
  Registry &images = registry();
  QMutexLocker locker(&images.mutex);
  return images.images.value(name);
}
