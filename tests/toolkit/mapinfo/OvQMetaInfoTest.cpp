/*
 * Feeds text lines to three parsers that share one map data, and has them build the lines back.
 * process() answers 1 for a line it accepts and 2 for one it refuses, and the effect is then read
 * from the map data rather than from the parser. In the other direction addArgBuilder() appends
 * one line to the list and answers 1, or leaves the list alone and answers 0. Warning texts are
 * compared too, so rewording one in a parser breaks these tests.
 */
#include "OvQMetaInfoFeature.h"
#include "OvQMetaInfoRotation.h"
#include "OvQMetaInfoScan.h"

#include "InfoLineTestSupport.h"
#include "QtMessageCapture.h"

#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQScanFileInfo.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// Compared character for character after the write-back, so the order of the words and the
// spelling of each key, "Processsed" included, are part of what is checked.
const char *const FULL_SCAN_LINE =
    R"(Scan "File=lab.scan" "LastModified=2007-03-14T09:05:00" "Size=123456" )"
    R"("Processsed=2007-03-14T09:10:30" "Duration=42" "Mode=Normal")";

/// The three MetaInfo parsers over one map data, as the producer makes them.
class OvQMetaInfoTest : public ::testing::Test
{
protected:
  OvQMetaInfoTest()
      : myMap(new OvQMapData(OvQMapId(QStringLiteral("meta info test")))),
        myScan(myMap.get(), QStringLiteral("Scan"), QStringLiteral("MetaInfo")),
        myFeature(myMap.get(), QStringLiteral("Feature"), QStringLiteral("MetaInfo")),
        myRotation(myMap.get(), QStringLiteral("Rotation"), QStringLiteral("MetaInfo"))
  {
  }

  // The line made from the text is a temporary that lives until the end of the return expression,
  // so the pointer is valid only during the call to process().
  static int process(OvQArgInfo &parser, const std::string &text)
  {
    return parser.process(producerLine(text).get());
  }

  // A missing record fails the test without stopping it, and the caller then goes on with a
  // default-constructed one.
  OvQScanFileInfo storedScanInfo()
  {
    OvQScanFileInfo info;
    EXPECT_TRUE(myMap->scanFileInfo(&info));
    return info;
  }

  // Has to stay the first member: the parsers take its raw pointer while they are constructed, and
  // members are destroyed in reverse, so the map data outlives them.
  std::unique_ptr<OvQMapData> myMap;
  OvQMetaInfoScan myScan;
  OvQMetaInfoFeature myFeature;
  OvQMetaInfoRotation myRotation;
};

TEST_F(OvQMetaInfoTest, ScanLineFillsTheRecordAndIsWrittenBackTheSame)
{
  ASSERT_EQ(process(myScan, FULL_SCAN_LINE), 1);

  const OvQScanFileInfo info = storedScanInfo();
  EXPECT_EQ(info.myFileName, "lab.scan");
  EXPECT_EQ(info.myLastModified, QDateTime(QDate(2007, 3, 14), QTime(9, 5, 0)));
  EXPECT_EQ(info.mySize, 123456u);
  EXPECT_EQ(info.myProcessedTime, QDateTime(QDate(2007, 3, 14), QTime(9, 10, 30)));
  EXPECT_EQ(info.myProcessDuration, 42);
  EXPECT_EQ(info.myMode, "Normal");

  OwnedLines written;
  EXPECT_EQ(myScan.addArgBuilder(written.list(), info), 1);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written.text(0), FULL_SCAN_LINE);
}

TEST_F(OvQMetaInfoTest, AfternoonTimesAreWrittenOnTheTwentyFourHourClock)
{
  OvQScanFileInfo info;
  // Hours 23 and 13 tell the clocks apart: a 12-hour format would write 11 and 01. The one-digit
  // month, day and second of the other time check the zero padding.
  info.myLastModified = QDateTime(QDate(2026, 12, 14), QTime(23, 59, 58));
  info.myProcessedTime = QDateTime(QDate(2026, 1, 2), QTime(13, 0, 1));

  OwnedLines written;
  ASSERT_EQ(myScan.addArgBuilder(written.list(), info), 1);
  EXPECT_NE(written.text(0).find("\"LastModified=2026-12-14T23:59:58\""), std::string::npos)
      << written.text(0);
  EXPECT_NE(written.text(0).find("\"Processsed=2026-01-02T13:00:01\""), std::string::npos)
      << written.text(0);

  // Reading the built line back shows that the parser accepts its own output, not just that the
  // text looks right.
  ASSERT_EQ(myScan.process(readBack(*written.lines.front()).get()), 1);
  EXPECT_EQ(storedScanInfo().myLastModified, info.myLastModified);
  EXPECT_EQ(storedScanInfo().myProcessedTime, info.myProcessedTime);
}

TEST_F(OvQMetaInfoTest, ScanLineWithOnlyTheFileWarnsForEachMissingValueButTheModeAndStillSets)
{
  QtMessageCapture capture;
  EXPECT_EQ(process(myScan, R"(Scan "File=lab.scan")"), 1);

  const QStringList warnings = capture.messages(QtWarningMsg);
  // Comparing the whole list fixes the order and the number of the warnings as well, so an extra
  // one about the mode would fail here.
  EXPECT_EQ(warnings,
            QStringList({"OvQMetaInfoScan::processParams() scan file last modified not found",
                         "OvQMetaInfoScan::processParams() scan file size not found",
                         "OvQMetaInfoScan::processParams() process timestamp not found",
                         "OvQMetaInfoScan::processParams() process duration not found"}));
  const OvQScanFileInfo info = storedScanInfo();
  EXPECT_EQ(info.myFileName, "lab.scan");
  EXPECT_EQ(info.mySize, 0u);
  EXPECT_EQ(info.myProcessDuration, 0);
  EXPECT_FALSE(info.myLastModified.isValid());
  EXPECT_FALSE(info.myProcessedTime.isValid());
  EXPECT_EQ(info.myMode, "");
}

TEST_F(OvQMetaInfoTest, ScanNumbersThatDoNotReadKeepTheirDefaults)
{
  struct Case
  {
    const char *words;
    unsigned int size;
    int duration;
    // Part of the one warning expected, or nullptr when the line must give none.
    const char *warning;
  };
  // The limits are those of 32-bit numbers: 4294967295 is the largest unsigned value and
  // 4294967296 one too many, while 2147483648 is one above the largest int. A size of -1 must be
  // refused, not wrapped round to 4294967295, but a duration of -5 is accepted.
  const Case cases[] = {
      {R"("Size=-1" "Duration=7")", 0u, 7, "scan file size not found"},
      {R"("Size=12abc" "Duration=7")", 0u, 7, "scan file size not found"},
      {R"("Size=4294967295" "Duration=-5")", 4294967295u, -5, nullptr},
      {R"("Size=4294967296" "Duration=7")", 0u, 7, "scan file size not found"},
      {R"("Size=10" "Duration=2147483648")", 10u, 0, "process duration not found"},
      {R"("Size=10" "Duration=")", 10u, 0, "process duration not found"},
  };
  for (const Case &c : cases)
  {
    QtMessageCapture capture;
    // The file and both times are given, so only the size or the duration can cause a warning and
    // the count below is 0 or 1.
    const std::string line = std::string("Scan \"File=f\" \"LastModified=2007-03-14T09:05:00\" "
                                         "\"Processsed=2007-03-14T09:05:00\" ") +
                             c.words;
    EXPECT_EQ(process(myScan, line), 1) << line;
    const OvQScanFileInfo info = storedScanInfo();
    // The map data is shared by the cases, so a refused number must give 0 and not the value left
    // by the line before: the fourth case expects 0 right after 4294967295 was stored.
    EXPECT_EQ(info.mySize, c.size) << line;
    EXPECT_EQ(info.myProcessDuration, c.duration) << line;
    EXPECT_EQ(capture.messages(QtWarningMsg).size(), c.warning != nullptr ? 1 : 0) << line;
    if (c.warning != nullptr)
    {
      EXPECT_TRUE(capture.contains(c.warning)) << line;
    }
  }
}

TEST_F(OvQMetaInfoTest, RecordWithoutTimesIsWrittenWithEmptyTimeWords)
{
  OvQScanFileInfo info;
  info.myFileName = "lab.scan";

  OwnedLines written;
  ASSERT_EQ(myScan.addArgBuilder(written.list(), info), 1);
  EXPECT_EQ(written.text(0), R"(Scan "File=lab.scan" "LastModified=" "Size=0" "Processsed=" )"
                             R"("Duration=0" "Mode=")");
  // A text in place of a scan record is turned down, and the list keeps its one line.
  EXPECT_EQ(myScan.addArgBuilder(written.list(), QStringLiteral("text")), 0);
  EXPECT_EQ(written.size(), 1u);
}

TEST_F(OvQMetaInfoTest, FeatureLinesAddFeaturesAndAreWrittenBack)
{
  ASSERT_EQ(process(myFeature, R"(Feature "Name=ChangeProcessing")"), 1);
  EXPECT_TRUE(myMap->isFeatureSupported(QStringLiteral("ChangeProcessing")));

  OwnedLines written;
  EXPECT_EQ(myFeature.addArgBuilder(written.list(), QStringLiteral("ChangeProcessing")), 1);
  EXPECT_EQ(written.text(0), R"(Feature "Name=ChangeProcessing")");

  // A failed line does not keep the parser from the next one.
  QtMessageCapture capture;
  EXPECT_EQ(process(myFeature, R"(Feature "Name=")"), 2);
  EXPECT_EQ(process(myFeature, R"(Feature "Other=x")"), 2);
  // An empty name and a missing "Name" key end in the same warning, hence two.
  EXPECT_EQ(capture.count("OvQMetaInfoFeature::processParams() cannot add feature with no name"),
            2);
  EXPECT_EQ(process(myFeature, R"(Feature "Name=Schedules")"), 1);
  EXPECT_TRUE(myMap->isFeatureSupported(QStringLiteral("Schedules")));
}

TEST_F(OvQMetaInfoTest, RotationLinesSetTheDefaultRotationOnlyFromAFiniteNumber)
{
  struct Case
  {
    const char *line;
    int result;
    const char *warning;
  };
  const Case cases[] = {
      {R"(Rotation "Value=90")", 1, nullptr},
      {R"(Rotation "Value=-12.5")", 1, nullptr},
      {R"(Rotation "Value=north")", 2, "error converting text to rotation"},
      {R"(Rotation "Value=nan")", 2, "error converting text to rotation"},
      {R"(Rotation "Value=inf")", 2, "error converting text to rotation"},
      {R"(Rotation "Value=")", 2, "rotation value not found"},
      {R"(Rotation "Other=90")", 2, "rotation value not found"},
  };
  for (const Case &c : cases)
  {
    // No line carries 45, so it shows whether the value was touched. Without this reset the -12.5
    // of the second case would still be there when the third expects 45.
    myMap->setDefaultRotation(45.0);
    QtMessageCapture capture;
    EXPECT_EQ(process(myRotation, c.line), c.result) << c.line;
    if (c.warning == nullptr)
    {
      EXPECT_TRUE(capture.messages(QtWarningMsg).isEmpty()) << c.line;
      EXPECT_NE(myMap->defaultRotation(), 45.0) << c.line;
    }
    else
    {
      EXPECT_TRUE(capture.contains(c.warning)) << c.line;
      EXPECT_EQ(myMap->defaultRotation(), 45.0) << c.line;
    }
  }
  // The loop only proves that an accepted value replaces 45; this checks the value itself.
  process(myRotation, R"(Rotation "Value=90")");
  EXPECT_EQ(myMap->defaultRotation(), 90.0);
}

TEST_F(OvQMetaInfoTest, RotationAndFeatureWriteNothingFromAnEmptyText)
{
  OwnedLines written;
  QtMessageCapture capture;
  // A null text and an empty one are both refused by the same condition, which is reported once
  // for each.
  EXPECT_EQ(myRotation.addArgBuilder(written.list(), QString()), 0);
  EXPECT_EQ(myFeature.addArgBuilder(written.list(), QStringLiteral("")), 0);
  EXPECT_EQ(written.size(), 0u);
  EXPECT_EQ(capture.count("(!data.isNull()) && (!data.isEmpty())"), 2);

  // The 'g' format drops trailing zeros, giving "90.5". That value is exact in binary, so the
  // comparison after reading it back needs no tolerance.
  EXPECT_EQ(myRotation.addArgBuilder(written.list(), QString::number(90.5, 'g', 6)), 1);
  EXPECT_EQ(written.text(0), R"(Rotation "Value=90.5")");
  ASSERT_EQ(myRotation.process(readBack(*written.lines.front()).get()), 1);
  EXPECT_EQ(myMap->defaultRotation(), 90.5);
}

TEST(OvQMetaInfoWithoutMapTest, EveryLineNeedsTheMapData)
{
  // The parsers can be constructed without a map data; the lack of one shows only when a line is
  // processed. The three lines are well formed, so the answer 2 comes from the missing map data
  // alone.
  OvQMetaInfoScan scan(nullptr, QStringLiteral("Scan"), QStringLiteral("MetaInfo"));
  OvQMetaInfoFeature feature(nullptr, QStringLiteral("Feature"), QStringLiteral("MetaInfo"));
  OvQMetaInfoRotation rotation(nullptr, QStringLiteral("Rotation"), QStringLiteral("MetaInfo"));
  QtMessageCapture capture;
  EXPECT_EQ(scan.process(producerLine(R"(Scan "File=a")").get()), 2);
  EXPECT_EQ(feature.process(producerLine(R"(Feature "Name=a")").get()), 2);
  EXPECT_EQ(rotation.process(producerLine(R"(Rotation "Value=1")").get()), 2);
  EXPECT_EQ(capture.count("mapData() != NULL"), 3);
}

} // namespace
