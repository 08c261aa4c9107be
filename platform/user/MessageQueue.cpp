// One message queue per thread: sent messages (answered on the window's own thread), posted
// messages, the quit flag, and the paint and timer messages generated when nothing else waits.
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/runtime/SysTime.h"
#include "platform/runtime/Threads.h"
#include "platform/user/WindowManager.h"

using namespace user_internal;

namespace {

// Deep enough for any real nesting, shallow enough that a window sending to itself forever stops.
constexpr int kMaxSendDepth = 200;
// SetTimer raises shorter intervals to this value.
constexpr UINT kMinTimerMs = 10;

// A pending cross-thread send remembers the queue of the thread that waits for it.
std::map<SentMessage*, ThreadQueue*>& Senders() {
  // Allocated once and not freed, so a queue torn down while the program exits can still look up
  // its waiting senders.
  static auto* senders = new std::map<SentMessage*, ThreadQueue*>;
  return *senders;
}

// Puts a message for a window of another thread into that thread's queue, remembering who
// waits for it; null when that thread has no queue or the window is gone by now.
ThreadQueue* QueueSent(DWORD threadId, ThreadQueue& sender, const std::shared_ptr<SentMessage>& sm) {
  // The manager lock is held until the message is queued, so the target queue cannot be
  // unregistered in between. The order is manager lock first, then a queue's mutex; taking them
  // the other way round could deadlock.
  auto lock = Locked();
  if (!ManagerState().windows.Contains(sm->hwnd)) return nullptr;
  auto it = ManagerState().queues.find(threadId);
  if (it == ManagerState().queues.end()) return nullptr;
  Senders()[sm.get()] = &sender;
  std::lock_guard guard(it->second->mutex);
  it->second->sent.push_back(sm);
  return it->second;
}

// Removing the sender's entry under the manager lock makes completion happen once: a second call,
// or one after SendMessageTimeout gave up, finds no entry and leaves without touching the sender.
void Complete(const std::shared_ptr<SentMessage>& sm, LRESULT result) {
  ThreadQueue* sender = nullptr;
  {
    auto lock = Locked();
    auto it = Senders().find(sm.get());
    if (it != Senders().end()) {
      sender = it->second;
      Senders().erase(it);
    }
  }
  if (!sender) return;
  // Result and done are written under the sender's mutex, the same one under which the waiting
  // loops read them.
  std::lock_guard guard(sender->mutex);
  sm->result = result;
  sm->done = true;
  sender->wake.notify_all();
}

// Ties a queue to its thread: registered when the thread first asks for it, unregistered when the
// thread ends.
struct QueueHolder {
  ThreadQueue queue;
  QueueHolder() {
    queue.threadId = GetCurrentThreadId();
    auto lock = Locked();
    ManagerState().queues[queue.threadId] = &queue;
  }
  ~QueueHolder() {
    std::deque<std::shared_ptr<SentMessage>> pending;
    {
      auto lock = Locked();
      // Unregistered before the waiting messages are taken out, so no further send can slip in
      // behind them.
      ManagerState().queues.erase(queue.threadId);
      std::lock_guard guard(queue.mutex);
      pending.swap(queue.sent);
    }
    // Whoever still waits for this thread gets 0 rather than waiting forever.
    for (auto& sm : pending) Complete(sm, 0);
  }
};

LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto w = Find(hwnd);
  if (!w) return 0;
  WNDPROC proc = w->proc;
  // The reference is dropped before the procedure runs, because the procedure may destroy the
  // window.
  w.reset();
  ThreadQueue& q = CurrentQueue();
  // At the depth limit the message is answered with 0 and the procedure is not called.
  if (!proc || q.sendDepth >= kMaxSendDepth) return 0;
  ++q.sendDepth;
  LRESULT result = proc(hwnd, msg, wParam, lParam);
  --q.sendDepth;
  return result;
}

// Answers sent messages until none are left. The mutex is free while a procedure runs, so other
// threads can queue more and the procedure can send messages itself.
void ProcessSentMessages(ThreadQueue& q) {
  for (;;) {
    std::shared_ptr<SentMessage> sm;
    {
      std::lock_guard guard(q.mutex);
      if (q.sent.empty()) return;
      sm = q.sent.front();
      q.sent.pop_front();
    }
    // A counter and not a flag, since a procedure that waits for a send of its own comes back in
    // here. InSendMessage reads it.
    ++q.inSent;
    LRESULT result = CallProc(sm->hwnd, sm->msg, sm->wParam, sm->lParam);
    --q.inSent;
    Complete(sm, result);
  }
}

// A range of 0 to 0 means no filter.
bool InRange(UINT msg, UINT min, UINT max) { return (min == 0 && max == 0) || (msg >= min && msg <= max); }

bool MatchesWindow(HWND msgWindow, HWND filter) {
  if (!filter) return true;
  // The handle -1 asks for messages that belong to no window.
  if (filter == reinterpret_cast<HWND>(-1)) return msgWindow == nullptr;
  return msgWindow == filter || IsChild(filter, msgWindow);
}

DWORD Tick() { return GetTickCount(); }

// Takes the oldest message that passes the filter; those it skips keep their places.
bool TakePosted(ThreadQueue& q, MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  std::lock_guard guard(q.mutex);
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!InRange(it->message, min, max) || !MatchesWindow(it->hwnd, filter)) continue;
    *msg = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  return false;
}

bool TakeTimer(ThreadQueue& q, MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  if (!InRange(WM_TIMER, min, max)) return false;
  auto lock = Locked();
  uint64_t now = GetTickCount64();
  Timer* best = nullptr;
  for (Timer& t : q.timers) {
    if (t.due > now || !MatchesWindow(t.hwnd, filter)) continue;
    // The timer due first wins, and the lower order number decides between equals.
    if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
  }
  if (!best) return false;
  *msg = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), Tick(), ManagerState().cursor};
  // Counted from now and not from the old due time, so missed ticks do not pile up: a 100 ms timer
  // due at 1000 but taken at 1350 is next due at 1450. A peek leaves the due time alone, and the
  // tick is offered again.
  if (remove) best->due = now + best->elapse;
  return true;
}

// Returns -1 for a wait without limit and 0 when a timer is already due.
int MsUntilNextTimer(ThreadQueue& q) {
  auto lock = Locked();
  // A test clock moves only when the test moves it: waiting for it would never end.
  if (q.timers.empty() || TestClockOn()) return -1;
  uint64_t next =
      std::min_element(q.timers.begin(), q.timers.end(), [](auto& a, auto& b) { return a.due < b.due; })->due;
  uint64_t now = GetTickCount64();
  // The upper limit keeps the value within an int; waking early does no harm, as Fetch just goes
  // round again. With 300 ms left the wait is 301, so that the timer is due on waking.
  return next <= now ? 0 : static_cast<int>(std::min<uint64_t>(next - now + 1, 1000000));
}

void Wait(ThreadQueue& q, int timeoutMs) {
  if (WaitNative(q, timeoutMs)) return;
  std::unique_lock guard(q.mutex);
  // Tested under the mutex before sleeping, so a message queued just before the wait is not
  // missed.
  auto ready = [&] { return !q.posted.empty() || !q.input.empty() || !q.sent.empty() || q.quit; };
  if (timeoutMs < 0)
    q.wake.wait(guard, ready);
  else
    q.wake.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready);
}

// Routes waiting input; the first message for this thread that the filter takes is returned,
// others are queued as posted messages.
bool TakeInput(ThreadQueue& q, MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  for (;;) {
    RawInput raw;
    {
      std::lock_guard guard(q.mutex);
      if (q.input.empty()) return false;
      raw = q.input.front();
      q.input.pop_front();
    }
    MSG routed;
    if (!RouteInput(raw, routed)) continue;
    auto w = Find(routed.hwnd);
    if (!w) continue;
    bool here = w->threadId == q.threadId;
    w.reset();
    if (here && InRange(routed.message, min, max) && MatchesWindow(routed.hwnd, filter)) {
      *msg = routed;
      // Raw input is routed only once and is already out of the input queue. A peeked message is
      // therefore put at the front of the posted ones, where the next call finds it.
      if (!remove) {
        std::lock_guard guard(q.mutex);
        q.posted.push_front(routed);
      }
      return true;
    }
    // The filter refused it, so it waits among the posted messages for a call that accepts it.
    if (here) {
      std::lock_guard guard(q.mutex);
      q.posted.push_back(routed);
    } else {
      PostMessage(routed.hwnd, routed.message, routed.wParam, routed.lParam);
    }
  }
}

// The heart of GetMessage and PeekMessage.
bool Fetch(MSG* msg, HWND filter, UINT min, UINT max, bool remove, bool wait) {
  ThreadQueue& q = CurrentQueue();
  bool pumped = false;
  for (;;) {
    // Sent messages are answered on every round, ahead of anything that is returned.
    ProcessSentMessages(q);
    if (TakePosted(q, msg, filter, min, max, remove)) break;
    if (TakeInput(q, msg, filter, min, max, remove)) break;
    {
      std::lock_guard guard(q.mutex);
      // Reached only when no matching posted message or input is left, so WM_QUIT comes after
      // those. A peek without removal leaves the flag set.
      if (q.quit && InRange(WM_QUIT, min, max)) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, Tick(), ManagerState().cursor};
        if (remove) q.quit = false;
        break;
      }
    }
    if (InRange(WM_PAINT, min, max) && NextPaintMessage(q, filter, msg)) break;
    if (TakeTimer(q, msg, filter, min, max, remove)) break;
    // A peek polls the native side once and then looks through all sources a second time before it
    // reports nothing.
    if (!wait && pumped) return false;
    if (!wait) {
      WaitNative(q, 0);
      pumped = true;
      continue;
    }
    Wait(q, MsUntilNextTimer(q));
  }
  // Only removed messages count as the last one, which GetMessagePos and GetMessageTime report.
  if (remove) q.last = *msg;
  return true;
}

// A window that answers WM_PAINT without painting would get it again at once, for ever; what
// it left invalid is taken as painted, so that its thread does not spin.
LRESULT DispatchPaint(HWND hwnd) {
  auto before = UpdateShape(hwnd);
  LRESULT result = CallProc(hwnd, WM_PAINT, 0, 0);
  // An unchanged shape means that the handler validated nothing.
  if (before && UpdateShape(hwnd) == before)
    RedrawWindow(hwnd, nullptr, nullptr, RDW_VALIDATE | RDW_NOINTERNALPAINT | RDW_NOCHILDREN);
  return result;
}

}  // namespace

namespace user_internal {

// Stamps the time on arrival and stores the input unrouted; its window is found later, by
// TakeInput or ServiceWindowSystem.
void QueueInput(RawInput& raw) {
  ThreadQueue& q = CurrentQueue();
  raw.time = Tick();
  {
    std::lock_guard guard(q.mutex);
    q.input.push_back(raw);
  }
  WakeQueue(q);
}

ThreadQueue& CurrentQueue() {
  // Created on the thread's first call. A thread that has not called in here has no queue, and
  // posting to it fails.
  thread_local QueueHolder holder;
  return holder.queue;
}

// Drops the window's posted messages as well as its timers. Timers are guarded by the manager lock
// alone, posted messages by each queue's mutex.
void RemoveTimersOf(HWND hwnd) {
  auto lock = Locked();
  for (auto& [id, q] : ManagerState().queues) std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd; });
  for (auto& [id, q] : ManagerState().queues) {
    std::lock_guard guard(q->mutex);
    std::erase_if(q->posted, [&](const MSG& m) { return m.hwnd == hwnd; });
  }
}

void AbandonSentTo(HWND hwnd) {
  std::vector<std::shared_ptr<SentMessage>> abandoned;
  {
    auto lock = Locked();
    for (auto& [id, q] : ManagerState().queues) {
      std::lock_guard guard(q->mutex);
      std::erase_if(q->sent, [&](const std::shared_ptr<SentMessage>& sm) {
        if (sm->hwnd != hwnd) return false;
        abandoned.push_back(sm);
        return true;
      });
    }
  }
  // Completed only after the locks are released, since Complete takes the manager lock and a queue
  // mutex itself. The waiting senders get 0.
  for (auto& sm : abandoned) Complete(sm, 0);
}

}  // namespace user_internal

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ThreadQueue& me = CurrentQueue();
  {
    // Nearly every message stays on its window's own thread: one lookup finds the window's
    // thread and procedure both, the procedure as CallProc would read it.
    auto lock = Locked();
    const Window* own = FindLocked(hwnd);
    if (!own) return 0;
    if (own->threadId == me.threadId) {
      const WNDPROC proc = own->proc;
      // Released before the procedure runs, which may take long or need the lock from another
      // thread.
      lock.unlock();
      return CallWindowProc(proc, hwnd, msg, wParam, lParam);
    }
  }
  auto w = Find(hwnd);
  if (!w) return 0;
  auto sm = std::make_shared<SentMessage>(SentMessage{hwnd, msg, wParam, lParam});
  ThreadQueue* target = QueueSent(w->threadId, me, sm);
  if (!target) return 0;
  w.reset();
  WakeQueue(*target);
  // While waiting, this thread still answers what others send to it, so that two threads
  // sending to each other do not lock up.
  for (;;) {
    ProcessSentMessages(me);
    std::unique_lock guard(me.mutex);
    if (sm->done) return sm->result;
    // The 100 ms bound a single sleep, not the whole send: the loop goes on until the answer
    // comes. An incoming sent message also ends the sleep.
    me.wake.wait_for(guard, std::chrono::milliseconds(100), [&] { return sm->done || !me.sent.empty(); });
    if (sm->done) return sm->result;
  }
}

LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           DWORD_PTR* result) {
  auto w = Find(hwnd);
  if (!w) return FALSE;
  ThreadQueue& me = CurrentQueue();
  // On the window's own thread the procedure is called directly, and the timeout has no effect.
  if (w->threadId == me.threadId) {
    const LRESULT answer = CallProc(hwnd, msg, wParam, lParam);
    if (result) *result = static_cast<DWORD_PTR>(answer);
    return TRUE;
  }
  auto sm = std::make_shared<SentMessage>(SentMessage{hwnd, msg, wParam, lParam});
  ThreadQueue* target = QueueSent(w->threadId, me, sm);
  if (!target) return FALSE;
  w.reset();
  WakeQueue(*target);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // With SMTO_BLOCK the thread serves no incoming sends while it waits.
    if (!(flags & SMTO_BLOCK)) ProcessSentMessages(me);
    std::unique_lock guard(me.mutex);
    if (sm->done) break;
    if (std::chrono::steady_clock::now() >= end) {
      // The own mutex is released before the manager lock is taken, to keep the lock order of
      // QueueSent.
      guard.unlock();
      // Nobody waits any more: a late answer goes nowhere.
      auto lock = Locked();
      Senders().erase(sm.get());
      return FALSE;
    }
    me.wake.wait_until(guard, end, [&] { return sm->done || (!(flags & SMTO_BLOCK) && !me.sent.empty()); });
  }
  if (result) *result = static_cast<DWORD_PTR>(sm->result);
  return TRUE;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ThreadQueue* target = nullptr;
  // Held from the lookup to the push, so the target queue cannot be unregistered in between.
  auto lock = Locked();
  if (hwnd) {
    auto w = Find(hwnd);
    if (!w) return FALSE;
    auto it = ManagerState().queues.find(w->threadId);
    if (it == ManagerState().queues.end()) return FALSE;
    target = it->second;
  } else {
    // Without a window the message goes to the calling thread's own queue.
    target = &CurrentQueue();
  }
  {
    std::lock_guard guard(target->mutex);
    target->posted.push_back(MSG{hwnd, msg, wParam, lParam, Tick(), ManagerState().cursor});
  }
  lock.unlock();
  WakeQueue(*target);
  return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto lock = Locked();
  auto it = ManagerState().queues.find(threadId);
  if (it == ManagerState().queues.end()) return FALSE;
  ThreadQueue* target = it->second;
  {
    std::lock_guard guard(target->mutex);
    target->posted.push_back(MSG{nullptr, msg, wParam, lParam, Tick(), ManagerState().cursor});
  }
  lock.unlock();
  WakeQueue(*target);
  return TRUE;
}

// Sets a flag instead of queueing a message, so posted messages still come out first. A second
// call before the flag is taken replaces the exit code.
void PostQuitMessage(int exitCode) {
  ThreadQueue& q = CurrentQueue();
  {
    std::lock_guard guard(q.mutex);
    q.quit = true;
    q.quitCode = exitCode;
  }
  WakeQueue(q);
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  // Errors give -1, which a loop that only tests for non-zero takes as a message.
  if (!msg) return -1;
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd)) return -1;
  Fetch(msg, hwnd, filterMin, filterMax, true, true);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  return Fetch(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

BOOL WaitMessage() {
  ThreadQueue& q = CurrentQueue();
  MSG msg;
  // The peek removes nothing, so a message already there ends the call at once and stays for the
  // next fetch.
  if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) Wait(q, MsUntilNextTimer(q));
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  uint32_t ch = PendingCharFor(static_cast<int>(msg->wParam));
  if (!ch) return FALSE;
  // The character is posted, so it comes after messages that are already waiting.
  PostMessage(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg->lParam);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    bool known = false;
    {
      auto lock = Locked();
      // The callback runs only if a timer of this thread still matches it, so a WM_TIMER left over
      // from a killed timer calls nothing.
      for (auto& t : CurrentQueue().timers) known |= t.proc == proc && t.hwnd == msg->hwnd && t.id == msg->wParam;
    }
    if (known) proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd) return 0;
  if (msg->message == WM_PAINT) return DispatchPaint(msg->hwnd);
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL InSendMessage() { return CurrentQueue().inSent > 0 ? TRUE : FALSE; }

DWORD GetMessagePos() {
  const MSG& m = CurrentQueue().last;
  return static_cast<DWORD>(MAKELPARAM(m.pt.x, m.pt.y));
}

LONG GetMessageTime() { return static_cast<LONG>(CurrentQueue().last.time); }

UINT RegisterWindowMessage(const char* name) {
  if (!name || !*name) return 0;
  auto lock = Locked();
  std::string key(name);
  // Names are compared without regard to case, so "Find" and "FIND" share one id.
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto& table = ManagerState().registeredMessages;
  auto it = table.find(key);
  if (it != table.end()) return it->second;
  // Ids count up from 0xC000, the start of the range for registered messages. They stay unique
  // because no entry is removed here.
  UINT id = 0xC000 + static_cast<UINT>(table.size());
  table[key] = id;
  return id;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  auto lock = Locked();
  ThreadQueue* q = &CurrentQueue();
  if (hwnd) {
    auto w = Find(hwnd);
    if (!w) return 0;
    auto it = ManagerState().queues.find(w->threadId);
    if (it == ManagerState().queues.end()) return 0;
    q = it->second;
  } else {
    // Thread timers get an id of their own.
    id = 0x7000 + static_cast<UINT_PTR>(++ManagerState().timerOrder);
  }
  elapseMs = std::max(elapseMs, kMinTimerMs);
  Timer timer{hwnd, id, elapseMs, proc, GetTickCount64() + elapseMs, ++ManagerState().timerOrder};
  // Setting a window's timer again under the same id replaces it and restarts its interval.
  auto existing =
      std::find_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (existing != q->timers.end())
    *existing = timer;
  else
    q->timers.push_back(timer);
  lock.unlock();
  WakeQueue(*q);
  // Zero is the failure value, so a timer set with id 0 reports 1.
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto lock = Locked();
  bool found = false;
  // All queues are searched, so a timer can be killed from another thread. Ticks already waiting
  // as posted messages go with it.
  for (auto& [thread, q] : ManagerState().queues) {
    auto before = q->timers.size();
    std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    found |= before != q->timers.size();
    std::lock_guard guard(q->mutex);
    std::erase_if(q->posted, [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; });
  }
  return found ? TRUE : FALSE;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  ThreadQueue& q = CurrentQueue();
  // Shares the depth count with CallProc, so both kinds of call add up to the one limit.
  if (q.sendDepth >= kMaxSendDepth) return 0;
  ++q.sendDepth;
  LRESULT result = proc(hwnd, msg, wParam, lParam);
  --q.sendDepth;
  return result;
}

// Lets the main thread keep up with the window system without fetching messages: sent messages are
// answered, while input is only routed into the posted queues. Calls from other threads return at
// once.
void ServiceWindowSystem() {
  if (GetCurrentThreadId() != MainThreadID()) return;
  ThreadQueue& q = CurrentQueue();
  ProcessSentMessages(q);
  WaitNative(q, 0);
  ProcessSentMessages(q);
  std::deque<RawInput> waiting;
  {
    std::lock_guard guard(q.mutex);
    // Taken out in one go, so input that arrives during the routing waits for a later call.
    waiting.swap(q.input);
  }
  for (const RawInput& raw : waiting) {
    MSG routed;
    if (!RouteInput(raw, routed)) continue;
    auto w = Find(routed.hwnd);
    if (!w) continue;
    const bool here = w->threadId == q.threadId;
    w.reset();
    if (here) {
      std::lock_guard guard(q.mutex);
      q.posted.push_back(routed);
    } else {
      PostMessage(routed.hwnd, routed.message, routed.wParam, routed.lParam);
    }
  }
}
