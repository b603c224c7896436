/*
 * Keeps the robot and application messages in a map from robot id to message kind to record, and
 * turns robot events into boxes. The raising slots build a text and hand it to showMessageBox(),
 * which creates or updates the box and then either shows it or marks it as waiting. Waiting boxes
 * come up through showAllMessageBoxes(), and hideAllMessageBoxes() returns visible ones to
 * waiting. The record's flags and time stamp are shared by these paths, and they decide on
 * once-only messages and on the pause between repeated warnings. Paused schedules take an extra
 * step that maps a robot to the one its schedule, and so its message, is filed under.
 */
#include "CorvanRobotMessages.h"

#include "CorvanMainSplitterPane.h"
#include "OvQEnv.h"
#include "OvQMessageBox.h"
#include "OvQRobotToolkit.h"
#include "OvQScheduleData.h"

#include <QByteArray>
#include <QChar>
#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include <utility>
#include <vector>

namespace
{
/// The routes, goals and schedule pane reports the overdue state.
const int ROUTES_PANE_ID = 1;

/// The user sees the texts under the main window's translation context.
QString windowText(const char *text)
{
  return QCoreApplication::translate("CorvanMainWindow", text);
}

QString appName()
{
  return OvQEnv::getIt()->getAppName();
}

/// Milliseconds since the stamp, worked out in 64 bits so that a stamp of
/// long ago never reads as a recent one.
long long msecsSince(const OvTime &stamp)
{
  const OvTime now;
  // The cast makes the subtraction and the multiplication run in 64 bits; in 32 bits the product
  // would overflow after about 24 days. From 10 s 100 ms to 12 s 900 ms the result is 2 * 1000 +
  // 800 = 2800.
  return (static_cast<long long>(now.getSeconds()) - stamp.getSeconds()) * 1000 +
         (now.getMilliseconds() - stamp.getMilliseconds());
}

/// A slot given as a plain signature gets the code SLOT() puts in front.
QByteArray slotSignature(const char *slot)
{
  QByteArray signature(slot);
  // SLOT() puts a digit before the signature, so a leading digit means the code is there already.
  // "close()" becomes "1close()", while "1close()" and an empty signature stay as they are.
  if (!signature.isEmpty() && (signature.at(0) < '0' || signature.at(0) > '9'))
    signature.prepend('1');
  return signature;
}
} // namespace

// The function is kept instead of an id, as the window's robot changes; it is called anew whenever
// a message has to be placed.
CorvanRobotMessages::CorvanRobotMessages(QWidget *window, std::function<int()> windowRobotId)
  : QObject(window), myWindow(window), myWindowRobotId(std::move(windowRobotId))
{
}

CorvanRobotMessages::~CorvanRobotMessages() = default;

// Works in three steps: find or make the record and its box, refresh text, size and time, then
// decide between showing and waiting. The box is complete before that decision, so a waiting
// message later needs no more than show().
void CorvanRobotMessages::showMessageBox(int robotId, int kind, const QString &text,
                                         Qt::TextFormat textFormat, int icon,
                                         const QString &settingsKey, bool isOnce, bool isAnnounce,
                                         QObject *receiver, const char *slot,
                                         const QString &buttonText)
{
  // Tested before the map is touched, so a message that is turned off adds no record and leaves an
  // existing one unchanged.
  if (!settingsKey.isEmpty() && !OvQOptionalMessageBox::isShowMessage(settingsKey))
    return;

  // The index operator creates missing entries with their default values. The pointer stays good
  // while other records come and go, as std::map does not move its elements; only erasing this
  // record ends it.
  MessageInfo *msgInfo = &myMessageMap[robotId][kind];

  // The guarded pointer is null on the first raise and also after the box was deleted elsewhere;
  // in both cases a new box is made.
  if (msgInfo->myBox.isNull())
  {
    OvQMessageBox *box;
    if (settingsKey.isEmpty())
      box = new OvQMessageBox(myWindow, "OvQInfoBox", Qt::WindowFlags());
    else
      box = new OvQOptionalMessageBox(settingsKey, myWindow, "OvQOptionalInfoBox",
                                      Qt::WindowFlags(), true);
    box->setWindowTitle(appName());
    // Raised by the robots and the program, never at the operator's asking:
    // a letter typed into the window does not answer it, and a notice that
    // asks nothing leaves the keyboard to the window (a drive key pressed
    // next drives).
    box->setUnprompted(true);
    if (receiver == nullptr || slot == nullptr)
      box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setTextFormat(textFormat);
    box->setText(text);
    box->setIcon(icon);
    if (kind == SCHEDULER_PAUSED)
    {
      const QPixmap pixmap = OvQEnv::getIt()->getPixmap(QStringLiteral("scheduler_paused_msg.png"),
                                                        QStringLiteral("corvan/"));
      // Without the picture the box keeps the plain icon set just above.
      if (!pixmap.isNull())
        box->setIconPixmap(pixmap);
    }
    // Only a null text, the default argument, gives OK; a text that is empty but not null is used
    // as it is.
    box->setButtonText(0, buttonText.isNull() ? windowText("OK") : buttonText);
    box->setDefaultButton(0);
    // Button 0 is the default and the escape button, so Enter and Escape give the same answer as a
    // click on it.
    box->setEscapeButton(0);
    // Connected only when the box is made; connecting on later raises too would call the slot
    // several times for one click. The slot may take fewer arguments than the signal, as close()
    // does.
    if (receiver != nullptr && slot != nullptr)
      connect(box, SIGNAL(buttonClicked(int)), receiver, slotSignature(slot).constData());
    msgInfo->myBox = box;
  }
  else
  {
    msgInfo->myBox->setTextFormat(textFormat);
    msgInfo->myBox->setText(text);
    msgInfo->myBox->setIcon(icon);
  }

  // The new text may need more or less room than the one the box was last sized for.
  msgInfo->myBox->adjustSize();
  // Stamped even if the box ends up waiting, so isRaisedRecently() counts from the raise and not
  // only from the showing.
  msgInfo->myTime = OvTime();
  msgInfo->myHasTime = true;

  // Comes after the update above, so a box that is still open shows the new text, but one the user
  // has closed is not opened again.
  if (isOnce && msgInfo->myIsShown)
    return;
  // Without a function the window counts as showing robot 0, and then only robot 0's messages can
  // be shown at once.
  const int windowRobotId = myWindowRobotId ? myWindowRobotId() : 0;
  // With the window on robot 5, a message of robot 5 or robot 0 is shown and one of robot 7 waits.
  // While the window is hidden, all of them wait.
  if (!myWindow->isVisible() || (robotId != 0 && robotId != windowRobotId))
  {
    msgInfo->myIsPending = true;
    if (isAnnounce)
      emit messagePending(robotId);
    return;
  }
  msgInfo->myIsPending = false;
  msgInfo->myIsShown = true;
  msgInfo->myBox->show();
}

void CorvanRobotMessages::showSubRobotShutdownMessage(int robotId, const QString &text,
                                                      QObject *receiver, const char *slot)
{
  // The empty settings key makes a box that cannot be turned off. It is raised once-only and
  // announced, so a robot that is not on display is still reported through messagePending().
  showMessageBox(robotId, SUB_ROBOT_SHUTDOWN, text, Qt::PlainText, ICON_CRITICAL, QString(), true,
                 true, receiver, slot);
}

CorvanRobotMessages::MessageInfo *CorvanRobotMessages::findMessageInfo(int robotId, int kind)
{
  // Looked up with find(), as the index operator would add an empty record for each robot or kind
  // merely asked about.
  auto robot = myMessageMap.find(robotId);
  if (robot == myMessageMap.end())
    return nullptr;
  auto record = robot->second.find(kind);
  return record == robot->second.end() ? nullptr : &record->second;
}

int CorvanRobotMessages::findMessageRobotId(int kind, const QObject *box) const
{
  // Null is refused first: a record whose box is gone also holds null and would otherwise match.
  if (box == nullptr)
    return 0;
  for (const auto &robot : myMessageMap)
  {
    auto record = robot.second.find(kind);
    if (record != robot.second.end() && record->second.myBox.data() == box)
      return robot.first;
  }
  return 0;
}

int CorvanRobotMessages::getScheduleRobotId(int robotId)
{
  // An unknown robot and one without a schedule both give 0, which callers cannot tell apart.
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  if (toolkit == nullptr)
    return 0;
  OvQScheduleData *scheduleData = toolkit->getScheduleData();
  return scheduleData == nullptr ? 0 : scheduleData->robotId();
}

QString CorvanRobotMessages::getScheduleRobotName(int robotId)
{
  QString name;
  if (robotId != 0)
  {
    OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
    if (toolkit != nullptr)
      name = toolkit->robotDescription(false);
  }
  // Falls back step by step: the toolkit's description, then the environment's name for the id,
  // then a general wording, so the sentence built around it is never left with a gap.
  if (name.isEmpty())
    name = OvQEnv::getIt()->getRobotName(robotId);
  if (name.isEmpty())
    name = windowText("the robot");
  return name;
}

QString CorvanRobotMessages::getRobotName(int robotId)
{
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  return toolkit == nullptr ? QString() : toolkit->robotName();
}

void CorvanRobotMessages::handleItemsOverdue(QObject *sender, bool isOverdue, bool isClicked)
{
  int robotId = 0;
  CorvanMainSplitterPane *pane = qobject_cast<CorvanMainSplitterPane *>(sender);
  // The sender counts only if it is the routes pane; the cast gives null for any other object, and
  // the id then stays 0 for the fallback below.
  if (pane != nullptr && pane->paneId() == ROUTES_PANE_ID)
    robotId = pane->robotId();
  if (robotId == 0 && myWindowRobotId)
    robotId = myWindowRobotId();

  // Both calls take the robot the pane shows and work out the schedule's robot themselves, so
  // raising and closing meet at the same record.
  if (!isOverdue)
    hideSchedulerPausedMessage(robotId);
  else if (!isClicked)
    showSchedulerPausedMessage(robotId);
}

void CorvanRobotMessages::removeRobotMessages(int robotId)
{
  // The records go first, so that nothing the closing boxes set off finds
  // them.
  std::vector<QPointer<OvQMessageBox>> boxes;
  // Robot 0 skips this sweep, as the block below takes all of its records. For another robot, only
  // those of robot 0's records go that it owns; the application's own have owner 0 and stay.
  if (robotId != 0)
  {
    auto application = myMessageMap.find(0);
    if (application != myMessageMap.end())
    {
      KindMap &records = application->second;
      for (auto record = records.begin(); record != records.end();)
      {
        if (record->second.myOwnerRobotId != robotId)
        {
          ++record;
          continue;
        }
        boxes.push_back(record->second.myBox);
        // erase() returns the next record, so the loop steps forward by hand only when it keeps
        // one.
        record = records.erase(record);
      }
    }
  }
  auto robot = myMessageMap.find(robotId);
  if (robot != myMessageMap.end())
  {
    for (auto &record : robot->second)
      boxes.push_back(record.second.myBox);
    myMessageMap.erase(robot);
  }
  for (const QPointer<OvQMessageBox> &box : boxes)
  {
    // Closing an earlier box may have deleted this one.
    if (box.isNull())
      continue;
    box->hide();
    box->close();
    // Deletion waits for the event loop, as this call may come from a handler of the box itself.
    box->deleteLater();
  }
}

void CorvanRobotMessages::watchLogFileErrors()
{
  OvQEnv *env = OvQEnv::getIt();
  // The unique connection keeps a second call from showing the message twice for each error.
  connect(env, &OvQEnv::logFileError, this, &CorvanRobotMessages::showLogFileErrorMessage,
          Qt::UniqueConnection);
  // An error from before the connection sends no signal here any more, so the present state is
  // asked for as well.
  if (env->isLogFileError())
    showLogFileErrorMessage();
}

// ---- raising slots ----------------------------------------------------------

void CorvanRobotMessages::showEmptyMapMessage(int robotId)
{
  // The name is escaped because the text is shown as rich text, where a "<" in it would be read as
  // markup.
  const QString text =
    windowText("<p><nobr>Robot %1 does not have a map.</nobr></p><p>To learn how to create a map, "
               "please see the documentation.</p><br>")
      .arg(getRobotName(robotId).toHtmlEscaped());
  showMessageBox(robotId, EMPTY_MAP, text, Qt::RichText, ICON_INFORMATION,
                 QStringLiteral("/emptyMap"), true, false);
}

void CorvanRobotMessages::showMappingMessage(int robotId, OvQMappingStatusData::MappingStatus status)
{
  QString text;
  QString key;
  // Each status has its own settings key, so turning one of the messages off leaves the others on.
  // All share the kind MAPPING, so a later status replaces the text of the earlier one in the same
  // box.
  switch (status)
  {
    case OvQMappingStatusData::MAPPING_STATUS_OK:
      text = windowText("<p><nobr>Robot %1 is creating a scan for</nobr> a new map.</p><p>During "
                        "this process, the robot does not avoid forbidden lines and areas.</p>"
                        "<p>Please use caution while driving the robot.</p><br>");
      key = QStringLiteral("/mappingSafeDrive");
      break;
    case OvQMappingStatusData::MAPPING_STATUS_INVALID_STATE:
      text = windowText("<p><nobr>Robot %1 failed to start scanning.</nobr>  The robot is already "
                        "in the process of creating a scan.</p>");
      key = QStringLiteral("/mappingInvalidState");
      break;
    case OvQMappingStatusData::MAPPING_STATUS_ERROR:
      text = windowText("<p><nobr>Robot %1 failed to start scanning.</nobr></p>");
      key = QStringLiteral("/mappingError");
      break;
    default:
      return;
  }
  showMessageBox(robotId, MAPPING, text.arg(getRobotName(robotId).toHtmlEscaped()), Qt::RichText,
                 ICON_WARNING, key, false, false);
}

void CorvanRobotMessages::showLowVoltageMessage(int robotId, OvQRobotData::VoltageType voltageType,
                                                double level)
{
  // A refused raise changes neither text nor time, so a robot that reports steadily is still heard
  // again once the pause is over.
  if (isRaisedRecently(robotId, LOW_VOLTAGE))
    return;
  // One decimal in a field at least four wide: 11.5 gives "11.5", and 9.5 gives " 9.5" with a
  // leading space.
  const QString levelText = QStringLiteral("%1").arg(level, 4, 'f', 1);
  const QString unit = voltageType == OvQRobotData::STATE_OF_CHARGE ? QStringLiteral("%")
                                                                    : QStringLiteral("V");
  // One pass over the markers: a name holding "%2" stays as it is.
  const QString text =
    windowText("<p>Robot %1's battery is low.</p><p><nobr>When the battery level falls to %2%3,"
               "</nobr> the robot will automatically shutdown.</p>")
      .arg(getRobotName(robotId).toHtmlEscaped(), levelText, unit);
  showMessageBox(robotId, LOW_VOLTAGE, text, Qt::RichText, ICON_WARNING,
                 QStringLiteral("/lowVoltage"), false, true);
}

void CorvanRobotMessages::showHighTemperatureMessage(int robotId, int shutdownTemp)
{
  if (isRaisedRecently(robotId, HIGH_TEMPERATURE))
    return;
  const QString text =
    windowText("<p>Robot %1's temperature is high.</p><p><nobr>When the temperature reaches %2%3,"
               "</nobr> the robot will automatically shutdown.</p>")
      .arg(getRobotName(robotId).toHtmlEscaped(), QString::number(shutdownTemp), QString(QChar(176)));
  showMessageBox(robotId, HIGH_TEMPERATURE, text, Qt::RichText, ICON_WARNING,
                 QStringLiteral("/highTemp"), false, true);
}

void CorvanRobotMessages::showShutdownTemperatureMessage(int robotId, int temperature)
{
  // The pause is kept per kind, so a high temperature warning of a moment ago does not hold this
  // message back.
  if (isRaisedRecently(robotId, SHUTDOWN_TEMPERATURE))
    return;
  const QString text =
    windowText("<p>Robot %1's temperature is too high.</p><p><nobr>The robot will automatically "
               "shutdown </nobr>because its temperature has reached %2%3C.</p>")
      .arg(getRobotName(robotId).toHtmlEscaped(), QString::number(temperature), QString(QChar(176)));
  // No settings key: the user cannot turn this message off.
  showMessageBox(robotId, SHUTDOWN_TEMPERATURE, text, Qt::RichText, ICON_CRITICAL, QString(), false,
                 true);
}

void CorvanRobotMessages::showAudioErrorMessage(int robotId)
{
  const QString text =
    windowText("Robot %1 has audio capabilities, but\nlocal audio on this computer is not "
               "available.\n\nYou will not be able to use audio \"listen\" or \"talk\" with the\n"
               "robot during this session.")
      .arg(getRobotName(robotId));
  // Filed under robot 0 although the text names a robot, so a second robot without audio changes
  // the text of the same box instead of adding another. The name is not escaped, as the text is
  // plain.
  showMessageBox(0, AUDIO_ERROR, text, Qt::PlainText, ICON_WARNING,
                 QStringLiteral("/audioInitError"), true, false);
}

void CorvanRobotMessages::showLocationErrorMessage(int /*robotId*/, const QString &goalName)
{
  QString text;
  QString key;
  // The two cases have separate settings keys but one kind, so at most one location box exists.
  if (goalName.isEmpty())
  {
    text = windowText("In order to request pickups and deliveries, %1 must be configured with the "
                      "goal name of this installation.\n\nTo set the goal name, use the \"Tools, "
                      "Set Map Locations\" menu item.\n")
             .arg(appName());
    key = QStringLiteral("/noLocationError");
  }
  else
  {
    // The goal name is passed twice because the text has a marker for each mention. All values go
    // in with one call, so a "%2" inside a name is not taken for a marker.
    text = windowText("This installation of %1 has been configured at goal %2, but the current map "
                      "does not contain a goal named %3.  Pickups and deliveries have been "
                      "disabled.  \n\nTo change the goal name, select the \"Tools, Set Map "
                      "Locations\" menu item.\n")
             .arg(appName(), goalName, goalName);
    key = QStringLiteral("/badLocationError");
  }
  showMessageBox(0, LOCATION_ERROR, text, Qt::PlainText, ICON_WARNING, key, true, false);
}

void CorvanRobotMessages::showServerOnlyMessage(int robotId)
{
  const QString text =
    windowText("There are no robots currently connected to server %1.\n\nAfter a robot connects, "
               "please restart %2 in order to\naccess all of the available features.")
      .arg(getRobotName(robotId), appName());
  // Robot 0 again: with no robot connected the window may have none to show, and the message must
  // not wait for one.
  showMessageBox(0, SERVER_ONLY, text, Qt::PlainText, ICON_WARNING, QStringLiteral("/serverOnly"),
                 true, false);
}

void CorvanRobotMessages::showNewFeaturesMessage(int robotId)
{
  const QString text = windowText("Robot %1 supports features that are not\ncurrently displayed in "
                                  "%2.\n\nTo access these features, please restart %3.")
                         .arg(getRobotName(robotId), appName(), appName());
  showMessageBox(robotId, NEW_FEATURES, text, Qt::PlainText, ICON_WARNING,
                 QStringLiteral("/newRobotFeatures"), true, true);
}

void CorvanRobotMessages::showInsufficientResourcesMessage()
{
  const QString text = windowText("%1 cannot run correctly because there are not enough system "
                                  "resources available.\n\nPlease close some applications and then "
                                  "restart %2.")
                         .arg(appName(), appName());
  // Having a receiver and a slot, this box takes the focus when shown, unlike a notice that asks
  // nothing. The button goes through the window's close(), and so through the window's own close
  // handling.
  showMessageBox(0, INSUFFICIENT_RESOURCES, text, Qt::PlainText, ICON_CRITICAL, QString(), false,
                 true, myWindow, SLOT(close()), windowText("&Quit"));
}

void CorvanRobotMessages::showLogFileErrorMessage()
{
  // Escaped once here and used for both markers; the log file name is escaped separately, as a
  // path may hold "&".
  const QString name = appName().toHtmlEscaped();
  const QString text =
    windowText("<qt><p><b>This session of %1 is not being logged.</b></p><p>%2 is configured to "
               "write an output log file (%3), but the file could not be opened for writing.</p>"
               "<p>You may want to adjust your Output Log Settings under Main Menu, Tools.</p></qt>")
      .arg(name, name, OvQEnv::getIt()->getLogFileName().toHtmlEscaped());
  showMessageBox(0, LOG_FILE_ERROR, text, Qt::RichText, ICON_WARNING,
                 QStringLiteral("/logFileErrorMsg"), false, true);
}

void CorvanRobotMessages::showSchedulerPausedMessage(int robotId)
{
  // Goes from the robot to the robot of its schedule, and from there to the robot the message is
  // filed under. If robots 5 and 6 follow central server 9, either gives schedule robot 9, message
  // robot 0 and owner 9, so the two share one box.
  const int scheduleRobotId = getScheduleRobotId(robotId);
  const QString text =
    windowText("<qt><p>Scheduling on %1 has been paused and routes are overdue.</p><p>To resume "
               "patrolling scheduled routes, click the Resume button on the Routes/Schedule pane.  "
               "The button will be enabled when a robot is available for scheduling.  </p><p>This "
               "message will automatically close once scheduling has been resumed.</p></qt>")
      .arg(getScheduleRobotName(scheduleRobotId).toHtmlEscaped());
  const int messageRobotId = schedulerMessageRobotId(scheduleRobotId);
  showMessageBox(messageRobotId, SCHEDULER_PAUSED, text, Qt::RichText, ICON_INFORMATION,
                 QStringLiteral("/schedulerPausedMsg"), false, true);
  // A central server's message goes with the server's connection.
  MessageInfo *msgInfo = messageRobotId == 0 ? findMessageInfo(0, SCHEDULER_PAUSED) : nullptr;
  // Set after the raise, as the record may not exist before it; it is still missing if the message
  // is turned off. The owner lets removeRobotMessages(9) find a message filed under robot 0.
  if (msgInfo != nullptr)
    msgInfo->myOwnerRobotId = scheduleRobotId;
}

void CorvanRobotMessages::hideSchedulerPausedMessage(int robotId)
{
  const int scheduleRobotId = getScheduleRobotId(robotId);
  // Uses the same mapping as the raise; any other id would miss a central server's box under robot
  // 0.
  MessageInfo *msgInfo = findMessageInfo(schedulerMessageRobotId(scheduleRobotId), SCHEDULER_PAUSED);
  if (msgInfo == nullptr || msgInfo->myBox.isNull())
    return;
  msgInfo->myBox->setTextFormat(Qt::RichText);
  msgInfo->myBox->setText(
    windowText("<qt><p><nobr>Scheduling on %1 has been resumed.</nobr></p><br><br><br><br><br></qt>")
      .arg(getScheduleRobotName(scheduleRobotId).toHtmlEscaped()));
  // A box still waiting to be shown is resolved: it is never shown with the
  // resumed text, which would then stay open.
  msgInfo->myIsPending = false;
  // The box stays up for a moment with the new text. Until it closes, hideAllMessageBoxes()
  // recognises it by isClosePending().
  msgInfo->myBox->startClose();
}

int CorvanRobotMessages::schedulerMessageRobotId(int scheduleRobotId)
{
  // A central server's schedule serves all of its robots: its message is the
  // application's, shown whichever of them the window shows.
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(scheduleRobotId);
  // Without a toolkit the id is returned unchanged, so 0 stays 0.
  return (toolkit != nullptr && toolkit->isCentralServer()) ? 0 : scheduleRobotId;
}

// ---- registry -----------------------------------------------------------------

bool CorvanRobotMessages::isMessagePending(int robotId)
{
  auto robot = myMessageMap.find(robotId);
  if (robot == myMessageMap.end())
    return false;
  for (const auto &record : robot->second)
  {
    if (record.second.myIsPending)
      return true;
  }
  return false;
}

bool CorvanRobotMessages::isMessageVisible(int robotId)
{
  auto robot = myMessageMap.find(robotId);
  if (robot == myMessageMap.end())
    return false;
  for (const auto &record : robot->second)
  {
    if (!record.second.myBox.isNull() && record.second.myBox->isVisible())
      return true;
  }
  return false;
}

void CorvanRobotMessages::showAllMessageBoxes(int robotId)
{
  showPendingBoxes(robotId);
  // Robot 0 was already served by the first call when it is the one asked for.
  if (robotId != 0)
    showPendingBoxes(0);
}

void CorvanRobotMessages::showPendingBoxes(int robotId)
{
  auto robot = myMessageMap.find(robotId);
  if (robot == myMessageMap.end())
    return;
  for (auto &record : robot->second)
  {
    MessageInfo &msgInfo = record.second;
    // Passes over boxes that are already up, and those the user has closed, as neither is waiting.
    if (!msgInfo.myIsPending || msgInfo.myBox.isNull())
      continue;
    msgInfo.myIsPending = false;
    // The pause before a repeat starts again when the box is shown. A low battery message raised
    // at 0 s and shown at 200 s can be raised again from 500 s, not from 300 s.
    msgInfo.myTime = OvTime();
    msgInfo.myHasTime = true;
    msgInfo.myIsShown = true;
    msgInfo.myBox->show();
  }
}

void CorvanRobotMessages::hideAllMessageBoxes(int robotId)
{
  auto robot = myMessageMap.find(robotId);
  if (robot == myMessageMap.end())
    return;
  for (auto &record : robot->second)
  {
    MessageInfo &msgInfo = record.second;
    // Boxes that are not visible keep their flags: a waiting one goes on waiting, and one the user
    // closed does not come back.
    if (msgInfo.myBox.isNull() || !msgInfo.myBox->isVisible())
      continue;
    // A box on its way out (scheduling resumed) has said its last: it is
    // not shown again, where showing would call off its close.
    const bool isClosing = msgInfo.myBox->isClosePending();
    msgInfo.myBox->hide();
    // The closing state was read before hide(), so the answer does not depend on what hiding does
    // to it.
    msgInfo.myIsPending = !isClosing;
    // With the flag cleared, a once-only message raised in the meantime passes the once-only test
    // and is placed like a new one.
    msgInfo.myIsShown = false;
  }
  // Calls itself one level deep at most, as the inner call has id 0.
  if (robotId != 0)
    hideAllMessageBoxes(0);
}

bool CorvanRobotMessages::isRaisedRecently(int robotId, int kind)
{
  const MessageInfo *msgInfo = findMessageInfo(robotId, kind);
  // The limit itself is no longer recent: 299999 ms holds a message back, 300000 ms lets it
  // through. A robot without a record of the kind is never held back.
  return msgInfo != nullptr && msgInfo->myHasTime && msecsSince(msgInfo->myTime) < REPEAT_SECS * 1000LL;
}
