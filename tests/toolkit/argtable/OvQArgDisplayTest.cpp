/*
 * Checks the shared display object that turns parameter type and priority numbers into texts and
 * back. Unknown numbers give an empty text, while an unknown text reads as type 0 or as priority
 * 4, the "Factory" level.
 */
#include "OvQArgDisplay.h"

#include <gtest/gtest.h>

TEST(ArgDisplayTest, TypeTextsAndNumbersAreExactInverses)
{
  OvQArgDisplay *display = OvQArgDisplay::getIt();
  ASSERT_EQ(display, OvQArgDisplay::getIt());
  const struct
  {
    int type;
    const char *text;
  } cases[] = {{1, "Integer"}, {2, "Double"}, {3, "Text"}, {4, "Boolean"}, {8, "Separator"}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(display->getTypeText(c.type), QString::fromLatin1(c.text));
    EXPECT_EQ(display->getType(display->getTypeText(c.type)), c.type);
  }
  // These are the gaps and neighbors of the known numbers 1 to 4 and 8. Their text must be empty
  // but not a null QString, hence the two checks.
  for (int type : {0, 5, 6, 7, 9, -1})
  {
    SCOPED_TRACE(type);
    EXPECT_TRUE(display->getTypeText(type).isEmpty());
    EXPECT_FALSE(display->getTypeText(type).isNull());
  }
  EXPECT_EQ(display->getType(QString()), 0);
  EXPECT_EQ(display->getType(QStringLiteral("")), 0);
  EXPECT_EQ(display->getType(QStringLiteral("integer")), 0); // case matters
  EXPECT_EQ(display->getType(QStringLiteral("Basic")), 0);   // a priority is no type
}

TEST(ArgDisplayTest, PriorityTextsAndNumbersAreExactInversesAndUnknownTextsAreFactory)
{
  OvQArgDisplay *display = OvQArgDisplay::getIt();
  // The index of each text is its priority number.
  const char *texts[] = {"Basic", "Intermediate", "Advanced", "Expert", "Factory"};
  for (int priority = 0; priority < 5; ++priority)
  {
    SCOPED_TRACE(priority);
    EXPECT_EQ(display->getPriorityText(priority), QString::fromLatin1(texts[priority]));
    EXPECT_EQ(display->getPriority(display->getPriorityText(priority)), priority);
  }
  EXPECT_EQ(display->getPriority(QString()), 4);
  EXPECT_EQ(display->getPriority(QStringLiteral("Integer")), 4);
  // The trailing space makes it another text: nothing is trimmed before the lookup, so it falls
  // back to 4.
  EXPECT_EQ(display->getPriority(QStringLiteral("Basic ")), 4);
  EXPECT_TRUE(display->getPriorityText(5).isEmpty());
  EXPECT_TRUE(display->getPriorityText(-1).isEmpty());
}
