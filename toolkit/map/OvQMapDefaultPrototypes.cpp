/*
 * Gives the registration classes a QObject base without a parent.
 */
#include "OvQMapDefaultPrototypes.h"

OvQMapDefaultPrototypes::OvQMapDefaultPrototypes() : QObject(nullptr)
{
}

OvQMapDefaultPrototypes::~OvQMapDefaultPrototypes() = default;
