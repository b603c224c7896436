/*
 * Binds a status-bar widget to one data subject of a robot and passes control to the subclass for
 * drawing. setRobotId() drops the old subject and asks dataOf() for the new one;
 * handleInitialized() then leads through handleDataChanged() to refresh(). The slots check
 * isDataBound() first, so refresh() is not reached from them without data.
 */
#include "CorvanStatusIndicator.h"

#include "OvQAssert.h"
#include "OvQDataSubject.h"
#include "OvQEnv.h"
#include "OvQRobotToolkit.h"

CorvanStatusIndicator::CorvanStatusIndicator(QWidget *parent, bool followsCurrentRobot, const char *dataAssertion)
  : OvQHBox(parent),
    myRobotId(0),
    myFollowsCurrentRobot(followsCurrentRobot),
    myData(nullptr),
    myDataAssertion(dataAssertion)
{
}

CorvanStatusIndicator::~CorvanStatusIndicator() = default;

int CorvanStatusIndicator::robotId() const
{
  return myRobotId;
}

void CorvanStatusIndicator::startFollowing(int robotId)
{
  if (myFollowsCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
  else
    setRobotId(robotId);
}

void CorvanStatusIndicator::setRobotId(int robotId)
{
  // The wildcard disconnect drops every connection from the old subject to this indicator, so its
  // later changes cannot redraw it.
  if (myRobotId != 0 && myData != nullptr)
    disconnect(myData, nullptr, this, nullptr);
  myRobotId = robotId;
  myData = nullptr;
  if (robotId == 0)
  {
    hide();
    return;
  }
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  myData = dataOf(toolkit);
  setEnabled(myData != nullptr);
  handleRobotBound(myData != nullptr);
  // A true return means no initialized() needs waiting for, so the slot is called directly.
  if (myData != nullptr && myData->connectInitialized(this, SLOT(handleInitialized()), SLOT(handleDestroyed())))
    handleInitialized();
}

void CorvanStatusIndicator::handleRobotBound(bool hasData)
{
  if (!hasData)
    hide();
}

void CorvanStatusIndicator::handleInitialized()
{
  if (!isDataBound())
    return;
  // Qt::UniqueConnection keeps a repeated initialized() from doubling the redraws.
  if (myFollowsCurrentRobot)
    connect(myData, &OvQDataSubject::dataChanged, this, &CorvanStatusIndicator::handleDataChanged,
            Qt::UniqueConnection);
  handleDataChanged();
}

void CorvanStatusIndicator::handleDataChanged()
{
  if (isDataBound())
    refresh();
}

void CorvanStatusIndicator::handleDestroyed()
{
  // The pointer is a raw one: without this reset the next setRobotId() would disconnect from a
  // destroyed subject.
  myData = nullptr;
  myRobotId = 0;
}

bool CorvanStatusIndicator::isDataBound() const
{
  if (myData != nullptr)
    return true;
  ovqAssertFailed(myDataAssertion, __FILE__, __LINE__);
  return false;
}
