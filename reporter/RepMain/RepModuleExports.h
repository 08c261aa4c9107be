// The cooperation of the reporter copies of one process. A shared library that carries its own
// copy of the reporter hands its raises, its threads and the exceptions its frameworks catch to
// the copy of the main program, through the functions that every copy exports (ExceptionManager
// and the ZuroriZod_* family); the main program's copy reports for the whole process and runs the
// raising module's event handlers through the same exports, on a copy of its record. An export
// called with a record runs this copy's handlers on a report made from that record alone. Options
// travel between the copies through the shared blocks of RepSharedOptions.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/Lists.h"
#include "platform/runtime/Object.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepThreads.h"

// ---- Forwarding to the main module ----

// Set at start-up when this copy lives in a library and the main program carries reporter data
// of this generation: the main program's copy then does the reporting.
bool ForwardToMainModule();
void SetForwardToMainModule(bool forward);
// The main program's export of that name while this copy forwards; null otherwise, and for a
// name an older main program does not export (the road is then skipped).
void* MainModuleExport(const char* name);

// The roads of this copy to the main module's; each does nothing unless this copy forwards and
// the main module exports its function.
void ForwardGeneralRaise(uint32_t code, uint32_t flags, uint32_t count, uintptr_t hookEntryStackPointer,
                         const uintptr_t* arguments);
void ForwardCreateThread(const TThreadEntry& entry);
void ForwardResumeThread(const TThreadEntry& entry);
void ForwardExitThread();
// True, with the main module's answer in result, when the main module's ExceptionManager took
// the exception.
bool ForwardExceptionManager(TObject* object, uintptr_t address, uint8_t kind, uint8_t& result);
// Asks the module that holds the address whether its last raise was a language raise; false
// when that module exports no answer.
bool AskLastNativeException(uintptr_t address, bool& isLanguageRaise);

// ---- The raising module's events ----

// The export of that name of another module whose reporter data is of this generation; null for
// no module and for this module itself.
void* GetModuleEventExport(uintptr_t module, const char* name);
// The forwarders of the events on the record to the module that raised its exception, run
// before this module's own handlers; each does nothing when that module is this one or exports
// nothing.
void ForwardExceptionNotify(TZuroriZodExceptionRecord& record, bool handledException, bool& handles);
void ForwardActionNotify(const TZuroriZodExceptionRecord& record, int32_t action, bool& execute);
void ForwardErrorNotify(const TZuroriZodExceptionRecord& record, int32_t action, bool& retry);
void ForwardCustomDataRequest(TZuroriZodExceptionRecord& record, TStrings& list);
void ForwardAttachedFilesRequest(TZuroriZodExceptionRecord& record, TStrings& list);
void ForwardCustomWebFieldsRequest(TZuroriZodExceptionRecord& record, TStrings& list);
void ForwardCustomButtonClick(TZuroriZodExceptionRecord& record, bool& close);
// The module whose debug data's password is asked for, and the asking of that module's own
// exported password event on the record (nothing for this module itself): the answer replaces
// the password.
void SetPasswordModule(uintptr_t module);
void RequestPasswordFromModule(TZuroriZodExceptionRecord& record, std::string& password);
