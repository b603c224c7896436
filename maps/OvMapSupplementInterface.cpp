/*
 * Holds the out-of-line destructor of the abstract origin interface.
 */
#include "OvMapSupplementInterface.h"

OvMapSupplementInterface::~OvMapSupplementInterface() {}
