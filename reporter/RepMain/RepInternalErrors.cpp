// The reporter's own failures: the last error of a step, the report of an internal failure with
// its call stack, and the memory reserve kept for an out-of-memory report.
#include "reporter/RepMain/RepInternalErrors.h"

#include <algorithm>
#include <utility>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Faults.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Kernel.h"
#include "platform/runtime/Memory.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/WholeFile.h"
#include "platform/user/User.h"
#include "reporter/RepMain/RepCallStack.h"
#include "reporter/RepMain/RepDialogs.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepLookup.h"
#include "reporter/RepMain/RepMail.h"
#include "reporter/RepMain/RepObjects.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepReport.h"
#include "reporter/RepMain/RepSystemFacts.h"
#include "reporter/RepMain/RepUtilities.h"

// ---- The reporter's own failures ----

namespace {

TZuroriZodErrorCode gLastErrorCode = eeNone;
std::string gLastErrorMessage;

const char* ErrorCodeName(TZuroriZodErrorCode code) {
  static const char* const names[] = {
      "eeNone",           "eeShowError",    "eeLogError",      "eeEmailMAPIError", "eeEmailShellError",
      "eeEmailSMTPError", "eeWebHTTPError", "eeWebHTTPSError", "eeWebFTPError",    "eeWebTrakerError"};
  return names[code];
}

// Addresses of this 64-bit program are written whole.
std::string HexAddress(uintptr_t value) { return IntToHex(static_cast<int64_t>(value), 16); }

// The message and class of the exception being handled, if any, and whether it is an abort or
// a socket error of any kind: failures the reporter expects, which are no internal ones.
void CurrentFailure(std::string& message, std::string& className, uintptr_t& address, bool* expected = nullptr) {
  message = "General internal error.";
  className.clear();
  address = LastRecordedAddress();
  if (expected) *expected = false;
  const std::exception_ptr current = std::current_exception();
  if (!current) return;
  try {
    std::rethrow_exception(current);
  } catch (const Exception& e) {
    message = e.Message(), className = e.ClassName();
    if (expected) *expected = ObjectInheritsFromName(&e, "EAbort") || ObjectInheritsFromName(&e, "DArarirSocketError");
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
}

}  // namespace

void SetLastReporterError(TZuroriZodErrorCode code, const std::string& message) {
  gLastErrorCode = code;
  gLastErrorMessage = message;
  OutputDebugString(std::string("[WARNING] - Code: ") + ErrorCodeName(code) +
                    " - Address: " + HexAddress(LastRecordedAddress()) + " - Message: \"" + message + "\"");
  // A delivery that fails in front of the user's eyes says so, above its progress window.
  if (code >= eeEmailSMTPError && code <= eeWebTrakerError && ReporterDialogs().SendDialogWindow.load())
    DeliveryMessageBox(message, "Error.", MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST | MB_SERVICE_NOTIFICATION);
}

void ClearLastReporterError() {
  gLastErrorCode = eeNone;
  gLastErrorMessage.clear();
}

TZuroriZodErrorCode LastReporterErrorCode() { return gLastErrorCode; }
std::string LastReporterErrorMessage() { return gLastErrorMessage; }

void ReportStepFailure(TZuroriZodErrorCode code, const std::string& section) {
  std::string message, className;
  uintptr_t address = 0;
  CurrentFailure(message, className, address);
  SetLastReporterError(code, className.empty() ? "General '" + section + "' error." : "[" + section + "] " + message);
}

namespace {

// The 32 bytes at the address, each as "$XX ", when all of them can be read; else empty.
std::string DumpText(uintptr_t address) {
  uint8_t bytes[32];
  if (address == 0 || !ReadProcessMemory(reinterpret_cast<const void*>(address), bytes, sizeof bytes)) return "";
  std::string text;
  for (const uint8_t b : bytes) text += "$" + IntToHex(b, 2) + " ";
  return text;
}

// The developer at hand is asked whether the log goes to the reporter's makers; the user's mail
// program takes it, and when there is none the developer is told where the file is.
void OfferToMailTheFailureLog(const std::string& message, const std::string& logFile) {
  const UINT asked = MB_TASKMODAL | MB_TOPMOST | MB_SERVICE_NOTIFICATION;
  if (DeliveryMessageBox("Error: '" + message +
                             "'\r\n\r\nThis is an internal ZuroriZod bug.\r\nDo you want to send the bug "
                             "information to ZuroriZod author?",
                         "Probably internal bug", MB_YESNO | MB_ICONERROR | asked) != IDYES)
    return;
  const std::string subject = "ZuroriZod 6.0.20 critical bug.";
  if (SendMailSimple(kReporterSupportAddress, subject, subject, logFile)) return;
  DeliveryMessageBox("Cannot connect with your email client.\r\nSend manually the \"" + logFile + "\" file to the " +
                         kReporterSupportAddress + " email address, after click on OK button to close this box.",
                     "Information", MB_OK | MB_ICONEXCLAMATION | asked);
}

}  // namespace

// Called inside a handler of the failure.
void ReportInternalFailure(const std::string& section) {
  InternalFailureInProgress = true;
  struct TDone {
    ~TDone() { InternalFailureInProgress = false; }
  } done;
  std::string message, className;
  // The runtime records a throw at its call instruction, not behind it: the address needs no
  // step back to the call.
  uintptr_t address = 0;
  bool expected = false;
  CurrentFailure(message, className, address, &expected);
  if (expected) return;
  OutputDebugString("[ERROR] - Section: " + section + " - Address: " + HexAddress(address) + " - Message: \"" +
                    message + "\"");
  if (!IsInsideIDE() && !IsDebuggerPresent()) return;
  // A developer is at hand: the facts go to a file next to the program.
  const std::string text = "Version   : 6.0.20\r\nDate      : " + Rfc822DateText(Now()) +
                           "\r\nOS        : " + OsTypeText() + "\r\nRAD       : GCC " + __VERSION__ +
                           "\r\nDump      : " + DumpText(address) + "\r\nSection   : " + section +
                           "\r\nLastExcept: " + ReportInProgress()->ReportedObject.ClassName() +
                           "\r\nAddress   : " + AddressLineText(address) + "\r\nException : " + className +
                           "\r\nMessage   : " + message + "\r\nCall Stack: " + InternalCallStackText();
  std::string fileName = ChangeFileExt(ProgramFileName(), ".log");
  if (!ResolveAccessibleFile(fileName, false, false)) return;
  // The diagnostic log and its mail are a courtesy: neither may fail visibly. Without the log
  // there is nothing to mail.
  try {
    SaveFileWhole(fileName,
                  [&text](TStream& file) { file.WriteBuffer(text.data(), static_cast<int32_t>(text.size())); });
    OfferToMailTheFailureLog(message, fileName);
  } catch (...) {
  }
}

std::string AddressLineText(uintptr_t address) {
  TCallStackItem item;
  try {
    LookupAddressInfo(address, nullptr, GetCurrentThreadId(), item, 0, 1);
  } catch (...) {
    item = TCallStackItem{};
  }
  const uintptr_t module = item.Module ? item.Module->Handle : 0;
  const std::string name = item.Module ? ExtractFileName(item.Module->Name) : "";
  return "$" + HexAddress(address) + " - [" + HexAddress(module) + "] " + name + " - " + item.UnitName + " - " +
         item.ClassName + " - " + item.ProcedureName + " - " + std::to_string(item.Line) + "[" +
         std::to_string(item.LineOffset) + "]";
}

std::string InternalCallStackText() {
  TStackScan scan;
  // From the failure's throw upwards; inside the development environment, from here.
  const uintptr_t raised = ThreadRaiseState().RaiseStackPointer;
  scan.StackStart = IsInsideIDE() || raised == 0 ? CallerStackPosition() : raised;
  scan.StackTop = StackTopOfThread();
  TZuroriZodStackList list;
  try {
    ScanStackForReturnAddresses(list, scan);
  } catch (...) {
    list.Clear();
    scan.FollowCalls = 0;
    try {
      ScanStackForReturnAddresses(list, scan);
    } catch (...) {
      list.Clear();
    }
  }
  // One line per item; the lines after the first stand under the first one's text.
  std::string text;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TCallStackItem& item = list.Items(i);
    const uintptr_t module = item.Module ? item.Module->Handle : 0;
    const std::string name = item.Module ? ExtractFileName(item.Module->Name) : "";
    const std::string where = item.Line == 0
                                  ? ""
                                  : "- " + item.UnitName + " - " + item.ClassName + " - " + item.ProcedureName + " - " +
                                        std::to_string(item.Line) + "[" + std::to_string(item.LineOffset) + "]";
    text += std::string(i == 0 ? 0 : 12, ' ') + IntToHex(i, 2) + " $" + HexAddress(item.Address) + " - [" +
            HexAddress(module) + "] " + name + " " + where + "\r\n";
  }
  return text;
}

namespace {

// Address space set aside while no report runs: a report that starts when the address space is
// exhausted frees it. Only reserved, never touched, so it costs the program no memory.
struct TMemoryReserve {
  std::mutex Lock;
  TAddressReservation Block;
};
TMemoryReserve& Reserve() {
  static auto* reserve = new TMemoryReserve;
  return *reserve;
}
constexpr size_t kReserveBytes = 0x500000;

}  // namespace

void ReserveOutOfMemoryBlock() {
  std::lock_guard lock(Reserve().Lock);
  if (!Reserve().Block.Active()) Reserve().Block.Reserve(kReserveBytes);
}

void ReleaseOutOfMemoryBlock() {
  std::lock_guard lock(Reserve().Lock);
  Reserve().Block.Release();
}

bool OutOfMemoryBlockReserved() {
  std::lock_guard lock(Reserve().Lock);
  return Reserve().Block.Active();
}
