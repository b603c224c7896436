/*
 * Shows and edits one robot's message of the day and sends the edited text back through that
 * robot's commander. setRobotId() loads a robot: it takes text and update time from the message
 * manager, then listens to manager and commander. save() sends the text and returns at once; the
 * end arrives later as a command completion, a time-out or a lost connection. Closing or changing
 * robot during a save may have to wait, so startWait() notes the wish and endWait() carries it
 * out. The flags for modified, saving, waiting and close requested are shared by nearly every
 * handler, so the order in which they change matters.
 */
#include "OvQMessageOfTheDayDialog.h"

#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQMessageMgr.h"
#include "OvQClientMessageMgr.h"
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"
#include "OvQRobotCommander.h"
#include "OvQRobotToolkit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHideEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One hook serves every dialog in the process. The function-local static is built on first use,
// and an empty std::function tests false, so boxes run normally until a hook is set.
std::function<void(QMessageBox *)> &answerHook()
{
  static std::function<void(QMessageBox *)> hook;
  return hook;
}

/// Runs the box; with a test hook set, the hook answers it from inside the
/// box's loop.
void execBox(QMessageBox &box)
{
  // A copy is taken and captured by the lambda, so the hook in use survives even if
  // setAnswerHook() replaces it while the box is open.
  const std::function<void(QMessageBox *)> hook = answerHook();
  if (hook)
  {
    QPointer<QMessageBox> self(&box);
    // A zero timer fires only once an event loop runs, which here is the one box.exec() starts.
    // With the box as context, the call is dropped if the box is destroyed first.
    QTimer::singleShot(0, &box, [self, hook]() {
      if (self.isNull())
        return;
      // The hook may close or even delete the box, hence the second check of self. A box it leaves
      // open is rejected, so exec() returns and a test cannot hang.
      hook(self.data());
      if (!self.isNull() && self->isVisible())
        self->reject();
    });
  }
  box.exec();
}

} // namespace

// Passing an empty function takes the hook away again.
void OvQMessageOfTheDayDialog::setAnswerHook(const std::function<void(QMessageBox *)> &hook)
{
  answerHook() = hook;
}

OvQMessageOfTheDayDialog::OvQMessageOfTheDayDialog(int robotId, const QString &caption,
                                                   QWidget *parent, const char *name,
                                                   Qt::WindowFlags, bool isFollowingCurrentRobot)
  : QDialog(parent),
    myRobotId(0),
    myIsFollowingCurrentRobot(isFollowingCurrentRobot),
    myMessageMgr(nullptr),
    myCommander(nullptr),
    myIsEditable(true),
    myIsModified(false),
    myIsCloseAfterSave(false),
    myIsConnected(false),
    myIsSaving(false),
    myIsCloseRequested(false),
    myIsWaitingForSave(false),
    myResultCode(QDialog::Rejected),
    myPendingRobotId(0),
    myHasSentText(false)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setWindowTitle(caption);
  setModal(false);
  setSizeGripEnabled(true);

  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(10);
  // At least 200 pixels wide, and never narrower than the layout needs: a
  // minimum width set on the dialog itself would stop the layout from
  // widening it for a long heading.
  layout->addStrut(MIN_WIDTH - 2 * 6);

  // The robot's name and the server's texts are shown as they are, never
  // read as markup.
  myTitleLabel = new OvQLabel(this, "titleLabel");
  myTitleLabel->setTextFormat(Qt::PlainText);
  QFont titleFont = myTitleLabel->font();
  titleFont.setWeight(QFont::Bold);
  myTitleLabel->setFont(titleFont);
  layout->addWidget(myTitleLabel);

  myTextEdit = new QTextEdit(this);
  myTextEdit->setObjectName(QStringLiteral("textEdit"));
  myTextEdit->setAcceptRichText(false);
  myTextEdit->setTabChangesFocus(true);
  layout->addWidget(myTextEdit, 3);
  // From here on a text change runs handleTextChanged(), which uses the buttons and the status
  // label. The text must therefore not be set before those exist.
  connect(myTextEdit, &QTextEdit::textChanged, this,
          &OvQMessageOfTheDayDialog::handleTextChanged);

  // The two line breaks make the label three lines high, and that height is kept as its minimum,
  // so the layout does not jump when the real text arrives or is cleared.
  myLastUpdatedLabel = new OvQLabel(QStringLiteral("\n\n"), this, "lastUpdatedLabel");
  myLastUpdatedLabel->setTextFormat(Qt::PlainText);
  myLastUpdatedLabel->setMinimumHeight(myLastUpdatedLabel->sizeHint().height());
  layout->addWidget(myLastUpdatedLabel);

  myStatusLabel = new OvQLabel(this, "statusLabel");
  myStatusLabel->setTextFormat(Qt::PlainText);
  layout->addWidget(myStatusLabel);

  OvQPushButtonBar *buttonBar = new OvQPushButtonBar(this, "buttonBar", true, true);
  myOkButton = new OvQPushButton(tr("&OK"), buttonBar, "okButton");
  connect(myOkButton, &QPushButton::clicked, this, &OvQMessageOfTheDayDialog::handleOk);
  myCancelButton = new OvQPushButton(tr("&Cancel"), buttonBar, "cancelButton");
  connect(myCancelButton, &QPushButton::clicked, this, &OvQMessageOfTheDayDialog::reject);
  myApplyButton = new OvQPushButton(tr("&Apply"), buttonBar, "applyButton");
  connect(myApplyButton, &QPushButton::clicked, this, &OvQMessageOfTheDayDialog::handleApply);
  layout->addWidget(buttonBar);

  mySaveTimer = new QTimer(this);
  mySaveTimer->setSingleShot(true);
  mySaveTimer->setInterval(DEFAULT_SAVE_TIMEOUT_MSECS);
  connect(mySaveTimer, &QTimer::timeout, this, &OvQMessageOfTheDayDialog::handleSaveTimeout);

  adjustSize();
  if (myIsFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);

  // Comes after all widgets and the timer are built, because loading a robot writes to the labels,
  // the editor and the buttons.
  setRobotId(robotId);
  // setRobotId() has nothing to change for robot id 0; the empty, read-only
  // state must still be shown.
  if (robotId == 0)
  {
    myIsEditable = false;
    myTextEdit->setReadOnly(true);
    myIsModified = false;
    updateButtons();
  }

  connectEnvSignals();
}

OvQMessageOfTheDayDialog::~OvQMessageOfTheDayDialog() = default;

int OvQMessageOfTheDayDialog::robotId() const
{
  return myRobotId;
}

void OvQMessageOfTheDayDialog::setSaveTimeout(int msecs)
{
  mySaveTimer->setInterval(msecs);
}

int OvQMessageOfTheDayDialog::getSaveTimeout() const
{
  return mySaveTimer->interval();
}

// Called by the constructor and again at each showing. The unique connection type keeps a repeated
// call from making a handler run twice for one signal.
void OvQMessageOfTheDayDialog::connectEnvSignals()
{
  OvQEnv *env = OvQEnv::getIt();
  connect(env, &OvQEnv::robotConnectionChanged, this,
          &OvQMessageOfTheDayDialog::handleRobotConnectionChanged, Qt::UniqueConnection);
  connect(env, &OvQEnv::robotToolkitShutdown, this,
          &OvQMessageOfTheDayDialog::handleRobotToolkitShutdown, Qt::UniqueConnection);
}

void OvQMessageOfTheDayDialog::updateButtons()
{
  // OK needs no change in the text, since with nothing to save it just closes the dialog. Apply
  // does need one. Both need a live connection.
  myOkButton->setEnabled(myIsEditable && myIsConnected);
  myApplyButton->setEnabled(myIsEditable && myIsModified && myIsConnected);
  myCancelButton->setEnabled(true);
}

// Changes the dialog to another robot, or to the empty read-only state for id 0. The change can be
// put off: while a save runs, or when the operator answers Yes to saving, the id is only noted and
// this method runs again later from customEvent(). A caller can't rely on robotId() having changed
// on return.
void OvQMessageOfTheDayDialog::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;

  if (myRobotId != 0)
  {
    if (myIsSaving)
    {
      startWait(robotId);
      return;
    }
    if (myIsModified)
    {
      OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
      if (isRobotGone(toolkit))
      {
        tellTextDropped();
      }
      else
      {
        // No Cancel is offered here, so the answer is 0 for Yes or 1 for No.
        const int answer = askQuestion(
            tr("The Message of the Day has been modified.\n\nDo you want to save the changes "
               "on %1?")
                .arg(OvQEnv::getIt()->getRobotName(myRobotId)),
            false);
        if (answer == 0)
        {
          handleApply();
          // If the save could not be started, startWait() ends the wait at once and the change is
          // queued again. The text is then still modified, so the operator gets the question once
          // more.
          startWait(robotId);
          return;
        }
        myIsModified = false;
      }
    }
  }

  // Leave the old robot.
  if (!myMessageMgr.isNull())
  {
    // The manager is connected to two receivers, this dialog and directly to the label. Both must
    // be cut, or the old robot's update time would still appear under the new robot's text.
    disconnect(myMessageMgr.data(), nullptr, this, nullptr);
    disconnect(myMessageMgr.data(), nullptr, myLastUpdatedLabel, nullptr);
  }
  if (!myCommander.isNull())
    disconnect(myCommander.data(), nullptr, this, nullptr);
  myMessageMgr = nullptr;
  myCommander = nullptr;
  // Forgetting the sent text makes handleCommandComplete() ignore any completion that belongs to
  // the old robot.
  myHasSentText = false;
  mySentText.clear();
  myIsModified = false;
  myIsConnected = false;
  myRobotId = robotId;
  myRobotName.clear();

  QString title;
  QString text;
  QString lastUpdated;
  myIsEditable = false;
  OvQRobotToolkit *toolkit = robotId != 0 ? OvQRobotToolkit::getIt(robotId) : nullptr;
  if (toolkit != nullptr)
  {
    myIsConnected = toolkit->isConnected();
    // Kept for later, so that the robot can still be named once its toolkit is gone.
    myRobotName = toolkit->robotName();
    title = toolkit->isCentralServer()
                ? tr("Central %1 Message of the Day").arg(toolkit->robotName())
                : tr("Robot %1's Message of the Day").arg(toolkit->robotName());
    OvQMessageMgr *manager = toolkit->getMessageMgr();
    OvQRobotCommander *commander = toolkit->getRobotCommander();
    if (manager != nullptr && commander != nullptr)
    {
      // Editing needs a manager, a commander and a command that is both available and enabled.
      // This is worked out once per load and holds until the next change of robot.
      myIsEditable = commander->isCommandAvailable(SET_MOTD_COMMAND) &&
                     commander->isCommandEnabled(SET_MOTD_COMMAND);
      text = manager->getMessageOfTheDay();
      myMessageMgr = manager;
      myCommander = commander;
      connect(commander, &OvQRobotCommander::commandComplete, this,
              &OvQMessageOfTheDayDialog::handleCommandComplete);
      connect(manager, &OvQMessageMgr::messageOfTheDayChanged, this,
              &OvQMessageOfTheDayDialog::handleMessageOfTheDayChanged);
      connect(manager, &OvQMessageMgr::messageOfTheDayLastUpdatedChanged, myLastUpdatedLabel,
              &QLabel::setText);
      lastUpdated = manager->getMessageOfTheDayLastUpdated();
    }
  }

  myTitleLabel->setText(title);
  myTextEdit->setPlainText(text);
  myTextEdit->setReadOnly(!myIsEditable);
  // Must follow setPlainText(): that call emits textChanged, and handleTextChanged() marks the
  // text as modified although the operator typed nothing.
  myIsModified = false;
  myLastUpdatedLabel->setText(lastUpdated);
  myStatusLabel->clear();
  updateButtons();
}

// A robot that is still connected but already shutting down counts as gone, since a save could no
// longer be relied on to finish.
bool OvQMessageOfTheDayDialog::isRobotGone(OvQRobotToolkit *toolkit)
{
  return toolkit == nullptr || !toolkit->isConnected() || toolkit->isShuttingDown();
}

// Drops the edits first and then tells the operator without blocking. Returns null when there is
// no QApplication to show a box. The returned box deletes itself on closing, so a caller must not
// hold on to the plain pointer.
QWidget *OvQMessageOfTheDayDialog::tellTextDropped()
{
  myIsModified = false;
  updateButtons();
  // A robot gone may have no toolkit left to name it.
  const QString robotName = myRobotName;
  qDebug("OvQMessageOfTheDayDialog::tellTextDropped() robot ID = %i (%s) is gone, its edited message is dropped",
         myRobotId, qPrintable(robotName));
  if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr)
    return nullptr;
  // Not modal: it is shown from a change of robot or a robot's shutdown,
  // where no loop of a box may run; the operator has nothing to answer. A
  // box of the dialog's own, also while the dialog is hidden, goes with it.
  auto *box = new QMessageBox(QMessageBox::Warning, boxCaption(),
                              robotName.isEmpty()
                                  ? tr("The connection to the robot has been lost, so your changes to its "
                                       "Message of the Day have not been saved and are dropped.")
                                  : tr("The connection to %1 has been lost, so your changes to its Message of "
                                       "the Day have not been saved and are dropped.")
                                        .arg(robotName),
                              QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("messageDroppedBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextFormat(Qt::PlainText);
  box->setModal(false);
  box->show();
  box->raise();
  return box;
}

// Notes which robot to change to once the running save has ended. With no save running there is
// nothing to wait for, and the wait ends immediately.
void OvQMessageOfTheDayDialog::startWait(int robotId)
{
  myPendingRobotId = robotId;
  myIsWaitingForSave = true;
  if (!myIsSaving)
    endWait();
}

void OvQMessageOfTheDayDialog::endWait()
{
  if (!myIsWaitingForSave)
    return;
  // Cleared before done() is called, because done() only records its result while this flag is set
  // and would otherwise never close the dialog.
  myIsWaitingForSave = false;
  // A requested close wins over the pending change of robot. The pending id is then not used; a
  // dialog that follows the current robot catches up in showEvent().
  if (myIsCloseRequested)
  {
    done(myResultCode);
    return;
  }
  // Posted rather than called, so the change of robot starts only after the handler that ended the
  // save has returned. The id travels as text: 7 becomes "7" and customEvent() turns it back into
  // 7.
  QCoreApplication::postEvent(
      this, new OvQEmitSignalEvent(EMIT_SET_ROBOT_ID,
                                   new QVariant(QString::number(myPendingRobotId))));
}

// Returns true only when a command was sent and its end is still to come. False means no save is
// under way, either because there was nothing to save or because sending failed, which the
// operator has been told.
bool OvQMessageOfTheDayDialog::save(bool isCloseAfterSave)
{
  if (myRobotId == 0 || !myIsModified || !myIsEditable || myTextEdit == nullptr)
    return false;
  const QString robotName = OvQEnv::getIt()->getRobotName(myRobotId);
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (commander == nullptr)
  {
    showWarning(tr("The connection to %1 has been lost.  The Message of the Day cannot be "
                   "saved.")
                    .arg(robotName));
    return false;
  }
  const QString text = myTextEdit->toPlainText();
  if (!commander->sendCommand(SET_MOTD_COMMAND, text))
  {
    showWarning(tr("The Message of the Day cannot be set on %1.").arg(robotName));
    return false;
  }
  // Kept so that the completion can tell the saved text from anything typed afterwards.
  mySentText = text;
  myHasSentText = true;
  myStatusLabel->setText(tr("Saving message..."));
  myIsSaving = true;
  mySaveTimer->start();
  // Only the save that OK started closes the dialog; an Apply after an OK
  // whose save failed keeps it open.
  myIsCloseAfterSave = isCloseAfterSave;
  return true;
}

void OvQMessageOfTheDayDialog::handleOk()
{
  // When a save was started, the dialog stays open and handleCommandComplete() closes it on
  // success.
  if (!save(true))
    accept();
}

void OvQMessageOfTheDayDialog::handleApply()
{
  save(false);
}

void OvQMessageOfTheDayDialog::handleCommandComplete(int commandId, bool isSuccess)
{
  // Only the completion of a save this dialog sent; another dialog on the
  // same commander may have sent one of its own.
  if (commandId != SET_MOTD_COMMAND || !myHasSentText)
    return;

  int senderRobotId = myRobotId;
  // sender() gives the commander only while this runs as a slot called by its signal. Otherwise
  // the dialog's own robot id stands.
  if (OvQRobotCommander *commander = qobject_cast<OvQRobotCommander *>(sender()))
    senderRobotId = commander->robotId();
  QString robotName = OvQEnv::getIt()->getRobotName(senderRobotId);
  if (robotName.isEmpty())
    robotName = tr("the robot");

  myIsSaving = false;
  mySaveTimer->stop();
  // Copied before the member is cleared, because the success branch still needs the text.
  const QString sentText = mySentText;
  myHasSentText = false;
  mySentText.clear();

  if (isSuccess)
  {
    myStatusLabel->setText(tr("Message successfully saved"));
    // The modified flag is worked out anew only after this call. While it is still set, a change
    // signal from the manager cannot overwrite newer typing.
    if (!myMessageMgr.isNull())
      myMessageMgr->setMessageOfTheDay(sentText);
    // Text typed while the save ran is not saved yet.
    myIsModified = myTextEdit->toPlainText() != sentText;
    updateButtons();
    if (myIsCloseAfterSave)
    {
      myIsCloseAfterSave = false;
      if (!myIsModified)
        accept();
    }
  }
  else
  {
    updateButtons();
    showWarning(
        tr("An error occurred while attempting to save the Message of the Day on %1.")
            .arg(robotName));
  }
  // Must come last. If a wait is on, accept() above only stored its result through done(), and
  // this call does the closing. After a failure the text is still modified, so a pending change of
  // robot asks its question again.
  endWait();
}

// Stops waiting for a save but keeps the sent text on record. A completion that arrives late is
// still accepted and compared with the editor, but it no longer closes the dialog.
void OvQMessageOfTheDayDialog::abandonSave()
{
  if (!myIsSaving)
    return;
  myIsSaving = false;
  myIsCloseAfterSave = false;
  mySaveTimer->stop();
  updateButtons();
}

void OvQMessageOfTheDayDialog::handleSaveTimeout()
{
  if (!myIsSaving)
    return;
  // Comes before endWait(), so that whatever follows already finds no save running.
  abandonSave();
  myStatusLabel->setText(
      tr("An error occurred while attempting to save the Message of the Day on %1.")
          .arg(OvQEnv::getIt()->getRobotName(myRobotId)));
  endWait();
}

void OvQMessageOfTheDayDialog::handleTextChanged()
{
  myIsModified = true;
  updateButtons();
  myStatusLabel->clear();
}

void OvQMessageOfTheDayDialog::handleMessageOfTheDayChanged(const QString &message)
{
  // The text shown follows the robot's until the operator edits it; edits
  // stay as they are.
  if (myIsModified || myTextEdit->toPlainText() == message)
    return;
  // Without the blocker, setPlainText() would reach handleTextChanged() and the robot's own text
  // would count as the operator's edit.
  const QSignalBlocker blocker(myTextEdit);
  myTextEdit->setPlainText(message);
}

void OvQMessageOfTheDayDialog::handleRobotConnectionChanged(int robotId, bool isConnected)
{
  if (robotId != myRobotId)
    return;
  myIsConnected = isConnected;
  updateButtons();
  if (isConnected)
    return;

  // No completion comes over a lost connection.
  abandonSave();
  // With no edits there is nothing to keep, so the dialog closes. With edits it stays open,
  // disconnected, so the text is not lost from view.
  if (!myIsModified)
  {
    reject();
  }
  else
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
    myStatusLabel->setText(tr("The connection to %1 has been lost.")
                               .arg(toolkit != nullptr ? toolkit->robotDescription(false)
                                                       : QString()));
  }
  // Needed after reject() too, since done() only records the close during a wait. If a change of
  // robot is pending instead, setRobotId() finds this robot gone and reports the edits as dropped.
  endWait();
}

void OvQMessageOfTheDayDialog::handleRobotToolkitShutdown(int robotId, const QString &robotName)
{
  if (robotId != myRobotId)
    return;
  OvLog::log(OvLog::Normal,
             "OvQMessageOfTheDayDialog::handleRobotToolkitShutdown(%s) hiding dialog",
             robotName.toLocal8Bit().constData());
  abandonSave();
  // Hiding drops the edited text: the operator is told.
  if (myIsModified)
    tellTextDropped();
  // Hiding a visible dialog sets the close request in hideEvent(), so the endWait() that follows
  // closes it instead of loading the pending robot.
  hide();
  endWait();
}

// Asks only about edits that are not already being sent. Yes goes on as OK does, No drops the
// edits and closes, and Cancel leaves everything as it was.
void OvQMessageOfTheDayDialog::reject()
{
  if (!myIsSaving && myIsModified)
  {
    const int answer = askQuestion(
        tr("The message has been modified.\n\nDo you want to save the changes on %1?")
            .arg(OvQEnv::getIt()->getRobotName(myRobotId)),
        true);
    if (answer == 0)
    {
      handleOk();
    }
    else if (answer == 1)
    {
      // Cleared first, or setRobotId(0) would ask about the same edits a second time.
      myIsModified = false;
      setRobotId(0);
      QDialog::reject();
    }
    return;
  }
  QDialog::reject();
}

// During a wait this only stores the result and the request to close; endWait() calls it again
// with the stored result once the save is over.
void OvQMessageOfTheDayDialog::done(int result)
{
  myResultCode = result;
  myIsCloseRequested = true;
  if (myIsWaitingForSave)
    return;
  myStatusLabel->clear();
  QDialog::done(result);
}

void OvQMessageOfTheDayDialog::showEvent(QShowEvent *event)
{
  // A close asked for before this showing is over.
  myIsCloseRequested = false;
  // Hiding took the environment's signals away (removeRobotIdListener drops
  // every connection): listen again.
  connectEnvSignals();
  if (myIsFollowingCurrentRobot)
  {
    OvQEnv *env = OvQEnv::getIt();
    env->addRobotIdListener(this);
    // Catches up with a change of current robot made while the dialog was hidden and not
    // listening.
    if (env->getCurrentRobotId() != myRobotId)
      setRobotId(env->getCurrentRobotId());
  }
  // The connection may have changed while nobody listened.
  if (myRobotId != 0)
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
    myIsConnected = toolkit != nullptr && toolkit->isConnected();
    updateButtons();
  }
  QDialog::showEvent(event);
}

void OvQMessageOfTheDayDialog::hideEvent(QHideEvent *event)
{
  if (myIsFollowingCurrentRobot)
    OvQEnv::getIt()->removeRobotIdListener(this);
  myIsCloseRequested = true;
  if (myIsWaitingForSave)
    return;
  // The edits stay edits: hidden with its window (minimised) or by its
  // owner, the dialog shows them again, and OK or Apply sends them. Only
  // the operator lets them go (No or Cancel's questions), or the robot's
  // going (the operator is told).
  QDialog::hideEvent(event);
}

void OvQMessageOfTheDayDialog::closeEvent(QCloseEvent *event)
{
  myIsCloseRequested = true;
  if (myIsWaitingForSave)
  {
    // The window stays until the save ends. The close request noted above makes endWait() close it
    // then.
    event->ignore();
    return;
  }
  // The title bar's close asks as Escape does: the dialog's close rejects
  // it, and reject() asks about edits; Cancel there keeps the dialog open.
  QDialog::closeEvent(event);
}

bool OvQMessageOfTheDayDialog::hasUnsavedWork() const
{
  return myRobotId != 0 && myIsEditable && myIsModified && !myIsSaving;
}

// Returns true when the program may quit and false when it must keep running. Each loop run in
// here may delete the dialog, so self is checked before any member is used again; with the dialog
// gone there is no text left to ask about.
bool OvQMessageOfTheDayDialog::confirmQuit()
{
  if (!hasUnsavedWork())
    return true;
  // The boxes and the wait run event loops, in which the dialog may go.
  QPointer<OvQMessageOfTheDayDialog> self(this);
  QString robotName = OvQEnv::getIt()->getRobotName(myRobotId);
  if (robotName.isEmpty())
    robotName = myRobotName;
  show();
  raise();
  if (isRobotGone(OvQRobotToolkit::getIt(myRobotId)))
  {
    QMessageBox box(QMessageBox::Warning, boxCaption(),
                    tr("The connection to %1 has been lost, so your changes to its Message of the Day cannot be "
                       "saved.\n\nQuit and drop them?")
                        .arg(robotName),
                    QMessageBox::NoButton, this);
    box.setTextFormat(Qt::PlainText);
    QPushButton *quitButton = box.addButton(tr("Quit"), QMessageBox::AcceptRole);
    QPushButton *cancelButton = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the Escape button, so a stray key press does not throw the
    // edits away.
    box.setDefaultButton(cancelButton);
    box.setEscapeButton(cancelButton);
    execBox(box);
    if (self.isNull())
      return true;
    if (box.clickedButton() != quitButton)
      return false;
    myIsModified = false;
    updateButtons();
    return true;
  }
  const int answer = askQuestion(
      tr("The message has been modified.\n\nDo you want to save the changes on %1?").arg(robotName), true);
  if (self.isNull())
    return true;
  if (answer == 2)
    return false;
  if (answer == 1)
  {
    myIsModified = false;
    updateButtons();
    return true;
  }
  // The robot may have shut down while the question was open, which drops the edits and leaves
  // nothing to save.
  if (!myIsModified)
    return true;
  if (!save(false))
    return false;
  // Shown while the program waits: which robot, and that it waits.
  qDebug("OvQMessageOfTheDayDialog::confirmQuit() waiting for %s to save the Message of the Day",
         qPrintable(robotName));
  myStatusLabel->setText(tr("Waiting for %1 to save the Message of the Day before quitting...").arg(robotName));
  // The save ends at its completion, its time-out or the robot's loss,
  // each of which says how it ended.
  QEventLoop loop;
  bool isTimedOut = false;
  // The loop is the receiver, so this connection ends with it and the lambda can't touch
  // isTimedOut after this method returns.
  connect(mySaveTimer, &QTimer::timeout, &loop, [&isTimedOut]() { isTimedOut = true; });
  QTimer poll;
  // A save can end in several ways and the dialog may vanish, so the loop looks every 20
  // milliseconds instead of relying on one signal.
  connect(&poll, &QTimer::timeout, &loop, [&loop, self]() {
    if (self.isNull() || !self->isSaving())
      loop.quit();
  });
  poll.start(20);
  loop.exec();
  if (self.isNull())
    return true;
  if (isTimedOut)
    showWarning(tr("%1 did not answer the save of the Message of the Day in time, so the program keeps running.  "
                   "Your changes stay in the Message of the Day editor.")
                    .arg(robotName));
  // A failed save leaves the text modified, and so does typing during the wait. In both cases the
  // program keeps running.
  return !myIsSaving && !myIsModified;
}

void OvQMessageOfTheDayDialog::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  if (signalEvent == nullptr || signalEvent->getSignalId() != EMIT_SET_ROBOT_ID)
  {
    QDialog::customEvent(event);
    return;
  }
  // Text that is not a number converts to 0, which selects the empty state.
  if (signalEvent->getSignalParam() != nullptr)
    setRobotId(signalEvent->getSignalParam()->toString().toInt());
}

QString OvQMessageOfTheDayDialog::boxCaption()
{
  return tr("%1").arg(OvQEnv::getIt()->getAppName());
}

// Returns 0 for Yes, 1 for No and 2 for Cancel; callers compare with these numbers. A box closed
// without any button counts as No when Cancel is not shown, and as Cancel when it is.
int OvQMessageOfTheDayDialog::askQuestion(const QString &text, bool isCancelShown)
{
  QMessageBox box(QMessageBox::Question, boxCaption(), text, QMessageBox::NoButton, this);
  box.setTextFormat(Qt::PlainText);
  QPushButton *yesButton = box.addButton(tr("Yes"), QMessageBox::YesRole);
  QPushButton *noButton = box.addButton(tr("No"), QMessageBox::NoRole);
  QPushButton *cancelButton =
      isCancelShown ? box.addButton(tr("Cancel"), QMessageBox::RejectRole) : nullptr;
  box.setDefaultButton(yesButton);
  // Escape must map to a button that exists: Cancel when it is shown, otherwise No.
  box.setEscapeButton(isCancelShown ? cancelButton : noButton);
  execBox(box);
  QAbstractButton *clicked = box.clickedButton();
  if (clicked == yesButton)
    return 0;
  if (clicked == noButton)
    return 1;
  if (clicked == nullptr && !isCancelShown)
    return 1;
  return 2;
}

// Blocks in its own event loop until answered, so other handlers of the dialog can run before it
// returns.
void OvQMessageOfTheDayDialog::showWarning(const QString &text)
{
  QMessageBox box(QMessageBox::Warning, boxCaption(), text, QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  execBox(box);
}
