/*
 * Runs each event through the plain tool bar first and then adds the palette's own reaction. Key
 * events go to myKeyRepeats, whose signals are chained to the palette's keyPressed and
 * keyReleased; focus events become focusChanged; polishing or a mouse press steers the keyboard to
 * getFocusWidget().
 */
#include "OvQPaletteToolBar.h"

#include "OvQKeyRepeats.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>

OvQPaletteToolBar::OvQPaletteToolBar(const QString &settingsGroup, QMainWindow *mainWindow,
                                     const char *name)
  : OvQToolBar(settingsGroup, mainWindow, name),
    OvQSystemEventFunctorImpl(this),
    myKeyRepeats(new OvQKeyRepeats(this))
{
  QObject::connect(myKeyRepeats, &OvQKeyRepeats::keyPressed, this, &OvQPaletteToolBar::keyPressed);
  QObject::connect(myKeyRepeats, &OvQKeyRepeats::keyReleased, this, &OvQPaletteToolBar::keyReleased);
  setFocusPolicy(Qt::ClickFocus);
}

OvQPaletteToolBar::~OvQPaletteToolBar() = default;

bool OvQPaletteToolBar::isAutoRepeat()
{
  return myKeyRepeats->isAutoRepeat();
}

bool OvQPaletteToolBar::isKeyAutoRepeat()
{
  return isAutoRepeat();
}

int OvQPaletteToolBar::keyPressState()
{
  return myKeyRepeats->pressState();
}

void OvQPaletteToolBar::dock()
{
}

void OvQPaletteToolBar::polish()
{
  // Done on polishing rather than in the constructor because getFocusWidget() is pure virtual
  // here: the subclass that answers it does not exist yet while this class is being constructed.
  if (QWidget *focusWidget = getFocusWidget())
    setFocusProxy(focusWidget);
}

bool OvQPaletteToolBar::event(QEvent *event)
{
  const bool result = OvQToolBar::event(event);
  switch (event->type())
  {
  case QEvent::Polish:
    polish();
    break;
  case QEvent::MouseButtonPress:
    // Also a press on the handle of the palette, which the tool bar keeps
    // for dragging.
    if (QWidget *focusWidget = getFocusWidget())
      focusWidget->setFocus(Qt::MouseFocusReason);
    break;
  default:
    break;
  }
  // The base class's answer is returned unchanged, so the extra focus handling does not alter
  // whether the event counts as handled.
  return result;
}

void OvQPaletteToolBar::keyPressEvent(QKeyEvent *event)
{
  OvQToolBar::keyPressEvent(event);
  myKeyRepeats->press(event);
}

void OvQPaletteToolBar::keyReleaseEvent(QKeyEvent *event)
{
  OvQToolBar::keyReleaseEvent(event);
  myKeyRepeats->release(event);
}

void OvQPaletteToolBar::focusInEvent(QFocusEvent *event)
{
  OvQToolBar::focusInEvent(event);
  emit focusChanged(true);
}

void OvQPaletteToolBar::focusOutEvent(QFocusEvent *event)
{
  OvQToolBar::focusOutEvent(event);
  emit focusChanged(false);
}
