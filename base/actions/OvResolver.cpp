/*
 * Keeps a resolver's name and description as its own strings, with null stored as empty text.
 */
#include "OvResolver.h"

OvResolver::OvResolver(const char *name, const char *description)
    : myName(name != nullptr ? name : ""), myDescription(description != nullptr ? description : "")
{
}

OvResolver::~OvResolver() = default;

const char *OvResolver::getName() const
{
  return myName.c_str();
}

const char *OvResolver::getDescription() const
{
  return myDescription.c_str();
}
