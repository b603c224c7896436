/*
 * Keeps two names and a flag for a pixmap to be loaded later. The flag alone tells whether one was
 * named, so even empty names count once the two-argument constructor or setPixmap() has run; no
 * function here sets it back.
 */
#include "OvQRefreshablePixmapInfo.h"

OvQRefreshablePixmapInfo::OvQRefreshablePixmapInfo() : myHasPixmap(false) {}

OvQRefreshablePixmapInfo::OvQRefreshablePixmapInfo(const QString &fileName,
                                                   const QString &relPathName)
  : myHasPixmap(true), myFileName(fileName), myRelPathName(relPathName)
{
}

OvQRefreshablePixmapInfo::~OvQRefreshablePixmapInfo() = default;

void OvQRefreshablePixmapInfo::setPixmap(const QString &fileName, const QString &relPathName)
{
  myFileName = fileName;
  myRelPathName = relPathName;
  myHasPixmap = true;
}

bool OvQRefreshablePixmapInfo::hasPixmap() const { return myHasPixmap; }

QString OvQRefreshablePixmapInfo::getFileName() const { return myFileName; }

QString OvQRefreshablePixmapInfo::getRelPathName() const { return myRelPathName; }
