/*
 * Exercises a parser of keyword-led text, from single lines up to whole files and open streams. A
 * line goes through parse or parseFile into the parser, which cuts off comments, looks up the
 * keyword and calls the functor registered for it; Handler records that call and decides whether
 * the line is accepted. The tests then compare the recorded calls, the error buffer and the
 * captured log. Line numbers run on across parse calls within a test, so the expected numbers
 * depend on the order and count of the lines fed in.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OvArgumentBuilder.h"
#include "OvFileParser.h"
#include "OvFunctor.h"
#include "OvLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

/// One call a handler received.
struct Call
{
  std::string keyword; // the builder's extra string
  std::vector<std::string> args;
  std::string fullString;
  // Tells whether the parser offered room for an error text; it offers none once an earlier error
  // is in the buffer.
  bool hadBuffer;
  unsigned int bufferLen;
};

/// A keyword handler in both forms; it records each call and answers with
/// myResult, writing myErrorText into the buffer when it refuses.
class Handler
{
public:
  // Both functors are bound to this very object, so a Handler has to outlive its use by a parser,
  // and a copy would carry functors that still call the original.
  Handler()
      : myPlain(this, &Handler::plain),
        myWithError(this, &Handler::withError)
  {
  }

  bool plain(OvArgumentBuilder *builder)
  {
    record(builder, nullptr, 0);
    return react();
  }

  bool withError(OvArgumentBuilder *builder, char *buffer, unsigned int len)
  {
    // Recording comes before react, so that myAction can look at the current call through
    // myCalls.back() and set myResult from it.
    record(builder, buffer, len);
    bool result = react();
    // The text is written only on refusal, and snprintf cuts it to the length the parser passed,
    // terminator included.
    if (!result && buffer != nullptr && !myErrorText.empty())
      snprintf(buffer, len, "%s", myErrorText.c_str());
    return result;
  }

  std::vector<Call> myCalls;
  bool myResult = true;
  std::string myErrorText;
  // Runs inside the handler call, after the call is recorded and before myResult is read; left
  // empty, it does nothing.
  std::function<void()> myAction;
  OvRetFunctor1C<bool, Handler, OvArgumentBuilder *> myPlain;
  OvRetFunctor3C<bool, Handler, OvArgumentBuilder *, char *, unsigned int>
      myWithError;

private:
  void record(OvArgumentBuilder *builder, char *buffer, unsigned int len)
  {
    Call call;
    call.keyword = builder->getExtraString();
    // The words are copied into strings, so the record stays valid whatever becomes of the builder
    // after the call.
    for (unsigned int i = 0; i < builder->getArgc(); ++i)
      call.args.push_back(builder->getArg(i));
    call.fullString = builder->getFullString();
    call.hadBuffer = buffer != nullptr;
    call.bufferLen = len;
    myCalls.push_back(call);
  }

  bool react()
  {
    if (myAction)
      myAction();
    return myResult;
  }
};

// Keeps a copy of each line passed to its functor, for checking what the parser shows before it
// cuts a line up.
class LineSink
{
public:
  LineSink() : myFunctor(this, &LineSink::take) {}
  void take(const char *line) { myLines.push_back(line); }
  std::vector<std::string> myLines;
  OvFunctor1C<LineSink, const char *> myFunctor;
};

class OvFileParserTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    // The directory exists only if a test asked for one through tempDir.
    if (!myTempDir.empty())
      std::filesystem::remove_all(myTempDir);
  }

  // Matches a whole log line exactly; use loggedPrefix when the rest of the line varies or does
  // not matter.
  bool logged(const std::string &text) const
  {
    for (const std::string &line : myLog.lines())
      if (line == text)
        return true;
    return false;
  }

  bool loggedPrefix(const std::string &prefix) const
  {
    // A line shorter than the prefix simply compares unequal, so no length check is needed.
    for (const std::string &line : myLog.lines())
      if (line.compare(0, prefix.size(), prefix) == 0)
        return true;
    return false;
  }

  // Feeds one line to the shared parser. parseLine takes a writable char pointer, so the text is
  // copied into a zero-terminated array first, which lets the tests pass string literals.
  bool parse(const std::string &text, char *buffer = nullptr,
             size_t len = 0)
  {
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    return myParser.parseLine(line.data(), buffer, len);
  }

  /// A fresh directory for this test, ending in '/'.
  const std::string &tempDir()
  {
    // Made on first use and then reused, so all files of one test land in the same directory.
    if (myTempDir.empty())
    {
      std::string pattern =
          (std::filesystem::temp_directory_path() / "ovfileparserXXXXXX")
              .string();
      // mkdtemp replaces the six X characters in place and so needs a writable, zero-terminated
      // copy of the pattern.
      std::vector<char> name(pattern.begin(), pattern.end());
      name.push_back('\0');
      // On failure myTempDir stays empty. Tests that write files assert on that first, since
      // writeFile would otherwise use a path relative to the working directory.
      if (mkdtemp(name.data()) != nullptr)
        myTempDir = std::string(name.data()) + "/";
    }
    return myTempDir;
  }

  std::string writeFile(const std::string &name, const std::string &text)
  {
    std::string path = tempDir() + name;
    // Binary mode keeps carriage returns, zero bytes and a missing last newline exactly as the
    // test wrote them.
    std::ofstream out(path, std::ios::binary);
    out << text;
    return path;
  }

  // Declared before the parser, so it is constructed first and destroyed after it.
  LogCapture myLog;
  OvFileParser myParser;
  Handler myHandler;
  std::string myTempDir;
};

// A list of several words needs parentheses of its own inside the EXPECT macros, because the
// preprocessor would split it at the commas.
typedef std::vector<std::string> Words;

TEST_F(OvFileParserTest, HandsWordsAfterKeywordToItsHandler)
{
  ASSERT_TRUE(myParser.addHandlerWithError("LogLevel", &myHandler.myWithError));
  ASSERT_TRUE(myParser.addHandler("Section", &myHandler.myPlain));

  EXPECT_TRUE(parse("LogLevel 2 ; the level\n"));
  EXPECT_TRUE(parse("  Section  Two\tWords\n"));
  ASSERT_EQ(myHandler.myCalls.size(), 2u);
  // The handler sees the keyword in lower case, however it was registered or written in the line.
  EXPECT_EQ(myHandler.myCalls[0].keyword, "loglevel");
  EXPECT_EQ(myHandler.myCalls[0].args, Words{"2"});
  EXPECT_EQ(myHandler.myCalls[1].keyword, "section");
  EXPECT_EQ(myHandler.myCalls[1].args, (Words{"Two", "Words"}));
  // The full string is put together from the words: the two blanks and the tab of the input are
  // gone, with single blanks between the words.
  EXPECT_EQ(myHandler.myCalls[1].fullString, "Two Words");
  EXPECT_EQ(myParser.getLineNumber(), 2);
}

TEST_F(OvFileParserTest, SkipsBlankAndCommentLines)
{
  // With a remainder handler in place, a blank or comment line that slipped through as unknown
  // would show up as a call.
  ASSERT_TRUE(myParser.addHandler(nullptr, &myHandler.myPlain));
  const char *lines[] = {"", "\n", "# all comment\n", "; all comment",
                         "\r\n", "   \t # indented comment\n"};
  for (const char *line : lines)
  {
    SCOPED_TRACE(line);
    EXPECT_TRUE(parse(line));
  }
  EXPECT_TRUE(myHandler.myCalls.empty());
  // Skipped lines count too, so that reported numbers match the lines of the source text.
  EXPECT_EQ(myParser.getLineNumber(), 6);
  // An indented comment is reported like plain white space, because nothing is left of it but the
  // blanks in front.
  EXPECT_TRUE(logged("line 6: just white space at start of line"));

  myLog.clear();
  myParser.setQuiet(true);
  EXPECT_TRUE(parse("   \n"));
  EXPECT_FALSE(loggedPrefix("line 7: just white space"));
}

TEST_F(OvFileParserTest, MatchesKeywordsWithoutRegardToCase)
{
  ASSERT_TRUE(myParser.addHandler("LogLevel", &myHandler.myPlain));
  EXPECT_TRUE(parse("LOGLEVEL 1"));
  EXPECT_TRUE(parse("loglevel 2"));
  EXPECT_TRUE(parse("lOgLeVeL 3"));
  ASSERT_EQ(myHandler.myCalls.size(), 3u);
  for (const Call &call : myHandler.myCalls)
    EXPECT_EQ(call.keyword, "loglevel");

  Handler other;
  // Both kinds of handler share one set of keywords, compared without case, so neither form can be
  // registered a second time under another spelling.
  EXPECT_FALSE(myParser.addHandler("LOGLEVEL", &other.myPlain));
  EXPECT_TRUE(logged("There is already a functor to handle keyword 'LOGLEVEL'"));
  EXPECT_FALSE(myParser.addHandlerWithError("loglevel", &other.myWithError));

  myLog.clear();
  myParser.setQuiet(true);
  // Quiet mode silences the message about the duplicate; the refusal itself stays.
  EXPECT_FALSE(myParser.addHandler("logLevel", &other.myPlain));
  EXPECT_TRUE(myLog.lines().empty());
}

struct LineCase
{
  const char *name;
  const char *keyword;
  const char *line;
  Words args;
};

TEST_F(OvFileParserTest, CutsKeywordAndArguments)
{
  // These strings have to outlive the table below, which keeps only pointers to their characters.
  const std::string longKeyword(OvFileParser::MAX_KEYWORD_LENGTH, 'k');
  // The keyword is cut at the maximum length and matches the registered one; the three letters
  // beyond it become the first argument, "KKK", followed by "a".
  const std::string longLine =
      std::string(OvFileParser::MAX_KEYWORD_LENGTH + 3, 'K') + " a";
  // Delimiters are searched for without regard to quotes, so "a;b" in quotes leaves only a quote
  // and an a. A carriage return is dropped wherever it stands, which joins "Log" and "Level" into
  // one keyword.
  const LineCase cases[] = {
      {"quoted keyword", "Max Speed", "\"Max Speed\" 300\n", {"300"}},
      {"quoted keyword without blank after", "Max Speed", "\"Max Speed\"300",
       {"300"}},
      {"delimiter right after keyword", "LogLevel", "LogLevel;2 3", {}},
      {"hash right after keyword", "LogLevel", "LogLevel#2", {}},
      {"comment inside quotes", "Name", "Name \"a;b\"", {"\"a"}},
      {"carriage return and newline", "LogLevel", "LogLevel 2\r\n", {"2"}},
      {"stray carriage return", "LogLevel", "Log\rLevel 2", {"2"}},
      {"nothing after keyword", "LogLevel", "LogLevel", {}},
      {"only blanks after keyword", "LogLevel", "LogLevel \t  \n", {}},
      {"quote inside unquoted keyword", "a\"b", "a\"b c", {"c"}},
      {"over-long keyword", longKeyword.c_str(), longLine.c_str(),
       {"KKK", "a"}},
  };
  for (const LineCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    // A fresh parser and handler for each case keep keywords registered by earlier rows from
    // matching and the call count at one.
    OvFileParser parser;
    Handler handler;
    ASSERT_TRUE(parser.addHandler(c.keyword, &handler.myPlain));
    std::string text(c.line);
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    EXPECT_TRUE(parser.parseLine(line.data()));
    ASSERT_EQ(handler.myCalls.size(), 1u);
    EXPECT_EQ(handler.myCalls[0].args, c.args);
  }
}

TEST_F(OvFileParserTest, RemainderHandlerTakesUnknownLines)
{
  ASSERT_TRUE(myParser.addHandler("Known", &myHandler.myPlain));
  // Without a remainder handler an unknown keyword is only logged and the line still counts as
  // accepted.
  EXPECT_TRUE(parse("Unknown a b\n"));
  EXPECT_TRUE(myHandler.myCalls.empty());
  EXPECT_TRUE(logged("line 1: unknown keyword 'unknown' line 'Unknown a b', continuing"));

  Handler remainder;
  ASSERT_TRUE(myParser.addHandler(nullptr, &remainder.myPlain));
  EXPECT_TRUE(parse("Unknown a b\n"));
  EXPECT_TRUE(parse("  \"Two Words\" 5"));
  ASSERT_EQ(remainder.myCalls.size(), 2u);
  // The remainder handler gets the whole line, its first word included, and an empty keyword. A
  // keyword's own handler gets only the words after it.
  EXPECT_EQ(remainder.myCalls[0].args, (Words{"Unknown", "a", "b"}));
  EXPECT_EQ(remainder.myCalls[0].keyword, "");
  // The closing quote of a quoted keyword stays in.
  EXPECT_EQ(remainder.myCalls[1].args, (Words{"Two", "Words\"", "5"}));

  // There is a single place for a remainder handler, shared by the plain and the error-reporting
  // form.
  EXPECT_FALSE(myParser.addHandlerWithError(nullptr, &remainder.myWithError));
  EXPECT_TRUE(logged("There is already a functor to handle unhandled lines"));
}

TEST_F(OvFileParserTest, FirstErrorOfARunStays)
{
  ASSERT_TRUE(myParser.addHandlerWithError("Speed", &myHandler.myWithError));
  char buffer[100] = "";
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(parse("Speed 1", buffer, sizeof(buffer)));
  EXPECT_TRUE(myHandler.myCalls.back().hadBuffer);
  EXPECT_EQ(myHandler.myCalls.back().bufferLen, 100u);
  EXPECT_STREQ(buffer, "");

  myHandler.myResult = false;
  myHandler.myErrorText = "Speed is out of range";
  EXPECT_FALSE(parse("Speed 9999", buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "Line 7: Speed is out of range");

  myHandler.myErrorText = "a later error";
  EXPECT_FALSE(parse("Speed -1", buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "Line 7: Speed is out of range");
  // With an error already in the buffer, the handler gets a null buffer and length 0, so it cannot
  // overwrite the first message. Handlers therefore have to check the pointer before writing.
  EXPECT_FALSE(myHandler.myCalls.back().hadBuffer);
  EXPECT_EQ(myHandler.myCalls.back().bufferLen, 0u);

  // Accepted lines leave the buffer alone too.
  myHandler.myResult = true;
  EXPECT_TRUE(parse("Speed 1", buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "Line 7: Speed is out of range");
}

TEST_F(OvFileParserTest, RefusalTextNeverOverrunsTheBuffer)
{
  ASSERT_TRUE(myParser.addHandlerWithError("Speed", &myHandler.myWithError));
  myHandler.myResult = false;
  myHandler.myErrorText = std::string(300, 'e');

  char guarded[32];
  memset(guarded, '#', sizeof(guarded));
  // The buffer has to start as an empty string, since parseLine takes existing text for an earlier
  // error and keeps it.
  guarded[0] = '\0';
  EXPECT_FALSE(parse("Speed 1", guarded, 12));
  EXPECT_STREQ(guarded, "Line 1: eee");
  for (size_t i = 12; i < sizeof(guarded); ++i)
    EXPECT_EQ(guarded[i], '#') << "byte " << i;

  // A buffer of size 0 is never written; the handler gets none.
  char untouched = 'u';
  EXPECT_FALSE(parse("Speed 1", &untouched, 0));
  EXPECT_EQ(untouched, 'u');
  EXPECT_FALSE(myHandler.myCalls.back().hadBuffer);

  // A plain handler cannot explain itself: only the line number is given.
  OvFileParser plainParser;
  Handler plain;
  plain.myResult = false;
  ASSERT_TRUE(plainParser.addHandler("Speed", &plain.myPlain));
  char buffer[64] = "";
  char line[] = "Speed 1";
  EXPECT_FALSE(plainParser.parseLine(line, buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "Line 1: ");
}

TEST_F(OvFileParserTest, RecordWithoutFunctorIsARefusedLine)
{
  // Registering a null functor succeeds; the failure shows only when a line with that keyword
  // arrives, which is then refused with a bare line number.
  ASSERT_TRUE(myParser.addHandler("Broken", nullptr));
  char buffer[64] = "";
  EXPECT_FALSE(parse("Broken 1", buffer, sizeof(buffer)));
  EXPECT_TRUE(logged("OvFileParser: Horrible problem with process callbacks"));
  EXPECT_STREQ(buffer, "Line 1: ");
}

TEST_F(OvFileParserTest, RemovesHandlersByKeyword)
{
  ASSERT_TRUE(myParser.addHandler("Speed", &myHandler.myPlain));
  // Log messages repeat the keyword as the caller spelled it, although the lookup ignores case.
  EXPECT_TRUE(logged("keyword 'Speed' handler added"));
  EXPECT_TRUE(myParser.hasHandler("sPeEd"));
  EXPECT_FALSE(myParser.hasHandler("Spee"));
  EXPECT_TRUE(myParser.remHandler("SPEED"));
  EXPECT_FALSE(myParser.hasHandler("Speed"));
  EXPECT_TRUE(logged("keyword 'SPEED' removed"));
  // After the removal the keyword is unknown again, so the line is accepted without a call.
  EXPECT_TRUE(parse("Speed 1"));
  EXPECT_TRUE(myHandler.myCalls.empty());

  EXPECT_FALSE(myParser.remHandler("Speed"));
  EXPECT_TRUE(logged("There is no keyword 'Speed' to remove."));
  myLog.clear();
  // The second argument turns off the message about a missing keyword; the result is false either
  // way.
  EXPECT_FALSE(myParser.remHandler("Speed", false));
  EXPECT_TRUE(myLog.lines().empty());

  // A null keyword stands for the remainder handler, in removal as in registration.
  EXPECT_FALSE(myParser.remHandler(nullptr));
  EXPECT_TRUE(logged("No remainder handler to remove for null keyword"));
  ASSERT_TRUE(myParser.addHandler(nullptr, &myHandler.myPlain));
  EXPECT_TRUE(myParser.remHandler(nullptr));
  EXPECT_TRUE(logged("Functor for remainder handler removed"));
  // Registration succeeds again only because the removal freed the single remainder place.
  EXPECT_TRUE(myParser.addHandler(nullptr, &myHandler.myPlain));
}

TEST_F(OvFileParserTest, RemovesEveryRegistrationOfAFunctor)
{
  Handler other;
  ASSERT_TRUE(myParser.addHandlerWithError("a", &myHandler.myWithError));
  ASSERT_TRUE(myParser.addHandler("b", &other.myPlain));
  ASSERT_TRUE(myParser.addHandlerWithError("c", &myHandler.myWithError));

  // Removal by functor drops both "a" and "c" in one call, while "b" with its other functor stays.
  EXPECT_TRUE(myParser.remHandler(&myHandler.myWithError));
  EXPECT_TRUE(logged("Functor for keyword 'a' removed."));
  EXPECT_TRUE(logged("Functor for keyword 'c' removed."));
  EXPECT_FALSE(myParser.remHandler(&myHandler.myWithError));
  // The plain functor of the same object was never registered.
  EXPECT_FALSE(myParser.remHandler(&myHandler.myPlain));

  EXPECT_TRUE(parse("a 1"));
  EXPECT_TRUE(parse("b 2"));
  EXPECT_TRUE(parse("c 3"));
  EXPECT_TRUE(myHandler.myCalls.empty());
  ASSERT_EQ(other.myCalls.size(), 1u);

  // The same functor now serves as keyword handler for "b" and as remainder handler, to show which
  // registration a removal by functor takes first.
  ASSERT_TRUE(myParser.addHandler(nullptr, &other.myPlain));
  EXPECT_TRUE(myParser.remHandler(&other.myPlain));
  EXPECT_TRUE(logged("Functor for remainder handler removed"));
  // The remainder went first; the keyword record is still there.
  EXPECT_TRUE(parse("b 2"));
  EXPECT_EQ(other.myCalls.size(), 2u);

  // The typed pointer selects removal by functor; a bare nullptr is taken as the null keyword
  // instead.
  OvRetFunctor1<bool, OvArgumentBuilder *> *none = nullptr;
  EXPECT_FALSE(myParser.remHandler(none));
}

TEST_F(OvFileParserTest, HandlerMayChangeHandlersWhileRunning)
{
  Handler added;
  ASSERT_TRUE(myParser.addHandler("Once", &myHandler.myPlain));
  // The handler removes its own registration while the parser is still calling it, so the parser
  // must not depend on that record after the call returns.
  myHandler.myAction = [&]() {
    myParser.remHandler("Once");
    myParser.addHandler("Later", &added.myPlain);
  };
  EXPECT_TRUE(parse("Once 1"));
  // "Once" is gone by now, so this line is merely unknown, and the handler's count stays at 1.
  EXPECT_TRUE(parse("Once 2"));
  EXPECT_TRUE(parse("Later 3"));
  EXPECT_EQ(myHandler.myCalls.size(), 1u);
  ASSERT_EQ(added.myCalls.size(), 1u);
  EXPECT_EQ(added.myCalls[0].args, Words{"3"});
}

TEST_F(OvFileParserTest, PreParseFunctorSeesRawLines)
{
  LineSink sink;
  myParser.setPreParseFunctor(&sink.myFunctor);
  EXPECT_TRUE(parse("Key 1 ; note\r\n"));
  EXPECT_TRUE(parse("\n"));
  myParser.setPreParseFunctor(nullptr);
  EXPECT_TRUE(parse("Key 2\n"));
  // The functor gets the line before anything is cut: comment, carriage return and newline are
  // still there, and a blank line is passed on too. The line after the reset to null is missing.
  EXPECT_EQ(sink.myLines, (Words{"Key 1 ; note\r\n", "\n"}));
}

TEST_F(OvFileParserTest, CommentDelimitersCanBeChanged)
{
  ASSERT_TRUE(myParser.addHandler("Key", &myHandler.myPlain));
  EXPECT_EQ(myParser.getCommentDelimiters(), (std::list<std::string>{";", "#"}));

  // The new list replaces the defaults. The empty entry at position 1, counted from 0, is reported
  // and left out, while those around it are kept.
  myParser.setCommentDelimiters({"//", "", "%"});
  EXPECT_TRUE(logged("OvFileParser::setCommentDelimiters cannot set empty "
                     "delimiter at position 1"));
  EXPECT_EQ(myParser.getCommentDelimiters(), (std::list<std::string>{"//", "%"}));
  // Semicolon and hash are ordinary characters now; the line ends at the percent sign, the first
  // delimiter that appears in it.
  EXPECT_TRUE(parse("Key a;b #c % d // e"));
  EXPECT_TRUE(parse("Key x//y %z"));

  myParser.clearCommentDelimiters();
  // With no delimiters left, each mark arrives as an argument of its own.
  EXPECT_TRUE(parse("Key ; # //"));
  ASSERT_EQ(myHandler.myCalls.size(), 3u);
  EXPECT_EQ(myHandler.myCalls[0].args, (Words{"a;b", "#c"}));
  EXPECT_EQ(myHandler.myCalls[1].args, Words{"x"});
  EXPECT_EQ(myHandler.myCalls[2].args, (Words{";", "#", "//"}));
}

TEST_F(OvFileParserTest, SettingsAndLimits)
{
  // A null base directory is taken as an empty one.
  OvFileParser parser(nullptr);
  EXPECT_STREQ(parser.getBaseDirectory(), "");
  parser.setBaseDirectory("/maps/");
  EXPECT_STREQ(parser.getBaseDirectory(), "/maps/");
  parser.setBaseDirectory("");
  EXPECT_STREQ(parser.getBaseDirectory(), "");
  EXPECT_EQ(parser.getMaxNumArguments(), 512);

  Handler handler;
  ASSERT_TRUE(parser.addHandler("Key", &handler.myPlain));
  // A limit of 3 lets only two words after the keyword through; the surplus "c" and "d" are
  // dropped and the line is still accepted.
  parser.setMaxNumArguments(3);
  char line[] = "Key a b c d";
  EXPECT_TRUE(parser.parseLine(line));
  ASSERT_EQ(handler.myCalls.size(), 1u);
  EXPECT_EQ(handler.myCalls[0].args, (Words{"a", "b"}));

  parser.resetCounters();
  EXPECT_EQ(parser.getLineNumber(), 0);
  // A null line is accepted, not refused.
  EXPECT_TRUE(parser.parseLine(nullptr));
}

TEST_F(OvFileParserTest, ParsesFileByName)
{
  ASSERT_FALSE(tempDir().empty());
  writeFile("robot.p", "Section One\r\n"
                       "LogLevel 2 ; comment\r\n"
                       "\r\n"
                       "Speed 300");
  ASSERT_TRUE(myParser.addHandler("section", &myHandler.myPlain));
  ASSERT_TRUE(myParser.addHandler("loglevel", &myHandler.myPlain));
  ASSERT_TRUE(myParser.addHandler("speed", &myHandler.myPlain));
  myParser.setBaseDirectory(tempDir().c_str());

  char buffer[100] = "stale";
  EXPECT_TRUE(myParser.parseFile("robot.p", false, false, buffer, sizeof(buffer)));
  // parseFile empties the buffer at the start, unlike parseLine, which would keep "stale" as an
  // earlier error.
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(myParser.getLineNumber(), 4);
  ASSERT_EQ(myHandler.myCalls.size(), 3u);
  EXPECT_EQ(myHandler.myCalls[0].args, Words{"One"});
  EXPECT_EQ(myHandler.myCalls[1].args, Words{"2"});
  EXPECT_EQ(myHandler.myCalls[2].args, Words{"300"});
  EXPECT_TRUE(logged("Opening file " + tempDir() + "robot.p from fileName given "
                     "robot.p and base directory " + tempDir()));

  // The line count starts over with every file.
  EXPECT_TRUE(myParser.parseFile("robot.p"));
  EXPECT_EQ(myParser.getLineNumber(), 4);
}

TEST_F(OvFileParserTest, JoinsBaseDirectoryAndNameAsGiven)
{
  ASSERT_FALSE(tempDir().empty());
  ASSERT_TRUE(std::filesystem::create_directory(tempDir() + "maps"));
  writeFile("maps/m.map", "Key inside\n");
  // This name is what results from joining "maps" and "m.map" without a separator.
  writeFile("mapsm.map", "Key beside\n");
  ASSERT_TRUE(myParser.addHandler("Key", &myHandler.myPlain));

  myParser.setBaseDirectory((tempDir() + "maps/").c_str());
  EXPECT_TRUE(myParser.parseFile("m.map"));
  // Base directory and file name are joined as plain text. Without the closing slash the path
  // becomes "mapsm.map" beside the directory, so callers must supply the slash themselves.
  myParser.setBaseDirectory((tempDir() + "maps").c_str());
  EXPECT_TRUE(myParser.parseFile("m.map"));
  myParser.setBaseDirectory("/no/such/base/");
  // An absolute file name is used alone, so the base directory that does not exist does no harm.
  EXPECT_TRUE(myParser.parseFile((tempDir() + "maps/m.map").c_str()));

  ASSERT_EQ(myHandler.myCalls.size(), 3u);
  EXPECT_EQ(myHandler.myCalls[0].args, Words{"inside"});
  EXPECT_EQ(myHandler.myCalls[1].args, Words{"beside"});
  EXPECT_EQ(myHandler.myCalls[2].args, Words{"inside"});
}

TEST_F(OvFileParserTest, MissingFileIsAnError)
{
  ASSERT_FALSE(tempDir().empty());
  myParser.setBaseDirectory(tempDir().c_str());
  char buffer[100] = "";
  EXPECT_FALSE(myParser.parseFile("nofile.txt", true, false, buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "cannot open file nofile.txt");
  EXPECT_TRUE(logged("OvFileParser::parseFile: Could not open file " + tempDir() +
                     "nofile.txt to parse file."));

  myLog.clear();
  buffer[0] = '\0';
  // The third argument suppresses the log message about the missing file, but the buffer still
  // gets its text.
  EXPECT_FALSE(myParser.parseFile("nofile.txt", true, true, buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "cannot open file nofile.txt");
  EXPECT_FALSE(loggedPrefix("OvFileParser::parseFile: Could not open"));

  // A tiny buffer holds only what fits.
  char tiny[8];
  EXPECT_FALSE(myParser.parseFile("nofile.txt", true, true, tiny, sizeof(tiny)));
  // Seven characters and the terminator fill the 8 bytes. The array is uninitialized, which works
  // because parseFile clears it before use.
  EXPECT_STREQ(tiny, "cannot ");

  // The cast chooses the overload that takes a file name over the one that takes an open stream.
  EXPECT_FALSE(myParser.parseFile(static_cast<const char *>(nullptr)));
}

TEST_F(OvFileParserTest, DirectoryIsNotAReadableFile)
{
  ASSERT_FALSE(tempDir().empty());
  char buffer[200] = "";
  // On POSIX systems opening a directory for reading can succeed and fail only at the first read,
  // so the test asks for some error text and a log line without fixing the wording.
  EXPECT_FALSE(myParser.parseFile(tempDir().c_str(), true, false, buffer,
                                  sizeof(buffer)));
  EXPECT_NE(buffer[0], '\0');
  EXPECT_TRUE(loggedPrefix("OvFileParser::parseFile:"));
}

TEST_F(OvFileParserTest, RefusedLineStopsReadingUnlessContinuing)
{
  ASSERT_FALSE(tempDir().empty());
  std::string path = writeFile("bad.p", "Speed 1\nSpeed x\nSpeed 3\nSpeed y\n");
  ASSERT_TRUE(myParser.addHandlerWithError("Speed", &myHandler.myWithError));
  myHandler.myErrorText = "not a number";
  // The answer follows from the line being handled: "1" and "3" are accepted, "x" and "y" refused.
  // This relies on Handler recording the call before it runs the action.
  myHandler.myAction = [&]() {
    const std::string &arg = myHandler.myCalls.back().args.at(0);
    myHandler.myResult = isdigit(static_cast<unsigned char>(arg[0])) != 0;
  };

  char buffer[100] = "";
  EXPECT_FALSE(myParser.parseFile(path.c_str(), false, false, buffer, sizeof(buffer)));
  EXPECT_EQ(myHandler.myCalls.size(), 2u);
  EXPECT_STREQ(buffer, "Line 2: not a number");
  EXPECT_TRUE(logged("## Last error on line 2 of file '" + path + "'"));

  myHandler.myCalls.clear();
  myLog.clear();
  EXPECT_FALSE(myParser.parseFile(path.c_str(), true, false, buffer, sizeof(buffer)));
  EXPECT_EQ(myHandler.myCalls.size(), 4u);
  EXPECT_STREQ(buffer, "Line 2: not a number");
  EXPECT_TRUE(logged("## Last error on line 4 of file '" + path + "'"));
}

TEST_F(OvFileParserTest, OverLongLineArrivesInChunks)
{
  ASSERT_FALSE(tempDir().empty());
  // Four characters for "Key " and 11996 more make a line of 12000, longer than the 9999 that fit
  // beside the terminator.
  std::string longLine = "Key " + std::string(11996, 'x');
  std::string path = writeFile("long.p", longLine + "\nKey end\n");
  Handler remainder;
  ASSERT_TRUE(myParser.addHandler("Key", &myHandler.myPlain));
  ASSERT_TRUE(myParser.addHandler(nullptr, &remainder.myPlain));

  EXPECT_TRUE(myParser.parseFile(path.c_str()));
  EXPECT_EQ(myParser.getLineNumber(), 3);
  ASSERT_EQ(myHandler.myCalls.size(), 2u);
  EXPECT_EQ(myHandler.myCalls[0].args,
            Words{std::string(OvFileParser::LINE_BUFFER_SIZE - 1 - 4, 'x')});
  EXPECT_EQ(myHandler.myCalls[1].args, Words{"end"});
  // The second chunk holds the 2001 characters left over. It has no keyword in front, so it goes
  // to the remainder handler as an unknown line.
  ASSERT_EQ(remainder.myCalls.size(), 1u);
  EXPECT_EQ(remainder.myCalls[0].args,
            Words{std::string(12000 - (OvFileParser::LINE_BUFFER_SIZE - 1), 'x')});
  EXPECT_TRUE(logged("OvFileParser::parseFile: line 1 of file '" + path +
                     "' is longer than 9999 characters, the rest is parsed "
                     "as the next line"));

  // A line that just fills the buffer before its newline is not over-long.
  myLog.clear();
  // Here "Key " and 9995 letters make exactly 9999 characters, so the newline alone no longer fits
  // the buffer and must not trigger the warning.
  std::string fits = writeFile("fits.p", "Key " + std::string(9995, 'y') + "\n");
  EXPECT_TRUE(myParser.parseFile(fits.c_str()));
  EXPECT_FALSE(loggedPrefix("OvFileParser::parseFile: line"));
}

TEST_F(OvFileParserTest, SurvivesJunkBytes)
{
  ASSERT_FALSE(tempDir().empty());
  std::string junk;
  // The factor is odd, so the low byte runs through all 256 values before repeating: 4096 rounds
  // give each value 16 times, zero and newline among them.
  for (int i = 0; i < 4096; ++i)
    junk += static_cast<char>((i * 7919 + 13) & 0xff);
  // The explicit length of 9 is needed because the text starts with zero bytes, at which a plain C
  // string would end.
  junk += std::string("\0\0Key \xff\xfe\n", 9);
  junk += "Key \x80\x81 \"\\ \r\n";
  std::string path = writeFile("junk.bin", junk);
  Handler remainder;
  ASSERT_TRUE(myParser.addHandler("Key", &myHandler.myPlain));
  ASSERT_TRUE(myParser.addHandler(nullptr, &remainder.myPlain));

  EXPECT_TRUE(myParser.parseFile(path.c_str()));
  ASSERT_FALSE(myHandler.myCalls.empty());
  // The last line begins after a newline and so parses normally despite the junk before it. The
  // backslash disappears and the blank behind it stays in the word, giving a quote and a blank.
  EXPECT_EQ(myHandler.myCalls.back().args, (Words{"\x80\x81", "\" "}));
}

TEST_F(OvFileParserTest, ParsesOpenStream)
{
  ASSERT_FALSE(tempDir().empty());
  std::string path = writeFile("stream.p", "Speed 1\nSpeed 2\nSpeed 3\n");
  ASSERT_TRUE(myParser.addHandlerWithError("Speed", &myHandler.myWithError));

  FILE *file = fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  char line[64];
  char buffer[100] = "stale";
  // Refuses exactly the second call; the size already includes the current one.
  myHandler.myAction = [&]() { myHandler.myResult = myHandler.myCalls.size() != 2; };
  myHandler.myErrorText = "refused";
  EXPECT_FALSE(myParser.parseFile(file, line, sizeof(line), false, buffer,
                                  sizeof(buffer)));
  EXPECT_STREQ(buffer, "Line 2: refused");
  EXPECT_EQ(myHandler.myCalls.size(), 2u);
  // Only parsing by name logs this summary, which quotes the file's name; a stream has none to
  // quote.
  EXPECT_FALSE(loggedPrefix("## Last error"));

  // The stream stays open and positioned after the refused line.
  char rest[64];
  ASSERT_NE(fgets(rest, sizeof(rest), file), nullptr);
  EXPECT_STREQ(rest, "Speed 3\n");
  fclose(file);
}

TEST_F(OvFileParserTest, StreamWithBadSetupIsRefused)
{
  ASSERT_FALSE(tempDir().empty());
  std::string path = writeFile("s.p", "Speed 1\n");
  FILE *file = fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  char line[64];

  struct
  {
    FILE *file;
    char *line;
    int len;
  } const cases[] = {
      {nullptr, line, 64}, {file, nullptr, 64}, {file, line, 0},
      {file, line, -5},    {file, line, 1},
  };
  for (const auto &c : cases)
  {
    char buffer[100] = "stale";
    EXPECT_FALSE(myParser.parseFile(c.file, c.line, c.len, true, buffer,
                                    sizeof(buffer)));
    // The setup error replaces the old text, and nothing is logged, so the buffer is the only
    // place where the reason appears.
    EXPECT_STREQ(buffer, "parseFile: bad setup");
  }
  EXPECT_TRUE(myLog.lines().empty());
  fclose(file);
}

} // namespace
