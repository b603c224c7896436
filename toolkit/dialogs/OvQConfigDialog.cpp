#include "OvQConfigDialog.h"

#include "OvQAssert.h"
#include "OvQConfigBox.h"
#include "OvQConfigData.h"
#include "OvQConfigSectionDialog.h"
#include "OvQConfigUserPrefs.h"
#include "OvQDirData.h"
#include "OvQDirDialog.h"
#include "OvQEnv.h"
#include "OvQMessageBox.h"
#include "OvQPopupMenu.h"
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"

#include "OvConfig.h"
#include "OvPriority.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {
constexpr int MIN_WIDTH = 600;
constexpr int MIN_HEIGHT = 450;
constexpr int EDGE_MIN = 30;
constexpr int EDGE_ROOM = 100;
const char *const BOX_AND_DATA_ASSERTION = "(myConfigBox != NULL) && (myConfigDataPtr)";
const char *const CONFIG_DATA_GROUP = "/ConfigData";
const char *const CENTRAL_CONFIG_GROUP = "/CentralConfig";
const char *const SAVE_ON_IDLE_KEY = "/saveConfigOnIdleMsg";
const char *const WAIT_TO_EDIT_KEY = "/waitToEditConfigMsg";

/// The folder part of a path, up to and including its last separator.
QString folderOf(const QString &path)
{
  return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

/// A name shown in a menu item keeps its ampersands.
QString menuText(const QString &name)
{
  QString text = name;
  return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}
} // namespace

/// Marks the dialog as waiting in a box of its own for as long as it lives:
/// a change of robot asked for meanwhile is only noted, so that what the
/// box was about is done on the robot it named. When the last wait ends, a
/// noted change is taken up from the event loop, if the dialog is still
/// shown (a hidden dialog follows the current robot anew when shown). A
/// caller that takes the change up itself clears myIsSwitchRequestedInBox.
class OvQConfigDialog::BoxWait
{
public:
  explicit BoxWait(OvQConfigDialog *dialog) : myDialog(dialog)
  {
    if (myDialog->myBoxWaitDepth++ == 0)
      myDialog->myIsSwitchRequestedInBox = false;
  }
  ~BoxWait()
  {
    // The dialog may have gone while its box was up (closed and deleted
    // from the box's loop).
    if (myDialog.isNull())
      return;
    if (--myDialog->myBoxWaitDepth > 0 || !myDialog->myIsSwitchRequestedInBox)
      return;
    myDialog->myIsSwitchRequestedInBox = false;
    if (myDialog->isVisible())
      myDialog->putOffSwitch(myDialog->myPendingRobotId);
  }
  BoxWait(const BoxWait &) = delete;
  BoxWait &operator=(const BoxWait &) = delete;

private:
  QPointer<OvQConfigDialog> myDialog;
};

namespace
{
int ourQuitSaveTimeoutMsecs = OvQConfigDialog::DEFAULT_QUIT_SAVE_TIMEOUT_MSECS;

/// Writes a copy of edits to the file; false when it could not.
bool writeEditsTo(const OvConfig &edits, const QString &fileName)
{
  OvConfig copy(edits);
  return copy.writeFile(QFile::encodeName(fileName).constData());
}
} // namespace

void OvQConfigDialog::setQuitSaveTimeout(int msecs)
{
  ourQuitSaveTimeoutMsecs = msecs;
}

int OvQConfigDialog::quitSaveTimeout()
{
  return ourQuitSaveTimeoutMsecs;
}

OvQConfigUserPrefs *OvQConfigDialog::getUserPrefs(const QString &groupName)
{
  static QMutex mutex;
  // Never deleted: the objects save on quit and are used until the end.
  static QMap<QString, OvQConfigUserPrefs *> *prefsByGroup =
      new QMap<QString, OvQConfigUserPrefs *>();
  QMutexLocker locker(&mutex);
  OvQConfigUserPrefs *prefs = prefsByGroup->value(groupName, nullptr);
  if (prefs == nullptr)
  {
    prefs = new OvQConfigUserPrefs(groupName, true);
    prefsByGroup->insert(groupName, prefs);
  }
  return prefs;
}

OvQConfigDialog::OvQConfigDialog(int robotId, QWidget *parent, const char *name, bool isModal,
                                 Qt::WindowFlags flags, bool isFollowingCurrentRobot, bool isCentral)
  : QDialog(parent, flags),
    myRobotId(0),
    myIsFollowingCurrentRobot(isFollowingCurrentRobot),
    myIsCentral(isCentral),
    myUserPrefs(nullptr),
    myConfigBox(nullptr),
    myIsCloseOnSave(false),
    myOkButton(nullptr),
    myCancelButton(nullptr),
    myApplyButton(nullptr),
    myFileButton(nullptr),
    myResetButton(nullptr),
    myFileMenu(nullptr),
    myResetMenu(nullptr),
    myLoadAction(nullptr),
    mySaveAction(nullptr),
    myResetSectionAction(nullptr),
    myResetAllAction(nullptr),
    myLoadMenuId(-1),
    mySaveMenuId(-1),
    myResetSectionMenuId(-1),
    myResetAllMenuId(-1),
    myIsSaveOnIdle(false),
    myIsSaving(false),
    myIsUpdateFailed(false),
    myIsBlocked(false),
    myPendingRobotId(0),
    mySwitchTimer(nullptr),
    myIsHandlingServerChange(false),
    myBoxWaitDepth(0),
    myIsSwitchRequestedInBox(false)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(isModal);
  myUserPrefs = getUserPrefs(QString::fromLatin1(isCentral ? CENTRAL_CONFIG_GROUP : CONFIG_DATA_GROUP));

  mySwitchTimer = new QTimer(this);
  mySwitchTimer->setSingleShot(true);
  mySwitchTimer->setInterval(SWITCH_RETRY_MSECS);
  connect(mySwitchTimer, &QTimer::timeout, this, [this]() { setRobotId(myPendingRobotId); });

  createWidgets();
  setRobotId(robotId);
}

OvQConfigDialog::~OvQConfigDialog()
{
  stopPendingSwitch();
  if (!myConfigDataPtr.isNull())
    disconnect(myConfigDataPtr, nullptr, this, nullptr);
  if (myUserPrefs != nullptr)
    myUserPrefs->saveState();
}

void OvQConfigDialog::createWidgets()
{
  setSizeGripEnabled(true);
  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setSpacing(2);

  myConfigBox = new OvQConfigBox(myUserPrefs, this, "configBox");
  grid->addWidget(myConfigBox, 0, 0, 1, 4);

  OvQPushButtonBar *fileBar = new OvQPushButtonBar(this, "fileBar", true, true);
  myFileButton = new OvQPushButton(tr("&File Options"), fileBar, "fileButton");
  myFileButton->setAutoDefault(false);
  myFileMenu = new OvQPopupMenu(this, "fileMenu");
  myLoadMenuId = 0;
  myLoadAction = myFileMenu->addAction(tr("Load from file..."));
  myLoadAction->setData(myLoadMenuId);
  mySaveMenuId = 1;
  mySaveAction = myFileMenu->addAction(tr("Save to file..."));
  mySaveAction->setData(mySaveMenuId);
  myFileButton->setMenu(myFileMenu);
  connect(myFileMenu, &QMenu::triggered, this,
          [this](QAction *action) { handleFileActivated(action->data().toInt()); });

  myResetButton = new OvQPushButton(tr("&Reset to Default"), fileBar, "resetButton");
  myResetButton->setAutoDefault(false);
  myResetMenu = new OvQPopupMenu(this, "resetMenu");
  myResetSectionMenuId = 2;
  myResetSectionAction = myResetMenu->addAction(tr("This Section"));
  myResetSectionAction->setData(myResetSectionMenuId);
  myResetAllMenuId = 3;
  myResetAllAction = myResetMenu->addAction(tr("All Sections"));
  myResetAllAction->setData(myResetAllMenuId);
  myResetButton->setMenu(myResetMenu);
  connect(myResetMenu, &QMenu::triggered, this,
          [this](QAction *action) { handleResetActivated(action->data().toInt()); });
  connect(myResetMenu, &QMenu::aboutToShow, this, &OvQConfigDialog::handleResetAboutToShow);
  grid->addWidget(fileBar, 1, 0);
  grid->setColumnStretch(1, 3);
  grid->setRowStretch(1, 3);

  OvQPushButtonBar *okBar = new OvQPushButtonBar(this, "okBar", true, true);
  myOkButton = new OvQPushButton(tr("&OK"), okBar, "okButton");
  myOkButton->setDefault(true);
  connect(myOkButton, &QPushButton::clicked, this, &OvQConfigDialog::handleOk);
  myCancelButton = new OvQPushButton(tr("&Cancel"), okBar, "cancelButton");
  myCancelButton->setAutoDefault(false);
  connect(myCancelButton, &QPushButton::clicked, this, &OvQConfigDialog::reject);
  myApplyButton = new OvQPushButton(tr("&Apply"), okBar, "applyButton");
  myApplyButton->setAutoDefault(false);
  connect(myApplyButton, &QPushButton::clicked, this, &OvQConfigDialog::handleApply);
  connect(myConfigBox, &OvQConfigBox::modificationChanged, myApplyButton, &OvQPushButton::setEnabled);
  myApplyButton->setEnabled(myConfigBox->isModified());
  grid->addWidget(okBar, 1, 3);
  grid->setColumnMinimumWidth(2, 10);

  okBar->adjustSize();
  const int barHeight = okBar->sizeHint().height();
  okBar->setFixedHeight(barHeight);
  fileBar->setFixedHeight(barHeight);

  setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
  applySavedGeometry();
}

void OvQConfigDialog::applySavedGeometry()
{
  if (myUserPrefs == nullptr)
    return;
  QScreen *screen = QGuiApplication::primaryScreen();
  const QSize desktop = screen != nullptr ? screen->geometry().size() : QSize(MIN_WIDTH, MIN_HEIGHT);
  const int width = std::min(std::max(myUserPrefs->getWidth(), MIN_WIDTH), desktop.width());
  const int height = std::min(std::max(myUserPrefs->getHeight(), MIN_HEIGHT), desktop.height());
  resize(width, height);

  if (myUserPrefs->getX() == -1 || myUserPrefs->getY() == -1)
    return;
  QPoint point(myUserPrefs->getX(), myUserPrefs->getY());
  if (parentWidget() != nullptr)
    point = parentWidget()->mapToGlobal(point);
  if (point.x() < EDGE_MIN)
    point.setX(EDGE_MIN);
  else if (point.x() > desktop.width() - EDGE_ROOM)
    point.setX(desktop.width() - EDGE_ROOM);
  if (point.y() < EDGE_MIN)
    point.setY(EDGE_MIN);
  else if (point.y() > desktop.height() - EDGE_ROOM)
    point.setY(desktop.height() - EDGE_ROOM);
  if (parentWidget() != nullptr)
    point = parentWidget()->mapFromGlobal(point);
  move(point);
}

int OvQConfigDialog::robotId() const
{
  return myRobotId;
}

OvQConfigData *OvQConfigDialog::configData() const
{
  return myConfigDataPtr;
}

QString OvQConfigDialog::appName()
{
  return OvQEnv::getIt()->getAppName();
}

int OvQConfigDialog::askToSaveEdits(bool isCancelOffered)
{
  return OvQOptionalMessageBox::question(
    QString(), this, appName(),
    tr("The robot configuration has been modified.\n\nDo you want to save the changes on robot %1?")
      .arg(myRobotName),
    tr("Yes"), tr("No"), isCancelOffered ? tr("Cancel") : QString(), 0, isCancelOffered ? 2 : 1);
}

// --- Robot switch ---

bool OvQConfigDialog::isSwitchPending() const
{
  return mySwitchTimer != nullptr && mySwitchTimer->isActive();
}

void OvQConfigDialog::putOffSwitch(int robotId)
{
  myPendingRobotId = robotId;
  mySwitchTimer->start();
}

void OvQConfigDialog::stopPendingSwitch()
{
  if (mySwitchTimer != nullptr)
    mySwitchTimer->stop();
}

bool OvQConfigDialog::isLinkAlive() const
{
  if (myConfigDataPtr.isNull())
    return false;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  return toolkit != nullptr && !toolkit->isShuttingDown() && toolkit->isConnected();
}

void OvQConfigDialog::setRobotId(int requestedId)
{
  int id = requestedId;
  if (myIsCentral)
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(id);
    OvQConfigData *serverData = toolkit != nullptr ? toolkit->getServerConfigData() : nullptr;
    if (serverData != nullptr)
      id = serverData->robotId();
  }
  // A change while a box of the dialog waits is taken up once the box has
  // been answered and what it was about is done on the robot it named.
  if (myBoxWaitDepth > 0)
  {
    myPendingRobotId = requestedId;
    myIsSwitchRequestedInBox = true;
    return;
  }
  if (id == myRobotId)
  {
    // Back to the robot shown: a switch that waited is void.
    stopPendingSwitch();
    return;
  }

  if (!myConfigDataPtr.isNull() && isLinkAlive())
  {
    if (myIsSaving || myIsUpdateFailed)
    {
      putOffSwitch(requestedId);
      return;
    }
    if (myConfigBox->isModified())
    {
      // The latest robot asked for while the question is up wins.
      int latestId = requestedId;
      int answer = 1;
      {
        BoxWait wait(this);
        answer = askToSaveEdits(false);
        if (myIsSwitchRequestedInBox)
          latestId = myPendingRobotId;
        myIsSwitchRequestedInBox = false;
      }
      if (!OVQ_ASSERT(myConfigDataPtr))
        return;
      if (answer == 0)
      {
        if (!myConfigBox->updateConfigFromTable())
        {
          myIsUpdateFailed = true;
          putOffSwitch(latestId);
          return;
        }
        myIsSaving = true;
        myIsUpdateFailed = false;
        if (isLinkAlive() && myConfigDataPtr->save())
        {
          putOffSwitch(latestId);
          return;
        }
        myIsSaving = false;
        // The robot went while the question was up.
        if (!isLinkAlive())
        {
          BoxWait wait(this);
          offerLostEdits();
          if (myIsSwitchRequestedInBox)
            latestId = myPendingRobotId;
          myIsSwitchRequestedInBox = false;
        }
      }
      else
      {
        myConfigDataPtr->resetToCurrent();
        myConfigBox->resetConfigModified();
      }
      if (latestId != requestedId)
      {
        putOffSwitch(latestId);
        return;
      }
    }
    else
    {
      myIsUpdateFailed = false;
    }
  }
  else if (!myConfigDataPtr.isNull() || myLostEdits != nullptr)
  {
    // The robot left can no longer answer: a save of it is given up, and
    // edits not saved on it are offered to the operator before they go.
    if (myIsSaving || myIsUpdateFailed)
      qDebug("OvQConfigDialog::setRobotId() robot %i is gone, the switch goes on", myRobotId);
    myIsSaving = false;
    myIsUpdateFailed = false;
    myIsCloseOnSave = false;
    unsetCursor();
    setButtonsEnabled(true);
    if (myLostEdits != nullptr || myConfigBox->isModified())
    {
      int latestId = requestedId;
      {
        BoxWait wait(this);
        offerLostEdits();
        if (myIsSwitchRequestedInBox)
          latestId = myPendingRobotId;
        myIsSwitchRequestedInBox = false;
      }
      if (latestId != requestedId)
      {
        putOffSwitch(latestId);
        return;
      }
    }
  }
  stopPendingSwitch();

  // Leaving the robot.
  if (myRobotId != 0 && myUserPrefs != nullptr && myConfigBox != nullptr)
  {
    myUserPrefs->setSection(myConfigBox->getSectionName());
    myUserPrefs->setPriority(static_cast<OvPriority::Priority>(myConfigBox->getPriority()));
    myUserPrefs->setParameter(myConfigBox->getParameterName());
  }
  if (!myConfigDataPtr.isNull())
  {
    myConfigDataPtr->setEditInProgress(false);
    myIsUpdateFailed = false;
    disconnect(myConfigDataPtr, nullptr, this, nullptr);
  }
  myLostEdits.reset();
  myLostEditsRobotName.clear();
  for (const QMetaObject::Connection &connection : myRobotLinkConnections)
    disconnect(connection);
  myRobotLinkConnections.clear();

  myRobotId = id;
  myConfigDataPtr = nullptr;
  myRobotName = QString();
  myIsSaveOnIdle = false;

  OvQRobotToolkit *toolkit = id != 0 ? OvQRobotToolkit::getIt(id) : nullptr;
  if (toolkit != nullptr)
  {
    myRobotName = toolkit->robotName();
    myConfigDataPtr = myIsCentral ? toolkit->getServerConfigData() : toolkit->getConfigData();
    OvQRobotStatusData *status = toolkit->isSubRobot() ? nullptr : toolkit->getRobotStatusData();
    myIsSaveOnIdle = status != nullptr && status->isStatusAvailable(OvQRobotStatusData::STATUS_IDLE_PROCESSING);
  }

  OvQConfigData *data = myConfigDataPtr;
  if (data != nullptr)
  {
    // The loss of the robot's connection keeps its edits (the lambdas name
    // the robot: a signal of a robot left does nothing).
    myRobotLinkConnections << connect(toolkit, qOverload<bool>(&OvQRobotToolkit::connectionChanged), this,
                                      [this, id](bool isConnected) {
                                        if (!isConnected && id == myRobotId)
                                          handleRobotLinkLost();
                                      });
    myRobotLinkConnections << connect(toolkit, &OvQRobotToolkit::aboutToShutdown, this, [this, id](int) {
      if (id == myRobotId)
        handleRobotLinkLost();
    });
    myIsSaving = false;
    data->setEditInProgress(true);
    myResetButton->setVisible(data->isActionAvailable(1));
    connect(data, &OvQConfigData::configChanged, this, &OvQConfigDialog::handleConfigChanged);
    connect(data, &OvQConfigData::aboutToSave, this, &OvQConfigDialog::handleAboutToSave);
    connect(data, &OvQConfigData::aboutToSaveToFile, this, &OvQConfigDialog::handleAboutToSaveToFile);
    connect(data, &OvQConfigData::saveToFileComplete, this, &OvQConfigDialog::handleSaveToFileComplete);
    connect(data, &OvQConfigData::aboutToLoadFromFile, this, &OvQConfigDialog::handleAboutToLoadFromFile);
    connect(data, &OvQConfigData::loadFromFileComplete, this, &OvQConfigDialog::handleLoadFromFileComplete);
    connect(data, &OvQConfigData::aboutToResetToDefault, this, &OvQConfigDialog::handleAboutToResetToDefault);
    connect(data, &OvQConfigData::resetToDefaultComplete, this,
            &OvQConfigDialog::handleResetToDefaultComplete);
  }
  myFileButton->setEnabled(data != nullptr);
  myResetButton->setEnabled(data != nullptr);
  setWindowTitle(tr("%1 - Robot %2 Configuration").arg(appName(), myRobotName));
  myConfigBox->setConfigData(data);
  // A robot whose server offers no configuration leaves nothing to edit:
  // the dialog says so, and OK and Cancel only close it.
  if (data == nullptr && toolkit != nullptr)
    setStatus(tr("Robot %1 has no configuration to edit.").arg(myRobotName));
  else
    clearStatus();
}

// --- OK, Apply, Cancel ---

void OvQConfigDialog::handleOk()
{
  BoxWait wait(this);
  // Nothing to send: a robot without configuration, or none at all (the
  // edits of a robot that has gone are offered first).
  if (myConfigBox != nullptr && myConfigDataPtr.isNull())
  {
    if (myLostEdits != nullptr)
      offerLostEdits();
    myIsUpdateFailed = false;
    accept();
    return;
  }
  if (!hasBoxAndData())
    return;
  if (!myConfigBox->isModified())
  {
    myIsUpdateFailed = false;
    accept();
    return;
  }
  if (!myConfigBox->updateConfigFromTable())
  {
    // The table has shown why.
    myIsUpdateFailed = true;
    return;
  }
  myIsSaving = true;
  myIsCloseOnSave = true;
  myIsUpdateFailed = false;
  if (myIsSaveOnIdle)
  {
    myIsBlocked = true;
    OvQOptionalMessageBox::information(
      QString::fromLatin1(SAVE_ON_IDLE_KEY), this, appName(),
      tr("Robot %1 will update its configuration when it is idle.  In the meantime, \"Update Pending\" will be "
         "displayed in the status bar below.\n\nIf an error occurs during the update, then %2 will display the "
         "Configuration Editor again, along with an error message.")
        .arg(myRobotName, appName()),
      tr("OK"), QString(), QString(), 0, 0);
    myIsBlocked = false;
    hide();
  }
  // The robot may have gone while the notice was up: its edits go to no
  // other robot, and the operator is told.
  if (!isLinkAlive())
  {
    myIsSaving = false;
    myIsCloseOnSave = false;
    offerLostEdits();
    return;
  }
  if (!myConfigDataPtr->save())
  {
    // Nothing went out: nothing will answer.
    myIsSaving = false;
    myIsCloseOnSave = false;
    if (myIsSaveOnIdle)
      showAgainWithEdits();
  }
}

void OvQConfigDialog::handleApply()
{
  if (!hasBoxAndData())
    return;
  if (!myConfigBox->isModified())
    return;
  if (!myConfigBox->updateConfigFromTable())
  {
    myIsUpdateFailed = true;
    return;
  }
  myIsUpdateFailed = false;
  if (!isLinkAlive())
  {
    BoxWait wait(this);
    offerLostEdits();
    return;
  }
  myIsSaving = true;
  if (!myConfigDataPtr->save())
    myIsSaving = false;
}

void OvQConfigDialog::accept()
{
  myIsCloseOnSave = false;
  if (!myConfigDataPtr.isNull())
    myConfigDataPtr->setEditInProgress(false);
  QDialog::accept();
}

void OvQConfigDialog::reject()
{
  BoxWait wait(this);
  // Edits kept from a robot that has gone are offered before they go.
  if (myConfigDataPtr.isNull() && myLostEdits != nullptr && myConfigBox != nullptr)
    offerLostEdits();
  // Nothing to keep or ask about: a robot without configuration, or none.
  if (myConfigDataPtr.isNull())
  {
    QDialog::reject();
    return;
  }
  if (!hasBoxAndData())
  {
    QDialog::reject();
    return;
  }
  setButtonsEnabled(true);
  myIsCloseOnSave = false;
  if (!myIsSaving && myConfigBox->isModified())
  {
    const int answer = askToSaveEdits(true);
    if (answer != 0 && answer != 1)
      return;
    if (!isLinkAlive())
    {
      // The robot went while the question was up: Yes keeps the edits in a
      // local file if the operator wants, and saves them on no other robot.
      if (answer == 0)
        offerLostEdits();
      myLostEdits.reset();
      myConfigBox->resetConfigModified();
      myIsUpdateFailed = false;
      if (!myConfigDataPtr.isNull())
        myConfigDataPtr->setEditInProgress(false);
      QDialog::reject();
      return;
    }
    if (answer == 0)
    {
      handleOk();
      return;
    }
    myConfigDataPtr->resetToCurrent();
    myConfigBox->resetConfigModified();
    myIsUpdateFailed = false;
  }
  myConfigDataPtr->setEditInProgress(false);
  QDialog::reject();
}

void OvQConfigDialog::done(int result)
{
  setResult(result);
  if (myIsBlocked)
    return;
  QDialog::done(result);
}

// --- Saving to the server ---

void OvQConfigDialog::handleAboutToSave()
{
  myIsSaving = true;
  setCursor(Qt::WaitCursor);
  setButtonsEnabled(false);
  setStatus(tr("Sending configuration to the robot server..."));
  OvQConfigData *data = myConfigDataPtr;
  if (data == nullptr)
    return;
  disconnect(data, &OvQConfigData::saveSuccess, this, &OvQConfigDialog::handleSaveSuccess);
  disconnect(data, &OvQConfigData::saveFailure, this, &OvQConfigDialog::handleSaveFailure);
  connect(data, &OvQConfigData::saveSuccess, this, &OvQConfigDialog::handleSaveSuccess);
  connect(data, &OvQConfigData::saveFailure, this, &OvQConfigDialog::handleSaveFailure);
}

void OvQConfigDialog::handleSaveSuccess()
{
  if (myIsSaving)
  {
    myIsSaving = false;
    if (myConfigBox != nullptr)
      myConfigBox->resetConfigModified();
  }
  unsetCursor();
  setButtonsEnabled(true);
  setStatus(QString(QLatin1String("")));
  if (myIsCloseOnSave && !myIsSaveOnIdle)
    accept();
}

void OvQConfigDialog::handleSaveFailure(const QString &param, const QString &text)
{
  qDebug("OvQConfigDialog::handleSaveFailure(%s, %s)", qPrintable(param), qPrintable(text));
  if (myIsSaving)
  {
    myIsSaving = false;
    myIsCloseOnSave = false;
    if (myIsSaveOnIdle)
      showAgainWithEdits();
  }
  unsetCursor();
  setButtonsEnabled(true);
}

void OvQConfigDialog::showAgainWithEdits()
{
  // The edits were not applied: they stay marked, so that OK sends them
  // again and Cancel asks before dropping them.
  show();
}

void OvQConfigDialog::setButtonsEnabled(bool isEnabled)
{
  myOkButton->setEnabled(isEnabled);
  // Files and defaults need a configuration: a robot without one keeps
  // them off however often the dialog is shown.
  const bool hasData = !myConfigDataPtr.isNull();
  myFileButton->setEnabled(isEnabled && hasData);
  myResetButton->setEnabled(isEnabled && hasData);
  myApplyButton->setEnabled(isEnabled && myConfigBox != nullptr && myConfigBox->isModified());
}

void OvQConfigDialog::setStatus(const QString &text)
{
  if (myConfigBox != nullptr)
    myConfigBox->setStatus(text);
}

void OvQConfigDialog::clearStatus()
{
  if (myConfigBox != nullptr)
    myConfigBox->clearStatus();
}

// --- Files ---

bool OvQConfigDialog::hasBoxAndData() const
{
  if (myConfigBox != nullptr && !myConfigDataPtr.isNull())
    return true;
  ovqAssertFailed(BOX_AND_DATA_ASSERTION, __FILE__, __LINE__);
  return false;
}

bool OvQConfigDialog::isEditLossAccepted(const QString &question)
{
  if (!myConfigBox->isModified())
    return true;
  return OvQOptionalMessageBox::warning(QString(), this, appName(), question, tr("Yes"), tr("No"), QString(), 1,
                                        1) == 0;
}

void OvQConfigDialog::handleFileActivated(int id)
{
  if (!OVQ_ASSERT(myConfigBox != NULL))
    return;
  if (id == myLoadMenuId)
    loadFromFile();
  else if (id == mySaveMenuId)
    saveToFile();
}

void OvQConfigDialog::loadFromFile()
{
  BoxWait wait(this);
  // The question and the chooser run event loops, in which the dialog may
  // be closed and deleted.
  QPointer<OvQConfigDialog> self(this);
  if (!hasBoxAndData())
    return;
  if (!isEditLossAccepted(tr("The configuration data has been edited.\n\nLoading the data from a file may "
                              "overwrite\nyour changes.\n\nContinue to load the file?")) ||
      self.isNull())
    return;

  // The local disk: no parent and no robot.
  OvQDirDialog *dirDialog =
    new OvQDirDialog(tr("%1 - Load Configuration").arg(appName()), 0, tr("Load"), QString(), nullptr);
  if (dirDialog->getDirData() != nullptr && myUserPrefs != nullptr)
    dirDialog->getDirData()->setPath(myUserPrefs->getPathName());
  dirDialog->setFileMode(1);
  dirDialog->setModal(true);
  QString fileName;
  if (dirDialog->exec() == QDialog::Accepted)
    fileName = dirDialog->getSelectedPath();
  dirDialog->deleteLater();
  if (fileName.isEmpty() || self.isNull())
    return;
  if (myUserPrefs != nullptr)
    myUserPrefs->setPathName(folderOf(fileName));
  if (!OVQ_ASSERT(myConfigDataPtr))
    return;

  runWithChosenSections(fileName, true);
}

void OvQConfigDialog::saveToFile()
{
  BoxWait wait(this);
  if (!hasBoxAndData())
    return;
  if (!myConfigBox->updateConfigFromTable())
    return;
  // The chooser runs an event loop, in which the dialog may be closed and
  // deleted.
  QPointer<OvQConfigDialog> self(this);
  const QString fileName = getSaveFileName();
  if (fileName.isEmpty() || self.isNull())
    return;
  if (myUserPrefs != nullptr)
    myUserPrefs->setPathName(folderOf(fileName));
  if (!OVQ_ASSERT(myConfigDataPtr))
    return;

  runWithChosenSections(fileName, false);
}

void OvQConfigDialog::runWithChosenSections(const QString &fileName, bool isLoading)
{
  // A child of the dialog, which may be closed and deleted in the box's
  // event loop: the box then goes with it.
  QPointer<OvQConfigDialog> self(this);
  QPointer<OvQConfigSectionDialog> sectionBox = new OvQConfigSectionDialog(
      isLoading ? tr("%1 - Load Sections").arg(appName()) : tr("%1 - Save Sections").arg(appName()), fileName,
      isLoading, isLoading ? tr("Sections to load:") : tr("Sections to save:"),
      isLoading ? tr("Continue to load file?") : tr("Continue to save file?"), myConfigDataPtr, myUserPrefs,
      isLoading ? OvQConfigUserPrefs::ourSectionsToLoadKey : OvQConfigUserPrefs::ourSectionsToSaveKey,
      myConfigBox->getSectionNames(), myConfigBox->getGroupStartSectionNames(), this);
  const int result = sectionBox->exec();
  if (self.isNull() || sectionBox.isNull())
    return;
  const std::unique_ptr<OvQConfigSectionDialog> owned(sectionBox.data());
  OvQConfigSectionDialog &sectionDialog = *owned;
  if (!OVQ_ASSERT(myConfigDataPtr))
    return;
  if (result == OvQConfigSectionDialog::ALL_SECTIONS)
  {
    if (isLoading)
      myConfigDataPtr->loadFromFile(fileName);
    else
      myConfigDataPtr->saveToFile(fileName);
  }
  else if (result == OvQConfigSectionDialog::CHOSEN_SECTIONS)
  {
    const QStringList sections = sectionDialog.getSelectedSections();
    if (isLoading)
      myConfigDataPtr->loadFromFile(fileName, &sections);
    else
      myConfigDataPtr->saveToFile(fileName, &sections);
  }
}

QString OvQConfigDialog::getSaveFileName()
{
  // The chooser and the overwrite question run event loops, in which the
  // dialog may be closed and deleted: its preferences are touched only
  // while it is there, and the question then has no parent.
  QPointer<OvQConfigDialog> self(this);
  const QString startPath = myUserPrefs != nullptr ? myUserPrefs->getPathName() : QString();
  for (;;)
  {
    OvQDirDialog *dirDialog =
      new OvQDirDialog(tr("%1 - Save Configuration").arg(appName()), 0, tr("Save"), QString(), nullptr);
    if (dirDialog->getDirData() != nullptr)
      dirDialog->getDirData()->setPath(startPath);
    dirDialog->setFileMode(0);
    dirDialog->setModal(true);
    QString fileName;
    if (dirDialog->exec() == QDialog::Accepted)
      fileName = dirDialog->getSelectedPath();
    dirDialog->deleteLater();
    if (fileName.isEmpty())
      return QString();
    if (!self.isNull() && myUserPrefs != nullptr)
      myUserPrefs->setPathName(folderOf(fileName));
    if (!QFileInfo::exists(fileName))
      return fileName;
    const int answer = OvQOptionalMessageBox::warning(
      QString(), self.data(), tr("%1 - File Exists").arg(appName()),
      tr("%1 already exists.\n\nOverwrite the file?\n").arg(fileName), tr("Yes"), tr("No"), QString(), 1, 1);
    if (answer == 0)
      return fileName;
  }
}

void OvQConfigDialog::handleAboutToSaveToFile(const QString &fileName)
{
  setCursor(Qt::WaitCursor);
  setButtonsEnabled(false);
  setStatus(tr("Saving configuration to %1...").arg(fileName));
}

void OvQConfigDialog::handleSaveToFileComplete(bool isOk, const QString &message)
{
  BoxWait wait(this);
  unsetCursor();
  setButtonsEnabled(true);
  if (isOk)
  {
    clearStatus();
    return;
  }
  OvQOptionalMessageBox::warning(QString(), this, appName(),
                                 tr("Error saving file.\n%1\n\nPlease try again.").arg(message), tr("OK"),
                                 QString(), QString(), 0, 0);
}

void OvQConfigDialog::handleAboutToLoadFromFile(const QString &fileName)
{
  setCursor(Qt::WaitCursor);
  setButtonsEnabled(false);
  setStatus(tr("Loading configuration from %1...").arg(fileName));
}

void OvQConfigDialog::handleLoadFromFileComplete(bool isOk, const QString &message)
{
  BoxWait wait(this);
  unsetCursor();
  setButtonsEnabled(true);
  if (!isOk)
  {
    OvQOptionalMessageBox::warning(QString(), this, appName(),
                                   tr("Error loading file.\n%1\n\nPlease try again.").arg(message), tr("OK"),
                                   QString(), QString(), 0, 0);
    return;
  }
  clearStatus();
  if (myConfigBox != nullptr)
    myConfigBox->setConfigModified();
  if (myUserPrefs != nullptr && myUserPrefs->isShowLoadFileComplete())
  {
    bool isShowAgain = true;
    OvQOptionalMessageBox::information(
      &isShowAgain, this, appName(),
      tr("<p><nobr>The configuration data has been loaded from the file.</nobr></p><p>To save the changes on the "
         "robot server, press the <b>OK</b> button or the <b>Apply</b> button on the <nobr>Robot "
         "Configuration</nobr> window.</p><br>"),
      tr("OK"), QString(), QString(), 0, 0, Qt::RichText);
    myUserPrefs->setShowLoadFileComplete(isShowAgain);
  }
}

// --- Reset to default ---

void OvQConfigDialog::handleResetAboutToShow()
{
  if (myConfigBox == nullptr || myResetMenu == nullptr)
  {
    ovqAssertFailed("(myConfigBox != NULL) && (myResetMenu != NULL)", __FILE__, __LINE__);
    return;
  }
  const QString section = myConfigBox->getSectionName();
  myResetSectionAction->setText(section.isEmpty() ? tr("This Section")
                                                  : tr("Section \"%1\"").arg(menuText(section)));
}

void OvQConfigDialog::handleResetActivated(int id)
{
  BoxWait wait(this);
  if (!hasBoxAndData())
    return;
  if (!isEditLossAccepted(tr("The configuration data has been edited.\n\nResetting the data to default values "
                              "will\noverwrite your changes.\n\nContinue to reset the data?")))
    return;
  // The robot may have gone while the warning was up: its edits are
  // offered when the dialog leaves it, and no other robot is asked.
  if (!isLinkAlive())
    return;
  myResetSection = id == myResetSectionMenuId ? myConfigBox->getSectionName() : QString();
  myConfigDataPtr->resetToDefault(myResetSection);
}

void OvQConfigDialog::handleAboutToResetToDefault()
{
  setCursor(Qt::WaitCursor);
  setButtonsEnabled(false);
  if (myResetSection.isEmpty())
    setStatus(tr("Resetting all parameters to default values..."));
  else
    setStatus(tr("Resetting the parameters in %1 to default values...").arg(myResetSection));
}

void OvQConfigDialog::handleResetToDefaultComplete(bool isOk, const QString &message)
{
  BoxWait wait(this);
  unsetCursor();
  setButtonsEnabled(true);
  if (!isOk)
  {
    OvQOptionalMessageBox::warning(QString(), this, appName(),
                                   tr("Error resetting parameters.\n%1\n\nPlease try again.").arg(message),
                                   tr("OK"), QString(), QString(), 0, 0);
    return;
  }
  if (myConfigBox != nullptr)
    myConfigBox->setConfigModified();
  clearStatus();
  if (myUserPrefs != nullptr && myUserPrefs->isShowResetComplete())
  {
    const QString tail = tr("<p>To save the changes on the robot server, press the <b>OK</b> button or the "
                            "<b>Apply</b> button on the <nobr>Robot Configuration</nobr> window.</p><br>");
    // The section's name is the server's: escaped before it enters the markup.
    const QString text =
      myResetSection.isEmpty()
        ? tr("<p><nobr>All configuration parameters have been reset to their default values.</nobr></p>") + tail
        : tr("<p><nobr>The parameters in %1 have been reset to their default values.</nobr></p>")
              .arg(myResetSection.toHtmlEscaped()) +
            tail;
    bool isShowAgain = true;
    OvQOptionalMessageBox::information(&isShowAgain, this, appName(), text, tr("OK"), QString(), QString(), 0, 0,
                                       Qt::RichText);
    myUserPrefs->setShowResetComplete(isShowAgain);
  }
  myResetSection.clear();
}

// --- The server's configuration changed ---

void OvQConfigDialog::handleConfigChanged(int type)
{
  if (myConfigDataPtr.isNull() || myConfigBox == nullptr)
  {
    ovqAssertFailed("(myConfigDataPtr) && (myConfigBox != NULL)", __FILE__, __LINE__);
    return;
  }
  // A second change while the first one's questions are up is taken in with
  // the first: the server's copy is copied when they are answered.
  if (type != OvQConfigData::SERVER_CONFIG || myIsSaving || myIsHandlingServerChange)
    return;
  BoxWait wait(this);
  if (myConfigBox->isModified())
  {
    myIsHandlingServerChange = true;
    const int answer = OvQOptionalMessageBox::warning(
      QString(), this, tr("%1 - Configuration Changed").arg(appName()),
      tr("The robot's configuration has been modified on the server and is about to be downloaded.\n\nThis will "
         "overwrite your changes.  Save a local copy?"),
      tr("Yes"), tr("No"), QString(), 0, 1);
    if (answer == 0 && !myConfigDataPtr.isNull())
      saveLocalCopy();
    myIsHandlingServerChange = false;
  }
  if (!OVQ_ASSERT(myConfigDataPtr))
    return;
  myConfigDataPtr->copyConfig(OvQConfigData::SERVER_CONFIG, OvQConfigData::USER_CONFIG, true);
  myConfigBox->resetConfigModified();
}

void OvQConfigDialog::saveLocalCopy()
{
  // The edits still in the table belong in the copy; a value the table
  // refuses has been reported, the others are taken.
  myConfigBox->updateConfigFromTable();
  writeLocalCopy(nullptr, tr("%1 - Configuration Changed").arg(appName()),
                 tr("\n\nThe robot's configuration is about to overwrite your changes.  Try again to save a "
                    "local copy?"));
}

void OvQConfigDialog::writeLocalCopy(const OvConfig *edits, const QString &caption, const QString &retryText)
{
  // The chooser and the boxes run event loops, in which the dialog may be
  // closed and deleted.
  QPointer<OvQConfigDialog> self(this);
  for (;;)
  {
    const QString fileName = getSaveFileName();
    if (self.isNull())
    {
      // A copy of the dialog's own still goes where the operator chose.
      if (edits != nullptr && !fileName.isEmpty() && !writeEditsTo(*edits, fileName))
        qWarning("OvQConfigDialog::writeLocalCopy() the local copy could not be written to %s", qPrintable(fileName));
      return;
    }
    if (edits == nullptr && myConfigDataPtr.isNull())
      return;
    QString problem;
    if (fileName.isEmpty())
    {
      problem = tr("No file was chosen, so no local copy of your changes was saved.");
    }
    else
    {
      bool isWritten = false;
      if (edits != nullptr)
      {
        // A copy of the dialog's own: written as it is.
        isWritten = writeEditsTo(*edits, fileName);
      }
      else
      {
        myConfigDataPtr->lock("OvQConfigDialog::writeLocalCopy()");
        OvConfig *user = myConfigDataPtr->getConfig(OvQConfigData::USER_CONFIG);
        isWritten = user != nullptr && user->writeFile(QFile::encodeName(fileName).constData());
        myConfigDataPtr->unlock("OvQConfigDialog::writeLocalCopy()");
      }
      if (isWritten)
        return;
      problem = tr("The local copy of your changes could not be written to %1.").arg(fileName);
    }
    const int answer = OvQOptionalMessageBox::warning(QString(), this, caption, problem + retryText, tr("Retry"),
                                                      tr("Give Up"), QString(), 0, 1);
    if (self.isNull() || answer != 0 || (edits == nullptr && myConfigDataPtr.isNull()))
      return;
  }
}

// --- A robot lost under edits ---

void OvQConfigDialog::handleRobotLinkLost()
{
  if (myConfigDataPtr.isNull() || myConfigBox == nullptr || myLostEdits != nullptr ||
      !myConfigBox->isModified())
    return;
  qDebug("OvQConfigDialog::handleRobotLinkLost() keeping the edits of robot %i", myRobotId);
  BoxWait wait(this);
  // The values still in the table belong to the edits; a value the table
  // refuses has been reported, the others are taken.
  myConfigBox->updateConfigFromTable();
  if (myConfigDataPtr.isNull())
    return;
  myConfigDataPtr->lock("OvQConfigDialog::handleRobotLinkLost()");
  OvConfig *user = myConfigDataPtr->getConfig(OvQConfigData::USER_CONFIG);
  if (user != nullptr)
    myLostEdits = std::make_unique<OvConfig>(*user);
  myConfigDataPtr->unlock("OvQConfigDialog::handleRobotLinkLost()");
  myLostEditsRobotName = myRobotName;
}

bool OvQConfigDialog::offerLostEdits(bool isCancelOffered)
{
  // The copy is brought up to date while the robot's data is still there.
  if (!myConfigDataPtr.isNull() && myConfigBox->isModified())
  {
    myLostEdits.reset();
    handleRobotLinkLost();
  }
  const QString robotName = myLostEdits != nullptr ? myLostEditsRobotName : myRobotName;
  const QString lost =
    tr("The connection to robot %1 has been lost, so your changes to its configuration have not been saved "
       "on the robot.")
      .arg(robotName);
  int answer = 1;
  if (isCancelOffered && myLostEdits != nullptr)
  {
    // A quit asks before the edits leave the dialog: Cancel keeps them, as
    // edits.
    QPointer<OvQConfigDialog> self(this);
    answer = OvQOptionalMessageBox::warning(QString(), this, appName(),
                                            lost + tr("\n\nSave a local copy of your changes before quitting?"),
                                            tr("Yes"), tr("No"), tr("Cancel"), 0, 2);
    // Gone, or the edits offered meanwhile by the dialog itself (its OK or
    // Cancel): nothing is left to offer.
    if (self.isNull() || myLostEdits == nullptr)
      return true;
    if (answer != 0 && answer != 1)
      return false;
  }
  std::unique_ptr<OvConfig> edits = std::move(myLostEdits);
  myLostEditsRobotName.clear();
  myConfigBox->resetConfigModified();
  if (edits == nullptr)
  {
    OvQOptionalMessageBox::warning(QString(), this, appName(), lost, tr("OK"), QString(), QString(), 0, 0);
    return true;
  }
  if (!isCancelOffered)
    answer = OvQOptionalMessageBox::warning(QString(), this, appName(),
                                            lost + tr("\n\nSave a local copy of your changes?"), tr("Yes"),
                                            tr("No"), QString(), 0, 1);
  if (answer != 0)
    return true;
  writeLocalCopy(edits.get(), appName(),
                 tr("\n\nYour changes are about to be dropped.  Try again to save a local copy?"));
  return true;
}

// --- Quitting ---

bool OvQConfigDialog::hasUnsavedWork() const
{
  if (myConfigBox == nullptr || myIsSaving)
    return false;
  return myLostEdits != nullptr || (!myConfigDataPtr.isNull() && myConfigBox->isModified());
}

bool OvQConfigDialog::confirmQuit()
{
  if (!hasUnsavedWork())
    return true;
  // Every box and the wait below run event loops, in which the dialog may be
  // closed and deleted: it is reached through self after each.
  QPointer<OvQConfigDialog> self(this);
  BoxWait wait(this);
  if (myConfigDataPtr.isNull() || !isLinkAlive())
    return offerLostEdits(true);
  const int answer = askToSaveEdits(true);
  if (self.isNull())
    return true;
  if (answer != 0 && answer != 1)
    return false;
  if (myConfigDataPtr.isNull() || !isLinkAlive())
  {
    if (answer == 0)
      return offerLostEdits(true);
    myLostEdits.reset();
    myConfigBox->resetConfigModified();
    return true;
  }
  if (answer == 1)
  {
    myConfigDataPtr->resetToCurrent();
    myConfigBox->resetConfigModified();
    myIsUpdateFailed = false;
    return true;
  }
  if (!myConfigBox->updateConfigFromTable())
  {
    // The table has shown why.
    myIsUpdateFailed = true;
    return false;
  }
  myIsUpdateFailed = false;

  // The save is answered before anything disconnects: the robot's answer,
  // a failure to send it, the loss of the robot, the dialog closed or the
  // time-out end the wait.
  QPointer<OvQConfigData> data = myConfigDataPtr;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  bool isAnswered = false;
  bool isAccepted = false;
  bool isTimedOut = false;
  QEventLoop loop;
  QTimer timeout;
  timeout.setSingleShot(true);
  connect(&timeout, &QTimer::timeout, &loop, [&] {
    isTimedOut = true;
    loop.quit();
  });
  connect(data, &OvQConfigData::saveSuccess, &loop, [&] {
    isAnswered = true;
    isAccepted = true;
    loop.quit();
  });
  connect(data, &OvQConfigData::saveFailure, &loop, [&] {
    isAnswered = true;
    loop.quit();
  });
  connect(data, &QObject::destroyed, &loop, &QEventLoop::quit);
  connect(toolkit, qOverload<bool>(&OvQRobotToolkit::connectionChanged), &loop, [&](bool isConnected) {
    if (!isConnected)
      loop.quit();
  });
  connect(toolkit, &OvQRobotToolkit::aboutToShutdown, &loop, &QEventLoop::quit);
  connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
  myIsSaving = true;
  if (!data->save())
  {
    myIsSaving = false;
    return false;
  }
  // A save that could not be sent is told at once.
  QCoreApplication::sendPostedEvents(data);
  // A robot that saves on idle takes the edits when it is idle: sent is
  // what the quit waits for.
  if (!isAnswered && !myIsSaveOnIdle && isLinkAlive())
  {
    // The operator sees what the program waits for.
    qDebug("OvQConfigDialog::confirmQuit() waiting for robot %s to answer the save", qPrintable(myRobotName));
    show();
    raise();
    setStatus(tr("Waiting for robot %1 to save the configuration before quitting...").arg(myRobotName));
    timeout.start(ourQuitSaveTimeoutMsecs);
    loop.exec();
  }
  if (self.isNull())
    return true;
  if (isAccepted || (!isAnswered && myIsSaveOnIdle && isLinkAlive()))
    return true;
  if (isTimedOut)
  {
    // The edits stay in the dialog: a later quit asks about them again.
    qDebug("OvQConfigDialog::confirmQuit() robot %s did not answer the save in time", qPrintable(myRobotName));
    myIsSaving = false;
    unsetCursor();
    setButtonsEnabled(true);
    const QString text = tr("Robot %1 did not answer the save of its configuration within %2 seconds, so the "
                            "program keeps running.  Your changes stay in the Configuration Editor.")
                           .arg(myRobotName)
                           .arg(qMax(1, ourQuitSaveTimeoutMsecs / 1000));
    setStatus(text);
    OvQOptionalMessageBox::warning(QString(), this, appName(), text, tr("OK"), QString(), QString(), 0, 0);
    return false;
  }
  if (!isLinkAlive())
  {
    myIsSaving = false;
    return offerLostEdits(true);
  }
  // The box shows why the robot refused them; the edits stay, shown.
  if (!isVisible() && !data.isNull())
    showAgainWithEdits();
  return false;
}

// --- Show, hide, close ---

void OvQConfigDialog::setVisible(bool isVisible)
{
  if (isVisible && !this->isVisible() && myIsSaveOnIdle && !myConfigDataPtr.isNull() &&
      myConfigDataPtr->isSaveInProgress())
  {
    BoxWait wait(this);
    myIsBlocked = true;
    OvQOptionalMessageBox::information(
      QString::fromLatin1(WAIT_TO_EDIT_KEY), this, appName(),
      tr("Robot %1 has not yet updated its configuration with the previous changes.  It will do so once it "
         "becomes idle.\n\nYou may edit the configuration in the meantime, but it might be more difficult to "
         "correct any errors in the configuration.  Please proceed with caution.")
        .arg(myRobotName),
      tr("OK"), QString(), QString(), 0, 0);
    myIsBlocked = false;
  }
  QDialog::setVisible(isVisible);
}

void OvQConfigDialog::showEvent(QShowEvent *event)
{
  if (myIsFollowingCurrentRobot)
  {
    OvQEnv::getIt()->removeRobotIdListener(this);
    OvQEnv::getIt()->addRobotIdListener(this, nullptr);
    const int currentRobotId = OvQEnv::getIt()->getCurrentRobotId();
    if (currentRobotId != myRobotId)
      setRobotId(currentRobotId);
  }
  // Edits the table still holds stay marked: OK and Apply send them, and
  // Cancel or a quit asks about them. Only edits that went out with OK, to
  // a robot that saves on idle and has not answered yet, are edits no more.
  if (myConfigBox != nullptr && myIsSaving)
    myConfigBox->resetConfigModified();
  myIsSaving = false;
  unsetCursor();
  setButtonsEnabled(true);
  QDialog::showEvent(event);
}

void OvQConfigDialog::hideEvent(QHideEvent *event)
{
  if (myIsFollowingCurrentRobot)
    OvQEnv::getIt()->removeRobotIdListener(this);
  if (myIsBlocked)
    return;
  // A switch that waited is given up with the window; showing it again
  // follows the current robot anew.
  stopPendingSwitch();
  saveDialogSettings();
  if (!myConfigDataPtr.isNull())
    myConfigDataPtr->setEditInProgress(false);
  QDialog::hideEvent(event);
}

void OvQConfigDialog::closeEvent(QCloseEvent *event)
{
  if (myIsBlocked)
  {
    event->ignore();
    return;
  }
  saveDialogSettings();
  if (!myConfigDataPtr.isNull())
    myConfigDataPtr->setEditInProgress(false);
  QDialog::closeEvent(event);
}

void OvQConfigDialog::saveDialogSettings()
{
  if (myUserPrefs == nullptr)
    return;
  if (!myUserPrefs->isRestoreDialogSettings())
  {
    myUserPrefs->setRestoreDialogSettings(true);
    return;
  }
  if (myConfigBox != nullptr)
  {
    myUserPrefs->setSection(myConfigBox->getSectionName());
    myUserPrefs->setPriority(static_cast<OvPriority::Priority>(myConfigBox->getPriority()));
    myUserPrefs->setParameter(myConfigBox->getParameterName());
  }
  myUserPrefs->setWidth(width());
  myUserPrefs->setHeight(height());
  myUserPrefs->setX(x());
  myUserPrefs->setY(y());
}
