#include "FakeStartupSplash.h"

FakeStartupSplash::FakeStartupSplash(const QStringList &servers, const OvQUserInfo &user)
  : myServers(servers), myUser(user)
{
  onReset = [this] { closed = true; };
}
