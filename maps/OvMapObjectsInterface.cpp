/*
 * Gives the interface's virtual destructor its one out-of-line definition, an empty one.
 */
#include "OvMapObjectsInterface.h"

OvMapObjectsInterface::~OvMapObjectsInterface() {}
