/*
 * Checks that map ids behave as plain values that can be compared, copied, sorted and used as map
 * keys, and that scan file records start empty and copy completely. An id consists of a text and a
 * null flag, and much of the checking concerns ids that differ in the flag alone. Nothing here
 * needs an event loop.
 */
#include "OvQMapId.h"
#include "OvQScanFileInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

TEST(OvQMapIdTest, NullIdAndEmptyTextIdDiffer)
{
  const OvQMapId nullId;
  // Braces are needed: with parentheses this line would declare a function.
  const OvQMapId fromNullText{QString()};
  const OvQMapId emptyText{QStringLiteral("")};

  EXPECT_TRUE(nullId.isNull());
  EXPECT_TRUE(fromNullText.isNull());
  EXPECT_EQ(nullId, fromNullText);
  EXPECT_TRUE(OvQMapId::nullId().isNull());
  EXPECT_EQ(OvQMapId::nullId(), nullId);

  EXPECT_FALSE(emptyText.isNull());
  EXPECT_NE(emptyText, nullId);
  // QString treats null and empty as equal, so this compares the text only; the flag is checked
  // separately.
  EXPECT_EQ(emptyText.text(), QString());

  // The text of the null id is never a null string, so an id made from it
  // is a real one.
  EXPECT_FALSE(nullId.toString().isNull());
  EXPECT_TRUE(nullId.toString().isEmpty());
  // Going through text therefore does not preserve a null id. Code that stores ids as text has to
  // record the null state in another way.
  const OvQMapId roundTrip = OvQMapId::fromString(nullId.toString());
  EXPECT_FALSE(roundTrip.isNull());
  EXPECT_EQ(roundTrip, emptyText);
}

TEST(OvQMapIdTest, EqualityTakesTextAndCaseIntoAccount)
{
  struct Case
  {
    const char *a;
    const char *b;
    bool equal;
  };
  // Neither case nor a trailing space is evened out before comparing.
  const Case cases[] = {
      {"lab.map", "lab.map", true},
      {"lab.map", "Lab.map", false},
      {"lab.map", "lab.map ", false},
      {"", "", true},
  };
  for (const Case &c : cases)
  {
    const OvQMapId a{QString::fromLatin1(c.a)};
    const OvQMapId b{QString::fromLatin1(c.b)};
    EXPECT_EQ(a == b, c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(a != b, !c.equal) << c.a << " / " << c.b;
  }
}

TEST(OvQMapIdTest, CopiesKeepTextAndNullFlag)
{
  const OvQMapId original{QStringLiteral("floor2.map")};
  OvQMapId copy(original);
  EXPECT_EQ(copy, original);
  EXPECT_EQ(copy.toString(), QStringLiteral("floor2.map"));

  OvQMapId assigned{QStringLiteral("other.map")};
  // Assigning a null id has to replace the flag as well as the text; assigning the original
  // afterwards has to clear the flag again.
  assigned = OvQMapId();
  EXPECT_TRUE(assigned.isNull());
  EXPECT_TRUE(assigned.text().isEmpty());
  assigned = original;
  EXPECT_FALSE(assigned.isNull());
  EXPECT_EQ(assigned.text(), QStringLiteral("floor2.map"));
}

TEST(OvQMapIdTest, NullSortsFirstThenByText)
{
  std::vector<OvQMapId> ids = {OvQMapId(QStringLiteral("B")), OvQMapId(),
                               OvQMapId(QStringLiteral("A")), OvQMapId(QStringLiteral(""))};
  std::sort(ids.begin(), ids.end());
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_TRUE(ids[0].isNull());
  EXPECT_FALSE(ids[1].isNull());
  EXPECT_EQ(ids[1].text(), QString());
  EXPECT_EQ(ids[2].text(), QStringLiteral("A"));
  EXPECT_EQ(ids[3].text(), QStringLiteral("B"));

  // Two null ids are the same key; the empty-text id is another.
  std::map<OvQMapId, int> registry;
  registry[OvQMapId()] = 1;
  // Two null ids are equivalent keys, so this overwrites the 1 with 2 and leaves two entries in
  // all.
  registry[OvQMapId(QString())] = 2;
  registry[OvQMapId(QStringLiteral(""))] = 3;
  EXPECT_EQ(registry.size(), 2u);
  EXPECT_EQ(registry[OvQMapId()], 2);
}

TEST(OvQMapIdTest, LatinOneTextsSurvive)
{
  // The hex escape ends at the "n", which is no hex digit, so it yields the single character 0xe4.
  const QString text = QString::fromLatin1("Gel\xe4nde.map");
  const OvQMapId id(text);
  EXPECT_EQ(id.toString(), text);
  EXPECT_EQ(id.text(), text);
}

TEST(OvQScanFileInfoTest, NewRecordIsEmpty)
{
  const OvQScanFileInfo info;
  EXPECT_TRUE(info.myFileName.empty());
  EXPECT_TRUE(info.myLastModified.isNull());
  EXPECT_EQ(info.mySize, 0u);
  EXPECT_TRUE(info.myProcessedTime.isNull());
  EXPECT_EQ(info.myProcessDuration, 0);
  EXPECT_TRUE(info.myMode.empty());
}

TEST(OvQScanFileInfoTest, AssignmentAndCopyTakeEveryField)
{
  OvQScanFileInfo source;
  source.myFileName = "scan-7.2d";
  source.myLastModified = QDateTime(QDate(2023, 4, 5), QTime(6, 7, 8));
  // Above the signed 32-bit maximum of 2147483647, so the upper half of the unsigned range is
  // covered too.
  source.mySize = 4000000000u;
  source.myProcessedTime = QDateTime(QDate(2023, 4, 6), QTime(9, 10, 11));
  source.myProcessDuration = 321;
  source.myMode = "fast";

  OvQScanFileInfo assigned;
  assigned = source;
  const OvQScanFileInfo copied(source);
  // The cast gives both list elements the same pointer type, without which the loop's list would
  // not compile.
  for (const OvQScanFileInfo *info : {static_cast<const OvQScanFileInfo *>(&assigned), &copied})
  {
    EXPECT_EQ(info->myFileName, "scan-7.2d");
    EXPECT_EQ(info->myLastModified, source.myLastModified);
    EXPECT_EQ(info->mySize, 4000000000u);
    EXPECT_EQ(info->myProcessedTime, source.myProcessedTime);
    EXPECT_EQ(info->myProcessDuration, 321);
    EXPECT_EQ(info->myMode, "fast");
  }
}

} // namespace
