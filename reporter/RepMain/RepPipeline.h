// The central handler, the exception manager and the report pipeline. The handler hands a
// report to the exception thread (RepExceptionThread.h), which runs the pipeline.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/Lists.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/RuntimeHooks.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepReport.h"

// ---- Central handler, exception manager and pipeline ----

// 1 when the class library's own handling is to run after the reporter, 0 when the reporter
// has dealt with the exception. Kind 0: a thread, or a handled exception; 1: the application's
// handler. Handler information 0 none, 1 a safecall handler, 2 a thread procedure's catch-all.
uint8_t HandleReportedException(const TCheckedObject& object, uintptr_t address, bool isLanguageRaise, uint8_t kind,
                                uintptr_t module, uint8_t handlerInfo, TExceptNotifyParams params);
uint8_t ExceptionManager(TObject* object, uintptr_t address, uint8_t kind, uintptr_t module);
// Fills the report it is handed, from its capture to its delivery.
uint8_t RunReportPipeline(TReport& report, const TCheckedObject& object, uintptr_t address, bool isLanguageRaise,
                          uint8_t handlerInfo, uintptr_t module, uint8_t kind, TExceptNotifyParams& params);
void ClearCurrentException(TReport& report);
// Exceptions handled by ordinary catch blocks, reported once per class and address per thread.
bool IsNewHandledException(const TCheckedObject& object, uintptr_t address);
void TagSafeCallException(const TCheckedObject& object);
bool IsIgnoredSafeCallException(const TCheckedObject& object);
std::string GetFocusedControlClass();
std::string GetFocusedControlText();
void SetReportEnvironmentVariables(const TReport& report);
bool ReportIsToBeSent(const TReport& report);
void SetFilterMessage(TReport& report, const std::string& text);
std::string GetReportMessage(const TReport& report);

// The four upper-case hexadecimal digits of the CRC-16 of the texts and the line items of the
// first thread of the call stack.
std::string ComputeBugId(const std::string& texts, const TZuroriZodStackList& stack);
// Every character other than CR, LF and 32..255 becomes a blank.
std::string PrintableText(const std::string& text);
