/*
 * Checks the record that describes one command: its texts, its flag words and its list of
 * handlers. Each test builds its own objects on the stack and needs neither client nor server; the
 * handlers are compared by address.
 */
#include <gtest/gtest.h>

#include <string>

#include "ClientTestSupport.h"
#include "OvClientData.h"

using clienttest::HandlerFn;

TEST(OvClientData, FlagsMatchWholeWordsExactly)
{
  OvClientData data("name", "description", 300);
  data.addDataFlags("a|b");
  // A null flag string must leave the flags as they are, so the text below is still "a|b".
  data.addDataFlags(nullptr);
  EXPECT_STREQ(data.getDataFlagsString(), "a|b");

  struct Case
  {
    const char *flag;
    bool present;
  };
  // The stored "a|b" is split into the words a and b, so the joined text is no flag itself, and
  // case counts.
  const Case cases[] = {{"a", true}, {"b", true}, {"B", false},
                        {"a|b", false}, {"", false}, {nullptr, false}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.flag != nullptr ? c.flag : "(null)");
    EXPECT_EQ(data.hasDataFlag(c.flag), c.present);
  }

  // White space separates flag words as well.
  data.addDataFlags("c d");
  EXPECT_TRUE(data.hasDataFlag("c"));
  EXPECT_TRUE(data.hasDataFlag("d"));
}

TEST(OvClientData, ConstructorStoresItsValuesAndOptionalHandler)
{
  HandlerFn handler([](OvNetPacket *) {});
  OvClientData plain(nullptr, nullptr, 7);
  EXPECT_STREQ(plain.getName(), "");
  EXPECT_STREQ(plain.getDescription(), "");
  EXPECT_STREQ(plain.getArgumentDescription(), "");
  EXPECT_STREQ(plain.getCommandGroup(), "");
  EXPECT_TRUE(plain.getFunctorList()->empty());

  OvClientData withHandler("n", "d", 8, &handler);
  EXPECT_EQ(withHandler.getCommand(), 8u);
  ASSERT_EQ(withHandler.getFunctorList()->size(), 1u);
  EXPECT_EQ(withHandler.getFunctorList()->front(), &handler);
}

TEST(OvClientData, RemovingAHandlerRemovesEveryEntryOfIt)
{
  HandlerFn one([](OvNetPacket *) {});
  HandlerFn two([](OvNetPacket *) {});
  OvClientData data("n", "d", 1);
  data.addFunctor(&one);
  data.addFunctor(&two);
  data.addFunctor(&one);
  // The list holds one, two, one at this point; both entries of one must go and two must stay.
  data.remFunctor(&one);
  ASSERT_EQ(data.getFunctorList()->size(), 1u);
  EXPECT_EQ(data.getFunctorList()->front(), &two);
}

TEST(OvClientData, ReplacedTextsStayReadable)
{
  OvClientData data("old name", "old description", 1);
  // These pointers are taken before the texts change and read afterwards, so a setter must not
  // free or overwrite the text it replaces.
  const char *name = data.getName();
  const char *group = data.getCommandGroup();
  data.setName("a new name that is longer than before");
  data.setCommandGroup("group");
  data.setArgRetDescs("arg", nullptr);
  EXPECT_STREQ(name, "old name");
  EXPECT_STREQ(group, "");
  EXPECT_STREQ(data.getName(), "a new name that is longer than before");
  EXPECT_STREQ(data.getCommandGroup(), "group");
  EXPECT_STREQ(data.getArgumentDescription(), "arg");
  EXPECT_STREQ(data.getReturnDescription(), "");
  // The same text again keeps the pointer.
  const char *again = data.getName();
  data.setName("a new name that is longer than before");
  EXPECT_EQ(data.getName(), again);
}
