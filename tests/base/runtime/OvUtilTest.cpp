/*
 * Exercises the OvUtil helpers for time, strings, paths and files, mostly by running small tables
 * of inputs and comparing each result with the C library or with a literal answer. Tests that
 * touch the disk work in a UtilTempDir, whose destructor deletes the tree, so files they create
 * there need no cleanup of their own. Messages are checked through a LogCapture, which has to
 * exist before the call that logs. Buffers are often filled with '#' first, so that a byte still
 * holding '#' afterwards proves the helper stopped within the size it was given.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "OvFunctor.h"
#include "OvUtil.h"

namespace
{
// Milliseconds from a clock that setting the wall time does not move, so differences between two
// calls measure elapsed time. For example 5 s and 250000000 ns give 5250.
long long monotonicMsecUtil()
{
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A fresh directory, removed with everything in it at the end of the test.
class UtilTempDir
{
public:
  UtilTempDir()
  {
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array and not
    // a pointer to a literal.
    char templ[] = "/tmp/ovutiltest.XXXXXX";
    char *made = mkdtemp(templ);
    // The fatal ASSERT macros return from the function and cannot be used in a constructor, so a
    // failure is recorded here and the path is left empty, which makes removeTree return at once.
    EXPECT_NE(nullptr, made);
    myPath = made != nullptr ? made : "";
  }
  ~UtilTempDir() { removeTree(myPath); }
  const std::string &path() const { return myPath; }
  std::string file(const std::string &rel) const { return myPath + "/" + rel; }

  // A failed ASSERT in this helper returns from the helper only; the calling test carries on with
  // its next statement.
  void writeFile(const std::string &rel, const std::string &contents) const
  {
    FILE *f = ::fopen(file(rel).c_str(), "w");
    ASSERT_NE(nullptr, f);
    fputs(contents.c_str(), f);
    fclose(f);
  }
  void makeDir(const std::string &rel) const
  {
    ASSERT_EQ(0, mkdir(file(rel).c_str(), 0700));
  }

private:
  // Deletes depth first: every child goes before its directory, because rmdir refuses a directory
  // that still has entries. Errors are ignored, so leftovers do not fail a test.
  static void removeTree(const std::string &path)
  {
    if (path.empty())
      return;
    DIR *dir = opendir(path.c_str());
    if (dir != nullptr)
    {
      struct dirent *ent;
      while ((ent = readdir(dir)) != nullptr)
      {
        std::string name = ent->d_name;
        // Without this skip the recursion would enter the directory itself again and then climb
        // into its parent.
        if (name == "." || name == "..")
          continue;
        std::string child = path + "/" + name;
        struct stat st;
        // lstat does not follow symbolic links, so a link to a directory is unlinked as an entry
        // and the tree it points to is left alone.
        if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
          removeTree(child);
        else
          unlink(child.c_str());
      }
      closedir(dir);
    }
    rmdir(path.c_str());
  }
  std::string myPath;
};

// Also gives false when fcntl fails, for instance on a descriptor that is not open.
bool hasCloseOnExec(int fd)
{
  int flags = fcntl(fd, F_GETFD);
  return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

// Collects what functorPrintf passes on. Each line is copied into a std::string, so the sink does
// not depend on how long the caller's buffer lives.
class UtilLineSink : public OvFunctor1<const char *>
{
public:
  // Leaves a recognisable entry, so a call through the overload without an argument shows up as a
  // wrong line instead of passing unnoticed.
  void invoke() override { myLines.push_back("<no argument>"); }
  void invoke(const char *line) override { myLines.push_back(line); }
  std::vector<std::string> myLines;
};

// Reduces a comparison result to -1, 0 or 1. strcmp and strcasecmp promise only the sign of their
// result, so raw values from two implementations cannot be compared.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
} // namespace

// --- Time and sleeping ---

TEST(OvUtilTest, SleepTakesTenMillisecondsOffLongSleeps)
{
  struct Case
  {
    unsigned int ask;
    long long atLeast;
  };
  // Requests up to 10 ms are expected in full and longer ones less 10 ms: 11 may return after 1
  // ms, 40 after 30. Only the lower bound is checked, because a busy machine can stretch any
  // sleep.
  const Case cases[] = {{0, 0}, {10, 10}, {11, 1}, {40, 30}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.ask);
    long long start = monotonicMsecUtil();
    OvUtil::sleep(c.ask);
    EXPECT_GE(monotonicMsecUtil() - start, c.atLeast);
  }
}

// Brackets the call between two readings of CLOCK_MONOTONIC and requires the value to lie between
// them, both ends included.
TEST(OvUtilTest, MillisecondClockFollowsTheMonotonicClock)
{
  struct timespec a, b;
  clock_gettime(CLOCK_MONOTONIC, &a);
  unsigned int v = OvUtil::getMillisecondClock();
  clock_gettime(CLOCK_MONOTONIC, &b);
  // The seconds are reduced modulo 1000000 before scaling, so the value stays below 1000000000 and
  // fits an unsigned int. 1234567 s and 89 ms give 234567089.
  unsigned long long lo = (a.tv_sec % 1000000) * 1000ULL + a.tv_nsec / 1000000;
  unsigned long long hi = (b.tv_sec % 1000000) * 1000ULL + b.tv_nsec / 1000000;
  // When the seconds pass a multiple of 1000000 between the readings, the upper bound falls below
  // the lower one and no range can be checked.
  if (hi < lo)
    GTEST_SKIP() << "the clock value wrapped during the test";
  EXPECT_GE(v, lo);
  EXPECT_LE(v, hi);
}

TEST(OvUtilTest, CalendarFieldsOfNow)
{
  char year[8], month[8], day[8], hour[8], minute[8], second[8];
  struct tm expect;
  bool sameSecond = false;
  // The six fields are read by separate calls, so a second ticking over in between could mix two
  // times. The round is repeated, up to five times, until the clock shows the same second before
  // and after.
  for (int attempt = 0; attempt < 5 && !sameSecond; attempt++)
  {
    time_t before = time(nullptr);
    OvUtil::formatCurrentYear(year, sizeof(year));
    OvUtil::formatCurrentMonth(month, sizeof(month));
    OvUtil::formatCurrentDay(day, sizeof(day));
    OvUtil::formatCurrentHour(hour, sizeof(hour));
    OvUtil::formatCurrentMinute(minute, sizeof(minute));
    OvUtil::formatCurrentSecond(second, sizeof(second));
    time_t after = time(nullptr);
    sameSecond = before == after;
    ASSERT_TRUE(OvUtil::toLocalTime(&before, &expect));
  }
  ASSERT_TRUE(sameSecond);
  char buf[16];
  // tm_year counts from 1900, and tm_mon below counts from 0, hence the additions before the texts
  // are compared.
  snprintf(buf, sizeof(buf), "%4d", expect.tm_year + 1900);
  EXPECT_STREQ(buf, year);
  snprintf(buf, sizeof(buf), "%02d", expect.tm_mon + 1);
  EXPECT_STREQ(buf, month);
  snprintf(buf, sizeof(buf), "%02d", expect.tm_mday);
  EXPECT_STREQ(buf, day);
  snprintf(buf, sizeof(buf), "%02d", expect.tm_hour);
  EXPECT_STREQ(buf, hour);
  snprintf(buf, sizeof(buf), "%02d", expect.tm_min);
  EXPECT_STREQ(buf, minute);
  snprintf(buf, sizeof(buf), "%02d", expect.tm_sec);
  EXPECT_STREQ(buf, second);
  EXPECT_EQ(2u, strlen(month));

  // A short destination is cut and still terminated.
  char small[3] = {'x', 'x', 'x'};
  // Three bytes hold two digits and the terminator, so a year such as 2024 comes out as "20".
  OvUtil::formatCurrentYear(small, sizeof(small));
  EXPECT_EQ(2u, strlen(small));
  EXPECT_EQ(0, strncmp(small, year, 2));

  struct tm now;
  EXPECT_TRUE(OvUtil::currentLocalTime(&now));
  EXPECT_FALSE(OvUtil::toLocalTime(nullptr, &now));
}

// --- Strings ---

TEST(OvUtilTest, CompareOverloadsAgreeWithTheCLibrary)
{
  struct Case
  {
    const char *a;
    const char *b;
  };
  // The pairs cover equal texts, texts differing only in case, both orders and an empty operand.
  // "abc" against "ABC" matters most, since the exact comparison must see a difference there and
  // the folded one must not.
  const Case cases[] = {{"abc", "abc"}, {"abc", "ABC"}, {"abc", "abd"},
                        {"b", "a"},     {"", "a"},      {"Map", "mAP"}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    std::string sa(c.a), sb(c.b);
    int exact = sign(strcmp(c.a, c.b));
    EXPECT_EQ(exact, sign(OvUtil::compareTexts(c.a, c.b)));
    // The four calls go through each mix of std::string and C string arguments, which have to
    // agree with one another.
    EXPECT_EQ(exact, sign(OvUtil::compareTexts(sa, sb)));
    EXPECT_EQ(exact, sign(OvUtil::compareTexts(sa, c.b)));
    EXPECT_EQ(exact, sign(OvUtil::compareTexts(c.a, sb)));
    int folded = sign(::strcasecmp(c.a, c.b));
    EXPECT_EQ(folded, sign(OvUtil::strcasecmp(c.a, c.b)));
    EXPECT_EQ(folded, sign(OvUtil::strcasecmp(sa, sb)));
    EXPECT_EQ(folded, sign(OvUtil::strcasecmp(sa, c.b)));
    EXPECT_EQ(folded, sign(OvUtil::strcasecmp(c.a, sb)));
  }
}

TEST(OvUtilTest, TextPredicatesAndBooleanTexts)
{
  EXPECT_TRUE(OvUtil::isStrEmpty(nullptr));
  EXPECT_TRUE(OvUtil::isStrEmpty(""));
  EXPECT_FALSE(OvUtil::isStrEmpty(" "));

  // Null and empty texts count as alphanumeric, as they hold no character that breaks the rule; a
  // caller that needs content has to test for that separately.
  EXPECT_TRUE(OvUtil::isOnlyAlphaNumeric(nullptr));
  EXPECT_TRUE(OvUtil::isOnlyAlphaNumeric(""));
  EXPECT_TRUE(OvUtil::isOnlyAlphaNumeric("Robot42"));
  EXPECT_FALSE(OvUtil::isOnlyAlphaNumeric("Robot 42"));
  EXPECT_FALSE(OvUtil::isOnlyAlphaNumeric("a_b"));
  // The last letter is two UTF-8 bytes, both above 127, and neither may pass as a letter.
  EXPECT_FALSE(OvUtil::isOnlyAlphaNumeric("caf\xc3\xa9"));

  // EXPECT_EQ on C strings compares addresses, so convertBool has to return the constants
  // themselves and not just equal text. The contents are checked separately below.
  EXPECT_EQ(OvUtil::TRUESTRING, OvUtil::convertBool(true));
  EXPECT_EQ(OvUtil::FALSESTRING, OvUtil::convertBool(false));
  EXPECT_STREQ("true", OvUtil::TRUESTRING);
  EXPECT_STREQ("false", OvUtil::FALSESTRING);
  EXPECT_STREQ("/", OvUtil::SEPARATOR_STRING);
}

TEST(OvUtilTest, TextToDouble)
{
  EXPECT_EQ(HUGE_VAL, OvUtil::textToDouble("INF"));
  EXPECT_EQ(HUGE_VAL, OvUtil::textToDouble("inf"));
  EXPECT_EQ(-HUGE_VAL, OvUtil::textToDouble("-Inf"));
  // A number is read as far as it goes and the rest is ignored, while a text with no leading
  // number gives 0. The result alone therefore cannot tell "abc" from "0".
  EXPECT_DOUBLE_EQ(12.0, OvUtil::textToDouble("12abc"));
  EXPECT_DOUBLE_EQ(-3.25, OvUtil::textToDouble("-3.25"));
  EXPECT_DOUBLE_EQ(0.0, OvUtil::textToDouble("abc"));
  LogCapture log;
  EXPECT_DOUBLE_EQ(0.0, OvUtil::textToDouble(nullptr));
  EXPECT_TRUE(log.contains("OvUtil::textToDouble"));
}

TEST(OvUtilTest, StripQuotesRemovesOneEnclosingPair)
{
  struct Case
  {
    const char *src;
    const char *expect;
  };
  // Quotes go only as a pair: a lone quote, or one at a single end, stays. Just one layer is
  // removed, so a doubly quoted x keeps its inner quotes.
  const Case cases[] = {
      {"\"abc\"", "abc"}, {"\"", "\""},         {"\"\"", ""},
      {"abc", "abc"},     {"\"abc", "\"abc"},   {"abc\"", "abc\""},
      {"\"\"x\"\"", "\"x\""}, {"", ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.src);
    char dest[32];
    EXPECT_TRUE(OvUtil::stripQuotes(dest, c.src, sizeof(dest)));
    EXPECT_STREQ(c.expect, dest);
  }
}

TEST(OvUtilTest, StripQuotesRefusesAShortDestination)
{
  char dest[8];
  memset(dest, '#', sizeof(dest));
  {
    LogCapture log;
    // "abc" needs four bytes with its terminator, so a room of 3 is refused and, as the check on
    // dest[0] shows, nothing is written.
    EXPECT_FALSE(OvUtil::stripQuotes(dest, "abc", 3));
    EXPECT_TRUE(log.contains("OvUtil::stripQuotes: destLen isn't long enough "
                             "to fit copy its 3 should be 4"));
  }
  EXPECT_EQ('#', dest[0]);
  // The whole source has to fit even when its quotes would be removed.
  EXPECT_TRUE(OvUtil::stripQuotes(dest, "abc", 4));
  EXPECT_STREQ("abc", dest);
  {
    LogCapture log;
    // The quoted source is four characters and a terminator, five bytes in all, and is refused at
    // 4 even though the stripped "ab" would need only three.
    EXPECT_FALSE(OvUtil::stripQuotes(dest, "\"ab\"", 4));
  }
  {
    LogCapture log;
    EXPECT_FALSE(OvUtil::stripQuotes(dest, nullptr, sizeof(dest)));
    EXPECT_FALSE(OvUtil::stripQuotes(nullptr, "abc", sizeof(dest)));
    EXPECT_TRUE(log.contains("OvUtil::stripQuotes"));
  }
}

TEST(OvUtilTest, LowerCaseCopyStopsAtTheMaximum)
{
  char dest[8];
  memset(dest, '#', sizeof(dest));
  // The maximum counts characters without the terminator: 3 writes "abc" to dest[0] to dest[2] and
  // the terminator to dest[3], leaving dest[4] as it was.
  OvUtil::lowerCaseCopy(dest, "ABCdefGH", 3);
  EXPECT_STREQ("abc", dest);
  EXPECT_EQ('#', dest[4]);

  OvUtil::lowerCaseCopy(dest, "MiXeD", 7);
  EXPECT_STREQ("mixed", dest);
}

TEST(OvUtilTest, BackslashBlanks)
{
  char dest[32];
  OvUtil::backslashBlanks(dest, "a b  c", 30);
  EXPECT_STREQ("a\\ b\\ \\ c", dest);
  OvUtil::backslashBlanks(dest, "", 30);
  EXPECT_STREQ("", dest);

  // A blank at the last position still gets its backslash: the output may
  // take maximum + 1 characters and its terminator, and not one byte more.
  memset(dest, '#', sizeof(dest));
  // Three source characters are taken, 'a', 'b' and the blank. The blank becomes two, so four
  // characters and the terminator fill dest[0] to dest[4].
  OvUtil::backslashBlanks(dest, "ab cd", 3);
  EXPECT_STREQ("ab\\ ", dest);
  EXPECT_EQ('#', dest[5]);

  memset(dest, '#', sizeof(dest));
  OvUtil::backslashBlanks(dest, "abcdef", 3);
  EXPECT_STREQ("abc", dest);
  EXPECT_EQ('#', dest[4]);
}

TEST(OvUtilTest, FunctorPrintfHandsOneFormattedLine)
{
  UtilLineSink sink;
  OvUtil::functorPrintf(&sink, "%s=%d%s", "speed", 350, "\n");
  // The three pieces of the format, line end included, must arrive as one call and not as one per
  // piece.
  ASSERT_EQ(1u, sink.myLines.size());
  EXPECT_EQ("speed=350\n", sink.myLines[0]);

  std::string huge(20000, 'x');
  OvUtil::functorPrintf(&sink, "%s", huge.c_str());
  ASSERT_EQ(2u, sink.myLines.size());
  // Output is cut at 9998 characters, so the 20000 character text reaches the functor shortened,
  // still in a single call.
  EXPECT_EQ(9998u, sink.myLines[1].size());

  LogCapture log;
  OvUtil::functorPrintf(nullptr, "%d", 1);
  EXPECT_TRUE(log.contains("OvUtil::functorPrintf"));
}

TEST(OvUtilTest, WriteToFileWritesTheText)
{
  UtilTempDir dir;
  std::string name = dir.file("out.txt");
  FILE *f = ::fopen(name.c_str(), "w");
  ASSERT_NE(nullptr, f);
  OvUtil::writeToFile("line one\n", f);
  OvUtil::writeToFile("line two\n", f);
  fclose(f);
  char buf[64] = "";
  f = ::fopen(name.c_str(), "r");
  ASSERT_NE(nullptr, f);
  size_t n = fread(buf, 1, sizeof(buf) - 1, f);
  fclose(f);
  EXPECT_EQ("line one\nline two\n", std::string(buf, n));
}

// --- Paths ---

TEST(OvUtilTest, AppendSlash)
{
  struct Case
  {
    const char *in;
    size_t size;
    const char *expect;
  };
  // The size counts the whole buffer. "abcd" with its slash and terminator takes exactly 6 bytes
  // and fits; "abcde" would need 7 and is left without a slash. A trailing backslash already
  // counts as a separator.
  const Case cases[] = {
      {"abc", 10, "abc/"},  {"abc/", 10, "abc/"}, {"abc\\", 10, "abc\\"},
      {"", 10, "/"},        {"abcd", 6, "abcd/"}, {"abcde", 6, "abcde"},
      {"", 2, "/"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.in) + " size " + std::to_string(c.size));
    char buf[16];
    memset(buf, '#', sizeof(buf));
    strcpy(buf, c.in);
    OvUtil::appendSlash(buf, c.size);
    EXPECT_STREQ(c.expect, buf);
    // buf[c.size] is the first byte outside the room the helper was told about.
    EXPECT_EQ('#', buf[c.size]);

    std::string s(c.in);
    // The std::string overload has no size limit, so even "abcde", which stays bare in the buffer
    // above, ends in a separator here.
    OvUtil::appendSlash(s);
    bool endsInSeparator = !s.empty() && (s.back() == '/' || s.back() == '\\');
    EXPECT_TRUE(endsInSeparator);
  }
  std::string s;
  OvUtil::appendSlash(s);
  EXPECT_EQ("/", s);
  s = "dir";
  OvUtil::appendSlash(s);
  EXPECT_EQ("dir/", s);
  s = "dir\\";
  OvUtil::appendSlash(s);
  EXPECT_EQ("dir\\", s);
}

TEST(OvUtilTest, SlashConversionsLookOnlyAtTheGivenLength)
{
  char path[] = "a\\b\\c/d";
  // Length 2 covers only 'a' and the first backslash, so the second backslash has to survive.
  OvUtil::toForwardSlashes(path, 2);
  EXPECT_STREQ("a/b\\c/d", path);
  OvUtil::fixSlashes(path, sizeof(path));
  EXPECT_STREQ("a/b/c/d", path);
  OvUtil::toBackSlashes(path, sizeof(path));
  EXPECT_STREQ("a\\b\\c\\d", path);

  std::string s = "x\\y\\z";
  OvUtil::fixSlashes(s);
  EXPECT_EQ("x/y/z", s);
}

TEST(OvUtilTest, JoinDirectories)
{
  struct Case
  {
    const char *base;
    const char *inner;
    const char *expect;
  };
  // Backslashes become forward slashes, a separator already present is not doubled, and the result
  // ends in a slash. An empty base still gets its slash, which turns the inner name into an
  // absolute path.
  const Case cases[] = {
      {"base", "inner", "base/inner/"},
      {"base/", "inner/", "base/inner/"},
      {"c:\\maps\\", "sub\\dir", "c:/maps/sub/dir/"},
      {"", "inner", "/inner/"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.base) + " + " + c.inner);
    char dest[64];
    OvUtil::joinDirectories(dest, sizeof(dest), c.base, c.inner);
    EXPECT_STREQ(c.expect, dest);
  }

  char small[10];
  memset(small, '#', sizeof(small));
  // Eight bytes hold "base/in" and the terminator, so the rest of the name and the closing slash
  // are lost.
  OvUtil::joinDirectories(small, 8, "base", "inner");
  EXPECT_STREQ("base/in", small);
  EXPECT_EQ('#', small[8]);
}

TEST(OvUtilTest, DirectoryAndFileNameParts)
{
  struct Case
  {
    const char *path;
    const char *dir;
    const char *file;
  };
  // The split is at the last separator, which belongs to neither part. "/file" and "file.map"
  // therefore both give an empty directory, and "dir/" gives an empty file name.
  const Case cases[] = {
      {"dir/sub/file.map", "dir/sub", "file.map"},
      {"file.map", "", "file.map"},
      {"a\\b\\c.txt", "a/b", "c.txt"},
      {"/file", "", "file"},
      {"dir/", "dir", ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.path);
    char buf[64];
    EXPECT_TRUE(OvUtil::getDirectory(c.path, buf, sizeof(buf)));
    EXPECT_STREQ(c.dir, buf);
    EXPECT_TRUE(OvUtil::getFileName(c.path, buf, sizeof(buf)));
    EXPECT_STREQ(c.file, buf);
  }

  char buf[8];
  memset(buf, '#', sizeof(buf));
  EXPECT_TRUE(OvUtil::getFileName("a/longname", buf, 4));
  EXPECT_STREQ("lon", buf);
  EXPECT_EQ('#', buf[4]);
  // Only what fits is searched for a separator.
  EXPECT_TRUE(OvUtil::getDirectory("abcdef/g", buf, 4));
  EXPECT_STREQ("", buf);
  EXPECT_TRUE(OvUtil::getDirectory("ab/cdef/g", buf, 6));
  EXPECT_STREQ("ab", buf);
}

TEST(OvUtilTest, DirectoryAndFileNameRefuseABadSetup)
{
  char buf[8];
  {
    LogCapture log;
    EXPECT_FALSE(OvUtil::getDirectory(nullptr, buf, sizeof(buf)));
    EXPECT_FALSE(OvUtil::getDirectory("", buf, sizeof(buf)));
    EXPECT_FALSE(OvUtil::getDirectory("a/b", buf, 0));
    EXPECT_TRUE(log.contains("OvUtil: getDirectory, bad setup"));
  }
  {
    LogCapture log;
    EXPECT_FALSE(OvUtil::getFileName(nullptr, buf, sizeof(buf)));
    EXPECT_FALSE(OvUtil::getFileName("", buf, sizeof(buf)));
    EXPECT_FALSE(OvUtil::getFileName("a/b", buf, 0));
    EXPECT_TRUE(log.contains("OvUtil: getFileName, bad setup"));
  }
}

TEST(OvUtilTest, SplitFileName)
{
  struct Case
  {
    const char *path;
    std::list<std::string> parts;
  };
  // A leading slash gives an empty first part, which marks an absolute path. Repeated slashes
  // count as one and a trailing slash adds nothing, so "a//b/" gives the same two parts as "a/b".
  const Case cases[] = {
      {"a/b", {"a", "b"}},
      {"/a", {"", "a"}},
      {"a//b/", {"a", "b"}},
      {"", {""}},
      {"/", {""}},
      {"//a", {"", "a"}},
      {"./maps/x.map", {".", "maps", "x.map"}},
      {"single", {"single"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.parts, OvUtil::splitFileName(c.path));
  }
  // Null gives an empty list, unlike an empty text, which gives a list with one empty part.
  EXPECT_TRUE(OvUtil::splitFileName(nullptr).empty());
}

TEST(OvUtilTest, SplitFileNameCutsOverLongComponents)
{
  std::string longPart(3000, 'q');
  std::string path = "dir/" + longPart + "/end";
  LogCapture log;
  std::list<std::string> parts = OvUtil::splitFileName(path.c_str());
  EXPECT_TRUE(
      log.contains("OvUtil::splitFileName: some directory or file too long"));
  ASSERT_EQ(3u, parts.size());
  std::list<std::string>::const_iterator it = parts.begin();
  EXPECT_EQ("dir", *it++);
  // The 3000 character part is cut to 2047 and the parts after it are still split correctly, so
  // one long component does not spoil the rest.
  EXPECT_EQ(std::string(2047, 'q'), *it++);
  EXPECT_EQ("end", *it);
}

// Gives each test a new tree with names in mixed case. The expectations rely on a file system that
// tells upper from lower case.
class OvUtilMatchCaseTest : public testing::Test
{
protected:
  void SetUp() override
  {
    myDir.makeDir("sub");
    myDir.writeFile("sub/map.txt", "x");
    myDir.writeFile(".Secret", "x");
    myDir.writeFile("Top.cfg", "x");
    // matchCase is given its base with the closing slash, and the expected log messages quote it
    // in that form.
    myBase = myDir.path() + "/";
  }

  UtilTempDir myDir;
  std::string myBase;
};

TEST_F(OvUtilMatchCaseTest, FindsTheSpellingOnDisk)
{
  // Besides the case, a leading "./" and a doubled slash have to disappear, so that all four
  // spellings lead to the same result.
  const char *const asked[] = {"Sub/MAP.txt", "./SUB/map.TXT", "sub/map.txt",
                               "SUB//Map.Txt"};
  for (const char *name : asked)
  {
    SCOPED_TRACE(name);
    char result[64];
    EXPECT_TRUE(OvUtil::matchCase(myBase.c_str(), name, result, sizeof(result)));
    EXPECT_STREQ("sub/map.txt", result);
  }
  char result[64];
  EXPECT_TRUE(OvUtil::matchCase(myBase.c_str(), "top.CFG", result, sizeof(result)));
  EXPECT_STREQ("Top.cfg", result);
}

TEST_F(OvUtilMatchCaseTest, FailuresLogAndLeaveAnEmptyOrPartialResult)
{
  struct Case
  {
    std::string base;
    const char *name;
    std::string logged;
  };
  // In turn: a dot file that differs only in case is not matched, a missing last part, a path that
  // goes on below a plain file, a name with nothing left once "." is dropped, and a base that does
  // not exist.
  const Case cases[] = {
      {myBase, ".secret",
       ".secret doesn't exist in " + myBase},
      {myBase, "sub/missing.txt",
       "OvUtil::matchCase: sub/missing.txt doesn't exist in " + myBase},
      {myBase, "sub/map.txt/deeper",
       "OvUtil::matchCase: Error going into sub/map.txt"},
      {myBase, ".", "OvUtil: No file or directory given (base = " + myBase},
      {myDir.file("nothere/"), "sub",
       "OvUtil: No such directory '" + myDir.file("nothere/") + "' for base"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    char result[64];
    // A new capture for each case, so a message logged by an earlier case cannot satisfy this one.
    LogCapture log;
    EXPECT_FALSE(OvUtil::matchCase(c.base.c_str(), c.name, result, sizeof(result)));
    EXPECT_TRUE(log.contains(c.logged)) << log.text();
  }
}

TEST_F(OvUtilMatchCaseTest, ResultRoomIsChecked)
{
  // "sub/map.txt" is 11 characters; the check keeps one byte spare.
  char result[16];
  memset(result, '#', sizeof(result));
  // Eleven characters and the terminator fill exactly 12 bytes, the smallest room accepted; 11 is
  // refused below.
  EXPECT_TRUE(OvUtil::matchCase(myBase.c_str(), "SUB/MAP.TXT", result, 12));
  EXPECT_STREQ("sub/map.txt", result);
  EXPECT_EQ('#', result[12]);

  memset(result, '#', sizeof(result));
  LogCapture log;
  EXPECT_FALSE(OvUtil::matchCase(myBase.c_str(), "SUB/MAP.TXT", result, 11));
  EXPECT_TRUE(log.contains("OvUtil::matchCase: result not long enough"));
  EXPECT_EQ('#', result[11]);
  EXPECT_FALSE(OvUtil::matchCase(nullptr, "sub", result, sizeof(result)));
}

// --- Files ---

TEST(OvUtilTest, OpenersSetCloseOnExec)
{
  UtilTempDir dir;
  std::string name = dir.file("f.txt");

  int fd = OvUtil::createFile(name.c_str(), 0600, true);
  ASSERT_GT(fd, 0);
  EXPECT_TRUE(hasCloseOnExec(fd));
  close(fd);

  FILE *f = OvUtil::fopen(name.c_str(), "r", true);
  ASSERT_NE(nullptr, f);
  EXPECT_TRUE(hasCloseOnExec(fileno(f)));
  fclose(f);
  // With the flag off the descriptor has to stay inheritable, which shows that the helper sets
  // close-on-exec only when asked.
  f = OvUtil::fopen(name.c_str(), "r", false);
  ASSERT_NE(nullptr, f);
  EXPECT_FALSE(hasCloseOnExec(fileno(f)));
  fclose(f);
  EXPECT_EQ(nullptr, OvUtil::fopen(dir.file("missing").c_str(), "r", true));

  fd = OvUtil::open(name.c_str(), O_RDONLY, true);
  ASSERT_GT(fd, 0);
  EXPECT_TRUE(hasCloseOnExec(fd));
  close(fd);
  // This overload takes the mode as well, which O_CREAT needs for the permissions of the new file.
  fd = OvUtil::open(dir.file("g.txt").c_str(), O_WRONLY | O_CREAT, 0600, true);
  ASSERT_GT(fd, 0);
  EXPECT_TRUE(hasCloseOnExec(fd));
  close(fd);
  EXPECT_EQ(-1, OvUtil::open(dir.file("missing").c_str(), O_RDONLY, true));

  FILE *pipe = OvUtil::openPipe("echo piped", "r", true);
  ASSERT_NE(nullptr, pipe);
  EXPECT_TRUE(hasCloseOnExec(fileno(pipe)));
  char buf[32] = "";
  EXPECT_NE(nullptr, fgets(buf, sizeof(buf), pipe));
  // A stream from a pipe has to be closed with pclose, which also waits for the child process;
  // fclose would leave it unreaped.
  pclose(pipe);
  EXPECT_STREQ("piped\n", buf);
}

TEST(OvUtilTest, SetFileCloseOnExecBothWaysAndLeavesStandardInput)
{
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  OvUtil::setFileCloseOnExec(fds[0], true);
  EXPECT_TRUE(hasCloseOnExec(fds[0]));
  OvUtil::setFileCloseOnExec(fds[0], false);
  EXPECT_FALSE(hasCloseOnExec(fds[0]));
  FILE *stream = fdopen(fds[1], "w");
  ASSERT_NE(nullptr, stream);
  OvUtil::setFileCloseOnExec(stream, true);
  // The stream wraps fds[1], so the flag set through the stream has to show on the descriptor. The
  // fclose that follows closes the descriptor too.
  EXPECT_TRUE(hasCloseOnExec(fds[1]));
  fclose(stream);
  // The cast picks the FILE pointer overload. Nothing is asserted: the call only has to return
  // without touching the null stream.
  OvUtil::setFileCloseOnExec(static_cast<FILE *>(nullptr), true);

  // Descriptor 0 is left alone by the helper, so its flags are compared before and after instead
  // of against a fixed value, as they depend on how the test was started.
  int stdinFlags = fcntl(0, F_GETFD);
  OvUtil::setFileCloseOnExec(0, true);
  EXPECT_EQ(stdinFlags, fcntl(0, F_GETFD));

  // A descriptor that is no longer open is reported. Nothing opens a
  // descriptor between the close and the call, so the number is still free.
  LogCapture log;
  int closedFd = fds[0];
  close(fds[0]);
  OvUtil::setFileCloseOnExec(closedFd, true);
  EXPECT_TRUE(log.contains("OvUtil::setFileCloseOnExec: Cannot use F_GETFD in "
                           "fnctl on fd " +
                           std::to_string(closedFd)));
}

TEST(OvUtilTest, ReadabilityAndSize)
{
  UtilTempDir dir;
  dir.writeFile("five.txt", "12345");
  dir.makeDir("sub");
  std::string five = dir.file("five.txt");
  EXPECT_TRUE(OvUtil::isReadableFile(five.c_str()));
  EXPECT_FALSE(OvUtil::isReadableFile(dir.file("missing").c_str()));
  EXPECT_EQ(5, OvUtil::getFileSize(five.c_str()));
  EXPECT_EQ(5, OvUtil::getFileSize(five));
  // A directory has no size here and gives -1, the same answer as a missing file.
  EXPECT_EQ(-1, OvUtil::getFileSize(dir.file("sub")));
  // The failure is reported on standard error and not through the log, so gtest's capture is used
  // in place of LogCapture.
  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, OvUtil::getFileSize(dir.file("missing")));
  EXPECT_NE(std::string::npos,
            testing::internal::GetCapturedStderr().find("stat"));
}

TEST(OvUtilTest, GetStringFromFileReadsTheFirstLine)
{
  UtilTempDir dir;
  dir.writeFile("crlf", "first line\r\nsecond line\n");
  dir.writeFile("empty", "");
  dir.writeFile("bare", "no line end");

  char buf[64];
  // Both characters of the "\r\n" line end are removed and the second line is not read.
  EXPECT_TRUE(OvUtil::getStringFromFile(dir.file("crlf").c_str(), buf, sizeof(buf)));
  EXPECT_STREQ("first line", buf);
  EXPECT_TRUE(OvUtil::getStringFromFile(dir.file("bare").c_str(), buf, sizeof(buf)));
  EXPECT_STREQ("no line end", buf);
  // An empty file is a success with an empty text, so the return value is what tells it from a
  // missing file.
  EXPECT_TRUE(OvUtil::getStringFromFile(dir.file("empty").c_str(), buf, sizeof(buf)));
  EXPECT_STREQ("", buf);

  char small[8];
  memset(small, '#', sizeof(small));
  // Six bytes hold "first" and the terminator; the rest of the line is dropped and the call still
  // succeeds.
  EXPECT_TRUE(OvUtil::getStringFromFile(dir.file("crlf").c_str(), small, 6));
  EXPECT_STREQ("first", small);
  EXPECT_EQ('#', small[6]);

  // Old contents are put in first to show that a failed call empties the buffer instead of leaving
  // the previous text.
  strcpy(buf, "stale");
  EXPECT_FALSE(OvUtil::getStringFromFile(dir.file("missing").c_str(), buf, sizeof(buf)));
  EXPECT_STREQ("", buf);
  LogCapture log;
  EXPECT_FALSE(OvUtil::getStringFromFile(dir.file("crlf").c_str(), buf, 0));
}

TEST(OvUtilTest, ChangeFileTimestamp)
{
  UtilTempDir dir;
  dir.writeFile("stamped", "x");
  std::string name = dir.file("stamped");
  const time_t when = 1000000000;
  {
    LogCapture log;
    EXPECT_TRUE(OvUtil::changeFileTimestamp(name.c_str(), when));
    EXPECT_TRUE(log.contains("Changing file " + name + " modified time to "));
  }
  struct stat st;
  ASSERT_EQ(0, stat(name.c_str(), &st));
  EXPECT_EQ(when, st.st_mtime);
  EXPECT_EQ(when, st.st_atime);

  LogCapture log;
  EXPECT_FALSE(OvUtil::changeFileTimestamp("", when));
  EXPECT_FALSE(OvUtil::changeFileTimestamp(nullptr, when));
  EXPECT_TRUE(log.contains("Cannot change date on file with empty name"));
}

namespace
{
// Gives a marker for a file that cannot be opened, so that a missing file does not compare equal
// to an empty one.
std::string readAll(const std::string &name)
{
  std::string text;
  FILE *f = ::fopen(name.c_str(), "rb");
  if (f == nullptr)
    return "<missing>";
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
    text.append(buf, n);
  fclose(f);
  return text;
}

// readdir gives names in no set order, so the callers compare a list of one name or just the
// count.
std::vector<std::string> entriesOf(const std::string &dirName)
{
  std::vector<std::string> names;
  DIR *dir = opendir(dirName.c_str());
  if (dir == nullptr)
    return names;
  while (struct dirent *ent = readdir(dir))
  {
    std::string name = ent->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  closedir(dir);
  return names;
}
} // namespace

TEST(OvUtilTest, MoveFileRenamesInPlaceReplacingTheTarget)
{
  UtilTempDir dir;
  dir.writeFile("from", "new contents");
  dir.writeFile("to", "old contents that are longer");
  LogCapture log;
  // A starting text that no error would produce shows that a successful move leaves the caller's
  // string alone.
  std::string error = "untouched";
  EXPECT_TRUE(OvUtil::moveFile(dir.file("from").c_str(), dir.file("to").c_str(),
                               &error));
  EXPECT_EQ("untouched", error);
  EXPECT_EQ("new contents", readAll(dir.file("to")));
  // The target must be the only entry left, so neither the source nor a temporary file may remain.
  EXPECT_EQ(std::vector<std::string>{"to"}, entriesOf(dir.path()));
  // The log moves its own files under its lock: this must never log.
  EXPECT_TRUE(log.lines().empty());
}

TEST(OvUtilTest, MoveFileCopiesAcrossFileSystemsKeepingTheMode)
{
  struct stat shm;
  // rename cannot cross file systems, so the copying path is reached only with the source on one
  // and the target on another. /dev/shm is normally a memory file system apart from /tmp.
  if (stat("/dev/shm", &shm) != 0 || !S_ISDIR(shm.st_mode))
    GTEST_SKIP() << "no /dev/shm";
  char templ[] = "/dev/shm/ovutiltest.XXXXXX";
  int fd = mkstemp(templ);
  ASSERT_GE(fd, 0);
  std::string contents(200000, 'x'); // more than one buffer of the copy
  contents += "end";
  ASSERT_EQ(static_cast<ssize_t>(contents.size()),
            write(fd, contents.data(), contents.size()));
  // mkstemp creates files with mode 0600, so 0640 makes a copied mode distinguishable from a
  // default one. fchmod is not affected by the umask.
  fchmod(fd, 0640);
  close(fd);

  UtilTempDir dir;
  struct stat tmp;
  ASSERT_EQ(0, stat(dir.path().c_str(), &tmp));
  // Equal device numbers mean a plain rename would do and the copy would go untested. The source
  // lies outside the temporary directory, so it is removed by hand before skipping.
  if (tmp.st_dev == shm.st_dev)
  {
    unlink(templ);
    GTEST_SKIP() << "/dev/shm and /tmp are one file system";
  }
  dir.writeFile("to", "old");
  LogCapture log;
  std::string error;
  EXPECT_TRUE(OvUtil::moveFile(templ, dir.file("to").c_str(), &error)) << error;
  EXPECT_EQ(contents, readAll(dir.file("to")));
  struct stat st;
  EXPECT_NE(0, stat(templ, &st));
  ASSERT_EQ(0, stat(dir.file("to").c_str(), &st));
  // The mask drops the file type bits of st_mode and keeps the permission and special bits.
  EXPECT_EQ(0640u, st.st_mode & 07777);
  EXPECT_EQ(std::vector<std::string>{"to"}, entriesOf(dir.path()));
  EXPECT_TRUE(log.lines().empty());
  // Does nothing after a successful move, but clears the source away if the move failed.
  unlink(templ);
}

TEST(OvUtilTest, MoveFileFailuresLeaveBothFilesAndSayWhy)
{
  UtilTempDir dir;
  dir.writeFile("to", "kept");
  std::string error;
  EXPECT_FALSE(OvUtil::moveFile(dir.file("none").c_str(),
                                dir.file("to").c_str(), &error));
  EXPECT_NE(std::string::npos, error.find("rename " + dir.file("none")));
  EXPECT_NE(std::string::npos, error.find(strerror(ENOENT)));
  EXPECT_EQ("kept", readAll(dir.file("to")));
  // The error argument may be left out, and the failure is then reported by the return value
  // alone.
  EXPECT_FALSE(OvUtil::moveFile(dir.file("none").c_str(), dir.file("to").c_str()));

  EXPECT_EQ(std::string("open f: ") + strerror(ENOENT),
            OvUtil::errnoText("open", "f", ENOENT));

  error.clear();
  EXPECT_FALSE(OvUtil::moveFile(nullptr, dir.file("to").c_str(), &error));
  EXPECT_EQ("no file name", error);

  // A target in a directory that does not exist, across file systems: the
  // copy cannot be created and the source stays.
  struct stat shm;
  if (stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode))
  {
    char templ[] = "/dev/shm/ovutiltest.XXXXXX";
    int fd = mkstemp(templ);
    ASSERT_GE(fd, 0);
    close(fd);
    error.clear();
    EXPECT_FALSE(OvUtil::moveFile(templ, dir.file("gone/to").c_str(), &error));
    EXPECT_FALSE(error.empty());
    // The source has to outlive a failed copy, since it would otherwise be the only copy lost.
    EXPECT_EQ(0, access(templ, F_OK));
    unlink(templ);
  }
}

TEST(OvUtilTest, CreateFileBesidePutsAUniqueFileInTheTargetsDirectory)
{
  UtilTempDir dir;
  std::string first;
  std::string second;
  // The target need not exist: only its directory is used, joined with the prefix and a unique
  // ending.
  int a = OvUtil::createFileBeside(dir.file("target.txt").c_str(), "pre.", &first);
  int b = OvUtil::createFileBeside(dir.file("target.txt").c_str(), "pre.", &second);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_TRUE(hasCloseOnExec(a));
  close(a);
  close(b);
  EXPECT_NE(first, second);
  EXPECT_EQ(0u, first.find(dir.file("pre.")));
  // The name is the directory, the prefix and six more characters, the length of a mkstemp ending.
  EXPECT_EQ(dir.file("pre.").size() + 6, first.size());
  EXPECT_EQ(2u, entriesOf(dir.path()).size());

  std::string missing;
  // Cleared first so that the ENOENT checked below has to come from this call.
  errno = 0;
  EXPECT_EQ(-1, OvUtil::createFileBeside(dir.file("no/target").c_str(), "pre.",
                                         &missing));
  EXPECT_EQ(ENOENT, errno);
}
