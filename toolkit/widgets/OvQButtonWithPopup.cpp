/*
 * A tool button that filters its own events, so the Down key reaches eventFilter() before the
 * button's normal key handling.
 */
#include "OvQButtonWithPopup.h"

#include <QKeyEvent>
#include <QMenu>

OvQButtonWithPopup::OvQButtonWithPopup(QWidget *parent, const char *name)
  : OvQToolButton(parent, name), myPopupOpenedByKey(false)
{
  installEventFilter(this);
}

void OvQButtonWithPopup::setPopupOpenedByKey(bool isOpenedByKey)
{
  myPopupOpenedByKey = isOpenedByKey;
}

bool OvQButtonWithPopup::eventFilter(QObject *watched, QEvent *event)
{
  if (event->type() == QEvent::KeyPress && !myPopupOpenedByKey &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down)
  {
    // Set before the popup runs, so that an owner clearing the flag while the popup is open is not
    // overruled afterwards.
    myPopupOpenedByKey = true;
    // Runs the popup until it closes.
    showMenu();
    if (menu() != nullptr)
      menu()->setFocus();
    return true;
  }
  return OvQToolButton::eventFilter(watched, event);
}

void OvQButtonWithPopup::handlePopupActivated(int id)
{
  Q_UNUSED(id);
  animateClick();
}
