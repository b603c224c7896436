#include "OvQConfigFileReaderThread.h"

#include "OvArgumentBuilder.h"
#include "OvConfig.h"
#include "OvFileParser.h"
#include "OvFunctor.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQConfigData.h"
#include "OvUtil.h"

#include <QCoreApplication>
#include <QStringList>
#include <QtGlobal>

namespace
{
/// The names of the sections a configuration file holds, as its section
/// lines give them (read as OvConfig reads them: the words after the
/// keyword joined by single blanks).
class SectionLines
{
public:
  SectionLines() : myHandler(this, &SectionLines::add), myOtherLines(this, &SectionLines::skip) {}

  std::list<std::string> read(const char *baseDirectory, const std::string &fileName)
  {
    OvFileParser parser(baseDirectory);
    parser.setQuiet(true);
    parser.addHandler("section", &myHandler);
    parser.addHandler(nullptr, &myOtherLines);
    parser.parseFile(fileName.c_str(), true, true);
    return myNames;
  }

private:
  bool add(OvArgumentBuilder *arg)
  {
    myNames.push_back(arg != nullptr ? arg->getFullString() : "");
    return true;
  }
  bool skip(OvArgumentBuilder *) { return true; }

  OvRetFunctor1C<bool, SectionLines, OvArgumentBuilder *> myHandler;
  OvRetFunctor1C<bool, SectionLines, OvArgumentBuilder *> myOtherLines;
  std::list<std::string> myNames;
};

bool containsName(const std::list<std::string> &names, const std::string &name)
{
  for (const std::string &candidate : names)
    if (OvUtil::strcasecmp(candidate, name) == 0)
      return true;
  return false;
}
}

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
  std::list<std::string> notEditable;
  bool isRestricted = !mySectionNames.empty();
  if (isRestricted)
  {
    for (const std::string &name : mySectionNames)
    {
      if (!myConfigData->isSectionEditable(OvQConfigData::sectionNameString(name)))
      {
        qDebug("%sOvQConfigFileReaderThread::doFileAction() cannot load section %s because it is not editable",
               logPrefix, name.c_str());
        notEditable.push_back(name);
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
      if (myConfigData->isSectionEditable(OvQConfigData::sectionNameString(name)))
      {
        editable.push_back(name);
        continue;
      }
      qDebug("%sOvQConfigFileReaderThread::doFileAction() cannot load section %s because it is not editable",
             logPrefix, name.c_str());
      notEditable.push_back(name);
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

  // What the file holds of the sections left out was not loaded: the load
  // did not do all it was asked to, and says which sections it skipped.
  QStringList skipped;
  if (!notEditable.empty())
  {
    const std::list<std::string> inFile = SectionLines().read(userConfig->getBaseDirectory(), myFileName);
    for (const std::string &name : notEditable)
      if (containsName(inFile, name))
        skipped << OvQConfigData::sectionNameString(name);
  }
  if (skipped.isEmpty())
    return true;
  myResultText = QCoreApplication::translate("OvQConfigFileReaderThread",
                                             "Sections not loaded because they are not editable: %1")
                     .arg(skipped.join(QStringLiteral(", ")));
  return false;
}
