/*
 * Builds the on-disk path of a map file and cuts a received name down to its last component. The
 * path is joined first; when case matching is asked for, it is split again and the directory is
 * resolved before the file, because the file is looked up inside the directory found. An
 * unresolved directory gives the empty text, while an unmatched file name is kept as written.
 */
#include "OvMapFilePath.h"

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
  // A bare file name has no directory part, so it is looked up in the current directory.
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
  // A missing match is no error here, so the result can name a file that does not exist.
  if (OvUtil::matchCase(resolvedDirectory, file, resolvedFile,
                        sizeof(resolvedFile)))
    result += resolvedFile;
  else
    result += file;

  OvLog::log(OvLog::Verbose, "OvMap: %s is %s", fileName, result.c_str());
  return result;
}

// Cuts after the last separator, then strips dots, in that order because the cut can expose new
// leading dots. For example, ../maps\..town.map becomes town.map, and a/.. becomes the empty text.
std::string OvMapFilePath::toLocalBaseName(const char *fileName)
{
  if (fileName == nullptr)
    return std::string();

  // Peers may write either separator.
  const char *base = fileName;
  for (const char *p = fileName; *p != '\0'; p++)
    if (isSeparator(*p))
      base = p + 1;
  while (*base == '.')
    base++;

  std::string result = base;
  if (result != fileName)
    OvLog::log(OvLog::Normal,
               "OvMapFilePath::toLocalBaseName: file name '%s' reduced to '%s'",
               fileName, result.c_str());
  return result;
}
