// The loading and unloading of the library of CaptureReporterLibrary.cpp, as a program loads a
// library: this library needs that one, so the loader makes everything of that one before it
// starts it here, and ends it here before it unloads it.
extern "C" void StartCaptureLibrary();
extern "C" void StopCaptureLibrary();

namespace {

__attribute__((constructor)) void Start() { StartCaptureLibrary(); }
__attribute__((destructor)) void Stop() { StopCaptureLibrary(); }

}  // namespace
