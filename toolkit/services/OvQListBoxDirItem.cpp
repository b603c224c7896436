/*
 * Draws one row of a directory chain. The level picks the picture and the left shift, and the path
 * gives the text; width() and paint() apply the same shift, so they have to change together.
 */
#include "OvQListBoxDirItem.h"

#include "OvQEnv.h"
#include "OvQFileData.h"

#include <QIcon>
#include <QListWidget>
#include <QRect>

namespace {

QPixmap dirItemPixmap(int level)
{
  return OvQEnv::getIt()->getPixmap(level == 0 ? QString("drive.png") : QString("folder.png"),
                                    QString("file/"));
}

} // namespace

OvQListBoxDirItem::OvQListBoxDirItem(QListWidget *listBox, const QString &path, int level)
  : OvQListBoxPixmap(listBox, dirItemPixmap(level), pathText(path)), myPath(path), myLevel(level)
{
  // The closed combo box shows the current item through its roles.
  setIcon(QIcon(pixmap()));
}

OvQListBoxDirItem::~OvQListBoxDirItem() = default;

QString OvQListBoxDirItem::pathText(const QString &path)
{
  // A path without a last component is shown whole, so the row is not left blank.
  QString text = OvQFileData::getFileName(OvQFileData::removeTrailingSeparator(path));
  if (text.isEmpty())
    text = path;
  if (text.isEmpty())
    text = QString("/");
  return text;
}

int OvQListBoxDirItem::width(const QListWidget *listBox) const
{
  return OvQListBoxPixmap::width(listBox) + INDENT * myLevel;
}

void OvQListBoxDirItem::paint(QPainter *painter, const QRect &rect, const QListWidget *listBox) const
{
  // At level 2 the left edge moves 24 pixels and the right edge stays.
  OvQListBoxPixmap::paint(painter, rect.adjusted(INDENT * myLevel, 0, 0, 0), listBox);
}
