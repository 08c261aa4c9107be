// Errors of component objects: the exception the class library raises when a call into an
// embedded object (a viewer, an address moniker) fails.
#pragma once

#include "platform/runtime/Exceptions.h"

DECLARE_EXCEPTION(EOleError, Exception)
