/*
 * Sends the process to the background with a single fork. The parent prints a notice and exits
 * inside forkIntoBackground, so only the child, or a process that was not asked to fork, returns
 * from daemonizeIfAsked with true.
 */
#include "OvDaemonizer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Orvo.h"
#include "OvLog.h"

OvDaemonizer::OvDaemonizer(int *argc, char **argv)
    : myParser(argc, argv), myForked(false),
      myLogOptionsFunctor(this, &OvDaemonizer::logOptions)
{
  Orvo::addLogOptionsCB(&myLogOptionsFunctor, 50);
}

OvDaemonizer::~OvDaemonizer()
{
  // The functor is a member, so the callback list must let go of it before it is destroyed.
  Orvo::remLogOptionsCB(&myLogOptionsFunctor);
}

bool OvDaemonizer::daemonizeIfAsked()
{
  if (myParser.checkArgument("-daemonize") || myParser.checkArgument("-d"))
    return forkIntoBackground();
  return true;
}

bool OvDaemonizer::forkIntoBackground()
{
  // Output still buffered would otherwise be written by both processes.
  fflush(stdout);
  fflush(stderr);
  // Only the calling thread lives on in the child, so this has to run before other threads are
  // started.
  pid_t pid = fork();
  if (pid == -1)
  {
    printf("Can't fork\n");
    OvLog::log(OvLog::Terse, "OvDaemonizer: Can't fork");
    return false;
  }
  if (pid != 0)
  {
    printf("Daemon started\n");
    ::exit(0);
  }
  myForked = true;
  detachStandardStreams();
  return true;
}

void OvDaemonizer::detachStandardStreams()
{
  // Text still buffered goes to the old destination; after the switch it would vanish in the null
  // device.
  fflush(stdout);
  fflush(stderr);
  int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (fd < 0)
  {
    OvLog::log(OvLog::Terse,
               "OvDaemonizer::forkIntoBackground: Could not open /dev/null (%s), "
               "standard output and error stay as they are",
               strerror(errno));
    return;
  }
  // dup2 clears close-on-exec on the copies, so programs started later still
  // find their standard streams.
  dup2(fd, STDOUT_FILENO);
  dup2(fd, STDERR_FILENO);
  // If stdout or stderr was closed beforehand, open may return that very number, and closing it
  // would take the stream away again.
  if (fd != STDOUT_FILENO && fd != STDERR_FILENO)
    ::close(fd);
}

void OvDaemonizer::logOptions() const
{
  OvLog::log(OvLog::Terse, "Options for Daemonizing:");
  OvLog::log(OvLog::Terse, "-daemonize");
  OvLog::log(OvLog::Terse, "-d");
  OvLog::logPlain(OvLog::Terse, "");
}
