/*
 * Defines the category texts and the scan type tests; isDefaultScanType checks for null before
 * reading the first character, since null means the summary.
 */
#include "OvMapInterface.h"

const char *OvMapInterface::MAP_CATEGORY_2D = "2D-Map";
const char *OvMapInterface::MAP_CATEGORY_2D_MULTI_SOURCES = "2D-Map-Ex";
const char *OvMapInterface::MAP_CATEGORY_2D_EXTENDED = "2D-Map-Ex2";

bool OvMapInterface::isDefaultScanType(const char *scanType)
{
  return scanType != nullptr && scanType[0] == '\0';
}

bool OvMapInterface::isSummaryScanType(const char *scanType)
{
  return scanType == nullptr;
}

OvMapInterface::~OvMapInterface() {}
