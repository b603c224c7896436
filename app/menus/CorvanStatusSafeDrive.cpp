/*
 * Builds an icon with an optional text and shows it while the robot's status data reports safe
 * drive as off. The base class holds the data object that dataOf() picks; refresh() fetches it
 * through statusData() and sets text and visibility from it.
 */
#include "CorvanStatusSafeDrive.h"

#include "OvQEnv.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"

#include <QLabel>

CorvanStatusSafeDrive::CorvanStatusSafeDrive(int robotId, QWidget *parent, bool followsCurrentRobot,
                                             bool showsText)
  : CorvanStatusIndicator(parent, followsCurrentRobot, "myStatusData != NULL"),
    myIconLabel(nullptr),
    myTextLabel(nullptr)
{
  // This first load hands over the slot as well; the reload in handleIconPathChanged() asks for
  // the pixmap alone.
  myPixmap = OvQEnv::getIt()->getPixmap(QStringLiteral("robot_safe_drive.png"), QStringLiteral("robot/"), this,
                                        QString::fromLatin1(SLOT(handleIconPathChanged())));
  myIconLabel = new QLabel(this);
  myIconLabel->setPixmap(myPixmap);
  if (showsText)
  {
    myTextLabel = new QLabel(this);
    myTextLabel->setTextFormat(Qt::PlainText);
  }
  // Hidden before the binding starts, so that a state shown by the binding is not undone here.
  hide();
  startFollowing(robotId);
}

CorvanStatusSafeDrive::~CorvanStatusSafeDrive() = default;

OvQDataSubject *CorvanStatusSafeDrive::dataOf(OvQRobotToolkit *toolkit) const
{
  // Without status data nothing tells whether this robot drives safely: the
  // indicator hides, so that the previous robot's warning does not stay.
  return toolkit->getRobotStatusData();
}

OvQRobotStatusData *CorvanStatusSafeDrive::statusData() const
{
  // The cast is unchecked and relies on dataOf() returning the robot's status data; change both
  // together.
  return static_cast<OvQRobotStatusData *>(boundData());
}

void CorvanStatusSafeDrive::refresh()
{
  OvQRobotStatusData *data = statusData();
  if (data == nullptr)
    return;
  const bool isUnsafe = !data->isSafeDriveEnabled();
  // The empty text also clears the label or tool tip left from an unsafe state.
  const QString text = isUnsafe ? tr(" UNSAFE Drive ") : QString();
  if (myTextLabel != nullptr)
    myTextLabel->setText(text);
  else
    setToolTip(text);
  setVisible(isUnsafe);
  update();
}

void CorvanStatusSafeDrive::handleIconPathChanged()
{
  myPixmap = OvQEnv::getIt()->getPixmap(QStringLiteral("robot_safe_drive.png"), QStringLiteral("robot/"));
  if (myIconLabel != nullptr)
    myIconLabel->setPixmap(myPixmap);
}
