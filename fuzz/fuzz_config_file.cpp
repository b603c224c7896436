// The configuration file: read any text into a configuration holding every
// kind of parameter, write it, read what was written into a fresh one. The
// values of the two reads must agree. (Lines no parameter knows are kept as
// they were read, up to the case of their names and escaped blanks.)
//
// After a NUL byte the input may carry a text that no file can give but a
// server can: it becomes the value of Host and the name of a section of its
// own. Of it only letters, digits, blanks and line breaks are kept: the
// format carries all of them but the line break, so a text that holds one
// must be refused (and the file not written), and any other must read back.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>

#include "FuzzSupport.h"
#include "OvArgumentBuilder.h"
#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvFunctor.h"

namespace
{
/// The lines of a functor parameter, kept as builders as a module would.
class LineList
{
public:
  LineList() : mySetter(this, &LineList::add), myGetter(this, &LineList::get) {}
  ~LineList()
  {
    for (OvArgumentBuilder *builder : myLines)
      delete builder;
  }
  LineList(const LineList &) = delete;
  LineList &operator=(const LineList &) = delete;

  bool add(OvArgumentBuilder *arg)
  {
    myLines.push_back(new OvArgumentBuilder(*arg));
    return true;
  }
  const std::list<OvArgumentBuilder *> *get() { return &myLines; }

  std::string describe() const
  {
    std::string text;
    for (const OvArgumentBuilder *builder : myLines)
      text += std::string("  line: ") + builder->getFullString() + "\n";
    return text;
  }

  OvRetFunctor1C<bool, LineList, OvArgumentBuilder *> mySetter;
  OvRetFunctorC<const std::list<OvArgumentBuilder *> *, LineList> myGetter;

private:
  std::list<OvArgumentBuilder *> myLines;
};

/// The variables behind the configuration.
struct Values
{
  bool verbose = false;
  int port = 7272;
  int retries = 3;
  short offset = -2;
  unsigned short channel = 4;
  unsigned char level = 1;
  double speed = 0.5;
  double gain = 1.5;
  char host[64] = "localhost";
  char mapDir[32] = "maps";
  bool log = true;
  int extra = 0;
  LineList goals;

  std::string describe() const
  {
    char text[1024];
    // Doubles are written with six significant digits: compare them as
    // written.
    snprintf(text, sizeof(text),
             "Verbose %d\nPort %d\nRetries %d\nOffset %d\nChannel %u\n"
             "Level %u\nSpeed %g\nGain %g\nHost '%s'\nMapDir '%s'\nLog %d\n"
             "Extra %d\n",
             verbose ? 1 : 0, port, retries, offset, channel, level, speed,
             gain, host, mapDir, log ? 1 : 0, extra);
    return text + goals.describe();
  }
};

/// The text after the input's first NUL byte (up to the next one), reduced
/// to what the format carries and line breaks, and cut to fit Host; false
/// when the input holds no NUL byte.
bool serverText(const std::string &input, std::string *text)
{
  const size_t nul = input.find('\0');
  if (nul == std::string::npos)
    return false;
  text->clear();
  for (size_t i = nul + 1; i < input.size() && input[i] != '\0'; ++i)
  {
    const char c = input[i];
    if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == ' ' || c == '\r' || c == '\n') &&
        text->size() + 1 < sizeof(Values::host))
      *text += c;
  }
  return true;
}

void addParams(OvConfig &config, Values &v, const std::string *extraSection)
{
  config.setQuiet(true);
  config.addParam(OvConfigArg("Verbose", &v.verbose, "Log more"), "");
  config.setSectionComment("Server", "Network settings");
  config.addSectionFlags("Server", "SEPARATE_SECTION");
  config.addParam(OvConfigArg("Port", &v.port, "Port", 1, 65535), "Server");
  config.addParam(OvConfigArg("Retries", &v.retries, "Tries"), "Server");
  config.addComment("Advanced options follow", "Server");
  config.addParam(OvConfigArg(OvConfigArg::SEPARATOR), "Server");
  config.addParam(OvConfigArg("Host", v.host, "Host name", sizeof(v.host)),
                  "Server");
  config.addParam(OvConfigArg("Offset", &v.offset, "Offset", -500, 500),
                  "Robot");
  config.addParam(OvConfigArg("Channel", &v.channel, "Channel"), "Robot");
  config.addParam(OvConfigArg("Level", &v.level, "Level"), "Robot");
  config.addParam(OvConfigArg("Speed", &v.speed, "Top speed", 0.0, 2000.0),
                  "Robot");
  config.addParam(OvConfigArg("Gain", &v.gain, "Gain"), "Robot");
  config.addParam(OvConfigArg("MapDir", v.mapDir, "Map folder", sizeof(v.mapDir)),
                  "Robot");
  config.addParam(OvConfigArg("Log", &v.log, "Log to file"), "Robot");
  config.addParam(OvConfigArg("Goal", &v.goals.mySetter, &v.goals.myGetter,
                              "Goals, one a line"),
                  "Goals");
  if (extraSection != nullptr)
    config.addParam(OvConfigArg("Extra", &v.extra, "Extra"),
                    extraSection->c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::quietStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  static const std::string inPath = fuzz::scratchPath("in.cfg");
  static const std::string firstPath = fuzz::scratchPath("first.cfg");
  const std::string input(reinterpret_cast<const char *>(data), size);
  std::string text;
  const bool hasServerText = serverText(input, &text);
  if (!fuzz::writeFile(inPath, input.substr(0, input.find('\0'))))
    return 0;
  const std::string *extraSection = hasServerText ? &text : nullptr;

  Values first;
  OvConfig firstConfig;
  addParams(firstConfig, first, extraSection);
  char error[512] = "";
  firstConfig.parseFile(inPath.c_str(), true, true, error, sizeof(error));
  if (hasServerText)
  {
    snprintf(first.host, sizeof(first.host), "%s", text.c_str());
    first.extra = 17;
  }
  std::remove(firstPath.c_str());
  const bool isWritten = firstConfig.writeFile(firstPath.c_str());
  if (text.find_first_of("\r\n") != std::string::npos)
  {
    if (isWritten || !fuzz::readFile(firstPath).empty())
      fuzz::fail("fuzz_config_file",
                 "a text holding a line break was written (the written file "
                 "follows the values)",
                 first.describe() + "--- written ---\n" +
                     fuzz::readFile(firstPath),
                 "");
    return 0;
  }
  if (!isWritten)
    fuzz::fail("fuzz_config_file", "writing the configuration failed", "", "");

  Values second;
  OvConfig secondConfig;
  addParams(secondConfig, second, extraSection);
  error[0] = '\0';
  if (!secondConfig.parseFile(firstPath.c_str(), true, true, error,
                              sizeof(error)))
    fuzz::fail("fuzz_config_file", "the written file does not read back",
               fuzz::readFile(firstPath), error);
  if (first.describe() != second.describe())
    fuzz::fail("fuzz_config_file",
               "values read back from the written file differ (the written "
               "file follows the values)",
               first.describe() + "--- written ---\n" + fuzz::readFile(firstPath),
               second.describe());
  return 0;
}
