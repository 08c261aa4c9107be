// The platform's GDI+ library: the flat entries the system's code resolves by name from
// "GdiPlus.dll" (their signatures and what they do: GdiPlusTypes.h), on pictures decoded by the
// backend's image readers and drawn blended onto this layer's device contexts. The entries are
// reached only through LoadLibrary and GetProcAddress, as on the system the code was written for.
#pragma once

// Makes "GdiPlus.dll" findable by LoadLibrary; done once at the layer's start (InitializeForms),
// again harmlessly.
void RegisterGdiPlusLibrary();
