#include "CorvanStatusRobotVoltage.h"

#include "CorvanStatusGlyphs.h"
#include "OvQEnv.h"
#include "OvQRobotData.h"
#include "OvQRobotToolkit.h"

#include <QLabel>

namespace {

/// The battery level of a value against its thresholds: above the low
/// threshold by more than the low-to-shutdown span is high, above low
/// medium, above shutdown low, else empty; no value is unknown.
int levelOf(double value, double low, double shutdown)
{
  if (!(value > 0))
    return CorvanStatusGlyphs::LEVEL_UNKNOWN;
  const double span = low > shutdown ? low - shutdown : 0;
  if (value > low + span)
    return 4;
  if (value > low)
    return 3;
  if (value > shutdown)
    return 2;
  return 1;
}

} // namespace

CorvanStatusRobotVoltage::CorvanStatusRobotVoltage(int robotId, QWidget *parent, bool isFollowingCurrentRobot,
                                                   bool isShowingDetails)
  : OvQHBox(parent),
    myRobotId(0),
    myIsFollowingCurrentRobot(isFollowingCurrentRobot),
    myIsShowingDetails(isShowingDetails),
    myIconLabel(new QLabel(this)),
    myTextLabel(new QLabel(this)),
    myLevel(-1)
{
  setSpacing(2);
  myIconLabel->setFixedSize(CorvanStatusGlyphs::WIDTH, CorvanStatusGlyphs::HEIGHT);
  myTextLabel->setTextFormat(Qt::PlainText);
  myTextLabel->setVisible(myIsShowingDetails);
  setRobotId(robotId);
  if (myIsFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

CorvanStatusRobotVoltage::~CorvanStatusRobotVoltage() = default;

int CorvanStatusRobotVoltage::robotId() const
{
  return myRobotId;
}

QString CorvanStatusRobotVoltage::detailsText() const
{
  return myIsShowingDetails ? myTextLabel->text() : QString();
}

void CorvanStatusRobotVoltage::setRobotId(int robotId)
{
  myRobotId = robotId;
  OvQRobotToolkit *toolkit = robotId != 0 ? OvQEnv::getIt()->getToolkit(robotId) : nullptr;
  myRobotDataPtr = toolkit != nullptr ? toolkit->getRobotData() : nullptr;
  refresh();
}

void CorvanStatusRobotVoltage::setShowDetails(bool isShowing)
{
  if (isShowing == myIsShowingDetails)
    return;
  myIsShowingDetails = isShowing;
  myTextLabel->setVisible(isShowing);
  updateGeometry();
}

void CorvanStatusRobotVoltage::refresh()
{
  int level = CorvanStatusGlyphs::LEVEL_UNKNOWN;
  QString text;
  if (!myRobotDataPtr.isNull())
  {
    if (myRobotDataPtr->getVoltageType() == OvQRobotData::STATE_OF_CHARGE)
    {
      const double charge = myRobotDataPtr->getStateOfCharge();
      level = levelOf(charge, myRobotDataPtr->getLowStateOfCharge(), myRobotDataPtr->getShutdownStateOfCharge());
      if (level != CorvanStatusGlyphs::LEVEL_UNKNOWN)
        text = tr("%1%").arg(qRound(charge));
    }
    else
    {
      const double voltage = myRobotDataPtr->getVoltage();
      level = levelOf(voltage, myRobotDataPtr->getLowVoltage(), myRobotDataPtr->getShutdownVoltage());
      if (level != CorvanStatusGlyphs::LEVEL_UNKNOWN)
        text = tr("%1 V").arg(voltage, 0, 'f', 1);
    }
  }
  if (level != myLevel)
  {
    myLevel = level;
    myIconLabel->setPixmap(CorvanStatusGlyphs::glyph(CorvanStatusGlyphs::BATTERY, level));
  }
  if (text != myText)
  {
    myText = text;
    myTextLabel->setText(text);
    setToolTip(text.isEmpty() ? tr("Battery: unknown") : tr("Battery: %1").arg(text));
  }
}
