#include "CorvanStatusRobotReading.h"

#include "CorvanStatusGlyphs.h"
#include "OvQEnv.h"
#include "OvQRobotData.h"
#include "OvQRobotToolkit.h"

#include <QLabel>

CorvanStatusRobotReading::CorvanStatusRobotReading(int glyphKind, QWidget *parent, bool isFollowingCurrentRobot,
                                                   bool isShowingDetails)
  : OvQHBox(parent),
    myGlyphKind(glyphKind),
    myRobotId(0),
    myIsShowingDetails(isShowingDetails),
    myIconLabel(new QLabel(this)),
    myTextLabel(new QLabel(this)),
    myLevel(-1)
{
  setSpacing(2);
  myIconLabel->setFixedSize(CorvanStatusGlyphs::WIDTH, CorvanStatusGlyphs::HEIGHT);
  myTextLabel->setTextFormat(Qt::PlainText);
  myTextLabel->setVisible(myIsShowingDetails);
  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

CorvanStatusRobotReading::~CorvanStatusRobotReading() = default;

int CorvanStatusRobotReading::robotId() const
{
  return myRobotId;
}

QString CorvanStatusRobotReading::detailsText() const
{
  return myIsShowingDetails ? myTextLabel->text() : QString();
}

void CorvanStatusRobotReading::setRobotId(int robotId)
{
  myRobotId = robotId;
  OvQRobotToolkit *toolkit = robotId != 0 ? OvQEnv::getIt()->getToolkit(robotId) : nullptr;
  myRobotDataPtr = toolkit != nullptr ? toolkit->getRobotData() : nullptr;
  refresh();
}

void CorvanStatusRobotReading::setShowDetails(bool isShowing)
{
  if (isShowing == myIsShowingDetails)
    return;
  myIsShowingDetails = isShowing;
  myTextLabel->setVisible(isShowing);
  updateGeometry();
}

void CorvanStatusRobotReading::refresh()
{
  int level = CorvanStatusGlyphs::LEVEL_UNKNOWN;
  QString text;
  if (!myRobotDataPtr.isNull())
    read(myRobotDataPtr.data(), &level, &text);
  if (level != myLevel)
  {
    myLevel = level;
    myIconLabel->setPixmap(CorvanStatusGlyphs::glyph(static_cast<CorvanStatusGlyphs::Kind>(myGlyphKind), level));
  }
  if (text != myText)
  {
    myText = text;
    myTextLabel->setText(text);
    setToolTip(toolTipFor(text));
  }
}
