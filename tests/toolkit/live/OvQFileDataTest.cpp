/*
 * Checks the path helpers of OvQFileData, which work on the text alone with "/" as separator.
 */
#include "OvQFileData.h"

#include <gtest/gtest.h>

namespace {

struct PathCase
{
  const char *path;
  const char *expected;
};

TEST(OvQFileDataTest, GetFileName)
{
  // The name is what follows the last separator, so a path that ends in one has an empty name.
  const PathCase cases[] = {{"a/b/c", "c"}, {"a/b/", ""}, {"c", "c"}, {"/c", "c"}, {"", ""}};
  for (const PathCase &c : cases)
    EXPECT_EQ(OvQFileData::getFileName(c.path), QString(c.expected)) << c.path;
}

TEST(OvQFileDataTest, GetDirName)
{
  // The separator stays with the directory, so directory and name put together give the path
  // again: "a/b/" and "c" make "a/b/c".
  const PathCase cases[] = {{"a/b/c", "a/b/"}, {"a/b/", "a/b/"}, {"c", ""}, {"/c", "/"}, {"", ""}};
  for (const PathCase &c : cases)
    EXPECT_EQ(OvQFileData::getDirName(c.path), QString(c.expected)) << c.path;
}

TEST(OvQFileDataTest, JoinPath)
{
  struct Case
  {
    const char *dir;
    const char *name;
    const char *expected;
  };
  // A separator is added only between two parts that are not empty, and only if the directory does
  // not end in one already.
  const Case cases[] = {{"a", "c", "a/c"}, {"a/", "c", "a/c"}, {"", "c", "c"}, {"a", "", "a"},
                        {"/", "c", "/c"}};
  for (const Case &c : cases)
    EXPECT_EQ(OvQFileData::joinPath(c.dir, c.name), QString(c.expected)) << c.dir << " " << c.name;
  EXPECT_EQ(OvQFileData::joinPath("a", QString()), QStringLiteral("a"));
}

TEST(OvQFileDataTest, RemoveTrailingSeparator)
{
  // Just one separator is removed, so "a//" keeps one and the root becomes empty.
  const PathCase cases[] = {{"a/", "a"}, {"a//", "a/"}, {"/", ""}, {"a", "a"}, {"", ""}};
  for (const PathCase &c : cases)
    EXPECT_EQ(OvQFileData::removeTrailingSeparator(c.path), QString(c.expected)) << c.path;
}

} // namespace
