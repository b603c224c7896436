/*
 * Checks the text, the copying and the matching rules of a client identifier made of a connection
 * id, a self identifier and a here goal. The tests get their identifiers from makeId, which runs
 * all three setters even for null, so a table row fixes the whole state of an object. Most checks
 * are tables walked by one loop, and a failing row prints its inputs or its index.
 */
#include <gtest/gtest.h>

#include "OvServerClientIdentifier.h"

namespace
{
OvServerClientIdentifier makeId(unsigned int id, const char *self,
                                const char *here)
{
  OvServerClientIdentifier ident;
  ident.setConnectionID(id);
  ident.setSelfIdentifier(self);
  ident.setHereGoal(here);
  return ident;
}
} // namespace

TEST(OvServerClientIdentifierTest, TextNamesOnlyThePartsThatAreSet)
{
  struct Case
  {
    unsigned int id;
    const char *self;
    const char *here;
    const char *text;
  };
  // Zero, null and the empty string all count as not set and leave no trace, so {0, "", ""} gives
  // an empty text and not a pair of empty brackets. 4294967295 proves that the id is printed as
  // unsigned.
  const Case cases[] = {
      {0, nullptr, nullptr, ""},
      {0, "", "", ""},
      {0, nullptr, "dock", "(hereGoal dock)"},
      {7, "kiosk", nullptr, "(connectionID 7 selfID kiosk)"},
      {7, "kiosk", "dock", "(connectionID 7 selfID kiosk hereGoal dock)"},
      {4294967295u, nullptr, nullptr, "(connectionID 4294967295)"},
      {0, "kiosk", "dock", "(selfID kiosk hereGoal dock)"},
  };
  for (const Case &c : cases)
    EXPECT_STREQ(c.text, makeId(c.id, c.self, c.here).getIDString())
        << c.id << " " << (c.self ? c.self : "null") << " "
        << (c.here ? c.here : "null");

  // Clearing a field rebuilds the text.
  OvServerClientIdentifier ident = makeId(3, "a", nullptr);
  ident.setConnectionID(0);
  ident.setSelfIdentifier(nullptr);
  EXPECT_STREQ("", ident.getIDString());
}

TEST(OvServerClientIdentifierTest, CopiesCarryEveryField)
{
  OvServerClientIdentifier original = makeId(9, "me", "there");
  OvServerClientIdentifier copy(original);
  OvServerClientIdentifier assigned;
  assigned = original;
  for (const OvServerClientIdentifier *ident : {&copy, &assigned})
  {
    EXPECT_EQ(9u, ident->getConnectionID());
    EXPECT_STREQ("me", ident->getSelfIdentifier());
    EXPECT_STREQ("there", ident->getHereGoal());
    EXPECT_STREQ(original.getIDString(), ident->getIDString());
  }
}

TEST(OvServerClientIdentifierTest, MatchingRules)
{
  struct Case
  {
    OvServerClientIdentifier a;
    OvServerClientIdentifier b;
    bool matchConnectionID;
    bool expected;
  };
  // With the flag off, a pair fails only when the self identifiers differ and both here goals are
  // set and differ: a/x against b/y fails, but a/x against b with no goal matches.
  const Case cases[] = {
      {makeId(0, "", ""), makeId(0, "", ""), false, true},
      {makeId(0, "ABC", ""), makeId(0, "abc", ""), false, true},
      {makeId(0, "a", "x"), makeId(0, "b", "y"), false, false},
      {makeId(0, "a", ""), makeId(0, "b", ""), false, true},
      {makeId(0, "a", "x"), makeId(0, "b", ""), false, true},
      {makeId(0, "a", "X"), makeId(0, "b", "x"), false, true},
      // Equal self identifiers win over differing here goals.
      {makeId(0, "a", "x"), makeId(0, "A", "y"), false, true},
      // With connection ids only the ids count.
      {makeId(5, "a", "x"), makeId(5, "b", "y"), true, true},
      {makeId(5, "a", ""), makeId(6, "a", ""), true, false},
  };
  int i = 0;
  for (const Case &c : cases)
  {
    EXPECT_EQ(c.expected, c.a.matches(c.b, c.matchConnectionID)) << "case " << i;
    ++i;
  }
}
