/*
 * Turns a list widget into the content of a popup menu. Mouse moves set the current item, and a
 * click or activation reaches handleSelected(), which closes the parent menu before reporting the
 * text. That needs a QMenu as direct parent; with another parent, choosing reports nothing.
 */
#include "OvQMenuListBox.h"

#include "OvQAssert.h"
#include "OvQListBoxItemDelegate.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace {

const int SIZED_ITEM_COUNT = 25;

} // namespace

OvQMenuListBox::OvQMenuListBox(QWidget *parent, const char *name, Qt::WindowFlags flags)
  : QListWidget(parent), mySizeHintWidth(-1), mySizeHintHeight(-1)
{
  setObjectName(QString::fromLatin1(name));
  if (flags != Qt::WindowFlags())
    setWindowFlags(flags);
  setItemDelegate(new OvQListBoxItemDelegate(this));
  setMouseTracking(true);
  // One choice can raise both signals. The first call closes the popup, so the second finds the
  // list invisible and returns without a second report.
  connect(this, &QListWidget::itemActivated, this, &OvQMenuListBox::handleSelected);
  connect(this, &QListWidget::itemClicked, this, &OvQMenuListBox::handleSelected);
  // Filtering its own events lets the list see the Left key before its normal key handling does.
  installEventFilter(this);
}

int OvQMenuListBox::calculateSize()
{
  if (count() == 0)
    return 0;
  int widest = 0;
  int height = 0;
  for (int index = 0; index < count(); ++index)
  {
    QListWidgetItem *curItem = item(index);
    if (!OVQ_ASSERT(curItem != NULL))
      continue;
    const QSize size = sizeHintForIndex(indexFromItem(curItem));
    widest = std::max(widest, size.width());
    // Width covers every item, height only the first ones: 40 items of 20 pixels give 500, not
    // 800, and scrolling reaches the rest.
    if (index < SIZED_ITEM_COUNT)
      height += size.height();
  }
  mySizeHintWidth = widest + 30;
  mySizeHintHeight = height;
  return height;
}

QSize OvQMenuListBox::sizeHint() const
{
  // Both values start at -1, so the standard hint applies until calculateSize() has measured a
  // filled list.
  if (mySizeHintWidth >= 0 && mySizeHintHeight >= 0)
    return QSize(mySizeHintWidth, mySizeHintHeight);
  return QListWidget::sizeHint();
}

void OvQMenuListBox::handleSelected(QListWidgetItem *item)
{
  if (!OVQ_ASSERT(item != NULL))
    return;
  auto *popup = qobject_cast<QMenu *>(parent());
  if (!isVisible() || popup == nullptr)
    return;
  // Copied first: closing the popup may let its owner change the list.
  const QString text = item->text();
  popup->close();
  emit itemActivated(text);
}

bool OvQMenuListBox::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == this && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Left)
  {
    if (isHidden())
      return true;
    if (auto *popup = qobject_cast<QMenu *>(parent()))
      popup->hide();
    return true;
  }
  return QListWidget::eventFilter(watched, event);
}

void OvQMenuListBox::mouseMoveEvent(QMouseEvent *event)
{
  // Over empty space the current item stays as it is.
  if (QListWidgetItem *under = itemAt(event->position().toPoint()))
    setCurrentItem(under);
  QListWidget::mouseMoveEvent(event);
}

void OvQMenuListBox::enterEvent(QEnterEvent *event)
{
  QListWidget::enterEvent(event);
  // With the focus, the list receives the keys, among them Left.
  setFocus();
}

void OvQMenuListBox::leaveEvent(QEvent *event) { QListWidget::leaveEvent(event); }

void OvQMenuListBox::showEvent(QShowEvent *event) { QListWidget::showEvent(event); }
