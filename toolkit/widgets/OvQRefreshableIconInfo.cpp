#include "OvQRefreshableIconInfo.h"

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

bool OvQRefreshableIconInfo::getIconHasOnState() const { return myIconHasOnState; }

QString OvQRefreshableIconInfo::getIconFileName() const { return myIconFileName; }

QString OvQRefreshableIconInfo::getIconRelPathName() const { return myIconRelPathName; }
