#include "OvQOrvoMapProducer.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQOrvoMapFileWriterThread.h"
#include "OvQOrvoMapProducerImpl.h"

#include "OvMD5Calculator.h"
#include "OvMapChangeDetails.h"
#include "OvMapId.h"
#include "OvMapSimple.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <QtDebug>

// Writing the map file: startWrite runs the write-back on the requesting
// thread and hands the file write to the producer's writer thread.

namespace
{

std::string saveLatin1(const QString &text)
{
  return std::string(text.toLatin1().constData());
}

const char *const SAVE_FAILED_TEXT = "An error occurred while attempting to write the map file.";

} // namespace


void OvQOrvoMapProducer::startWrite(const QString &fileName, const QString &sourceName,
                                    const QString &sourceFileName, bool flag)
{
  const std::string fileNameText = OvQ::toLocalPath(fileName);
  qDebug("OvQOrvoMapProducer::startWrite(%s, %i)", fileNameText.c_str(), flag ? 1 : 0);

  OvQOrvoMapFileWriterThread *writer = myImpl->myWriterThread;
  if (writer == nullptr)
  {
    writer = new OvQOrvoMapFileWriterThread(this, QString(), QString(), QString(), nullptr, false);
    myImpl->myWriterThread = writer;
  }
  // A save holds the writer from here until its outcome is reported, so a
  // request made while its write-back runs (which processes events) is
  // refused as well as one made while the file is written.
  if (!writer->beginSave())
  {
    qWarning("OvQOrvoMapProducer::startWrite() %s is already being saved", fileNameText.c_str());
    OvQMapData *mapData = myMapDataPtr.data();
    if (mapData != nullptr)
      mapData->notifySaveComplete(
          false, QCoreApplication::translate("OvQOrvoMapProducer", "Map save already in progress"));
    return;
  }
  // The previous save has reported its outcome; its run may still be
  // returning, holding no lock that this thread holds.
  writer->wait();

  // Map objects whose parameter values the file would give to another
  // object: refused before anything is written back, naming them, when
  // this save rewrites the objects' parameters.
  OvQMapData *savedMapData = myMapDataPtr.data();
  if (savedMapData != nullptr &&
      (!savedMapData->isFeatureSupported(QStringLiteral("ChangeProcessing")) ||
       savedMapData->isEdited(OvQMapData::VIVAZ_INFO_DATA)))
  {
    const QStringList unkeyedObjects = OvQOrvoMapProducerImpl::unkeyedParamObjects(savedMapData);
    if (!unkeyedObjects.isEmpty())
    {
      const QString objectList = unkeyedObjects.join(QStringLiteral(", "));
      qWarning("OvQOrvoMapProducer::startWrite() %s is not saved: map objects with parameters need a name of "
               "their own: %s",
               fileNameText.c_str(), qPrintable(objectList));
      writer->endSave();
      savedMapData->notifySaveComplete(
          false, QCoreApplication::translate("OvQOrvoMapProducer",
                                             "The map was not saved: the parameter values of these map "
                                             "objects would be read back into other objects, since each of "
                                             "them needs a name no other map object has: %1")
                     .arg(objectList));
      return;
    }
  }

  mySourceName = saveLatin1(sourceName);
  myFileName = saveLatin1(sourceFileName);
  OvQOrvoMapFileWriterThread::callSaveStageHook(OvQOrvoMapFileWriterThread::SAVE_PREPARING);
  writer->prepareWrite(fileName, sourceName, sourceFileName, myMapDataPtr.data());
  writer->start();
  if (!writer->isRunning() && !writer->isFinished())
  {
    // No thread could be made: the save ends here as a failed one.
    qWarning("OvQOrvoMapProducer::startWrite() %s: the writer thread did not start", fileNameText.c_str());
    writer->endSave();
    OvQMapData *mapData = myMapDataPtr.data();
    if (mapData != nullptr)
      mapData->notifySaveComplete(false, QCoreApplication::translate("OvQOrvoMapProducer", SAVE_FAILED_TEXT));
  }
}

bool OvQOrvoMapProducer::writeFileAndNotify(const QString &fileName, const QString &sourceName,
                                            const QString &sourceFileName, OvQMapData *mapData)
{
  const bool isWritten = writeFile(fileName, sourceName, sourceFileName, mapData);
  const QString text =
      isWritten ? QString() : QCoreApplication::translate("OvQOrvoMapProducer", SAVE_FAILED_TEXT);
  // On the writer thread the save ends as its outcome goes out, so that a
  // save asked for on that notice is not refused.
  OvQOrvoMapFileWriterThread *writer = myImpl->myWriterThread;
  if (writer != nullptr && QThread::currentThread() == writer)
    writer->endSave();
  if (mapData != nullptr)
    mapData->notifySaveComplete(isWritten, text);
  return isWritten;
}

bool OvQOrvoMapProducer::writeFile(const QString &fileName, const QString &, const QString &,
                                   OvQMapData *mapData)
{
  OvQMapData *producerMapData = myMapDataPtr.data();
  if (!OVQ_ASSERT(myMapDataPtr))
    return false;
  if (!OVQ_ASSERT(myOrvoMap != NULL))
    return false;

  producerMapData->lock();
  const std::string fileNameText = OvQ::toLocalPath(fileName);
  unsigned char digest[16] = {0};
  // The map library writes a file beside the target and renames it over the
  // target only once it is whole, so a failed write leaves the old file.
  const bool isWritten =
      myOrvoMap->writeFile(fileNameText.c_str(), false, digest, sizeof(digest), -1);
  char digestText[33] = "";
  OvMD5Calculator::toDisplay(digest, sizeof(digest), digestText, sizeof(digestText));
  qDebug("OvQOrvoMapProducer::writeFile() md5 digest = \"%s\"", digestText);

  if (isWritten)
  {
    OvMapChangeDetails *changeDetails = getChangeDetails();
    if (changeDetails != nullptr)
    {
      OvMapId newMapId;
      myOrvoMap->getMapId(&newMapId);
      changeDetails->setNewMapId(newMapId);
    }
    if (mapData != nullptr)
      mapData->setMapId(OvQMapId(fileName));
  }
  producerMapData->unlock();
  return isWritten;
}
