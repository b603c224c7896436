/*
 * Lets a layout squeeze a scroll area to nothing and tells listeners when its own size has got
 * that small.
 */
#include "OvQScrollView.h"

#include <QResizeEvent>

OvQScrollView::OvQScrollView(QWidget *parent, const char *name, Qt::WindowFlags flags, bool isCollapsible)
  : QScrollArea(parent), myIsCollapsible(isCollapsible)
{
  setObjectName(QString::fromLatin1(name));
  if (flags != Qt::WindowFlags())
    setWindowFlags(flags);
}

OvQScrollView::~OvQScrollView() = default;

QSize OvQScrollView::minimumSizeHint() const
{
  if (myIsCollapsible)
    return QSize(0, 0);
  return QScrollArea::minimumSizeHint();
}

bool OvQScrollView::event(QEvent *event)
{
  // The view's own resize; resizeEvent() also receives the viewport's.
  if (event != nullptr && event->type() == QEvent::Resize) {
    QSize size = static_cast<QResizeEvent *>(event)->size();
    // One small side is enough: 1 by 300 counts as collapsed, 2 by 2 does not. The check does not
    // ask myIsCollapsible.
    if (size.width() < 2 || size.height() < 2) {
      qDebug("OvQScrollView::resizeEvent() collapsed");
      emit collapsed();
    }
  }
  return QScrollArea::event(event);
}
