/*
 * Fetches a robot server's configuration into myConfig, sends a configuration back, and requests
 * default values either to reset myConfig or to build the separate myDefaultConfig.
 * requestConfigFromServer comes first: it registers the reply handlers that saving and the
 * defaults requests depend on. Replies that change a config are read under myDataMutex, which also
 * guards the request flags and is released before callbacks run. The callback lists have their own
 * myCallbackMutex, which is held while callbacks run.
 */
#include "OvClientHandlerConfig.h"

#include <vector>

#include "OvArgumentBuilder.h"
#include "OvClientArg.h"
#include "OvClientBase.h"
#include "OvConfigArg.h"
#include "OvConfigSection.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvPriority.h"
#include "OvUtil.h"

namespace
{
const char *const GET_CONFIG_BY_SECTIONS = "getConfigBySections";
const char *const GET_CONFIG = "getConfig";
const char *const SET_CONFIG = "setConfig";
const char *const GET_CONFIG_DEFAULTS = "getConfigDefaults";
const char *const GET_CONFIG_SECTION_FLAGS = "getConfigSectionFlags";
const char *const RELOAD_CONFIG = "reloadConfig";

// The highest priority this client understands, announced to the server and
// given to every parameter converter.
const OvPriority::Priority LAST_PRIORITY = OvPriority::LEVEL_FACTORY;

// Capacities of the texts read from replies, terminator included.
const int LONG_TEXT_LENGTH = 32000;
const int SHORT_TEXT_LENGTH = 1024;

const char *const SAVE_TOO_LARGE_TEXT =
    "Config is too large to send to the server in one packet";
const char *const SAVE_NOT_SENT_TEXT = "Could not send the config to the server";
}

OvClientHandlerConfig::OvClientHandlerConfig(OvClientBase *client,
                                             bool ignoreBounds,
                                             const char *name)
  : myRobotName(name != nullptr ? name : ""),
    myClient(client),
    myConfig(nullptr, false, ignoreBounds, false, true),
    myDefaultConfig(nullptr),
    myHandleGetConfigBySectionsCB(
        this, &OvClientHandlerConfig::handleGetConfigBySections),
    myHandleGetConfigCB(this, &OvClientHandlerConfig::handleGetConfig),
    myHandleSetConfigCB(this, &OvClientHandlerConfig::handleSetConfig),
    myHandleGetConfigDefaultsCB(
        this, &OvClientHandlerConfig::handleGetConfigDefaults),
    myHandleGetConfigSectionFlagsCB(
        this, &OvClientHandlerConfig::handleGetConfigSectionFlags),
    myHaveGottenConfig(false),
    myHaveRequestedDefaults(false),
    myHaveGottenDefaults(false),
    myHaveRequestedDefaultCopy(false),
    myIsQuiet(false)
{
  // A name such as "r1" gives the prefix "r1: "; without a name the prefix stays empty, so the log
  // calls can print it unconditionally.
  if (!myRobotName.empty())
    myLogPrefix = myRobotName + ": ";
  myConfig.setConfigName("Server", myRobotName.c_str());
  myDataMutex.setLogName("OvClientConfigHandler::myDataMutex");
  myCallbackMutex.setLogName("OvClientConfigHandler::myCallbackMutex");
}

// The packet handlers stay registered: whoever destroys the handler also
// ends the connection it was made for.
OvClientHandlerConfig::~OvClientHandlerConfig() { delete myDefaultConfig; }

// Removing the handler first keeps it registered once however often requestConfigFromServer runs;
// a second registration could handle each reply twice.
void OvClientHandlerConfig::registerHandler(const char *name,
                                            PacketHandler *handler)
{
  myClient->remHandler(name, handler);
  myClient->addHandler(name, handler);
}

// Prefers the by-sections request, whose reply comes in several packets, over the single-packet
// one. The handler is picked together with the request because the two replies end differently.
void OvClientHandlerConfig::requestConfigFromServer()
{
  const char *configRequest = GET_CONFIG;
  PacketHandler *configHandler = &myHandleGetConfigCB;
  bool bySections = myClient->hasData(GET_CONFIG_BY_SECTIONS);
  if (bySections)
  {
    configRequest = GET_CONFIG_BY_SECTIONS;
    configHandler = &myHandleGetConfigBySectionsCB;
  }

  myDataMutex.lock();
  OvLog::log(OvLog::Verbose,
             "%sRequesting config from server, and clearing sections...",
             myLogPrefix.c_str());
  // Cleared before the request is sent, so no section of the reply can be lost to it, and
  // haveGottenConfig stays false until the new reply is complete.
  myConfig.clearSections();
  myHaveGottenConfig = false;
  myDataMutex.unlock();

  // The client takes its handler locks while dispatching a reply into this
  // object, which then takes the data lock: register without holding it.
  registerHandler(configRequest, configHandler);
  registerHandler(SET_CONFIG, &myHandleSetConfigCB);
  if (myClient->hasData(GET_CONFIG_DEFAULTS))
    registerHandler(GET_CONFIG_DEFAULTS, &myHandleGetConfigDefaultsCB);
  if (myClient->hasData(GET_CONFIG_SECTION_FLAGS))
  {
    registerHandler(GET_CONFIG_SECTION_FLAGS,
                    &myHandleGetConfigSectionFlagsCB);
    myClient->requestOnce(GET_CONFIG_SECTION_FLAGS);
  }

  if (bySections)
  {
    OvLog::log(OvLog::Verbose,
               "%sRequesting that config has last priority value %i",
               myLogPrefix.c_str(), static_cast<int>(LAST_PRIORITY));
    OvNetPacket packet;
    packet.byteToBuf(static_cast<std::int8_t>(LAST_PRIORITY));
    myClient->requestOnce(configRequest, &packet);
  }
  else
  {
    myClient->requestOnce(configRequest);
  }
}

void OvClientHandlerConfig::handleGetConfigBySections(OvNetPacket *packet)
{
  handleGetConfigData(packet, true);
}

void OvClientHandlerConfig::handleGetConfig(OvNetPacket *packet)
{
  handleGetConfigData(packet, false);
}

// Reads a run of records: 'S' with a name and a comment opens a section, 'P' carries one parameter
// for the section opened last. Records read before a bad one stay in myConfig.
void OvClientHandlerConfig::handleGetConfigData(OvNetPacket *packet,
                                                bool bySections)
{
  // Kept on the heap, as two buffers of 32000 bytes would take much of a small thread stack.
  std::vector<char> sectionName(LONG_TEXT_LENGTH);
  std::vector<char> comment(LONG_TEXT_LENGTH);
  OvClientArg clientArg(bySections, LAST_PRIORITY);

  myDataMutex.lock();
  // The end of a by-sections reply is a packet without any record.
  bool emptyPacket = packet->getDataReadLength() >= packet->getDataLength();
  // Starts empty for each packet, so a parameter that comes before any section record in its
  // packet goes to the section with the empty name.
  std::string currentSection;
  while (packet->getDataReadLength() < packet->getDataLength())
  {
    char type = static_cast<char>(packet->bufToByte());
    if (type == 'S')
    {
      packet->bufToStr(sectionName.data(), LONG_TEXT_LENGTH);
      packet->bufToStr(comment.data(), LONG_TEXT_LENGTH);
      // A record cut short would name a section the server never sent.
      if (!packet->isValid())
      {
        OvLog::log(OvLog::Terse,
                   "OvClientHandlerConfig section record cut short");
        break;
      }
      OvLog::log(OvLog::Verbose, "%sReceiving config section %s...",
                 myLogPrefix.c_str(), sectionName.data());
      currentSection = sectionName.data();
      myConfig.setSectionComment(sectionName.data(), comment.data());
    }
    else if (type == 'P')
    {
      OvConfigArg param;
      if (!clientArg.createArg(packet, param) || !packet->isValid())
      {
        // The record's length depends on its type, so nothing after a
        // record that could not be read can be told apart from garbage.
        OvLog::log(OvLog::Terse, "OvClientHandlerConfig unknown param type");
        break;
      }
      myConfig.addParam(param, currentSection.c_str(),
                        param.getConfigPriority(), param.getDisplayHint());
    }
    else
    {
      OvLog::log(OvLog::Terse, "OvClientHandlerConfig unknown type");
      break;
    }
  }

  // A single-packet reply is complete at once. With the by-sections request, three section packets
  // and an empty one run the callbacks once, after the fourth.
  if (!bySections || emptyPacket)
  {
    OvLog::log(OvLog::Normal, "%sGot config from server.",
               myLogPrefix.c_str());
    myHaveGottenConfig = true;
  }
  bool gotConfig = myHaveGottenConfig;
  myDataMutex.unlock();

  if (gotConfig)
    runCallbacks(myGotConfigCBList);
}

// The count comes first, then pairs of section name and flags. A count of 5 followed by 3 pairs
// adds 3, since the fourth read makes the packet invalid; a negative count adds none.
void OvClientHandlerConfig::handleGetConfigSectionFlags(OvNetPacket *packet)
{
  std::vector<char> section(LONG_TEXT_LENGTH);
  std::vector<char> flags(LONG_TEXT_LENGTH);

  myDataMutex.lock();
  int numSections = packet->bufToByte4();
  for (int i = 0; i < numSections; i++)
  {
    packet->bufToStr(section.data(), LONG_TEXT_LENGTH);
    packet->bufToStr(flags.data(), LONG_TEXT_LENGTH);
    // A count larger than the pairs sent would otherwise add empty flags.
    if (!packet->isValid())
      break;
    myConfig.addSectionFlags(section.data(), flags.data());
  }
  myDataMutex.unlock();
}

void OvClientHandlerConfig::saveConfigToServer()
{
  saveConfigToServer(&myConfig, nullptr);
}

// Writes the config as a flat run of texts: "Section" and the section's name, then the name and
// value of each sendable parameter. A section "Drive" with a parameter Speed of 300 becomes
// "Section", "Drive", "Speed", "300". A null ignoreTheseSections leaves no section out. The
// outcome comes only through the callbacks; for a save that fails locally they run during this
// call.
void OvClientHandlerConfig::saveConfigToServer(
    OvConfig *config, const SectionSet *ignoreTheseSections)
{
  OvLog::log(OvLog::Normal, "%sSaving config to server", myLogPrefix.c_str());
  OvNetPacket sending;
  OvClientArg clientArg(false, LAST_PRIORITY);

  myDataMutex.lock();
  std::list<OvConfigSection *> *sections = config->getSections();
  for (OvConfigSection *section : *sections)
  {
    if (section == nullptr)
      continue;
    const char *sectionName = section->getName();
    bool skip = false;
    if (ignoreTheseSections != nullptr)
      for (const std::string &ignored : *ignoreTheseSections)
        if (OvUtil::strcasecmp(ignored, sectionName) == 0)
          skip = true;
    if (skip)
    {
      OvLog::log(OvLog::Verbose, "Not sending section %s", sectionName);
      continue;
    }
    sending.strToBuf("Section");
    sending.strToBuf(sectionName);
    std::list<OvConfigArg> *params = section->getParams();
    for (OvConfigArg &param : *params)
    {
      // Tested before the name is written; a name without its value would shift all later pairs.
      if (!clientArg.isSendableParamType(param))
        continue;
      sending.strToBuf(param.getName());
      clientArg.argTextToBuf(param, &sending);
    }
  }
  myDataMutex.unlock();

  // A write that does not fit is dropped while later, shorter ones may still
  // go in, so an overflowing packet would pair names with the wrong values;
  // and the client refuses to send anything above the packet limit. Either
  // way the server would never answer, so the owner is told here.
  int wireLength = sending.getLength() + OvNetPacket::FOOTER_LENGTH;
  if (!sending.isValid() || wireLength > OvClientBase::MAX_PACKET_LENGTH)
  {
    OvLog::log(OvLog::Terse,
               "%sSaving config to server failed: %s (%d bytes, at most %d)",
               myLogPrefix.c_str(), SAVE_TOO_LARGE_TEXT, wireLength,
               static_cast<int>(OvClientBase::MAX_PACKET_LENGTH));
    callSaveFailedCallbacks(SAVE_TOO_LARGE_TEXT);
    return;
  }
  if (!myClient->requestOnce(SET_CONFIG, &sending))
  {
    // No reply will ever come for a save that never left.
    OvLog::log(OvLog::Terse, "%sSaving config to server failed: %s",
               myLogPrefix.c_str(), SAVE_NOT_SENT_TEXT);
    callSaveFailedCallbacks(SAVE_NOT_SENT_TEXT);
  }
}

bool OvClientHandlerConfig::defaultsRequestSent(bool sent)
{
  if (sent)
    return true;
  // Nothing will answer a request that never left: drop the pending state
  // so that the next request is not refused for ever.
  OvLog::log(OvLog::Normal, "%sCould not send the defaults request",
             myLogPrefix.c_str());
  myDataMutex.lock();
  myHaveRequestedDefaults = false;
  myHaveRequestedDefaultCopy = false;
  myDataMutex.unlock();
  return false;
}

// The server answers a save with one text: empty means success, anything else is the error. The
// text lives in a local buffer, so a failure callback has to copy it to keep it.
void OvClientHandlerConfig::handleSetConfig(OvNetPacket *packet)
{
  char errorText[SHORT_TEXT_LENGTH];
  packet->bufToStr(errorText, sizeof(errorText));

  myCallbackMutex.lock();
  if (errorText[0] == '\0')
  {
    OvLog::log(OvLog::Normal, "%sSaved config to server successfully",
               myLogPrefix.c_str());
    for (OvFunctor *functor : mySaveConfigSucceededCBList)
      functor->invoke();
  }
  else
  {
    OvLog::log(OvLog::Normal, "%sSaving config to server had error: %s",
               myLogPrefix.c_str(), errorText);
    for (OvFunctor1<const char *> *functor : mySaveConfigFailedCBList)
      functor->invoke(errorText);
  }
  myCallbackMutex.unlock();
}

void OvClientHandlerConfig::callSaveFailedCallbacks(const char *errorText)
{
  myCallbackMutex.lock();
  for (OvFunctor1<const char *> *functor : mySaveConfigFailedCBList)
    functor->invoke(errorText);
  myCallbackMutex.unlock();
}

// The result says only whether the request was sent; it carries no word on the reload itself.
bool OvClientHandlerConfig::reloadConfigOnServer()
{
  return myClient->requestOnce(RELOAD_CONFIG);
}

// Allows one defaults request at a time, since the reply handler goes by the request flags alone
// to tell which request a reply answers.
bool OvClientHandlerConfig::canRequestDefaults(const char *busyPrefix,
                                               const char *busyName,
                                               const char *unavailableName)
{
  if (isRequestingDefaults())
  {
    OvLog::log(OvLog::Normal,
               "%s%s: Cannot request defaults as there are already some being "
               "requested",
               busyPrefix, busyName);
    return false;
  }
  if (!myClient->hasData(GET_CONFIG_DEFAULTS))
  {
    OvLog::log(OvLog::Normal,
               "%s%s: Defaults requested but not available",
               myLogPrefix.c_str(), unavailableName);
    return false;
  }
  return true;
}

// The flags are set before the send, as the reply handler uses them to decide what to do and
// ignores a reply that finds neither set. At most one of myHaveRequestedDefaults and
// myHaveRequestedDefaultCopy is true.
bool OvClientHandlerConfig::requestConfigDefaults()
{
  if (!canRequestDefaults(myLogPrefix.c_str(), "RequestConfigDefaults",
                          "RequestConfigDefaults"))
    return false;
  OvLog::log(OvLog::Normal, "%sRequesting config reset to default",
             myLogPrefix.c_str());
  myDataMutex.lock();
  myHaveRequestedDefaults = true;
  myHaveGottenDefaults = false;
  myHaveRequestedDefaultCopy = false;
  myDataMutex.unlock();
  return defaultsRequestSent(myClient->requestOnce(GET_CONFIG_DEFAULTS));
}

// Sends the same request as requestConfigDefaults; only the flag differs, which directs the reply
// into myDefaultConfig and leaves myConfig as it is.
bool OvClientHandlerConfig::requestDefaultConfigFromServer()
{
  if (!canRequestDefaults(myLogPrefix.c_str(), "RequestDefaultConfigFromServer",
                          "RequestConfigDefaults"))
    return false;
  myDataMutex.lock();
  myHaveRequestedDefaults = false;
  myHaveGottenDefaults = false;
  myHaveRequestedDefaultCopy = true;
  myDataMutex.unlock();
  return defaultsRequestSent(myClient->requestOnce(GET_CONFIG_DEFAULTS));
}

// Resets one section: its name goes along as the request's text, and the reply is applied like
// that of a full reset. A null name is treated as the empty one. The section must exist in
// myConfig; a refusal happens before any flag is touched.
bool OvClientHandlerConfig::requestSectionDefaults(const char *section)
{
  if (section == nullptr)
    section = "";
  if (!canRequestDefaults("", "RequestSectionDefaults",
                          "RequestSectionDefaults"))
    return false;
  myDataMutex.lock();
  if (myConfig.findSection(section) == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "%sRequestSectionDefaults: Section '%s' requested but doesn't "
               "exist",
               myLogPrefix.c_str(), section);
    myDataMutex.unlock();
    return false;
  }
  OvLog::log(OvLog::Normal, "%sRequesting config section %s reset to default",
             myLogPrefix.c_str(), section);
  myHaveRequestedDefaults = true;
  myHaveGottenDefaults = false;
  myHaveRequestedDefaultCopy = false;
  myDataMutex.unlock();
  return defaultsRequestSent(
      myClient->requestOnceWithText(GET_CONFIG_DEFAULTS, section));
}

// Applies pairs of key and value to the target the flags select: myConfig for a reset,
// myDefaultConfig for a copy. In a reset, parameters the reply does not mention keep their values;
// in a copy they are dropped.
void OvClientHandlerConfig::handleGetConfigDefaults(OvNetPacket *packet)
{
  myDataMutex.lock();
  OvLog::log(OvLog::Normal, "%sreceived default config %s",
             myLogPrefix.c_str(),
             myHaveRequestedDefaultCopy ? "(copy)" : "(reset)");

  OvConfig *target = nullptr;
  bool copyMode = false;
  if (myHaveRequestedDefaults)
  {
    target = &myConfig;
  }
  else if (myHaveRequestedDefaultCopy)
  {
    copyMode = true;
    // Starting from myConfig gives the parser the parameters it has to match the reply against. An
    // existing copy is assigned to rather than replaced, so pointers to it stay valid.
    if (myDefaultConfig != nullptr)
    {
      *myDefaultConfig = myConfig;
    }
    else
    {
      myDefaultConfig = new OvConfig(myConfig);
      myDefaultConfig->setConfigName("Default", myRobotName.c_str());
      myDefaultConfig->setQuiet(myIsQuiet);
    }
    target = myDefaultConfig;
  }
  else
  {
    myDataMutex.unlock();
    return;
  }

  OvLog::log(OvLog::Normal, "%sGot defaults", myLogPrefix.c_str());
  // Marks all values as unset before parsing, so that removeAllUnsetValues can afterwards tell
  // which ones the reply set. With Speed and Gain in myConfig and only Speed in the reply, the
  // copy ends up with Speed alone.
  if (copyMode)
    target->clearAllValueSet();

  char key[SHORT_TEXT_LENGTH];
  char value[SHORT_TEXT_LENGTH];
  char errorBuffer[SHORT_TEXT_LENGTH];
  while (packet->getDataReadLength() < packet->getDataLength())
  {
    packet->bufToStr(key, sizeof(key));
    packet->bufToStr(value, sizeof(value));

    // Each pair gets a builder of its own, much like one line of a config file: the key is the
    // extra string, the value supplies the arguments.
    OvArgumentBuilder *builder = new OvArgumentBuilder(512, '\0');
    builder->setQuiet(myIsQuiet);
    builder->setExtraString(key);
    builder->addPlain(value);
    errorBuffer[0] = '\0';
    bool parsed;
    // The key "Section" selects the section for the pairs that follow, the same layout
    // saveConfigToServer writes.
    if (OvUtil::strcasecmp(key, "Section") == 0)
      parsed = target->parseSection(builder, errorBuffer, sizeof(errorBuffer));
    else
      parsed = target->parseArgument(builder, errorBuffer, sizeof(errorBuffer));
    if (!parsed)
      OvLog::log(OvLog::Terse,
                 "%shandleGetConfigDefaults: Hideous problem getting "
                 "defaults, couldn't parse '%s %s'",
                 myLogPrefix.c_str(), key, value);
    delete builder;
  }

  // Cleared before the callbacks run, so that a callback can start the next defaults request
  // without being refused.
  myHaveRequestedDefaults = false;
  myHaveRequestedDefaultCopy = false;
  myHaveGottenDefaults = true;
  if (copyMode)
    myDefaultConfig->removeAllUnsetValues();
  myDataMutex.unlock();

  runCallbacks(myGotConfigDefaultsCBList);
}

// Returned by value: the caller can change the copy or pass it to saveConfigToServer without
// touching myConfig.
OvConfig OvClientHandlerConfig::getConfigCopy()
{
  myDataMutex.lock();
  OvConfig ret(myConfig);
  myDataMutex.unlock();
  return ret;
}

// Kept in myIsQuiet as well, for a default config that is created later.
void OvClientHandlerConfig::setQuiet(bool isQuiet)
{
  myDataMutex.lock();
  myIsQuiet = isQuiet;
  myConfig.setQuiet(isQuiet);
  if (myDefaultConfig != nullptr)
    myDefaultConfig->setQuiet(isQuiet);
  myDataMutex.unlock();
}

bool OvClientHandlerConfig::haveGottenConfig()
{
  myDataMutex.lock();
  bool ret = myHaveGottenConfig;
  myDataMutex.unlock();
  return ret;
}

bool OvClientHandlerConfig::haveGottenDefaults()
{
  myDataMutex.lock();
  bool ret = myHaveGottenDefaults;
  myDataMutex.unlock();
  return ret;
}

// True for a reset and for a copy, from just before the request is sent until its reply is handled
// or the send fails.
bool OvClientHandlerConfig::isRequestingDefaults()
{
  myDataMutex.lock();
  bool ret = myHaveRequestedDefaults || myHaveRequestedDefaultCopy;
  myDataMutex.unlock();
  return ret;
}

bool OvClientHandlerConfig::isDefaultsRequestSupported()
{
  return myClient->hasData(GET_CONFIG_DEFAULTS);
}

// Position 1 puts the functor first and 2 last; any other value is logged and leaves the list
// unchanged. The list stores the bare pointer, so the functor has to live until it is removed.
template <typename F>
void OvClientHandlerConfig::addCB(std::list<F *> &list, F *functor,
                                  int position,
                                  const char *invalidPositionText)
{
  myCallbackMutex.lock();
  if (position == 1)
    list.push_front(functor);
  else if (position == 2)
    list.push_back(functor);
  else
    OvLog::log(OvLog::Terse, "%s", invalidPositionText);
  myCallbackMutex.unlock();
}

// The list's remove drops each entry equal to the pointer, so a functor added twice goes with one
// call; an absent one changes nothing.
template <typename F>
void OvClientHandlerConfig::remCB(std::list<F *> &list, F *functor)
{
  myCallbackMutex.lock();
  list.remove(functor);
  myCallbackMutex.unlock();
}

// The lock is kept during the calls, so another thread that adds or removes a callback waits until
// the whole list has run.
void OvClientHandlerConfig::runCallbacks(std::list<OvFunctor *> &list)
{
  myCallbackMutex.lock();
  for (OvFunctor *functor : list)
    functor->invoke();
  myCallbackMutex.unlock();
}

void OvClientHandlerConfig::addGotConfigCB(OvFunctor *functor, int position)
{
  addCB(myGotConfigCBList, functor, position,
        "OvClientHandlerConfig::addGotConfigCB: Invalid position.");
}

void OvClientHandlerConfig::remGotConfigCB(OvFunctor *functor)
{
  remCB(myGotConfigCBList, functor);
}

void OvClientHandlerConfig::addSaveConfigSucceededCB(OvFunctor *functor,
                                                     int position)
{
  addCB(mySaveConfigSucceededCBList, functor, position,
        "OvClientHandlerConfig::addSaveConfigSucceededCB: Invalid position.");
}

void OvClientHandlerConfig::remSaveConfigSucceededCB(OvFunctor *functor)
{
  remCB(mySaveConfigSucceededCBList, functor);
}

// These callbacks get a text and run for server errors as well as for saves that were too large or
// could not be sent.
void OvClientHandlerConfig::addSaveConfigFailedCB(
    OvFunctor1<const char *> *functor, int position)
{
  addCB(mySaveConfigFailedCBList, functor, position,
        "OvClientHandlerConfig::addSaveConfigFailedCB: Invalid position.");
}

void OvClientHandlerConfig::remSaveConfigFailedCB(
    OvFunctor1<const char *> *functor)
{
  remCB(mySaveConfigFailedCBList, functor);
}

// Runs after a reset as well as after a copy; the callback is not told which.
void OvClientHandlerConfig::addGotConfigDefaultsCB(OvFunctor *functor,
                                                   int position)
{
  addCB(myGotConfigDefaultsCBList, functor, position,
        "OvClientHandlerConfig::addGotConfigDefaultsCB: Invalid position.");
}

void OvClientHandlerConfig::remGotConfigDefaultsCB(OvFunctor *functor)
{
  remCB(myGotConfigDefaultsCBList, functor);
}
