/*
 * Shows pixmaps fetched from OvQEnv by file name and folder, and keeps the last such pair so that
 * refreshPixmaps() can fetch the image again.
 */
#include "OvQLabel.h"

#include "OvQEnv.h"

OvQLabel::OvQLabel(QWidget *parent, const char *name, Qt::WindowFlags flags)
  : QLabel(parent, flags), myIsRefreshConnected(false)
{
  // A null name is fine here: fromLatin1() turns it into a null string.
  setObjectName(QString::fromLatin1(name));
}

OvQLabel::OvQLabel(const QString &text, QWidget *parent, const char *name,
                   Qt::WindowFlags flags)
  : QLabel(text, parent, flags), myIsRefreshConnected(false)
{
  setObjectName(QString::fromLatin1(name));
}

OvQLabel::OvQLabel(QWidget *buddy, const QString &text, QWidget *parent, const char *name,
                   Qt::WindowFlags flags)
  : QLabel(text, parent, flags), myIsRefreshConnected(false)
{
  setObjectName(QString::fromLatin1(name));
  setBuddy(buddy);
}

void OvQLabel::setPixmap(const QPixmap &pixmap)
{
  QLabel::setPixmap(pixmap);
}

void OvQLabel::setPixmap(const QString &fileName, const QString &relPathName)
{
  myFileName = fileName;
  myRelPathName = relPathName;
  QObject *receiver = nullptr;
  QString slot;
  // Only the first call hands over a receiver and slot; later ones pass null and an empty string,
  // so the refresh is not connected again.
  if (!myIsRefreshConnected)
  {
    receiver = this;
    slot = QString::fromLatin1(SLOT(refreshPixmaps()));
    myIsRefreshConnected = true;
  }
  QLabel::setPixmap(OvQEnv::getIt()->getPixmap(myFileName, myRelPathName, receiver, slot));
}

void OvQLabel::refreshPixmaps()
{
  // No pixmap was ever named, so what the label shows now stays.
  if (myFileName.isEmpty())
    return;
  QLabel::setPixmap(OvQEnv::getIt()->getPixmap(myFileName, myRelPathName));
}
