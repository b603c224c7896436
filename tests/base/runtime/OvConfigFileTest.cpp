/*
 * Checks how OvConfig writes configuration files, reads them back and takes values from program
 * arguments. Each test runs in a temporary directory made by the fixture. The typical path binds
 * local variables to an OvConfig through OvConfigArg, writes or parses a file, then compares the
 * exact text, the variables, the error buffer or the captured log. Round-trip tests use a second
 * configuration with its own variables, so a value can reach them through the file alone. GoalList
 * stands behind functor parameters, and Watcher shows whether and when callbacks ran. Bound
 * variables and functor owners have to outlive the configuration's use of them.
 */
#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include "LogCapture.h"
#include "OvArgumentBuilder.h"
#include "OvArgumentParser.h"
#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvConfigSection.h"
#include "OvFunctor.h"
#include "OvLog.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <limits>
#include <list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Pads expected lines up to the column where the ';' stands. "Port 7272" is 9 characters, so it
// takes blanks(16) to reach column 25; "Host localhost" is 14 and takes blanks(11). A changed name
// or value in an expected text needs its count adjusted to match.
std::string blanks(size_t count)
{
  return std::string(count, ' ');
}

// A final newline adds no extra entry, while a blank line stays as an empty string. The wrapping
// test relies on that empty string to find where a parameter's lines end.
std::vector<std::string> splitLines(const std::string &text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

/// The lines of a functor parameter: each line read is kept as a builder,
/// and the kept builders are what gets written.
class GoalList
{
public:
  // Both functors hold this object's address, so the list has to stay where it was built for as
  // long as a configuration may call them.
  GoalList()
      : mySetter(this, &GoalList::add), myGetter(this, &GoalList::get)
  {
  }
  // The list owns its builders, whether they came from addLine() or from add().
  ~GoalList()
  {
    for (OvArgumentBuilder *builder : myBuilders)
      delete builder;
  }
  // A copy would carry functors that still call the original object, and both destructors would
  // delete the same builders.
  GoalList(const GoalList &) = delete;
  GoalList &operator=(const GoalList &) = delete;

  // Fills the list directly, as a program would before writing; lines read from a file arrive
  // through add() instead.
  void addLine(const char *text)
  {
    OvArgumentBuilder *builder = new OvArgumentBuilder(512);
    builder->addPlain(text);
    myBuilders.push_back(builder);
  }
  // Gives the kept builders as plain strings, so that two lists can be compared by content and not
  // by pointer.
  std::vector<std::string> lines() const
  {
    std::vector<std::string> lines;
    for (const OvArgumentBuilder *builder : myBuilders)
      lines.push_back(builder->getFullString());
    return lines;
  }

  // Called through mySetter once for a line read. It stores a copy because the caller keeps its
  // builder: tests pass the address of a local one, which is gone at the end of its block while
  // the list still deletes what it holds.
  bool add(OvArgumentBuilder *arg)
  {
    myBuilders.push_back(new OvArgumentBuilder(*arg));
    return true;
  }
  // Hands out the live list, not a snapshot, so a write sees the lines present at that moment.
  // Ownership stays here.
  const std::list<OvArgumentBuilder *> *get() { return &myBuilders; }

  // Public because the tests pass the addresses of both functors to OvConfigArg.
  OvRetFunctor1C<bool, GoalList, OvArgumentBuilder *> mySetter;
  OvRetFunctorC<const std::list<OvArgumentBuilder *> *, GoalList> myGetter;

private:
  std::list<OvArgumentBuilder *> myBuilders;
};

/// The variables behind a configuration that holds every kind of entry.
struct Values
{
  // The initial values below are also the expected ones in everythingText() and in the read-back
  // test; changing one means changing those too, padding included.
  bool verbose = false;
  int port = 7272;
  double speed = 0.5;
  char host[64] = "localhost";
  int retries = 3;
  int offset = -2;
  double gain = 1.5;
  double ratio = 0.25;
  bool longName = true;
  char note[16] = "x";
  GoalList goals;
};

// Long enough to need two lines. Up to "iota" the text has 50 characters, and with 25 blanks and
// "; " before it the line has 77; adding " kappa" would make 83, beyond the 79 that the wrapping
// test allows.
const char *const NOTE_DESCRIPTION =
    "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu";

// Binds the entries to the members of v, so v has to outlive config. The order of the calls is the
// order of the entries within a section, which everythingText() repeats.
void addEverything(OvConfig &config, Values &v)
{
  // Minus infinity serves as the lower limit of Gain below and counts as no limit: the expected
  // line names a maximum alone.
  const double inf = std::numeric_limits<double>::infinity();
  // An empty section name puts the entry ahead of the first "Section" line, under flags written
  // for a nameless section.
  config.addParam(OvConfigArg("Verbose", &v.verbose, "Log more"), "");
  config.setSectionComment("Server", "Network settings");
  config.addSectionFlags("Server", "SEPARATE_SECTION|CENTRAL_SECTION");
  config.addParam(OvConfigArg("Port", &v.port, "Port", 1, 65535), "Server",
                  OvPriority::LEVEL_BASIC);
  // With a lower limit alone the file says "minimum 0" rather than a range.
  config.addParam(OvConfigArg("Speed", &v.speed, "Top speed", 0.0), "Server");
  config.addComment("Advanced options follow", "Server");
  // The separator shows no line of its own in the expected text: one blank line stands between the
  // comment and Host, just as after a comment without a separator.
  config.addParam(OvConfigArg(OvConfigArg::SEPARATOR), "Server");
  // The buffer size goes along so that a longer text can be refused instead of overrunning the
  // array. With neither limits nor a description, the line ends in a bare ';'.
  config.addParam(OvConfigArg("Host", v.host, "", sizeof(v.host)), "Server");
  // INT_MIN as the lower limit counts as unset, so the file mentions the maximum of 10 alone.
  config.addParam(OvConfigArg("Retries", &v.retries, "", INT_MIN, 10),
                  "Server");
  config.addParam(OvConfigArg("Offset", &v.offset, "", -5), "Server");
  config.addParam(OvConfigArg("Gain", &v.gain, "", -inf, 2.5), "Server");
  config.addParam(OvConfigArg("Ratio", &v.ratio, "", 0.1, 0.9), "Server");
  // A name with a blank in it is written in quotes. The quotes count towards the padding: "Long
  // Name" with its quotes, a blank and "true" make 16 characters, leaving 9 to column 25.
  config.addParam(OvConfigArg("Long Name", &v.longName, ""), "Server");
  config.addParam(OvConfigArg("Note", v.note, NOTE_DESCRIPTION, sizeof(v.note)),
                  "Server");
  // An empty comment comes out as one blank line. That is why three blank lines, not two, stand
  // before "Section Functors" in the expected text.
  config.addComment("", "Server");
  // For a functor parameter the description goes on a comment line above, and then one "Goal" line
  // follows for each builder the getter returns.
  config.addParam(OvConfigArg("Goal", &v.goals.mySetter, &v.goals.myGetter,
                              "Goals to visit"),
                  "Functors");
}

// The file addEverything's configuration writes with its initial values.
std::string everythingText()
{
  // Compared byte for byte with the file, blanks and wording of the limits included. A limit comes
  // before the description, and where the description is empty its comma and blank still end the
  // line. The two Goal lines are not part of Values; a test has to add them with addLine() before
  // writing.
  return std::string(";SectionFlags for : \n") +
         "Verbose false" + blanks(12) + "; Log more\n"
         "\n"
         "\n"
         "Section Server\n"
         ";  Network settings\n"
         ";SectionFlags for Server: SEPARATE_SECTION|CENTRAL_SECTION\n" +
         "Port 7272" + blanks(16) + "; range [1, 65535],  Port\n"
         "\n" +
         "Speed 0.5" + blanks(16) + "; minimum 0,  Top speed\n"
         "\n"
         ";  Advanced options follow\n"
         "\n" +
         "Host localhost" + blanks(11) + ";\n"
         "\n" +
         "Retries 3" + blanks(16) + "; maximum 10, \n"
         "\n" +
         "Offset -2" + blanks(16) + "; minumum -5, \n"
         "\n" +
         "Gain 1.5" + blanks(17) + "; Maximum 2.5, \n"
         "\n" +
         "Ratio 0.25" + blanks(15) + "; range [0.1, 0.9], \n"
         "\n" +
         "\"Long Name\" true" + blanks(9) + ";\n"
         "\n" +
         "Note x" + blanks(19) +
         "; alpha beta gamma delta epsilon zeta eta theta iota\n" +
         blanks(25) + "; kappa lambda mu\n"
         "\n"
         "\n"
         "\n"
         "Section Functors\n"
         ";SectionFlags for Functors: \n"
         ";  Goals to visit\n"
         "Goal Home 0 0\n"
         "Goal Dock 100 200\n";
}

// Gives each test a fresh directory, so file names can repeat between tests and a test may list
// the directory to see exactly what a write left behind.
class OvConfigFileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp needs the pattern to end in six X characters and replaces them in place, hence the
    // writable, null-terminated copy in the vector.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ovconfig-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // A fatal failure here keeps the test body from running, and myDir stays empty.
    ASSERT_NE(nullptr, mkdtemp(name.data()));
    myDir = name.data();
  }

  // GoogleTest calls this even after SetUp() has failed, so an empty myDir has to be skipped. The
  // error_code form of remove_all reports a failure without throwing.
  void TearDown() override
  {
    if (!myDir.empty())
    {
      std::error_code ignored;
      std::filesystem::remove_all(myDir, ignored);
    }
  }

  std::string path(const std::string &name) const { return myDir + "/" + name; }

  // Replaces an existing file of that name. Binary mode keeps "\r\n" and other bytes as given, and
  // the stream closes on return, so the text is on file before the caller parses it.
  std::string writeText(const std::string &name, const std::string &text)
  {
    std::string full = path(name);
    std::ofstream out(full, std::ios::binary);
    out << text;
    return full;
  }

  // A file that can't be opened gives an empty string, the same as an empty file. Tests that need
  // to know the file exists have to check for some text in it.
  std::string readText(const std::string &name) const
  {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Empty until the directory exists; path() and TearDown() build on it.
  std::string myDir;
};

/// Counts callback runs and remembers a value as the callback saw it.
class Watcher
{
public:
  // Without a watched variable the object just counts, and mySeen stays 0.
  explicit Watcher(const int *watched = nullptr)
      : myFunctor(this, &Watcher::run), myWatched(watched)
  {
    myFunctor.setName("watcher");
  }
  // Copies the watched value during the callback, so a test can tell what had been applied by
  // then, whatever happens to the variable later. It always returns true, so it never reports a
  // failure of its own.
  bool run()
  {
    ++myRuns;
    if (myWatched != nullptr)
      mySeen = *myWatched;
    return true;
  }
  OvRetFunctorC<bool, Watcher> myFunctor;
  int myRuns = 0;
  int mySeen = 0;

private:
  const int *myWatched;
};

} // namespace

// ---------------------------------------------------------------------------
// Writing

TEST_F(OvConfigFileTest, EveryKindOfEntryWritesTheExactText)
{
  LogCapture cap(OvLog::Normal);
  Values v;
  // Goal lines go in before writing, since the getter is asked for the list as it stands during
  // the write.
  v.goals.addLine("Home 0 0");
  v.goals.addLine("Dock 100 200");
  OvConfig config;
  addEverything(config, v);

  ASSERT_TRUE(config.writeFile(path("all.cfg").c_str()));
  EXPECT_EQ(everythingText(), readText("all.cfg"));
}

// Writes with one set of variables, reads into another, then writes again from the second. Equal
// files at the end show that reading neither lost an entry nor added one as unknown.
TEST_F(OvConfigFileTest, EveryValueReadsBackAndWritesTheSameTextAgain)
{
  LogCapture cap(OvLog::Normal);
  Values written;
  written.goals.addLine("Home 0 0");
  written.goals.addLine("Dock 100 200");
  OvConfig writer;
  addEverything(writer, written);
  ASSERT_TRUE(writer.writeFile(path("all.cfg").c_str()));

  // Each variable starts with a value other than the one in the file, so every check below can
  // pass only if the read stored something. The goal list starts empty for the same reason, and
  // because reading appends to it.
  Values read;
  read.verbose = true;
  read.port = 0;
  read.speed = 9;
  strcpy(read.host, "");
  read.retries = 0;
  read.offset = 0;
  read.gain = 0;
  read.ratio = 0;
  read.longName = false;
  strcpy(read.note, "");
  OvConfig reader;
  addEverything(reader, read);
  // Starts empty so the check after the read shows that a successful read leaves no error text.
  char error[256] = "";
  ASSERT_TRUE(reader.parseFile(path("all.cfg").c_str(), false, false, error,
                               sizeof(error)));
  EXPECT_STREQ("", error);
  EXPECT_EQ(path("all.cfg"), reader.getFileName());

  EXPECT_FALSE(read.verbose);
  EXPECT_EQ(7272, read.port);
  EXPECT_DOUBLE_EQ(0.5, read.speed);
  EXPECT_STREQ("localhost", read.host);
  EXPECT_EQ(3, read.retries);
  EXPECT_EQ(-2, read.offset);
  EXPECT_DOUBLE_EQ(1.5, read.gain);
  EXPECT_DOUBLE_EQ(0.25, read.ratio);
  EXPECT_TRUE(read.longName);
  EXPECT_STREQ("x", read.note);
  EXPECT_EQ((std::vector<std::string>{"Home 0 0", "Dock 100 200"}),
            read.goals.lines());

  ASSERT_TRUE(reader.writeFile(path("again.cfg").c_str()));
  EXPECT_EQ(readText("all.cfg"), readText("again.cfg"));
}

// Writing a double can lose precision: 3.14159265 goes out as 3.14159, and that shorter number is
// what comes back. The blank after it in the searched text makes sure no further digit follows.
TEST_F(OvConfigFileTest, DoublesRoundTripAsSixSignificantDigits)
{
  LogCapture cap(OvLog::Normal);
  double value = 3.14159265;
  OvConfig writer;
  writer.addParam(OvConfigArg("Pi", &value, ""), "S");
  ASSERT_TRUE(writer.writeFile(path("pi.cfg").c_str()));
  EXPECT_NE(std::string::npos, readText("pi.cfg").find("Pi 3.14159 "));

  double readBack = 0;
  OvConfig reader;
  reader.addParam(OvConfigArg("Pi", &readBack, ""), "S");
  ASSERT_TRUE(reader.parseFile(path("pi.cfg").c_str()));
  EXPECT_DOUBLE_EQ(3.14159, readBack);
}

// The fourth argument of writeFile turns the priority lines on. The parameter's priority goes on a
// continuation line at column 25, after the description. The comment was added without a priority
// and is shown as Intermediate, while the saved unknown entry shows none although it was given
// one.
TEST_F(OvConfigFileTest, PrioritiesFollowParametersAndComments)
{
  LogCapture cap(OvLog::Normal);
  int port = 7272;
  OvConfig config;
  config.addParam(OvConfigArg("Port", &port, "Port number"), "S",
                  OvPriority::LEVEL_BASIC);
  config.addComment("A comment", "S");
  config.addParam(OvConfigArg("Unknown", "kept"), "S", OvPriority::LEVEL_EXPERT);

  ASSERT_TRUE(config.writeFile(path("p.cfg").c_str(), false, nullptr, true));
  EXPECT_EQ(std::string("Section S\n"
                        ";SectionFlags for S: \n") +
                "Port 7272" + blanks(16) + "; Port number\n" + blanks(25) +
                "; Priority: Basic\n"
                "\n"
                ";  A comment\n"
                ";  Priority: Intermediate\n"
                "\n"
                "Unknown kept\n"
                "\n",
            readText("p.cfg"));
}

// With this constructor flag, entries of a section follow each other directly and a single blank
// line parts the sections. "VeryLongParameterName 12345" has 27 characters, already past column
// 25, so there is no padding to add, just the one blank.
TEST_F(OvConfigFileTest, NoBlankLinesBetweenParameters)
{
  LogCapture cap(OvLog::Normal);
  int port = 7272;
  int longValue = 12345;
  bool flag = true;
  OvConfig config(nullptr, /*noBlanksBetweenParams*/ true);
  config.addParam(OvConfigArg("Port", &port, ""), "S");
  config.addComment("A comment", "S");
  config.addParam(OvConfigArg("Saved", "some words"), "S");
  // Name and value of 25 characters or more: one blank before ';'.
  config.addParam(OvConfigArg("VeryLongParameterName", &longValue, "Why"), "S");
  config.addParam(OvConfigArg("B", &flag, ""), "T");

  ASSERT_TRUE(config.writeFile(path("nb.cfg").c_str()));
  EXPECT_EQ(std::string("Section S\n"
                        ";SectionFlags for S: \n") +
                "Port 7272" + blanks(16) + ";\n"
                ";  A comment\n"
                "Saved some words\n"
                "VeryLongParameterName 12345 ; Why\n"
                "\n"
                "Section T\n"
                ";SectionFlags for T: \n"
                "B true" + blanks(19) + ";\n",
            readText("nb.cfg"));
}

TEST_F(OvConfigFileTest, LongDescriptionsWrapAndLongWordsStayWhole)
{
  LogCapture cap(OvLog::Normal);
  std::string description;
  // Three words of 5, 11 and 2 characters, blanks included, repeat in turn. Eleven rounds give 198
  // characters and one more "word " makes 203, so the text ends in a blank and has words of
  // differing length at the line breaks.
  for (int i = 0; description.size() < 200; ++i)
    description += (i % 3 == 0 ? "word " : i % 3 == 1 ? "longerword " : "x ");
  std::string longWord(100, 'w');
  std::string longValue(120, 'v');
  int value = 1;
  OvConfig config;
  config.addParam(OvConfigArg("Wrapped", &value, description.c_str()), "S");
  config.addParam(OvConfigArg("Big", longValue.c_str(),
                              ("short " + longWord + " tail").c_str()),
                  "S");
  ASSERT_TRUE(config.writeFile(path("w.cfg").c_str()));

  std::vector<std::string> lines = splitLines(readText("w.cfg"));
  ASSERT_GE(lines.size(), 4u);
  // Lines of the wrapped parameter: its own line, then continuations.
  std::string rejoined;
  size_t i = 2;
  ASSERT_EQ(0u, lines[i].find("Wrapped 1" + blanks(16) + ";"));
  // The ';' stands at index 25, so index 26 starts with the blank after it. Keeping that blank on
  // each piece puts back the blank that a line break replaced, which lets the pieces be joined
  // without adding anything.
  rejoined = lines[i].substr(26);
  EXPECT_LE(lines[i].size(), 79u);
  for (++i; i < lines.size() && !lines[i].empty(); ++i)
  {
    EXPECT_EQ(0u, lines[i].find(blanks(25) + ";")) << lines[i];
    EXPECT_LE(lines[i].size(), 79u) << lines[i];
    rejoined += lines[i].substr(26);
  }
  // The loop stops on the blank line after the parameter, so i is 2 plus the number of lines it
  // took; more than 4 means at least three.
  EXPECT_GT(i, 4u) << "200 characters take at least three lines";
  // The joined text has a blank in front, from the first line, and lacks the one at the end of the
  // description, which is not written.
  EXPECT_EQ(" " + description.substr(0, description.size() - 1), rejoined);

  // The big value and the long word are written whole, each word on its own
  // line once the line is already past the limit.
  ++i;
  ASSERT_LT(i + 3, lines.size());
  // The value alone runs past the limit, so even the short first word of the description moves to
  // the next line, leaving a bare ';' here.
  EXPECT_EQ("Big " + longValue + " ;", lines[i]);
  EXPECT_EQ(blanks(25) + "; short", lines[i + 1]);
  EXPECT_EQ(blanks(25) + "; " + longWord, lines[i + 2]);
  EXPECT_EQ(blanks(25) + "; tail", lines[i + 3]);
}

// Names already written are tracked for the whole file, not per section. Client's Port with value
// 2 is therefore left out, while its Other is still written. A saved unknown entry does not count
// as the parameter of the same name, as the stray quoted line test shows.
TEST_F(OvConfigFileTest, ANameInTwoSectionsIsWrittenOnlyInTheFirst)
{
  LogCapture cap(OvLog::Normal);
  int a = 1, b = 2, c = 3;
  OvConfig config;
  config.addParam(OvConfigArg("Port", &a, ""), "Server");
  config.addParam(OvConfigArg("Port", &b, ""), "Client");
  config.addParam(OvConfigArg("Other", &c, ""), "Client");
  ASSERT_TRUE(config.writeFile(path("d.cfg").c_str()));
  EXPECT_EQ(std::string("Section Server\n"
                        ";SectionFlags for Server: \n") +
                "Port 1" + blanks(19) + ";\n"
                "\n"
                "\n"
                "Section Client\n"
                ";SectionFlags for Client: \n" +
                "Other 3" + blanks(18) + ";\n"
                "\n",
            readText("d.cfg"));
}

// Handing the same set to both writes carries the rule of one line per name across two
// configurations: the second appends to the file and skips Port because the first already wrote
// it. No blank line parts the two sections, since they come from separate writes without blank
// lines.
TEST_F(OvConfigFileTest, AppendedConfigurationsShareOneWrittenSet)
{
  LogCapture cap(OvLog::Normal);
  int a = 1, b = 2, c = 3;
  OvConfig first(nullptr, true);
  first.addParam(OvConfigArg("Port", &a, ""), "Server");
  OvConfig second(nullptr, true);
  second.addParam(OvConfigArg("Port", &b, ""), "Robot");
  second.addParam(OvConfigArg("Extra", &c, ""), "Robot");

  std::set<std::string> written;
  ASSERT_TRUE(first.writeFile(path("two.cfg").c_str(), false, &written));
  ASSERT_TRUE(second.writeFile(path("two.cfg").c_str(), true, &written));
  EXPECT_EQ(std::string("Section Server\n"
                        ";SectionFlags for Server: \n") +
                "Port 1" + blanks(19) + ";\n"
                "Section Robot\n"
                ";SectionFlags for Robot: \n" +
                "Extra 3" + blanks(18) + ";\n",
            readText("two.cfg"));
  EXPECT_EQ((std::set<std::string>{"Port", "Extra"}), written);
}

TEST_F(OvConfigFileTest, OnlyListedSectionsAreWritten)
{
  LogCapture cap(OvLog::Normal);
  int a = 1, b = 2, c = 3;
  OvConfig config(nullptr, true);
  config.addParam(OvConfigArg("Top", &c, ""), "");
  config.addParam(OvConfigArg("A", &a, ""), "First");
  config.addParam(OvConfigArg("B", &b, ""), "Second");
  // Sections are matched without regard to case, so "second" selects Second. The nameless section
  // holding Top is left out as well, as it is not in the list.
  std::list<std::string> only = {"second"};
  ASSERT_TRUE(
      config.writeFile(path("s.cfg").c_str(), false, nullptr, false, &only));
  EXPECT_EQ(std::string("Section Second\n"
                        ";SectionFlags for Second: \n") +
                "B 2" + blanks(22) + ";\n",
            readText("s.cfg"));
}

TEST_F(OvConfigFileTest, RelativeNamesUseTheBaseDirectory)
{
  LogCapture cap(OvLog::Normal);
  int value = 5;
  // The base directory is passed with its closing slash. It applies to writing and reading alike,
  // yet getFileName() later returns the name as given, without the directory.
  OvConfig config((myDir + "/").c_str());
  config.addParam(OvConfigArg("Value", &value, ""), "S");
  ASSERT_TRUE(config.writeFile("rel.cfg"));
  // Looks the file up under the test directory; had it been written elsewhere, the text would come
  // back empty.
  EXPECT_FALSE(readText("rel.cfg").empty());
  // Clears the variable so that the 5 checked below has to come from the file.
  value = 0;
  ASSERT_TRUE(config.parseFile("rel.cfg"));
  EXPECT_EQ(5, value);
  EXPECT_STREQ("rel.cfg", config.getFileName());
}

// An open that fails and a write that fails are logged with different texts, and both make
// writeFile return false.
TEST_F(OvConfigFileTest, WriteFailuresAreReported)
{
  LogCapture cap(OvLog::Terse);
  int value = 5;
  OvConfig config;
  config.addParam(OvConfigArg("Value", &value, ""), "S");

  std::string missing = path("no/such/dir.cfg");
  EXPECT_FALSE(config.writeFile(missing.c_str()));
  EXPECT_TRUE(cap.contains("OvConfig: Cannot open file '" + missing +
                           "' for writing"));

  // A full device accepts the open and fails when the text is flushed.
  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  cap.clear();
  EXPECT_FALSE(config.writeFile("/dev/full"));
  EXPECT_TRUE(cap.contains("OvConfig: Could not write file '/dev/full'"));
}

TEST_F(OvConfigFileTest, AFailedWriteLeavesTheOldFileAndAGoodOneKeepsItsPermissions)
{
  LogCapture cap(OvLog::Terse);
  // Longer than the 1024 byte limit set below, so the write breaks off part way, yet short enough
  // to fit the buffer with its terminating null.
  std::string text(4000, 'x');
  char buffer[4096];
  std::strcpy(buffer, text.c_str());
  OvConfig config;
  config.addParam(OvConfigArg("Text", buffer, "", sizeof(buffer)), "S");

  const std::string old = "Section S\nText old\n";
  const std::string target = writeText("keep.cfg", old);
  // Sets definite permissions so the last check can tell whether a successful rewrite kept them.
  ASSERT_EQ(0, chmod(target.c_str(), 0640));
  {
    // The text is cut short on its way to the disk.
    FileSizeLimit limit(1024);
    // The limit holds for this block alone; the same text has to be written in full further down.
    ASSERT_TRUE(limit.ok());
    EXPECT_FALSE(config.writeFile(target.c_str()));
  }
  EXPECT_TRUE(cap.contains("OvConfig: Could not write file '" + target + "'"));
  EXPECT_EQ(old, readText("keep.cfg"));
  // Listing the directory shows that the failed write left no partly written file beside the old
  // one.
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(myDir))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(std::vector<std::string>{"keep.cfg"}, names);

  ASSERT_TRUE(config.writeFile(target.c_str()));
  EXPECT_NE(std::string::npos, readText("keep.cfg").find(text));
  struct stat info;
  ASSERT_EQ(0, stat(target.c_str(), &info));
  // The mask drops the file type bits of st_mode and leaves the permissions.
  EXPECT_EQ(0640u, info.st_mode & 0777u);
}

TEST_F(OvConfigFileTest, ALineBreakInANameOrTextIsRefusedAndTheFileKeptAsItWas)
{
  // Each line break would end its line and start one that sets Port: the
  // format cannot carry it, so the write is refused before the file is
  // touched, whether it replaces the file or appends to it.
  struct Case
  {
    const char *name;
    const char *sectionName;
    const char *paramName;
    const char *text;    // the value of the text parameter
    const char *goal;    // a line of the functor parameter, or null
    const char *unknown; // the text of a saved unknown line, or null
    // The reason that ends the log line, after the file name. A line break within a quoted name
    // appears there as a backslash and a letter, so the message itself stays on one line.
    const char *logged;
  };
  // Each row puts a break in one place and keeps the other texts plain, so the logged reason can
  // name just that place. A carriage return alone is refused as well.
  const Case cases[] = {
      {"text value", "Extra", "Host", "a\nPort 9", nullptr, nullptr,
       "the value of parameter 'Host' in section 'Extra' holds a line break"},
      {"text value with CR LF", "Extra", "Host", "a\r\nPort 9", nullptr,
       nullptr,
       "the value of parameter 'Host' in section 'Extra' holds a line break"},
      {"carriage return alone", "Extra", "Host", "a\r", nullptr, nullptr,
       "the value of parameter 'Host' in section 'Extra' holds a line break"},
      {"section name", "Extra\nPort 9", "Host", "a", nullptr, nullptr,
       "the name of section 'Extra\\nPort 9' holds a line break"},
      {"parameter name", "Extra", "Host\nPort 9", "a", nullptr, nullptr,
       "the name of parameter 'Host\\nPort 9' in section 'Extra' holds a "
       "line break"},
      {"functor line", "Extra", "Host", "a", "Dock\nPort 9", nullptr,
       "a line of parameter 'Goal' in section 'Extra' holds a line break"},
      {"saved unknown text", "Extra", "Host", "a", nullptr, "b\nPort 9",
       "the value of parameter 'Stray' in section 'Extra' holds a line break"},
  };
  const std::string old = "Section Server\nPort 7272\n";
  for (const Case &c : cases)
  {
    // The check has to come before the file is opened for either mode, since appending would
    // otherwise leave the old text followed by a partial one.
    for (bool append : {false, true})
    {
      SCOPED_TRACE(std::string(c.name) + (append ? ", appending" : ""));
      LogCapture cap(OvLog::Terse);
      int port = 7272;
      GoalList goals;
      if (c.goal != nullptr)
      {
        OvArgumentBuilder line(512);
        // Keeps the text as one piece with its break inside. The list then stores its own copy, as
        // the builder ends with this block.
        line.addPlainAsIs(c.goal);
        goals.add(&line);
      }
      OvConfig config;
      config.addParam(OvConfigArg("Port", &port, ""), "Server");
      config.addParam(OvConfigArg(c.paramName, c.text, ""), c.sectionName);
      config.addParam(
          OvConfigArg("Goal", &goals.mySetter, &goals.myGetter, ""),
          c.sectionName);
      if (c.unknown != nullptr)
        config.addParam(OvConfigArg("Stray", c.unknown), c.sectionName);

      // Written anew on each pass, because the successful write at the end of the pass before
      // replaced the contents.
      const std::string target = writeText("keep.cfg", old);
      EXPECT_FALSE(config.writeFile(target.c_str(), append));
      EXPECT_EQ(old, readText("keep.cfg"));
      // Exactly one message per refused write.
      EXPECT_EQ(1u, cap.count("OvConfig: Cannot write file '" + target +
                              "': " + c.logged))
          << cap.text();

      // Left out of the sections to write, it stops nothing.
      std::list<std::string> serverOnly = {"Server"};
      // The same configuration still holds the bad entry, so this shows that the check covers just
      // the sections about to be written.
      EXPECT_TRUE(config.writeFile(target.c_str(), false, nullptr, false,
                                   &serverOnly));
      EXPECT_EQ("Section Server\n;SectionFlags for Server: \nPort 7272" +
                    blanks(16) + ";\n\n",
                readText("keep.cfg"));
    }
  }
}

// ---------------------------------------------------------------------------
// Reading

TEST_F(OvConfigFileTest, NumbersAndTruthValuesInTheirAcceptedForms)
{
  LogCapture cap(OvLog::Normal);
  int port = 0;
  bool enabled = false;
  double limit = 0;
  char name[32] = "";
  OvConfig config;
  config.addParam(OvConfigArg("Port", &port, ""), "S");
  config.addParam(OvConfigArg("Enabled", &enabled, ""), "S");
  config.addParam(OvConfigArg("Limit", &limit, ""), "S");
  config.addParam(OvConfigArg("Name", name, "", sizeof(name)), "S");
  // Section names and keywords match in any case. The integer takes the hexadecimal 0x10 as 16 and
  // ignores the words after it, the text joins its words with single blanks, and the carriage
  // return at the end of the line is not part of the value.
  writeText("v.cfg", "section s\n"
                     "PORT 0x10 ignored words\n"
                     "enabled TRUE\n"
                     "Limit -INF\n"
                     "Name  big    robot\r\n");
  ASSERT_TRUE(config.parseFile(path("v.cfg").c_str()));
  EXPECT_EQ(16, port);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(std::isinf(limit) && limit < 0);
  EXPECT_STREQ("big robot", name);
}

TEST_F(OvConfigFileTest, BadValuesGiveTheirErrorTexts)
{
  LogCapture cap(OvLog::Verbose);
  int port = 7;
  bool enabled = false;
  double speed = 1;
  char name[8] = "old";
  OvConfig config;
  config.addParam(OvConfigArg("Port", &port, "", 1, 65535), "S");
  config.addParam(OvConfigArg("Enabled", &enabled, ""), "S");
  config.addParam(OvConfigArg("Speed", &speed, "", 0.0), "S");
  config.addParam(OvConfigArg("Name", name, "", sizeof(name)), "S");
  // Enters section S the way a "Section S" line would. The cases below go straight to
  // parseArgument with no file around them, and the parameters belong to that section.
  OvArgumentBuilder sectionLine;
  sectionLine.addPlain("S");
  ASSERT_TRUE(config.parseSection(&sectionLine, nullptr, 0));

  struct Case
  {
    // Given in lower case, while the expected messages show the name as it was registered.
    const char *keyword;
    const char *value;
    // The text for the caller's buffer. The log has its own wording, kept in logLine, and also its
    // own number format: -1 appears there with ten decimals.
    const char *error;
    const char *logLine;
  };
  // Covers text that is not a number, numbers outside the limits, a word that is no truth value,
  // and a text too long: "much too long" has 13 characters, while the 8 character buffer holds 7
  // and a null.
  const Case cases[] = {
      {"port", "12abc",
       "Port is an integer parameter but was given non-integer argument of "
       "'12abc'",
       "OvConfig: parameter 'Port' is an integer parameter but was given "
       "non-integer argument of '12abc'"},
      {"port", "70000", "Port value of 70000 is above maximum of 65535.",
       "OvConfig: Could not set parameter 'Port' to '70000'"},
      {"speed", "fast",
       "Speed is a double parameter but was given non-double argument of "
       "'fast'",
       "OvConfig: parameter 'Speed' is a double parameter but was given "
       "non-double argument of 'fast'"},
      {"speed", "-1", "Speed value of -1 is below minimum of 0.",
       "OvConfig: Could not set parameter 'Speed' to '-1.0000000000'"},
      {"enabled", "yes",
       "Enabled is a bool parameter but was given non-bool argument of 'yes'",
       "OvConfig: parameter 'Enabled' is a bool parameter but was given "
       "non-bool argument of 'yes'"},
      {"name", "much too long", "Name could not be set to 'much too long'.",
       "OvConfig: Could not set string parameter 'Name' to 'much too long'"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.keyword) + " " + c.value);
    OvArgumentBuilder line;
    // The keyword travels as the builder's extra string and the value as its arguments.
    line.setExtraString(c.keyword);
    line.addPlain(c.value);
    char error[256];
    // Old text in the buffer shows that the message replaces what was there and is not added to
    // it.
    strcpy(error, "earlier text");
    cap.clear();
    EXPECT_FALSE(config.parseArgument(&line, error, sizeof(error)));
    EXPECT_STREQ(c.error, error);
    EXPECT_TRUE(cap.contains(c.logLine)) << cap.text();
  }
  // Nothing refused reached a variable.
  EXPECT_EQ(7, port);
  EXPECT_DOUBLE_EQ(1, speed);
  EXPECT_FALSE(enabled);
  EXPECT_STREQ("old", name);

  // A line without a value sets nothing and is no failure.
  OvArgumentBuilder bare;
  bare.setExtraString("port");
  cap.clear();
  // No error buffer is needed: null with size 0 is accepted.
  EXPECT_TRUE(config.parseArgument(&bare, nullptr, 0));
  EXPECT_TRUE(cap.contains("OvConfig: parameter 'Port' has no argument."));
  EXPECT_EQ(7, port);
}

TEST_F(OvConfigFileTest, ARefusedLineFailsTheReadAndStopsBeforeCallbacks)
{
  LogCapture cap(OvLog::Terse);
  int port = 0, retries = 0;
  Watcher watcher;
  OvConfig config;
  config.addParam(OvConfigArg("Port", &port, ""), "S");
  config.addParam(OvConfigArg("Retries", &retries, ""), "S");
  config.addProcessFileCB(&watcher.myFunctor, 1);
  writeText("bad.cfg", "Section S\n"
                       "Port 12abc\n"
                       "Retries 4\n");

  EXPECT_FALSE(config.parseFile(path("bad.cfg").c_str(), false));
  EXPECT_EQ(0, retries);
  EXPECT_EQ(0, watcher.myRuns);
  EXPECT_TRUE(cap.contains("OvConfig: parameter 'Port' is an integer "
                           "parameter but was given non-integer argument of "
                           "'12abc'"));
  EXPECT_TRUE(cap.contains("## Last error on line 2 of file '" +
                           path("bad.cfg") + "'"));

  // Continuing reads the rest and runs the callbacks, but still fails.
  EXPECT_FALSE(config.parseFile(path("bad.cfg").c_str(), true));
  EXPECT_EQ(4, retries);
  EXPECT_EQ(1, watcher.myRuns);
}

// The third argument silences the log message about the missing file; the result is false either
// way.
TEST_F(OvConfigFileTest, MissingFilesFailQuietlyWhenAsked)
{
  LogCapture cap(OvLog::Terse);
  OvConfig config;
  EXPECT_FALSE(config.parseFile(path("missing.cfg").c_str()));
  EXPECT_TRUE(cap.contains("Could not open file"));
  cap.clear();
  EXPECT_FALSE(config.parseFile(path("missing.cfg").c_str(), false, true));
  EXPECT_FALSE(cap.contains("Could not open file"));
}

// Lines no parameter claims are saved and written back in the section they came from. Runs of
// blanks shrink to one, and "Lonely", having no value, is written with a blank after it. In
// Mystery the stray Port line comes back as "port", because that keyword is registered for Server,
// while Colour keeps its capital.
TEST_F(OvConfigFileTest, UnknownValuesOfSeveralWordsSurviveARoundTrip)
{
  LogCapture cap(OvLog::Normal);
  writeText("in.cfg", "Stray value here\n"
                      "Section Server\n"
                      "Port 8080\n"
                      "Motto keep calm   and carry on\n"
                      "Lonely\n"
                      "Section Mystery\n"
                      "Colour deep blue\n"
                      "Port 99\n");
  int port = 0;
  OvConfig config;
  config.addParam(OvConfigArg("Port", &port, ""), "Server");
  ASSERT_TRUE(config.parseFile(path("in.cfg").c_str()));
  EXPECT_EQ(8080, port);

  const std::string expected =
      std::string(";SectionFlags for : \n"
                  "Stray value here\n"
                  "\n"
                  "\n"
                  "Section Server\n"
                  ";SectionFlags for Server: \n") +
      "Port 8080" + blanks(16) + ";\n"
      "\n"
      "Motto keep calm and carry on\n"
      "\n"
      "Lonely \n"
      "\n"
      "\n"
      "Section Mystery\n"
      ";SectionFlags for Mystery: \n"
      "Colour deep blue\n"
      "\n"
      "port 99\n"
      "\n";
  ASSERT_TRUE(config.writeFile(path("out.cfg").c_str()));
  EXPECT_EQ(expected, readText("out.cfg"));

  // A fresh object reading what was written writes the same text again.
  int port2 = 0;
  OvConfig again;
  again.addParam(OvConfigArg("Port", &port2, ""), "Server");
  ASSERT_TRUE(again.parseFile(path("out.cfg").c_str()));
  ASSERT_TRUE(again.writeFile(path("out2.cfg").c_str()));
  EXPECT_EQ(expected, readText("out2.cfg"));
}

// A backslash before a blank is how the file format writes a blank that belongs to a text, and
// values are followed by padding blanks. A value that ends in a backslash therefore has to be
// written so that its end isn't taken for such an escape.
TEST_F(OvConfigFileTest, OneWordTextsEndingInABackslashSurviveARoundTrip)
{
  LogCapture cap(OvLog::Normal);
  // A short value, a lone backslash, a value past the padding column, and
  // two backslashes at the end.
  const char *const cases[] = {"C:\\maps\\", "\\", "x\\",
                               "C:\\a\\rather\\long\\folder\\name\\",
                               "share\\\\"};
  for (const char *value : cases)
  {
    SCOPED_TRACE(value);
    char dir[64];
    strcpy(dir, value);
    int port = 7;
    OvConfig writer;
    writer.addParam(OvConfigArg("Dir", dir, "Map folder", sizeof(dir)), "S");
    // Stands after Dir, so reading it back as 7 shows that the end of the Dir line did not disturb
    // the line that follows.
    writer.addParam(OvConfigArg("Port", &port, ""), "S");
    ASSERT_TRUE(writer.writeFile(path("dir.cfg").c_str()));

    char readDir[64] = "";
    int readPort = 0;
    OvConfig reader;
    reader.addParam(OvConfigArg("Dir", readDir, "Map folder", sizeof(readDir)),
                    "S");
    reader.addParam(OvConfigArg("Port", &readPort, ""), "S");
    ASSERT_TRUE(reader.parseFile(path("dir.cfg").c_str()));
    EXPECT_STREQ(value, readDir);
    EXPECT_EQ(7, readPort);
  }
}

// Both entries have the name Port and the stray one is written first. Counting it as the parameter
// would leave out the real line under the rule of one line per name, and the value 8080 would be
// missing from the file.
TEST_F(OvConfigFileTest, AStrayQuotedLineNamingAParameterDoesNotHideIt)
{
  LogCapture cap(OvLog::Normal);
  // The unclosed quote makes the whole line the keyword; the remainder
  // handler then saves it as an unknown entry named exactly Port, in the
  // section before the parameter's own.
  writeText("in.cfg", "\"Port 5\n"
                      "Section Server\n"
                      "Port 8080\n");
  int port = 0;
  OvConfig config;
  config.addParam(OvConfigArg("Port", &port, ""), "Server");
  ASSERT_TRUE(config.parseFile(path("in.cfg").c_str()));
  ASSERT_EQ(8080, port);
  ASSERT_TRUE(config.writeFile(path("out.cfg").c_str()));

  int readPort = 0;
  OvConfig again;
  again.addParam(OvConfigArg("Port", &readPort, ""), "Server");
  // readPort starts at 0, so 8080 has to come from the parameter's own line in the written file.
  ASSERT_TRUE(again.parseFile(path("out.cfg").c_str()));
  EXPECT_EQ(8080, readPort);

  // A second round trip keeps the value too.
  ASSERT_TRUE(again.writeFile(path("out2.cfg").c_str()));
  int thirdPort = 0;
  OvConfig third;
  third.addParam(OvConfigArg("Port", &thirdPort, ""), "Server");
  ASSERT_TRUE(third.parseFile(path("out2.cfg").c_str()));
  EXPECT_EQ(8080, thirdPort);
}

TEST_F(OvConfigFileTest, AnUnknownNameWithAnEscapedBlankDoesNotReadBackAsAParameter)
{
  LogCapture cap(OvLog::Normal);
  // "Host\ " is no keyword of the configuration; the line is kept as an
  // unknown entry named "Host " (blank included), with no value. Written
  // with the blank bare, it would read back as Host with an empty value.
  writeText("in.cfg", "Section Server\n"
                      "Host\\ \n"
                      "Port 8080\n");
  char host[32] = "localhost";
  int port = 0;
  OvConfig config;
  config.addParam(OvConfigArg("Host", host, "", sizeof(host)), "Server");
  config.addParam(OvConfigArg("Port", &port, ""), "Server");
  ASSERT_TRUE(config.parseFile(path("in.cfg").c_str()));
  ASSERT_TRUE(config.writeFile(path("out.cfg").c_str()));

  char readHost[32] = "";
  int readPort = 0;
  OvConfig again;
  again.addParam(OvConfigArg("Host", readHost, "", sizeof(readHost)), "Server");
  again.addParam(OvConfigArg("Port", &readPort, ""), "Server");
  ASSERT_TRUE(again.parseFile(path("out.cfg").c_str()));
  // The value comes from the written Host line; the entry named "Host " beside it must not have
  // set it to an empty text.
  EXPECT_STREQ("localhost", readHost);
  EXPECT_EQ(8080, readPort);
  // The saved line sits behind the registered parameters in the section's list, hence back().
  EXPECT_STREQ("Host ",
               again.findSection("Server")->getParams()->back().getName());

  // Saved again, the file stays the same.
  ASSERT_TRUE(again.writeFile(path("out2.cfg").c_str()));
  EXPECT_EQ(readText("out.cfg"), readText("out2.cfg"));
}

// Bare blanks only separate the words of a section name, so "Two  Words" is kept with one blank.
// An escaped blank is part of the name and has to be escaped again on writing.
TEST_F(OvConfigFileTest, SectionNamesWithEscapedBlanksReadBackWhole)
{
  LogCapture cap(OvLog::Normal);
  // Unknown sections named " Robot" and " " (blanks escaped): written with
  // the blanks bare, the first read back as the section Robot, so that its
  // line set the parameter Speed, and the second as the nameless section,
  // where a parameter's keyword fails the read.
  writeText("in.cfg", "Section \\ Robot\n"
                      "Speed 5\n"
                      "Section \\ \n"
                      "Speed 6\n"
                      "Section Two  Words\n"
                      "Section Robot\n"
                      "Speed 2\n");
  double speed = 0;
  OvConfig config;
  config.addParam(OvConfigArg("Speed", &speed, ""), "Robot");
  ASSERT_TRUE(config.parseFile(path("in.cfg").c_str()));
  ASSERT_EQ(2, speed);
  ASSERT_TRUE(config.writeFile(path("out.cfg").c_str()));
  const std::string written = readText("out.cfg");
  EXPECT_NE(std::string::npos, written.find("Section \\ Robot\n"));
  EXPECT_NE(std::string::npos, written.find("Section \\ \n"));
  // A name whose words are single blanks apart is written as it stands.
  EXPECT_NE(std::string::npos, written.find("Section Two Words\n"));

  double readSpeed = 0;
  OvConfig again;
  again.addParam(OvConfigArg("Speed", &readSpeed, ""), "Robot");
  // Streamed into the assertion below, so a failed read shows its reason.
  char error[256] = "";
  ASSERT_TRUE(again.parseFile(path("out.cfg").c_str(), false, false, error,
                              sizeof(error)))
      << error;
  EXPECT_EQ(2, readSpeed);
  // Both names are looked up with their blanks, which shows they came back as sections of their
  // own rather than as Robot or the nameless one.
  EXPECT_NE(nullptr, again.findSection(" Robot"));
  EXPECT_NE(nullptr, again.findSection(" "));
  ASSERT_TRUE(again.writeFile(path("out2.cfg").c_str()));
  EXPECT_EQ(written, readText("out2.cfg"));
}

TEST_F(OvConfigFileTest, StrayQuotedLinesNamedSectionOrQuotedReadBackAsThemselves)
{
  LogCapture cap(OvLog::Normal);
  // The first line is kept as an unknown entry named "Section"; written
  // bare, it switched to the section Robot, where the line after it named
  // the parameter Log with a value that fails the read. The next is kept
  // under the name "Host (its quote included). In Robot, the stray lines
  // naming Log (in any case) were written bare after the parameter and set
  // it, and the last one, kept under an empty name, lost its first word and
  // then named Log too.
  writeText("in.cfg", "\"Section Robot\n"
                      "Log maybe\n"
                      "\"\"Host 5\n"
                      "Section Robot\n"
                      "\"log maybe\n"
                      "\"Log 1\n"
                      "Log false\n"
                      "\"\"log \xff\n");
  bool log = true;
  char host[16] = "localhost";
  OvConfig config;
  config.addParam(OvConfigArg("Log", &log, ""), "Robot");
  config.addParam(OvConfigArg("Host", host, "", sizeof(host)), "Robot");
  ASSERT_TRUE(config.parseFile(path("in.cfg").c_str()));
  // Only the plain "Log false" line may set the parameter. The variable started as true, so false
  // shows that this line was applied, and the successful read shows that the stray ones were not
  // tried as values.
  ASSERT_FALSE(log);
  ASSERT_TRUE(config.writeFile(path("out.cfg").c_str()));

  // Starts as true here too, so the false checked below has to come from the written file.
  bool readLog = true;
  char readHost[16] = "";
  OvConfig again;
  again.addParam(OvConfigArg("Log", &readLog, ""), "Robot");
  again.addParam(OvConfigArg("Host", readHost, "", sizeof(readHost)), "Robot");
  char error[256] = "";
  ASSERT_TRUE(again.parseFile(path("out.cfg").c_str(), false, false, error,
                              sizeof(error)))
      << error;
  EXPECT_FALSE(readLog);
  EXPECT_STREQ("localhost", readHost);
  ASSERT_TRUE(again.writeFile(path("out2.cfg").c_str()));
  EXPECT_EQ(readText("out.cfg"), readText("out2.cfg"));
}

TEST_F(OvConfigFileTest, TextsWithBlanksAtTheEndsOrSideBySideReadBackWhole)
{
  LogCapture cap(OvLog::Normal);
  // Such blanks only come from escapes (or from code); written bare, the
  // reader would drop them, and with a trailing one a backslash before it.
  const char *const cases[] = {"\\ ", " lead", "trail ", "two  blanks", " ",
                               "C:\\maps\\ ", "a\\ b"};
  for (const char *value : cases)
  {
    SCOPED_TRACE(std::string("'") + value + "'");
    char dir[32];
    strcpy(dir, value);
    GoalList goals;
    goals.addLine("Home 0 0");
    OvConfig writer;
    writer.addParam(OvConfigArg("Dir", dir, "", sizeof(dir)), "S");
    writer.addParam(OvConfigArg("Goal", &goals.mySetter, &goals.myGetter, ""),
                    "S");
    // A line of a functor parameter with the same text after its first word.
    OvArgumentBuilder line(512);
    // Two separate pieces: the first word and then the value with its blanks intact. addLine()
    // would not do here, because addPlain splits its text at blanks.
    line.addPlainAsIs("Dock");
    line.addPlainAsIs(value);
    goals.add(&line);
    ASSERT_TRUE(writer.writeFile(path("dir.cfg").c_str()));

    char readDir[32] = "";
    GoalList readGoals;
    OvConfig reader;
    reader.addParam(OvConfigArg("Dir", readDir, "", sizeof(readDir)), "S");
    reader.addParam(
        OvConfigArg("Goal", &readGoals.mySetter, &readGoals.myGetter, ""), "S");
    ASSERT_TRUE(reader.parseFile(path("dir.cfg").c_str()));
    EXPECT_STREQ(value, readDir);
    // Compares the plain "Home 0 0" line as well, so escaping the one line must leave its
    // neighbour unchanged.
    EXPECT_EQ(goals.lines(), readGoals.lines());
  }

  // Words a single blank apart are written as they stand.
  char dir[32] = "two words";
  OvConfig writer;
  writer.addParam(OvConfigArg("Dir", dir, "", sizeof(dir)), "S");
  ASSERT_TRUE(writer.writeFile(path("plain.cfg").c_str()));
  // The line break in front ties the match to the start of a line, and the blank behind it is
  // padding, so neither quotes nor backslashes can be present.
  EXPECT_NE(std::string::npos, readText("plain.cfg").find("\nDir two words "));
}

// Reading two files into one configuration does not update a saved unknown line: Motto keeps
// "one", and no second entry is added, so the list holds Port and Motto. A fresh configuration
// reading the second file takes "two".
TEST_F(OvConfigFileTest, ASavedUnknownKeepsItsFirstTextInTheSameObject)
{
  LogCapture cap(OvLog::Normal);
  int port = 0;
  OvConfig config;
  config.addParam(OvConfigArg("Port", &port, ""), "Server");
  writeText("one.cfg", "Section Server\nMotto one\n");
  writeText("two.cfg", "Section Server\nMotto two\n");
  ASSERT_TRUE(config.parseFile(path("one.cfg").c_str()));
  ASSERT_TRUE(config.parseFile(path("two.cfg").c_str()));

  std::list<OvConfigArg> *params = config.findSection("Server")->getParams();
  ASSERT_EQ(2u, params->size());
  EXPECT_STREQ("one", params->back().getString());

  int port2 = 0;
  OvConfig fresh;
  fresh.addParam(OvConfigArg("Port", &port2, ""), "Server");
  ASSERT_TRUE(fresh.parseFile(path("two.cfg").c_str()));
  EXPECT_STREQ("two",
               fresh.findSection("Server")->getParams()->back().getString());
}

// With saving turned off, the lines under Foo are dropped, and its Port 5 does not reach the Port
// of Server. The section count of 1 and the parameter count of 1 show that nothing was added for
// Foo, Other or Unknown.
TEST_F(OvConfigFileTest, UnknownSectionsAreIgnoredWithoutSaveUnknown)
{
  LogCapture cap(OvLog::Normal);
  int port = 1;
  OvConfig config(nullptr, false, false, false, /*saveUnknown*/ false);
  config.addParam(OvConfigArg("Port", &port, ""), "Server");
  writeText("u.cfg", "Section Foo\nPort 5\nOther 1\nSection Server\nPort 6\n"
                     "Unknown 2\n");
  ASSERT_TRUE(config.parseFile(path("u.cfg").c_str()));
  EXPECT_EQ(6, port);
  EXPECT_TRUE(cap.contains("OvConfig: Ignoring unknown section 'Foo'"));
  EXPECT_EQ(1u, config.getSections()->size());
  EXPECT_EQ(1u, config.findSection("Server")->getParams()->size());
}

TEST_F(OvConfigFileTest, FailOnBadSectionBreaksTheSection)
{
  LogCapture cap(OvLog::Verbose);
  int port = 1;
  Watcher watcher;
  OvConfig config(nullptr, false, false, /*failOnBadSection*/ true);
  config.addParam(OvConfigArg("Port", &port, ""), "Server");
  config.addProcessFileCB(&watcher.myFunctor);
  writeText("f.cfg", "Section Foo\nPort 5\nPort 6\nSection Server\nPort 7\n");

  // Stops at the unknown section, before any parameter is read, so port keeps its 1 and the
  // callback doesn't run.
  EXPECT_FALSE(config.parseFile(path("f.cfg").c_str(), false));
  EXPECT_EQ(1, port);
  EXPECT_EQ(0, watcher.myRuns);
  EXPECT_TRUE(
      cap.contains("OvConfig: Could not find section 'Foo', failing"));

  cap.clear();
  // Going on, the read skips both lines under Foo, and the Server line ends the broken state so
  // that Port 7 is applied. Callbacks run, but the result is still false.
  EXPECT_FALSE(config.parseFile(path("f.cfg").c_str(), true));
  EXPECT_EQ(7, port);
  EXPECT_EQ(2u, cap.count("OvConfig: Skipping parameter port because section "
                          "broken"));
  EXPECT_EQ(1, watcher.myRuns);
  EXPECT_EQ(nullptr, config.findSection("Foo"));

  OvArgumentBuilder foo;
  foo.addPlain("Foo");
  char error[128] = "";
  // Naming an unknown section directly leaves the configuration in the same broken state, which
  // makes the next parseArgument fail whatever its value.
  EXPECT_FALSE(config.parseSection(&foo, error, sizeof(error)));
  EXPECT_STREQ("OvConfig: Could not find section 'Foo'", error);
  OvArgumentBuilder line;
  line.setExtraString("port");
  line.addPlain("3");
  EXPECT_FALSE(config.parseArgument(&line, error, sizeof(error)));
  EXPECT_STREQ("Failed because broken config section", error);
}

TEST_F(OvConfigFileTest, OnlyTheChosenSectionsAreRead)
{
  LogCapture cap(OvLog::Verbose);
  int a = 0, b = 0;
  OvConfig config;
  config.addParam(OvConfigArg("A", &a, ""), "First");
  config.addParam(OvConfigArg("B", &b, ""), "Second");
  writeText("c.cfg", "Section First\nA 1\nSection Second\nB 2\nC 3\n"
                     "Section New\nD 4\n");

  // "Third" is not in the file, and that alone does not fail the read. Names match without regard
  // to case here as well.
  std::list<std::string> only = {"second", "Third"};
  ASSERT_TRUE(config.parseFile(path("c.cfg").c_str(), false, false, nullptr,
                               0, &only));
  EXPECT_EQ(0, a);
  EXPECT_EQ(2, b);
  EXPECT_TRUE(cap.contains("Will parse section(s) 'second' 'Third' "));
  EXPECT_TRUE(cap.contains("OvConfig: ignoring section 'First'"));
  // Unknown lines and sections are not saved on a partial read.
  EXPECT_EQ(2u, config.getSections()->size());
  EXPECT_EQ(1u, config.findSection("Second")->getParams()->size());

  // The choice lasts one read.
  cap.clear();
  ASSERT_TRUE(config.parseFile(path("c.cfg").c_str()));
  EXPECT_EQ(1, a);
  EXPECT_TRUE(cap.contains("Will parse all sections"));
}

// The first file ends inside section B, but the next read starts outside any section, so its Port
// line is refused rather than applied to B again. Calling parseArgument afterwards fails too, with
// a slightly different text.
TEST_F(OvConfigFileTest, ANameInTwoSectionsNeedsASectionLine)
{
  LogCapture cap(OvLog::Normal);
  int a = 0, b = 0;
  OvConfig config;
  config.addParam(OvConfigArg("Port", &a, ""), "A");
  config.addParam(OvConfigArg("Port", &b, ""), "B");
  writeText("first.cfg", "Section B\nPort 2\n");
  writeText("second.cfg", "Port 5\n");
  ASSERT_TRUE(config.parseFile(path("first.cfg").c_str()));
  EXPECT_EQ(0, a);
  EXPECT_EQ(2, b);

  EXPECT_FALSE(config.parseFile(path("second.cfg").c_str()));
  EXPECT_TRUE(cap.contains(
      "OvConfig: port not in a section, client needs an upgrade"));
  EXPECT_EQ(2, b);

  OvArgumentBuilder line;
  line.setExtraString("port");
  line.addPlain("6");
  char error[128] = "";
  EXPECT_FALSE(config.parseArgument(&line, error, sizeof(error)));
  EXPECT_STREQ("port not in section, client needs an upgrade", error);
}

// The parameter holds its own number here instead of pointing at a variable, so original and copy
// can differ. The copy's keywords have to lead to its own entries; otherwise the 9 would land in
// the original.
TEST_F(OvConfigFileTest, ACopyReadsIntoItsOwnParameters)
{
  LogCapture cap(OvLog::Normal);
  OvConfig original;
  original.addParam(OvConfigArg("Port", 1, ""), "Server");
  OvConfig copy(original);
  writeText("p.cfg", "Section Server\nPort 9\n");
  ASSERT_TRUE(copy.parseFile(path("p.cfg").c_str()));
  EXPECT_EQ(9, copy.findSection("Server")->findParam("Port")->getInt());
  EXPECT_EQ(1, original.findSection("Server")->findParam("Port")->getInt());
}

// Assignment drops what target had registered and registers the entries taken from source. A
// leftover registration for Old would take the "Old 3" line as a parameter instead of letting it
// be saved.
TEST_F(OvConfigFileTest, AssignmentRegistersTheNewKeywordsOnly)
{
  LogCapture cap(OvLog::Normal);
  OvConfig source;
  source.addParam(OvConfigArg("Port", 1, ""), "Server");
  OvConfig target;
  target.addParam(OvConfigArg("Old", 1, ""), "Server");
  target = source;

  writeText("a.cfg", "Section Server\nPort 5\nOld 3\n");
  ASSERT_TRUE(target.parseFile(path("a.cfg").c_str()));
  OvConfigSection *server = target.findSection("Server");
  EXPECT_EQ(5, server->findParam("Port")->getInt());
  // Old is no parameter any more: its line is kept as an unknown one.
  EXPECT_EQ(nullptr, server->findParam("Old"));
  // Port and the saved Old line make two entries, yet findParam() above returned null for Old: it
  // does not report a saved text as a parameter.
  ASSERT_EQ(2u, server->getParams()->size());
  EXPECT_EQ(OvConfigArg::STRING_HOLDER, server->getParams()->back().getType());
  EXPECT_EQ(1, source.findSection("Server")->findParam("Port")->getInt());
}

// ---------------------------------------------------------------------------
// Program arguments

TEST_F(OvConfigFileTest, OptionsNamedLikeParametersAreAppliedAndConsumed)
{
  LogCapture cap(OvLog::Normal);
  int level = 0, port = 0;
  OvConfig config;
  config.addParam(OvConfigArg("LogLevel", &level, ""), "LogConfig");
  config.addParam(OvConfigArg("Port", &port, ""), "Server");

  // Writable arrays, since argv takes pointers to non-const characters.
  char a0[] = "prog", a1[] = "-other", a2[] = "PORT", a3[] = "9",
       a4[] = "-LogLevel", a5[] = "2", a6[] = "tail";
  char *argv[] = {a0, a1, a2, a3, a4, a5, a6, nullptr};
  int argc = 7;
  // The parser works on the caller's argc and argv. PORT and -LogLevel are taken out with their
  // values, so the count goes from 7 to 3 and the rest move up in order. An option matches in any
  // case, with or without the dash.
  OvArgumentParser parser(&argc, argv);
  ASSERT_TRUE(config.parseArgumentParser(&parser));
  EXPECT_EQ(2, level);
  EXPECT_EQ(9, port);
  ASSERT_EQ(3, argc);
  EXPECT_STREQ("prog", argv[0]);
  EXPECT_STREQ("-other", argv[1]);
  EXPECT_STREQ("tail", argv[2]);
}

TEST_F(OvConfigFileTest, OptionsOverrideTheFileBeforeCallbacksRun)
{
  LogCapture cap(OvLog::Normal);
  int level = 0;
  Watcher watcher(&level);
  OvConfig config;
  config.addParam(OvConfigArg("LogLevel", &level, ""), "LogConfig");
  config.addProcessFileCB(&watcher.myFunctor);
  OvArgumentBuilder args;
  args.addPlain("prog -loglevel 2");
  OvArgumentParser parser(&args);
  // Has to come before parseFile, which then applies the options itself. The parser is passed by
  // address and has to live through that read.
  config.useArgumentParser(&parser);
  writeText("l.cfg", "Section LogConfig\nLogLevel 1\n");

  ASSERT_TRUE(config.parseFile(path("l.cfg").c_str()));
  EXPECT_EQ(2, level);
  // The file sets 1 and the option sets 2. Seeing 2 during the callback shows that the options
  // were applied before it ran, not just before parseFile returned.
  EXPECT_EQ(2, watcher.mySeen);
  // Just the program name remains, so the option and its value were consumed here too.
  EXPECT_EQ(1u, parser.getArgc());
}

// The file itself is fine and its Port 6 is applied first. The bad option then leaves that value
// alone, fails the whole read, puts its reason in the error buffer and keeps the callback from
// running.
TEST_F(OvConfigFileTest, ARefusedOptionFailsWithItsText)
{
  LogCapture cap(OvLog::Normal);
  int port = 5;
  Watcher watcher;
  OvConfig config;
  config.addParam(OvConfigArg("Port", &port, ""), "Server");
  config.addProcessFileCB(&watcher.myFunctor);
  OvArgumentBuilder args;
  args.addPlain("prog -Port abc");
  OvArgumentParser parser(&args);
  config.useArgumentParser(&parser);
  writeText("o.cfg", "Section Server\nPort 6\n");

  char error[256] = "";
  EXPECT_FALSE(config.parseFile(path("o.cfg").c_str(), false, false, error,
                                sizeof(error)));
  EXPECT_STREQ("Port is an integer parameter but was given non-integer "
               "argument of 'abc'",
               error);
  EXPECT_EQ(6, port);
  EXPECT_EQ(0, watcher.myRuns);
}

TEST_F(OvConfigFileTest, ABrokenArgumentArrayIsReported)
{
  LogCapture cap(OvLog::Terse);
  int port = 0;
  OvConfig config;
  config.addParam(OvConfigArg("Port", &port, ""), "Server");
  char a0[] = "prog";
  char *argv[] = {a0, nullptr, nullptr};
  // Claims two arguments while argv[1] is null. The parse reports this as a setup error, in the
  // buffer and in the log, each with its own wording.
  int argc = 2;
  OvArgumentParser parser(&argc, argv);
  char error[128] = "";
  EXPECT_FALSE(config.parseArgumentParser(&parser, false, error, sizeof(error)));
  EXPECT_STREQ("OvConfig set up wrong (parseArgumentParser broken).", error);
  EXPECT_TRUE(
      cap.contains("OvConfig: set up wrong (parseArgumentParser broken)."));
}
