/*
 * Steps the registered animations from one shared QTimer. getIt makes the single instance, whose
 * constructor takes the interval from the main-window preferences and follows their changes;
 * objects then join through addAnimation and leave through removeAnimation. Each timeout walks the
 * list, and whether the timer runs is decided jointly by the list and myInterval, so both must be
 * considered wherever either changes.
 */
#include "OvQAnimator.h"

#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQHasAnimation.h"
#include "OvQMainWindowUserPrefs.h"

#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QTimer>

std::atomic<OvQAnimator *> OvQAnimator::ourInstance{nullptr};

namespace {
QRecursiveMutex &animatorMutex()
{
  static QRecursiveMutex mutex;
  return mutex;
}

const int DEFAULT_INTERVAL_MSECS = 100;
}

OvQAnimator *OvQAnimator::getIt()
{
  // The acquire load pairs with the release store below, so a thread that sees the pointer also
  // sees the finished object, and later calls need no lock.
  OvQAnimator *animator = ourInstance.load(std::memory_order_acquire);
  if (animator != nullptr)
    return animator;

  QMutexLocker<QRecursiveMutex> locker(&animatorMutex());
  // Looks again under the lock, as another thread may have made the animator between the first
  // look and here.
  animator = ourInstance.load(std::memory_order_acquire);
  if (animator == nullptr)
  {
    animator = new OvQAnimator();
    OVQ_CHECK_PTR(animator);
    ourInstance.store(animator, std::memory_order_release);
  }
  return animator;
}

OvQAnimator::OvQAnimator()
  : QObject(nullptr), myTimer(nullptr), myInterval(DEFAULT_INTERVAL_MSECS)
{
  // Preferences registered after this point are not followed: the
  // application registers them before anything animates.
  OvQMainWindowUserPrefs *prefs = OvQEnv::getIt()->getMainWindowUserPrefs();
  if (prefs != nullptr)
  {
    connect(prefs, &OvQUserPrefs::prefsChanged, this, &OvQAnimator::handleMainWindowPrefsChanged);
    // With no timer yet and an empty list this just stores the interval; the timer is started
    // later by addAnimation.
    setInterval(prefs->getAnimationTimeout());
  }
}

OvQAnimator::~OvQAnimator() = default;

QTimer *OvQAnimator::ensureTimer()
{
  if (myTimer == nullptr)
  {
    // As a child of the animator the timer is deleted along with it, which is why the destructor
    // has nothing to do.
    myTimer = new QTimer(this);
    OVQ_CHECK_PTR(myTimer);
    connect(myTimer, &QTimer::timeout, this, &OvQAnimator::handleTimeout);
  }
  return myTimer;
}

void OvQAnimator::setInterval(int intervalMs)
{
  // An unchanged interval must not restart the timer, since that would begin the current wait anew
  // and delay the next step.
  if (intervalMs == myInterval)
    return;
  const int oldInterval = myInterval;
  myInterval = intervalMs;

  if (intervalMs <= 0)
  {
    if (myTimer != nullptr)
      myTimer->stop();
  }
  else if (oldInterval <= 0 && !myAnimations.isEmpty())
  {
    ensureTimer()->start(intervalMs);
  }
  else if (myTimer != nullptr)
  {
    // Also (re)starts a timer whose list is empty; its ticks then do nothing
    // until the list fills or empties again.
    myTimer->start(intervalMs);
  }
}

void OvQAnimator::addAnimation(OvQHasAnimation *animation)
{
  if (!OVQ_ASSERT(animation != NULL))
    return;
  // Each object is listed once, so it gets one step per tick and a single removeAnimation takes it
  // off completely.
  if (myAnimations.contains(animation))
  {
    OvLog::log(OvLog::Normal, "OvQAnimator::addAnimation() animation already in list");
    return;
  }
  // Taken before the append: only the first object starts the timer, so later ones join the
  // running beat without pushing back the next tick.
  const bool wasEmpty = myAnimations.isEmpty();
  myAnimations.append(animation);
  QTimer *timer = ensureTimer();
  if (wasEmpty && myInterval > 0)
    timer->start(myInterval);
}

void OvQAnimator::removeAnimation(OvQHasAnimation *animation)
{
  if (!OVQ_ASSERT(animation != NULL))
    return;
  const qsizetype index = myAnimations.indexOf(animation);
  if (index < 0)
  {
    OvLog::log(OvLog::Normal, "OvQAnimator::removeAnimation() could not find animation in list");
    return;
  }
  myAnimations.removeAt(index);
  if (myAnimations.isEmpty() && myTimer != nullptr)
    myTimer->stop();
}

void OvQAnimator::handleTimeout()
{
  // By index on the live list: a step may hide its widget, which takes it
  // (or another object) off the list before the loop has finished.
  for (qsizetype i = 0; i < myAnimations.size(); ++i)
  {
    OvQHasAnimation *animation = myAnimations.at(i);
    if (!OVQ_ASSERT(animation != NULL))
      continue;
    // The pointer is not used after this call, because the step may have taken the object off the
    // list.
    animation->nextAnimationStep();
  }
}

void OvQAnimator::handleMainWindowPrefsChanged()
{
  OvQMainWindowUserPrefs *prefs = OvQEnv::getIt()->getMainWindowUserPrefs();
  // Without preferences the present interval stays in force.
  if (prefs != nullptr)
    setInterval(prefs->getAnimationTimeout());
}

bool OvQAnimator::isTimerActive() const
{
  return myTimer != nullptr && myTimer->isActive();
}

int OvQAnimator::getTimerInterval() const
{
  // Can differ from getInterval: after setInterval(0) the timer is stopped but still reports the
  // interval of its last start.
  return myTimer != nullptr ? myTimer->interval() : -1;
}
