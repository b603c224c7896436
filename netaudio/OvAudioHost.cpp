/*
 * Keeps the process-wide choice of sound host in one atomic pointer, with a library host built on
 * first use.
 */
#include "OvAudioHost.h"

#include <atomic>

#include "OvPortAudioHost.h"

namespace
{
std::atomic<OvAudioHost *> ourDefaultHost{nullptr};
}

OvAudioHost *OvAudioHost::defaultHost()
{
  static OvPortAudioHost libraryHost;
  OvAudioHost *host = ourDefaultHost.load();
  return host != nullptr ? host : &libraryHost;
}

void OvAudioHost::setDefaultHost(OvAudioHost *host)
{
  ourDefaultHost.store(host);
}
