/*
 * Remembers which icon files a widget was given, so that they can be loaded again, and loads them
 * through OvQEnv. The widget owns the record through a unique_ptr that it passes by reference;
 * rememberPixmap() or rememberIconSet(), whichever is called first, fills it. Both store the names
 * before loading, and both use the same record, so it can hold a pixmap and an icon set side by
 * side.
 */
#include "OvQRefreshableIconInfo.h"

#include "OvQEnv.h"

OvQRefreshableIconInfo::OvQRefreshableIconInfo()
  : myHasIconSet(false), myIconHasOnState(false)
{
}

OvQRefreshableIconInfo::OvQRefreshableIconInfo(const QString &iconFileName,
                                               const QString &iconRelPathName, bool isOnState)
  : myHasIconSet(true),
    myIconHasOnState(isOnState),
    myIconFileName(iconFileName),
    myIconRelPathName(iconRelPathName)
{
}

OvQRefreshableIconInfo::OvQRefreshableIconInfo(const QString &iconFileName,
                                               const QString &iconRelPathName, bool isOnState,
                                               const QString &pixmapFileName,
                                               const QString &pixmapRelPathName)
  : OvQRefreshablePixmapInfo(pixmapFileName, pixmapRelPathName),
    myHasIconSet(true),
    myIconHasOnState(isOnState),
    myIconFileName(iconFileName),
    myIconRelPathName(iconRelPathName)
{
}

OvQRefreshableIconInfo::~OvQRefreshableIconInfo() = default;

void OvQRefreshableIconInfo::setIconSet(const QString &fileName, const QString &relPathName,
                                        bool isOnState)
{
  myIconFileName = fileName;
  myIconRelPathName = relPathName;
  myIconHasOnState = isOnState;
  myHasIconSet = true;
}

bool OvQRefreshableIconInfo::hasIconSet() const { return myHasIconSet; }

// Also false when no icon set was ever given; hasIconSet() tells the two cases apart.
bool OvQRefreshableIconInfo::getIconHasOnState() const { return myIconHasOnState; }

QString OvQRefreshableIconInfo::getIconFileName() const { return myIconFileName; }

QString OvQRefreshableIconInfo::getIconRelPathName() const { return myIconRelPathName; }

namespace
{
// Makes info on first use; only then names widget's refreshPixmaps() slot.
void makeOnFirstUse(std::unique_ptr<OvQRefreshableIconInfo> &info, QObject *widget,
                    QObject **receiver, QString *slot)
{
  // An existing record means the widget has already been named to the environment, so receiver and
  // slot keep the caller's null values. After setPixmap() by name, a setIconSet() by name
  // therefore passes no receiver.
  if (info != nullptr)
    return;
  info = std::make_unique<OvQRefreshableIconInfo>();
  *receiver = widget;
  *slot = QString::fromLatin1(SLOT(refreshPixmaps()));
}
} // namespace

QPixmap OvQRefreshableIconInfo::rememberPixmap(std::unique_ptr<OvQRefreshableIconInfo> &info,
                                               QObject *widget, const QString &fileName,
                                               const QString &relPathName)
{
  QObject *receiver = nullptr;
  QString slot;
  makeOnFirstUse(info, widget, &receiver, &slot);
  // The record exists from here on, whether it was just made or not. A second call replaces the
  // pixmap names and leaves the icon set's alone.
  info->setPixmap(fileName, relPathName);
  return OvQEnv::getIt()->getPixmap(fileName, relPathName, receiver, slot);
}

QIcon OvQRefreshableIconInfo::rememberIconSet(std::unique_ptr<OvQRefreshableIconInfo> &info,
                                              QObject *widget, const QString &fileName,
                                              const QString &relPathName, bool hasOnState)
{
  QObject *receiver = nullptr;
  QString slot;
  makeOnFirstUse(info, widget, &receiver, &slot);
  info->setIconSet(fileName, relPathName, hasOnState);
  // The on-state flag goes both into the record and into this load, so a later reload can ask for
  // the same kind of icon set.
  return OvQEnv::getIt()->getIconSet(fileName, relPathName, hasOnState, receiver, slot);
}
