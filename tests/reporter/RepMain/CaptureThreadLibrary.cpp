// A shared library that starts a thread of its own, as a library the program loads may: the
// thread comes through the program's thread creation all the same.
#include <thread>

extern "C" __attribute__((visibility("default"))) void StartLibraryThread(void (*work)()) { std::thread(work).join(); }
