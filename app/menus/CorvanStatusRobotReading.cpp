/*
 * Turns one value of a robot's data into an icon, a text and a blinking alarm. setRobotId() binds
 * the data and clears the old state; once the data is initialized, hasReading() decides whether
 * handleDataChanged() goes on to the subclass's refresh(). That calls back into showValueText()
 * and showLevel(), and showLevel() starts the timer whose ticks handleTimeout() turns into blink
 * steps. myLevel ties these together: it filters out repeated levels and tells the timer whether
 * the alarm still holds.
 */
#include "CorvanStatusRobotReading.h"

#include "CorvanMainWindow.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQRobotData.h"
#include "OvQRobotToolkit.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QTimer>
#include <QToolTip>

namespace {

// Index of the first icon in the level table, and also the value that marks the level as
// forgotten.
const int NO_LEVEL = 0;

} // namespace

CorvanStatusRobotReading::CorvanStatusRobotReading(const Kind &kind, QWidget *parent, bool followsCurrentRobot,
                                                   bool showsDetails)
  : OvQHBox(parent),
    myKind(kind),
    myRobotId(0),
    myFollowsCurrentRobot(followsCurrentRobot),
    myShowsDetails(showsDetails),
    myIsRefreshConnected(false),
    myIconLabel(nullptr),
    myTextLabel(nullptr),
    myLevel(NO_LEVEL),
    myBlinkCount(0),
    myTimer(nullptr)
{
  setSpacing(0);
  setContentsMargins(1, 1, 1, 1);
  myIconLabel = new QLabel(this);
  myIconLabel->setMargin(0);
  myTextLabel = new QLabel(this);
  myTextLabel->setTextFormat(Qt::PlainText);
  myTextLabel->setMargin(0);
  myTextLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  myTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  myTimer = new QTimer(this);
  myTimer->setObjectName(QString::fromLatin1(myKind.timerName));
  qDebug("%s::ctor() created QTimer: name = %s, id = %i", myKind.className, qPrintable(myTimer->objectName()),
         myTimer->timerId());
  connect(myTimer, &QTimer::timeout, this, &CorvanStatusRobotReading::handleTimeout);
}

CorvanStatusRobotReading::~CorvanStatusRobotReading()
{
  if (myTimer != nullptr)
  {
    OvQRobotToolkit *toolkit = myRobotId != 0 ? OvQEnv::getIt()->getToolkit(myRobotId) : nullptr;
    const std::string prefix = toolkit != nullptr ? toolkit->logPrefix() : std::string();
    qDebug("%s%s::dtor stopping timer %s id = %i", prefix.c_str(), myKind.className,
           qPrintable(myTimer->objectName()), myTimer->timerId());
    myTimer->stop();
  }
}

// Belongs at the end of a subclass constructor: setRobotId() calls pure virtual methods such as
// clearReading(), which are not available while this base class is still being constructed.
void CorvanStatusRobotReading::startFollowing(int robotId)
{
  if (myFollowsCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
  else
    setRobotId(robotId);
}

int CorvanStatusRobotReading::robotId() const
{
  return myRobotId;
}

QString CorvanStatusRobotReading::detailsText() const
{
  return myTextLabel != nullptr ? myTextLabel->text() : QString();
}

bool CorvanStatusRobotReading::isBlinking() const
{
  return myTimer->isActive();
}

void CorvanStatusRobotReading::setPaletteBackgroundColor(const QColor &color)
{
  for (QWidget *widget : std::initializer_list<QWidget *>{this, myIconLabel, myTextLabel})
  {
    if (widget == nullptr)
      continue;
    QPalette colors = widget->palette();
    colors.setColor(QPalette::Window, color);
    widget->setPalette(colors);
  }
}

void CorvanStatusRobotReading::setShowDetails(bool isShowing)
{
  if (!isShowing)
  {
    if (myTextLabel != nullptr)
      myTextLabel->hide();
  }
  else
  {
    if (myTextLabel == nullptr)
      myTextLabel = new QLabel(this);
    myTextLabel->show();
    handleDataChanged();
  }
  updateGeometry();
}

// By default the reading counts as present; a subclass whose value can be missing overrides this.
bool CorvanStatusRobotReading::hasReading(OvQRobotData *)
{
  return true;
}

void CorvanStatusRobotReading::handleInitialized()
{
  if (!OVQ_ASSERT(myRobotDataPtr))
    return;
  // Returning here also leaves dataChanged() unconnected, so an absent reading causes no redraws
  // for this robot.
  if (!hasReading(myRobotDataPtr.data()))
    return;
  if (myFollowsCurrentRobot)
    connect(myRobotDataPtr.data(), &OvQDataSubject::dataChanged, this, &CorvanStatusRobotReading::handleDataChanged,
            Qt::UniqueConnection);
  handleDataChanged();
}

void CorvanStatusRobotReading::handleDataChanged()
{
  // A robot without robot data has nothing to draw (an icon folder change
  // or details shown ask all the same).
  if (!myRobotDataPtr.isNull())
    refresh();
}

void CorvanStatusRobotReading::showValueText(const QString &text)
{
  if (myTextLabel == nullptr)
    return;
  myTextLabel->setText(text);
  // The label first takes the size of its text, then that width becomes its minimum if it is
  // larger. For example, a text 40 pixels wide raises the minimum to 40, and a following one of 32
  // leaves it there.
  myTextLabel->adjustSize();
  if (myTextLabel->minimumWidth() < myTextLabel->width())
    myTextLabel->setMinimumWidth(myTextLabel->width());
}

void CorvanStatusRobotReading::showLevel(int level, OvQRobotData *data)
{
  // A value that stays in the alarm level neither restarts the blink nor warns again; leaving the
  // level and coming back does both.
  if (level == myLevel)
    return;
  myLevel = level;
  // The level is used as an index without a range check, so a subclass may pass only levels that
  // its icon table covers.
  setStatusPixmap(QString::fromLatin1(myKind.levelIcons[level]));
  if (level == myKind.alarmLevel)
  {
    myBlinkCount = 0;
    // myLevel is already stored at this point, so a refresh with the same level arriving during
    // the warning returns at the top and does not warn twice.
    myTimer->start(BLINK_INTERVAL_MS);
    CorvanMainWindow *mainWindow = CorvanMainWindow::findIt();
    if (mainWindow != nullptr)
      warnOfAlarm(mainWindow, data);
  }
  else
  {
    setTextColor(Qt::black);
  }
}

void CorvanStatusRobotReading::handleTimeout()
{
  // showLevel() does not stop the timer when the alarm level is left; the next tick does it here,
  // without touching the icon already shown.
  if (myLevel != myKind.alarmLevel)
  {
    myBlinkCount = 0;
    myTimer->stop();
    return;
  }
  const QString alarmIcon = QString::fromLatin1(myKind.levelIcons[myKind.alarmLevel]);
  // Steps 1 to 30 alternate the icons, and the 31st tick ends the blink, 31 * 500 ms = 15.5
  // seconds after it began.
  if (myBlinkCount == BLINK_STEPS)
  {
    myBlinkCount = 0;
    myTimer->stop();
    setStatusPixmap(alarmIcon);
    setTextColor(Qt::red);
    return;
  }
  ++myBlinkCount;
  // Step 1 shows the blink icon, step 2 the alarm icon, and so on; step 30 is even and so already
  // shows the alarm icon.
  if (myBlinkCount % 2 == 1)
  {
    setStatusPixmap(QString::fromLatin1(myKind.blinkIcon));
    setTextColor(Qt::black);
  }
  else
  {
    setStatusPixmap(alarmIcon);
    setTextColor(Qt::red);
  }
}

void CorvanStatusRobotReading::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  if (myRobotId != 0)
  {
    if (!myRobotDataPtr.isNull())
      disconnect(myRobotDataPtr.data(), nullptr, this, nullptr);
    // Otherwise the old robot's alarm would go on ticking under the new robot.
    myTimer->stop();
  }
  myRobotId = robotId;
  myRobotDataPtr = nullptr;
  // Forgetting the level lets a new robot at the same level as the last one pass the check in
  // showLevel() and, in the alarm level, raise its own warning.
  myLevel = NO_LEVEL;
  clearReading();
  OvQRobotToolkit *toolkit = robotId != 0 ? OvQEnv::getIt()->getToolkit(robotId) : nullptr;
  if (robotId != 0 && !OVQ_ASSERT(toolkit != NULL))
    return;
  if (toolkit != nullptr)
    myRobotDataPtr = toolkit->getRobotData();
  // No robot, or a robot that serves no robot data: nothing of the robot
  // before stays; a robot without robot data turns the indicator off.
  setEnabled(robotId == 0 || !myRobotDataPtr.isNull());
  if (myRobotDataPtr.isNull())
  {
    setStatusPixmap(QString::fromLatin1(myKind.levelIcons[NO_LEVEL]));
    if (myTextLabel != nullptr)
      myTextLabel->setText(QString());
    return;
  }
  // No slot is given for the data's destruction: the QPointer becomes null by itself, and the
  // users of the data test it.
  if (myRobotDataPtr->connectInitialized(this, SLOT(handleInitialized()), nullptr))
    handleInitialized();
}

void CorvanStatusRobotReading::refreshPixmaps()
{
  // A running blink is left alone, since its next step loads its icon again anyway.
  if (myTimer == nullptr || !myTimer->isActive())
  {
    myLevel = NO_LEVEL;
    handleDataChanged();
  }
}

bool CorvanStatusRobotReading::event(QEvent *event)
{
  if (event->type() == QEvent::ToolTip)
  {
    // The text is built when the tip is requested, so it needs no update on each change of the
    // value.
    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), toolTipText(), this, rect());
    return true;
  }
  return OvQHBox::event(event);
}

void CorvanStatusRobotReading::setStatusPixmap(const QString &fileName)
{
  myIconFileName = fileName;
  // Only the first load registers refreshPixmaps(); repeating that on each blink step would add a
  // registration every time.
  if (myIsRefreshConnected)
  {
    myIconLabel->setPixmap(OvQEnv::getIt()->getPixmap(fileName, QStringLiteral("status/")));
    return;
  }
  myIsRefreshConnected = true;
  myIconLabel->setPixmap(OvQEnv::getIt()->getPixmap(fileName, QStringLiteral("status/"), this,
                                                    QString::fromLatin1(SLOT(refreshPixmaps()))));
}

void CorvanStatusRobotReading::setTextColor(const QColor &color)
{
  if (myTextLabel == nullptr)
    return;
  QPalette colors = myTextLabel->palette();
  colors.setColor(QPalette::WindowText, color);
  myTextLabel->setPalette(colors);
}
