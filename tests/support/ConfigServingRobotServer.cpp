/*
 * Answers a network client's configuration requests from sections held in memory, so that a test
 * can change, delay or refuse what the client sees. serveConfig() stores the sections, offers the
 * requests and installs handlers. A handler either answers from the current state or, while a hold
 * is on, leaves the request unanswered. Held downloads and saves are queued and go through the
 * same answer methods on release as they would have on arrival. The configuration, the hold flags,
 * the queues and the records of requests are shared by the handlers and the test's calls under one
 * mutex.
 */
#include "ConfigServingRobotServer.h"

#include <strings.h>

#include <cstdint>

namespace
{
const char *const GET_CONFIG_BY_SECTIONS = "getConfigBySections";
const char *const GET_CONFIG = "getConfig";
const char *const GET_CONFIG_SECTION_FLAGS = "getConfigSectionFlags";
const char *const SET_CONFIG = "setConfig";
const char *const GET_CONFIG_DEFAULTS = "getConfigDefaults";
const char *const CONFIG_UPDATED = "configUpdated";
const char *const CONFIG_DEFAULTS_UPDATED = "configDefaultsUpdated";

// Ignores case, so a save for "main" reaches the section "Main".
bool sameName(const std::string &first, const std::string &second)
{
  return strcasecmp(first.c_str(), second.c_str()) == 0;
}
}

// The number is kept as text, 7272 as "7272", so that a parameter of any type fits the same field;
// sectionRecords() turns it back into an int. The bounds are only sent to the client: neither
// setValue() nor a save is checked against them.
ConfigServingRobotServer::Param ConfigServingRobotServer::intParam(const std::string &name, int value,
                                                                   int defaultValue, int min, int max)
{
  Param param;
  param.name = name;
  param.type = 'I';
  param.value = std::to_string(value);
  param.defaultValue = std::to_string(defaultValue);
  param.min = min;
  param.max = max;
  return param;
}

ConfigServingRobotServer::Param ConfigServingRobotServer::stringParam(const std::string &name,
                                                                      const std::string &value,
                                                                      const std::string &defaultValue)
{
  Param param;
  param.name = name;
  param.type = 'S';
  param.value = value;
  param.defaultValue = defaultValue;
  return param;
}

ConfigServingRobotServer::Param ConfigServingRobotServer::separatorParam()
{
  Param param;
  param.type = '.';
  return param;
}

// Works on a copy, so the caller's parameter stays as it was. The description is replaced even
// when none is given, which clears an earlier one.
ConfigServingRobotServer::Param ConfigServingRobotServer::withPriority(Param param, int priority,
                                                                      const std::string &description)
{
  param.priority = priority;
  param.description = description;
  return param;
}

ConfigServingRobotServer::Param ConfigServingRobotServer::withDisplayHint(Param param, const std::string &hint)
{
  param.displayHint = hint;
  return param;
}

void ConfigServingRobotServer::serveConfig(const std::vector<Section> &sections, bool withDefaults,
                                           bool withNotices)
{
  {
    // The lock ends before the offers and handlers are set up, as only the sections need it.
    std::lock_guard<std::mutex> guard(myConfigMutex);
    mySections = sections;
  }
  offer(GET_CONFIG_BY_SECTIONS);
  offer(GET_CONFIG);
  offer(GET_CONFIG_SECTION_FLAGS);
  offer(SET_CONFIG);
  if (withDefaults)
    offer(GET_CONFIG_DEFAULTS);
  if (withNotices)
  {
    offer(CONFIG_UPDATED);
    offer(CONFIG_DEFAULTS_UPDATED);
    // The notices are sent by the test; a subscription is only recorded.
    replyWith(CONFIG_UPDATED, [](ScriptedRobotServer &, const RobotRequest &) {});
    replyWith(CONFIG_DEFAULTS_UPDATED, [](ScriptedRobotServer &, const RobotRequest &) {});
  }

  for (const char *name : {GET_CONFIG_BY_SECTIONS, GET_CONFIG})
  {
    const std::string requestName = name;
    // The request name is captured as a string because one handler body serves both forms and
    // answerConfig() picks the layout by it.
    replyWith(name, [this, requestName](ScriptedRobotServer &, const RobotRequest &request) {
      // The end of a request is not a request for data, so it gets no answer and is not queued.
      if (request.kind == RobotRequest::STOP)
        return;
      {
        // Testing the flag and queueing happen under one lock, so a release cannot slip in between
        // and leave the request stranded. The block closes before answerConfig(), which locks the
        // same non-recursive mutex.
        std::lock_guard<std::mutex> guard(myConfigMutex);
        if (myIsHolding)
        {
          myHeldRequests.push_back(requestName);
          return;
        }
      }
      answerConfig(requestName);
    });
  }
  replyWith(GET_CONFIG_SECTION_FLAGS, [this](ScriptedRobotServer &server, const RobotRequest &) {
    WireWriter writer;
    std::lock_guard<std::mutex> guard(myConfigMutex);
    writer.u32(static_cast<std::uint32_t>(mySections.size()));
    for (const Section &section : mySections)
      writer.str(section.name).str(section.flags);
    server.send(GET_CONFIG_SECTION_FLAGS, writer);
  });
  replyWith(SET_CONFIG, [this](ScriptedRobotServer &, const RobotRequest &request) {
    {
      std::lock_guard<std::mutex> guard(myConfigMutex);
      if (myIsHoldingSaves)
      {
        myHeldSaves.push_back(request);
        return;
      }
    }
    answerSave(request);
  });
  replyWith(GET_CONFIG_DEFAULTS,
            [this](ScriptedRobotServer &, const RobotRequest &request) { answerDefaults(request); });
}

// Reads the sections and comments without locking, so the caller must hold myConfigMutex.
WireWriter ConfigServingRobotServer::sectionRecords(bool hints) const
{
  WireWriter writer;
  for (const Section &section : mySections)
  {
    // Comments are looked up by exact name, case included, unlike the section lookups elsewhere; a
    // section without one sends an empty text.
    const auto comment = myComments.find(section.name);
    writer.u8('S').str(section.name).str(comment != myComments.end() ? comment->second : std::string());
    for (const Param &param : section.params)
    {
      const bool isSeparator = param.type == '.';
      // The lower-case type marks a record that ends with a display hint: 'I' becomes 'i', 'S'
      // becomes 's'. A separator keeps '.' in both forms, yet still carries the hint field when
      // hints are on.
      const char type = hints && !isSeparator ? static_cast<char>(param.type - 'A' + 'a') : param.type;
      writer.u8('P').str(param.name).str(param.description).i8(static_cast<std::int8_t>(param.priority));
      writer.u8(static_cast<std::uint8_t>(type));
      // The test uses the stored type, not the lower-cased one, so both forms write the same value
      // fields. The text of an int must parse as a number, since std::stoi throws otherwise.
      if (param.type == 'I')
        writer.i32(std::stoi(param.value)).i32(param.min).i32(param.max);
      else if (!isSeparator)
        writer.str(param.value);
      if (hints)
        writer.str(param.displayHint);
    }
  }
  return writer;
}

void ConfigServingRobotServer::answerConfig(const std::string &name)
{
  const bool bySections = name == GET_CONFIG_BY_SECTIONS;
  WireWriter records;
  {
    std::lock_guard<std::mutex> guard(myConfigMutex);
    records = sectionRecords(bySections);
  }
  send(name, records);
  // The empty packet closes the answer by sections; the other form is complete in one packet.
  if (bySections)
    send(name, WireWriter());
}

void ConfigServingRobotServer::answerSave(const RobotRequest &request)
{
  std::string error;
  {
    std::lock_guard<std::mutex> guard(myConfigMutex);
    // Counted before the refusal is looked at, so refused saves count too.
    mySaveCount++;
    error = mySaveError;
    if (error.empty())
    {
      // The request is a flat run of key and text pairs. "Section", "Main", "Port", "8000" selects
      // Main and then sets its Port to "8000".
      WireReader reader(request.data);
      Section *current = nullptr;
      while (reader.remaining() > 0 && reader.ok())
      {
        const std::string key = reader.str();
        const std::string text = reader.str();
        // A pair cut short is dropped, while the pairs before it stay applied.
        if (!reader.ok())
          break;
        if (sameName(key, "Section"))
        {
          // Cleared first, so that values following an unknown section name are skipped instead of
          // landing in the previous section.
          current = nullptr;
          for (Section &section : mySections)
            if (sameName(section.name, text))
              current = &section;
          continue;
        }
        if (current == nullptr)
          continue;
        for (Param &param : current->params)
          if (sameName(param.name, key))
            param.value = text;
      }
    }
  }
  send(SET_CONFIG, WireWriter().str(error));
}

void ConfigServingRobotServer::answerDefaults(const RobotRequest &request)
{
  std::string sectionName;
  if (!request.data.empty())
    sectionName = WireReader(request.data).str();
  WireWriter writer;
  {
    std::lock_guard<std::mutex> guard(myConfigMutex);
    // Recorded before the hold is tested, so a test can see a request that gets no answer.
    myDefaultsRequests.push_back(sectionName);
    // The request is dropped, not queued: lifting the hold later does not answer it.
    if (myIsHoldingDefaults)
      return;
    for (const Section &section : mySections)
    {
      // An empty name selects all sections; a name that matches none leaves the answer empty.
      if (!sectionName.empty() && !sameName(sectionName, section.name))
        continue;
      writer.str("Section").str(section.name);
      for (const Param &param : section.params)
      {
        if (param.type != '.')
          writer.str(param.name).str(param.defaultValue);
      }
    }
  }
  send(GET_CONFIG_DEFAULTS, writer);
}

void ConfigServingRobotServer::setComment(const std::string &section, const std::string &comment)
{
  std::lock_guard<std::mutex> guard(myConfigMutex);
  myComments[section] = comment;
}

void ConfigServingRobotServer::refuseSaves(const std::string &errorText)
{
  std::lock_guard<std::mutex> guard(myConfigMutex);
  mySaveError = errorText;
}

void ConfigServingRobotServer::holdConfigReplies()
{
  std::lock_guard<std::mutex> guard(myConfigMutex);
  myIsHolding = true;
}

void ConfigServingRobotServer::releaseConfigReplies()
{
  std::vector<std::string> held;
  {
    std::lock_guard<std::mutex> guard(myConfigMutex);
    myIsHolding = false;
    // The queue is taken under the lock and answered outside it, because answerConfig() locks the
    // mutex itself.
    held.swap(myHeldRequests);
  }
  for (const std::string &name : held)
    answerConfig(name);
}

void ConfigServingRobotServer::holdSaveReplies()
{
  std::lock_guard<std::mutex> guard(myConfigMutex);
  myIsHoldingSaves = true;
}

void ConfigServingRobotServer::releaseSaveReplies()
{
  std::vector<RobotRequest> held;
  {
    std::lock_guard<std::mutex> guard(myConfigMutex);
    myIsHoldingSaves = false;
    held.swap(myHeldSaves);
  }
  // Each save is applied only now, so a refusal set during the hold applies to it as well.
  for (const RobotRequest &request : held)
    answerSave(request);
}

void ConfigServingRobotServer::holdDefaultsReplies(bool hold)
{
  std::lock_guard<std::mutex> guard(myConfigMutex);
  myIsHoldingDefaults = hold;
}

void ConfigServingRobotServer::setValue(const std::string &section, const std::string &param,
                                        const std::string &value)
{
  std::lock_guard<std::mutex> guard(myConfigMutex);
  for (Section &candidate : mySections)
    if (sameName(candidate.name, section))
      for (Param &entry : candidate.params)
        if (sameName(entry.name, param))
          entry.value = value;
}

std::string ConfigServingRobotServer::value(const std::string &section, const std::string &param) const
{
  std::lock_guard<std::mutex> guard(myConfigMutex);
  for (const Section &candidate : mySections)
    if (sameName(candidate.name, section))
      for (const Param &entry : candidate.params)
        if (sameName(entry.name, param))
          return entry.value;
  // An unknown name and a parameter whose value is empty give the same result.
  return std::string();
}

// Carries no values, and setValue() sends nothing by itself, so a test changes the value first and
// then calls this.
void ConfigServingRobotServer::notifyConfigUpdated()
{
  send(CONFIG_UPDATED);
}

void ConfigServingRobotServer::notifyDefaultsUpdated()
{
  send(CONFIG_DEFAULTS_UPDATED);
}

size_t ConfigServingRobotServer::saveCount() const
{
  std::lock_guard<std::mutex> guard(myConfigMutex);
  return mySaveCount;
}

size_t ConfigServingRobotServer::configRequestCount() const
{
  return onceCount(GET_CONFIG_BY_SECTIONS) + onceCount(GET_CONFIG);
}

std::vector<std::string> ConfigServingRobotServer::defaultsRequests() const
{
  std::lock_guard<std::mutex> guard(myConfigMutex);
  return myDefaultsRequests;
}
