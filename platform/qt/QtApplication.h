// The one Qt GUI application object of the process. Everything in the platform layer that needs
// Qt calls EnsureQtApplication first; it makes the object on first use and never replaces it.
#pragma once

void EnsureQtApplication();
