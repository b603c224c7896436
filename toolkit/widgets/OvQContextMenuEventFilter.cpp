/*
 * Turns the release of one mouse button into a popup menu. eventFilter() passes on events of other
 * objects, types and buttons, then runs the menu in its own event loop, during which
 * getCurrentObject() names the object that was clicked.
 */
#include "OvQContextMenuEventFilter.h"

#include "OvQAssert.h"

#include <QMouseEvent>
#include <QWidget>

OvQContextMenuEventFilter::OvQContextMenuEventFilter(QMenu *menu, QObject *watched, QObject *parent)
  : OvQContextMenuEventFilter(false, QPoint(0, 0), Qt::RightButton, menu, watched, parent)
{
}

OvQContextMenuEventFilter::OvQContextMenuEventFilter(bool isPosFixed, const QPoint &fixedPos, int button,
                                                     QMenu *menu, QObject *watched, QObject *parent)
  : QObject(parent),
    myIsPosFixed(isPosFixed),
    myFixedPos(fixedPos),
    myButton(button),
    myMenu(menu),
    myWatched(watched),
    myIsDebug(false),
    myCurrentObject(nullptr)
{
}

OvQContextMenuEventFilter::~OvQContextMenuEventFilter() = default;

void OvQContextMenuEventFilter::setDebug(bool isDebug)
{
  myIsDebug = isDebug;
}

QObject *OvQContextMenuEventFilter::getCurrentObject()
{
  return myCurrentObject;
}

bool OvQContextMenuEventFilter::eventFilter(QObject *object, QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return false;
  if (myWatched != nullptr && object != myWatched)
    return false;
  if (myIsDebug && event->type() != QEvent::Paint)
    qDebug("OvQContextMenuEventFilter::eventFilter %i", static_cast<int>(event->type()));
  if (event->type() != QEvent::MouseButtonRelease)
    return QObject::eventFilter(object, event);
  // Qt's left, right and middle buttons carry the Qt 3 numbers 1, 2 and 4.
  QMouseEvent *mouseEvent = static_cast<QMouseEvent *>(event);
  if (static_cast<int>(mouseEvent->button()) != myButton)
    return QObject::eventFilter(object, event);
  if (myMenu.isNull())
    return true;
  // Set before exec(), which blocks until the menu closes, so that slots run by the menu's actions
  // can ask for the object.
  myCurrentObject = object;
  QPoint pos;
  QWidget *watchedWidget = qobject_cast<QWidget *>(myWatched);
  // The fixed point is in the watched widget's coordinates. Without a watched widget there is
  // nothing to map it from, so the cursor position is used even when a fixed position was asked
  // for.
  if (myIsPosFixed && watchedWidget != nullptr)
    pos = watchedWidget->mapToGlobal(myFixedPos);
  else
    pos = mouseEvent->globalPosition().toPoint(); // where the cursor was released

  QPointer<QMenu> menu = myMenu;
  menu->exec(pos);
  myCurrentObject = nullptr;
  return true;
}
