/*
 * Gives the event source interface its virtual destructor, defaulted.
 */
#include "OvJoyEventSource.h"

OvJoyEventSource::~OvJoyEventSource() = default;
