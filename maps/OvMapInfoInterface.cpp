/*
 * Defines the info names; the closing colon is part of each text, so OvMapInfo finds nothing for a
 * standard name passed without it.
 */
#include "OvMapInfoInterface.h"

const char *OvMapInfoInterface::MAP_INFO_NAME = "MapInfo:";
const char *OvMapInfoInterface::META_INFO_NAME = "MetaInfo:";
const char *OvMapInfoInterface::TASK_INFO_NAME = "TaskInfo:";
const char *OvMapInfoInterface::ROUTE_INFO_NAME = "RouteInfo:";
const char *OvMapInfoInterface::SCHED_TASK_INFO_NAME = "SchedTaskInfo:";
const char *OvMapInfoInterface::SCHED_INFO_NAME = "SchedInfo:";
const char *OvMapInfoInterface::VIVAZ_INFO_NAME = "VivazInfo:";
const char *OvMapInfoInterface::CUSTOM_INFO_NAME = "CustomInfo:";

OvMapInfoInterface::~OvMapInfoInterface() {}
