/*
 * Wraps a camera's parameter table in a dialog and keeps it pointed at a camera when the robot
 * changes. The constructor turns the camera name into a position in the collection's list, and
 * setRobotId later uses that position to pick a name from another robot's list. Both then pass
 * name and collection to the table, which does the filling, and set the window title through
 * updateCaption.
 */
#include "OvQCameraParamDialog.h"

#include "OvQCameraCollectionData.h"
#include "OvQCameraParamTable.h"
#include "OvQEnv.h"
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"
#include "OvQRobotToolkit.h"

#include <QGridLayout>
#include <QHeaderView>

#include <algorithm>

namespace
{
/// The camera collection of the robot's toolkit; null without either.
OvQCameraCollectionData *findCollection(int robotId)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  return toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
}
} // namespace

OvQCameraParamDialog::OvQCameraParamDialog(int robotId, const QString &cameraName, QWidget *parent,
                                           const char *name, bool isModal, Qt::WindowFlags flags,
                                           bool isFollowingCurrentRobot)
  : QDialog(parent, flags),
    myRobotId(robotId),
    myCameraIndex(-1),
    myCameraName(cameraName),
    myTable(nullptr),
    myCloseButton(nullptr),
    myButtonBar(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(isModal);

  OvQCameraCollectionData *collection = findCollection(myRobotId);
  if (collection != nullptr)
  {
    updateCaption(collection->getDisplayName(myCameraName), true);
    // Looked up here once and left alone by setRobotId, so passing through a robot with fewer
    // cameras does not lose the position. A name not in the list gives -1, and setRobotId then
    // picks no camera.
    myCameraIndex = collection->getCameraNames().indexOf(myCameraName);
  }
  else
  {
    updateCaption(QString(), false);
  }

  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setSpacing(6);
  myTable = new OvQCameraParamTable(myCameraName, collection, this);
  grid->addWidget(myTable, 0, 0);

  myButtonBar = new OvQPushButtonBar(this);
  myCloseButton = new OvQPushButton(tr("&Close"), myButtonBar);
  connect(myCloseButton, SIGNAL(clicked()), this, SLOT(accept()));
  myButtonBar->adjustSize();
  myButtonBar->setFixedHeight(myButtonBar->sizeHint().height());
  grid->addWidget(myButtonBar, 1, 0);
  setMinimumSize(myButtonBar->size());

  // Room for up to MAX_INITIAL_ROWS rows above the button bar.
  const int rowHeight = myTable->rowCount() > 0 ? myTable->rowHeight(0) : 0;
  const int shownRows = std::min(myTable->rowCount(), MAX_INITIAL_ROWS);
  const QHeaderView *header = myTable->horizontalHeader();
  const int headerHeight = (header != nullptr && !header->isHidden()) ? header->sizeHint().height() : 20;
  // With 12 rows of 25 pixels only 8 count, so the rows add 200 to the header, the bar and the
  // fixed margin. An empty table adds 0 for its rows.
  resize(INITIAL_WIDTH, rowHeight * shownRows + headerHeight + myButtonBar->height() + 51);

  // Registered last, because setRobotId uses myTable without testing it.
  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this, nullptr);
}

OvQCameraParamDialog::~OvQCameraParamDialog() = default;

int OvQCameraParamDialog::robotId() const
{
  return myRobotId;
}

QString OvQCameraParamDialog::cameraName()
{
  return myCameraName;
}

void OvQCameraParamDialog::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  myRobotId = robotId;
  // Emptied first, so that a robot without a collection, or without a camera at this position,
  // leaves no name of the previous robot behind. Id 0 counts as no robot and skips the lookup.
  myCameraName = QString();

  OvQCameraCollectionData *collection = myRobotId != 0 ? findCollection(myRobotId) : nullptr;
  if (collection != nullptr)
  {
    const QStringList cameraNames = collection->getCameraNames();
    if (myCameraIndex >= 0 && myCameraIndex < cameraNames.size())
      myCameraName = cameraNames.at(myCameraIndex);
    updateCaption(myCameraName.isEmpty() ? QString() : collection->getDisplayName(myCameraName), true);
  }
  else
  {
    updateCaption(QString(), false);
  }
  // Also called with an empty name and a null collection, which empties the table.
  myTable->setCamera(myCameraName, collection);
}

void OvQCameraParamDialog::updateCaption(const QString &cameraCaption, bool hasCollection)
{
  const QString appName = OvQEnv::getIt()->getAppName();
  // hasCollection alone picks the form of the title. The two-argument arg() fills both places in
  // one pass, so a percent sign with a digit in the application name is not taken for a place to
  // fill.
  if (hasCollection)
    setWindowTitle(tr("%1 - %2 Settings").arg(appName, cameraCaption));
  else
    setWindowTitle(appName);
}
