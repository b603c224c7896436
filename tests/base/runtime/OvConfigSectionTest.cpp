/*
 * Exercises a configuration section by itself: its name and comment text, the flags it keeps as
 * one bar-joined string, lookup and removal of entries, and copying. The tests fill a section by
 * pushing entries straight into the list that getParams() returns, so entries arrive exactly as
 * pushed, duplicates included. Results are read back as C strings, through findParam(), or as the
 * ordered names from namesOf().
 */
#include <gtest/gtest.h>

#include "OvConfigArg.h"
#include "OvConfigSection.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> namesOf(const OvConfigSection &section)
{
  std::vector<std::string> names;
  for (const OvConfigArg &param : *section.getParams())
    names.push_back(param.getName());
  return names;
}

} // namespace

TEST(OvConfigSectionTest, ConstructionKeepsNameAndTurnsNullCommentEmpty)
{
  OvConfigSection plain("Server", nullptr);
  EXPECT_STREQ("Server", plain.getName());
  EXPECT_STREQ("", plain.getComment());
  EXPECT_STREQ("", plain.getFlags());
  EXPECT_TRUE(plain.getParams()->empty());

  OvConfigSection commented("Server", "Network settings");
  EXPECT_STREQ("Network settings", commented.getComment());
  // A null comment clears the earlier text instead of leaving "Network settings" in place.
  commented.setComment(nullptr);
  EXPECT_STREQ("", commented.getComment());
}

TEST(OvConfigSectionTest, FlagsAreDistinctWordsJoinedByBar)
{
  OvConfigSection section("Server");
  EXPECT_TRUE(section.addFlags("SEPARATE_SECTION|CENTRAL_SECTION"));
  // A repeated flag is dropped, yet the call still returns true, so the result does not tell
  // whether the text changed.
  EXPECT_TRUE(section.addFlags("CENTRAL_SECTION"));
  EXPECT_STREQ("SEPARATE_SECTION|CENTRAL_SECTION", section.getFlags());
  EXPECT_TRUE(section.hasFlag("CENTRAL_SECTION"));
  // Flags match exactly, case included.
  EXPECT_FALSE(section.hasFlag("central_section"));
  // Whole flags are compared; a leading part of a stored flag is no match.
  EXPECT_FALSE(section.hasFlag("CENTRAL"));

  // White space separates flags as '|' does.
  section.addFlags("A B|C");
  EXPECT_STREQ("SEPARATE_SECTION|CENTRAL_SECTION|A|B|C", section.getFlags());
}

TEST(OvConfigSectionTest, RemovingFlagsKeepsTheBarJoinedText)
{
  OvConfigSection section("Server");
  // "A" is also the start of "A2", so removing by plain text search could damage the neighbouring
  // flag.
  section.addFlags("A|B|A2|C");
  EXPECT_TRUE(section.remFlag("B"));
  EXPECT_STREQ("A|A2|C", section.getFlags());
  EXPECT_FALSE(section.hasFlag("B"));
  // Removing a flag that is not there changes nothing.
  EXPECT_TRUE(section.remFlag("a"));
  EXPECT_STREQ("A|A2|C", section.getFlags());

  section.remFlag("A");
  section.remFlag("A2");
  section.remFlag("C");
  EXPECT_STREQ("", section.getFlags());
  // A flag added after all were removed gets no stray separator in front.
  section.addFlags("D");
  section.addFlags("E");
  EXPECT_STREQ("D|E", section.getFlags());
}

TEST(OvConfigSectionTest, FindParamTakesTheLastMatchIgnoringCaseAndSkipsSavedUnknowns)
{
  OvConfigSection section("Server");
  std::list<OvConfigArg> *params = section.getParams();
  // Both entries share a name and differ in value, so the 2 read below shows which one was found.
  params->push_back(OvConfigArg("Port", 1, "first"));
  params->push_back(OvConfigArg("Port", 2, "second"));
  // A name and a text alone make a saved unknown entry, unlike the three-argument forms above.
  params->push_back(OvConfigArg("Host", "saved text"));

  OvConfigArg *found = section.findParam("PORT");
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(2, found->getInt());
  // A saved unknown entry is not a parameter of the section.
  EXPECT_EQ(nullptr, section.findParam("Host"));
  EXPECT_EQ(nullptr, section.findParam("Missing"));
  EXPECT_EQ(nullptr, section.findParam(nullptr));
}

TEST(OvConfigSectionTest, RemStringHolderRemovesOnlySavedUnknownsOfThatName)
{
  OvConfigSection section("Server");
  std::list<OvConfigArg> *params = section.getParams();
  params->push_back(OvConfigArg("Motto", "one"));
  params->push_back(OvConfigArg("Motto", 5, ""));
  params->push_back(OvConfigArg("MOTTO", "two"));
  params->push_back(OvConfigArg("Other", "three"));

  EXPECT_FALSE(section.remStringHolder(""));
  EXPECT_FALSE(section.remStringHolder(nullptr));
  EXPECT_FALSE(section.remStringHolder("Missing"));
  // One call removes both "one" and "two", since case is ignored. The integer entry of the same
  // name stays because it is a real parameter.
  EXPECT_TRUE(section.remStringHolder("motto"));
  EXPECT_EQ((std::vector<std::string>{"Motto", "Other"}), namesOf(section));
  // The names alone cannot show which "Motto" survived; the type can.
  EXPECT_EQ(OvConfigArg::INT, params->front().getType());
}

TEST(OvConfigSectionTest, CopiesAreDeepAndIndependent)
{
  OvConfigSection original("Server", "comment");
  original.addFlags("A|B");
  original.getParams()->push_back(OvConfigArg("Port", 7272, ""));

  OvConfigSection copy(original);
  EXPECT_STREQ("Server", copy.getName());
  EXPECT_STREQ("comment", copy.getComment());
  EXPECT_STREQ("A|B", copy.getFlags());
  // Stops the test here on a wrong count, because front() on an empty list is undefined.
  ASSERT_EQ(1u, copy.getParams()->size());

  // The copy owns its own value and its own flags.
  copy.getParams()->front().setInt(1);
  copy.addFlags("C");
  EXPECT_EQ(7272, original.getParams()->front().getInt());
  EXPECT_STREQ("A|B", original.getFlags());

  OvConfigSection assigned("Other");
  assigned.addFlags("X");
  assigned.getParams()->push_back(OvConfigArg("Gone", true, ""));
  // Assignment replaces the old contents: flag "X" and entry "Gone" must disappear, not merge with
  // the new ones.
  assigned = original;
  EXPECT_STREQ("Server", assigned.getName());
  EXPECT_STREQ("A|B", assigned.getFlags());
  EXPECT_EQ((std::vector<std::string>{"Port"}), namesOf(assigned));

  OvConfigSection &self = assigned;
  // Self-assignment must keep everything; clearing the target before copying from it would lose
  // the flags and the entry.
  assigned = self;
  EXPECT_STREQ("A|B", assigned.getFlags());
  EXPECT_EQ(1u, assigned.getParams()->size());
}
