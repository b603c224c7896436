/*
 * Keeps a robot's configuration as a server, a user and a default copy, and moves data between
 * them, the client handler and files. Handler callbacks may run outside the GUI thread, so they
 * change the copies under lock() and post events, which customEvent() turns into Qt signals and
 * further requests on the object's own thread. startInit() asks for the first download,
 * handleConfigDataReceived() builds the user copy from it and asks for the defaults, and
 * checkInit() reports readiness once the three copies are accounted for. Saves and resets start
 * exchanges whose outcome is usually signalled later.
 */
#include "OvQClientConfigData.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQConfigFileReaderThread.h"
#include "OvQConfigFileWriterThread.h"
#include "OvQDownloadStatusData.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQEventTypes.h"
#include "OvQRobotServerInfo.h"
#include "OvQRobotDownloadInfo.h"
#include "OvQRobotToolkit.h"
#include "OvQSubRobotListData.h"

#include "OvArgumentParser.h"
#include "OvClientBase.h"
#include "OvClientHandlerConfig.h"
#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvConfigSection.h"
#include "OvNetPacket.h"

#include <QCoreApplication>
#include <QThread>
#include <QVariant>
#include <QtDebug>

namespace
{
// These packet names are shared by startInit(), which registers the handlers, and destroy(), which
// has to remove them under the same names.
const char *const CONFIG_UPDATED = "configUpdated";
const char *const CONFIG_DEFAULTS_UPDATED = "configDefaultsUpdated";

// Lets code on any thread raise a signal, since the event reaches customEvent() on the receiver's
// own thread. Qt takes over the posted event, so it must come from new; the values are handed to
// it and not kept here.
void postEmitSignal(QObject *receiver, int signalId, QVariant *param = nullptr, QVariant *param2 = nullptr)
{
  QCoreApplication::postEvent(receiver, new OvQEmitSignalEvent(signalId, param, param2));
}
}

// These texts reach listeners as the second argument of resetToDefaultComplete(), next to false.
const char *const OvQClientConfigData::RESET_REFUSED_IN_PROGRESS_TEXT =
    "Defaults are already being requested";
const char *const OvQClientConfigData::RESET_REFUSED_UNAVAILABLE_TEXT =
    "The server does not offer default values";
const char *const OvQClientConfigData::RESET_REFUSED_NO_SECTION_TEXT = "There is no such section";
const char *const OvQClientConfigData::RESET_REFUSED_NOT_SENT_TEXT = "Could not send the defaults request";

// Builds the callbacks, the handler and the argument parser but requests nothing; that waits for
// startInit(). With a null client it returns early and creates no handler, a case that
// startInit(), save() and the resets test for.
OvQClientConfigData::OvQClientConfigData(int robotId, OvClientBase *client)
  : OvQConfigData(robotId), myClient(client)
{
  setObjectName(QStringLiteral("Config Data"));
  if (!OVQ_ASSERT(myClient != NULL))
    return;

  // The functors are kept in members because destroy() needs the same pointers again to unregister
  // them.
  myHandleConfigDataReceivedCB =
      new OvFunctorC<OvQClientConfigData>(this, &OvQClientConfigData::handleConfigDataReceived);
  myHandleConfigResetToDefaultCB =
      new OvFunctorC<OvQClientConfigData>(this, &OvQClientConfigData::handleConfigResetToDefault);
  myHandleConfigSaveSucceededCB =
      new OvFunctorC<OvQClientConfigData>(this, &OvQClientConfigData::handleConfigSaveSucceeded);
  myHandleConfigSaveFailedCB = new OvFunctor1C<OvQClientConfigData, const char *>(
      this, &OvQClientConfigData::handleConfigSaveFailed);
  myHandleConfigUpdatePacketCB = new OvFunctor1C<OvQClientConfigData, OvNetPacket *>(
      this, &OvQClientConfigData::handleConfigUpdatePacket);
  myHandleDefaultConfigUpdatePacketCB = new OvFunctor1C<OvQClientConfigData, OvNetPacket *>(
      this, &OvQClientConfigData::handleDefaultConfigUpdatePacket);

  myClientHandler = new OvClientHandlerConfig(myClient, false, myClient->getLogName());
  myClientHandler->setQuiet(true);
  myClientHandler->addGotConfigCB(myHandleConfigDataReceivedCB, 2);
  myClientHandler->addGotConfigDefaultsCB(myHandleConfigResetToDefaultCB, 2);
  myClientHandler->addSaveConfigSucceededCB(myHandleConfigSaveSucceededCB, 2);
  myClientHandler->addSaveConfigFailedCB(myHandleConfigSaveFailedCB, 2);

  // Qt keeps the application's vector to itself: the parser works on a copy
  // of the arguments.
  const QStringList arguments = QCoreApplication::arguments();
  for (const QString &argument : arguments)
    myArgStorage.push_back(argument.toLocal8Bit().toStdString());
  // The pointers are taken in a second pass, after the last string is stored, because growth of
  // the storage could move the strings and leave earlier pointers dangling.
  for (std::string &argument : myArgStorage)
    myArgvStorage.push_back(&argument[0]);
  // By convention argv ends with a null pointer that the count leaves out: three arguments give
  // four entries here and a myArgc of 3.
  myArgvStorage.push_back(nullptr);
  myArgc = static_cast<int>(myArgStorage.size());
  myArgv = myArgvStorage.data();
  // The parser receives the address of myArgc, so the count and both arrays have to be members
  // that outlive this constructor.
  myArgumentParser = new OvArgumentParser(&myArgc, myArgv);
}

OvQClientConfigData::~OvQClientConfigData()
{
  // The workers take this object's lock: they go first, while everything
  // they use still exists (their destructors wait for the action under way).
  delete myWriterThread;
  myWriterThread = nullptr;
  delete myReaderThread;
  myReaderThread = nullptr;

  // The handler goes before the functors, so that it never holds a pointer to a deleted callback.
  delete myClientHandler;
  myClientHandler = nullptr;
  delete myHandleConfigDataReceivedCB;
  delete myHandleConfigResetToDefaultCB;
  delete myHandleConfigSaveSucceededCB;
  delete myHandleConfigSaveFailedCB;
  delete myHandleConfigUpdatePacketCB;
  delete myHandleDefaultConfigUpdatePacketCB;
  // The server copy is not deleted here: myConfigs[SERVER_CONFIG] points to the handler's own
  // object, obtained from getConfig(). Only the user and default copies were created by this
  // class.
  delete myConfigs[USER_CONFIG];
  delete myConfigs[DEFAULT_CONFIG];
  // Deleted after the configs, which were given this parser through useArgumentParser().
  delete myArgumentParser;
}

// Takes the handler's lock first and then this object's mutex. The handler's lock is needed
// because the server copy is the handler's own object. Both must be taken in this order
// everywhere, or two threads could each hold one and wait for the other. Callers such as
// handleConfigDataReceived() nest calls to lock(), so each one needs its own unlock().
void OvQClientConfigData::lock(const char *caller)
{
  if (myClientHandler != nullptr)
    myClientHandler->lock();
  OvQDataSubject::noteLock();
  myMutex.lock();
  Q_UNUSED(caller);
}

// Releases in the reverse order of lock(): the mutex first, then the handler's lock.
void OvQClientConfigData::unlock(const char *caller)
{
  myMutex.unlock();
  OvQDataSubject::noteUnlock();
  if (myClientHandler != nullptr)
    myClientHandler->unlock();
  Q_UNUSED(caller);
}

// This is only the inner of the two locks that lock() takes; holding it alone does not hold the
// handler's lock.
QRecursiveMutex *OvQClientConfigData::getMutex()
{
  return &myMutex;
}

// Cuts the ties to the client: the file threads are told to quit, then the callbacks and packet
// handlers are unregistered, and only then is the client pointer cleared, as remHandler() still
// needs it.
void OvQClientConfigData::destroy()
{
  if (myWriterThread != nullptr)
    myWriterThread->handleQuit();
  if (myReaderThread != nullptr)
    myReaderThread->handleQuit();
  if (myClientHandler != nullptr)
  {
    myClientHandler->remGotConfigCB(myHandleConfigDataReceivedCB);
    myClientHandler->remGotConfigDefaultsCB(myHandleConfigResetToDefaultCB);
    myClientHandler->remSaveConfigSucceededCB(myHandleConfigSaveSucceededCB);
    myClientHandler->remSaveConfigFailedCB(myHandleConfigSaveFailedCB);
  }
  if (myClient != nullptr)
  {
    myClient->remHandler(CONFIG_UPDATED, myHandleConfigUpdatePacketCB);
    myClient->remHandler(CONFIG_DEFAULTS_UPDATED, myHandleDefaultConfigUpdatePacketCB);
  }
  // The handler itself lives on until the destructor, so lock() and unlock() keep pairing up after
  // this point. Code that uses myClient has to allow for null from here on.
  myClient = nullptr;
  OvQConfigData::destroy();
}

// Sends the first configuration request and then subscribes to the update packets that the server
// offers.
void OvQClientConfigData::startInit()
{
  if ((myClientHandler == nullptr) || (myClient == nullptr))
  {
    ovqAssertFailed("(myClientHandler != NULL) && (myClient != NULL)", __FILE__, __LINE__);
    return;
  }
  const bool isDefaultsSupported = myClientHandler->isDefaultsRequestSupported();

  lock("OvQClientConfigData::startInit()");
  myIsActionAvailable[0] = true;
  myIsActionAvailable[1] = isDefaultsSupported;
  // Set before the request goes out, so that an update packet arriving during the download is
  // remembered by handleConfigUpdatePacket() and does not start a second request.
  myIsRequestPending = true;
  unlock("OvQClientConfigData::startInit()");

  myClientHandler->requestConfigFromServer();

  // A server without this packet is never asked for it; its configuration is then downloaded only
  // on request.
  if (myClient->hasData(CONFIG_UPDATED))
  {
    myClient->addHandler(CONFIG_UPDATED, myHandleConfigUpdatePacketCB);
    myClient->requestRepeating(CONFIG_UPDATED, -1);
  }
  if (myClient->hasData(CONFIG_DEFAULTS_UPDATED))
  {
    myClient->addHandler(CONFIG_DEFAULTS_UPDATED, myHandleDefaultConfigUpdatePacketCB);
    myClient->requestRepeating(CONFIG_DEFAULTS_UPDATED, -1);
  }
}

// Returns the live object without taking the lock, or null for a bad type or a copy that has not
// arrived. A caller that reads or changes the contents should hold lock() meanwhile.
OvConfig *OvQClientConfigData::getConfig(int type)
{
  if ((type < 0) || (type >= CONFIG_TYPE_COUNT))
    return nullptr;
  return myConfigs[type];
}

// Action 0 is available once startInit() has run, action 1 only if the server supports requests
// for defaults; other numbers give false.
bool OvQClientConfigData::isActionAvailable(int action)
{
  if ((action < 0) || (action > 1))
    return false;
  return lockedCopy(myIsActionAvailable[action], "OvQClientConfigData::isActionAvailable()");
}

bool OvQClientConfigData::isConfigModified(int type)
{
  if ((type < 0) || (type >= CONFIG_TYPE_COUNT))
    return false;
  return lockedCopy(myIsModified[type], "OvQClientConfigData::isConfigModified()");
}

// Setting the flag posts one EMIT_CONFIG_CHANGED event, and customEvent() clears the flag again
// after emitting configChanged(). Changes in between are merged: two calls with true before the
// event is handled post it once. Pass isAlreadyLocked as true only while holding lock().
void OvQClientConfigData::setConfigModified(int type, bool isModified, bool isAlreadyLocked)
{
  if (!OVQ_ASSERT((type >= 0) && (type < CONFIG_TYPE_COUNT)))
    return;
  if (!isAlreadyLocked)
    lock("OvQClientConfigData::setConfigModified()");
  // The copy below calls this method again for USER_CONFIG. That goes no deeper, because only
  // SERVER_CONFIG triggers a copy.
  if (myIsModified[type] != isModified)
  {
    myIsModified[type] = isModified;
    if (isModified)
    {
      // A new server copy flows into the user copy unless the user edits.
      if (!isEditInProgress(true) && (type == SERVER_CONFIG) && (myConfigs[USER_CONFIG] != nullptr))
        copyConfig(SERVER_CONFIG, USER_CONFIG, true, true);
      postEmitSignal(this, EMIT_CONFIG_CHANGED, new QVariant(type));
      notifyDataChanged();
    }
  }
  if (!isAlreadyLocked)
    unlock("OvQClientConfigData::setConfigModified()");
}

// The configuration counts as empty when there is no server copy yet or when none of its sections
// has a parameter. One parameter in one section is enough for false.
bool OvQClientConfigData::isEmpty()
{
  lock("OvQClientConfigData::isEmpty()");
  bool isEmptyConfig = true;
  OvConfig *serverConfig = myConfigs[SERVER_CONFIG];
  if (serverConfig != nullptr)
  {
    for (OvConfigSection *section : *serverConfig->getSections())
    {
      if ((section != nullptr) && !section->getParams()->empty())
      {
        isEmptyConfig = false;
        break;
      }
    }
  }
  unlock("OvQClientConfigData::isEmpty()");
  return isEmptyConfig;
}

bool OvQClientConfigData::isEditInProgress(bool isAlreadyLocked)
{
  if (isAlreadyLocked)
    return myIsEditInProgress;
  return lockedCopy(myIsEditInProgress, "OvQClientConfigData::isEditInProgress()");
}

// While this is set, a newly downloaded server copy no longer overwrites the user copy by way of
// setConfigModified().
void OvQClientConfigData::setEditInProgress(bool isInProgress)
{
  lockedStore(&myIsEditInProgress, isInProgress, "OvQClientConfigData::setEditInProgress()");
}

// The count rises in save() and falls in customEvent() when the outcome is handled there, so it
// stays above zero until the last outstanding save is settled.
bool OvQClientConfigData::isSaveInProgress(bool isAlreadyLocked)
{
  if (isAlreadyLocked)
    return mySaveCount > 0;
  return lockedCopy(mySaveCount, "OvQClientConfigData::isSaveInProgress()") > 0;
}

// Assigns the contents of one copy to another. The destination object stays the same, so pointers
// to the OvConfig itself remain valid. Both copies must exist already; none is created here.
void OvQClientConfigData::copyConfig(int sourceType, int destType, bool isSetModified, bool isAlreadyLocked)
{
  if (!OVQ_ASSERT(sourceType != destType))
    return;
  if ((sourceType < 0) || (sourceType >= CONFIG_TYPE_COUNT) || (destType < 0) ||
      (destType >= CONFIG_TYPE_COUNT))
  {
    ovqAssertFailed("(type >= 0) && (type < CONFIG_TYPE_COUNT)", __FILE__, __LINE__);
    return;
  }
  if (!isAlreadyLocked)
    lock("OvQClientConfigData::copyConfig()");
  if ((myConfigs[sourceType] != nullptr) && (myConfigs[destType] != nullptr))
  {
    *myConfigs[destType] = *myConfigs[sourceType];
    if (isSetModified)
      setConfigModified(destType, true, true);
  }
  else
  {
    ovqAssertFailed("(myConfigs[source] != NULL) && (myConfigs[dest] != NULL)", __FILE__, __LINE__);
  }
  if (!isAlreadyLocked)
    unlock("OvQClientConfigData::copyConfig()");
}

// Sends the user copy to the server. True means only that the save was attempted: the outcome,
// including a failure to send, arrives as saveSuccess() or saveFailure().
bool OvQClientConfigData::save()
{
  if (!OVQ_ASSERT(myClientHandler != NULL))
    return false;

  // The user copy travels as a snapshot; the server copy takes it only once
  // the server accepted it, so a refused save leaves the server copy as the
  // server has it.
  lock("OvQClientConfigData::save() - 1");
  if ((myConfigs[SERVER_CONFIG] == nullptr) || (myConfigs[USER_CONFIG] == nullptr))
  {
    unlock("OvQClientConfigData::save() - 1");
    ovqAssertFailed("(myConfigs[SERVER_CONFIG] != NULL) && (myConfigs[USER_CONFIG] != NULL)", __FILE__,
                    __LINE__);
    return false;
  }
  // The queue owns the snapshot until its reply arrives. It is taken before aboutToSave() is
  // emitted, so edits that a listener makes to the user copy are not part of this save.
  mySentConfigs.push_back(std::make_unique<OvConfig>(*myConfigs[USER_CONFIG]));
  OvConfig *sending = mySentConfigs.back().get();
  unlock("OvQClientConfigData::save() - 1");

  emit aboutToSave();

  lock("OvQClientConfigData::save() - 2");
  // Marks the snapshot being handed over, so that handleConfigSaveFailed(), if called from within
  // saveConfigToServer(), knows which queue entry to drop.
  mySendingConfig = sending;
  unlock("OvQClientConfigData::save() - 2");
  myClientHandler->saveConfigToServer(sending);

  lock("OvQClientConfigData::save() - 3");
  mySendingConfig = nullptr;
  // Counting after the send is enough on the GUI thread: the matching decrement arrives as a
  // posted event, which is handled only after control returns to the event loop.
  mySaveCount++;
  unlock("OvQClientConfigData::save() - 3");
  return true;
}

// Applies the oldest outstanding snapshot to the server copy. With saves A and B under way, the
// first reply applies A and the second B.
void OvQClientConfigData::handleConfigSaveSucceeded()
{
  qDebug("%sOvQClientConfigData::handleConfigSaveSucceeded()", OvQ::getRobotLogPrefix(myRobotId));
  lock("OvQClientConfigData::handleConfigSaveSucceeded()");
  if (!mySentConfigs.empty())
  {
    // Replies come in the order of the saves. While a download is under way
    // the server copy is being refilled, and what it brings already holds
    // the accepted values.
    if (!myIsRequestPending && (myConfigs[SERVER_CONFIG] != nullptr))
      *myConfigs[SERVER_CONFIG] = *mySentConfigs.front();
    // The entry is removed even when it was not applied, or the next reply would be matched to the
    // wrong save.
    mySentConfigs.pop_front();
  }
  unlock("OvQClientConfigData::handleConfigSaveSucceeded()");
  // Posted, not emitted, because this callback may run outside the GUI thread.
  postEmitSignal(this, EMIT_SAVE_SUCCESS);
}

// Drops the snapshot that failed without touching the server copy, then posts the error text for
// customEvent() to split up.
void OvQClientConfigData::handleConfigSaveFailed(const char *errorText)
{
  qDebug("%sOvQClientConfigData::handleConfigSaveFailed()", OvQ::getRobotLogPrefix(myRobotId));
  lock("OvQClientConfigData::handleConfigSaveFailed()");
  // A save the handler could not send fails within save() on the GUI
  // thread; any other failure answers the oldest save.
  if ((mySendingConfig != nullptr) && (QThread::currentThread() == thread()))
  {
    // The failed snapshot is looked up by address, as it need not be the oldest. If A still awaits
    // its reply and B cannot be sent, B must go and A must stay at the front.
    for (auto it = mySentConfigs.begin(); it != mySentConfigs.end(); ++it)
    {
      if (it->get() == mySendingConfig)
      {
        mySentConfigs.erase(it);
        break;
      }
    }
  }
  else if (!mySentConfigs.empty())
  {
    mySentConfigs.pop_front();
  }
  unlock("OvQClientConfigData::handleConfigSaveFailed()");
  postEmitSignal(this, EMIT_SAVE_FAILURE,
                 new QVariant(errorText != nullptr ? QString::fromUtf8(errorText) : QString()));
}

// Takes the parameter name from the first word of the error text. "Speed too high" gives the name
// "Speed" and the whole text as extra information, while "Speed" alone gives just the name.
void OvQClientConfigData::splitSaveFailure(const QString &text, QString *paramName, QString *extraInfo)
{
  *paramName = QString();
  *extraInfo = QString();
  // A null text or this general message names no parameter, so both results stay empty.
  if (text.isNull() || (text == QLatin1String("Error Processing")))
    return;
  const int blank = text.indexOf(QLatin1Char(' '));
  if (blank < 0)
  {
    *paramName = text;
    return;
  }
  *paramName = text.left(blank);
  // The extra information is the full text, first word included. It is left out when nothing
  // follows the blank, as in "Speed ".
  if (blank + 1 < text.length())
    *extraInfo = text;
}

bool OvQClientConfigData::saveToFile(const QString &fileName)
{
  return saveToFile(fileName, nullptr);
}

// Announces the save and queues it for the writer thread. The return value tells whether the
// request was queued; the result of the writing is reported through saveToFileComplete().
bool OvQClientConfigData::saveToFile(const QString &fileName, const QStringList *sectionNames)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(fileName)))
    return false;
  emit aboutToSaveToFile(fileName);
  return queueFileAction(true, fileName, sectionNames);
}

bool OvQClientConfigData::loadFromFile(const QString &fileName)
{
  return loadFromFile(fileName, nullptr);
}

// The counterpart of saveToFile(): the reader thread does the work, and loadFromFileComplete()
// reports the result.
bool OvQClientConfigData::loadFromFile(const QString &fileName, const QStringList *sectionNames)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(fileName)))
    return false;
  emit aboutToLoadFromFile(fileName);
  return queueFileAction(false, fileName, sectionNames);
}

bool OvQClientConfigData::queueFileAction(bool isWriter, const QString &fileName, const QStringList *sectionNames)
{
  // The thread queues the request and never waits, so this may hold the
  // lock that a running action needs.
  lock("OvQClientConfigData::queueFileAction()");
  // This is a reference to the member pointer, so the thread created below is stored in the right
  // member and reused by later requests.
  OvQConfigFileHelperThread *&fileThread = isWriter ? myWriterThread : myReaderThread;
  if (fileThread == nullptr)
  {
    if (isWriter)
      fileThread = new OvQConfigFileWriterThread(this);
    else
      fileThread = new OvQConfigFileReaderThread(this);
  }
  const bool isQueued = fileThread->setFileInfo(fileName, sectionNames);
  unlock("OvQClientConfigData::queueFileAction()");
  return isQueued;
}

// Asks the server for defaults, for the whole configuration if the section name is empty and
// otherwise for that section. The user copy changes later, in handleConfigResetToDefault(). A
// refusal returns false and also posts resetToDefaultComplete() with the reason.
bool OvQClientConfigData::resetToDefault(const QString &sectionName)
{
  if (!OVQ_ASSERT(myClientHandler != NULL))
    return false;
  // Emitted before any check, so listeners also hear of a reset that is then refused;
  // postResetRefused() closes it for them.
  emit aboutToResetToDefault();

  const std::string section = sectionNameText(sectionName);
  // A reset answered after an earlier one would be taken for it: refuse
  // while defaults are on their way.
  if (myClientHandler->isRequestingDefaults())
  {
    qDebug("%sOvQClientConfigData::resetToDefault() defaults are already being requested",
           OvQ::getRobotLogPrefix(myRobotId));
    postResetRefused(RESET_REFUSED_IN_PROGRESS_TEXT);
    return false;
  }

  lock("OvQClientConfigData::resetToDefault()");
  // The name is stored before the request is sent, because the answer may arrive on another thread
  // before the request call returns. The old name is kept so that a refusal can restore it.
  const std::string previousSection = myResetSectionName;
  myResetSectionName = section;
  unlock("OvQClientConfigData::resetToDefault()");

  bool isRequested;
  if (section.empty())
  {
    qDebug("%sOvQClientConfigData::resetToDefault() about to requestConfigDefaults",
           OvQ::getRobotLogPrefix(myRobotId));
    isRequested = myClientHandler->requestConfigDefaults();
  }
  else
  {
    // The user copy is left alone: once the defaults of the section have
    // reached the server copy, that section alone is copied into it.
    qDebug("%sOvQClientConfigData::resetToDefault() about to requestSectionDefaults for %s",
           OvQ::getRobotLogPrefix(myRobotId), section.c_str());
    isRequested = myClientHandler->requestSectionDefaults(section.c_str());
  }
  if (isRequested)
    return true;

  lock("OvQClientConfigData::resetToDefault() - refused");
  myResetSectionName = previousSection;
  // Stays true for a reset of the whole configuration, so that a missing section is never given as
  // the reason there.
  bool hasSection = true;
  if (!section.empty())
    hasSection = (myConfigs[SERVER_CONFIG] != nullptr) &&
                 (myConfigs[SERVER_CONFIG]->findSection(section.c_str()) != nullptr);
  unlock("OvQClientConfigData::resetToDefault() - refused");

  // The handler reports only that it refused, so the reason is worked out afterwards: no support
  // first, then a request already under way, then an unknown section. If none applies, the request
  // could not be sent.
  const char *reason = RESET_REFUSED_NOT_SENT_TEXT;
  if (!myClientHandler->isDefaultsRequestSupported())
    reason = RESET_REFUSED_UNAVAILABLE_TEXT;
  else if (myClientHandler->isRequestingDefaults())
    reason = RESET_REFUSED_IN_PROGRESS_TEXT;
  else if (!hasSection)
    reason = RESET_REFUSED_NO_SECTION_TEXT;
  qDebug("%sOvQClientConfigData::resetToDefault() refused: %s", OvQ::getRobotLogPrefix(myRobotId), reason);
  postResetRefused(reason);
  return false;
}

// The value false marks the refusal. customEvent() reads an event without values as a success.
void OvQClientConfigData::postResetRefused(const char *reason)
{
  postEmitSignal(this, EMIT_RESET_TO_DEFAULT_COMPLETE, new QVariant(false),
                 new QVariant(QString::fromLatin1(reason)));
}

// The handler uses this one callback for two answers, told apart by myIsDefaultCopyRequested. If
// it is clear, a reset was answered and the server copy now holds the defaults to pass on to the
// user copy. If it is set, the defaults were fetched for the separate default copy and the user
// copy is left alone.
void OvQClientConfigData::handleConfigResetToDefault()
{
  qDebug("%sOvQClientConfigData::handleConfigResetToDefault()", OvQ::getRobotLogPrefix(myRobotId));
  lock("OvQClientConfigData::handleConfigResetToDefault() - 1");
  if (!myIsDefaultCopyRequested)
  {
    qDebug("%sOvQClientConfigData::handleConfigResetToDefault() copying config...",
           OvQ::getRobotLogPrefix(myRobotId));
    if (myResetSectionName.empty())
    {
      copyConfig(SERVER_CONFIG, USER_CONFIG, true, true);
    }
    else
    {
      OvConfigSection *serverSection = nullptr;
      OvConfigSection *userSection = nullptr;
      if ((myConfigs[SERVER_CONFIG] != nullptr) && (myConfigs[USER_CONFIG] != nullptr))
      {
        serverSection = myConfigs[SERVER_CONFIG]->findSection(myResetSectionName.c_str());
        userSection = myConfigs[USER_CONFIG]->findSection(myResetSectionName.c_str());
      }
      if ((serverSection != nullptr) && (userSection != nullptr))
      {
        *userSection = *serverSection;
        setConfigModified(USER_CONFIG, true, true);
      }
      else
      {
        ovqAssertFailed("(serverSection != NULL) && (userSection != NULL)", __FILE__, __LINE__);
      }
      // Cleared so that a later answer is not limited to this section.
      myResetSectionName.clear();
    }
    unlock("OvQClientConfigData::handleConfigResetToDefault() - 1");
    postEmitSignal(this, EMIT_RESET_TO_DEFAULT_COMPLETE);
    return;
  }

  // One request is answered once; left set, the flag would make the next reset look like another
  // default copy.
  myIsDefaultCopyRequested = false;
  if (myDefaultUpdateCount > 0)
  {
    myDefaultUpdateCount--;
    // The lock is released first because on the GUI thread invokeMethod() runs the lambda at once,
    // and addDownloadInfo() should not run under this object's lock.
    unlock("OvQClientConfigData::handleConfigResetToDefault() - 2");
    // The answer can come on the loop thread before the GUI thread, which
    // asked for the copy, has noted the update: the completion is noted on
    // the GUI thread too, so that it always follows the update's notice.
    auto addComplete = [this] {
      addDownloadInfo(QStringLiteral("Default configuration download complete"),
                      QStringLiteral("Central server default configuration download complete"),
                      OvQDownloadStatusData::COMPLETE);
    };
    // At once on the GUI thread, queued to it from any other.
    QMetaObject::invokeMethod(this, addComplete);
    lock("OvQClientConfigData::handleConfigResetToDefault() - 2");
  }
  unlock("OvQClientConfigData::handleConfigResetToDefault() - 3");
  const bool haveDefaults = (myClientHandler != nullptr) && myClientHandler->haveGottenDefaults();
  lock("OvQClientConfigData::handleConfigResetToDefault() - 3");
  OvConfig *handlerDefaults = (myClientHandler != nullptr) ? myClientHandler->getDefaultConfig() : nullptr;
  if (!haveDefaults || (handlerDefaults == nullptr))
  {
    ovqAssertFailed("orvoConfig != NULL", __FILE__, __LINE__);
    unlock("OvQClientConfigData::handleConfigResetToDefault() - 4");
    return;
  }
  if (myConfigs[DEFAULT_CONFIG] == nullptr)
  {
    // The first arrival makes an own copy, since the handler keeps its object. It posts no change
    // event; checkInit() below accounts for it.
    myConfigs[DEFAULT_CONFIG] = new OvConfig(*handlerDefaults);
    myConfigs[DEFAULT_CONFIG]->setConfigName("TV-Default", myClient != nullptr ? myClient->getLogName() : "");
    myConfigs[DEFAULT_CONFIG]->useArgumentParser(myArgumentParser);
  }
  else
  {
    *myConfigs[DEFAULT_CONFIG] = *handlerDefaults;
    // Later arrivals overwrite the existing object, so pointers from getConfig() stay valid, and
    // listeners are told through configChanged().
    setConfigModified(DEFAULT_CONFIG, true, true);
  }
  unlock("OvQClientConfigData::handleConfigResetToDefault() - 4");
  checkInit(DEFAULT_CONFIG);
}

// Returns the user copy to the server's values. Normally it requests a fresh download and leaves
// the copying to handleConfigDataReceived().
bool OvQClientConfigData::resetToCurrent()
{
  if (!OVQ_ASSERT(myClientHandler != NULL))
    return false;
  lock("OvQClientConfigData::resetToCurrent()");
  const bool isSaving = mySaveCount > 0;
  if (!isSaving)
  {
    // With this flag the download replaces the user copy even while an edit is in progress, which
    // setConfigModified() alone would not do.
    myIsResetToCurrentPending = true;
    myIsRequestPending = true;
  }
  unlock("OvQClientConfigData::resetToCurrent()");

  if (!isSaving)
  {
    myClientHandler->requestConfigFromServer();
    return true;
  }
  qDebug("%sOvQClientConfigData::resetToCurrent() config is currently being saved, using cached copy",
         OvQ::getRobotLogPrefix(myRobotId));
  // With a save outstanding nothing is requested and the server copy at hand is used. It holds the
  // last accepted values, not those still waiting for a reply.
  lock("OvQClientConfigData::resetToCurrent() - 2");
  copyConfig(SERVER_CONFIG, USER_CONFIG, true, true);
  unlock("OvQClientConfigData::resetToCurrent() - 2");
  return true;
}

// Requests the defaults for the default copy. The flag is raised before the request, so that an
// answer arriving at once is not mistaken by handleConfigResetToDefault() for a reset.
bool OvQClientConfigData::requestDefaultCopy()
{
  lock("OvQClientConfigData::requestDefaultCopy()");
  const bool wasRequested = myIsDefaultCopyRequested;
  myIsDefaultCopyRequested = true;
  unlock("OvQClientConfigData::requestDefaultCopy()");
  if (myClientHandler->requestDefaultConfigFromServer())
    return true;
  lock("OvQClientConfigData::requestDefaultCopy() - refused");
  // Restores the earlier value instead of clearing it: if a previous copy request is still under
  // way, its answer needs the flag.
  myIsDefaultCopyRequested = wasRequested;
  unlock("OvQClientConfigData::requestDefaultCopy() - refused");
  return false;
}

// Runs when the handler has received a configuration. It adopts the server copy, creates or
// refreshes the user copy, advances initialization, and finally starts another download if an
// update came in meanwhile. The lock is released around the calls that send requests, add notices
// or report readiness.
void OvQClientConfigData::handleConfigDataReceived()
{
  qDebug("%sOvQClientConfigData::handleConfigDataReceived()", OvQ::getRobotLogPrefix(myRobotId));
  const bool haveConfig = myClientHandler->haveGottenConfig();
  lock("OvQClientConfigData::handleConfigDataReceived() - 1");
  OvConfig *orvoConfig = myClientHandler->getConfig();
  if (!haveConfig || (orvoConfig == nullptr))
  {
    ovqAssertFailed("orvoConfig != NULL", __FILE__, __LINE__);
    unlock("OvQClientConfigData::handleConfigDataReceived() - 1");
    return;
  }
  // Only the pointer is taken; the handler remains the owner.
  myConfigs[SERVER_CONFIG] = orvoConfig;
  setConfigModified(SERVER_CONFIG, true, true);
  // The result is not used. The call serves to report a "Map" parameter that is not a string.
  findMapParam(SERVER_CONFIG, true);

  if (myConfigs[USER_CONFIG] == nullptr)
  {
    myConfigs[USER_CONFIG] = new OvConfig(*orvoConfig);
    myConfigs[USER_CONFIG]->setConfigName("TV-User", myClient != nullptr ? myClient->getLogName() : "");
    myConfigs[USER_CONFIG]->useArgumentParser(myArgumentParser);
    // Set directly, before the lock is released, so that the user copy already counts when
    // checkInit() runs for another type.
    myIsInit[USER_CONFIG] = true;
    setConfigModified(USER_CONFIG, true, true);
    const bool isDefaultsAvailable = myIsActionAvailable[1];
    unlock("OvQClientConfigData::handleConfigDataReceived() - 1");
    // Without support for defaults no default copy will arrive, so its slot is marked as done;
    // otherwise initialization would never complete.
    if (!isDefaultsAvailable)
      checkInit(DEFAULT_CONFIG);
    else
      requestDefaultCopy();
    lock("OvQClientConfigData::handleConfigDataReceived() - 2");
  }
  else if (myIsResetToCurrentPending)
  {
    copyConfig(SERVER_CONFIG, USER_CONFIG, true, true);
    myIsResetToCurrentPending = false;
  }

  findMapParam(USER_CONFIG, true);
  unlock("OvQClientConfigData::handleConfigDataReceived() - 2");
  checkInit(SERVER_CONFIG);
  checkInit(USER_CONFIG);
  lock("OvQClientConfigData::handleConfigDataReceived() - 3");

  // Only downloads started by an update notice get a completion entry. The first download finds
  // the count at zero and adds none.
  if (myUpdateCount > 0)
  {
    myUpdateCount--;
    unlock("OvQClientConfigData::handleConfigDataReceived() - 3");
    addDownloadInfo(QStringLiteral("Configuration download complete"),
                    QStringLiteral("Central server configuration download complete"),
                    OvQDownloadStatusData::COMPLETE);
    lock("OvQClientConfigData::handleConfigDataReceived() - 3");
  }

  // Must be cleared before the call below, or handleConfigUpdatePacket() would merely note the
  // update again and not post the event.
  myIsRequestPending = false;
  if (myIsUpdatePending)
  {
    handleConfigUpdatePacket(nullptr);
    // The lock is held from the test to here, so no packet can slip in between. Three packets
    // during one download therefore lead to a single further download.
    myIsUpdatePending = false;
  }
  unlock("OvQClientConfigData::handleConfigDataReceived() - 4");
}

// The packet is just a notice that the server's configuration changed, so null is accepted. The
// event moves the actual request to this object's thread.
void OvQClientConfigData::handleConfigUpdatePacket(OvNetPacket *packet)
{
  Q_UNUSED(packet);
  qDebug("%sOvQClientConfigData::handleConfigUpdatePacket()", OvQ::getRobotLogPrefix(myRobotId));
  lock("OvQClientConfigData::handleConfigUpdatePacket()");
  bool isPosting = false;
  if (myIsRequestPending)
  {
    // A download is under way; handleConfigDataReceived() picks this up when it ends.
    myIsUpdatePending = true;
  }
  else
  {
    myIsRequestPending = true;
    isPosting = true;
  }
  unlock("OvQClientConfigData::handleConfigUpdatePacket()");
  if (isPosting)
    QCoreApplication::postEvent(this, new QEvent(OvQEventTypes::type(CONFIG_UPDATED_EVENT)));
}

// Posts one event for each packet, without merging. A request the handler refuses is dealt with in
// customEvent().
void OvQClientConfigData::handleDefaultConfigUpdatePacket(OvNetPacket *packet)
{
  Q_UNUSED(packet);
  qDebug("%sOvQClientConfigData::handleDefaultConfigUpdatePacket()", OvQ::getRobotLogPrefix(myRobotId));
  QCoreApplication::postEvent(this, new QEvent(OvQEventTypes::type(DEFAULT_CONFIG_UPDATED_EVENT)));
}

// Handles two kinds of events on this object's thread: those that carry a signal to emit, and
// numbered ones that ask for a new download. Anything else goes to the base class.
void OvQClientConfigData::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;

  if (OvQEmitSignalEvent *emitEvent = OvQEmitSignalEvent::cast(event))
  {
    QVariant *param = emitEvent->getSignalParam();
    QVariant *param2 = emitEvent->getSignalParam2();
    switch (emitEvent->getSignalId())
    {
    case EMIT_SAVE_SUCCESS:
      lock("OvQClientConfigData::customEvent() - save success");
      // Lowered before the signal, so that a listener asking isSaveInProgress() no longer finds
      // this save counted.
      mySaveCount--;
      unlock("OvQClientConfigData::customEvent() - save success");
      emit saveSuccess();
      return;
    case EMIT_SAVE_FAILURE:
    {
      lock("OvQClientConfigData::customEvent() - save failure");
      mySaveCount--;
      unlock("OvQClientConfigData::customEvent() - save failure");
      QString paramName;
      QString extraInfo;
      if (OVQ_ASSERT(param != NULL))
        splitSaveFailure(param->toString(), &paramName, &extraInfo);
      emit saveFailure(paramName, extraInfo);
      return;
    }
    case EMIT_RESET_TO_DEFAULT_COMPLETE:
      // Without values the reset succeeded; a refused one carries false
      // and the reason.
      if (param == nullptr)
        emit resetToDefaultComplete(true, QString());
      else
        emit resetToDefaultComplete(param->toBool(), param2 != nullptr ? param2->toString() : QString());
      return;
    case EMIT_SAVE_TO_FILE_COMPLETE:
      emit saveToFileComplete(param != nullptr && param->toBool(),
                              param2 != nullptr ? param2->toString() : QString());
      return;
    case EMIT_LOAD_FROM_FILE_COMPLETE:
      emit loadFromFileComplete(param != nullptr && param->toBool(),
                                param2 != nullptr ? param2->toString() : QString());
      return;
    case EMIT_CONFIG_CHANGED:
    {
      bool isInt = false;
      // A missing value gives -1 with isInt false, so it is rejected together with types out of
      // range.
      const int type = param != nullptr ? param->toInt(&isInt) : -1;
      if (!isInt || (type < 0) || (type >= CONFIG_TYPE_COUNT))
      {
        ovqAssertFailed("(type >= 0) && (type < CONFIG_TYPE_COUNT)", __FILE__, __LINE__);
        return;
      }
      emit configChanged(type);
      // Cleared after the signal, so listeners still see the copy as modified; the next change can
      // then post a new event.
      setConfigModified(type, false, false);
      return;
    }
    default:
      OvQConfigData::customEvent(event);
      return;
    }
  }

  const int number = OvQEventTypes::systemNumber(event->type());
  if (number == CONFIG_UPDATED_EVENT)
  {
    addDownloadInfo(tr("Configuration updated"), tr("Central server configuration updated"),
                    OvQDownloadStatusData::UPDATE_NEEDS_ACK);
    lock("OvQClientConfigData::customEvent() - config updated");
    // Raised before the request, so that handleConfigDataReceived() finds it and adds the
    // completion notice.
    myUpdateCount++;
    unlock("OvQClientConfigData::customEvent() - config updated");
    if (myClientHandler != nullptr)
      myClientHandler->requestConfigFromServer();
    return;
  }
  if (number == DEFAULT_CONFIG_UPDATED_EVENT)
  {
    if (myClientHandler == nullptr)
      return;
    lock("OvQClientConfigData::customEvent() - defaults updated");
    // Counted before the request, so that an answer that comes at once
    // finds its notice.
    myDefaultUpdateCount++;
    unlock("OvQClientConfigData::customEvent() - defaults updated");
    if (requestDefaultCopy())
    {
      addDownloadInfo(tr("Default configuration updated"), tr("Central server default configuration updated"),
                      OvQDownloadStatusData::UPDATE_NEEDS_ACK);
    }
    else
    {
      lock("OvQClientConfigData::customEvent() - defaults updated");
      // No answer will follow a refused request, so its count is taken back; otherwise a later
      // download would add a completion notice without an update notice.
      myDefaultUpdateCount--;
      unlock("OvQClientConfigData::customEvent() - defaults updated");
      qDebug("%sOvQClientConfigData::customEvent() cannot request default config from server, may already be in "
             "progress",
             OvQ::getRobotLogPrefix(myRobotId));
    }
    return;
  }
  OvQConfigData::customEvent(event);
}

// Records the notice for this robot and its sub-robots, while addRobotDownloadInfo() addresses a
// single robot.
void OvQClientConfigData::addDownloadInfo(const QString &text, const QString &centralServerText, int addType)
{
  OvQRobotDownloadInfo::addToRobotAndSubRobots(myRobotId, text, centralServerText, addType);
}

void OvQClientConfigData::addRobotDownloadInfo(int robotId, const QString &text, int addType)
{
  OvQRobotDownloadInfo::addToRobot(robotId, text, addType);
}

// Marks one copy as accounted for and reports readiness once the server, user and default slots
// are all marked. Without support for defaults, the default slot is marked first and the call for
// SERVER_CONFIG completes the set.
void OvQClientConfigData::checkInit(int type)
{
  if ((type < 0) || (type >= CONFIG_TYPE_COUNT))
    return;
  if (!isInitialized())
  {
    lock("OvQClientConfigData::checkInit()");
    myIsInit[type] = true;
    // Evaluated under the lock but acted on after it is released, so setInitialized() does not run
    // under a lock taken here.
    const bool isAllArrived = myIsInit[SERVER_CONFIG] && myIsInit[USER_CONFIG] && myIsInit[DEFAULT_CONFIG];
    unlock("OvQClientConfigData::checkInit()");
    if (!isAllArrived)
      return;
  }
  setInitialized(true);
}

// Looks up the "Map" parameter in the "Files" section. Null means that the type, section or
// parameter is missing or that the parameter is not a string. The pointer leads into the live
// copy, so a caller should hold the lock while using it.
OvConfigArg *OvQClientConfigData::findMapParam(int type, bool isAlreadyLocked)
{
  if ((type < 0) || (type >= CONFIG_TYPE_COUNT))
    return nullptr;
  if (!isAlreadyLocked)
    lock("OvQClientConfigData::findMapParam()");
  OvConfigArg *mapParam = nullptr;
  OvConfig *orvoConfig = myConfigs[type];
  if (OVQ_ASSERT(orvoConfig != NULL))
  {
    OvConfigSection *section = orvoConfig->findSection("Files");
    OvConfigArg *param = section != nullptr ? section->findParam("Map") : nullptr;
    if (param != nullptr)
    {
      if (param->getType() == OvConfigArg::STRING)
        mapParam = param;
      else
        ovqAssertFailed("mapParam->getType() == OvConfigArg::STRING", __FILE__, __LINE__);
    }
  }
  if (!isAlreadyLocked)
    unlock("OvQClientConfigData::findMapParam()");
  return mapParam;
}

// Only a section flagged CENTRAL_SECTION with neither of the two separate flags is locked against
// editing. A section with no flags is editable, and so is one with both CENTRAL_SECTION and
// SEPARATE_SECTION.
bool OvQClientConfigData::isSectionEditable(OvConfigSection *section)
{
  if (!OVQ_ASSERT(section != NULL))
    return false;
  return section->hasFlag("SEPARATE_SECTION") || !section->hasFlag("CENTRAL_SECTION") ||
         section->hasFlag("FORCED_SEPARATE_SECTION");
}

bool OvQClientConfigData::isSectionEditable(const QString &sectionName)
{
  lock("OvQClientConfigData::isSectionEditable(name)");
  bool isEditable = false;
  // The server copy stands in until the user copy exists.
  OvConfig *configData = myConfigs[USER_CONFIG] != nullptr ? myConfigs[USER_CONFIG] : myConfigs[SERVER_CONFIG];
  if (OVQ_ASSERT(configData != NULL))
  {
    OvConfigSection *section = configData->findSection(sectionNameText(sectionName).c_str());
    if (OVQ_ASSERT(section != NULL))
      isEditable = isSectionEditable(section);
  }
  unlock("OvQClientConfigData::isSectionEditable(name)");
  return isEditable;
}

// Tells whether at least one section can be edited; the search stops at the first one found. Null
// entries are skipped, and a missing configuration gives false.
bool OvQClientConfigData::isSectionEditable()
{
  lock("OvQClientConfigData::isSectionEditable()");
  bool isEditable = false;
  OvConfig *configData = myConfigs[USER_CONFIG] != nullptr ? myConfigs[USER_CONFIG] : myConfigs[SERVER_CONFIG];
  if (OVQ_ASSERT(configData != NULL))
  {
    std::list<OvConfigSection *> *sectionList = configData->getSections();
    if (OVQ_ASSERT(sectionList != NULL))
    {
      for (OvConfigSection *section : *sectionList)
      {
        if ((section != nullptr) && isSectionEditable(section))
        {
          isEditable = true;
          break;
        }
      }
    }
  }
  unlock("OvQClientConfigData::isSectionEditable()");
  return isEditable;
}
