/*
 * Prepares the splash's data, clock and default reset hook.
 */
#include "FakeStartupSplash.h"

FakeStartupSplash::FakeStartupSplash(const QStringList &servers, const OvQUserInfo &user)
  : myServers(servers), myUser(user)
{
  // record() reads elapsed(), which is undefined before start().
  myClock.start();
  onReset = [this] { closed = true; };
}
