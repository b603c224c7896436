/*
 * Passes parent and name on to the base and adds no state.
 */
#include "OvQDirData.h"

OvQDirData::OvQDirData(QObject *parent, const char *name)
  : OvQDataSubject(parent, name, nullptr, false)
{
}

OvQDirData::~OvQDirData() = default;
