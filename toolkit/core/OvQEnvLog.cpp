// The environment's log set-up: turns the log preferences into the base
// runtime's log configuration and routes Qt's own messages into the log.
#include "OvQEnv.h"

#include "OvLog.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQEnvImpl.h"
#include "OvQLogFileNames.h"
#include "OvQLogUserPrefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <cstdio>

const char *const OvQLogFileNames::DATE_TIME_FORMAT = "_yyyyMMdd_hhmmss";
const char *const OvQLogFileNames::DATE_TIME_WILDCARD = "_????????_??????";

QString OvQLogFileNames::directoryPart(const QString &fileName)
{
  return fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

QString OvQLogFileNames::insertBeforeExtension(const QString &fileName, const QString &text)
{
  QString directory = directoryPart(fileName);
  QString last = fileName.mid(directory.size());
  QStringList parts = last.split(QLatin1Char('.'), Qt::SkipEmptyParts);
  if (parts.size() < 2)
    return directory + last + text;
  parts[parts.size() - 2] += text;
  return directory + parts.join(QLatin1Char('.'));
}

QString OvQLogFileNames::datedFileName(const QString &fileName, const QDateTime &when)
{
  return insertBeforeExtension(fileName, when.toString(QLatin1String(DATE_TIME_FORMAT)));
}

void OvQLogFileNames::deleteOldFiles(const QString &fileName, int days, const QDateTime &now)
{
  if (days <= 0)
    return;
  QString pattern = insertBeforeExtension(fileName, QLatin1String(DATE_TIME_WILDCARD));
  QString directory = directoryPart(fileName);
  QString namePattern = pattern.mid(directory.size());
  QDateTime cutOff = now.addDays(-days);

  QDir dir(directory.isEmpty() ? QStringLiteral(".") : directory);
  const QFileInfoList entries =
      dir.entryInfoList(QStringList(namePattern), QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive,
                        QDir::Name | QDir::IgnoreCase);
  QStringList doomed;
  for (const QFileInfo &fileInfo : entries)
  {
    if (!fileInfo.isFile())
      continue;
    QDateTime modified = fileInfo.lastModified();
    if (modified < cutOff)
    {
      OvLog::log(OvLog::Normal, "OvQEnv::deleteOldLogFiles() will delete %s (last modified %s)",
                 qPrintable(fileInfo.fileName()), qPrintable(modified.toString(Qt::TextDate)));
      doomed << fileInfo.fileName();
    }
  }
  for (const QString &name : doomed)
  {
    if (!QFile::remove(directory + name))
      OvLog::log(OvLog::Normal, "OvQEnv::deleteOldLogFiles() error deleting %s",
                 qPrintable(name));
  }
}

namespace
{
std::atomic<QtMessageHandler> qtMessageObserver{nullptr};
}

void OvQ::setQtMessageObserver(QtMessageHandler observer)
{
  qtMessageObserver.store(observer);
}

void OvQ::logQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
  if (QtMessageHandler observer = qtMessageObserver.load())
    observer(type, context, text);
  switch (type)
  {
  case QtDebugMsg:
    OvLog::logPlain(OvLog::Verbose, text.toLocal8Bit().constData());
    break;
  case QtInfoMsg:
  case QtWarningMsg:
    OvLog::logPlain(OvLog::Normal, text.toLocal8Bit().constData());
    break;
  case QtCriticalMsg:
    // Once this handler is installed, Qt prints nothing itself: an error must
    // reach the log at every level.
    OvLog::logPlain(OvLog::Terse, text.toLocal8Bit().constData());
    break;
  case QtFatalMsg:
    OvLog::logPlain(OvLog::Terse,
                    QStringLiteral("OvQFatal: %1").arg(text).toLocal8Bit().constData());
    break;
  default:
    break;
  }
}

OvQLogUserPrefs *OvQEnv::getLogUserPrefs()
{
  lock();
  if (myLogUserPrefs == nullptr)
  {
    myLogUserPrefs = new OvQLogUserPrefs(true);
    connect(myLogUserPrefs, &OvQUserPrefs::prefsChanged, this, &OvQEnv::handleLogUserPrefsChanged);
    myPrevLogUserPrefs = new OvQLogUserPrefs(false);
    myPrevLogUserPrefs->copyPrefs(myLogUserPrefs);
    initLog(false);
  }
  OvQLogUserPrefs *prefs = myLogUserPrefs;
  unlock();
  return prefs;
}

QString OvQEnv::getLogFileName()
{
  lock();
  QString name = QString::fromStdString(myLogFileName);
  unlock();
  return name;
}

bool OvQEnv::isLogFileError()
{
  lock();
  bool isError = myIsLogFileError;
  unlock();
  return isError;
}

void OvQEnv::handleLogUserPrefsChanged()
{
  lock();
  initLog(true);
  unlock();
}

void OvQEnv::initLog(bool isPrefsChanged)
{
  OvQLogUserPrefs *logUserPrefs = myLogUserPrefs;
  if (!OVQ_ASSERT(logUserPrefs != NULL))
    return;

  myIsLogFileError = false;
  int type = logUserPrefs->getType();
  QString fileName = logUserPrefs->getFileName();
  if (type == OvLog::File && fileName.isEmpty())
  {
    OvLog::log(OvLog::Normal, "OvQEnv::initLog() file name not specified; overriding to StdOut");
    type = OvLog::StdOut;
  }

  bool isOk = true;
  int renameResult = -1;
  QString savedName;
  bool isNewLog = true;
  if (isPrefsChanged && myPrevLogUserPrefs != nullptr &&
      myPrevLogUserPrefs->getType() == logUserPrefs->getType() &&
      myPrevLogUserPrefs->getFileName() == logUserPrefs->getFileName() &&
      myPrevLogUserPrefs->isAppendDateTime() == logUserPrefs->isAppendDateTime())
    isNewLog = false;

  if (type != OvLog::File)
  {
    myLogFileName.clear();
  }
  else if (isNewLog)
  {
    myLogFileName.clear();
    if (logUserPrefs->isSaveBackup())
    {
      if (QFile::exists(fileName))
      {
        savedName = fileName + QLatin1String(".bak");
        const QByteArray from = QFile::encodeName(fileName);
        const QByteArray to = QFile::encodeName(savedName);
        renameResult = ::rename(from.constData(), to.constData());
        if (renameResult != 0 && ::remove(to.constData()) == 0)
          renameResult = ::rename(from.constData(), to.constData());
        if (renameResult != 0)
          isOk = false;
      }
    }
    else if (logUserPrefs->isAppendDateTime())
    {
      fileName = OvQLogFileNames::datedFileName(fileName, QDateTime::currentDateTime());
      if (QFile::exists(fileName) && !QFile::remove(fileName))
        isOk = false;
    }
    else if (QFile::exists(fileName) && !QFile::remove(fileName))
    {
      // A plain log file starts empty.
      isOk = false;
    }
    myLogFileName = fileName.toStdString();
  }

  if (isOk)
  {
    // A log that goes on is handed the file in use, not the configured name:
    // with dated names the two differ, and opening the configured name would
    // start a different file (or empty an undated one).
    QByteArray logFile = QFile::encodeName(
        type == OvLog::File && !isNewLog ? QString::fromStdString(myLogFileName) : fileName);
    isOk = OvLog::init(type, logUserPrefs->getLevel(), logFile.constData(),
                       logUserPrefs->isTimestamp(), false, true);
  }

  if (!isOk)
  {
    myIsLogFileError = true;
    emit logFileError();
    if (myImpl->myPrevMsgHandler != nullptr)
      qInstallMessageHandler(myImpl->myPrevMsgHandler);
  }
  else if (logUserPrefs->isIncludeGui())
  {
    QtMessageHandler previous = qInstallMessageHandler(OvQ::logQtMessage);
    if (myImpl->myPrevMsgHandler == nullptr && previous != OvQ::logQtMessage)
      myImpl->myPrevMsgHandler = previous;
  }
  else if (myImpl->myPrevMsgHandler != nullptr)
  {
    qInstallMessageHandler(myImpl->myPrevMsgHandler);
  }

  OvLog::log(OvLog::Terse, "%s version %s running...", qPrintable(getAppName()),
             qPrintable(getAppVersion()));

  if (!savedName.isEmpty())
  {
    if (renameResult != 0)
      OvLog::log(OvLog::Normal, "Could not rename previous log file to %s", qPrintable(savedName));
    else
      OvLog::log(OvLog::Normal, "Saved previous log file to %s", qPrintable(savedName));
  }

  if (!isPrefsChanged)
  {
    if (logUserPrefs->getType() == OvLog::File && logUserPrefs->isAppendDateTime() &&
        logUserPrefs->getDaysToSaveAppended() > 0)
      deleteOldLogFiles();
  }
  else if (isNewLog)
  {
    OvLog::log(OvLog::Normal, "New log created after Output Log Settings changed.");
  }

  if (myPrevLogUserPrefs != nullptr)
    myPrevLogUserPrefs->copyPrefs(logUserPrefs);
}

void OvQEnv::deleteOldLogFiles()
{
  OvQLogUserPrefs *logUserPrefs = myLogUserPrefs;
  if (!OVQ_ASSERT(logUserPrefs != NULL))
    return;
  OvQLogFileNames::deleteOldFiles(logUserPrefs->getFileName(),
                                  logUserPrefs->getDaysToSaveAppended(),
                                  QDateTime::currentDateTime());
}
