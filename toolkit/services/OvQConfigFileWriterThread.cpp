/*
 * Saves the user copy of the configuration: doFileAction() checks the requested section names,
 * then hands them to OvConfig::writeFile() and returns its result.
 */
#include "OvQConfigFileWriterThread.h"

#include "OvConfig.h"
#include "OvQAssert.h"
#include "OvQConfigData.h"

OvQConfigFileWriterThread::OvQConfigFileWriterThread(OvQConfigData *configData)
    : OvQConfigFileHelperThread(configData, "OvQConfigFileWriterThread", SAVE_TO_FILE_COMPLETE_ID)
{
}

OvQConfigFileWriterThread::~OvQConfigFileWriterThread()
{
  // Called here because the base destructor runs when this class's doFileAction() is already gone.
  quitAndWait();
}

bool OvQConfigFileWriterThread::doFileAction()
{
  OvConfig *userConfig = myConfigData->getConfig(OvQConfigData::USER_CONFIG);
  if (!OVQ_ASSERT(userConfig != NULL))
    return false;

  std::list<std::string> sectionsToWrite;
  for (const std::string &name : mySectionNames)
  {
    QString curString = OvQConfigData::sectionNameString(name);
    if (!OVQ_ASSERT(!curString.isNull()))
      continue;
    sectionsToWrite.push_back(name);
  }

  // The writer leaves no error text of its own; OvConfig logs a file it
  // cannot open.
  myErrorBuffer[0] = '\0';
  // The test looks at the request, not the checked list: names that were all dropped give an empty
  // list, not null.
  return userConfig->writeFile(myFileName.c_str(), false, nullptr, false,
                               mySectionNames.empty() ? nullptr : &sectionsToWrite);
}
