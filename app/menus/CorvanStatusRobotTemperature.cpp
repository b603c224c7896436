#include "CorvanStatusRobotTemperature.h"

#include "CorvanStatusGlyphs.h"
#include "OvQEnv.h"
#include "OvQRobotData.h"
#include "OvQRobotToolkit.h"

#include <QLabel>

CorvanStatusRobotTemperature::CorvanStatusRobotTemperature(int robotId, QWidget *parent,
                                                           bool isFollowingCurrentRobot, bool isShowingDetails)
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

CorvanStatusRobotTemperature::~CorvanStatusRobotTemperature() = default;

int CorvanStatusRobotTemperature::robotId() const
{
  return myRobotId;
}

QString CorvanStatusRobotTemperature::detailsText() const
{
  return myIsShowingDetails ? myTextLabel->text() : QString();
}

void CorvanStatusRobotTemperature::setRobotId(int robotId)
{
  myRobotId = robotId;
  OvQRobotToolkit *toolkit = robotId != 0 ? OvQEnv::getIt()->getToolkit(robotId) : nullptr;
  myRobotDataPtr = toolkit != nullptr ? toolkit->getRobotData() : nullptr;
  refresh();
}

void CorvanStatusRobotTemperature::setShowDetails(bool isShowing)
{
  if (isShowing == myIsShowingDetails)
    return;
  myIsShowingDetails = isShowing;
  myTextLabel->setVisible(isShowing);
  updateGeometry();
}

void CorvanStatusRobotTemperature::refresh()
{
  int level = CorvanStatusGlyphs::LEVEL_UNKNOWN;
  QString text;
  if (!myRobotDataPtr.isNull() && myRobotDataPtr->hasTemperature())
  {
    const int degrees = myRobotDataPtr->getTemperature();
    if (degrees != OvQRobotData::NO_TEMPERATURE)
    {
      const int high = myRobotDataPtr->getHighTemperature();
      const int shutdown = myRobotDataPtr->getShutdownTemperature();
      if (shutdown != OvQRobotData::NO_TEMPERATURE && degrees >= shutdown)
        level = 3;
      else if (high != OvQRobotData::NO_TEMPERATURE && degrees >= high)
        level = 2;
      else
        level = 1;
      text = tr("%1 %2C").arg(degrees).arg(QChar(0x00B0));
    }
  }
  if (level != myLevel)
  {
    myLevel = level;
    myIconLabel->setPixmap(CorvanStatusGlyphs::glyph(CorvanStatusGlyphs::TEMPERATURE, level));
  }
  if (text != myText)
  {
    myText = text;
    myTextLabel->setText(text);
    setToolTip(text.isEmpty() ? tr("Temperature: unknown") : tr("Temperature: %1").arg(text));
  }
}
