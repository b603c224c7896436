#include "CorvanMainWindow.h"

#include "CorvanMainWindowUserPrefs.h"
#include "CorvanMultiRobotUserPrefs.h"
#include "CorvanToolkitInitializer.h"
#include "Orvo.h"
#include "OvLog.h"
#include "OvQEnv.h"
#include "OvQMessageBox.h"
#include "OvQRobotToolkit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>
#include <QStatusBar>

CorvanMainWindow *CorvanMainWindow::ourInstance = nullptr;
bool CorvanMainWindow::ourIsConstructing = false;

CorvanMainWindow *CorvanMainWindow::getIt(int robotId)
{
  if (ourIsConstructing)
  {
    qWarning("CorvanMainWindow::getIt() called during the construction of the main window, "
             "returning NULL");
    return nullptr;
  }
  if (ourInstance == nullptr)
    new CorvanMainWindow(robotId);
  return ourInstance;
}

CorvanMainWindow *CorvanMainWindow::findIt()
{
  return ourIsConstructing ? nullptr : ourInstance;
}

CorvanMainWindow::CorvanMainWindow(int robotId, QWidget *parent)
  : QMainWindow(parent), myRobotId(robotId), myCurrentRobotId(0)
{
  ourIsConstructing = true;
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(OvQEnv::getIt()->getAppName());
  // The panes, menus and tool bars are built here.
  // The window learns its robot at the next change of the current robot.
  OvQEnv::getIt()->addRobotIdListener(this, SLOT(setRobotId(int)));
  ourIsConstructing = false;
  if (ourInstance == nullptr)
    ourInstance = this;
}

CorvanMainWindow::~CorvanMainWindow()
{
  for (auto &robotBoxes : myMessageBoxes)
  {
    for (const QPointer<OvQMessageBox> &box : robotBoxes.second)
      delete box.data();
  }
  if (ourInstance == this)
    ourInstance = nullptr;
}

void CorvanMainWindow::setVisible(bool visible)
{
  if (visible && !isVisible() && !myIsAboutToShowSent)
  {
    myIsAboutToShowSent = true;
    emit aboutToShow();
  }
  QMainWindow::setVisible(visible);
}

void CorvanMainWindow::showEvent(QShowEvent *event)
{
  QMainWindow::showEvent(event);
  if (myIsShownOnce || event->spontaneous())
    return;
  myIsShownOnce = true;
  CorvanToolkitInitializer::getIt()->setStartupComplete();
}

void CorvanMainWindow::closeEvent(QCloseEvent *event)
{
  OvLog::log(OvLog::Normal, "CorvanMainWindow::closeEvent()");
  QApplication::setOverrideCursor(Qt::WaitCursor);
  OvQEnv::getIt()->shutdown();
  QApplication::restoreOverrideCursor();
  Orvo::shutdown();
  QMainWindow::closeEvent(event);
}

CorvanMainWindowUserPrefs *CorvanMainWindow::getPrefs()
{
  CorvanMainWindowUserPrefs *prefs =
      dynamic_cast<CorvanMainWindowUserPrefs *>(OvQEnv::getIt()->getMainWindowUserPrefs());
  if (prefs == nullptr)
  {
    prefs = new CorvanMainWindowUserPrefs(true);
    OvQEnv::getIt()->setMainWindowUserPrefs(prefs);
  }
  return prefs;
}

QWidget *CorvanMainWindow::getPane(int index) const
{
  return index >= 0 && index < myPanes.size() ? myPanes.at(index) : nullptr;
}

CorvanMultiRobotUserPrefs *CorvanMainWindow::getMultiRobotUserPrefs()
{
  if (myMultiRobotPrefs == nullptr)
    myMultiRobotPrefs = new CorvanMultiRobotUserPrefs(true, this, "multiRobotPrefs");
  return myMultiRobotPrefs;
}

void CorvanMainWindow::setRobotId(int robotId)
{
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  if (toolkit == nullptr)
  {
    OvLog::log(OvLog::Normal, "CorvanMainWindow::setRobotId invalid (null) toolkit for robot %i",
               robotId);
    return;
  }
  myCurrentRobotId = robotId;
  setWindowTitle(tr("%1 - %2").arg(OvQEnv::getIt()->getAppName(), toolkit->robotName()));
}

bool CorvanMainWindow::isMessagePending(int robotId) const
{
  auto found = myMessageBoxes.find(robotId);
  if (found == myMessageBoxes.end())
    return false;
  for (const QPointer<OvQMessageBox> &box : found->second)
  {
    if (!box.isNull() && box->isVisible())
      return true;
  }
  return false;
}

void CorvanMainWindow::hideAllMessageBoxes(int robotId)
{
  auto found = myMessageBoxes.find(robotId);
  if (found == myMessageBoxes.end())
    return;
  QList<QPointer<OvQMessageBox>> boxes = found->second;
  myMessageBoxes.erase(found);
  for (const QPointer<OvQMessageBox> &box : boxes)
  {
    if (!box.isNull())
    {
      box->hide();
      box->deleteLater();
    }
  }
}

void CorvanMainWindow::showRobotMessage(int robotId, const QString &title, const QString &text)
{
  OvQMessageBox *box = new OvQMessageBox(this, "robotMessageBox");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->setWindowTitle(tr("%1 - %2").arg(OvQEnv::getIt()->getAppName(), title));
  box->setIcon(1);
  box->setText(text);
  box->setButtonText(0, tr("OK"));
  box->setDefaultButton(0);
  box->setEscapeButton(0);
  QList<QPointer<OvQMessageBox>> &boxes = myMessageBoxes[robotId];
  // Boxes the operator closed are gone.
  boxes.removeAll(QPointer<OvQMessageBox>());
  boxes.append(box);
  box->show();
  emit messagePending(robotId);
}

void CorvanMainWindow::showServerOnlyMessage(int robotId)
{
  const QString name = OvQEnv::getIt()->getRobotName(robotId);
  showRobotMessage(robotId, tr("Central Server"),
                   tr("%1 is a central server only: it drives no robot of its own. Its robots "
                      "appear in the robot list as they connect.")
                       .arg(name));
}

void CorvanMainWindow::showNewFeaturesMessage(int robotId)
{
  const QString name = OvQEnv::getIt()->getRobotName(robotId);
  showRobotMessage(robotId, tr("New Features"),
                   tr("%1 offers features that the windows do not show yet. Restart %2 to show "
                      "them.")
                       .arg(name, OvQEnv::getIt()->getAppName()));
}
