/*
 * Reads and raises the soft limit on open files and estimates how many more descriptors fit under
 * it. Limits come from getrlimit and pass through toLong, which puts the system's ceiling in place
 * of an unlimited value. Open descriptors are counted from a directory listing. Nothing is cached,
 * so roomFor gives a snapshot and sets no descriptors aside.
 */
#include "OvFileLimit.h"

#include <dirent.h>
#include <errno.h>
#include <sys/resource.h>

#include <cstdio>

namespace
{
// Where the system keeps the most descriptors one process may have.
const char *const NR_OPEN_PATH = "/proc/sys/fs/nr_open";
const char *const OWN_DESCRIPTORS_PATH = "/proc/self/fd";

// Gives -1 when the file cannot be opened or does not start with a number.
long systemCeiling()
{
  long ceiling = -1;
  if (FILE *file = std::fopen(NR_OPEN_PATH, "re"))
  {
    if (std::fscanf(file, "%ld", &ceiling) != 1)
      ceiling = -1;
    std::fclose(file);
  }
  return ceiling;
}

long toLong(rlim_t value)
{
  if (value == RLIM_INFINITY)
    return systemCeiling();
  return static_cast<long>(value);
}
} // namespace

OvFileLimit::Change OvFileLimit::raiseToHard()
{
  Change change;
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return change;
  change.previous = toLong(limit.rlim_cur);
  change.hard = toLong(limit.rlim_max);
  change.current = change.previous;
  if (limit.rlim_cur == limit.rlim_max)
  {
    change.ok = true;
    return change;
  }
  // An unlimited hard limit cannot be the soft one: the system refuses any
  // soft limit above its own ceiling.
  rlim_t wanted = limit.rlim_max;
  // With the ceiling unknown, change.hard is -1 and wanted stays unlimited; setrlimit then decides
  // whether to accept it.
  if (wanted == RLIM_INFINITY && change.hard > 0)
    wanted = static_cast<rlim_t>(change.hard);
  // The ceiling can lie at or below the present soft limit; going on would lower the limit instead
  // of raising it.
  if (wanted != RLIM_INFINITY && limit.rlim_cur != RLIM_INFINITY && wanted <= limit.rlim_cur)
  {
    change.ok = true;
    return change;
  }
  struct rlimit raised = limit;
  raised.rlim_cur = wanted;
  if (setrlimit(RLIMIT_NOFILE, &raised) != 0)
    return change;
  change.current = toLong(wanted);
  change.ok = true;
  return change;
}

long OvFileLimit::getSoft()
{
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return -1;
  return toLong(limit.rlim_cur);
}

long OvFileLimit::getHard()
{
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return -1;
  return toLong(limit.rlim_max);
}

int OvFileLimit::countOpen()
{
  DIR *dir = opendir(OWN_DESCRIPTORS_PATH);
  if (dir == nullptr)
    return -1;
  int count = 0;
  while (struct dirent *entry = readdir(dir))
  {
    // Skips the entries "." and "..", which are not descriptors.
    if (entry->d_name[0] != '.')
      ++count;
  }
  closedir(dir);
  // The listing's own descriptor is not one of the process's.
  return count > 0 ? count - 1 : 0;
}

long OvFileLimit::roomFor(int descriptorsEach, int reserve)
{
  const long soft = getSoft();
  const int open = countOpen();
  if (soft < 0 || open < 0 || descriptorsEach <= 0)
    return 0;
  // With a soft limit of 1024, 10 open, a reserve of 64 and 3 each, 950 are free and 316 fit. A
  // negative reserve counts as 0.
  const long free = soft - open - (reserve > 0 ? reserve : 0);
  return free > 0 ? free / descriptorsEach : 0;
}

bool OvFileLimit::isOutOfDescriptors(int systemError)
{
  return systemError == EMFILE || systemError == ENFILE;
}
