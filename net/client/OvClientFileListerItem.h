#ifndef OVCLIENTFILELISTERITEM_H
#define OVCLIENTFILELISTERITEM_H

#include <ctime>
#include <string>

/// One entry of a remote directory listing: a name within its directory, its
/// last modification and access times (seconds since 1970-01-01) and its size
/// in bytes, as the server reported them.
class OvClientFileListerItem
{
public:
  OvClientFileListerItem(const char *name, time_t lastModifiedTime,
                         time_t lastAccessedTime, int size);
  OvClientFileListerItem(const OvClientFileListerItem &other) = default;
  OvClientFileListerItem &operator=(const OvClientFileListerItem &other) = default;
  virtual ~OvClientFileListerItem();

  const char *getName() const { return myName.c_str(); }
  time_t getLastModifiedTime() const { return myLastModifiedTime; }
  time_t getLastAccessedTime() const { return myLastAccessedTime; }
  int getSize() const { return mySize; }

protected:
  std::string myName;
  time_t myLastModifiedTime;
  time_t myLastAccessedTime;
  int mySize;
};

#endif // OVCLIENTFILELISTERITEM_H
