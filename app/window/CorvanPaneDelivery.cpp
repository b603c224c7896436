#include "CorvanPaneDelivery.h"

#include "CorvanFixedHeightLabel.h"
#include "CorvanMainWindow.h"
#include "CorvanMainWindowUserPrefs.h"
#include "CorvanSoundPlayer.h"
#include "OvQAssert.h"
#include "OvQDockingStatusData.h"
#include "OvQEnv.h"
#include "OvQGoalData.h"
#include "OvQGoalListBox.h"
#include "OvQHBox.h"
#include "OvQLabel.h"
#include "OvQListBox.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQMessageBox.h"
#include "OvQNamedRobot.h"
#include "OvQPushButton.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"
#include "OvQTextUtil.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <QScrollArea>
#include <QSizePolicy>

#include <algorithm>

namespace
{
const char *const ICON_FOLDER = "delivery/";
const char *const DESTINATION_ICON = "destination.png";
const char *const BLANK_ICON = "blank.png";

/// The list's height never goes below this many pixels at its largest.
constexpr int MIN_LIST_MAX_HEIGHT = 30;

/// Whether two goal names name the same goal: the map finds goals by name
/// in any letter case, so the station's location, the list's entries and
/// the names the robot server reports are compared that way too.
bool isSameGoal(const QString &name, const QString &other)
{
  return name.compare(other, Qt::CaseInsensitive) == 0;
}

/// The first list entry whose text is the name in any letter case; -1 when
/// none is.
int findEntry(QListWidget *listBox, const QString &name)
{
  if (name.isEmpty())
    return -1;
  for (int i = 0; i < listBox->count(); ++i)
  {
    if (isSameGoal(listBox->item(i)->text(), name))
      return i;
  }
  return -1;
}

/// Return or Enter on the destination list works as a double click.
class ReturnKeyFilter : public QObject
{
public:
  ReturnKeyFilter(CorvanPaneDelivery *pane, QListWidget *listBox)
    : QObject(listBox), myPane(pane), myListBox(listBox)
  {
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (watched == myListBox && event->type() == QEvent::KeyPress)
    {
      auto *keyEvent = static_cast<QKeyEvent *>(event);
      if ((keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter) &&
          myListBox->currentItem() != nullptr)
      {
        myPane->handleDestinationClicked();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

private:
  CorvanPaneDelivery *myPane;
  QListWidget *myListBox;
};
} // namespace

const char *const CorvanPaneDelivery::SOUND_FILE = "sounds/delivery_available.wav";

// ---- construction ----------------------------------------------------------------

CorvanPaneDelivery::CorvanPaneDelivery(int robotId, CorvanMainWindowUserPrefs *mainWindowPrefs, QWidget *parent,
                                       const char *name, Qt::WindowFlags flags)
  : CorvanMainSplitterPane(robotId, mainWindowPrefs, parent, name != nullptr ? name : "Delivery Pane", flags, true)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;

  OvQEnv *env = OvQEnv::getIt();
  myDestinationPixmap = env->getPixmap(QString::fromLatin1(DESTINATION_ICON), QString::fromLatin1(ICON_FOLDER));
  myBlankPixmap = env->getPixmap(QString::fromLatin1(BLANK_ICON), QString::fromLatin1(ICON_FOLDER));

  createWidgets();
  createWhatsThis();
  connect(env, &OvQEnv::robotToolkitShutdown, this, &CorvanPaneDelivery::handleRobotToolkitShutdown);

  CorvanSoundPlayer *player = CorvanSoundPlayer::getIt();
  const QString soundPath = env->getIconPath() + QString::fromLatin1(SOUND_FILE);
  if (player->isAvailable() && QFileInfo::exists(soundPath))
    mySoundFile = soundPath;

  if (mainWindowPrefs != nullptr)
    setPickupLocation(mainWindowPrefs->location(), true);
}

CorvanPaneDelivery::~CorvanPaneDelivery() = default;

void CorvanPaneDelivery::createWidgets()
{
  // The pane's column scrolls when the pane is given less height (or
  // width) than the column needs, as in a small main window: squeezed, the
  // buttons would shrink to nothing and paint over the goal list, whose
  // height has a floor of its own.
  setMargin(0);
  setSpacing(0);
  myScrollArea = new QScrollArea(this);
  myScrollArea->setObjectName(QStringLiteral("deliveryScrollArea"));
  myScrollArea->setFrameShape(QFrame::NoFrame);
  myScrollArea->setWidgetResizable(true);
  myColumn = new OvQVBox(nullptr, "deliveryColumn");
  OvQVBox *column = myColumn;
  column->setMargin(6);
  column->setSpacing(8);

  (new OvQLabel(column))->setMaximumHeight(1);

  myStatusLabel = new CorvanFixedHeightLabel(column);
  // The robot's name and the goal names come from the robot's server.
  myStatusLabel->setTextFormat(Qt::PlainText);
  myStatusLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  myStatusLabel->setWordWrap(true);
  myStatusLabel->setMinimumHeight(4 * myStatusLabel->fontMetrics().height());

  (new OvQLabel(column))->setMaximumHeight(1);
  createSeparator()->setParent(column);

  myDestinationLabel = new OvQLabel(tr("Pickup here for delivery to:"), column);
  myDestinationLabel->setTextFormat(Qt::PlainText);
  myDestinationLabel->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
  myDestinationLabel->setWordWrap(true);

  myGoalListBox = new OvQGoalListBox(nullptr, column);
  myGoalListBox->setMargin(0);
  myGoalListBox->listBox()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  column->setStretchFactor(myGoalListBox, 5);
  myGoalListBox->setPixmap(myBlankPixmap);

  auto *callRow = new OvQHBox(column);
  myCallButton = new OvQPushButton(tr("&Call"), callRow);

  (new OvQLabel(column))->setMaximumHeight(1);

  auto *changeRow = new OvQHBox(column);
  changeRow->setSpacing(6);
  myChangeButton = new OvQPushButton(tr("Chan&ge"), changeRow);
  myChangeButton->setToolTip(tr("Select a new destination"));
  myCancelButton = new OvQPushButton(tr("Cance&l"), changeRow);
  myCancelButton->setToolTip(tr("Cancel the pickup request"));

  column->setStretchFactor(new QWidget(column), 1);
  myScrollArea->setWidget(column);

  connect(myGoalListBox, SIGNAL(initialized()), this, SLOT(handleGoalListBoxInitialized()));
  OvQListBox *listBox = myGoalListBox->listBox();
  connect(listBox, SIGNAL(highlighted(int)), this, SLOT(handleGoalHighlighted(int)));
  connect(listBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) { handleDestinationClicked(); });
  listBox->installEventFilter(new ReturnKeyFilter(this, listBox));
  connect(myCallButton, SIGNAL(clicked()), this, SLOT(handleCallButtonClicked()));
  connect(myChangeButton, SIGNAL(clicked()), this, SLOT(handleChangeButtonClicked()));
  connect(myCancelButton, SIGNAL(clicked()), this, SLOT(handleCancelButtonClicked()));
}

void CorvanPaneDelivery::createWhatsThis()
{
  const QString appName = OvQEnv::getIt()->getAppName().toHtmlEscaped();
  setWhatsThis(
      tr("<p align=center><b>Delivery</b></p>"
         "<p><b>Call</b>: select a destination in the list and click the Call button, or double-click the "
         "destination. The robot travels to this pickup location and waits to be loaded with a mask. Press the "
         "green Ready button on the robot to send it on to the destination.</p>"
         "<p><b>Change</b>: select a different destination and click the Change button to send the robot "
         "there instead.</p>"
         "<p><b>Cancel</b>: while the robot is on its way to this pickup location, the request may be "
         "cancelled from %1. Afterwards it can be cancelled only with the red Cancel button on the robot.</p>"
         "<p>The Call button is disabled when %2 does not know this pickup location, when the current map "
         "has no goal of that name, while the robot is not available for pickups, and while a request made "
         "from this %3 is in progress.</p>")
          .arg(appName, appName, appName));
}

// ---- identity --------------------------------------------------------------------

int CorvanPaneDelivery::paneId() const
{
  return CorvanMainWindow::DELIVERY_PANE;
}

QString CorvanPaneDelivery::caption() const
{
  return tr("&Deliveries");
}

QString CorvanPaneDelivery::iconDir() const
{
  return QString::fromLatin1(ICON_FOLDER);
}

QString CorvanPaneDelivery::iconFile() const
{
  return QStringLiteral("delivery.png");
}

OvQMapData *CorvanPaneDelivery::mapData() const
{
  return myMapDataPtr.data();
}

// ---- current robot ---------------------------------------------------------------

void CorvanPaneDelivery::disconnectRobot()
{
  if (myToolkitPtr != nullptr)
    disconnect(myToolkitPtr.data(), nullptr, this, nullptr);
  if (myDockingStatusPtr != nullptr)
    disconnect(myDockingStatusPtr.data(), nullptr, this, nullptr);
  if (myMapDataPtr != nullptr)
    disconnect(myMapDataPtr.data(), nullptr, this, nullptr);
  myToolkitPtr = nullptr;
  myRobotStatusPtr = nullptr;
  myDockingStatusPtr = nullptr;
  myMapDataPtr = nullptr;
}

void CorvanPaneDelivery::listenToDelivery(int robotId, OvQRobotStatusData *status)
{
  QPointer<OvQRobotStatusData> &heard = myHeardStatus[robotId];
  if (heard == status)
    return;
  if (heard != nullptr)
    disconnect(heard.data(), nullptr, this, nullptr);
  heard = status;
  // Each notice goes to the handlers with the robot it came from: the shown
  // robot's to the pane's slots, another's only to what that robot holds.
  connect(status, &OvQRobotStatusData::deliveryStateChanged, this, [this, robotId](int state) {
    if (robotId == myRobotId)
      handleDeliveryStateChanged(state);
    else
      closeFinishedNotices(robotId, state);
  });
  connect(status, &OvQRobotStatusData::deliveryComplete, this, [this, robotId](bool isComplete) {
    if (robotId == myRobotId)
      handleDeliveryComplete(isComplete);
    else
      completeRequest(robotId);
  });
  connect(status, &OvQRobotStatusData::deliveryRequestStatus, this, [this, robotId](int command, int answer) {
    if (robotId == myRobotId)
      handleDeliveryRequestStatus(command, answer);
    else
      answerRequest(robotId, command, answer);
  });
}

void CorvanPaneDelivery::forgetGoneRobots()
{
  // Robot ids are never given out again: a robot connected anew is another
  // robot, with no request yet.
  OvQEnv *env = OvQEnv::getIt();
  for (auto it = myHeardStatus.begin(); it != myHeardStatus.end();)
  {
    if (env->getToolkit(it.key()) != nullptr && !it.value().isNull())
    {
      ++it;
      continue;
    }
    if (!it.value().isNull())
      disconnect(it.value().data(), nullptr, this, nullptr);
    it = myHeardStatus.erase(it);
  }
  for (auto it = myRequests.begin(); it != myRequests.end();)
  {
    if (env->getToolkit(it.key()) == nullptr)
      it = myRequests.erase(it);
    else
      ++it;
  }
}

void CorvanPaneDelivery::handleRobotToolkitShutdown(int robotId, const QString &robotName)
{
  const auto found = myRequests.constFind(robotId);
  if (found == myRequests.constEnd())
    return;
  const Request request = found.value();
  myRequests.erase(found);
  // The program's own end takes every request with it, and says nothing.
  if (!request.isPending || OvQEnv::getIt()->isShuttingDown())
    return;
  // Robot ids are never given out again: the robot, connected anew, is
  // another robot with Call free. The operator learns that this station no
  // longer follows the call it made.
  qDebug("CorvanPaneDelivery::handleRobotToolkitShutdown() robot ID = %i (%s) is gone with its call pending",
         robotId, qPrintable(robotName));
  const QString destination = request.destination.isEmpty() ? tr("its destination") : request.destination;
  const QString text =
      robotName.isEmpty()
          ? tr("The robot was disconnected while its call for a delivery to %1 was pending.\n\n"
               "This station no longer follows that call; the robot may still carry it out. Check on the "
               "robot before you call it again.")
                .arg(destination)
          : tr("Robot %1 was disconnected while its call for a delivery to %2 was pending.\n\n"
               "This station no longer follows that call; the robot may still carry it out. Check on robot %1 "
               "before you call it again.")
                .arg(robotName, destination);
  OvQNamedRobot::showGoneNotice(this, "callDroppedBox", text, true);
}

void CorvanPaneDelivery::setRobotId(int robotId)
{
  // The robot left keeps its request, and its status data still reaches the
  // pane; its map, docking and toolkit notices would reach handlers that
  // read the robot shown now.
  disconnectRobot();
  forgetGoneRobots();
  // The marker in the list is the robot left's; the robot shown next marks
  // its own.
  if (myGoalListBox != nullptr)
    setCurrentDestination(QString());
  myRobotId = robotId;
  if (robotId != 0)
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
    if (!OVQ_ASSERT(toolkit != NULL))
      return;
    myToolkitPtr = toolkit;
    OvQMapData *mapData = toolkit->getMapData(this, SLOT(handleMapDataLoaded(const QString &, bool)));
    if (mapData != nullptr)
      handleMapDataLoaded(mapData->mapId().toString(), false);
    myRobotStatusPtr = toolkit->getRobotStatusData();
    myDockingStatusPtr = toolkit->getDockingStatusData();
  }

  if (myRobotStatusPtr != nullptr)
  {
    OvQRobotStatusData *status = myRobotStatusPtr.data();
    listenToDelivery(robotId, status);
    if (myDockingStatusPtr != nullptr)
      connect(myDockingStatusPtr.data(), SIGNAL(dataChanged()), this, SLOT(handleDockingStatusChanged()));
    const int state = status->getDeliveryState();
    handleDeliveryStateChanged(state);
    // A robot that needs attention during its accepted delivery keeps the
    // marker it had: shown again, it marks the destination it reports.
    if (state >= STATE_UNEXPECTED_MASK && state <= STATE_MASK_BUMPED && shownRequest().isAccepted &&
        myGoalListBox != nullptr)
      setCurrentDestination(status->getDeliveryDestination());
  }
  else if (myStatusLabel != nullptr)
  {
    myStatusLabel->clear();
  }

  if (myGoalListBox != nullptr)
  {
    myGoalListBox->setGoalContainer(myMapDataPtr.data());
    updateGoalListSize();
  }
  if (myCallButton != nullptr)
  {
    myCallButton->bindRobotCommand(robotId, OvQRobotCommands::CALL_TO_DELIVER);
    myChangeButton->bindRobotCommand(robotId, OvQRobotCommands::CHANGE_DELIVERY);
    myCancelButton->bindRobotCommand(robotId, OvQRobotCommands::CANCEL_DELIVERY);
  }
  QWidget::setEnabled(robotId != 0);
}

void CorvanPaneDelivery::setInitialFocus()
{
  if (myCallButton != nullptr)
    myCallButton->setFocus();
}

// ---- the pickup location ---------------------------------------------------------

void CorvanPaneDelivery::handleMainWindowPrefsChanged()
{
  if (!OVQ_ASSERT(mainWindowPrefs() != NULL))
    return;
  CorvanMainSplitterPane::handleMainWindowPrefsChanged();
  // The main window asks as soon as it has made the pane, before the pane
  // has its robot's map; the location is checked once the map is in (the
  // window asks again then).
  checkPickupLocation();
}

void CorvanPaneDelivery::checkPickupLocation()
{
  CorvanMainWindowUserPrefs *prefs = mainWindowPrefs();
  // The goals are known once the map is in; the list's initialized() brings
  // the check back then.
  if (prefs == nullptr || myMapDataPtr == nullptr || !myMapDataPtr->isInitialized())
    return;
  const QString location = prefs->location();
  const bool isValid = !location.isEmpty() && myMapDataPtr->findGoal(location) != nullptr;
  // The text as written, not the goal it names: a location rewritten in
  // another letter case is sent and shown as it now reads.
  if (location == myPickupLocation && isValid == myIsLocationValid)
    return;
  // Told once for each location that the map in use does not hold.
  if (!isValid)
  {
    if (CorvanMainWindow *window = CorvanMainWindow::findIt())
      window->showLocationErrorMessage(myRobotId, location);
  }
  setPickupLocation(location, isValid);
}

void CorvanPaneDelivery::setPickupLocation(const QString &location, bool isValid)
{
  const bool isOtherLocation = location != myPickupLocation;
  myPickupLocation = location;
  // The status text names a location the map lacks: another such location
  // leaves the validity as it was, but not the text.
  if (isValid == myIsLocationValid && !isValid && isOtherLocation)
    rerunDeliveryState();
  setLocationValid(isValid);
  if (myDestinationLabel != nullptr)
    myDestinationLabel->setText(isValid ? tr("Pickup at %1 for delivery to:").arg(location)
                                        : tr("Pickup here for delivery to:"));
  if (isValid && myGoalListBox != nullptr)
  {
    // Given again, the list reloads without the new location.
    myGoalListBox->setGoalContainer(nullptr);
    myGoalListBox->setGoalContainer(myMapDataPtr.data());
  }
  updateCallToolTip(isValid);
}

void CorvanPaneDelivery::updateCallToolTip(bool isValid)
{
  if (myCallButton == nullptr)
    return;
  myCallButton->setToolTip(
      isValid ? OvQTextUtil::plainToolTip(tr("Pickup at %1 and deliver to destination").arg(myPickupLocation))
              : tr("Pickup and deliver to destination"));
}

void CorvanPaneDelivery::setLocationValid(bool isValid)
{
  if (isValid == myIsLocationValid)
    return;
  myIsLocationValid = isValid;
  rerunDeliveryState();
  if (myCallButton != nullptr)
    updateCallButton();
}

void CorvanPaneDelivery::rerunDeliveryState()
{
  if (myRobotStatusPtr != nullptr)
    handleDeliveryStateChanged(myRobotStatusPtr->getDeliveryState());
}

// ---- the destination list --------------------------------------------------------

void CorvanPaneDelivery::handleGoalListBoxInitialized()
{
  if (myGoalListBox == nullptr)
    return;
  // The map's goals are in: the station's location is held against them.
  checkPickupLocation();
  OvQListBox *listBox = myGoalListBox->listBox();
  CorvanMainWindowUserPrefs *prefs = mainWindowPrefs();
  const QString location = prefs != nullptr ? prefs->location() : QString();
  if (listBox->count() > 0 && !location.isEmpty())
  {
    // A station never delivers to itself.
    const int own = findEntry(listBox, location);
    if (own >= 0)
      delete listBox->takeItem(own);
  }
  // The reload made every entry blank: the marker goes back on its entry.
  const QString marked = myCurrentDestination;
  myCurrentDestination.clear();
  setCurrentDestination(marked);
  if (listBox->count() > 0)
  {
    listBox->setCurrentRow(0);
    listBox->setFocus();
    handleGoalHighlighted(0);
  }
  updateCallButton();
}

void CorvanPaneDelivery::updateGoalListSize()
{
  if (myGoalListBox == nullptr)
    return;
  OvQListBox *listBox = myGoalListBox->listBox();
  const int count = listBox->count();
  if (count > 0)
  {
    int itemHeight = listBox->sizeHintForRow(0);
    if (itemHeight <= 0)
      itemHeight = listBox->fontMetrics().height();
    const int maxHeight = std::max(MIN_LIST_MAX_HEIGHT, itemHeight * (count + 1));
    listBox->setMaximumHeight(maxHeight);
    myGoalListBox->setMaximumHeight(maxHeight);
    listBox->setMinimumHeight(3 * itemHeight);
    myGoalListBox->setMinimumHeight(3 * itemHeight);
  }
  if (myColumn != nullptr)
    myColumn->updateGeometry();
  updateGeometry();
}

void CorvanPaneDelivery::handleMapDataLoaded(const QString &, bool)
{
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(myRobotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  OvQMapData *mapData = toolkit->getMapData();
  if (mapData == nullptr)
  {
    ovqAssertFailed("myMapDataPtr", __FILE__, __LINE__);
    return;
  }
  // Another map: the one before says nothing more to the pane.
  if (myMapDataPtr != nullptr && myMapDataPtr.data() != mapData)
    disconnect(myMapDataPtr.data(), nullptr, this, nullptr);
  myMapDataPtr = mapData;
  connect(mapData, SIGNAL(robotRemoved(const QString &, int)), this,
          SLOT(handleRobotRemovedFromMapData(const QString &, int)), Qt::UniqueConnection);
  if (myGoalListBox != nullptr)
  {
    myGoalListBox->setGoalContainer(mapData);
    updateGoalListSize();
  }
  // Another robot on the same map, or the map read again: the list does not
  // reload, so the location is checked here.
  checkPickupLocation();
}

void CorvanPaneDelivery::handleRobotRemovedFromMapData(const QString &, int robotId)
{
  if (robotId == 0 || robotId != myRobotId)
    return;
  if (myGoalListBox != nullptr)
    myGoalListBox->setGoalContainer(nullptr);
  if (myCallButton != nullptr)
    myCallButton->setEnabled(false);
  if (myMapDataPtr != nullptr)
    disconnect(myMapDataPtr.data(), nullptr, this, nullptr);
  myMapDataPtr = nullptr;
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(myRobotId);
  if (toolkit == nullptr)
    return;
  OvQMapData *mapData = toolkit->getMapData(this, SLOT(handleMapDataLoaded(const QString &, bool)));
  if (mapData != nullptr)
    handleMapDataLoaded(mapData->mapId().toString(), false);
}

void CorvanPaneDelivery::setCurrentDestination(const QString &goalName)
{
  if (isSameGoal(goalName, myCurrentDestination))
    return;
  if (myGoalListBox == nullptr || myGoalListBox->listBox() == nullptr)
  {
    ovqAssertFailed("(myGoalListBox != NULL) && (myGoalListBox->listBox() != NULL)", __FILE__, __LINE__);
    return;
  }
  OvQListBox *listBox = myGoalListBox->listBox();
  const int current = listBox->currentRow();
  // Changing an entry makes it current: the list is quiet meanwhile and its
  // current entry is put back afterwards.
  const bool wasBlocked = listBox->blockSignals(true);
  const int oldEntry = findEntry(listBox, myCurrentDestination);
  if (oldEntry >= 0)
    listBox->changeItem(QString::fromLatin1(BLANK_ICON), QString::fromLatin1(ICON_FOLDER),
                        listBox->item(oldEntry)->text(), oldEntry);
  const int newEntry = findEntry(listBox, goalName);
  if (newEntry >= 0)
    listBox->changeItem(QString::fromLatin1(DESTINATION_ICON), QString::fromLatin1(ICON_FOLDER),
                        listBox->item(newEntry)->text(), newEntry);
  listBox->setCurrentRow(current);
  listBox->blockSignals(wasBlocked);
  myCurrentDestination = goalName;
}

void CorvanPaneDelivery::handleGoalHighlighted(int)
{
  updateCallButton();
}

void CorvanPaneDelivery::handleDestinationClicked()
{
  if (myCallButton != nullptr && myCallButton->isEnabledTo(this))
    handleCallButtonClicked();
  else
    QApplication::beep();
}

void CorvanPaneDelivery::updateCallButton()
{
  if (!OVQ_ASSERT(myCallButton != NULL))
    return;
  CorvanMainWindowUserPrefs *prefs = mainWindowPrefs();
  bool isGoalChoice = false;
  if (!myIsLocationValid)
  {
    myCallButton->setEnabled(false);
  }
  else if (prefs != nullptr && prefs->isSmartDelivery() && myRobotStatusPtr != nullptr &&
           !myRobotStatusPtr->isDeliveryAvailable())
  {
    myCallButton->setEnabled(false);
  }
  else if (shownRequest().isPending)
  {
    myCallButton->setEnabled(false);
  }
  else
  {
    myCallButton->setEnabled(myGoalListBox != nullptr && myGoalListBox->currentGoal() != nullptr);
    isGoalChoice = true;
  }
  if (myGoalListBox != nullptr)
    myGoalListBox->setGoalsEnabled(myCallButton->isEnabledTo(this) || myChangeButton->isEnabledTo(this) ||
                                   isGoalChoice);
}

// ---- the buttons -----------------------------------------------------------------

void CorvanPaneDelivery::handleCallButtonClicked()
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (commander == nullptr || myGoalListBox == nullptr || myGoalListBox->currentGoal() == nullptr ||
      mainWindowPrefs() == nullptr)
  {
    ovqAssertFailed("(commander != NULL) && (myGoalListBox != NULL) && (myGoalListBox->currentGoal() != NULL) && "
                    "(mainWindowPrefs() != NULL)",
                    __FILE__, __LINE__);
    return;
  }
  Request &request = myRequests[myRobotId];
  request.destination = myGoalListBox->currentGoal()->goalName();
  request.isPending = true;
  request.isAccepted = false;
  myCallButton->setEnabled(false);
  if (!commander->sendCommand(OvQRobotCommands::CALL_TO_DELIVER, myPickupLocation, request.destination))
  {
    // Never sent: no answer will end the request, so it ends here.
    qDebug("CorvanPaneDelivery::handleCallButtonClicked() the call to deliver was not sent");
    myRequests[myRobotId].isPending = false;
    updateCallButton();
  }
}

void CorvanPaneDelivery::handleChangeButtonClicked()
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (myGoalListBox == nullptr || myMapDataPtr == nullptr || commander == nullptr)
  {
    ovqAssertFailed("(myGoalListBox != NULL) && (myMapDataPtr) && (commander != NULL)", __FILE__, __LINE__);
    return;
  }
  const QString caption = OvQEnv::getIt()->getAppName();
  OvQGoalData *goal = myGoalListBox->currentGoal();
  const QString newDestination = goal != nullptr ? goal->goalName() : QString();
  const QString oldDestination = shownRequest().destination;
  if (goal == nullptr || isSameGoal(newDestination, oldDestination))
  {
    OvQOptionalMessageBox::information(
        QStringLiteral("/instructChangeDelivery"), this, caption,
        tr("In order to change the delivery, select a different destination in the list and then click the "
           "Change button again."),
        tr("&OK"));
    return;
  }
  const QString question =
      oldDestination.isEmpty()
          ? tr("Are you sure you want to change the destination to %2?").arg(newDestination)
          : tr("Are you sure you want to change the destination from %1 to %2?").arg(oldDestination, newDestination);
  // The question runs an event loop, in which the pane may move on to
  // another current robot: the change goes to the robot it was asked on.
  const OvQNamedRobot robot(myRobotId);
  const QString pickup = myPickupLocation;
  const int answer = OvQOptionalMessageBox::question(QStringLiteral("/confirmChangeDelivery"), this, caption, question,
                                                     tr("&Yes"), tr("&No"), QString(), 0, 1);
  if (answer != 0)
    return;
  commander = robot.commander();
  if (commander == nullptr)
  {
    qDebug("CorvanPaneDelivery::handleChangeButtonClicked() robot ID = %i is gone, the change was not sent",
           robot.robotId());
    if (robot.isGone())
      robot.tellNotSent(this, tr("Change Delivery"));
    return;
  }
  // The new destination is the asked robot's, whichever robot is shown now;
  // its entry is chosen in the list only while that robot is shown. The box
  // may have let events run: the list is read again.
  if (robot.robotId() == myRobotId)
  {
    const int entry = findEntry(myGoalListBox->listBox(), newDestination);
    if (entry >= 0)
      myGoalListBox->listBox()->setCurrentRow(entry);
  }
  myRequests[robot.robotId()].destination = newDestination;
  commander->sendCommand(OvQRobotCommands::CHANGE_DELIVERY, pickup, newDestination);
}

void CorvanPaneDelivery::handleCancelButtonClicked()
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (!OVQ_ASSERT(commander != NULL))
    return;
  // The question runs an event loop, in which the pane may move on to
  // another current robot: the cancel goes to the robot it was asked on,
  // with that robot's request.
  const OvQNamedRobot robot(myRobotId);
  const QString pickup = myPickupLocation;
  const QString destination = shownRequest().destination;
  const QString question = destination.isEmpty()
                               ? tr("Are you sure you want to cancel the delivery?")
                               : tr("Are you sure you want to cancel the delivery to %1?").arg(destination);
  // Without a question, the default answer (Yes) comes back at once.
  const int answer = OvQOptionalMessageBox::question(QStringLiteral("/confirmCancelDelivery"), this,
                                                     OvQEnv::getIt()->getAppName(), question, tr("&Yes"), tr("&No"),
                                                     QString(), 0, 1);
  if (answer != 0)
    return;
  commander = robot.commander();
  if (commander == nullptr)
  {
    qDebug("CorvanPaneDelivery::handleCancelButtonClicked() robot ID = %i is gone, the cancel was not sent",
           robot.robotId());
    if (robot.isGone())
      robot.tellNotSent(this, tr("Cancel Delivery"));
    return;
  }
  commander->sendCommand(OvQRobotCommands::CANCEL_DELIVERY, pickup, destination);
}

// ---- what the robot reports --------------------------------------------------------

QString CorvanPaneDelivery::statusText(int state) const
{
  OvQRobotStatusData *status = myRobotStatusPtr.data();
  if (status == nullptr || state < STATE_IDLE || state > STATE_MASK_BUMPED)
    return QString();
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(status->robotId());
  const QString robotName = toolkit != nullptr ? toolkit->robotName() : QString();
  QString pickup = status->getDeliveryPickup();
  if (pickup.isEmpty())
    pickup = tr("\"unknown pickup location\"");
  QString destination = status->getDeliveryDestination();
  if (destination.isEmpty())
    destination = tr("\"unknown destination\"");

  switch (state)
  {
  case STATE_IDLE:
  {
    if (status->isDeliveryAvailable())
    {
      if (myIsLocationValid)
        return tr("Robot %1 is available for pickups.").arg(robotName);
      CorvanMainWindowUserPrefs *prefs = mainWindowPrefs();
      const QString location = prefs != nullptr ? prefs->location() : QString();
      if (!location.isEmpty())
        return tr("Robot %1 is available, but pickups cannot be made at %2 because the current map does not "
                  "contain a goal named %3.")
            .arg(robotName, location, location);
      return tr("Robot %1 is available, but pickups cannot be made here because %2 does not know the location.")
          .arg(robotName, OvQEnv::getIt()->getAppName());
    }
    OvQDockingStatusData *docking = myDockingStatusPtr.data();
    if (docking != nullptr && docking->isForced())
    {
      if (docking->getState() == DOCKING_STATE_DOCKING)
        return tr("Robot %1 needs to recharge its batteries and is returning to dock.").arg(robotName);
      if (docking->getState() == DOCKING_STATE_DOCKED)
        return tr("Robot %1 is docked and recharging its batteries.").arg(robotName);
    }
    return tr("Robot %1 is idle but not available for pickups.").arg(robotName);
  }
  case STATE_PREPARING:
    return tr("Robot %1 is preparing to pickup at\n        %2\nto deliver to\n        %3.")
        .arg(robotName, pickup, destination);
  case STATE_TO_PICKUP:
    return tr("Robot %1 is en route for a pickup at\n        %2\nto deliver to\n        %3.")
        .arg(robotName, pickup, destination);
  case STATE_WAITING_FOR_PICKUP:
    return tr("Robot %1 is waiting to be loaded at\n        %2\nfor a delivery to\n        %3.")
        .arg(robotName, pickup, destination);
  case STATE_TO_DESTINATION:
    return tr("Robot %1 is making a delivery from\n        %2\nto\n        %3.").arg(robotName, pickup, destination);
  case STATE_WAITING_FOR_DELIVERY:
    return tr("Robot %1 is waiting to be unloaded at\n        %2.").arg(robotName, destination);
  case STATE_UNEXPECTED_MASK:
    return tr("Robot %1 needs attention.\n\n%2").arg(robotName, tr("An unexpected mask has been detected."));
  case STATE_MISSING_MASK:
    return tr("Robot %1 needs attention.\n\n%2").arg(robotName, tr("The expected mask is missing."));
  case STATE_MASK_BUMPED:
  default:
    return tr("Robot %1 needs attention.\n\n%2").arg(robotName, tr("The mask has been bumped."));
  }
}

void CorvanPaneDelivery::handleDeliveryStateChanged(int state)
{
  if (myStatusLabel == nullptr || myRobotStatusPtr == nullptr)
  {
    ovqAssertFailed("(myStatusLabel != NULL) && (myRobotStatusPtr)", __FILE__, __LINE__);
    return;
  }
  OvQRobotStatusData *status = myRobotStatusPtr.data();
  if (!OVQ_ASSERT(OvQEnv::getIt()->getToolkit(status->robotId()) != NULL))
    return;

  const Request request = shownRequest();
  const QString text = statusText(state);
  if (state == STATE_IDLE && status->isDeliveryAvailable() && myIsLocationValid && request.isNotifyAvailable)
    playSound();
  closeFinishedNotices(myRobotId, state);

  myStatusLabel->setText(text);
  myStatusLabel->adjustSize();
  updateGeometry();
  updateCallButton();

  const QString reportedPickup = status->getDeliveryPickup();
  const QString reportedDestination = status->getDeliveryDestination();
  if (state == STATE_IDLE)
    setCurrentDestination(QString());
  else if (state >= STATE_PREPARING && state <= STATE_WAITING_FOR_DELIVERY && request.isAccepted)
    setCurrentDestination(reportedDestination);

  myChangeButton->setEnabled(request.isPending && state >= STATE_PREPARING && state <= STATE_TO_DESTINATION);
  myCancelButton->setEnabled(request.isPending && state >= STATE_PREPARING && state <= STATE_TO_PICKUP);

  if (request.isAccepted && state == STATE_WAITING_FOR_PICKUP && isSameGoal(reportedPickup, myPickupLocation))
  {
    showNotice(myPickupBox, myPickupBoxRobotId,
               tr("Waiting for pickup.\n\nPlace the mask on the robot and press the green Ready button."));
    playSound();
  }
  if (state == STATE_WAITING_FOR_DELIVERY && !myPickupLocation.isEmpty() &&
      isSameGoal(reportedDestination, myPickupLocation))
  {
    showNotice(myDeliveryBox, myDeliveryBoxRobotId,
               tr("Waiting for delivery.\n\nRemove the mask from the robot and press the green Ready button."));
    playSound();
  }
}

void CorvanPaneDelivery::closeFinishedNotices(int robotId, int state)
{
  // A notice is the robot's that raised it: only that robot's progress
  // ends it, whether it is shown or not.
  if (state == STATE_IDLE && myDeliveryBox != nullptr && myDeliveryBox->isVisible() &&
      myDeliveryBoxRobotId == robotId)
  {
    myDeliveryBox->setText(tr("Delivery is complete."));
    myDeliveryBox->startClose();
  }
  else if (state == STATE_TO_DESTINATION && myPickupBox != nullptr && myPickupBox->isVisible() &&
           myPickupBoxRobotId == robotId)
  {
    myPickupBox->setText(tr("Pickup is complete."));
    myPickupBox->startClose();
  }
}

void CorvanPaneDelivery::handleDeliveryComplete(bool)
{
  completeRequest(myRobotId);
}

void CorvanPaneDelivery::completeRequest(int robotId)
{
  auto found = myRequests.find(robotId);
  if (found == myRequests.end() || !found->isAccepted)
    return;
  found->isPending = false;
  found->isAccepted = false;
  if (robotId != myRobotId)
    return;
  if (!OVQ_ASSERT(myRobotStatusPtr))
    return;
  rerunDeliveryState();
}

void CorvanPaneDelivery::handleDockingStatusChanged()
{
  if (!OVQ_ASSERT(myRobotStatusPtr))
    return;
  rerunDeliveryState();
}

void CorvanPaneDelivery::handleDeliveryRequestStatus(int command, int status)
{
  if (!OVQ_ASSERT(myRobotStatusPtr))
    return;
  answerRequest(myRobotStatusPtr->robotId(), command, status);
}

void CorvanPaneDelivery::answerRequest(int robotId, int command, int status)
{
  const bool isShown = robotId == myRobotId;
  // A robot not shown answers only a request the pane has made of it;
  // anything else is what the robot shown would say.
  if (!isShown && !myRequests.value(robotId).isPending)
    return;
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  const QString robotName = toolkit->robotName();
  Request &request = myRequests[robotId];

  bool isRefused = false;
  if (command == OvQRobotCommands::CALL_TO_DELIVER && request.isPending)
  {
    request.isAccepted = (status == 0);
    if (status != 0)
    {
      request.isPending = false;
      isRefused = true;
    }
  }

  QString text;
  bool isExpected = true;
  if (status == 0 && (command == OvQRobotCommands::CALL_TO_DELIVER || command == OvQRobotCommands::CHANGE_DELIVERY ||
                      command == OvQRobotCommands::CANCEL_DELIVERY))
  {
    qDebug("CorvanPaneDelivery::handleDeliveryRequestStatus(%s) successful",
           qPrintable(OvQRobotCommander::commandName(command)));
  }
  else if (command == OvQRobotCommands::CALL_TO_DELIVER)
  {
    switch (status)
    {
    case 1:
      text = tr("Robot %1 is busy making another delivery.\n\nPlease try again later.").arg(robotName);
      request.isNotifyAvailable = true;
      break;
    case 5:
      text = tr("Robot %1 cannot make the delivery because its battery is too low.\n\nPlease try again later.")
                 .arg(robotName);
      request.isNotifyAvailable = true;
      break;
    case 6:
      text = tr("Robot %1 cannot make the delivery.\n\nThe pickup location does not appear to be valid.  Please "
                "see your robot administrator for assistance.")
                 .arg(robotName);
      break;
    case 7:
      text = tr("Robot %1 cannot make the delivery.\n\nThe selected destination does not appear to be valid.")
                 .arg(robotName);
      break;
    default:
      isExpected = false;
      break;
    }
  }
  else if (command == OvQRobotCommands::CHANGE_DELIVERY)
  {
    switch (status)
    {
    case 2:
      text = tr("The delivery could not be changed.\n\nIt is not in progress.");
      break;
    case 3:
      text = tr("The delivery could not be changed.\n\nOnly the user that initially made the request can change "
                "it.  An authentication error occurred.");
      break;
    case 4:
      text = tr("The delivery could not be changed.\n\nThe robot is currently waiting for user interaction.");
      break;
    case 7:
      text = tr("The delivery could not be changed.\n\nThe selected destination does not appear to be valid.");
      break;
    default:
      isExpected = false;
      break;
    }
  }
  else if (command == OvQRobotCommands::CANCEL_DELIVERY)
  {
    switch (status)
    {
    case 2:
      text = tr("The delivery could not be cancelled.\n\nIt is not in progress.");
      break;
    case 3:
      text = tr("The delivery could not be cancelled.\n\nOnly the user that initially made the request can cancel "
                "it.  An authentication error occurred.");
      break;
    case 4:
      text = tr("The delivery could not be cancelled.\n\nThe robot is currently waiting for user interaction.");
      break;
    default:
      isExpected = false;
      break;
    }
  }
  else
  {
    isExpected = false;
  }

  // A refused call leaves the way open for the next one (a robot not shown
  // has its Call enabled when it is shown again).
  if (isRefused && isShown && myCallButton != nullptr)
    updateCallButton();

  if (!isExpected)
  {
    qWarning("CorvanPaneDelivery::handleDeliveryRequestStatus() unexpected command (%i) status (%i) combination",
             command, status);
    return;
  }
  if (!text.isEmpty())
    showWarning(text);
}

// ---- notices ---------------------------------------------------------------------

void CorvanPaneDelivery::playSound()
{
  if (!mySoundFile.isEmpty())
    CorvanSoundPlayer::getIt()->play(mySoundFile);
}

void CorvanPaneDelivery::showNotice(OvQMessageBox *&box, int &boxRobotId, const QString &text)
{
  boxRobotId = myRobotId;
  if (box == nullptr)
  {
    box = new OvQMessageBox(this);
    box->setWindowTitle(OvQEnv::getIt()->getAppName());
    box->setIcon(1);
    box->setButtonText(0, tr("OK"));
    box->setDefaultButton(0);
    box->setEscapeButton(0);
  }
  box->setText(text);
  box->show();
}

void CorvanPaneDelivery::showWarning(const QString &text)
{
  // The robot's name comes from its server: the text stays plain.
  OvQMessageBox box(this);
  box.setWindowTitle(OvQEnv::getIt()->getAppName());
  box.setIcon(2);
  box.setText(text);
  box.setButtonText(0, tr("OK"));
  box.setDefaultButton(0);
  box.setEscapeButton(0);
  box.exec();
}
