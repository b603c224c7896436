#include "OvQHeldButtonWatcher.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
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

bool OvQHeldButtonWatcher::addWatched(QWidget *control)
{
  if (control == nullptr)
    return false;
  for (const QPointer<QObject> &watched : myWatched)
    if (watched.data() == control)
      return false;
  myWatched.append(control);
  control->installEventFilter(this);
  // The guarded pointers of a control being destroyed are already null; a
  // new one must not be made from it, since it is half gone.
  connect(control, &QObject::destroyed, this, [this] {
    myWatched.removeAll(nullptr);
    myHeld.removeAll(nullptr);
    myLetGo.removeAll(nullptr);
  });
  return true;
}

void OvQHeldButtonWatcher::watch(QAbstractButton *button)
{
  if (!addWatched(button))
    return;
  connect(button, &QAbstractButton::pressed, this, &OvQHeldButtonWatcher::handlePressed);
  connect(button, &QAbstractButton::released, this, &OvQHeldButtonWatcher::handleReleased);
}

void OvQHeldButtonWatcher::watch(QAbstractSlider *slider)
{
  // Its presses and releases are followed in the event filter.
  addWatched(slider);
}

QWidget *OvQHeldButtonWatcher::controlOf(QObject *object)
{
  if (auto *button = qobject_cast<QAbstractButton *>(object))
    return button;
  return qobject_cast<QAbstractSlider *>(object);
}

bool OvQHeldButtonWatcher::isHolding() const
{
  for (const QPointer<QObject> &control : myHeld)
    if (controlOf(control.data()) != nullptr)
      return true;
  return false;
}

bool OvQHeldButtonWatcher::isHeld(const QWidget *control) const
{
  for (const QPointer<QObject> &held : myHeld)
    if (held.data() == control)
      return true;
  return false;
}

void OvQHeldButtonWatcher::hold(QWidget *control)
{
  if (control != nullptr && !isHeld(control))
    myHeld.append(QPointer<QObject>(control));
}

void OvQHeldButtonWatcher::forget(const QWidget *control)
{
  for (int i = myHeld.size() - 1; i >= 0; --i)
    if (myHeld.at(i).data() == control || myHeld.at(i).isNull())
      myHeld.removeAt(i);
}

void OvQHeldButtonWatcher::handlePressed()
{
  hold(qobject_cast<QAbstractButton *>(sender()));
}

void OvQHeldButtonWatcher::handleReleased()
{
  auto *button = qobject_cast<QAbstractButton *>(sender());
  // An auto-repeating button releases between its repeats while still down.
  if (button != nullptr && !button->isDown())
    forget(button);
}

void OvQHeldButtonWatcher::followSliderMouse(QAbstractSlider *slider, const QEvent *event)
{
  if (event->type() == QEvent::MouseButtonPress)
  {
    // The buttons a slider pages or jumps with; it leaves the others.
    const Qt::MouseButton button = static_cast<const QMouseEvent *>(event)->button();
    if (button == Qt::LeftButton || button == Qt::MiddleButton)
      hold(slider);
  }
  else if (event->type() == QEvent::MouseButtonRelease &&
           static_cast<const QMouseEvent *>(event)->buttons() == Qt::NoButton)
  {
    forget(slider);
  }
}

void OvQHeldButtonWatcher::release(QWidget *control)
{
  if (control == nullptr || !isHeld(control))
    return;
  forget(control);
  if (auto *button = qobject_cast<QAbstractButton *>(control))
  {
    // Up first, so that the release path sees the button let go; a button
    // Qt already set up without a release (a focus change) is released too.
    button->setDown(false);
    if (!myLetGo.contains(QPointer<QObject>(button)))
      myLetGo.append(QPointer<QObject>(button));
    emit button->released();
  }
  else if (auto *slider = qobject_cast<QAbstractSlider *>(control))
  {
    // The release the mouse would have given: the slider stops paging and
    // lets go of its handle through its own release handling. It is the
    // slider's alone: one it leaves goes to none of its parents.
    const QPointF centre = QRectF(slider->rect()).center();
    QMouseEvent missed(QEvent::MouseButtonRelease, centre, QPointF(slider->mapToGlobal(centre.toPoint())),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    const bool isKeepingMouse = slider->testAttribute(Qt::WA_NoMousePropagation);
    slider->setAttribute(Qt::WA_NoMousePropagation);
    QCoreApplication::sendEvent(slider, &missed);
    slider->setAttribute(Qt::WA_NoMousePropagation, isKeepingMouse);
  }
}

void OvQHeldButtonWatcher::releaseHeld()
{
  const QList<QPointer<QObject>> held = myHeld;
  for (const QPointer<QObject> &control : held)
    release(controlOf(control.data()));
}

bool OvQHeldButtonWatcher::isControlWindow(const QWidget *control, const QWidget *widget)
{
  return widget != nullptr && rootWindow(widget) == rootWindow(control);
}

bool OvQHeldButtonWatcher::eventFilter(QObject *watched, QEvent *event)
{
  QWidget *control = controlOf(watched);
  if (auto *slider = qobject_cast<QAbstractSlider *>(watched))
    followSliderMouse(slider, event);
  if (isLetGoWhilePressed(watched, event))
    return true;
  if (control == nullptr || !isHeld(control))
    return QObject::eventFilter(watched, event);
  switch (event->type())
  {
  case QEvent::WindowBlocked:
  case QEvent::Hide:
    release(control);
    break;
  case QEvent::EnabledChange:
    // Qt lets go of a disabled button itself, but it stays pressed for the
    // mouse as below.
    if (!control->isEnabled())
      release(control);
    break;
  case QEvent::WindowDeactivate:
    // Qt names the new active window before it tells the old one.
    if (!isControlWindow(control, QApplication::activeWindow()))
      release(control);
    break;
  default:
    break;
  }
  return QObject::eventFilter(watched, event);
}

bool OvQHeldButtonWatcher::isLetGoWhilePressed(QObject *watched, const QEvent *event)
{
  int index = -1;
  for (int i = 0; i < myLetGo.size(); ++i)
    if (myLetGo.at(i).data() == watched)
      index = i;
  if (index < 0)
    return false;
  switch (event->type())
  {
  case QEvent::MouseMove:
    // A button let go still takes the mouse as pressed until the mouse
    // comes up: a move over it would press it again and restart what was
    // just ended. Only a new press does.
    if (static_cast<const QMouseEvent *>(event)->buttons() & Qt::LeftButton)
      return true;
    myLetGo.removeAt(index);
    return false;
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
    myLetGo.removeAt(index);
    return false;
  default:
    return false;
  }
}

void OvQHeldButtonWatcher::handleFocusChanged(QWidget *, QWidget *now)
{
  const QList<QPointer<QObject>> held = myHeld;
  for (const QPointer<QObject> &entry : held)
  {
    QWidget *control = controlOf(entry.data());
    if (control != nullptr && !isControlWindow(control, now))
      release(control);
  }
}
