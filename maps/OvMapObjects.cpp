#include "OvMapObjects.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "OvArgumentBuilder.h"
#include "OvFileParser.h"
#include "OvLog.h"
#include "OvMapChangeDetails.h"
#include "OvMapFileFormat.h"
#include "OvMapFileLineSet.h"
#include "OvMapFileLineSetWriter.h"
#include "OvMapObject.h"
#include "OvUtil.h"

namespace {

// Object lines carry at least type, x, y, heading, description, icon and
// name.
const unsigned int MIN_OBJECT_ARGS = 7;
// From x and y and to x and y follow the name of an object with an extent.
const unsigned int EXTENT_OBJECT_ARGS = 11;

std::string unquoted(const char *text)
{
  std::vector<char> buffer(strlen(text) + 1);
  if (!OvUtil::stripQuotes(buffer.data(), text, buffer.size()))
    return text;
  return buffer.data();
}

bool objectLess(const OvMapObject *a, const OvMapObject *b)
{
  if (a == nullptr || b == nullptr)
    return a == nullptr && b != nullptr;
  return *a < *b;
}

// An object line must come back whole from the map reader: the writer and the
// reader each hold a line in a 10000-character buffer, and the reader keeps at
// most 511 words of a line.
const size_t MAX_OBJECT_TEXT_LENGTH = 9900;
const size_t MAX_OBJECT_WORDS = 500;
// The limits of the texts of an object rewritten to fit a line; with the
// numbers of the line they stay within the two limits above.
const size_t MAX_BARE_WORD_LENGTH = 1000;
const size_t MAX_DESCRIPTION_LENGTH = 4000;
const size_t MAX_DESCRIPTION_WORDS = 300;
const size_t MAX_NAME_LENGTH = 1000;
const size_t MAX_NAME_WORDS = 100;
// The icon name the toolkit gives every object it stores.
const char *const DEFAULT_ICON_NAME = "ICON";

// White space as the line reader splits on it.
bool isBlank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

size_t countWords(const char *text)
{
  size_t words = 0;
  bool inWord = false;
  for (const char *p = text; *p != '\0'; ++p)
  {
    if (isBlank(*p))
      inWord = false;
    else if (!inWord)
    {
      inWord = true;
      ++words;
    }
  }
  return words;
}

/// Whether the object's line, read the way the map reader reads it, gives
/// back the object's texts and its extent unchanged.
bool readsBack(const OvMapObject &object)
{
  const char *text = object.toString();
  // A line end inside a text would end the line; the reader drops every
  // carriage return.
  if (strlen(text) > MAX_OBJECT_TEXT_LENGTH || strpbrk(text, "\r\n") != nullptr ||
      countWords(text) > MAX_OBJECT_WORDS)
    return false;
  OvArgumentBuilder arg(512, '\0');
  arg.addPlain(text);
  arg.compressQuoted(false);
  // Too few words would only have the parser log a refusal.
  if (arg.getArgc() < MIN_OBJECT_ARGS)
    return false;
  std::unique_ptr<OvMapObject> back(OvMapObject::createMapObject(&arg));
  return back != nullptr && back->hasFromTo() == object.hasFromTo() &&
         strcmp(back->getType(), object.getType()) == 0 &&
         strcmp(back->getDescription(), object.getDescription()) == 0 &&
         strcmp(back->getIconName(), object.getIconName()) == 0 &&
         strcmp(back->getName(), object.getName()) == 0;
}

/// A word written bare (type, icon name): white space becomes '_', a double
/// quote a single one, and a backslash at its end, which the reader would
/// take for an escaped blank with the blank that follows, is dropped.
std::string bareWord(const char *text)
{
  std::string word;
  for (const char *p = text; *p != '\0' && word.size() < MAX_BARE_WORD_LENGTH; ++p)
    word += isBlank(*p) ? '_' : (*p == '"' ? '\'' : *p);
  while (!word.empty() && word.back() == '\\')
    word.pop_back();
  return word;
}

/// A text written between double quotes (description, name): a double quote
/// becomes a single one, the words are joined by single blanks as the reader
/// joins them, a backslash that would stand before a blank is dropped, and
/// the text is cut after maxWords words or maxLength characters.
std::string quotedText(const char *text, size_t maxLength, size_t maxWords)
{
  std::string result;
  size_t words = 0;
  const char *p = text;
  while (*p != '\0' && words < maxWords)
  {
    while (*p != '\0' && isBlank(*p))
      ++p;
    std::string word;
    for (; *p != '\0' && !isBlank(*p); ++p)
      word += (*p == '"') ? '\'' : *p;
    const size_t separator = result.empty() ? 0 : 1;
    if (result.size() + separator >= maxLength)
      break;
    if (word.size() > maxLength - result.size() - separator)
      word.resize(maxLength - result.size() - separator);
    while (!word.empty() && word.back() == '\\')
      word.pop_back();
    if (word.empty())
      continue;
    if (separator != 0)
      result += ' ';
    result += word;
    ++words;
  }
  return result;
}

/// What the list keeps of object: a copy of it when its line reads back as
/// the same object; otherwise a copy whose texts are cut down to what a line
/// can carry (logged), or null when even that cannot be written (logged,
/// naming operation).
OvMapObject *writableCopy(const OvMapObject &object, const char *operation)
{
  if (readsBack(object))
    return new OvMapObject(object);

  const std::string type = bareWord(object.getType());
  std::string iconName = bareWord(object.getIconName());
  if (iconName.empty())
    iconName = DEFAULT_ICON_NAME;
  const std::string description =
      quotedText(object.getDescription(), MAX_DESCRIPTION_LENGTH, MAX_DESCRIPTION_WORDS);
  const std::string name = quotedText(object.getName(), MAX_NAME_LENGTH, MAX_NAME_WORDS);
  std::unique_ptr<OvMapObject> copy(new OvMapObject(
      type.c_str(), object.getPose(), description.c_str(), iconName.c_str(), name.c_str(),
      object.hasFromTo(), object.getFromPose(), object.getToPose()));
  if (type.empty() || !readsBack(*copy))
  {
    OvLog::log(OvLog::Normal,
               "OvMapObjects::%s() refusing an object that no map file line "
               "can carry: '%s'",
               operation, copy->toString());
    return nullptr;
  }
  OvLog::log(OvLog::Normal,
             "OvMapObjects::%s() replaced what a map file line cannot carry "
             "in a %s object, now '%s'",
             operation, copy->getType(), copy->toString());
  return copy.release();
}

} // namespace

// The object line rules live with the object list that reads the lines.
OvMapObject *OvMapObject::createMapObject(OvArgumentBuilder *arg)
{
  if (arg == nullptr)
    return nullptr;

  if (arg->getArgc() < MIN_OBJECT_ARGS)
  {
    OvLog::log(OvLog::Terse, "OvMapObject: 'Vivaz:' insufficient arguments '%s'",
               arg->getFullString());
    return nullptr;
  }

  arg->compressQuoted(false);
  // Joining a quoted description can leave fewer words than the split
  // showed ("a b c d" counts four before and one after): count again, or
  // the icon and name would be read past the last argument.
  if (arg->getArgc() < MIN_OBJECT_ARGS)
  {
    OvLog::log(OvLog::Terse, "OvMapObject: 'Vivaz:' insufficient arguments '%s'",
               arg->getFullString());
    return nullptr;
  }

  bool ok = true;
  const bool hasFromTo = (arg->getArgc() >= EXTENT_OBJECT_ARGS);
  OvPose fromPose;
  OvPose toPose;
  if (hasFromTo)
  {
    bool okFromX = false;
    bool okFromY = false;
    bool okToX = false;
    bool okToY = false;
    fromPose.setPose(arg->getArgDouble(7, &okFromX),
                     arg->getArgDouble(8, &okFromY));
    toPose.setPose(arg->getArgDouble(9, &okToX), arg->getArgDouble(10, &okToY));
    ok = okFromX && okFromY && okToX && okToY;
  }

  bool okX = false;
  bool okY = false;
  bool okTh = false;
  const OvPose pose(arg->getArgDouble(1, &okX), arg->getArgDouble(2, &okY),
                    arg->getArgDouble(3, &okTh));
  if (!ok || !okX || !okY || !okTh)
    return nullptr;

  const std::string description = unquoted(arg->getArg(4));
  const std::string name = unquoted(arg->getArg(6));

  OvMapObject *object =
      new OvMapObject(arg->getArg(0), pose, description.c_str(),
                      arg->getArg(5), name.c_str(), hasFromTo, fromPose, toPose);

  const unsigned int overrideIndex =
      hasFromTo ? EXTENT_OBJECT_ARGS : MIN_OBJECT_ARGS;
  if (arg->getArgc() > overrideIndex)
    object->setDescription(unquoted(arg->getArg(overrideIndex)).c_str());
  return object;
}

OvMapObjects::OvMapObjects(const char *keyword)
    : myTimeChanged(),
      myIsSortedObjects(false),
      myKeyword(keyword != nullptr ? keyword : OvMapFileFormat::OBJECT_KEYWORD),
      myMapObjects(),
      myMapObjectCB(this, &OvMapObjects::handleMapObject)
{
}

OvMapObjects::OvMapObjects(const OvMapObjects &other)
    : OvMapObjectsInterface(),
      myTimeChanged(other.myTimeChanged),
      myIsSortedObjects(other.myIsSortedObjects),
      myKeyword(other.myKeyword),
      myMapObjects(),
      myMapObjectCB(this, &OvMapObjects::handleMapObject)
{
  copyObjects(other);
}

OvMapObjects &OvMapObjects::operator=(const OvMapObjects &other)
{
  if (this != &other)
  {
    deleteObjects();
    myTimeChanged = other.myTimeChanged;
    myIsSortedObjects = other.myIsSortedObjects;
    myKeyword = other.myKeyword;
    copyObjects(other);
  }
  return *this;
}

OvMapObjects::~OvMapObjects()
{
  deleteObjects();
}

void OvMapObjects::copyObjects(const OvMapObjects &other)
{
  for (const OvMapObject *object : other.myMapObjects)
    if (object != nullptr)
      myMapObjects.push_back(new OvMapObject(*object));
}

void OvMapObjects::deleteObjects()
{
  for (OvMapObject *object : myMapObjects)
    delete object;
  myMapObjects.clear();
}

void OvMapObjects::sortObjects(std::list<OvMapObject *> *list)
{
  // Through a vector: the pose ordering treats poses within a tolerance as
  // equal, and a stable sort keeps such objects in the order they came.
  std::vector<OvMapObject *> sorted(list->begin(), list->end());
  std::stable_sort(sorted.begin(), sorted.end(), objectLess);
  list->assign(sorted.begin(), sorted.end());
}

bool OvMapObjects::isTypeMatch(const OvMapObject *object, const char *type,
                               bool isIncludeWithHeading)
{
  if (type == nullptr)
    return true;
  const char *objectType =
      isIncludeWithHeading ? object->getBaseType() : object->getType();
  return OvUtil::strcasecmp(objectType, type) == 0;
}

std::list<OvMapObject *> *OvMapObjects::getMapObjects()
{
  if (!myIsSortedObjects)
  {
    sortObjects(&myMapObjects);
    myIsSortedObjects = true;
  }
  return &myMapObjects;
}

OvMapObject *OvMapObjects::findFirstMapObject(const char *name,
                                              const char *type,
                                              bool isIncludeWithHeading)
{
  for (OvMapObject *object : *getMapObjects())
  {
    if (object == nullptr)
      return nullptr;
    if (!isTypeMatch(object, type, isIncludeWithHeading))
      continue;
    if (name != nullptr && OvUtil::strcasecmp(object->getName(), name) != 0)
      continue;
    return object;
  }
  return nullptr;
}

OvMapObject *OvMapObjects::findMapObject(const char *name, const char *type,
                                         bool isIncludeWithHeading)
{
  return findFirstMapObject(name, type, isIncludeWithHeading);
}

std::list<OvMapObject *>
OvMapObjects::findMapObjectsOfType(const char *type, bool isIncludeWithHeading)
{
  std::list<OvMapObject *> found;
  for (OvMapObject *object : myMapObjects)
    if (object != nullptr && isTypeMatch(object, type, isIncludeWithHeading))
      found.push_back(object);
  return found;
}

void OvMapObjects::writeToLineSet(OvMapFileLineSet *lineSet)
{
  OvMapFileLineSetWriter writer(lineSet);
  writeObjectListToFunctor(&writer, "\n");
}

void OvMapObjects::setMapObjects(const std::list<OvMapObject *> *mapObjects,
                                 bool isSortedObjects,
                                 OvMapChangeDetails *changeDetails)
{
  myTimeChanged.setToNow();
  if (!myIsSortedObjects)
  {
    sortObjects(&myMapObjects);
    myIsSortedObjects = true;
  }

  // A copy of the pointers when the given list needs sorting, and always for
  // the own list, which is emptied below while being walked.
  std::list<OvMapObject *> sortedCopy;
  const std::list<OvMapObject *> *newObjects = mapObjects;
  if (mapObjects != nullptr && (!isSortedObjects || mapObjects == &myMapObjects))
  {
    sortedCopy = *mapObjects;
    sortObjects(&sortedCopy);
    newObjects = &sortedCopy;
  }

  OvMapFileLineSet origLines;
  if (changeDetails != nullptr)
    writeToLineSet(&origLines);

  std::list<OvMapObject *> oldObjects;
  oldObjects.swap(myMapObjects);
  if (mapObjects == &myMapObjects)
  {
    // The list's own objects, given back to it: they stay, sorted, and every
    // pointer the caller took from getMapObjects() stays valid. Copying them
    // would orphan the originals, which no caller owns.
    for (OvMapObject *object : *newObjects)
      if (object != nullptr)
        myMapObjects.push_back(object);
    oldObjects.clear();
  }
  else if (newObjects != nullptr)
  {
    for (OvMapObject *object : *newObjects)
    {
      if (object == nullptr)
        continue;
      OvMapObject *kept = writableCopy(*object, "setMapObjects");
      if (kept != nullptr)
        myMapObjects.push_back(kept);
      oldObjects.remove(object);
    }
  }

  if (changeDetails != nullptr)
  {
    OvMapFileLineSet newLines;
    writeToLineSet(&newLines);
    if (!OvMapFileLineSet::computeDifference(
            &origLines, &newLines,
            changeDetails->getChangedObjectLines(
                OvMapChangeDetails::DELETED_LINES),
            changeDetails->getChangedObjectLines(
                OvMapChangeDetails::ADDED_LINES),
            false))
      OvLog::log(OvLog::Normal,
                 "OvMapObjects::setMapObjects() error calculating changes");
  }

  // What is left was not handed back in the new list: this list still owns
  // it. An old object the caller also passed in stays with the caller.
  for (OvMapObject *object : oldObjects)
    delete object;
}

void OvMapObjects::writeObjectListToFunctor(OvFunctor1<const char *> *functor,
                                            const char *endOfLineChars)
{
  if (functor == nullptr)
    return;
  const char *eol = (endOfLineChars != nullptr) ? endOfLineChars : "";
  for (const OvMapObject *object : myMapObjects)
    if (object != nullptr)
      OvUtil::functorPrintf(functor, "%s %s%s", myKeyword.c_str(),
                            object->toString(), eol);
}

void OvMapObjects::clear()
{
  myTimeChanged.setToNow();
  deleteObjects();
}

bool OvMapObjects::handleMapObject(OvArgumentBuilder *arg)
{
  std::unique_ptr<OvMapObject> object(OvMapObject::createMapObject(arg));
  if (object == nullptr)
    return false;
  // Kept as its own line reads back, so that the map read from its own file
  // is the same map.
  OvMapObject *kept = writableCopy(*object, "handleMapObject");
  if (kept == nullptr)
    return false;
  myMapObjects.push_back(kept);
  return true;
}

bool OvMapObjects::addToFileParser(OvFileParser *fileParser)
{
  if (fileParser == nullptr)
    return false;
  if (!fileParser->addHandler(myKeyword.c_str(), &myMapObjectCB))
  {
    OvLog::log(OvLog::Terse,
               "OvMapObjects::addToFileParser: could not add handlers");
    return false;
  }
  return true;
}

bool OvMapObjects::remFromFileParser(OvFileParser *fileParser)
{
  if (fileParser == nullptr)
    return false;
  fileParser->remHandler(&myMapObjectCB);
  return true;
}

OvTime OvMapObjects::getTimeChanged() const
{
  return myTimeChanged;
}

void OvMapObjects::logFileLineSet(const char *title,
                                  OvMapFileLineSet *fileLineSet)
{
  if (title != nullptr)
    OvLog::log(OvLog::Normal, "%s", title);
  if (fileLineSet == nullptr)
  {
    OvLog::log(OvLog::Normal, "NULL");
    return;
  }
  fileLineSet->log(nullptr);
}
