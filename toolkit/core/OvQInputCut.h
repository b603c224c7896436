#ifndef OVQINPUTCUT_H
#define OVQINPUTCUT_H

#include "OvQEnv.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QtDebug>

/// The one place that says "the input was cut": a gesture (a drag), an armed
/// mode (Point, Localize, Send) or a held input (the joystick's trigger)
/// begun for a robot can no longer end the way the operator began it, and
/// must end now, sending nothing more.
///
/// A handler cannot wait for its own release. Qt drops a mouse release when
/// a modal box opens or the widget is disabled, a joystick is polled on a
/// timer whatever the window shows, and after a loss the program, not the
/// operator, makes another robot current: a drag or a trigger left standing
/// would go on with whichever robot comes next. So this object announces
/// inputCut(cause, robotId) for:
/// - ROBOT_LOST: the robot's connection is lost or its toolkit shuts down;
/// - PROGRAM_SWITCH: the current robot changed without the operator
///   choosing it (robotId is the robot current until then). The controls
///   with which the operator chooses a robot make the change inside an
///   OperatorChoice; every other change is the program's;
/// - MODAL_BOX: a modal window (a dialog or message box) is shown; robotId
///   is 0, it cuts every robot's input.
/// Nothing is announced once the environment shuts down: every robot goes
/// then, and the controls with it.
///
/// Every handler that holds a gesture, a mode or a held input listens, asks
/// isCutFor() with the robot its input belongs to, and ends it with nothing
/// sent; the next act needs a new press:
///
///   connect(OvQInputCut::getIt(), &OvQInputCut::inputCut, this, &Handler::handleInputCut);
///   void Handler::handleInputCut(int cause, int robotId)
///   {
///     if (OvQInputCut::isCutFor(cause, robotId, myDragRobotId))
///       myIsDragging = false;
///   }
///
/// and where the operator picks a robot:
///
///   const OvQInputCut::OperatorChoice choice;
///   OvQEnv::getIt()->setCurrentRobotId(pickedRobotId, false);
///
/// One for the program, made on first use, a child of the application
/// (whose events it watches for modal windows). GUI thread only. Defined
/// here whole.
class OvQInputCut : public QObject
{
  Q_OBJECT

public:
  /// What cut the input; the signal carries it as an int.
  enum Cause : int
  {
    ROBOT_LOST = 1,
    PROGRAM_SWITCH = 2,
    MODAL_BOX = 3
  };
  Q_ENUM(Cause)

  /// Marks the changes of the current robot made while it lives as the
  /// operator's own choice. Nests.
  class OperatorChoice
  {
  public:
    OperatorChoice() { ++operatorChoiceDepth(); }
    ~OperatorChoice() { --operatorChoiceDepth(); }
    OperatorChoice(const OperatorChoice &) = delete;
    OperatorChoice &operator=(const OperatorChoice &) = delete;
  };

  /// The owner, made on first use.
  static OvQInputCut *getIt()
  {
    if (instance() == nullptr)
      instance() = new OvQInputCut(QCoreApplication::instance());
    return instance();
  }

  /// Whether a cut announced with the cause and robot ends an input that
  /// belongs to inputRobotId: a modal box and a switch the program made end
  /// every input; a loss ends its own robot's.
  static bool isCutFor(int cause, int cutRobotId, int inputRobotId)
  {
    switch (cause)
    {
    case MODAL_BOX:
    case PROGRAM_SWITCH:
      return true;
    case ROBOT_LOST:
      return cutRobotId == inputRobotId;
    default:
      return false;
    }
  }
  /// Whether a change of the current robot now is the operator's.
  static bool isOperatorChoosing() { return operatorChoiceDepth() > 0; }

  /// Announces a cut; for a cause the owner cannot see for itself.
  void announce(Cause cause, int robotId)
  {
    if (OvQEnv::getIt()->isShuttingDown())
      return;
    qDebug("OvQInputCut::announce() cause %i robot %i", static_cast<int>(cause), robotId);
    emit inputCut(cause, robotId);
  }

  bool eventFilter(QObject *watched, QEvent *event) override
  {
    // A modal window takes the mouse and the keyboard from every other
    // window as it shows: the releases of what is held there never come.
    if (event->type() == QEvent::Show && watched->isWidgetType())
    {
      const auto *widget = static_cast<const QWidget *>(watched);
      if (widget->isWindow() && widget->isModal())
        announce(MODAL_BOX, 0);
    }
    return QObject::eventFilter(watched, event);
  }

signals:
  void inputCut(int cause, int robotId);

private:
  explicit OvQInputCut(QObject *parent) : QObject(parent), myCurrentRobotId(0)
  {
    setObjectName(QStringLiteral("OvQInputCut"));
    OvQEnv *env = OvQEnv::getIt();
    myCurrentRobotId = env->getCurrentRobotId();
    connect(env, &OvQEnv::currentRobotIdChanged, this, [this](int robotId) {
      const int previousRobotId = myCurrentRobotId;
      myCurrentRobotId = robotId;
      if (robotId != previousRobotId && !isOperatorChoosing())
        announce(PROGRAM_SWITCH, previousRobotId);
    });
    connect(env, &OvQEnv::robotConnectionChanged, this, [this](int robotId, bool isConnected) {
      if (!isConnected && robotId != 0)
        announce(ROBOT_LOST, robotId);
    });
    connect(env, &OvQEnv::robotToolkitShutdown, this, [this](int robotId, const QString &) {
      if (robotId != 0)
        announce(ROBOT_LOST, robotId);
    });
    if (parent != nullptr)
      parent->installEventFilter(this);
  }
  ~OvQInputCut() override
  {
    if (instance() == this)
      instance() = nullptr;
  }

  static OvQInputCut *&instance()
  {
    static OvQInputCut *inputCut = nullptr;
    return inputCut;
  }
  /// How many OperatorChoice scopes are open.
  static int &operatorChoiceDepth()
  {
    static int depth = 0;
    return depth;
  }

  /// The current robot as last announced by the environment.
  int myCurrentRobotId;
};

#endif // OVQINPUTCUT_H
