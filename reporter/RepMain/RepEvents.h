// The reporter's events and the running of callbacks in the raising thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/Events.h"
#include "platform/runtime/Lists.h"
#include "reporter/RepMain/RepExceptionRecord.h"

struct TReport;

// ---- Events ----

// One handler per event; a component of the program registers a set in ZuroriZodList(), and
// one global set runs after them.
struct TZuroriZodEvents {
  TEvent<void(TZuroriZodExceptionRecord*record, bool&handled)> ExceptionNotify, HandledExceptionNotify;
  TEvent<void(TZuroriZodExceptionRecord* record, int32_t action, bool& execute)> ExceptionActionNotify;
  TEvent<void(TZuroriZodExceptionRecord* record, int32_t action, bool& retry)> ExceptionErrorNotify;
  TEvent<void(TZuroriZodExceptionRecord* record, std::string& password)> PasswordRequest;
  TEvent<void(TZuroriZodExceptionRecord*record, TStrings&list)> CustomDataRequest, AttachedFilesRequest,
      CustomWebFieldsRequest;
  TEvent<void(TZuroriZodExceptionRecord* record, bool& closeDialog)> CustomButtonClick;
};
std::vector<TZuroriZodEvents*>& ZuroriZodList();
TZuroriZodEvents& GlobalEvents();

extern std::atomic<uint8_t> CallbacksSuppressed;
// The events of the report, in the raising thread: the handlers of the module that raised the
// exception when it carries a reporter of its own, then this module's: the components' handlers
// last-registered first, then the global one.
void DispatchExceptionNotify(TReport& r, bool handledException);
// This module's handlers alone, on the given record, for the exported event functions.
void DispatchLocalExceptionNotify(TZuroriZodExceptionRecord& record, bool handledException, bool& handles);
void DispatchLocalCustomButtonClick(TZuroriZodExceptionRecord& record, bool& close);
void DispatchActionNotify(TReport& r, int32_t action, bool& execute);
void DispatchErrorNotify(TReport& r, int32_t action, bool& retry);
void DispatchCustomDataRequest(TReport& r);
void DispatchAttachedFilesRequest(TReport& r);
void DispatchCustomWebFieldsRequest(TReport& r);
// The password of a module's debug data, asked for on the record of the report in progress.
void DispatchPasswordRequest(TZuroriZodExceptionRecord& record, std::string& password);
// The dialogs' custom button: its handlers run in the raising thread, with the report shown;
// true when one of them asks the dialog to close.
bool DispatchCustomButtonClick(TReport& r);
