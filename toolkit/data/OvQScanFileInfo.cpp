/*
 * Sets up a file record whose size and process duration start at zero, and copies it member by
 * member.
 */
#include "OvQScanFileInfo.h"

OvQScanFileInfo::OvQScanFileInfo()
    : myFileName(), myLastModified(), mySize(0), myProcessedTime(), myProcessDuration(0), myMode()
{
}

OvQScanFileInfo::OvQScanFileInfo(const OvQScanFileInfo &other) = default;

OvQScanFileInfo &OvQScanFileInfo::operator=(const OvQScanFileInfo &other) = default;

OvQScanFileInfo::~OvQScanFileInfo() = default;
