/*
 * Checks how a map path is joined from a base directory and a file name, how names are matched
 * against the disk regardless of case, and how a name from elsewhere is cut down to a plain local
 * one. Joining and cutting work on strings alone and are driven by tables. Matching needs real
 * entries, so a temporary tree is built for it, and one test also moves the working directory of
 * the process into that tree for a while.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "OvMapFilePath.h"

namespace
{
// Makes directories and files below a fresh root and removes them when it goes out of scope. A
// directory has to be made before the files in it.
class TempTree
{
public:
  TempTree()
  {
    char pattern[] = "/tmp/ovmappath-XXXXXX";
    // mkdtemp writes the chosen name into its argument, so the pattern must be a writable array.
    const char *made = mkdtemp(pattern);
    EXPECT_NE(nullptr, made);
    myRoot = made != nullptr ? made : "";
  }
  ~TempTree()
  {
    // Newest first: "Maps/Office.MAP" has to go before "Maps", because remove() deletes a
    // directory only when it is empty.
    for (auto it = myMade.rbegin(); it != myMade.rend(); ++it)
      if (remove(it->c_str()) != 0)
        ADD_FAILURE() << "could not remove " << *it;
    rmdir(myRoot.c_str());
  }
  void dir(const std::string &relative)
  {
    std::string path = myRoot + "/" + relative;
    EXPECT_EQ(0, mkdir(path.c_str(), 0700));
    myMade.push_back(path);
  }
  void file(const std::string &relative)
  {
    std::string path = myRoot + "/" + relative;
    FILE *f = fopen(path.c_str(), "w");
    EXPECT_NE(nullptr, f);
    if (f != nullptr)
      fclose(f);
    myMade.push_back(path);
  }
  const std::string &root() const { return myRoot; }

private:
  std::string myRoot;
  std::vector<std::string> myMade;
};
} // namespace

// A slash is put in only when the base does not already end in a slash or backslash, and a file
// name that starts with either one replaces the base altogether.
TEST(OvMapFilePathTest, JoinsWithoutMatchingCase)
{
  struct Case
  {
    const char *base;
    const char *file;
    const char *path;
  } cases[] = {
      {"/maps/", "office.map", "/maps/office.map"},
      {"/maps", "office.map", "/maps/office.map"},
      {"maps\\", "office.map", "maps\\office.map"},
      {"/maps", "sub/office.map", "/maps/sub/office.map"},
      {"/maps", "/abs/office.map", "/abs/office.map"},
      {"/maps", "\\abs\\office.map", "\\abs\\office.map"},
      {"", "office.map", "office.map"},
      {nullptr, "office.map", "office.map"},
      {"/maps", "", "/maps/"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.path, OvMapFilePath::createRealFileName(c.base, c.file, false))
        << (c.base ? c.base : "null") << " + " << c.file;
  // A null file name gives an empty result, unlike the empty name above, which gives the directory
  // "/maps/".
  EXPECT_EQ("", OvMapFilePath::createRealFileName("/maps", nullptr, false));
  EXPECT_EQ("", OvMapFilePath::createRealFileName("/maps", nullptr, true));
}

// The base is a writable array, so a separator appended to it in place would show up in the text
// or length afterwards.
TEST(OvMapFilePathTest, BaseDirectoryIsNeverChanged)
{
  char base[64] = "/some/where";
  const std::string before = base;
  EXPECT_EQ("/some/where/x.map", OvMapFilePath::createRealFileName(base, "x.map", false));
  EXPECT_EQ(before, base);
  EXPECT_EQ(strlen("/some/where"), strlen(base));
}

TEST(OvMapFilePathTest, MatchCaseFindsNamesAsSpeltOnDisk)
{
  TempTree tree;
  tree.dir("Maps");
  tree.file("Maps/Office.MAP");
  tree.file("Lab.map");
  std::string base = tree.root() + "/";

  // An absolute base keeps its directory as it is; the file name is matched.
  EXPECT_EQ(base + "Maps/Office.MAP",
            OvMapFilePath::createRealFileName(base.c_str(), "Maps/office.map", true));
  EXPECT_EQ(base + "Lab.map",
            OvMapFilePath::createRealFileName(tree.root().c_str(), "LAB.MAP", true));
  // A file that is not there keeps the name as given.
  EXPECT_EQ(base + "Maps/new.map",
            OvMapFilePath::createRealFileName(base.c_str(), "Maps/new.map", true));

  // A relative directory is matched below the base directory.
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
  // The relative bases below are resolved against the working directory, so the process has to
  // stand in the tree's root.
  ASSERT_EQ(0, chdir(tree.root().c_str()));
  std::string relative = OvMapFilePath::createRealFileName("./", "maps/OFFICE.map", true);
  std::string bad;
  {
    LogCapture capture(OvLog::Normal);
    // A directory that cannot be matched makes the whole result empty, whereas a missing file just
    // keeps the name it was given.
    bad = OvMapFilePath::createRealFileName("./", "nodir/x.map", true);
    EXPECT_TRUE(capture.contains("OvMap: Bad directory for './nodir/x.map'"));
  }
  std::string plain = OvMapFilePath::createRealFileName("", "lab.MAP", true);
  // The results wait in strings until the working directory is restored, since it is shared by the
  // whole process.
  ASSERT_EQ(0, chdir(cwd));
  // The leading "./" is gone here, while the name without a directory below keeps it.
  EXPECT_EQ("Maps/Office.MAP", relative);
  EXPECT_EQ("", bad);
  EXPECT_EQ("./Lab.map", plain);
}

TEST(OvMapFilePathTest, MatchCaseRefusesPathWithoutFileName)
{
  LogCapture capture(OvLog::Normal);
  EXPECT_EQ("", OvMapFilePath::createRealFileName("", "", true));
  EXPECT_TRUE(capture.contains("OvMap: Problem with filename ''"));
}

// Both kinds of slash separate directories, and what follows the last one is kept without its
// leading dots: "..office.map" becomes "office.map", but the inner dots of "office..map" stay. A
// drive prefix goes only along with a separator, so "c:x.map" is unchanged.
TEST(OvMapFilePathTest, PeerFileNamesBecomePlainLocalBaseNames)
{
  struct Case
  {
    const char *name;
    const char *local; // "" : nothing usable is left
  } cases[] = {
      {"office.map", "office.map"},
      {"maps/office.map", "office.map"},
      {"maps\\office.map", "office.map"},
      {"..office.map", "office.map"},
      {"office..map", "office..map"},
      {"a/.../b.map", "b.map"},
      {"./office.map", "office.map"},
      {".hidden.map", "hidden.map"},
      {"/etc/passwd", "passwd"},
      {"\\windows\\x.map", "x.map"},
      {"C:\\maps\\x.map", "x.map"},
      {"c:x.map", "c:x.map"},
      {"..", ""},
      {"../office.map", "office.map"},
      {"maps/../../office.map", "office.map"},
      {"maps\\..\\office.map", "office.map"},
      {"maps/..", ""},
      {"maps/", ""},
      {"", ""},
      {nullptr, ""},
  };
  for (const Case &c : cases)
  {
    const char *given = (c.name != nullptr) ? c.name : "null";
    LogCapture capture(OvLog::Normal);
    EXPECT_EQ(c.local, OvMapFilePath::toLocalBaseName(c.name)) << given;
    // A log line is expected exactly when the name was altered. Null is left out because it has no
    // text to compare.
    const bool isReduced = (c.name != nullptr && std::string(c.name) != c.local);
    EXPECT_EQ(isReduced, capture.contains("OvMapFilePath::toLocalBaseName")) << given;
  }
}
