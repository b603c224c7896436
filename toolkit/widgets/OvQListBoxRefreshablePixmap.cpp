/*
 * Adds to a pixmap item the two names needed to load its pixmap again; nothing is loaded here.
 */
#include "OvQListBoxRefreshablePixmap.h"

OvQListBoxRefreshablePixmap::OvQListBoxRefreshablePixmap(const QPixmap &pixmap,
                                                         const QString &fileName,
                                                         const QString &relPathName)
  : OvQListBoxPixmap(pixmap), myFileName(fileName), myRelPathName(relPathName)
{
}

OvQListBoxRefreshablePixmap::OvQListBoxRefreshablePixmap(const QPixmap &pixmap,
                                                         const QString &fileName,
                                                         const QString &relPathName,
                                                         const QString &text)
  : OvQListBoxPixmap(pixmap, text), myFileName(fileName), myRelPathName(relPathName)
{
}

// Both getters return copies, which stay valid after the item is deleted; OvQListBox needs that,
// since it deletes the old item before building its replacement.
QString OvQListBoxRefreshablePixmap::getFileName() const { return myFileName; }

QString OvQListBoxRefreshablePixmap::getRelPathName() const { return myRelPathName; }
