#ifndef OVQANIMATOR_H
#define OVQANIMATOR_H

#include <QList>
#include <QObject>

#include <atomic>

class QTimer;
class OvQHasAnimation;

/// The one timer that drives every small animation of the client, so that
/// they step together instead of each keeping a timer of its own.
///
/// Each tick calls nextAnimationStep() of every listed object in the order
/// they were added. The timer runs while the list is not empty and the
/// interval is above 0. The interval follows the animation time-out of the
/// main-window preferences when those exist as the animator is made; 0 or
/// less stops all animation. The objects are not owned: each removes itself
/// before it goes away.
///
/// GUI thread only.
class OvQAnimator : public QObject
{
  Q_OBJECT

public:
  /// The animator, made on first call; it lives until the process ends.
  static OvQAnimator *getIt();

  ~OvQAnimator() override;

  /// Milliseconds between steps; 0 or less stops the timer.
  virtual void setInterval(int intervalMs);
  /// Appends the object; the first one starts the timer.
  virtual void addAnimation(OvQHasAnimation *animation);
  /// Takes the object off the list; the last one stops the timer.
  virtual void removeAnimation(OvQHasAnimation *animation);

  int getInterval() const { return myInterval; }
  int getAnimationCount() const { return static_cast<int>(myAnimations.size()); }
  bool hasAnimation(OvQHasAnimation *animation) const { return myAnimations.contains(animation); }
  /// Whether the timer exists and is running.
  bool isTimerActive() const;
  /// The interval the timer was last started with; -1 before it is made.
  int getTimerInterval() const;

public slots:
  /// One step of every listed animation.
  virtual void handleTimeout();
  /// Takes over the animation time-out of the main-window preferences.
  virtual void handleMainWindowPrefsChanged();

protected:
  /// Made through getIt(); tests may make animators of their own.
  OvQAnimator();

  /// The timer, made on first need as a child of the animator.
  QTimer *ensureTimer();

  QTimer *myTimer;
  int myInterval;
  QList<OvQHasAnimation *> myAnimations;

private:
  static std::atomic<OvQAnimator *> ourInstance;

  OvQAnimator(const OvQAnimator &) = delete;
  OvQAnimator &operator=(const OvQAnimator &) = delete;
};

#endif // OVQANIMATOR_H
