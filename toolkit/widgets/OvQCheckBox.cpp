/*
 * A check box that remembers its picture by file name and folder, so that refreshPixmaps() can
 * load it again through the same named setPixmap() that first showed it.
 */
#include "OvQCheckBox.h"

#include "OvQEnv.h"
#include "OvQRefreshablePixmapInfo.h"

#include <QIcon>

OvQCheckBox::OvQCheckBox(QWidget *parent, const char *name) : QCheckBox(parent)
{
  setObjectName(QString::fromLatin1(name));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

OvQCheckBox::OvQCheckBox(const QString &text, QWidget *parent, const char *name)
  : QCheckBox(text, parent)
{
  setObjectName(QString::fromLatin1(name));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

OvQCheckBox::~OvQCheckBox() = default;

void OvQCheckBox::setPixmap(const QPixmap &pixmap)
{
  setIcon(QIcon(pixmap));
  // A null pixmap clears the picture but leaves the icon size as it was, rather than setting an
  // empty one.
  if (!pixmap.isNull())
    setIconSize(pixmap.size());
}

void OvQCheckBox::setPixmap(const QString &fileName, const QString &relPathName)
{
  QObject *receiver = nullptr;
  QString slot;
  // Only the first named pixmap passes a receiver and slot; later calls, including those from
  // refreshPixmaps(), pass null and an empty slot, so the box does not register again.
  if (myPixmapInfo == nullptr)
  {
    myPixmapInfo = std::make_unique<OvQRefreshablePixmapInfo>();
    receiver = this;
    slot = QString::fromLatin1(SLOT(refreshPixmaps()));
  }
  myPixmapInfo->setPixmap(fileName, relPathName);
  setPixmap(OvQEnv::getIt()->getPixmap(fileName, relPathName, receiver, slot));
}

void OvQCheckBox::refreshPixmaps()
{
  if (myPixmapInfo == nullptr || !myPixmapInfo->hasPixmap())
    return;
  // Copies: the call below stores into the info.
  const QString fileName = myPixmapInfo->getFileName();
  const QString relPathName = myPixmapInfo->getRelPathName();
  setPixmap(fileName, relPathName);
}
