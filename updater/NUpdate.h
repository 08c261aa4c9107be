// The updater's engine: TNetUpdate, which fetches the update control file, decides whether a
// newer release exists, downloads, checks and installs its files (NetUpdate.h); the file tools it
// works with (NuFileTools.h); and what it asks of the application (NuHost.h).
#pragma once

#include "updater/NUpdate/NetUpdate.h"
#include "updater/NUpdate/NuFileTools.h"
#include "updater/NUpdate/NuHost.h"
