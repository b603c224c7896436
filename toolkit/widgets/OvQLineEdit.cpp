/*
 * Keeps a line edit as wide as a given number of characters and decides which context menu it
 * shows. The constructors store the count, and updateWidth() turns it into a fixed width; font
 * changes lead back to it, so the width follows the font. For the menu, one set by the caller
 * comes first, then the disabled flag, then Qt's standard menu. The caller's menu is held by a
 * QPointer, so once destroyed it counts as not set.
 */
#include "OvQLineEdit.h"

#include "OvQPopupMenu.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

OvQLineEdit::OvQLineEdit(QWidget *parent, const char *name, int numChars)
  : QLineEdit(parent), myNumChars(numChars), myIsPopupMenuDisabled(false)
{
  setObjectName(QString::fromLatin1(name));
  updateWidth();
}

OvQLineEdit::OvQLineEdit(const QString &text, QWidget *parent, const char *name, int numChars)
  : QLineEdit(text, parent), myNumChars(numChars), myIsPopupMenuDisabled(false)
{
  setObjectName(QString::fromLatin1(name));
  updateWidth();
}

void OvQLineEdit::disablePopupMenu()
{
  myIsPopupMenuDisabled = true;
  myPopupMenu = nullptr;
}

void OvQLineEdit::setPopupMenu(OvQPopupMenu *menu) { myPopupMenu = menu; }

void OvQLineEdit::setFont(const QFont &font)
{
  QLineEdit::setFont(font);
  updateWidth();
}

void OvQLineEdit::setLineWidth(int width)
{
  Q_UNUSED(width);
  updateWidth();
}

void OvQLineEdit::setMidLineWidth(int width)
{
  Q_UNUSED(width);
  updateWidth();
}

void OvQLineEdit::setMargin(int margin)
{
  setTextMargins(margin, margin, margin, margin);
  updateWidth();
}

void OvQLineEdit::changeEvent(QEvent *event)
{
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange)
    updateWidth();
}

void OvQLineEdit::updateWidth()
{
  // A count of 0 or less leaves the width free. Otherwise minimum and maximum get the same value,
  // which fixes the width: 10 characters, a wider sample of 8 pixels and a frame of 2 give 8 *
  // 10.5 + 2 * 2 = 88.
  if (myNumChars <= 0)
    return;
  const QFontMetrics metrics(font());
  const int charWidth = std::max(metrics.horizontalAdvance(tr("A")),
                                 metrics.horizontalAdvance(tr("0")));
  QStyleOptionFrame option;
  initStyleOption(&option);
  const int frameWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
  const int width = static_cast<int>(charWidth * (myNumChars + 0.5) + 2 * frameWidth);
  setMinimumWidth(width);
  setMaximumWidth(width);
}

QMenu *OvQLineEdit::createPopupMenu()
{
  if (myPopupMenu != nullptr)
  {
    myPopupMenu->setAssociatedObject(this);
    return myPopupMenu;
  }
  if (myIsPopupMenuDisabled)
    return nullptr;
  return createStandardContextMenu();
}

void OvQLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
  if (myPopupMenu == nullptr)
  {
    QMenu *menu = createPopupMenu();
    if (menu == nullptr)
      return;
    // The standard menu belongs to the caller and must be deleted here. It may already be
    // destroyed while exec() runs; the guard is then null, and deleting null does nothing.
    QPointer<QMenu> guardedMenu(menu);
    menu->exec(event->globalPos());
    delete guardedMenu.data();
    return;
  }
  // Neither the menu nor this line edit is touched once the menu has run:
  // either may be gone by then.
  OvQPopupMenu *menu = myPopupMenu;
  menu->setAssociatedObject(this);
  const QPoint position = event->reason() == QContextMenuEvent::Mouse
                              ? event->globalPos()
                              : mapToGlobal(QPoint(event->pos().x(), 0)) +
                                    QPoint(width() / 2, height() / 2);
  menu->exec(position);
}
