#include "OvQButtonRepeatFilter.h"

#include "OvQKeyRepeats.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace {

/// The keys whose release clicks a button.
bool isReleaseClickKey(int key)
{
  return key == Qt::Key_Space || key == Qt::Key_Select;
}

/// The keys whose press clicks a push button.
bool isPressClickKey(int key)
{
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void deleteKeyRepeatsLater(OvQKeyRepeats *keyRepeats)
{
  if (keyRepeats != nullptr)
    keyRepeats->deleteLater();
}

} // namespace

void OvQButtonRepeatFilter::watch(QAbstractButton *button)
{
  if (button == nullptr || isWatched(button))
    return;
  new OvQButtonRepeatFilter(button);
}

bool OvQButtonRepeatFilter::isWatched(const QAbstractButton *button)
{
  return button != nullptr &&
         button->findChild<OvQButtonRepeatFilter *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

OvQButtonRepeatFilter::OvQButtonRepeatFilter(QAbstractButton *button)
  : QObject(button),
    myButton(button),
    myKeyRepeats(new OvQKeyRepeats(), &deleteKeyRepeatsLater),
    myReleaseKey(0),
    myReleaseModifiers(Qt::NoModifier),
    myReleaseTimestamp(0),
    myIsPassingRelease(false)
{
  setObjectName(QStringLiteral("buttonRepeatFilter"));
  connect(myKeyRepeats.get(), &OvQKeyRepeats::keyReleased, this, &OvQButtonRepeatFilter::handleKeyReleased);
  button->installEventFilter(this);
  watchWindow();
}

OvQButtonRepeatFilter::~OvQButtonRepeatFilter()
{
  if (!myWindow.isNull())
    myWindow->removeEventFilter(this);
}

bool OvQButtonRepeatFilter::eventFilter(QObject *watched, QEvent *event)
{
  if (myButton.isNull())
    return false;
  // The filter is the button's child. While the button is destroyed its
  // last events (the focus it gives up) come from what is left of it, a
  // plain widget: asked as an object, never taken for a button.
  if (watched == parent())
    return qobject_cast<QAbstractButton *>(watched) != nullptr && filterButton(event);
  if (watched == myWindow.data())
    return filterWindow(event);
  return false;
}

bool OvQButtonRepeatFilter::filterButton(QEvent *event)
{
  const QEvent::Type type = event->type();
  if (type == QEvent::ParentChange || type == QEvent::Show)
  {
    watchWindow();
    return false;
  }
  if (type == QEvent::Shortcut)
    return OvQKeyRepeats::isShortcutRepeat();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
    return false;

  auto *keyEvent = static_cast<QKeyEvent *>(event);
  const int key = keyEvent->key();
  if (type == QEvent::KeyRelease && myIsPassingRelease)
    return false;
  const QPointer<OvQButtonRepeatFilter> self(this);
  if (!isReleaseClickKey(key))
  {
    // Another key between the halves of a pair: the release waiting was
    // the real one.
    myKeyRepeats->decideWaitingRelease();
    if (self.isNull())
      return false;
    if (type == QEvent::KeyPress && isPressClickKey(key) && OvQKeyRepeats::isRepeatPress(keyEvent))
    {
      keyEvent->accept();
      return true;
    }
    return false;
  }

  if (type == QEvent::KeyPress)
  {
    // Decides a release still waiting first: a pair's press makes it a
    // repeat, any other press passes it on before this one.
    myKeyRepeats->press(keyEvent);
    if (self.isNull() || !myKeyRepeats->isAutoRepeat())
      return false;
    keyEvent->accept();
    return true;
  }

  myKeyRepeats->decideWaitingRelease();
  if (self.isNull())
    return true;
  myReleaseKey = key;
  myReleaseModifiers = keyEvent->modifiers();
  myReleaseText = keyEvent->text();
  myReleaseTimestamp = keyEvent->timestamp();
  myKeyRepeats->release(keyEvent);
  keyEvent->accept();
  return true;
}

bool OvQButtonRepeatFilter::filterWindow(QEvent *event)
{
  // A dialog clicks its default button on every press of Return that its
  // other widgets leave to it.
  if (event->type() != QEvent::KeyPress)
    return false;
  auto *keyEvent = static_cast<QKeyEvent *>(event);
  auto *pushButton = qobject_cast<QPushButton *>(myButton.data());
  if (pushButton == nullptr || !pushButton->isDefault() || !isPressClickKey(keyEvent->key()) ||
      !OvQKeyRepeats::isRepeatPress(keyEvent))
    return false;
  keyEvent->accept();
  return true;
}

void OvQButtonRepeatFilter::watchWindow()
{
  QWidget *window = !myButton.isNull() ? myButton->window() : nullptr;
  if (window == myWindow.data())
    return;
  if (!myWindow.isNull())
    myWindow->removeEventFilter(this);
  myWindow = window;
  if (window != nullptr && window != myButton.data())
    window->installEventFilter(this);
}

void OvQButtonRepeatFilter::handleKeyReleased()
{
  if (myKeyRepeats->isAutoRepeat() || myButton.isNull())
    return;
  QKeyEvent release(QEvent::KeyRelease, myReleaseKey, myReleaseModifiers, myReleaseText, false);
  release.setTimestamp(myReleaseTimestamp);
  const QPointer<OvQButtonRepeatFilter> self(this);
  myIsPassingRelease = true;
  QCoreApplication::sendEvent(myButton.data(), &release);
  if (!self.isNull())
    myIsPassingRelease = false;
}
