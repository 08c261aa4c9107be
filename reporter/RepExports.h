// The functions every copy of the reporter exports for the other copies in the process (the
// names in RepExports.list). Another module's copy finds them by name, so nothing but this one
// declaration ties a call through the address found to the function defined: the definitions
// and every caller go by it, and a signature changed on one side does not compile. A definition
// is extern "C" as well, or one with other parameters would be a C++ overload of its own.
#pragma once

#include <cstdint>

class TObject;
class TStrings;
struct TContext;
struct TExceptionRecord;
struct TThreadEntry;
struct TZuroriZodExceptionRecord;

// An event of the raising module with a flag that goes in and comes back.
using TFlagEventExport = void(TZuroriZodExceptionRecord* record, bool* flag);
// An action or error event: the action, and its flag (execute, retry).
using TActionEventExport = void(TZuroriZodExceptionRecord* record, int32_t action, bool* flag);
// A list the raising module's handlers fill in.
using TListEventExport = void(TZuroriZodExceptionRecord* record, TStrings* list);

#pragma GCC visibility push(default)
extern "C" {

// A library's copy hands its exceptions, raises and threads to the main program's copy.
uint8_t ExportedExceptionManager(TObject* object, uintptr_t address, uint8_t kind,
                                 uintptr_t module) __asm__("ExceptionManager");
void ZuroriZod_CallGeneralRaise(uint32_t code, uint32_t flags, uint32_t count, uintptr_t hookEntryStackPointer,
                                const uintptr_t* arguments);
TObject* ZuroriZod_CallExceptObject(const TExceptionRecord* record, const TContext* context, uint8_t process);
uint8_t ZuroriZod_LastNativeException();
void ZuroriZod_CallCreateThread(const TThreadEntry* entry);
void ZuroriZod_CallResumeThread(uint32_t threadId, const TThreadEntry* entry);
void ZuroriZod_CallExitThread();

// The main program's copy runs the raising module's handlers, on a copy of its record.
TFlagEventExport ZuroriZod_ExceptionNotifyEvent, ZuroriZod_HandledExceptionNotifyEvent,
    ZuroriZod_CustomButtonClickEvent;
TActionEventExport ZuroriZod_ExceptionActionNotifyEvent, ZuroriZod_ExceptionErrorNotifyEvent;
TListEventExport ZuroriZod_CustomDataRequestEventEx, ZuroriZod_AttachedFilesRequestEvent,
    ZuroriZod_CustomWebFieldsRequestEvent;
// The password of a module's debug data, a short string in a buffer of size + 1 bytes.
void ZuroriZod_PasswordRequestEventEx(TZuroriZodExceptionRecord* record, uint8_t* buffer, uint32_t size);
void ZuroriZod_PasswordRequestEvent(uint8_t* buffer, uint32_t size);
}
#pragma GCC visibility pop
