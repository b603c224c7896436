#include "OvQKeyRepeats.h"

#include "OvQInputCodes.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

/// The timestamp of the last release of each Qt key, for the whole program.
QHash<int, quint64> &lastReleases()
{
  static QHash<int, quint64> releases;
  return releases;
}

int &waitingReleases()
{
  static int count = 0;
  return count;
}

/// The window each key's last real press went to, for the whole program;
/// null once that window is gone.
QHash<int, QPointer<QWidget>> &pressWindows()
{
  static QHash<int, QPointer<QWidget>> windows;
  return windows;
}

/// The widgets each key's last real press reached, for the whole program:
/// the one it went to and those it travelled on to (its parents), at the
/// check for a shortcut and as a press, and any it was passed to. One press
/// is told by its timestamp, or, without one, by its event travelling on to
/// a parent.
struct PressReceivers
{
  quint64 timestamp = 0;
  /// Only compared, never followed: the event of an untimed press.
  const QEvent *event = nullptr;
  QList<QPointer<QWidget>> widgets;
};

QHash<int, PressReceivers> &pressReceivers()
{
  static QHash<int, PressReceivers> receivers;
  return receivers;
}

/// Notes that the real press reached the widget.
void notePressReceiver(QWidget *widget, const QKeyEvent *event)
{
  PressReceivers &receivers = pressReceivers()[event->key()];
  bool isSamePress = receivers.timestamp == event->timestamp();
  if (event->timestamp() == 0)
  {
    // Travelling on from the widget noted last to its parent.
    const QWidget *last = receivers.widgets.isEmpty() ? nullptr : receivers.widgets.constLast().data();
    isSamePress = receivers.event == event && last != nullptr && widget->isAncestorOf(last);
  }
  if (!isSamePress)
  {
    receivers.widgets.clear();
    receivers.timestamp = event->timestamp();
  }
  receivers.event = event;
  receivers.widgets.removeAll(nullptr);
  if (!receivers.widgets.contains(widget))
    receivers.widgets.append(widget);
}

/// Whether the key's last real press reached the widget; true for a key
/// whose press was never seen.
bool isPressReceiver(QWidget *widget, int qtKey)
{
  const auto found = pressReceivers().constFind(qtKey);
  return found == pressReceivers().constEnd() || found->widgets.contains(widget);
}

/// Whether the key event is of a modifier key: its repeats (where a
/// keyboard repeats them) and its release end a chord wherever they go,
/// and never start anything.
bool isModifierKey(const QKeyEvent *event)
{
  return OvQInputCodes::modifierOfKey(OvQInputCodes::keyCode(event)) != 0;
}

/// Whether the key press checked for shortcuts last was a repeat.
bool &lastShortcutCheckIsRepeat()
{
  static bool isRepeat = false;
  return isRepeat;
}

/// The modifier state (OvQInputCodes::keyState) each key's last real press
/// came with, for the whole program.
QHash<int, int> &pressStates()
{
  static QHash<int, int> states;
  return states;
}

/// Sees every key event on its way to the widget it goes to, before the
/// widget and its own filters: notes each release, and the window, the
/// widgets and the modifiers of each real press. A key's repeats act only
/// on the widgets its press reached: a repeat that goes to another window
/// (one that opened under the held key, or took the keyboard meanwhile),
/// the check for a shortcut before it, and any release of the key there
/// are dropped, until the key is pressed anew; so are a repeat and a
/// release that go to another widget of the press's window (the focus moved
/// on while the key stayed down). A release is dropped whether it is a
/// repeat pair's first half or the real release, as the two are told apart
/// only by the event after it: the widget it goes to never saw the key go
/// down.
class KeyWatcher : public QObject
{
public:
  using QObject::QObject;

  bool eventFilter(QObject *receiver, QEvent *event) override
  {
    return OvQKeyRepeats::watchKeyEvent(receiver, event);
  }
};

/// The application's watcher; goes with the application.
QPointer<QObject> &keyWatcher()
{
  static QPointer<QObject> watcher;
  return watcher;
}

} // namespace

OvQKeyRepeats::OvQKeyRepeats(QObject *parent)
  : QObject(parent),
    myIsAutoRepeat(false),
    myPressState(0),
    myIsReleaseWaiting(false),
    myWaitingQtKey(0),
    myWaitingTimestamp(0),
    myWaitingState(0),
    myWaitingKey(0),
    myWaitingPressState(0),
    myGraceTimer(new QTimer(this))
{
  myGraceTimer->setSingleShot(true);
  myGraceTimer->setTimerType(Qt::PreciseTimer);
  connect(myGraceTimer, &QTimer::timeout, this, &OvQKeyRepeats::decideWaitingRelease);
  watchReleases();
}

OvQKeyRepeats::~OvQKeyRepeats()
{
  if (myIsReleaseWaiting)
    --waitingReleases();
}

bool OvQKeyRepeats::isRepeatPress(const QKeyEvent *event)
{
  if (event == nullptr)
    return false;
  if (event->isAutoRepeat())
    return true;
  if (event->timestamp() == 0)
    return false;
  const auto found = lastReleases().constFind(event->key());
  return found != lastReleases().constEnd() && found.value() == event->timestamp();
}

int OvQKeyRepeats::pressState(const QKeyEvent *event)
{
  if (event == nullptr)
    return 0;
  const int ownState = OvQInputCodes::keyState(event);
  if (event->type() == QEvent::KeyPress && !isRepeatPress(event))
    return ownState;
  return pressStates().value(event->key(), ownState);
}

void OvQKeyRepeats::noteRelease(const QKeyEvent *event)
{
  if (event != nullptr && event->timestamp() != 0)
    lastReleases().insert(event->key(), event->timestamp());
}

bool OvQKeyRepeats::watchKeyEvent(QObject *receiver, QEvent *event)
{
  if (receiver == nullptr || event == nullptr)
    return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
    return false;
  auto *keyEvent = static_cast<QKeyEvent *>(event);
  if (type == QEvent::KeyRelease)
    noteRelease(keyEvent);
  // The check goes to the window, and through it to its widget with the
  // focus, before any shortcut is set off.
  if (type == QEvent::ShortcutOverride)
    lastShortcutCheckIsRepeat() = isRepeatPress(keyEvent);
  // The window system's event goes to a window first and then, through the
  // application again, to its widget with the focus: decided there.
  if (!receiver->isWidgetType())
    return false;
  auto *widget = static_cast<QWidget *>(receiver);
  QWidget *window = widget->window();
  if (type != QEvent::KeyRelease && !isRepeatPress(keyEvent))
  {
    // Noted at the shortcut check too: a press that a shortcut takes never
    // comes as a press.
    pressWindows().insert(keyEvent->key(), window);
    pressStates().insert(keyEvent->key(), OvQInputCodes::keyState(keyEvent));
    notePressReceiver(widget, keyEvent);
    return false;
  }
  const auto found = pressWindows().constFind(keyEvent->key());
  if (found != pressWindows().constEnd() && found.value() != window)
  {
    // Taken from the shortcuts too: the press that follows is dropped here.
    if (type == QEvent::ShortcutOverride)
      event->accept();
    return true;
  }
  // A shortcut belongs to the window, not to the widget with the focus: the
  // check is left to go on, and the press after it is decided here.
  if (type == QEvent::ShortcutOverride || isModifierKey(keyEvent))
    return false;
  return !isPressReceiver(widget, keyEvent->key());
}

bool OvQKeyRepeats::isShortcutRepeat()
{
  return lastShortcutCheckIsRepeat();
}

void OvQKeyRepeats::watchReleases()
{
  QCoreApplication *application = QCoreApplication::instance();
  if (application == nullptr || !keyWatcher().isNull())
    return;
  KeyWatcher *watcher = new KeyWatcher(application);
  application->installEventFilter(watcher);
  keyWatcher() = watcher;
}

int OvQKeyRepeats::waitingReleaseCount()
{
  return waitingReleases();
}

void OvQKeyRepeats::press(const QKeyEvent *event)
{
  if (event == nullptr)
    return;
  const bool isRepeat = isRepeatPress(event);
  if (myIsReleaseWaiting)
    passWaitingRelease(isRepeat && event->key() == myWaitingQtKey && event->timestamp() == myWaitingTimestamp);
  myIsAutoRepeat = isRepeat;
  myPressState = pressState(event);
  emit keyPressed(event->text(), OvQInputCodes::keyState(event), OvQInputCodes::keyCode(event));
}

void OvQKeyRepeats::release(const QKeyEvent *event)
{
  if (event == nullptr)
    return;
  noteRelease(event);
  if (myIsReleaseWaiting)
  {
    if (event->key() == myWaitingQtKey && event->timestamp() == myWaitingTimestamp)
      return;
    // A repeat's press follows its release at once: another event between
    // them makes the waiting release a real one.
    passWaitingRelease(false);
  }
  if (event->isAutoRepeat() || event->timestamp() == 0)
  {
    myIsAutoRepeat = event->isAutoRepeat();
    myPressState = pressState(event);
    emit keyReleased(event->text(), OvQInputCodes::keyState(event), OvQInputCodes::keyCode(event));
    return;
  }
  myIsReleaseWaiting = true;
  ++waitingReleases();
  myWaitingQtKey = event->key();
  myWaitingTimestamp = event->timestamp();
  myWaitingText = event->text();
  myWaitingState = OvQInputCodes::keyState(event);
  myWaitingKey = OvQInputCodes::keyCode(event);
  myWaitingPressState = pressState(event);
  myGraceTimer->start(RELEASE_GRACE_MS);
}

void OvQKeyRepeats::decideWaitingRelease()
{
  if (myIsReleaseWaiting)
    passWaitingRelease(false);
}

void OvQKeyRepeats::passWaitingRelease(bool isRepeat)
{
  myGraceTimer->stop();
  myIsReleaseWaiting = false;
  --waitingReleases();
  myIsAutoRepeat = isRepeat;
  myPressState = myWaitingPressState;
  emit keyReleased(myWaitingText, myWaitingState, myWaitingKey);
}
