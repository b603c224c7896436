#include "OvQHeldButtonWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

/// The window a widget's window belongs to: a floating tool window (a
/// palette) belongs to the window that holds it.
const QWidget *rootWindow(const QWidget *widget)
{
  const QWidget *window = widget != nullptr ? widget->window() : nullptr;
  while (window != nullptr && window->windowType() == Qt::Tool && window->parentWidget() != nullptr)
    window = window->parentWidget()->window();
  return window;
}

} // namespace

OvQHeldButtonWatcher::OvQHeldButtonWatcher(QObject *parent) : QObject(parent)
{
  if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
    connect(application, &QApplication::focusChanged, this, &OvQHeldButtonWatcher::handleFocusChanged);
}

OvQHeldButtonWatcher::~OvQHeldButtonWatcher()
{
  for (const QPointer<QObject> &button : myWatched)
    if (button != nullptr)
      button->removeEventFilter(this);
}

void OvQHeldButtonWatcher::watch(QAbstractButton *button)
{
  if (button == nullptr)
    return;
  for (const QPointer<QObject> &watched : myWatched)
    if (watched.data() == button)
      return;
  myWatched.append(button);
  button->installEventFilter(this);
  connect(button, &QAbstractButton::pressed, this, &OvQHeldButtonWatcher::handlePressed);
  connect(button, &QAbstractButton::released, this, &OvQHeldButtonWatcher::handleReleased);
  // The guarded pointers of a button being destroyed are already null; a
  // new one must not be made from it, since it is no button any more.
  connect(button, &QObject::destroyed, this, [this] {
    myWatched.removeAll(nullptr);
    myHeld.removeAll(nullptr);
  });
}

QAbstractButton *OvQHeldButtonWatcher::buttonOf(const QPointer<QObject> &entry)
{
  return qobject_cast<QAbstractButton *>(entry.data());
}

bool OvQHeldButtonWatcher::isHolding() const
{
  for (const QPointer<QObject> &button : myHeld)
    if (buttonOf(button) != nullptr)
      return true;
  return false;
}

bool OvQHeldButtonWatcher::isHeld(const QAbstractButton *button) const
{
  for (const QPointer<QObject> &held : myHeld)
    if (held.data() == button)
      return true;
  return false;
}

void OvQHeldButtonWatcher::forget(const QAbstractButton *button)
{
  for (int i = myHeld.size() - 1; i >= 0; --i)
    if (myHeld.at(i).data() == button || myHeld.at(i).isNull())
      myHeld.removeAt(i);
}

void OvQHeldButtonWatcher::handlePressed()
{
  auto *button = qobject_cast<QAbstractButton *>(sender());
  if (button != nullptr && !isHeld(button))
    myHeld.append(QPointer<QObject>(button));
}

void OvQHeldButtonWatcher::handleReleased()
{
  auto *button = qobject_cast<QAbstractButton *>(sender());
  // An auto-repeating button releases between its repeats while still down.
  if (button != nullptr && !button->isDown())
    forget(button);
}

void OvQHeldButtonWatcher::release(QAbstractButton *button)
{
  if (button == nullptr || !isHeld(button))
    return;
  forget(button);
  // Up first, so that the release path sees the button let go; a button
  // Qt already set up without a release (a focus change) is released too.
  button->setDown(false);
  emit button->released();
}

void OvQHeldButtonWatcher::releaseHeld()
{
  const QList<QPointer<QObject>> held = myHeld;
  for (const QPointer<QObject> &button : held)
    release(buttonOf(button));
}

bool OvQHeldButtonWatcher::isButtonWindow(const QAbstractButton *button, const QWidget *widget)
{
  return widget != nullptr && rootWindow(widget) == rootWindow(button);
}

bool OvQHeldButtonWatcher::eventFilter(QObject *watched, QEvent *event)
{
  auto *button = qobject_cast<QAbstractButton *>(watched);
  if (button == nullptr || !isHeld(button))
    return QObject::eventFilter(watched, event);
  switch (event->type())
  {
  case QEvent::WindowBlocked:
  case QEvent::Hide:
    release(button);
    break;
  case QEvent::WindowDeactivate:
    // Qt names the new active window before it tells the old one.
    if (!isButtonWindow(button, QApplication::activeWindow()))
      release(button);
    break;
  default:
    break;
  }
  return QObject::eventFilter(watched, event);
}

void OvQHeldButtonWatcher::handleFocusChanged(QWidget *, QWidget *now)
{
  const QList<QPointer<QObject>> held = myHeld;
  for (const QPointer<QObject> &entry : held)
  {
    QAbstractButton *button = buttonOf(entry);
    if (button != nullptr && !isButtonWindow(button, now))
      release(button);
  }
}
