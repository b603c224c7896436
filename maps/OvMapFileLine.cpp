/*
 * Supplies the strict ordering of numbered lines that the child comparison of line sets sorts
 * with.
 */
#include "OvMapFileLine.h"

bool OvMapFileLineCompare::operator()(const OvMapFileLine &a,
                                      const OvMapFileLine &b) const
{
  if (a.getLineNum() != b.getLineNum())
    return a.getLineNum() < b.getLineNum();
  return std::string(a.getLineText()) < std::string(b.getLineText());
}
