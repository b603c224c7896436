/*
 * Defines the scan interface's virtual destructor, which has nothing to release.
 */
#include "OvMapScanInterface.h"

OvMapScanInterface::~OvMapScanInterface() {}
