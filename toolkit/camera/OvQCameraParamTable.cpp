/*
 * Lets the operator edit one camera's parameters in a table and passes the edits on in bursts.
 * setCamera copies the parameters from the collection into myParams and builds the rows from that
 * list. An edit marks its row and restarts a timer, whose slot reads the marked rows and gives
 * their values to the collection. In the other direction, the collection's signals refresh the
 * matching list entry and its row, or lower the count of pending sends.
 */
#include "OvQCameraParamTable.h"

#include "OvConfigArg.h"
#include "OvQAssert.h"
#include "OvQCameraCollectionData.h"
#include "OvQTableSliderItem.h"

#include <QHeaderView>
#include <QTimer>
#include <QtDebug>

#include <climits>

OvQCameraParamTable::OvQCameraParamTable(const QString &cameraName, OvQCameraCollectionData *cameraCollection,
                                         QWidget *parent, const char *name)
  : OvQArgTable(parent, name), myCameraCollection(nullptr), myEditTimer(nullptr)
{
  // Name and value only: the priority icon and the bounds say little here.
  setColumnVisible(PRIORITY_ICON_COLUMN, false);
  setColumnVisible(MIN_COLUMN, false);
  setColumnVisible(MAX_COLUMN, false);
  horizontalHeader()->setSectionResizeMode(VALUE_COLUMN, QHeaderView::Stretch);
  setCamera(cameraName, cameraCollection);
}

OvQCameraParamTable::~OvQCameraParamTable() = default;

void OvQCameraParamTable::setCamera(const QString &cameraName, OvQCameraCollectionData *cameraCollection)
{
  // During construction the stored name is empty and the collection null, so a table made with
  // neither returns here and stays empty.
  if (cameraName == myCameraName && cameraCollection == myCameraCollection.data())
    return;

  // A value typed within the send delay goes to the camera it was typed
  // for, before the table shows another.
  if (myEditTimer != nullptr && myEditTimer->isActive() && !myChangedRows.empty() && myCameraCollection != nullptr)
  {
    // Must run while myCameraName, myCameraCollection and the rows still belong to the old camera,
    // since handleTimeout reads all three. If the old collection is gone, the marked edits are
    // dropped below instead.
    myEditTimer->stop();
    handleTimeout();
  }
  // Without this, a former collection could still refresh rows here whenever it has a camera of
  // the same name.
  if (myCameraCollection != nullptr)
    disconnect(myCameraCollection, nullptr, this, nullptr);
  if (myEditTimer != nullptr)
    myEditTimer->stop();
  myParams.clear();
  myChangedRows.clear();
  myPendingParams.clear();
  myCameraName = cameraName;
  myCameraCollection = cameraCollection;

  beginUpdate();
  removeAllRows();
  if (cameraCollection != nullptr)
  {
    connect(cameraCollection, SIGNAL(paramUpdated(const QString &, const QString &)), this,
            SLOT(handleParamUpdated(const QString &, const QString &)));
    connect(cameraCollection, SIGNAL(paramSaved(const QString &, const QString &)), this,
            SLOT(handleParamSaved(const QString &, const QString &)));
    const QStringList paramNames = cameraCollection->getParamNames(cameraName);
    for (const QString &paramName : paramNames)
    {
      OvConfigArg param;
      if (cameraCollection->getParam(cameraName, paramName, &param))
        myParams.push_back(param);
    }
    addArgs(&myParams, QString(), nullptr);
    resize(adjustColumns() + 10, height());
  }
  endUpdate();
}

OvQTableEditItem *OvQCameraParamTable::createIntItem(OvConfigArg *arg)
{
  // INT_MIN and INT_MAX stand for a missing bound. A range of 0 to 999 gets a slider, 0 to 1000
  // does not; the lower bound only has to exist.
  if (arg != nullptr && arg->getMinInt() != INT_MIN && arg->getMaxInt() != INT_MAX &&
      arg->getMaxInt() < SLIDER_MAX_LIMIT)
    return new OvQTableSliderItem(this, arg->getInt(), arg->getMinInt(), arg->getMaxInt());
  return OvQArgTable::createIntItem(arg);
}

void OvQCameraParamTable::handleValueChanged(int row, int column)
{
  OvQArgTable::handleValueChanged(row, column);
  // A negative row means the current one; if that is negative too, nothing is marked.
  if (row < 0)
    row = myCurrentRow;
  if (row < 0)
    return;
  myChangedRows.insert(row);
  if (myEditTimer == nullptr)
  {
    myEditTimer = new QTimer(this);
    myEditTimer->setSingleShot(true);
    connect(myEditTimer, SIGNAL(timeout()), this, SLOT(handleTimeout()));
  }
  // Starting a running timer begins the delay anew: edits at 0, 20 and 40 ms lead to one sending
  // at about 70 ms, and a row edited twice is in the set once.
  myEditTimer->start(EDIT_DELAY_MSECS);
}

void OvQCameraParamTable::handleTimeout()
{
  if (myCameraCollection == nullptr)
  {
    ovqAssertFailed("myCameraCollection != NULL", __FILE__, __LINE__);
    myChangedRows.clear();
    return;
  }
  // The set is ordered: lower rows go first. It is taken before sending,
  // since refusing a value raises a box whose event loop can run edits
  // and this slot again.
  std::set<int> rows;
  rows.swap(myChangedRows);
  for (int row : rows)
  {
    const QString paramName = rowText(row);
    if (paramName.isEmpty())
      continue;
    OvConfigArg *param = findListParam(paramName);
    if (param == nullptr)
      continue;
    // param points into myParams, so the list entry takes part in the exchange and not a copy. A
    // value that readValue turns down is not handed to the collection.
    if (readValue(row, param->getType(), param, true))
      myCameraCollection->setParam(myCameraName, *param);
  }
}

void OvQCameraParamTable::handleParamUpdated(const QString &cameraName, const QString &paramName)
{
  if (cameraName != myCameraName)
    return;
  OvConfigArg *param = findListParam(paramName);
  if (param == nullptr || myCameraCollection == nullptr)
  {
    ovqAssertFailed("(arg != NULL) && (myCameraCollection != NULL)", __FILE__, __LINE__);
    return;
  }
  // Reads the new value straight into the list entry, from which updateValue then fills the row.
  // On failure the row is left as it is.
  if (!myCameraCollection->getParam(myCameraName, paramName, param))
  {
    qDebug("OvQCameraParamTable::handleParamUpdated() error camera = %s, param = %s",
           qPrintable(cameraName), qPrintable(paramName));
    return;
  }
  updateValue(param, QString());
}

void OvQCameraParamTable::handleParamSaved(const QString &cameraName, const QString &paramName)
{
  if (cameraName != myCameraName)
    return;
  removePendingParam(paramName);
}

void OvQCameraParamTable::addPendingParam(const QString &paramName)
{
  // Taken before the next line, whose operator[] inserts the name.
  const bool wasEmpty = myPendingParams.isEmpty();
  myPendingParams[paramName] += 1;
  if (wasEmpty)
    emit paramPendingChanged(true);
}

void OvQCameraParamTable::removePendingParam(const QString &paramName)
{
  auto found = myPendingParams.find(paramName);
  if (found == myPendingParams.end())
    return;
  // Two sendings need two reports: a count of 2 drops to 1 and the name stays, and the next report
  // removes it. The early return above keeps an unknown name from signalling the end a second
  // time.
  if (--found.value() <= 0)
    myPendingParams.erase(found);
  if (myPendingParams.isEmpty())
    emit paramPendingChanged(false);
}

OvConfigArg *OvQCameraParamTable::findListParam(const QString &paramName)
{
  // Held in a local so that the pointer from constData stays valid during the call.
  const QByteArray name = paramName.toLatin1();
  return findParam(name.constData(), &myParams);
}
