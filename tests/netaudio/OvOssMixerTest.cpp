/*
 * Checks three static functions of OvOssMixer without needing a real mixer. candidateNames expands
 * a pattern into the device names to try, openFirst is run on a temporary directory where no mixer
 * can answer, and tables of cases pin how a level maps to a mixer word and back.
 */
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OvOssMixer.h"
#include "TempDir.h"

TEST(OvOssMixerTest, TriesTheNameWithoutTheMarkerThenEachDigit)
{
  const std::vector<std::string> names = OvOssMixer::candidateNames("/dev/mixerX");
  ASSERT_EQ(names.size(), 11u);
  EXPECT_EQ(names.front(), "/dev/mixer");
  EXPECT_EQ(names[1], "/dev/mixer0");
  EXPECT_EQ(names.back(), "/dev/mixer9");
}

TEST(OvOssMixerTest, FindsNoMixerWhereNoneAnswers)
{
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string pattern = dir.path() + "/mixerX";
  EXPECT_EQ(OvOssMixer::openFirst(pattern), nullptr);

  // Files by the right names that are no mixer devices are passed over, and
  // nothing stays open.
  for (const char *name : {"/mixer", "/mixer3"})
  {
    const int fd = ::open((dir.path() + name).c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  // A new descriptor gets the lowest free number, so the same number before and after openFirst
  // shows that it closed the plain files it had tried.
  const int before = ::open("/dev/null", O_RDONLY);
  ::close(before);
  EXPECT_EQ(OvOssMixer::openFirst(pattern), nullptr);
  const int after = ::open("/dev/null", O_RDONLY);
  ::close(after);
  EXPECT_EQ(after, before) << "a descriptor was left open";
}

TEST(OvOssMixerTest, LevelsAreKeptAsPercentagesInBothHalves)
{
  struct Case
  {
    float level;
    int word;
  };
  // A level becomes a whole percentage, put in both the low and the high byte: 0.5 gives 50, which
  // is 0x32, hence 0x3232. Levels outside 0 to 1 are clamped, so 1.7 gives 0x6464.
  const Case writes[] = {{0.0f, 0x0000}, {0.5f, 0x3232}, {1.0f, 0x6464}, {1.7f, 0x6464}, {-0.2f, 0x0000},
                         {0.333f, 0x2121}};
  for (const Case &c : writes)
    EXPECT_EQ(OvOssMixer::wordFromLevel(c.level), c.word) << c.level;

  struct ReadCase
  {
    int word;
    bool stereo;
    float level;
  };
  // In stereo the two bytes are averaged: 0x6400 holds 100 and 0, which gives 0.5. In mono the low
  // byte alone counts, so the same word gives 0.0 and 0x0050 gives 0.8.
  const ReadCase reads[] = {{0x3232, true, 0.5f}, {0x6400, true, 0.5f}, {0x6400, false, 0.0f},
                            {0x0050, false, 0.8f}, {0x6464, true, 1.0f}};
  for (const ReadCase &c : reads)
    EXPECT_FLOAT_EQ(OvOssMixer::levelFromWord(c.word, c.stereo), c.level) << std::hex << c.word;
}
