// The events: the lists of handlers the program registers, dispatched to each in turn, and the
// callbacks that must run in the thread that raised the exception.
#include "reporter/RepMain/RepEvents.h"

#include <algorithm>
#include <utility>

#include "reporter/RepMain/RepDialogs.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepExceptionThread.h"
#include "reporter/RepMain/RepModuleExports.h"
#include "reporter/RepMain/RepReport.h"

// ---- Events ----

std::atomic<uint8_t> CallbacksSuppressed{0};

std::vector<TZuroriZodEvents*>& ZuroriZodList() {
  static auto* list = new std::vector<TZuroriZodEvents*>;
  return *list;
}

TZuroriZodEvents& GlobalEvents() {
  static auto* events = new TZuroriZodEvents;
  return *events;
}

namespace {

template <typename Member, typename... Args>
void Dispatch(Member member, Args&... args) {
  TZuroriZodExceptionRecord* record = &Report().CurrentExceptionRecord;
  const std::vector<TZuroriZodEvents*> list = ZuroriZodList();
  for (auto item = list.rbegin(); item != list.rend(); ++item)
    if ((*item)->*member) ((*item)->*member)(record, args...);
  if (GlobalEvents().*member) (GlobalEvents().*member)(record, args...);
}

}  // namespace

// Each event runs the handlers of the module that raised the exception first (when that is
// another module with a reporter of its own), then this module's.

void DispatchLocalExceptionNotify(bool handledException, bool& handles) {
  Dispatch(handledException ? &TZuroriZodEvents::HandledExceptionNotify : &TZuroriZodEvents::ExceptionNotify, handles);
}

void DispatchExceptionNotify(bool handledException) {
  bool handles = Report().ReporterHandles != 0;
  ForwardExceptionNotify(handledException, handles);
  DispatchLocalExceptionNotify(handledException, handles);
  Report().ReporterHandles = handles;
}

void DispatchActionNotify(int32_t action, bool& execute) {
  if (action == 8) execute = Report().PostActionRequested.load() != 0;
  ForwardActionNotify(action, execute);
  Dispatch(&TZuroriZodEvents::ExceptionActionNotify, action, execute);
  if (action == 8) Report().PostActionRequested = execute;
}

void DispatchErrorNotify(int32_t action, bool& retry) {
  ForwardErrorNotify(action, retry);
  Dispatch(&TZuroriZodEvents::ExceptionErrorNotify, action, retry);
}

void DispatchCustomDataRequest() {
  ForwardCustomDataRequest(*Report().CustomDataList);
  Dispatch(&TZuroriZodEvents::CustomDataRequest, *Report().CustomDataList);
}

void DispatchAttachedFilesRequest() {
  ForwardAttachedFilesRequest(*Report().AttachedFilesList);
  Dispatch(&TZuroriZodEvents::AttachedFilesRequest, *Report().AttachedFilesList);
}

void DispatchCustomWebFieldsRequest() {
  ForwardCustomWebFieldsRequest(*Report().CustomWebFieldsList);
  Dispatch(&TZuroriZodEvents::CustomWebFieldsRequest, *Report().CustomWebFieldsList);
}

void DispatchPasswordRequest() { Dispatch(&TZuroriZodEvents::PasswordRequest, Report().RequestedPassword); }

void DispatchLocalCustomButtonClick(bool& close) { Dispatch(&TZuroriZodEvents::CustomButtonClick, close); }

bool DispatchCustomButtonClick() {
  ReporterDialogs().CustomButtonCloses = 0;
  RunInRaisingThread([] {
    bool close = false;
    ForwardCustomButtonClick(close);
    DispatchLocalCustomButtonClick(close);
    ReporterDialogs().CustomButtonCloses = close;
  });
  return ReporterDialogs().CustomButtonCloses != 0;
}
