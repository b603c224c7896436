// The process's open-file limit: raising the soft limit to the hard one, and
// how many more connections fit. The limits are the process's own, so every
// test that changes them runs in a child process of its own.

#include "ChildProcessCheck.h"
#include "OvFileLimit.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
/// Opens up to count more descriptors; how many opened, and the error of
/// the first that did not.
int openDescriptors(int count, std::vector<int> &opened, int *error)
{
  *error = 0;
  int made = 0;
  for (; made < count; ++made)
  {
    int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
      *error = errno;
      break;
    }
    opened.push_back(fd);
  }
  return made;
}

const int ASKED_DESCRIPTORS = 1100;
const long DEFAULT_SOFT_LIMIT = 1024;
} // namespace

TEST(OvFileLimit, RaisingToTheHardLimitLetsAProcessOpenMoreThanTheDefault)
{
  if (OvFileLimit::getHard() < ASKED_DESCRIPTORS + 100)
    GTEST_SKIP() << "the hard limit " << OvFileLimit::getHard() << " is below what the test asks";
  expectInChild([] {
    std::string failures;
    const long hard = OvFileLimit::getHard();
    CHILD_CHECK(failures, setFileLimits(DEFAULT_SOFT_LIMIT, hard));
    std::vector<int> opened;
    int error = 0;
    // At the default limit the process runs out before it has them all.
    CHILD_CHECK(failures, openDescriptors(ASKED_DESCRIPTORS, opened, &error) < ASKED_DESCRIPTORS);
    CHILD_CHECK(failures, error == EMFILE);
    CHILD_CHECK(failures, OvFileLimit::isOutOfDescriptors(error));
    for (int fd : opened)
      close(fd);
    opened.clear();

    OvFileLimit::Change change = OvFileLimit::raiseToHard();
    CHILD_CHECK(failures, change.ok);
    CHILD_CHECK(failures, change.previous == DEFAULT_SOFT_LIMIT);
    CHILD_CHECK(failures, change.current == hard);
    CHILD_CHECK(failures, change.hard == hard);
    CHILD_CHECK(failures, OvFileLimit::getSoft() == hard);
    CHILD_CHECK(failures, openDescriptors(ASKED_DESCRIPTORS, opened, &error) == ASKED_DESCRIPTORS);
    CHILD_CHECK(failures, error == 0);
    return failures;
  });
}

TEST(OvFileLimit, ALoweredHardLimitIsAllThereIsAndRoomIsCountedFromWhatIsOpen)
{
  expectInChild([] {
    std::string failures;
    const int open = OvFileLimit::countOpen();
    CHILD_CHECK(failures, open > 0);
    // Room for exactly ten things of three descriptors beside a reserve of
    // twenty, once the soft limit is raised to the lowered hard one.
    const long hard = open + 20 + 30;
    CHILD_CHECK(failures, setFileLimits(open + 5, hard));
    OvFileLimit::Change change = OvFileLimit::raiseToHard();
    CHILD_CHECK(failures, change.ok);
    CHILD_CHECK(failures, change.previous == open + 5);
    CHILD_CHECK(failures, change.current == hard);
    CHILD_CHECK(failures, OvFileLimit::roomFor(3, 20) == 10);
    // More open descriptors leave less room; none left is no room, never
    // a negative count.
    std::vector<int> opened;
    int error = 0;
    openDescriptors(6, opened, &error);
    CHILD_CHECK(failures, OvFileLimit::roomFor(3, 20) == 8);
    CHILD_CHECK(failures, OvFileLimit::roomFor(3, 1000) == 0);
    CHILD_CHECK(failures, OvFileLimit::roomFor(0, 20) == 0);
    // Raising again changes nothing.
    change = OvFileLimit::raiseToHard();
    CHILD_CHECK(failures, change.ok && change.previous == hard && change.current == hard);
    return failures;
  });
}

TEST(OvFileLimit, OnlyTheTwoOutOfDescriptorErrorsCount)
{
  EXPECT_TRUE(OvFileLimit::isOutOfDescriptors(EMFILE));
  EXPECT_TRUE(OvFileLimit::isOutOfDescriptors(ENFILE));
  for (int other : {0, EAGAIN, ENOBUFS, ENOMEM, ECONNREFUSED, EACCES})
    EXPECT_FALSE(OvFileLimit::isOutOfDescriptors(other)) << other;
}
