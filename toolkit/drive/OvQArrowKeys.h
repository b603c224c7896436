#ifndef OVQARROWKEYS_H
#define OVQARROWKEYS_H

#include "OvQHasModifiableRobotId.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class OvQSystemEventFunctorImpl;

/// Records which widget owns the arrow keys: the robot (mode 1), a camera
/// (2), the map (3) or none (0). Widgets that react to the arrow keys
/// register under a mode id; the registered widget that gains the focus
/// becomes the owner, losing it leaves none, and code may make a mode current
/// with setCurrentMode(). Every change is announced by modeChanged(int). The
/// router keeps no key handling of its own.
///
///   OvQArrowKeys::getIt()->addArrowKeyWidget(OvQArrowKeys::MAP_MODE, mapView);
///   connect(OvQArrowKeys::getIt(), SIGNAL(modeChanged(int)), indicator, SLOT(setMode(int)));
///
/// One router for the program, made on first use and deleted at the end of
/// the application. GUI thread only.
class OvQArrowKeys : public QObject, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  static constexpr int NO_MODE = 0;
  static constexpr int ROBOT_MODE = 1;
  static constexpr int CAMERA_MODE = 2;
  static constexpr int MAP_MODE = 3;

  /// The router, made on first use (following the current robot).
  static OvQArrowKeys *getIt();
  /// Whether the router has been made, without making it.
  static bool isCreated();

  virtual int getCurrentMode();
  /// The widget registered under the id; null when none is.
  virtual QWidget *getWidget(int id);
  /// Registers a widget (which must also be a QWidget) under an id and
  /// follows its focusChanged(bool); false for a null widget, one that is
  /// no QWidget, or an id already registered. Does not change the mode.
  virtual bool addArrowKeyWidget(int id, OvQSystemEventFunctorImpl *widget);
  /// Forgets the id's widget; false for an id not registered. The current
  /// mode stays, even when it was that id. A registered widget that is
  /// destroyed is forgotten the same way, so its id may be registered again.
  virtual bool removeArrowKeyWidget(int id);
  int robotId() const override;

public slots:
  /// setCurrentMode(mode, true).
  void setCurrentMode(int mode);
  /// Makes the mode current and emits modeChanged(mode); the same mode again
  /// does nothing. A mode other than 0 needs a registered widget (else an
  /// assertion warning and no change), which gets the focus when giveFocus is
  /// set and it lacks it. When that focus already made the widget the owner
  /// (through its focus notice), the change is announced only once.
  virtual void setCurrentMode(int mode, bool giveFocus);
  void setRobotId(int robotId) override;
  /// A registered widget that gains the focus becomes the owner; the owner
  /// that loses it leaves none.
  virtual void handleFocusChanged(bool hasFocus);

signals:
  void modeChanged(int mode);

protected:
  explicit OvQArrowKeys(bool isFollowingCurrentRobot);
  ~OvQArrowKeys() override;

private slots:
  // Drops the entry of a registered widget that is being destroyed.
  void handleWidgetDestroyed(QObject *object);

private:
  static void deleteIt();
  int indexOf(int id) const;

  int myCurrentMode;
  int myRobotId;
  QList<int> myIds;
  QList<QPointer<QWidget>> myWidgets;
};

#endif // OVQARROWKEYS_H
