/*
 * Shows a robot's schedule read-only above a Pause and a Resume button and signals when a paused
 * schedule has interrupted or overdue items. Nothing works until setRobotId() finds the robot's
 * schedule data and connects to it; from then on the schedule's signals drive both the button
 * states and the notification. Clicks travel the other way, as commands to the robot that owns the
 * schedule, which need not be the robot the box is bound to. The notifying flag links the two
 * directions: while it is set, a resume without a stored choice asks the user whether to continue
 * or skip.
 */
#include "CorvanScheduleBox.h"

#include "CorvanCalendarDayView.h"
#include "CorvanMainWindowUserPrefs.h"
#include "OvQAssert.h"
#include "OvQButtonWithPopup.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQHasSchedTime.h"
#include "OvQMessageBox.h"
#include "OvQNamedRobot.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotToolkit.h"
#include "OvQScheduleData.h"
#include "OvQToolButton.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QStringList>

namespace
{

/// Continuing the overdue routes sends 1, skipping them 0.
bool continueValue(int mode)
{
  // RESUME_NO_CHOICE gives false too, so a resume without a choice goes out with the same value as
  // a skip.
  return mode == CorvanScheduleBox::RESUME_CONTINUE;
}

} // namespace

// Starts with robot 0 so that the first setRobotId() with a real id gets past its check for an
// unchanged id.
CorvanScheduleBox::CorvanScheduleBox(int robotId, CorvanMainWindowUserPrefs *prefs, QWidget *parent,
                                     const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags),
      myRobotId(0),
      myPrefs(prefs),
      myDayView(nullptr),
      myPauseButton(nullptr),
      myResumeButton(nullptr),
      myResumePopup(nullptr),
      myContinueAction(nullptr),
      mySkipAction(nullptr),
      myResumeMode(RESUME_NO_CHOICE),
      myIsNotifying(false),
      myPauseWatcher(nullptr)
{
  // The box learns its robot from the pane's setRobotId().
  Q_UNUSED(robotId);
  setObjectName(QString::fromLatin1(name));

  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(3);

  myDayView = new CorvanCalendarDayView(this, nullptr, true);
  // The schedule is only shown here.
  myDayView->setEditable(false);
  grid->addWidget(myDayView, 0, 0);
  // Spare height goes to the day view; the button row keeps its own height.
  grid->setRowStretch(0, 1);

  OvQHBox *buttonRow = new OvQHBox(this);
  buttonRow->setMargin(5);
  buttonRow->setSpacing(15);
  grid->addWidget(buttonRow, 1, 0, Qt::AlignHCenter);

  myPauseButton = new OvQToolButton(buttonRow, "pauseButton");
  myPauseButton->setCheckable(true);
  myPauseButton->setFocusPolicy(Qt::StrongFocus);
  myPauseButton->setIconSet(QStringLiteral("pause_scheduler.png"), QStringLiteral("corvan/"), true);
  myPauseButton->setText(tr("Pause"));
  myPauseButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // toggled() also fires when code changes the check state, so handlePausedChanged() has to block
  // the button's signals while it sets it.
  connect(myPauseButton, &QToolButton::toggled, this, &CorvanScheduleBox::handlePauseToggled);

  myResumeButton = new OvQButtonWithPopup(buttonRow, "resumeButton");
  myResumeButton->setFocusPolicy(Qt::StrongFocus);
  myResumeButton->setIconSet(QStringLiteral("resume_scheduler.png"), QStringLiteral("corvan/"), false);
  myResumeButton->setText(tr("Resume"));
  myResumeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  connect(myResumeButton, &QToolButton::clicked, this, &CorvanScheduleBox::handleResumeClicked);

  // Receiver of the paused-by-user watches. It is an object of its own because setRobotId()
  // disconnects everything between the old schedule and the box, and the watches must outlive
  // that.
  myPauseWatcher = new QObject(this);

  myResumePopup = new QMenu(this);
  myContinueAction = myResumePopup->addAction(tr("Continue overdue routes"));
  myContinueAction->setCheckable(true);
  myContinueAction->setData(CONTINUE_ID);
  mySkipAction = myResumePopup->addAction(tr("Skip overdue routes"));
  mySkipAction->setCheckable(true);
  mySkipAction->setData(SKIP_ID);
  connect(myResumePopup, &QMenu::triggered, this,
          [this](QAction *action) { handleResumePopupActivated(action->data().toInt()); });
  // A separate arrow opens the popup; a click on the button itself resumes.
  myResumeButton->setMenu(myResumePopup);
  myResumeButton->setPopupMode(QToolButton::MenuButtonPopup);

  if (myPrefs != nullptr)
  {
    // Any value other than these two words leaves RESUME_NO_CHOICE, with which resuming an overdue
    // schedule asks first.
    const QString choice = myPrefs->resSched();
    if (choice == QLatin1String("cont"))
      myResumeMode = RESUME_CONTINUE;
    else if (choice == QLatin1String("skip"))
      myResumeMode = RESUME_SKIP;
  }
  // Must come after the menu and both actions are in place, since it asserts the menu and sets the
  // actions' check marks.
  updateResumeButton();

  // No robot yet: neither button can do anything.
  myPauseButton->setEnabled(false);
  myResumeButton->setEnabled(false);

  addHelp();
}

// The widgets, the menu and the watcher are deleted as children. Deleting the watcher also ends
// its connections, so no lambda that captured the box can run afterwards.
CorvanScheduleBox::~CorvanScheduleBox() = default;

int CorvanScheduleBox::robotId() const
{
  return myRobotId;
}

OvQScheduleData *CorvanScheduleBox::scheduleData() const
{
  return myScheduleDataPtr.data();
}

// The robot that commands, names and the paused-by-user marks refer to. It can differ from
// myRobotId when several robots share one schedule; 0 means that no schedule is bound.
int CorvanScheduleBox::scheduleRobotId() const
{
  return myScheduleDataPtr.isNull() ? 0 : myScheduleDataPtr->robotId();
}

QAction *CorvanScheduleBox::resumeAction(int id) const
{
  if (id == CONTINUE_ID)
    return myContinueAction;
  if (id == SKIP_ID)
    return mySkipAction;
  return nullptr;
}

// --- Robot ---

void CorvanScheduleBox::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;

  // Has to be read before the pointer is replaced; the comparison at the end needs the previous
  // owner.
  const int oldScheduleRobotId = scheduleRobotId();
  // Cuts only connections whose receiver is the box. The watches on myPauseWatcher stay, so a
  // user's pause is still tracked for a robot no longer shown.
  if (!myScheduleDataPtr.isNull())
    disconnect(myScheduleDataPtr.data(), nullptr, this, nullptr);

  myRobotId = robotId;
  OvQRobotToolkit *toolkit = robotId != 0 ? OvQRobotToolkit::getIt(robotId) : nullptr;
  myScheduleDataPtr = toolkit != nullptr ? toolkit->getScheduleData() : nullptr;
  OvQScheduleData *data = myScheduleDataPtr.data();
  myDayView->setScheduleData(data);

  if (data != nullptr)
  {
    connect(data, &OvQScheduleData::pausedChanged, this, &CorvanScheduleBox::handlePausedChanged);
    connect(data, &OvQScheduleData::itemStatusChanged, this, &CorvanScheduleBox::handleItemStatusChanged);
  }

  OvQRobotCommander *commander = OvQRobotCommander::getIt(scheduleRobotId());
  myPauseButton->setEnabled(commander != nullptr &&
                            commander->isCommandAvailable(OvQRobotCommands::PAUSE_SCHEDULER));

  if (data == nullptr)
  {
    myResumeButton->setEnabled(false);
    return;
  }

  // Read first, because handlePausedChanged() may change the flag.
  const bool wasNotifying = myIsNotifying;
  handlePausedChanged(data->isPaused());
  // Robots behind one central server share its schedule: no repeat.
  const bool isOtherSchedule = oldScheduleRobotId == 0 || oldScheduleRobotId != data->robotId();
  // setNotifying() stays silent when the flag does not change, so going from one overdue schedule
  // to another would go unannounced. Clearing the flag first forces the signal. For example,
  // moving from a schedule owned by robot 3 to one owned by robot 5, both overdue, signals again;
  // moving between two robots that share the schedule of robot 9 does not.
  if (isOtherSchedule && wasNotifying && myIsNotifying)
  {
    myIsNotifying = false;
    setNotifying(true);
  }
}

void CorvanScheduleBox::handleMapDataLoaded(const QString &, bool)
{
}

void CorvanScheduleBox::handleAboutToDeleteMapData(const QString &)
{
}

// --- Pause and resume ---

void CorvanScheduleBox::handlePausedChanged(bool isPaused)
{
  OvQScheduleData *data = myScheduleDataPtr.data();
  // These defaults stand for a running or absent schedule: isOverdue stays false, which ends a
  // notification still in progress.
  bool isResumable = true;
  bool isAutoResume = false;
  bool isOverdue = false;
  if (data != nullptr && isPaused)
  {
    isResumable = data->schedulerStateFlag();
    isAutoResume = data->isAutoResume();
    isOverdue = data->hasItemWithStatus(OvQHasSchedTime::STATUS_INTERRUPTED) ||
                data->hasItemWithStatus(OvQHasSchedTime::STATUS_OVERDUE);
  }

  setNotifying(isOverdue);

  OvQRobotCommander *commander = OvQRobotCommander::getIt(scheduleRobotId());
  // Without the block, setChecked() would reach handlePauseToggled() and send a pause or resume
  // command for a state the scheduler is already in.
  const bool wasBlocked = myPauseButton->blockSignals(true);
  // A pause that ends by itself leaves the button released, so the user can still press it to send
  // a pause command.
  myPauseButton->setChecked(isPaused && !isAutoResume);
  if (!isPaused)
  {
    // The watch may have removed the mark already; a second call finds no entry and does nothing.
    forgetPausedByUser(scheduleRobotId());
    // A pause the user could not resume left the button disabled: once it
    // is over, the button is as usable as the robot allows.
    myPauseButton->setEnabled(commander != nullptr &&
                              commander->isCommandAvailable(OvQRobotCommands::PAUSE_SCHEDULER));
  }
  else
  {
    // A pause the user may not resume keeps a pressed, disabled button.
    myPauseButton->setEnabled(isResumable || !myPauseButton->isChecked());
  }
  myPauseButton->blockSignals(wasBlocked);

  // Unlike the Pause button, this one is usable only during a pause, and only one that the user
  // may end.
  myResumeButton->setEnabled(isPaused && isResumable && commander != nullptr &&
                             commander->isCommandAvailable(OvQRobotCommands::RESUME_SCHEDULER));
}

void CorvanScheduleBox::handlePauseToggled(bool isOn)
{
  OvQRobotCommander *commander = myScheduleDataPtr.isNull() ? nullptr : OvQRobotCommander::getIt(scheduleRobotId());
  if (!OVQ_ASSERT(commander != NULL))
    return;
  if (isOn)
  {
    // Marked before the command goes out, so that a notification raised by the resulting pause
    // already reports it as the user's. If the command is refused while the schedule is running,
    // handlePausedChanged() takes the mark away again.
    rememberPausedByUser(myScheduleDataPtr.data());
    // A pause the server did not take leaves the button as the scheduler
    // stands.
    if (!commander->sendCommand(OvQRobotCommands::PAUSE_SCHEDULER))
      handlePausedChanged(myScheduleDataPtr->isPaused());
  }
  else
  {
    forgetPausedByUser(scheduleRobotId());
    // Releasing the Pause button passes no choice, so with overdue items the question appears even
    // if the Resume button has a stored mode.
    resume(RESUME_NO_CHOICE);
  }
}

bool CorvanScheduleBox::isPausedByUser() const
{
  return myPausedByUserWatches.contains(scheduleRobotId());
}

void CorvanScheduleBox::rememberPausedByUser(OvQScheduleData *data)
{
  const int id = data->robotId();
  // One watch per schedule: a second insert would replace the stored connection, and the first
  // could no longer be disconnected.
  if (myPausedByUserWatches.contains(id))
    return;
  // The schedule's own resumption ends it, also while the box shows
  // another robot.
  myPausedByUserWatches.insert(id, connect(data, &OvQScheduleData::pausedChanged, myPauseWatcher,
                                           [this, id](bool isPaused) {
                                             // This drops the very connection that is delivering
                                             // the signal, which Qt permits.
                                             if (!isPaused)
                                               forgetPausedByUser(id);
                                           }));
}

void CorvanScheduleBox::forgetPausedByUser(int scheduleRobotId)
{
  const auto watch = myPausedByUserWatches.constFind(scheduleRobotId);
  if (watch == myPausedByUserWatches.constEnd())
    return;
  // Disconnect before erasing, as the entry holds the only handle to the connection.
  disconnect(watch.value());
  myPausedByUserWatches.erase(watch);
}

void CorvanScheduleBox::handleResumeClicked()
{
  resume(myResumeMode);
}

void CorvanScheduleBox::handleResumePopupActivated(int id)
{
  // Stored before the button is told, so that a resume started from there already finds the new
  // mode.
  setResumeMode(id);
  myResumeButton->handlePopupActivated(id);
}

void CorvanScheduleBox::resume(int mode)
{
  OvQScheduleData *data = myScheduleDataPtr.data();
  OvQRobotCommander *commander = data == nullptr ? nullptr : OvQRobotCommander::getIt(scheduleRobotId());
  if (!OVQ_ASSERT(commander != NULL))
    return;

  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(data->robotId());
  const QString robotText =
      toolkit != nullptr ? toolkit->robotDescription(true) : OvQEnv::getIt()->getRobotName(data->robotId());
  // The check marks mirror myResumeMode, because updateResumeButton() sets them from it.
  const bool isChoiceMade = myContinueAction->isChecked() || mySkipAction->isChecked();

  // Sends at once when nothing is overdue or a choice applies. With nothing overdue,
  // RESUME_NO_CHOICE sends 0 without asking; with overdue items, RESUME_CONTINUE and its entry
  // checked sends 1, while RESUME_NO_CHOICE goes on to the question.
  if (!myIsNotifying || (mode != RESUME_NO_CHOICE && isChoiceMade))
  {
    // If the command is refused, the schedule is still paused, and a Pause button the user has
    // just released must be set back to match.
    if (!commander->sendCommand(OvQRobotCommands::RESUME_SCHEDULER, continueValue(mode)))
      handlePausedChanged(data->isPaused());
    return;
  }

  OvQMessageBox question(this);
  question.setWindowTitle(OvQEnv::getIt()->getAppName());
  question.setIcon(4);
  question.setTextFormat(Qt::RichText);
  // The text is rich text, so the robot's description is escaped; otherwise a name containing a
  // tag would be read as markup.
  question.setText(
      tr("<p>%1 is behind schedule.  Scheduling can be resumed in one of two ways:  <ul><li><b>Continue</b> to "
         "execute the schedule from the time it was interrupted, and patrol all overdue routes.</li><br><li><b>Skip"
         "</b> all overdue routes and start executing the schedule from the current time.</li></ul></p><p>(To "
         "avoid this message, choose an item in the Resume button's popup menu  and click the Resume button.)</p>"
         "<p>How would you like to resume scheduling?</p>")
          .arg(robotText.toHtmlEscaped()));
  question.setButtonText(0, tr("Continue"));
  question.setButtonText(1, tr("Skip"));
  question.setButtonText(2, tr("Cancel"));
  // Both Enter and Escape lead to Cancel, so dismissing the question by reflex resumes nothing.
  question.setDefaultButton(2);
  question.setEscapeButton(2);
  // The question runs an event loop, in which the box may move on to another
  // robot and the schedule's robot may be lost: the answer resumes the
  // schedule it was asked about, or nothing.
  const OvQNamedRobot scheduleRobot(data->robotId());
  const int answer = question.exec();
  // The answer is the number given to setButtonText(). Anything but 0 or 1 keeps RESUME_NO_CHOICE,
  // and no command is sent.
  int chosenMode = RESUME_NO_CHOICE;
  if (answer == 0)
    chosenMode = RESUME_CONTINUE;
  else if (answer == 1)
    chosenMode = RESUME_SKIP;

  // The answer counts for this resume only: neither myResumeMode nor the preference takes it over,
  // so the next overdue resume without a stored choice asks again.
  updateResumeButton();

  if (chosenMode != RESUME_NO_CHOICE)
  {
    if (scheduleRobot.isGone())
    {
      scheduleRobot.tellNotSent(this, tr("Resume scheduling"));
    }
    else
    {
      // Fetched anew, since the commander obtained before the question may no longer exist after
      // its event loop.
      commander = scheduleRobot.commander();
      if (commander != nullptr &&
          commander->sendCommand(OvQRobotCommands::RESUME_SCHEDULER, continueValue(chosenMode)))
        return;
    }
  }
  // Cancelled or not sent: the Pause button goes back as the scheduler is,
  // unless the box shows another schedule by now.
  if (myScheduleDataPtr.data() == data)
    handlePausedChanged(data->isPaused());
}

void CorvanScheduleBox::handleItemStatusChanged(int status)
{
  OvQScheduleData *data = myScheduleDataPtr.data();
  if (!OVQ_ASSERT(myScheduleDataPtr))
    return;
  // Late items matter only during a pause; a running schedule ends the notification whatever the
  // status is.
  if (!data->isPaused())
  {
    setNotifying(false);
    return;
  }
  switch (status)
  {
  case OvQHasSchedTime::STATUS_OVERDUE:
  case OvQHasSchedTime::STATUS_INTERRUPTED:
    setNotifying(true);
    break;
  case OvQHasSchedTime::STATUS_IN_PROGRESS:
  case OvQHasSchedTime::STATUS_COMPLETED:
  case OvQHasSchedTime::STATUS_CANCELLED:
  case OvQHasSchedTime::STATUS_FAILED:
    // The item that changed may not have been the last late one, so all are checked again. With
    // two interrupted items, the first going in progress keeps the notification on, and the second
    // ends it.
    if (myIsNotifying)
      setNotifying(data->hasItemWithStatus(OvQHasSchedTime::STATUS_INTERRUPTED) ||
                   data->hasItemWithStatus(OvQHasSchedTime::STATUS_OVERDUE));
    break;
  default:
    break;
  }
}

void CorvanScheduleBox::setNotifying(bool isNotifying)
{
  // Only a change of the flag is signalled, so callers may pass the current state as often as they
  // like.
  if (isNotifying == myIsNotifying)
    return;
  myIsNotifying = isNotifying;
  if (isNotifying)
  {
    if (!myScheduleDataPtr.isNull() && myScheduleDataPtr->isPaused())
    {
      qDebug("START SCHEDULER NOTIFY");
      emit itemsOverdue(true, isPausedByUser());
    }
    return;
  }
  qDebug("END SCHEDULER NOTIFY");
  // Sent without checking for a pause, because the end of the pause is often what ends the
  // notification.
  emit itemsOverdue(false, false);
}

// --- Resume choice ---

void CorvanScheduleBox::setResumeMode(int id)
{
  QString choice;
  if (id == CONTINUE_ID)
  {
    myResumeMode = RESUME_CONTINUE;
    choice = QStringLiteral("cont");
  }
  else if (id == SKIP_ID)
  {
    myResumeMode = RESUME_SKIP;
    choice = QStringLiteral("skip");
  }
  // The constructor recognizes the same two words, so they must be changed in both places
  // together.
  if (myPrefs != nullptr)
    myPrefs->setResSched(choice);
  updateResumeButton();
}

void CorvanScheduleBox::updateResumeButton()
{
  if (myResumeButton == nullptr || myResumeButton->menu() == nullptr)
  {
    ovqAssertFailed("(myResumeButton != NULL) && (myResumeButton->popup() != NULL)", __FILE__, __LINE__);
    return;
  }
  myResumeButton->setToolTip(QString());
  myResumeButton->setPopupOpenedByKey(false);
  // The two actions are in no exclusive group, so both marks are set here. This also restores the
  // mark when the user picks the entry already checked, which Qt has just toggled off.
  myContinueAction->setChecked(myResumeMode == RESUME_CONTINUE);
  mySkipAction->setChecked(myResumeMode == RESUME_SKIP);
  switch (myResumeMode)
  {
  case RESUME_CONTINUE:
    myResumeButton->setText(tr("&Resume (Cont.)"));
    myResumeButton->setToolTip(tr("Resume scheduling, continue overdue routes"));
    break;
  case RESUME_SKIP:
    myResumeButton->setText(tr("&Resume (Skip)"));
    myResumeButton->setToolTip(tr("Resume scheduling, skip overdue routes"));
    break;
  default:
    myResumeButton->setText(tr("&Resume"));
    myResumeButton->setToolTip(tr("Resume scheduling"));
    break;
  }
}

void CorvanScheduleBox::addHelp()
{
  // The help shows the schedule's own pictures from the icon folder.
  const QString folder = OvQEnv::getIt()->getIconPath() + QStringLiteral("corvan/");
  auto image = [&folder](const char *file) {
    // Escaping also covers quotation marks, so a folder name containing one cannot end the src
    // attribute early.
    return QStringLiteral("<img src=\"%1\">").arg((folder + QLatin1String(file)).toHtmlEscaped());
  };
  // A single arg() call fills all nine markers at once, so a percent sign and digit in the icon
  // path are not taken for a later marker. The arguments must stay in marker order; the last is
  // the separately translated paragraph about the Resume button.
  const QString help =
      tr("<p align=center><b>Schedule</b></p><p>The Schedule displays an overview of the routes and tasks that are "
         "executed automatically by the robot at specific times.</p>"
         "<p>%1 marks the robot's current time.  Items are shown as follows:</p><ul>"
         "<li>%2 in progress</li><li>%3 interrupted or overdue</li><li>%4 completed</li>"
         "<li>%5 completed with errors (see the server log)</li><li>%6 cancelled or failed</li></ul>"
         "<p>Rest the mouse pointer on an item to see its status and times.</p>"
         "<p>The schedule can be interrupted in two ways.  The <b>Pause</b> button stops it until you use the "
         "<b>Resume</b> button; %7 beside the Schedule tab's label shows this.  Commanding the robots directly "
         "also pauses it; it then continues by itself after a configurable timeout, which %8 shows.</p>%9")
          .arg(image("sched_robot_time.png"), image("sched_in_progress.png"), image("sched_interrupted.png"),
               image("sched_completed.png"), image("sched_completed_with_errors.png"), image("sched_cancelled.png"),
               image("paused_no_resume.png"), image("paused_auto_resume.png"),
               tr("<p>When you use the Resume button, if any scheduled routes are overdue, a dialog box will "
                  "appear.  You have the choice of continuing the schedule from the time it was paused with the "
                  "robot patrolling all overdue routes, or restarting from the current time and skipping all "
                  "overdue routes. </p>"));
  myDayView->setWhatsThis(help);
}
