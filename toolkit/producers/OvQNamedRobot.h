#ifndef OVQNAMEDROBOT_H
#define OVQNAMEDROBOT_H

#include "OvQEnv.h"
#include "OvQMessageBox.h"
#include "OvQRobotCommander.h"
#include "OvQRobotToolkit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QString>

/// The robot a question to the operator is about, taken before the question
/// is shown. A modal box runs an event loop of its own, in which the current
/// robot may change and the robot itself may be lost, shut down, or
/// connected anew under another id; whatever follows the current robot
/// (action sets, panes) has moved on by the time the answer comes. After the
/// answer, commander() is the named robot's commander while the same
/// connection still stands for it, and null once it is gone: a confirmed
/// command goes to the robot its question named, or nowhere.
///
///   OvQNamedRobot robot(robotId());
///   if (askYesNo(...) == YES)
///     if (OvQRobotCommander *commander = robot.commander())
///       commander->sendCommand(...);
///
/// A command confirmed for a robot that has gone is not sent, and the
/// operator, who answered Yes, is told so: tellNotSent() names the robot and
/// the command.
///
///   else if (robot.isGone())
///     robot.tellNotSent(parent, tr("Reset to Home"));
///
/// GUI thread only, as the environment's registry of toolkits it reads.
class OvQNamedRobot
{
  Q_DECLARE_TR_FUNCTIONS(OvQNamedRobot)

public:
  explicit OvQNamedRobot(int robotId)
    : myRobotId(robotId), myToolkit(robotId != 0 ? OvQEnv::getIt()->getToolkit(robotId) : nullptr),
      myHadToolkit(!myToolkit.isNull()), myRobotName(myHadToolkit ? myToolkit->robotName() : QString())
  {
  }

  int robotId() const { return myRobotId; }
  /// The robot's name when it was named; empty for a robot without one.
  QString robotName() const { return myRobotName; }
  /// Whether the toolkit taken at construction is still the environment's
  /// toolkit for the robot id and is not shutting down.
  bool isStillThere() const
  {
    // A robot connected again gets a new toolkit (and id); only the very
    // toolkit asked about counts.
    return myRobotId != 0 && !myToolkit.isNull() &&
           OvQEnv::getIt()->getToolkit(myRobotId) == myToolkit.data() && !myToolkit->isShuttingDown();
  }
  /// Whether the robot had a toolkit when named and no longer has that one:
  /// lost, shut down, or connected anew.
  bool isGone() const { return myHadToolkit && !isStillThere(); }
  /// The robot's toolkit while it is still there, else null.
  OvQRobotToolkit *toolkit() const { return isStillThere() ? myToolkit.data() : nullptr; }
  /// The robot's commander while it is still there, else null.
  OvQRobotCommander *commander() const
  {
    OvQRobotToolkit *named = toolkit();
    return named != nullptr ? named->getRobotCommander() : nullptr;
  }

  /// Tells the operator, in a box over the parent that waits for no answer
  /// (deleted once closed), that the command, named as its question named
  /// it, was not sent because the robot has gone since it was asked about.
  /// The box, or null when there is no application to show it in.
  QWidget *tellNotSent(QWidget *parent, const QString &command) const
  {
    qDebug("OvQNamedRobot::tellNotSent() robot ID = %i (%s) is gone, %s was not sent", myRobotId,
           qPrintable(myRobotName), qPrintable(command));
    return showGoneNotice(parent, "commandNotSentBox",
                          myRobotName.isEmpty()
                              ? tr("The robot was disconnected after the question was asked.\n\n"
                                   "\"%1\" was not sent.")
                                    .arg(command)
                              : tr("Robot %1 was disconnected after the question was asked.\n\n"
                                   "\"%2\" was not sent to robot %1.")
                                    .arg(myRobotName, command),
                          false);
  }

  /// The box of tellNotSent() with a text of the caller's (plain text: a
  /// robot's name is the server's), under the object name: a warning over
  /// the parent that waits for no answer and is deleted once closed. Not
  /// modal: it runs no loop of its own in which the robots could change
  /// again. An unprompted notice (one that opens when a robot goes, not
  /// after the operator's answer) is answered by no letter typed meanwhile
  /// and leaves the keyboard to the window. Null when there is no
  /// application to show it in.
  static QWidget *showGoneNotice(QWidget *parent, const char *name, const QString &text, bool isUnprompted)
  {
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr)
      return nullptr;
    auto *box = new OvQMessageBox(parent, name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (isUnprompted)
    {
      box->setUnprompted(true);
      box->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    box->setWindowTitle(OvQEnv::getIt()->getAppName());
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setIcon(ICON_WARNING);
    box->setButtonText(0, tr("OK"));
    box->setDefaultButton(0);
    box->setEscapeButton(0);
    box->adjustSize();
    box->show();
    box->raise();
    return box;
  }

private:
  /// The warning icon of the toolkit's message box.
  static constexpr int ICON_WARNING = 2;

  int myRobotId;
  QPointer<OvQRobotToolkit> myToolkit;
  bool myHadToolkit;
  /// Taken while the robot is there: a robot gone may have no toolkit left
  /// to ask.
  QString myRobotName;
};

#endif // OVQNAMEDROBOT_H
