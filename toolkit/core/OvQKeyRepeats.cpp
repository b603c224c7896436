#include "OvQKeyRepeats.h"

#include "OvQInputCodes.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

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

/// Notes each key release on its way to the widget it goes to.
class ReleaseWatcher : public QObject
{
public:
  using QObject::QObject;

  bool eventFilter(QObject *, QEvent *event) override
  {
    if (event->type() == QEvent::KeyRelease)
      OvQKeyRepeats::noteRelease(static_cast<QKeyEvent *>(event));
    return false;
  }
};

/// The application's watcher; goes with the application.
QPointer<QObject> &releaseWatcher()
{
  static QPointer<QObject> watcher;
  return watcher;
}

} // namespace

OvQKeyRepeats::OvQKeyRepeats(QObject *parent)
  : QObject(parent),
    myIsAutoRepeat(false),
    myIsReleaseWaiting(false),
    myWaitingQtKey(0),
    myWaitingTimestamp(0),
    myWaitingState(0),
    myWaitingKey(0),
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

void OvQKeyRepeats::noteRelease(const QKeyEvent *event)
{
  if (event != nullptr && event->timestamp() != 0)
    lastReleases().insert(event->key(), event->timestamp());
}

void OvQKeyRepeats::watchReleases()
{
  QCoreApplication *application = QCoreApplication::instance();
  if (application == nullptr || !releaseWatcher().isNull())
    return;
  ReleaseWatcher *watcher = new ReleaseWatcher(application);
  application->installEventFilter(watcher);
  releaseWatcher() = watcher;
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
  emit keyReleased(myWaitingText, myWaitingState, myWaitingKey);
}
