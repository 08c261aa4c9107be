// The errors of the class library's picture classes.
#pragma once

#include "platform/runtime/Exceptions.h"

DECLARE_EXCEPTION(EInvalidGraphic, Exception)
DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)
