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

// Created at the first call and never deleted, so sets can be registered from static initialisers
// and the list still exists while other statics are destroyed at exit. It holds plain pointers and
// does not own the sets.
std::vector<TZuroriZodEvents*>& ZuroriZodList() {
  static auto* list = new std::vector<TZuroriZodEvents*>;
  return *list;
}

TZuroriZodEvents& GlobalEvents() {
  static auto* events = new TZuroriZodEvents;
  return *events;
}

namespace {

// The arguments go by reference, so the handlers share one variable: each sees what the previous
// one left in it, and the last write stands. With sets A and then B registered, B runs first, then
// A, then the global set, which can overrule both.
template <typename Member, typename... Args>
void Dispatch(TZuroriZodExceptionRecord& on, Member member, Args&... args) {
  TZuroriZodExceptionRecord* record = &on;
  // Iterates over a copy, because a handler that registers or removes a set would otherwise
  // invalidate the iterators. Only the pointers are copied: a set must outlive a dispatch that is
  // under way.
  const std::vector<TZuroriZodEvents*> list = ZuroriZodList();
  for (auto item = list.rbegin(); item != list.rend(); ++item)
    if ((*item)->*member) ((*item)->*member)(record, args...);
  if (GlobalEvents().*member) (GlobalEvents().*member)(record, args...);
}

}  // namespace

// Each event runs the handlers of the module that raised the exception first (when that is
// another module with a reporter of its own), then this module's.

void DispatchLocalExceptionNotify(TZuroriZodExceptionRecord& record, bool handledException, bool& handles) {
  Dispatch(record, handledException ? &TZuroriZodEvents::HandledExceptionNotify : &TZuroriZodEvents::ExceptionNotify,
           handles);
}

void DispatchExceptionNotify(TReport& r, bool handledException) {
  // Starts from the report's present value, so it stays unchanged when no handler writes to it.
  bool handles = r.ReporterHandles != 0;
  ForwardExceptionNotify(r.CurrentExceptionRecord, handledException, handles);
  DispatchLocalExceptionNotify(r.CurrentExceptionRecord, handledException, handles);
  r.ReporterHandles = handles;
}

void DispatchActionNotify(TReport& r, int32_t action, bool& execute) {
  ForwardActionNotify(r.CurrentExceptionRecord, action, execute);
  Dispatch(r.CurrentExceptionRecord, &TZuroriZodEvents::ExceptionActionNotify, action, execute);
}

void DispatchErrorNotify(TReport& r, int32_t action, bool& retry) {
  ForwardErrorNotify(r.CurrentExceptionRecord, action, retry);
  Dispatch(r.CurrentExceptionRecord, &TZuroriZodEvents::ExceptionErrorNotify, action, retry);
}

// The handlers work directly on the report's own list, so this module's find the entries the
// raising module's handlers left there.
void DispatchCustomDataRequest(TReport& r) {
  ForwardCustomDataRequest(r.CurrentExceptionRecord, *r.CustomDataList);
  Dispatch(r.CurrentExceptionRecord, &TZuroriZodEvents::CustomDataRequest, *r.CustomDataList);
}

void DispatchAttachedFilesRequest(TReport& r) {
  ForwardAttachedFilesRequest(r.CurrentExceptionRecord, *r.AttachedFilesList);
  Dispatch(r.CurrentExceptionRecord, &TZuroriZodEvents::AttachedFilesRequest, *r.AttachedFilesList);
}

void DispatchCustomWebFieldsRequest(TReport& r) {
  ForwardCustomWebFieldsRequest(r.CurrentExceptionRecord, *r.CustomWebFieldsList);
  Dispatch(r.CurrentExceptionRecord, &TZuroriZodEvents::CustomWebFieldsRequest, *r.CustomWebFieldsList);
}

// Unlike the report's events, this one is not forwarded to the raising module.
void DispatchPasswordRequest(TZuroriZodExceptionRecord& record, std::string& password) {
  Dispatch(record, &TZuroriZodEvents::PasswordRequest, password);
}

void DispatchLocalCustomButtonClick(TZuroriZodExceptionRecord& record, bool& close) {
  Dispatch(record, &TZuroriZodEvents::CustomButtonClick, close);
}

bool DispatchCustomButtonClick(TReport& r) {
  // Cleared first, so an earlier click's answer cannot be returned if the callback stores none.
  ReporterDialogs().CustomButtonCloses = 0;
  RunInRaisingThread([&r] {
    bool close = false;
    ForwardCustomButtonClick(r.CurrentExceptionRecord, close);
    DispatchLocalCustomButtonClick(r.CurrentExceptionRecord, close);
    // Stored only after the last handler, so a true that a later handler takes back never shows.
    ReporterDialogs().CustomButtonCloses = close;
  });
  return ReporterDialogs().CustomButtonCloses != 0;
}
