/*
 * Shows an animated icon, with a text if asked for, while a robot reports that idle processing is
 * pending. setRobotId() binds to the robot's status data, whose signal leads to
 * handleIdleProcessingPendingChanged(), and that sets the visibility. The show and hide events in
 * turn add the widget to the animator and remove it, so a hidden indicator takes no part in the
 * animation. An indicator that follows the current robot ignores the constructor's id and
 * registers as a listener instead.
 */
#include "CorvanStatusIdleProcessing.h"

#include "CorvanStatusGlyphs.h"
#include "OvQAnimator.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"

#include <QLabel>
#include <QPixmap>
#include <QSizePolicy>

#include <vector>

namespace {

/// The animation's frames, loaded by the first indicator and kept for the
/// life of the program.
std::vector<QPixmap> &frames()
{
  static std::vector<QPixmap> table;
  return table;
}

} // namespace

CorvanStatusIdleProcessing::CorvanStatusIdleProcessing(int robotId, QWidget *parent,
                                                       bool isFollowingCurrentRobot, bool isShowingText)
  : OvQHBox(parent),
    myRobotId(0),
    myIsFollowingCurrentRobot(isFollowingCurrentRobot),
    myIconLabel(nullptr),
    myTextLabel(nullptr),
    myFrame(0),
    myCycleCount(0),
    myIsPending(false)
{
  if (frames().empty())
  {
    // The file numbers start at 1, so entry 0 of the table holds file 1.
    for (int i = 1; i <= FRAME_COUNT; ++i)
      frames().push_back(OvQEnv::getIt()->getPixmap(QStringLiteral("robot_idle_process%1.png").arg(i),
                                                    QStringLiteral("status/")));
  }
  setSpacing(2);
  myIconLabel = new QLabel(this);
  myIconLabel->setMargin(0);
  if (isShowingText)
  {
    myTextLabel = new QLabel(this);
    myTextLabel->setMargin(0);
    myTextLabel->setTextFormat(Qt::PlainText);
    myTextLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    myTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  // Hidden explicitly, so that showing the parent does not show the indicator before anything is
  // pending.
  setVisible(false);
  if (myIsFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
  else
    setRobotId(robotId);
}

CorvanStatusIdleProcessing::~CorvanStatusIdleProcessing()
{
  // hideEvent() cannot be relied on here: when the base destructor hides a widget that is still
  // visible, this class's override no longer runs.
  OvQAnimator::getIt()->removeAnimation(this);
}

int CorvanStatusIdleProcessing::robotId() const
{
  return myRobotId;
}

void CorvanStatusIdleProcessing::setRobotId(int robotId)
{
  // Ignoring the id already set keeps the connections below from being made twice. It also means
  // that id 0 given to the constructor changes nothing, as myRobotId starts at 0.
  if (OvQEnv::getIt()->isShuttingDown() || robotId == myRobotId)
    return;
  if (myRobotId != 0)
  {
    setToolTip(QString());
    // Drops both connections made below, so that a change at the robot before no longer shows or
    // hides this indicator.
    if (myRobotStatusData)
      disconnect(myRobotStatusData.data(), nullptr, this, nullptr);
  }
  myRobotId = robotId;
  myRobotStatusData = nullptr;
  if (robotId == 0)
  {
    handleIdleProcessingPendingChanged(false);
    return;
  }
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  myRobotStatusData = toolkit->getRobotStatusData();
  if (!myRobotStatusData)
  {
    // A robot that offers no status of its own (its pose and map only) has
    // no update pending.
    handleIdleProcessingPendingChanged(false);
    return;
  }
  connect(myRobotStatusData.data(), &QObject::destroyed, this,
          &CorvanStatusIdleProcessing::handleRobotStatusDataDestroyed);
  if (myRobotStatusData->isStatusAvailable(OvQRobotStatusData::STATUS_IDLE_PROCESSING))
  {
    setToolTip(tr("Robot %1 will update when idle").arg(toolkit->robotName()));
    connect(myRobotStatusData.data(), &OvQRobotStatusData::idleProcessingPendingChanged, this,
            &CorvanStatusIdleProcessing::handleIdleProcessingPendingChanged);
    // The signal reports later changes only, so a state that is already pending has to be read
    // once here.
    handleIdleProcessingPendingChanged(myRobotStatusData->isIdleProcessingPending());
  }
  else
  {
    handleIdleProcessingPendingChanged(false);
  }
}

void CorvanStatusIdleProcessing::nextAnimationStep()
{
  // Limits the animation for an indicator bound to one robot: each return to frame 0 counts, the
  // fifth makes the count 5, and from then on the picture rests on frame 0. When following the
  // current robot the count stays 0 and the animation runs as long as the indicator is shown.
  if (myCycleCount > 4)
    return;
  myFrame = (myFrame + 1) % FRAME_COUNT;
  showFrame(myFrame);
  if (myFrame == 0 && !myIsFollowingCurrentRobot && myCycleCount < 6)
    ++myCycleCount;
}

void CorvanStatusIdleProcessing::handleIdleProcessingPendingChanged(bool isPending)
{
  myIsPending = isPending;
  if (myTextLabel != nullptr)
    myTextLabel->setText(isPending ? tr("Update Pending") : QString());
  // Becoming visible leads to showEvent(), which starts the animation; nothing else has to be
  // started here.
  setVisible(isPending);
}

void CorvanStatusIdleProcessing::handleRobotStatusDataDestroyed()
{
  // Cleared so that the next setRobotId() does not try to disconnect from the destroyed object.
  myRobotStatusData = nullptr;
  handleIdleProcessingPendingChanged(false);
}

void CorvanStatusIdleProcessing::showEvent(QShowEvent *event)
{
  // Each new showing gets its full number of cycles again, even if the last one had run out.
  myCycleCount = 0;
  showFrame(0);
  OvQAnimator::getIt()->addAnimation(this);
  OvQHBox::showEvent(event);
}

void CorvanStatusIdleProcessing::hideEvent(QHideEvent *event)
{
  OvQAnimator::getIt()->removeAnimation(this);
  OvQHBox::hideEvent(event);
}

void CorvanStatusIdleProcessing::showFrame(int index)
{
  const QPixmap &frame = frames()[index];
  // Until the frames are installed the drawn hourglass stands in.
  myIconLabel->setPixmap(frame.isNull() ? CorvanStatusGlyphs::glyph(CorvanStatusGlyphs::IDLE_PROCESSING, 1)
                                        : frame);
}
