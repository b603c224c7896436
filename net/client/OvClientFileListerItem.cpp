/*
 * Builds one listing entry from the values given; a null name is stored as an empty one, so
 * getName never returns null.
 */
#include "OvClientFileListerItem.h"

OvClientFileListerItem::OvClientFileListerItem(const char *name,
                                               time_t lastModifiedTime,
                                               time_t lastAccessedTime, int size)
  : myName(name != nullptr ? name : ""),
    myLastModifiedTime(lastModifiedTime),
    myLastAccessedTime(lastAccessedTime),
    mySize(size)
{
}

OvClientFileListerItem::~OvClientFileListerItem() {}
