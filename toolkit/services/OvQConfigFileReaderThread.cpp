#include "OvQConfigFileReaderThread.h"

#include "OvConfig.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQConfigData.h"

#include <QtGlobal>

OvQConfigFileReaderThread::OvQConfigFileReaderThread(OvQConfigData *configData)
    : OvQConfigFileHelperThread(configData, "OvQConfigFileReaderThread", LOAD_FROM_FILE_COMPLETE_ID)
{
}

OvQConfigFileReaderThread::~OvQConfigFileReaderThread()
{
  quitAndWait();
}

bool OvQConfigFileReaderThread::doFileAction()
{
  OvConfig *userConfig = myConfigData->getConfig(OvQConfigData::USER_CONFIG);
  if (!OVQ_ASSERT(userConfig != NULL))
    return false;
  const char *logPrefix = OvQ::getRobotLogPrefix(myConfigData->robotId());

  // Sections the user may not edit here are never read from a file, whether
  // the request names sections or asks for the whole file.
  std::list<std::string> sectionsToRead;
  bool isRestricted = !mySectionNames.empty();
  if (isRestricted)
  {
    for (const std::string &name : mySectionNames)
    {
      if (!myConfigData->isSectionEditable(QString::fromLatin1(name.c_str())))
      {
        qDebug("%sOvQConfigFileReaderThread::doFileAction() cannot load section %s because it is not editable",
               logPrefix, name.c_str());
        continue;
      }
      sectionsToRead.push_back(name);
    }
  }
  else
  {
    // A whole file reads every section it holds unless the configuration has
    // sections that are not editable; then it reads the editable ones only.
    std::list<std::string> editable;
    for (OvConfigSection *section : *userConfig->getSections())
    {
      if (section == nullptr)
        continue;
      std::string name = section->getName();
      if (myConfigData->isSectionEditable(QString::fromLatin1(name.c_str())))
      {
        editable.push_back(name);
        continue;
      }
      qDebug("%sOvQConfigFileReaderThread::doFileAction() cannot load section %s because it is not editable",
             logPrefix, name.c_str());
      isRestricted = true;
    }
    if (isRestricted)
      sectionsToRead.swap(editable);
  }

  // Reading goes on after a bad line, so a failed read may have changed part
  // of the copy: keep the copy as it was and put it back whole on failure.
  OvConfig before(*userConfig);
  OvArgumentParser *argumentParser = userConfig->getArgumentParser();

  bool isSuccess = userConfig->parseFile(myFileName.c_str(), true, false, myErrorBuffer.get(), myErrorBufferLen,
                                         isRestricted ? &sectionsToRead : nullptr);
  if (!isSuccess)
  {
    *userConfig = before;
    userConfig->useArgumentParser(argumentParser);
    return false;
  }
  myConfigData->setConfigModified(OvQConfigData::USER_CONFIG, true, true);
  return true;
}
