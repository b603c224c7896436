#include "CorvanStatusMapping.h"

#include "CorvanMainWindow.h"
#include "OvQEnv.h"
#include "OvQMappingStatusData.h"
#include "OvQMessageBox.h"
#include "OvQRobotToolkit.h"

#include <QLabel>
#include <QPointer>
#include <QStatusBar>

namespace {

const char *const ICON_FILE = "robot_start_mapping.png";
const char *const ICON_FOLDER = "robot/";

} // namespace

CorvanStatusMapping::CorvanStatusMapping(int robotId, QWidget *parent, bool followsCurrentRobot)
  : CorvanStatusIndicator(parent, followsCurrentRobot, "myMappingStatusData != NULL"),
    myIconLabel(nullptr),
    myTextLabel(nullptr),
    myIsRefreshing(false),
    myWasMapping(false),
    myStartStatus(OvQMappingStatusData::MAPPING_STATUS_NONE),
    myEndStatus(OvQMappingStatusData::MAPPING_STATUS_NONE)
{
  myPixmap = OvQEnv::getIt()->getPixmap(QString::fromLatin1(ICON_FILE), QString::fromLatin1(ICON_FOLDER), this,
                                        QString::fromLatin1(SLOT(handleIconPathChanged())));
  myIconLabel = new QLabel(this);
  myIconLabel->setPixmap(myPixmap);
  // The scan's name is the user's own text: never read as markup.
  myTextLabel = new QLabel(this);
  myTextLabel->setTextFormat(Qt::PlainText);
  hide();
  startFollowing(robotId);
}

CorvanStatusMapping::~CorvanStatusMapping() = default;

QString CorvanStatusMapping::scanText() const
{
  return myTextLabel->text();
}

OvQDataSubject *CorvanStatusMapping::dataOf(OvQRobotToolkit *toolkit) const
{
  return toolkit->getMappingStatusData();
}

OvQMappingStatusData *CorvanStatusMapping::mappingStatusData() const
{
  return static_cast<OvQMappingStatusData *>(boundData());
}

void CorvanStatusMapping::setRobotId(int robotId)
{
  myStartStatus = OvQMappingStatusData::MAPPING_STATUS_NONE;
  myWasMapping = false;
  myEndStatus = OvQMappingStatusData::MAPPING_STATUS_NONE;
  // The previous robot's scan must not stay in view while the new robot's
  // data is missing or not initialized yet.
  myTextLabel->clear();
  hide();
  CorvanStatusIndicator::setRobotId(robotId);
}

void CorvanStatusMapping::refresh()
{
  OvQMappingStatusData *data = mappingStatusData();
  if (data == nullptr || myIsRefreshing)
    return;
  // A warning opened below runs its own event loop, in which further change
  // notices arrive: they return above.
  myIsRefreshing = true;

  QPointer<CorvanMainWindow> mainWindow = CorvanMainWindow::findIt();
  const bool isMapping = data->isMapping();
  const int startStatus = data->startStatus();
  const int endStatus = data->endStatus();

  if (!isMapping)
  {
    myTextLabel->setText(QString());
    hide();
  }
  else
  {
    myTextLabel->setText(tr(" Creating Scan: %1 ").arg(data->scanName()));
    show();
  }

  if (isMapping && !myWasMapping)
  {
    // The scan has just begun: a start answer of an error is not reported
    // here, the status-bar message below shows it.
    if ((startStatus == OvQMappingStatusData::MAPPING_STATUS_OK ||
         startStatus == OvQMappingStatusData::MAPPING_STATUS_NONE) &&
        mainWindow != nullptr)
    {
      mainWindow->showMappingMessage(data->robotId(), OvQMappingStatusData::MAPPING_STATUS_OK);
      data->setStartStatus(REPORTED);
    }
  }
  else if (startStatus != myStartStatus)
  {
    if ((startStatus == OvQMappingStatusData::MAPPING_STATUS_INVALID_STATE ||
         startStatus == OvQMappingStatusData::MAPPING_STATUS_ERROR) &&
        mainWindow != nullptr)
    {
      mainWindow->showMappingMessage(data->robotId(),
                                     static_cast<OvQMappingStatusData::MappingStatus>(startStatus));
      data->setStartStatus(REPORTED);
    }
  }
  else if (endStatus != myEndStatus && endStatus == OvQMappingStatusData::MAPPING_STATUS_INVALID_STATE &&
           mainWindow != nullptr && mainWindow->isVisible())
  {
    QPointer<CorvanStatusMapping> self(this);
    QPointer<OvQMappingStatusData> guardedData(data);
    reportEndError(mainWindow, data);
    if (self.isNull())
      return;
    if (!guardedData.isNull())
      guardedData->setEndStatus(REPORTED);
    if (guardedData.isNull() || guardedData.data() != mappingStatusData())
    {
      // The robot changed or its data went away while the warning was open:
      // what was read belongs to no robot shown any more.
      myIsRefreshing = false;
      return;
    }
  }

  myWasMapping = isMapping;
  myStartStatus = startStatus;
  myEndStatus = endStatus;
  update();
  showStatusBarMessage(data);
  myIsRefreshing = false;
}

void CorvanStatusMapping::reportEndError(CorvanMainWindow *mainWindow, OvQMappingStatusData *data)
{
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(data->robotId());
  const QString robotName = toolkit != nullptr ? toolkit->robotName() : QString();
  // Plain text: the robot's name is the server's text and must not be read
  // as markup.
  OvQOptionalMessageBox::warning(QStringLiteral("/mappingEndError"), mainWindow,
                                 tr("Stop Scan Error"),
                                 tr("No scanning operation is in progress on robot %1.").arg(robotName), tr("&OK"),
                                 QString(), QString(), 0, 0, Qt::PlainText, true, QString(), -1);
}

void CorvanStatusMapping::showStatusBarMessage(OvQMappingStatusData *data)
{
  CorvanMainWindow *mainWindow = CorvanMainWindow::findIt();
  if (mainWindow == nullptr || mainWindow->statusBar() == nullptr)
    return;
  QString message;
  if (data->startStatus() == OvQMappingStatusData::MAPPING_STATUS_INVALID_STATE)
    message = QStringLiteral("Start Scan Error: A scanning operation is already in progress.");
  else if (data->startStatus() == OvQMappingStatusData::MAPPING_STATUS_ERROR)
    message = QStringLiteral("Start Scan Error: The robot could not start the scan.");
  else if (data->endStatus() == OvQMappingStatusData::MAPPING_STATUS_INVALID_STATE)
    message = QStringLiteral("Stop Scan Error: No scanning operation is in progress.");
  mainWindow->statusBar()->showMessage(message);
}

void CorvanStatusMapping::handleIconPathChanged()
{
  myPixmap = OvQEnv::getIt()->getPixmap(QString::fromLatin1(ICON_FILE), QString::fromLatin1(ICON_FOLDER));
  if (myIconLabel != nullptr)
    myIconLabel->setPixmap(myPixmap);
}
