/*
 * Shows a robot's server messages and its message of the day in non-modal boxes. Requests to show
 * or close are posted as events; customEvent() takes them up on the manager's thread, where
 * showMessage() makes a box and doCloseMessage() starts its end. Server boxes are kept by message
 * id until they close, while the message of the day has one box that is used again for later
 * texts. A press on a server box comes back through a slot that finds the id from the sender and
 * sends at most one answer. One recursive mutex guards the shared boxes, texts and flags.
 */
#include "OvQMessageMgr.h"

#include "OvQ.h"
#include "OvQApplication.h"
#include "OvQAssert.h"
#include "OvQCloseMessageEvent.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQMessageBox.h"
#include "OvQRobotToolkit.h"
#include "OvQShowMessageEvent.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>

#include <climits>
#include <map>
#include <set>

namespace
{
/// The day count of a last-updated line that has not been computed.
constexpr int NO_DAYS = INT_MIN;

// Null without an application or a main window; showMessage() then keeps a new box hidden and
// reports it as pending.
QWidget *mainWidget()
{
  OvQApplication *app = OvQApplication::getApp();
  return app != nullptr ? app->mainWidget() : nullptr;
}
} // namespace

struct OvQMessageMgr::Private
{
  int myRobotId = 0;
  // Recursive because locked methods call each other: showMessage() holds it while
  // getMessageOfTheDayText() and findMessageBox() take it again.
  QRecursiveMutex myMutex;
  /// Server boxes by message id; not owned (they delete themselves when
  /// closed), so they are held by guarded pointers.
  std::map<int, QPointer<OvQMessageBox>> myMessageBoxes;
  /// The ids of myMessageBoxes whose answer went to the server.
  std::set<int> myAnsweredIds;
  /// Made on first use and kept until the manager goes.
  QPointer<OvQMessageBox> myMessageOfTheDayBox;
  /// Whether myMessageOfTheDayBox was made; readable from any thread.
  bool myIsMessageOfTheDayBoxMade = false;
  // Set by a press on the box and cleared when the two-argument setMessageOfTheDay() brings a new
  // text. While set, the message is not counted and showAllMessageBoxes() passes it over.
  bool myIsMessageOfTheDayDismissed = false;
  QString myMessageOfTheDay;
  QDateTime myLastUpdated;
  /// Calendar days from myLastUpdated to today when the line was computed;
  /// NO_DAYS for none.
  int myLastUpdatedDays = NO_DAYS;
  QString myLastUpdatedText;
  QTimer *myMessageOfTheDayTimer = nullptr;
  bool myIsAlwaysShowMessages = false;
  // While false, new boxes stay hidden and are announced by messagePending(). It cannot become
  // false when myIsAlwaysShowMessages is set.
  bool myIsShowMessages = false;
};

OvQMessageMgr::OvQMessageMgr(int robotId, bool isAlwaysShowMessages)
  : QObject(nullptr),
    myPrivate(new Private)
{
  myPrivate->myRobotId = robotId;
  myPrivate->myIsAlwaysShowMessages = isAlwaysShowMessages;
  myPrivate->myIsShowMessages = isAlwaysShowMessages;
  myPrivate->myMessageOfTheDayTimer = new QTimer(this);
  connect(myPrivate->myMessageOfTheDayTimer, &QTimer::timeout, this,
          &OvQMessageMgr::handleMessageOfTheDayTimeout);
  // Started from the event loop of the manager's thread: a manager made on
  // a connection's thread is moved to the GUI thread before it runs, and
  // the queued start moves with it.
  QTimer *timer = myPrivate->myMessageOfTheDayTimer;
  QMetaObject::invokeMethod(
      timer, [timer]() { timer->start(MESSAGE_OF_THE_DAY_TIMER_MSECS); }, Qt::QueuedConnection);
}

OvQMessageMgr::~OvQMessageMgr()
{
  // The boxes outlive the manager only as long as they need to: nobody can
  // reach them any more, so they go once hidden.
  for (auto &entry : myPrivate->myMessageBoxes)
  {
    OvQMessageBox *box = entry.second.data();
    if (box == nullptr)
      continue;
    // Cut off before hiding, so that nothing the box emits on its way out reaches a manager that
    // is being destroyed.
    disconnect(box, nullptr, this, nullptr);
    box->hide();
    box->deleteLater();
  }
  myPrivate->myMessageBoxes.clear();
  if (OvQMessageBox *box = myPrivate->myMessageOfTheDayBox.data())
  {
    disconnect(box, nullptr, this, nullptr);
    box->hide();
    box->deleteLater();
  }
}

int OvQMessageMgr::robotId() const
{
  return myPrivate->myRobotId;
}

void OvQMessageMgr::destroy()
{
  // Posted ahead of the deferred delete, so customEvent() can emit destroyed() and cut the
  // connections while the manager is still whole.
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_DESTROY));
  deleteLater();
}

void OvQMessageMgr::lock()
{
  // Each lock() needs its own unlock(), also when the same thread holds the mutex already; the
  // early returns below unlock for that reason.
  myPrivate->myMutex.lock();
}

void OvQMessageMgr::unlock()
{
  myPrivate->myMutex.unlock();
}

bool OvQMessageMgr::isAlwaysShowMessages() const
{
  // Read without the lock: the value is set in the constructor and not changed afterwards.
  return myPrivate->myIsAlwaysShowMessages;
}

bool OvQMessageMgr::isShowMessages()
{
  lock();
  const bool isShow = myPrivate->myIsShowMessages;
  unlock();
  return isShow;
}

void OvQMessageMgr::setShowMessages(bool isShowMessages)
{
  lock();
  // Changes only how later messages are treated; boxes that exist already are shown or hidden by
  // showAllMessageBoxes() and hideAllMessageBoxes().
  myPrivate->myIsShowMessages = isShowMessages || myPrivate->myIsAlwaysShowMessages;
  unlock();
}

void OvQMessageMgr::showMessageBox(int messageId)
{
  lock();
  // The message of the day's id works here too; an id without a box does nothing.
  if (OvQMessageBox *box = findMessageBox(messageId))
    showServerBox(messageId, box);
  unlock();
}

// Call it with the lock held, since it reads the answered ids.
void OvQMessageMgr::showServerBox(int messageId, OvQMessageBox *box)
{
  // Above the window it asks from, also when it was shown before and
  // went under it.
  box->show();
  box->raise();
  // A box shown again asks anew; one the operator answered waits for the
  // server's close as it did before it was hidden.
  if (myPrivate->myAnsweredIds.count(messageId) != 0)
    box->setButtonsEnabled(false);
}

void OvQMessageMgr::showAllMessageBoxes()
{
  lock();
  for (auto &entry : myPrivate->myMessageBoxes)
  {
    OvQMessageBox *box = entry.second.data();
    if (!OVQ_ASSERT(box != NULL))
      continue;
    showServerBox(entry.first, box);
  }
  OvQMessageBox *motdBox = myPrivate->myMessageOfTheDayBox.data();
  if (!myPrivate->myIsMessageOfTheDayDismissed && !myPrivate->myMessageOfTheDay.isEmpty() &&
      motdBox != nullptr)
  {
    // Built anew, because the "days ago" line may have aged while the box was hidden: the timer
    // sets the text of a visible box only.
    motdBox->setText(getMessageOfTheDayText());
    motdBox->show();
    motdBox->raise();
  }
  unlock();
}

void OvQMessageMgr::hideAllMessageBoxes()
{
  lock();
  for (auto &entry : myPrivate->myMessageBoxes)
  {
    if (OvQMessageBox *box = entry.second.data())
      box->hide();
  }
  if (OvQMessageBox *box = myPrivate->myMessageOfTheDayBox.data())
    box->hide();
  unlock();
}

int OvQMessageMgr::getMessageBoxCount()
{
  lock();
  // Hidden boxes count as well: two server boxes and an undismissed message of the day give 3.
  int count = static_cast<int>(myPrivate->myMessageBoxes.size());
  if (!myPrivate->myIsMessageOfTheDayDismissed && !myPrivate->myMessageOfTheDay.isEmpty() &&
      !myPrivate->myMessageOfTheDayBox.isNull())
    ++count;
  unlock();
  return count;
}

void OvQMessageMgr::postShowMessage(int messageId, const QString &caption, const QString &text,
                                    int icon, const QString &button0Text,
                                    const QString &button1Text, const QString &button2Text,
                                    int defaultButton, int escapeButton, const QString &key)
{
  // Only queues the request, so it can be called off the GUI thread; the box is made when the
  // manager's event loop gets to it. Qt owns the event from here on.
  QCoreApplication::postEvent(
      this, new OvQShowMessageEvent(messageId, caption, text, icon, button0Text, button1Text,
                                    button2Text, defaultButton, escapeButton, key));
}

void OvQMessageMgr::closeMessage(int messageId, const QString &reason)
{
  // Goes through the same queue as the show request, so a close posted after the show of its id is
  // handled after it and finds the box.
  QCoreApplication::postEvent(this, new OvQCloseMessageEvent(messageId, reason));
}

OvQMessageBox *OvQMessageMgr::findMessageBox(int messageId)
{
  lock();
  OvQMessageBox *box = nullptr;
  if (messageId == MESSAGE_OF_THE_DAY_ID)
  {
    box = myPrivate->myMessageOfTheDayBox.data();
  }
  else
  {
    auto found = myPrivate->myMessageBoxes.find(messageId);
    if (found != myPrivate->myMessageBoxes.end())
      box = found->second.data();
  }
  unlock();
  return box;
}

bool OvQMessageMgr::hasMessageOfTheDay()
{
  lock();
  // Goes by the flag and not by the guarded pointer, and holds for a dismissed message too.
  const bool has =
      !myPrivate->myMessageOfTheDay.isEmpty() && myPrivate->myIsMessageOfTheDayBoxMade;
  unlock();
  return has;
}

QString OvQMessageMgr::getMessageOfTheDay()
{
  lock();
  const QString text = myPrivate->myMessageOfTheDay;
  unlock();
  return text;
}

QString OvQMessageMgr::getMessageOfTheDayLastUpdated()
{
  lock();
  // Negative stands for NO_DAYS and also for a time dated after today; in the second case the box
  // still shows the line.
  const QString text = myPrivate->myLastUpdatedDays < 0 ? QString() : myPrivate->myLastUpdatedText;
  unlock();
  return text;
}

QDateTime OvQMessageMgr::getMessageOfTheDayTime()
{
  lock();
  const QDateTime time = myPrivate->myLastUpdated;
  unlock();
  return time;
}

void OvQMessageMgr::showMessageOfTheDay()
{
  lock();
  // Does not look at the dismissed flag, so a message the operator has dismissed can be brought up
  // again. Without a box nothing happens.
  if (OvQMessageBox *box = myPrivate->myMessageOfTheDayBox.data())
  {
    box->setText(getMessageOfTheDayText());
    box->show();
  }
  unlock();
}

void OvQMessageMgr::setMessageOfTheDay(const QString &text, const QDateTime &lastUpdated)
{
  lock();
  // A repeated text ends here: it neither reopens a dismissed box nor takes over the new time.
  if (text == myPrivate->myMessageOfTheDay)
  {
    unlock();
    return;
  }
  myPrivate->myMessageOfTheDay = text;
  myPrivate->myLastUpdated = lastUpdated;
  // Forces updateLastUpdatedText() to compute the line again, even when the new time lies as many
  // days back as the old one.
  myPrivate->myLastUpdatedDays = NO_DAYS;
  if (!text.isEmpty())
  {
    myPrivate->myIsMessageOfTheDayDismissed = false;
    unlock();
    // The text passed here is not what the box shows: showMessage() builds the markup from the
    // stored message when the event is handled.
    postShowMessage(MESSAGE_OF_THE_DAY_ID, QString(), text, 1, QString(), QString(), QString(), 0,
                    0, QString());
    QCoreApplication::postEvent(
        this, new OvQEmitSignalEvent(EMIT_MESSAGE_OF_THE_DAY_CHANGED, new QVariant(text)));
    return;
  }
  // An empty text withdraws the message. Without a box there is nothing to close, and
  // doCloseMessage() would only log a warning.
  const bool isBoxMade = myPrivate->myIsMessageOfTheDayBoxMade;
  unlock();
  if (isBoxMade)
    closeMessage(MESSAGE_OF_THE_DAY_ID, QString());
}

// Stamps the message with the current time. Unlike the two-argument form it posts no show request
// and leaves the dismissed flag alone, so it changes a visible box but raises none.
void OvQMessageMgr::setMessageOfTheDay(const QString &text)
{
  lock();
  myPrivate->myMessageOfTheDay = text;
  myPrivate->myLastUpdated = QDateTime::currentDateTime();
  myPrivate->myLastUpdatedDays = NO_DAYS;
  // With the day count reset the line is sure to be computed again, so a visible box gets the new
  // text at once. This touches the box directly and belongs on the GUI thread.
  handleMessageOfTheDayTimeout();
  unlock();
  QCoreApplication::postEvent(
      this, new OvQEmitSignalEvent(EMIT_MESSAGE_OF_THE_DAY_CHANGED, new QVariant(text)));
}

// Returns false only when the day count is the one already stored; then the line stays and no
// signal is posted. Without a usable time the line becomes empty.
bool OvQMessageMgr::updateLastUpdatedText()
{
  lock();
  const QDateTime &lastUpdated = myPrivate->myLastUpdated;
  QString line;
  // Second 0 of the epoch counts as no time given.
  if (lastUpdated.isValid() && lastUpdated.date().isValid() && lastUpdated.time().isValid() &&
      lastUpdated.toSecsSinceEpoch() != 0)
  {
    // Calendar days and not spans of 24 hours: an update at 23:50 read at 0:10 counts as 1 and is
    // shown as yesterday's.
    const qint64 days = lastUpdated.date().daysTo(QDate::currentDate());
    // The lower bound is INT_MIN + 1 so that a real count cannot equal NO_DAYS.
    const int dayCount = static_cast<int>(qBound(qint64(INT_MIN) + 1, days, qint64(INT_MAX)));
    if (dayCount == myPrivate->myLastUpdatedDays)
    {
      unlock();
      return false;
    }
    myPrivate->myLastUpdatedDays = dayCount;
    const QString time = lastUpdated.toString(QStringLiteral("M/d, h:mm AP"));
    if (dayCount < 0)
      line = tr("(Last updated: %1)").arg(time);
    else if (dayCount == 0)
      line = tr("(Last updated today: %1)").arg(time);
    else if (dayCount == 1)
      line = tr("(Last updated yesterday: %1)").arg(time);
    else
      line = tr("(Last updated %1 days ago: %2)").arg(QString::number(dayCount), time);
  }
  else
  {
    myPrivate->myLastUpdatedDays = NO_DAYS;
  }
  myPrivate->myLastUpdatedText = line;
  unlock();
  // Posted and not emitted: callers such as getMessageOfTheDayText() still hold the lock here, and
  // receivers run only when the event is handled.
  QCoreApplication::postEvent(
      this, new OvQEmitSignalEvent(EMIT_MESSAGE_OF_THE_DAY_LAST_UPDATED_CHANGED, new QVariant(line)));
  return true;
}

QString OvQMessageMgr::getMessageOfTheDayText()
{
  // The robot's name and the message come from the server: they enter the
  // markup escaped, as does everything else put into it. The message is
  // plain text whose line breaks are kept.
  QString title;
  if (OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId()))
  {
    title = toolkit->isCentralServer()
                ? tr("Central %1 Message of the Day").arg(toolkit->robotName())
                : tr("Robot %1's Message of the Day").arg(toolkit->robotName());
  }
  lock();
  // Has to come before the line is copied, so that the text carries today's count.
  updateLastUpdatedText();
  const QString message = myPrivate->myMessageOfTheDay;
  const QString lastUpdated = myPrivate->myLastUpdatedText;
  unlock();
  // One arg() call fills the three places in a single pass; with chained calls a "%3" inside the
  // server's message would be replaced as well.
  return tr("<qt><b><center><nobr>%1</nobr></center></b><p>%2</p><br><p><nobr>%3</nobr></p></qt>")
      .arg(title.toHtmlEscaped(), Qt::convertFromPlainText(message), lastUpdated.toHtmlEscaped());
}

void OvQMessageMgr::handleMessageOfTheDayTimeout()
{
  lock();
  OvQMessageBox *box = myPrivate->myMessageOfTheDayBox.data();
  // The update stands first in the condition, so the line and its signal stay current even when no
  // box is visible. On most ticks the day count is the same and nothing more happens.
  if (updateLastUpdatedText() && box != nullptr && box->isVisible())
    box->setText(getMessageOfTheDayText());
  unlock();
}

// Makes the box and shows it or reports it as pending. True also covers a message suppressed by
// its key; false means only that the id is still in use. Runs on the GUI thread, as it creates
// widgets.
bool OvQMessageMgr::showMessage(int messageId, const QString &caption, const QString &text,
                                int icon, const QString &button0Text, const QString &button1Text,
                                const QString &button2Text, int defaultButton, int escapeButton,
                                const QString &key)
{
  lock();
  const bool isMessageOfTheDay = messageId == MESSAGE_OF_THE_DAY_ID;
  const QString shownText = isMessageOfTheDay ? getMessageOfTheDayText() : text;

  if (isMessageOfTheDay && !myPrivate->myMessageOfTheDayBox.isNull())
  {
    OvQMessageBox *box = myPrivate->myMessageOfTheDayBox.data();
    // Raised again: the close that clearing the old message started no
    // longer applies, also while the box waits hidden for its robot to be
    // shown (it would fire as a dismissal of the new message).
    box->cancelPendingClose();
    // A close shown before switched auto close on; a press only dismisses.
    box->setAutoClose(false);
    box->setText(shownText);
    if (!myPrivate->myIsShowMessages)
      emit messagePending(robotId(), messageId);
    else
      box->show();
    unlock();
    return true;
  }

  // An id stays taken until its box leaves the map. An entry whose box was deleted yields null
  // here and is overwritten below.
  if (findMessageBox(messageId) != nullptr)
  {
    qWarning("%sOvQMessageMgr::showMessage() ID = %i already in use, the following msg not "
             "displayed: %s",
             OvQ::getRobotLogPrefix(robotId()), messageId, qPrintable(text));
    unlock();
    return false;
  }

  QWidget *parent = mainWidget();
  OvQMessageBox *box = nullptr;
  if (key.isEmpty())
  {
    box = new OvQMessageBox(parent, "OvQMessageMgrBox");
    // The message of the day box must survive its closing because later texts use it again; server
    // boxes delete themselves and their guarded pointers turn null.
    if (!isMessageOfTheDay)
      box->setAttribute(Qt::WA_DeleteOnClose);
  }
  else
  {
    // The operator's choice for this key: no box is made and no answer is sent from here.
    if (!OvQOptionalMessageBox::isShowMessage(key))
    {
      unlock();
      return true;
    }
    box = new OvQOptionalMessageBox(key, parent, "OvQMessageMgrOptionalBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
  }
  box->setModal(false);
  box->setAutoClose(false);
  // The robot raises it: a letter typed meanwhile does not answer it.
  box->setUnprompted(true);

  const QString appName = OvQEnv::getIt()->getAppName();
  box->setWindowTitle(caption.isEmpty() ? appName : tr("%1 - %2").arg(appName, caption));
  // Server texts stay plain; the message of the day text is the manager's
  // own markup with the server's parts escaped.
  box->setTextFormat(isMessageOfTheDay ? Qt::RichText : Qt::PlainText);
  box->setText(shownText);
  // An icon outside 0 to 4 becomes 0.
  box->setIcon(icon >= 0 && icon <= 4 ? icon : 0);
  // Only the first button has a default text, so a message that names no buttons can still be
  // answered.
  box->setButtonText(0, button0Text.isEmpty() ? tr("OK") : button0Text);
  box->setButtonText(1, button1Text);
  box->setButtonText(2, button2Text);
  box->setDefaultButton(defaultButton);
  box->setEscapeButton(escapeButton);
  box->adjustSize();

  if (isMessageOfTheDay)
  {
    myPrivate->myMessageOfTheDayBox = box;
    myPrivate->myIsMessageOfTheDayBoxMade = true;
    connect(box, &OvQMessageBox::buttonClicked, this,
            &OvQMessageMgr::handleMessageOfTheDayButtonClicked);
  }
  else
  {
    myPrivate->myMessageBoxes[messageId] = box;
    // A box that was deleted without aboutToClose may have left its mark behind; under a used id
    // the new box has to start unanswered.
    myPrivate->myAnsweredIds.erase(messageId);
    connect(box, &OvQMessageBox::aboutToClose, this, &OvQMessageMgr::handleMessageAboutToClose);
    connect(box, &OvQMessageBox::buttonClicked, this, &OvQMessageMgr::handleMessageButtonClicked);
  }
  // Decided under the lock but acted on after it, so that receivers of messagePending() do not run
  // while this call holds the mutex.
  const bool isShow = myPrivate->myIsShowMessages && parent != nullptr;
  unlock();

  if (isShow)
    box->show();
  else
    emit messagePending(robotId(), messageId);
  return true;
}

bool OvQMessageMgr::doCloseMessage(int messageId, const QString &reason)
{
  OvQMessageBox *box = findMessageBox(messageId);
  if (box == nullptr)
  {
    qWarning("%sOvQMessageMgr::doCloseMessage() cannot find msg ID = %i, close reason = %s",
             OvQ::getRobotLogPrefix(robotId()), messageId, qPrintable(reason));
    return false;
  }
  if (messageId != MESSAGE_OF_THE_DAY_ID)
  {
    // Out of the map before the closing starts: the id is free for a new message at once, and the
    // box's later aboutToClose finds no entry and so reports nothing twice.
    removeMessageBox(box);
    box->setText(reason);
  }
  else
  {
    // The message of the day box shows markup.
    box->setText(reason.toHtmlEscaped());
  }
  box->startClose();
  return true;
}

void OvQMessageMgr::handleMessageButtonClicked(int button)
{
  if (!OVQ_ASSERT((button >= 0) && (button < OvQMessageBox::MAX_BUTTON_COUNT)))
    return;
  // sender() is only set while a signal is being delivered, so this slot cannot be called
  // directly.
  OvQMessageBox *box = qobject_cast<OvQMessageBox *>(sender());
  if (!OVQ_ASSERT(box != NULL))
    return;
  const int id = findMessageId(box);
  if (!OVQ_ASSERT(id != -1))
  {
    qWarning("%sOvQMessageMgr::handleMessageButtonClicked() cannot find msg, btn = %i",
             OvQ::getRobotLogPrefix(robotId()), button);
    return;
  }
  lock();
  // insert() tests and marks in one step under the lock: the first press gives true, a second one
  // false, and is logged but not sent.
  const bool isFirstAnswer = myPrivate->myAnsweredIds.insert(id).second;
  unlock();
  if (!isFirstAnswer)
  {
    qDebug("%sOvQMessageMgr::handleMessageButtonClicked() msg ID = %i answered already, btn = %i not sent",
           OvQ::getRobotLogPrefix(robotId()), id, button);
    return;
  }
  sendButtonClicked(id, button);
}

void OvQMessageMgr::handleMessageAboutToClose()
{
  OvQMessageBox *box = qobject_cast<OvQMessageBox *>(sender());
  if (!OVQ_ASSERT(box != NULL))
    return;
  removeMessageBox(box);
}

// Whichever button is pressed, the box is only hidden and kept for the next text; nothing goes to
// the server.
void OvQMessageMgr::handleMessageOfTheDayButtonClicked(int /*button*/)
{
  lock();
  myPrivate->myIsMessageOfTheDayDismissed = true;
  if (OvQMessageBox *box = myPrivate->myMessageOfTheDayBox.data())
    box->hide();
  unlock();
}

int OvQMessageMgr::findMessageId(OvQMessageBox *message)
{
  if (!OVQ_ASSERT(message != NULL))
    return -1;
  int id = -1;
  lock();
  // The map is keyed by id, so finding a box means walking it. -1 means not found, which is normal
  // for a box already taken out.
  for (const auto &entry : myPrivate->myMessageBoxes)
  {
    if (entry.second.data() == message)
    {
      id = entry.first;
      break;
    }
  }
  unlock();
  return id;
}

void OvQMessageMgr::removeMessageBox(OvQMessageBox *box)
{
  lock();
  const int id = findMessageId(box);
  // Comes up when doCloseMessage() has removed the box before it announces its own closing.
  if (id == -1)
  {
    unlock();
    return;
  }
  myPrivate->myMessageBoxes.erase(id);
  myPrivate->myAnsweredIds.erase(id);
  const bool isShow = myPrivate->myIsShowMessages;
  unlock();
  // The counterpart of messagePending(): told only while messages are held back, and after the
  // lock is released.
  if (!isShow)
    emit messageClosed(robotId(), id);
}

// The receiving end of the post calls, run on the manager's thread. Events of other types, and
// signal events with an unknown id, go on to QObject.
void OvQMessageMgr::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  const QEvent::Type type = event->type();
  if (type == OvQShowMessageEvent::eventType())
  {
    OvQShowMessageEvent *showEvt = OvQShowMessageEvent::cast(event);
    if (!OVQ_ASSERT(showEvt != NULL))
      return;
    showMessage(showEvt->getMessageId(), showEvt->getCaption(), showEvt->getText(),
                showEvt->getIcon(), showEvt->getButtonText(0), showEvt->getButtonText(1),
                showEvt->getButtonText(2), showEvt->getDefaultButton(),
                showEvt->getEscapeButton(), showEvt->getKey());
    return;
  }
  if (type == OvQCloseMessageEvent::eventType())
  {
    OvQCloseMessageEvent *closeEvt = OvQCloseMessageEvent::cast(event);
    if (!OVQ_ASSERT(closeEvt != NULL))
      return;
    doCloseMessage(closeEvt->getMessageId(), closeEvt->getReason());
    return;
  }
  if (type == OvQEmitSignalEvent::eventType())
  {
    OvQEmitSignalEvent *signalEvt = OvQEmitSignalEvent::cast(event);
    if (!OVQ_ASSERT(signalEvt != NULL))
      return;
    const QVariant *param = signalEvt->getSignalParam();
    switch (signalEvt->getSignalId())
    {
    case EMIT_MESSAGE_OF_THE_DAY_CHANGED:
      if (param != nullptr)
        emit messageOfTheDayChanged(param->toString());
      return;
    case EMIT_MESSAGE_OF_THE_DAY_LAST_UPDATED_CHANGED:
      if (param != nullptr)
        emit messageOfTheDayLastUpdatedChanged(param->toString());
      return;
    case EMIT_DESTROY:
      lock();
      // Emitted before the disconnect, or nobody would hear it. With the connections cut, the
      // destroyed() that QObject emits on deletion reaches no receiver connected until now.
      emit destroyed(this);
      disconnect(this, nullptr, nullptr, nullptr);
      // The call above cuts only connections that start at the manager; those from the boxes to it
      // have to be cut one by one.
      for (auto &entry : myPrivate->myMessageBoxes)
        if (OvQMessageBox *box = entry.second.data())
          disconnect(box, nullptr, this, nullptr);
      if (OvQMessageBox *box = myPrivate->myMessageOfTheDayBox.data())
        disconnect(box, nullptr, this, nullptr);
      unlock();
      return;
    default:
      break;
    }
  }
  QObject::customEvent(event);
}
