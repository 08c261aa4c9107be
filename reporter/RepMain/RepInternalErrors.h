// The reporter's own errors, the report of its internal failures and the memory reserve kept
// for running out of memory.
#pragma once

#include <cstdint>
#include <string>

// ---- Internal errors and the memory reserve ----

enum TZuroriZodErrorCode {
  eeNone,
  eeShowError,
  eeLogError,
  eeEmailMAPIError,
  eeEmailShellError,
  eeEmailSMTPError,
  eeWebHTTPError,
  eeWebHTTPSError,
  eeWebFTPError,
  eeWebTrakerError
};
void SetLastReporterError(TZuroriZodErrorCode code, const std::string& message);
void ClearLastReporterError();
TZuroriZodErrorCode LastReporterErrorCode();
std::string LastReporterErrorMessage();
void ReportStepFailure(TZuroriZodErrorCode code, const std::string& section);
// The reporter's own failure in a guarded section or a pipeline step: a line to the debugger
// output; when a developer is at hand (inside the development environment or under a
// debugger), a log of the failure next to the program and the offer to mail it to
// kReporterSupportAddress through the user's mail program.
void ReportInternalFailure(const std::string& section);
// Where the reporter's makers hear of its own failures (a constant of the build).
constexpr const char* kReporterSupportAddress = "reporter-support@tarvolin.invalid";
void ReserveOutOfMemoryBlock();
void ReleaseOutOfMemoryBlock();
bool OutOfMemoryBlockReserved();
// "$address - [module] file - unit - class - procedure - line[offset]", addresses in 16 digits.
std::string AddressLineText(uintptr_t address);
// The calling thread's call stack from its last throw (from here inside the development
// environment), one line per item: "NN $address - [module] file" and, for an item with a line,
// " - unit - class - procedure - line[offset]"; each line after the first indented by 12 blanks.
std::string InternalCallStackText();
