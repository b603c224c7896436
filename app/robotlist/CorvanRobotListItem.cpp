/*
 * Shows one robot as a small widget in the robots list: a name with an icon, status and mode
 * lines, and a row of indicators. Texts and indicators are pulled through refreshData, while
 * waits, motors, localization, docking and messages arrive as signals that set condition flags.
 * Those flags, the pending messages and the user's preferences are weighed in isAttentionNeeded,
 * which decides whether the row is marked in the flash colour. The current robot is highlighted
 * instead and is not marked. Conditions that already existed are evaluated on the first show, once
 * a main window exists.
 */
#include "CorvanRobotListItem.h"

#include "CorvanMainWindow.h"
#include "CorvanMultiRobotUserPrefs.h"
#include "CorvanRobotList.h"
#include "CorvanStatusComm.h"
#include "CorvanStatusIdleProcessing.h"
#include "CorvanStatusRobotTemperature.h"
#include "CorvanStatusRobotVoltage.h"
#include "CorvanStatusSafeDrive.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQClientMessageMgr.h"
#include "OvQDockingStatusData.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQRobotData.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"

#include <QFocusEvent>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QShowEvent>

#include <algorithm>
#include <initializer_list>

namespace {

const char *const ICON_FOLDER = "robot/";

/// The small robot shown beside the current robot's name, and a blank of
/// its size for the others; read once from the icon folder and shared.
const QPixmap &robotPixmap(bool isCurrent)
{
  // Held by pointer, so no QPixmap destructor runs at program exit, after the application object
  // is gone. The unguarded first read relies on being called from the GUI thread.
  static const QPixmap *robot = nullptr;
  static const QPixmap *blank = nullptr;
  if (robot == nullptr)
  {
    robot = new QPixmap(
        OvQEnv::getIt()->getPixmap(QStringLiteral("robot_small.png"), QString::fromLatin1(ICON_FOLDER)));
    QPixmap readBlank =
        OvQEnv::getIt()->getPixmap(QStringLiteral("robot_small_blank.png"), QString::fromLatin1(ICON_FOLDER));
    // Both icons must have one size, or the name line would change its layout whenever a robot
    // becomes current. A picture that could not be read is left as it is, since there is no size
    // to match.
    if (!robot->isNull() && !readBlank.isNull() && readBlank.size() != robot->size())
      readBlank = readBlank.scaled(robot->size());
    blank = new QPixmap(readBlank);
  }
  return isCurrent ? *robot : *blank;
}

} // namespace

// The children are built before the data handlers are connected and run, since those write into
// the labels. The list is the first parent and is also kept in myList, which is tested for null
// before each use.
CorvanRobotListItem::CorvanRobotListItem(int robotId, CorvanRobotList *list, int displayFields)
  : QWidget(list),
    myList(list),
    myRobotId(robotId),
    myLayout(nullptr),
    myNameBox(nullptr),
    myNameLabel(nullptr),
    myIconLabel(nullptr),
    myStatusLabel(nullptr),
    myModeLabel(nullptr),
    myStatusBox(nullptr),
    myComm(nullptr),
    myVoltage(nullptr),
    myTemperature(nullptr),
    mySafeDrive(nullptr),
    myIdleProcessing(nullptr),
    myWaitRemaining(0),
    myIsCurrent(false),
    myIsFlash(false),
    myIsFlashOn(false),
    myIsShown(false),
    myIsMotorsDisabled(false),
    myIsLost(false),
    myIsDockingShutdown(false),
    myIsPaused(false),
    myFlashCount(0),
    myFlashColor(255, 170, 0)
{
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  // Without a toolkit the item stays an empty widget with null children. That is why
  // setDisplayFields, refreshData, refreshStatusText, refreshColors and showEvent test a child
  // pointer before they go on.
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  myName = toolkit->robotName();
  myRobotDataPtr = toolkit->getRobotData();
  myRobotStatusDataPtr = toolkit->getRobotStatusData();
  myDockingStatusDataPtr = toolkit->getDockingStatusData();
  myMessageMgrPtr = toolkit->getMessageMgr();

  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  myLayout = new QGridLayout(this);
  myLayout->setContentsMargins(1, 1, 1, 1);
  myLayout->setSpacing(1);
  // The name box spans the three columns, but the lines below it start in column 1, so this
  // minimum width is their indent under the name.
  myLayout->setColumnMinimumWidth(0, 15);
  myLayout->setColumnStretch(2, 3);

  myNameBox = new OvQHBox(this, "nameBox");
  myNameLabel = new QLabel(myNameBox);
  myNameLabel->setTextFormat(Qt::PlainText);
  QFont bold = myNameLabel->font();
  bold.setBold(true);
  myNameLabel->setFont(bold);
  myNameLabel->setText(myName);
  myNameLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  myNameLabel->setAutoFillBackground(true);
  myIconLabel = new QLabel(myNameBox);
  // The icon label takes the rest of the name line, so the highlight behind the two labels runs on
  // past the end of the name.
  myIconLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  myIconLabel->setPixmap(robotPixmap(false));
  // Measured after the icon is set, so that the taller of text and icon counts. With one fixed
  // height for both labels, their backgrounds form an even band.
  const int nameHeight = std::max(myNameLabel->sizeHint().height(), myIconLabel->sizeHint().height());
  myNameLabel->setFixedHeight(nameHeight);
  myIconLabel->setFixedHeight(nameHeight);
  myLayout->addWidget(myNameBox, 0, 0, 1, 3);

  myStatusLabel = new QLabel(this);
  myStatusLabel->setTextFormat(Qt::PlainText);
  myLayout->addWidget(myStatusLabel, 1, 1, Qt::AlignLeft);
  myModeLabel = new QLabel(this);
  myModeLabel->setTextFormat(Qt::PlainText);
  myLayout->addWidget(myModeLabel, 2, 1, Qt::AlignLeft);

  myStatusBox = new OvQHBox(this, "statusBox");
  myStatusBox->setSpacing(3);
  myComm = new CorvanStatusComm(robotId, myStatusBox, false);
  myVoltage = new CorvanStatusRobotVoltage(robotId, myStatusBox, false, false);
  // Decided once, here: a robot that reports no temperature at this moment has a null
  // myTemperature for the item's life, and every use tests for it. The same holds for
  // myIdleProcessing below.
  if (!myRobotDataPtr.isNull() && myRobotDataPtr->hasTemperature())
    myTemperature = new CorvanStatusRobotTemperature(robotId, myStatusBox, false, false);
  mySafeDrive = new CorvanStatusSafeDrive(robotId, myStatusBox, false, false);
  if (!myRobotStatusDataPtr.isNull() &&
      myRobotStatusDataPtr->isStatusAvailable(OvQRobotStatusData::STATUS_IDLE_PROCESSING))
    myIdleProcessing = new CorvanStatusIdleProcessing(robotId, myStatusBox, false, false);
  myLayout->addWidget(myStatusBox, 3, 1, Qt::AlignLeft);

  for (QWidget *child : std::initializer_list<QWidget *>{myNameBox, myNameLabel, myIconLabel, myStatusLabel,
                                                        myModeLabel, myVoltage, myTemperature})
  {
    // myTemperature may be null.
    if (child == nullptr)
      continue;
    // A text label that takes the focus keeps a text document of its own
    // (some 17 KB and 0.4 ms to make, three an item, a thousand items in a
    // fleet). A click on a label that does not reaches the item, which
    // takes the focus for the list all the same, and no child here is a tab
    // stop (each hands its focus on).
    if (child != myNameLabel && child != myStatusLabel && child != myModeLabel)
      child->setFocusPolicy(Qt::StrongFocus);
    // Focus meant for a child goes to the item, whose focus handlers recolour the name.
    child->setFocusProxy(this);
  }

  myBackgroundColor = parentBackgroundColor();
  // In the list's viewport a widget would take the viewport's role (Base)
  // for its background; the item paints its own colour.
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);
  setPaletteBackgroundColor(myBackgroundColor);

  // When connectInitialized returns true the handler is called directly instead of being awaited
  // as a signal. The same pattern serves the status and docking data below.
  if (!myRobotDataPtr.isNull() &&
      myRobotDataPtr->connectInitialized(this, SLOT(handleRobotDataInitialized()), nullptr))
    handleRobotDataInitialized();
  // Run from here, the handler only connects the change signals: myIsShown is still false, so the
  // present states are read later, in evaluateOnFirstShow.
  if (!myRobotStatusDataPtr.isNull() &&
      myRobotStatusDataPtr->connectInitialized(this, SLOT(handleStatusDataInitialized()), nullptr))
    handleStatusDataInitialized();
  if (!myDockingStatusDataPtr.isNull() &&
      myDockingStatusDataPtr->connectInitialized(this, SLOT(handleDockingStatusDataInitialized()), nullptr))
    handleDockingStatusDataInitialized();
  if (!myMessageMgrPtr.isNull())
  {
    connect(myMessageMgrPtr.data(), &OvQMessageMgr::messagePending, this, &CorvanRobotListItem::handleMessagePending);
    connect(myMessageMgrPtr.data(), &OvQMessageMgr::messageClosed, this, &CorvanRobotListItem::handleMessageClosed);
  }

  setPaletteBackgroundColor(myBackgroundColor);
  // This already calls the list's robotRowHeightChanged while the constructor is still running, so
  // the list must cope with being told of an item it is just creating.
  setDisplayFields(displayFields);
  adjustSize();
}

CorvanRobotListItem::~CorvanRobotListItem()
{
  qDebug("%sCorvanRobotListItem::dtor() robot id %i isCurrent %i isFlash %i isMsgPending %i",
         OvQ::getRobotLogPrefix(myRobotId), myRobotId, myIsCurrent ? 1 : 0, myIsFlash ? 1 : 0,
         (myIsMotorsDisabled || myIsLost || myIsDockingShutdown || myIsPaused) ? 1 : 0);
}

int CorvanRobotListItem::robotId() const
{
  return myRobotId;
}

// The list orders its rows by this key, the robot's name as the constructor read it from the
// toolkit.
QString CorvanRobotListItem::getSortKey() const
{
  return myName;
}

bool CorvanRobotListItem::isCurrent() const
{
  return myIsCurrent;
}

QColor CorvanRobotListItem::backgroundColor() const
{
  return palette().color(QPalette::Window);
}

QWidget *CorvanRobotListItem::statusBox() const
{
  return myStatusBox;
}

// ---- colours ------------------------------------------------------------

QColor CorvanRobotListItem::parentBackgroundColor() const
{
  // Read afresh on each call, so that flashOff returns to the list's present colour even if the
  // palette has changed since the item was made. The role is asked of the viewport because it need
  // not be Window.
  if (!myList.isNull())
    return myList->viewport()->palette().color(myList->viewport()->backgroundRole());
  if (parentWidget() != nullptr)
    return parentWidget()->palette().color(parentWidget()->backgroundRole());
  return palette().color(QPalette::Base);
}

void CorvanRobotListItem::setWidgetBackground(QWidget *widget, const QColor &color)
{
  if (widget == nullptr)
    return;
  // An equal colour is not enough to skip the work: it may only be inherited, and would then
  // change with the parent. The widget is left alone only when its own palette sets the brush.
  if (widget->palette().color(QPalette::Window) == color &&
      widget->palette().isBrushSet(QPalette::Active, QPalette::Window))
    return;
  // A palette of the one role: every other role still comes from the parent.
  QPalette colors;
  colors.setColor(QPalette::Window, color);
  widget->setPalette(colors);
}

void CorvanRobotListItem::setPaletteBackgroundColor(const QColor &color)
{
  // The lines and indicators draw no background of their own: the item's
  // colour, which they inherit, shows through them.
  setWidgetBackground(this, color);
  // The name and icon labels are left out because refreshColors gives them colours of their own.
  // Null indicators are passed over by setWidgetBackground.
  for (QWidget *child : std::initializer_list<QWidget *>{myStatusLabel, myModeLabel, myStatusBox, myComm, myVoltage,
                                                        myTemperature, mySafeDrive, myIdleProcessing})
    setWidgetBackground(child, color);
  // Must follow the change of the item's palette, from which refreshColors takes the name's
  // background when the robot is not current.
  refreshColors();
}

void CorvanRobotListItem::refreshColors()
{
  if (!OVQ_ASSERT(myNameLabel != NULL))
    return;
  const QPalette &colors = palette();
  QColor background;
  QColor foreground;
  if (myIsCurrent)
  {
    // Either focus counts: a click gives it to the item, the keyboard may leave it with the list.
    // In both cases the highlight has to look active.
    const bool isFocused = hasFocus() || (!myList.isNull() && myList->hasFocus());
    const QPalette::ColorGroup group = isFocused ? QPalette::Active : QPalette::Inactive;
    background = colors.color(group, QPalette::Highlight);
    foreground = colors.color(group, QPalette::HighlightedText);
  }
  else
  {
    // For a robot that is not current the name line follows the item's own background, so the
    // flash colour also appears behind the name.
    background = colors.color(QPalette::Window);
    foreground = colors.color(QPalette::Active, QPalette::WindowText);
  }
  QPalette nameColors;
  nameColors.setColor(QPalette::Window, background);
  nameColors.setColor(QPalette::WindowText, foreground);
  myNameLabel->setPalette(nameColors);
  myIconLabel->setAutoFillBackground(true);
  QPalette iconColors;
  iconColors.setColor(QPalette::Window, background);
  myIconLabel->setPalette(iconColors);
  myIconLabel->setPixmap(robotPixmap(myIsCurrent));
}

void CorvanRobotListItem::repaintColors()
{
  refreshColors();
}

// Focus chooses between the active and the inactive highlight of the current robot, so gaining and
// losing it both recolour the name line.
void CorvanRobotListItem::focusInEvent(QFocusEvent *event)
{
  QWidget::focusInEvent(event);
  refreshColors();
}

void CorvanRobotListItem::focusOutEvent(QFocusEvent *event)
{
  QWidget::focusOutEvent(event);
  refreshColors();
}

// ---- data ---------------------------------------------------------------

void CorvanRobotListItem::setDisplayFields(int fields)
{
  if (myStatusLabel == nullptr)
    return;
  myStatusLabel->setVisible((fields & FIELD_STATUS) != 0);
  myModeLabel->setVisible((fields & FIELD_MODE) != 0);
  myStatusBox->setVisible((fields & FIELD_ICONS) != 0);
  const bool isShowingDetails = (fields & FIELD_DETAILS) != 0;
  // The details switch adds no line of its own; it changes what the voltage and temperature
  // indicators show, and so perhaps their width.
  myVoltage->setShowDetails(isShowingDetails);
  if (myTemperature != nullptr)
    myTemperature->setShowDetails(isShowingDetails);
  myStatusBox->updateGeometry();
  // The order matters: the layout must take in the shown and hidden children before adjustSize
  // reads the size hint, and the item must have its new size before the list fits the row to it.
  myLayout->activate();
  updateGeometry();
  adjustSize();
  if (!myList.isNull())
    myList->robotRowHeightChanged(myRobotId);
}

// Polled by the list for the items in view, so it runs often and must stay cheap. It changes no
// condition flag and so never starts or ends a mark.
void CorvanRobotListItem::refreshData()
{
  refreshRobotData();
  if (myComm == nullptr)
    return;
  myComm->refresh();
  if (myTemperature != nullptr)
    myTemperature->refresh();
  myVoltage->refresh();
  mySafeDrive->refresh();
  // This indicator is handed its state instead of reading it; without status data it is told that
  // nothing is pending.
  if (myIdleProcessing != nullptr)
    myIdleProcessing->handleIdleProcessingPendingChanged(
        !myRobotStatusDataPtr.isNull() && myRobotStatusDataPtr->isIdleProcessingPending());
}

void CorvanRobotListItem::handleRobotDataInitialized()
{
  // Drops every connection from the robot data to this item, the one for its initialization
  // included. Later changes of the texts come through refreshData.
  if (!myRobotDataPtr.isNull())
    disconnect(myRobotDataPtr.data(), nullptr, this, nullptr);
  handleRobotDataChanged();
}

void CorvanRobotListItem::handleRobotDataChanged()
{
  if (!OVQ_ASSERT(myRobotDataPtr))
    return;
  refreshRobotData();
}

void CorvanRobotListItem::refreshRobotData()
{
  if (myRobotDataPtr.isNull())
    return;
  refreshStatusText();
  if (myModeLabel != nullptr)
    myModeLabel->setText(myRobotDataPtr->getMode());
}

void CorvanRobotListItem::refreshStatusText()
{
  if (myStatusLabel == nullptr)
    return;
  // Reached from the wait handlers and evaluateStatusData; refreshRobotData returns before this
  // when the data is gone.
  if (myRobotDataPtr.isNull())
  {
    myStatusLabel->clear();
    return;
  }
  const QString status = myRobotDataPtr->getStatus();
  // The remaining wait is added in whole minutes, rounded down, from 60 seconds on: 150 gives "(2
  // minutes)", 119 gives "(1 minute)", 45 gives "(45 seconds)". Zero or less adds nothing.
  QString text = status;
  // Both markers are filled at once: a status text from the server that
  // holds a marker of its own stays as it is.
  if (myWaitRemaining >= 120)
    text = tr("%1  (%2 minutes)").arg(status, QString::number(myWaitRemaining / 60));
  else if (myWaitRemaining >= 60)
    text = tr("%1  (%2 minute)").arg(status, QString::number(1));
  else if (myWaitRemaining >= 2)
    text = tr("%1  (%2 seconds)").arg(status, QString::number(myWaitRemaining));
  else if (myWaitRemaining == 1)
    text = tr("%1  (%2 second)").arg(status, QString::number(1));
  myStatusLabel->setText(text);
}

void CorvanRobotListItem::handleStatusDataInitialized()
{
  if (!OVQ_ASSERT(myRobotStatusDataPtr))
    return;
  OvQRobotStatusData *statusData = myRobotStatusDataPtr.data();
  // Clears earlier connections first, so that a second run does not connect the handlers twice and
  // handle each change double.
  disconnect(statusData, nullptr, this, nullptr);
  connect(statusData, &OvQRobotStatusData::waitStarted, this, &CorvanRobotListItem::handleWaitStarted);
  connect(statusData, &OvQRobotStatusData::waitComplete, this, &CorvanRobotListItem::handleWaitComplete);
  connect(statusData, &OvQRobotStatusData::waitRemainingChanged, this,
          &CorvanRobotListItem::handleWaitRemainingChanged);
  connect(statusData, &OvQRobotStatusData::motorsStateChanged, this, &CorvanRobotListItem::handleMotorsStateChanged);
  connect(statusData, &OvQRobotStatusData::localizationStateChanged, this,
          &CorvanRobotListItem::handleLocalizationStateChanged);
  // Before the first show only the signals are followed; evaluateOnFirstShow reads the states
  // later.
  if (myIsShown)
    evaluateStatusData();
}

void CorvanRobotListItem::evaluateStatusData()
{
  OvQRobotStatusData *statusData = myRobotStatusDataPtr.data();
  if (statusData == nullptr)
    return;
  // States that were set before the signals were connected are fed through the same handlers, so
  // the flags and the mark come out as if the changes had just been signalled.
  handleMotorsStateChanged(statusData->getMotorsState());
  handleLocalizationStateChanged(statusData->getLocalizationState());
  if (statusData->isWaiting())
  {
    // Only a pause without a time limit counts as paused. Another wait leaves the flag false and
    // shows just its remaining time.
    myIsPaused = statusData->isStatusAvailable(OvQRobotStatusData::STATUS_PAUSE) &&
                 statusData->getWaitState(OvQRobotStatusData::STATUS_PAUSE) == OvQRobotStatusData::WAIT_UNLIMITED;
    myWaitRemaining = statusData->getWaitRemaining();
  }
  else
  {
    myIsPaused = false;
    myWaitRemaining = 0;
  }
  refreshStatusText();
  if (myIsPaused)
    updateAttention(true);
}

void CorvanRobotListItem::handleDockingStatusDataInitialized()
{
  if (!OVQ_ASSERT(myDockingStatusDataPtr))
    return;
  disconnect(myDockingStatusDataPtr.data(), nullptr, this, nullptr);
  // Before the first show the docking data is not followed at all. evaluateOnFirstShow calls this
  // again once myIsShown is set, if the data is initialized by then; otherwise its initialization
  // signal brings it here later.
  if (myIsShown)
  {
    connect(myDockingStatusDataPtr.data(), &OvQDataSubject::dataChanged, this,
            &CorvanRobotListItem::handleDockingStatusDataChanged);
    handleDockingStatusDataChanged();
  }
}

// ---- attention ----------------------------------------------------------

void CorvanRobotListItem::handleWaitStarted(int statusType, int value)
{
  // A timed wait and a pause replace each other, so each branch resets the other's field. A timed
  // wait that follows a pause may therefore end the mark, while a pause starts it and shows no
  // remaining time.
  if (statusType == OvQRobotStatusData::STATUS_WAIT)
  {
    myIsPaused = false;
    myWaitRemaining = value;
    checkAttentionCleared();
  }
  else if (statusType == OvQRobotStatusData::STATUS_PAUSE)
  {
    myIsPaused = true;
    myWaitRemaining = 0;
    updateAttention(true);
  }
  refreshStatusText();
}

// Whatever kind of wait ended, the pause flag is cleared. The remaining time is not reset here; it
// changes with handleWaitRemainingChanged or the next wait.
void CorvanRobotListItem::handleWaitComplete(int, int)
{
  myIsPaused = false;
  checkAttentionCleared();
  refreshStatusText();
}

void CorvanRobotListItem::handleWaitRemainingChanged(int seconds)
{
  myWaitRemaining = seconds;
  refreshStatusText();
}

void CorvanRobotListItem::handleMotorsStateChanged(int state)
{
  if (!OVQ_ASSERT((state >= 0) && (state < OvQRobotStatusData::MOTORS_STATE_COUNT)))
    return;
  // State 0 is the one that clears the condition; every other state in range counts as disabled.
  if (state == 0)
  {
    myIsMotorsDisabled = false;
    checkAttentionCleared();
    return;
  }
  const bool wasDisabled = myIsMotorsDisabled;
  myIsMotorsDisabled = true;
  // Only the change into the disabled condition blinks. Moving from one non-zero state to another
  // must not restart a blink that has already settled.
  if (!wasDisabled)
    updateAttention(true);
}

void CorvanRobotListItem::handleLocalizationStateChanged(int state)
{
  // State 2 sets the condition, and each report of it restarts the blinking. States 0, 1 and 3
  // clear it; any other value leaves the flag as it was.
  if (state == 2)
  {
    myIsLost = true;
    updateAttention(true);
  }
  else if (state == 0 || state == 1 || state == 3)
  {
    myIsLost = false;
    checkAttentionCleared();
  }
}

void CorvanRobotListItem::handleDockingStatusDataChanged()
{
  if (!OVQ_ASSERT(myDockingStatusDataPtr))
    return;
  const bool wasShutdown = myIsDockingShutdown;
  // With 30, 29, 28 seconds reported in turn, only the 30 starts the blinking; a later 0 clears
  // the flag.
  if (myDockingStatusDataPtr->getSecondsToShutdown() >= 1)
  {
    myIsDockingShutdown = true;
    // The data's every change comes here: only the condition's start blinks.
    if (!wasShutdown)
      updateAttention(true);
  }
  else
  {
    myIsDockingShutdown = false;
    checkAttentionCleared();
  }
}

void CorvanRobotListItem::handleMessagePending(int robotId, int messageId)
{
  qDebug("%sCorvanRobotListItem::handleMessagePending(%i, %i)", OvQ::getRobotLogPrefix(myRobotId), robotId,
         messageId);
  // The notice alone marks nothing: updateAttention asks isAttentionNeeded, which goes by the
  // number of message boxes and the preferences.
  updateAttention(true);
}

void CorvanRobotListItem::handleMessageClosed(int robotId, int messageId)
{
  if (!OVQ_ASSERT(myMessageMgrPtr))
    return;
  qDebug("%sCorvanRobotListItem::handleMessageClosed(%i, %i)", OvQ::getRobotLogPrefix(myRobotId), robotId,
         messageId);
  // The mark stays while another box is open or another condition holds.
  checkAttentionCleared();
}

void CorvanRobotListItem::handleMainMessagePending(int robotId)
{
  // The main window signals for all robots, so each item picks out its own.
  if (robotId != myRobotId)
    return;
  qDebug("%sCorvanRobotListItem::handleMainMessagePending()", OvQ::getRobotLogPrefix(myRobotId));
  updateAttention(true);
}

void CorvanRobotListItem::handleMultiRobotPrefsChanged()
{
  // A changed preference can work both ways: a marked row may have lost its last reason, an
  // unmarked one may have gained one from a condition that was already there.
  if (myIsFlash)
    checkAttentionCleared();
  else
    updateAttention(true);
}

bool CorvanRobotListItem::isAttentionNeeded()
{
  CorvanMainWindow *mainWindow = CorvanMainWindow::findIt();
  CorvanMultiRobotUserPrefs *prefs = mainWindow != nullptr ? mainWindow->multiRobotPrefs() : nullptr;
  // Without a main window or preferences every kind of notice counts as switched on.
  auto isOn = [prefs](bool (CorvanMultiRobotUserPrefs::*getter)() const) {
    return prefs == nullptr || (prefs->*getter)();
  };
  if (!myMessageMgrPtr.isNull() && myMessageMgrPtr->getMessageBoxCount() > 0 &&
      isOn(&CorvanMultiRobotUserPrefs::isNotifyPendingPopupMsg))
    return true;
  if (mainWindow != nullptr && mainWindow->isMessagePending(myRobotId) &&
      isOn(&CorvanMultiRobotUserPrefs::isNotifyPendingSystemMsg))
    return true;
  // Each condition counts only with its own preference: a robot both lost and paused, with the
  // notice for lost switched off, is still marked for the pause.
  return (myIsMotorsDisabled && isOn(&CorvanMultiRobotUserPrefs::isNotifyMotorsDisabled)) ||
         (myIsLost && isOn(&CorvanMultiRobotUserPrefs::isNotifyLost)) ||
         (myIsDockingShutdown && isOn(&CorvanMultiRobotUserPrefs::isNotifyDockingShutdown)) ||
         (myIsPaused && isOn(&CorvanMultiRobotUserPrefs::isNotifyPaused));
}

void CorvanRobotListItem::updateAttention(bool isBlinking)
{
  if (myIsCurrent || !isAttentionNeeded())
    return;
  if (isBlinking)
  {
    startFlash();
    return;
  }
  // Sets the steady mark: with the count already at FLASH_STEPS, flashOn paints the colour and
  // flashOff refuses to take it away.
  myIsFlash = true;
  myFlashCount = FLASH_STEPS;
  flashOn();
}

void CorvanRobotListItem::checkAttentionCleared()
{
  // One cleared condition does not end the mark; it goes only when no reason is left.
  if (!isAttentionNeeded())
    stopFlash();
}

// ---- flashing -----------------------------------------------------------

void CorvanRobotListItem::startFlash()
{
  if (myIsCurrent)
    return;
  // Paints nothing itself: the next flashOn does, which keeps the rows blinking in step. A row
  // already marked starts its blinking over from zero.
  myIsFlash = true;
  myFlashCount = 0;
}

void CorvanRobotListItem::flashOn()
{
  if (!myIsFlash)
    return;
  // On and off steps are both counted, up to FLASH_STEPS. At that limit flashOn still paints but
  // flashOff does nothing, so the blinking ends in a steady colour.
  if (myFlashCount < FLASH_STEPS)
    ++myFlashCount;
  myIsFlashOn = true;
  if (backgroundColor() != myFlashColor)
    setPaletteBackgroundColor(myFlashColor);
}

void CorvanRobotListItem::flashOff()
{
  if (!myIsFlash || myFlashCount >= FLASH_STEPS)
    return;
  myIsFlashOn = false;
  ++myFlashCount;
  const QColor normal = parentBackgroundColor();
  // Setting the palette touches the item and all its children, so it is done only for a real
  // change of colour.
  if (backgroundColor() != normal)
    setPaletteBackgroundColor(normal);
}

void CorvanRobotListItem::stopFlash()
{
  // The count is reset first because flashOff does nothing at FLASH_STEPS, and a settled row would
  // keep its colour. myIsFlash is cleared afterwards, since flashOff also needs it set.
  myFlashCount = 0;
  flashOff();
  myIsFlash = false;
  update();
}

// ---- current robot and first show -----------------------------------------

void CorvanRobotListItem::setCurrent(bool isCurrent)
{
  if (isCurrent == myIsCurrent)
    return;
  qDebug("%sCorvanRobotListItem::setCurrent() new = %i old = %i msgCount = %i", OvQ::getRobotLogPrefix(myRobotId),
         isCurrent ? 1 : 0, myIsCurrent ? 1 : 0,
         myMessageMgrPtr.isNull() ? -1 : myMessageMgrPtr->getMessageBoxCount());
  // Set before the calls below: updateAttention and refreshColors both go by it, and a robot
  // losing its place could not be marked while it still counted as current.
  myIsCurrent = isCurrent;
  if (isCurrent)
  {
    // The mark goes once the robot's boxes are up: it is what tells the
    // operator that the robot waits for an answer.
    if (!myMessageMgrPtr.isNull())
      myMessageMgrPtr->showAllMessageBoxes();
    // Stops the mark even if a reason remains, as the current robot carries none.
    stopFlash();
  }
  else if (myIsShown)
  {
    // The robot's own boxes and the main window's boxes for it are put away. What is still
    // unanswered then shows as a steady mark, without blinking, since the operator has just seen
    // it.
    if (!myMessageMgrPtr.isNull())
      myMessageMgrPtr->hideAllMessageBoxes();
    if (CorvanMainWindow *mainWindow = CorvanMainWindow::findIt())
      mainWindow->hideAllMessageBoxes(myRobotId);
    updateAttention(false);
  }
  refreshColors();
  update();
}

void CorvanRobotListItem::showEvent(QShowEvent *event)
{
  // Spontaneous shows come from the window system, such as a restored window, and do not count.
  // Without a main window myIsShown stays false, so a later show tries again.
  if (!myIsShown && !event->spontaneous() && CorvanMainWindow::findIt() != nullptr && myNameLabel != nullptr)
    evaluateOnFirstShow();
  QWidget::showEvent(event);
}

void CorvanRobotListItem::evaluateOnFirstShow()
{
  // Used without a null test: showEvent calls this only when the main window exists.
  CorvanMainWindow *mainWindow = CorvanMainWindow::findIt();
  // Must be set before the docking handler below, which connects and reads its data only for a
  // shown item.
  myIsShown = true;
  CorvanMultiRobotUserPrefs *prefs = mainWindow->multiRobotPrefs();
  // Disconnecting first keeps it to a single connection, so a change is not handled twice.
  disconnect(prefs, &OvQUserPrefs::prefsChanged, this, &CorvanRobotListItem::handleMultiRobotPrefsChanged);
  connect(prefs, &OvQUserPrefs::prefsChanged, this, &CorvanRobotListItem::handleMultiRobotPrefsChanged);
  disconnect(mainWindow, &CorvanMainWindow::messagePending, this, &CorvanRobotListItem::handleMainMessagePending);
  connect(mainWindow, &CorvanMainWindow::messagePending, this, &CorvanRobotListItem::handleMainMessagePending);

  // Picks up a system message that was pending before the item began to listen to the main window.
  if (!myIsCurrent && mainWindow->isMessagePending(myRobotId))
    updateAttention(true);
  evaluateStatusData();
  // The docking data's later changes are followed from now on.
  if (!myDockingStatusDataPtr.isNull() && myDockingStatusDataPtr->isInitialized())
    handleDockingStatusDataInitialized();
  if (myIsCurrent && !myMessageMgrPtr.isNull())
    myMessageMgrPtr->showAllMessageBoxes();
}
