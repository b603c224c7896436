/*
 * Keeps one configuration section's flags and parameters consistent through lookups, edits and
 * copies. Flags live in an argument builder that the section owns, both as separate words and as
 * one joined text. Edits work on the words and then rebuild the text, because copying a section
 * passes that text to a fresh builder to be split again. Parameters sit by value in a list, so
 * copying the section copies them too.
 */
#include "OvConfigSection.h"

#include "OvUtil.h"

#include <cstring>

namespace {

// Flags are the words of a builder split on white space and on this.
const char FLAG_SEPARATOR = '|';
const unsigned int FLAG_BUILDER_ARGS = 512;

} // namespace

OvConfigSection::OvConfigSection(const char *name, const char *comment)
    : myName(name != nullptr ? name : ""),
      myComment(comment != nullptr ? comment : ""),
      myFlags(new OvArgumentBuilder(FLAG_BUILDER_ARGS, FLAG_SEPARATOR))
{
}

OvConfigSection::~OvConfigSection()
{
  delete myFlags;
}

OvConfigSection::OvConfigSection(const OvConfigSection &section)
    : myName(section.myName),
      myComment(section.myComment),
      myFlags(new OvArgumentBuilder(FLAG_BUILDER_ARGS, FLAG_SEPARATOR)),
      myParams(section.myParams)
{
  myFlags->setQuiet(true);
  myFlags->addPlain(section.getFlags());
}

OvConfigSection &OvConfigSection::operator=(const OvConfigSection &section)
{
  if (this == &section)
    return *this;
  myName = section.myName;
  myComment = section.myComment;
  // The new builder is filled before the old one is deleted, so myFlags never points at freed
  // storage.
  OvArgumentBuilder *flags =
      new OvArgumentBuilder(FLAG_BUILDER_ARGS, FLAG_SEPARATOR);
  flags->setQuiet(true);
  flags->addPlain(section.getFlags());
  delete myFlags;
  myFlags = flags;
  myParams = section.myParams;
  return *this;
}

void OvConfigSection::setComment(const char *comment)
{
  myComment = (comment != nullptr) ? comment : "";
}

const char *OvConfigSection::getFlags() const
{
  return (myFlags != nullptr) ? myFlags->getFullString() : "";
}

// The result points into the section's own list. It survives adding or erasing other parameters,
// but not erasing this one.
OvConfigArg *OvConfigSection::findParam(const char *name)
{
  if (name == nullptr)
    return nullptr;
  // The last one wins: a later parameter of the same name shadows an earlier
  // one the way the later of two file lines does.
  OvConfigArg *found = nullptr;
  for (OvConfigArg &param : myParams)
  {
    if (param.getType() == OvConfigArg::STRING_HOLDER)
      continue;
    if (OvUtil::strcasecmp(param.getName(), name) == 0)
      found = &param;
  }
  return found;
}

bool OvConfigSection::hasFlag(const char *flag) const
{
  if (myFlags == nullptr || flag == nullptr)
    return false;
  for (unsigned int i = 0; i < myFlags->getArgc(); ++i)
    if (strcmp(myFlags->getArg(i), flag) == 0)
      return true;
  return false;
}

bool OvConfigSection::addFlags(const char *flags, bool isQuiet)
{
  if (myFlags == nullptr)
    return false;
  OvArgumentBuilder words(FLAG_BUILDER_ARGS, FLAG_SEPARATOR);
  words.setQuiet(isQuiet);
  words.addPlain(flags);
  myFlags->setQuiet(isQuiet);
  for (unsigned int i = 0; i < words.getArgc(); ++i)
  {
    // Checking against the live set also drops repeats within the input: for "A|B|A" on an empty
    // section, the second A is already present and is skipped.
    const char *flag = words.getArg(i);
    // A leading separator splits off an empty word, which is no flag.
    if (flag[0] == '\0' || hasFlag(flag))
      continue;
    myFlags->addPlain(flag);
  }
  // After a removal the builder's text no longer tracks its words by itself.
  rebuildFlagText();
  return true;
}

bool OvConfigSection::remFlag(const char *flag)
{
  if (myFlags == nullptr || flag == nullptr)
    return true;
  bool removed = false;
  for (unsigned int i = 0; i < myFlags->getArgc();)
  {
    if (strcmp(myFlags->getArg(i), flag) == 0)
    {
      // The index stays put after a removal, since the following word is expected to move into
      // this slot; advancing would skip the second of two adjacent matches.
      myFlags->removeArg(i, false);
      removed = true;
    }
    else
    {
      ++i;
    }
  }
  if (removed)
    rebuildFlagText();
  // True also when the flag was absent or null, so the result does not tell whether anything was
  // removed.
  return true;
}

void OvConfigSection::rebuildFlagText()
{
  std::string text;
  for (unsigned int i = 0; i < myFlags->getArgc(); ++i)
  {
    // Words A and B give "A|B", and no words give an empty text.
    if (i > 0)
      text += FLAG_SEPARATOR;
    text += myFlags->getArg(i);
  }
  myFlags->setFullString(text.c_str());
}

bool OvConfigSection::remStringHolder(const char *name)
{
  if (OvUtil::isStrEmpty(name))
    return false;
  bool removed = false;
  for (std::list<OvConfigArg>::iterator it = myParams.begin();
       it != myParams.end();)
  {
    if (it->getType() == OvConfigArg::STRING_HOLDER &&
        OvUtil::strcasecmp(it->getName(), name) == 0)
    {
      // Erasing invalidates the current iterator, so the loop continues from the one erase
      // returns.
      it = myParams.erase(it);
      removed = true;
    }
    else
    {
      ++it;
    }
  }
  return removed;
}
