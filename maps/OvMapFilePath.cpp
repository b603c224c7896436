#include "OvMapFilePath.h"

#include <cctype>
#include <cstring>

#include "OvLog.h"
#include "OvUtil.h"

namespace
{
const size_t PATH_BUFFER_SIZE = 2048;

bool isSeparator(char c) { return c == '/' || c == '\\'; }
} // namespace

std::string OvMapFilePath::createRealFileName(const char *baseDirectory,
                                              const char *fileName,
                                              bool isMatchCase)
{
  if (fileName == nullptr)
    return std::string();

  // The base directory is copied before a separator is added, so the
  // caller's text is never touched.
  std::string realFileName;
  if (!isSeparator(fileName[0]) && baseDirectory != nullptr &&
      baseDirectory[0] != '\0')
  {
    realFileName = baseDirectory;
    OvUtil::appendSlash(realFileName);
    realFileName += fileName;
  }
  else
  {
    realFileName = fileName;
  }

  if (!isMatchCase)
    return realFileName;

  char directory[PATH_BUFFER_SIZE];
  char file[PATH_BUFFER_SIZE];
  if (!OvUtil::getDirectory(realFileName.c_str(), directory, sizeof(directory)) ||
      !OvUtil::getFileName(realFileName.c_str(), file, sizeof(file)))
  {
    OvLog::log(OvLog::Normal, "OvMap: Problem with filename '%s'",
               realFileName.c_str());
    return std::string();
  }

  char resolvedDirectory[PATH_BUFFER_SIZE];
  if (directory[0] == '\0' || strcmp(directory, ".") == 0)
  {
    snprintf(resolvedDirectory, sizeof(resolvedDirectory), ".");
  }
  else if (directory[0] == '/')
  {
    snprintf(resolvedDirectory, sizeof(resolvedDirectory), "%s", directory);
  }
  else if (!OvUtil::matchCase(baseDirectory != nullptr ? baseDirectory : "",
                              directory, resolvedDirectory,
                              sizeof(resolvedDirectory)))
  {
    OvLog::log(OvLog::Normal, "OvMap: Bad directory for '%s'",
               realFileName.c_str());
    return std::string();
  }

  OvUtil::appendSlash(resolvedDirectory, sizeof(resolvedDirectory));
  char resolvedFile[PATH_BUFFER_SIZE];
  std::string result = resolvedDirectory;
  if (OvUtil::matchCase(resolvedDirectory, file, resolvedFile,
                        sizeof(resolvedFile)))
    result += resolvedFile;
  else
    result += file;

  OvLog::log(OvLog::Verbose, "OvMap: %s is %s", fileName, result.c_str());
  return result;
}

bool OvMapFilePath::isSafePeerFileName(const char *fileName)
{
  if (fileName == nullptr || fileName[0] == '\0')
  {
    OvLog::log(OvLog::Normal,
               "OvMapFilePath::isSafePeerFileName: refusing an empty file name");
    return false;
  }

  // Peers may write either separator, and a drive letter names a root just
  // as a leading separator does.
  bool isAbsolute = isSeparator(fileName[0]) ||
                    (isalpha(static_cast<unsigned char>(fileName[0])) &&
                     fileName[1] == ':');
  if (isAbsolute)
  {
    OvLog::log(OvLog::Normal,
               "OvMapFilePath::isSafePeerFileName: refusing absolute file name '%s'",
               fileName);
    return false;
  }

  const char *start = fileName;
  for (const char *p = fileName;; p++)
  {
    if (*p == '\0' || isSeparator(*p))
    {
      if (p - start == 2 && start[0] == '.' && start[1] == '.')
      {
        OvLog::log(OvLog::Normal,
                   "OvMapFilePath::isSafePeerFileName: refusing file name '%s' with a '..' component",
                   fileName);
        return false;
      }
      if (*p == '\0')
        break;
      start = p + 1;
    }
  }
  return true;
}
