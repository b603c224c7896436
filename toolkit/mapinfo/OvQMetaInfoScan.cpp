/*
 * Turns a scan file record into a six-word meta line and back, both directions sharing the same
 * parameter names. Reading starts from a fresh record, fills in the words that are present and
 * hands the result to the map data in one call. Times are written in one fixed form but read by
 * Qt's more lenient ISO parser.
 */
#include "OvQMetaInfoScan.h"

#include "OvArgumentBuilder.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQScanFileInfo.h"

#include <QDateTime>
#include <QtGlobal>

const char *const OvQMetaInfoScan::FILE_PARAM = "File";
const char *const OvQMetaInfoScan::LAST_MODIFIED_PARAM = "LastModified";
const char *const OvQMetaInfoScan::SIZE_PARAM = "Size";
const char *const OvQMetaInfoScan::PROCESSED_PARAM = "Processsed";
const char *const OvQMetaInfoScan::DURATION_PARAM = "Duration";
const char *const OvQMetaInfoScan::MODE_PARAM = "Mode";

namespace
{
/// The written form; hh is the 24-hour clock in a format without AP.
const char *const DATE_TIME_FORMAT = "yyyy-MM-dd'T'hh:mm:ss";

QDateTime readDateTime(const QString &text)
{
  // Text that does not parse gives an invalid QDateTime, not an error. The written form has no
  // zone, so a written time is read back as local time.
  return QDateTime::fromString(text, Qt::ISODate);
}
} // namespace

OvQMetaInfoScan::OvQMetaInfoScan(OvQMapData *mapData, const QString &keyword,
                                 const QString &infoName)
    : OvQMetaInfo(mapData, keyword, infoName)
{
}

OvQMetaInfoScan::~OvQMetaInfoScan() = default;

int OvQMetaInfoScan::addArgBuilder(std::list<OvArgumentBuilder *> *, const QString &)
{
  return 0;
}

int OvQMetaInfoScan::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                   const OvQScanFileInfo &info)
{
  if (!OVQ_ASSERT(lines != NULL))
    return 0;

  OvArgumentBuilder *line = new OvArgumentBuilder(512);
  addKeyword(line);
  addParam(line, QString::fromLatin1(FILE_PARAM), QString::fromLatin1(info.myFileName.c_str()));
  addParam(line, QString::fromLatin1(LAST_MODIFIED_PARAM), dateTimeText(info.myLastModified));
  addParam(line, QString::fromLatin1(SIZE_PARAM), QString::number(info.mySize, 10));
  addParam(line, QString::fromLatin1(PROCESSED_PARAM), dateTimeText(info.myProcessedTime));
  addParam(line, QString::fromLatin1(DURATION_PARAM), QString::number(info.myProcessDuration, 10));
  addParam(line, QString::fromLatin1(MODE_PARAM), QString::fromLatin1(info.myMode.c_str()));
  lines->push_back(line);
  return 1;
}

bool OvQMetaInfoScan::processParams()
{
  if (!OVQ_ASSERT(mapData() != NULL))
    return false;

  // Built afresh for each line, so a missing word cannot pick up a value from an earlier Scan
  // line.
  OvQScanFileInfo info;
  bool found = false;

  const QString fileName = getParamString(QString::fromLatin1(FILE_PARAM), &found);
  if (found)
    OvQ::toText(&info.myFileName, fileName);
  else
    qWarning("OvQMetaInfoScan::processParams() scan file name not found");

  const QString lastModified = getParamString(QString::fromLatin1(LAST_MODIFIED_PARAM), &found);
  if (found)
    info.myLastModified = readDateTime(lastModified);
  else
    qWarning("OvQMetaInfoScan::processParams() scan file last modified not found");

  const QString sizeText = getParamString(QString::fromLatin1(SIZE_PARAM), &found);
  unsigned int size = 0;
  // The found flag is reused for the conversion result, so "12kB" or "-1" is treated like a
  // missing size: the default stays and the warning is given.
  if (found)
    size = sizeText.toUInt(&found, 10);
  if (found)
    info.mySize = size;
  else
    qWarning("OvQMetaInfoScan::processParams() scan file size not found");

  const QString processed = getParamString(QString::fromLatin1(PROCESSED_PARAM), &found);
  if (found)
    info.myProcessedTime = readDateTime(processed);
  else
    qWarning("OvQMetaInfoScan::processParams() process timestamp not found");

  const QString durationText = getParamString(QString::fromLatin1(DURATION_PARAM), &found);
  int duration = 0;
  // The same reuse of the flag, but the duration is signed: "-1" is accepted here.
  if (found)
    duration = durationText.toInt(&found, 10);
  if (found)
    info.myProcessDuration = duration;
  else
    qWarning("OvQMetaInfoScan::processParams() process duration not found");

  const QString mode = getParamString(QString::fromLatin1(MODE_PARAM), &found);
  if (found)
    OvQ::toText(&info.myMode, mode);

  // Set once, after all words are read, so the map data gets a whole record and no half-filled
  // one.
  mapData()->setScanFileInfo(info);
  return true;
}

QString OvQMetaInfoScan::dateTimeText(const QDateTime &dateTime)
{
  if (!dateTime.isValid())
    return QString::fromLatin1("");
  // The quotes in the format make the T literal: five past two in the afternoon ends in T14:05:00.
  return dateTime.toString(QString::fromLatin1(DATE_TIME_FORMAT));
}
