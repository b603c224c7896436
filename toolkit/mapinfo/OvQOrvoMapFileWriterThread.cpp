#include "OvQOrvoMapFileWriterThread.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQOrvoMapProducer.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>

namespace
{

std::string writerLatin1(const QString &text)
{
  return std::string(text.toLatin1().constData());
}

QMutex &saveStageHookMutex()
{
  static QMutex mutex;
  return mutex;
}

OvQOrvoMapFileWriterThread::SaveStageHook &saveStageHook()
{
  static OvQOrvoMapFileWriterThread::SaveStageHook hook;
  return hook;
}

/// How long run waits for the map data's lock before it looks again whether
/// the map data is going.
const int MAP_DATA_LOCK_POLL_MSECS = 10;

} // namespace


void OvQOrvoMapFileWriterThread::setSaveStageHook(const SaveStageHook &hook)
{
  QMutexLocker locker(&saveStageHookMutex());
  saveStageHook() = hook;
}

void OvQOrvoMapFileWriterThread::callSaveStageHook(SaveStage stage)
{
  SaveStageHook hook;
  {
    QMutexLocker locker(&saveStageHookMutex());
    hook = saveStageHook();
  }
  if (hook)
    hook(stage);
}

OvQOrvoMapFileWriterThread::OvQOrvoMapFileWriterThread(OvQOrvoMapProducer *producer,
                                                       const QString &fileName,
                                                       const QString &sourceName,
                                                       const QString &sourceFileName,
                                                       OvQMapData *mapData, bool isMapUpdated)
  : OvQThread("OvQOrvoMapFileWriterThread"),
    myProducer(producer),
    myFileName(OvQ::toLocalPath(fileName)),
    mySourceName(writerLatin1(sourceName)),
    mySourceFileName(writerLatin1(sourceFileName)),
    myMapData(mapData),
    myIsMapUpdated(isMapUpdated)
{
}

OvQOrvoMapFileWriterThread::~OvQOrvoMapFileWriterThread()
{
  handleQuit();
  // A save is not cut short: the file is either written whole or not at
  // all, and the writer's run calls into the producer and the map data.
  wait();
}

bool OvQOrvoMapFileWriterThread::beginSave()
{
  bool isFree = false;
  return myIsSaveInProgress.compare_exchange_strong(isFree, true);
}

void OvQOrvoMapFileWriterThread::endSave()
{
  myIsSaveInProgress.store(false);
}

bool OvQOrvoMapFileWriterThread::isSaveInProgress() const
{
  return myIsSaveInProgress.load();
}

void OvQOrvoMapFileWriterThread::prepareWrite(const QString &fileName, const QString &sourceName,
                                              const QString &sourceFileName, OvQMapData *mapData)
{
  QMutexLocker locker(&myMutex);
  if (!OVQ_ASSERT(mapData != NULL))
  {
    // Nothing of an earlier save may be written again under its name.
    myMapData = nullptr;
    myIsMapUpdated = false;
    return;
  }
  myFileName = OvQ::toLocalPath(fileName);
  mySourceName = writerLatin1(sourceName);
  mySourceFileName = writerLatin1(sourceFileName);
  if (myMapData != nullptr && myMapData != mapData)
    disconnect(myMapData, &QObject::destroyed, this, &OvQOrvoMapFileWriterThread::handleMapDataDestroyed);
  myMapData = mapData;
  myGoingMapData.store(nullptr);
  connect(mapData, &QObject::destroyed, this, &OvQOrvoMapFileWriterThread::handleMapDataDestroyed,
          static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
  myIsMapUpdated = myProducer->updateOrvoMap();
}

bool OvQOrvoMapFileWriterThread::lockMapDataUnlessGoing(OvQMapData *mapData)
{
  QRecursiveMutex *mapDataMutex = mapData->getMutex();
  while (!mapDataMutex->tryLock(MAP_DATA_LOCK_POLL_MSECS))
  {
    if (myGoingMapData.load() == mapData)
      return false;
  }
  if (myGoingMapData.load() == mapData)
  {
    mapDataMutex->unlock();
    return false;
  }
  return true;
}

void OvQOrvoMapFileWriterThread::run()
{
  QMutexLocker locker(&myMutex);
  if (!OVQ_ASSERT(myMapData != NULL))
  {
    endSave();
    return;
  }
  callSaveStageHook(SAVE_RUNNING);
  msleep(10);

  OvQMapData *mapData = myMapData;
  // The lock is held across the write and the report, so that a map data
  // announcing its end waits for both, and the report never waits for a
  // lock that the announcement holds.
  if (!lockMapDataUnlessGoing(mapData))
  {
    qDebug("OvQOrvoMapFileWriterThread::run() map data of %s went away before the write",
           myFileName.c_str());
    endSave();
    return;
  }
  callSaveStageHook(SAVE_MAP_DATA_LOCKED);
  if (!myIsMapUpdated)
  {
    endSave();
    mapData->notifySaveComplete(false,
                                QStringLiteral("An error occurred while attempting to write the map file."));
  }
  else
  {
    myProducer->writeFileAndNotify(OvQ::fromLocalPath(myFileName),
                                   QString::fromLatin1(mySourceName.c_str()),
                                   QString::fromLatin1(mySourceFileName.c_str()), mapData);
  }
  mapData->getMutex()->unlock();
  endSave();
}

void OvQOrvoMapFileWriterThread::handleMapDataDestroyed()
{
  const QObject *going = sender();
  myGoingMapData.store(going);
  QMutexLocker locker(&myMutex);
  if (going == nullptr || going == myMapData)
    myMapData = nullptr;
}
