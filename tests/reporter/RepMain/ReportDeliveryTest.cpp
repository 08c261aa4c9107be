// Whole reports delivered by the reporter running in this test program: what a tracker of each
// kind receives of a report, and reports sent in the background (SendFlags bit 7) while another report comes
// or the reporter ends.
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/SysTime.h"
#include "platform/user/User.h"
#include "platform/user/UserInput.h"
#include "reporter/RepMain.h"
#include "tests/reporter/MailServers.h"

namespace {

class DeliveredReport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartReporterUnits(); }
  static void TearDownTestSuite() { StopReporterUnits(); }
  void SetUp() override {
    ASSERT_TRUE(IsReporterRunning());
    FSaved.Assign(&CurrentZuroriZodOptions());
    TZuroriZodModuleOptions& options = CurrentZuroriZodOptions();
    options.Filters().Clear();
    // Nobody answers a dialog here; no boxes, no picture, no progress window.
    options.Set(&TZuroriZodModuleOptions::DialogKind, 0);
    options.Set(&TZuroriZodModuleOptions::SendFlags, 0);
    options.Set(&TZuroriZodModuleOptions::BehaviourFlags, options.BehaviourFlags & ~0x30);
    options.Set(&TZuroriZodModuleOptions::RepeatedErrorAction, 0);
    GlobalEvents() = TZuroriZodEvents{};
  }
  void TearDown() override {
    GlobalEvents() = TZuroriZodEvents{};
    CurrentZuroriZodOptions().Assign(&FSaved);
  }
  // Reports an EConvertError of the given message as a raise nobody catches.
  static void ReportError(const std::string& message) {
    try {
      throw EConvertError(message);
    } catch (EConvertError& error) {
      TExceptNotifyParams params;
      HandleReportedException(TCheckedObject(&error), reinterpret_cast<uintptr_t>(&ReportError), true, 0,
                              ReporterModuleHandle(), 0, params);
    }
  }
  static std::string MessageOf(const TZuroriZodExceptionRecord* record) {
    const auto* exception = dynamic_cast<const Exception*>(record->ExceptionObject);
    return exception ? exception->Message() : "no exception";
  }
  // Sending in the background, by e-mail; the before-mail event, which runs in the send thread,
  // is the test's view of the delivery (it clears the flag: nothing is mailed).
  static void SendInTheBackground() {
    TZuroriZodModuleOptions& options = CurrentZuroriZodOptions();
    options.Set(&TZuroriZodModuleOptions::SendFlags, 0x80);
    options.Set(&TZuroriZodModuleOptions::MailMethod, 1);
    options.Set(&TZuroriZodModuleOptions::WebMethod, 0);
  }
  TZuroriZodModuleOptions FSaved{""};
};

// ---- A tracker's new entry ----

// The system's name as /etc/os-release gives it, without its quotes.
std::string OsReleaseName() {
  std::ifstream in("/etc/os-release");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    std::string value = line.substr(12);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  return "";
}

// A tracker of each kind that has no entry of the report yet: logged in, project chosen, nothing
// found, the new-entry page, then the posted entry (and a Bugzilla bug's attachment).
THttpMock::TPage NewEntryPage(const std::string& method, const std::string& target) {
  const std::string path = target.substr(0, target.find('?'));
  const std::string document = path.substr(path.rfind('/') + 1);
  // Mantis
  if (document == "login.php") return {302, "", "login_select_proj_page.php"};
  if (document == "login_select_proj_page.php") return {200, "<select name=\"project_id\"></select>"};
  if (document == "set_project.php") return {302, "", "my_view_page.php"};
  if (document == "my_view_page.php") return {200, "<option value=\"1\">Wave Lab</option>"};
  if (document == "view_all_set.php") return {302, "", "view_all_bug_page.php"};
  if (document == "view_all_bug_page.php") return {200, "<input name=\"reset_query_button\">"};
  if (document == "bug_report_advanced_page.php") return {200, "<input name=\"file\" type=\"file\">"};
  if (method == "POST" && document == "bug_report.php") return {200, "<a href=\"view.php?id=12\">12</a>"};
  // Bugzilla
  if (document == "enter_bug.cgi" && method == "POST") return {200, "<a href=\"relogin.cgi\">log out</a>"};
  if (document == "buglist.cgi") return {200, "<a href=\"query.cgi?format=advanced\">Search</a>"};
  if (document == "enter_bug.cgi")
    return {200, "<form action=\"post_bug.cgi\"><input name=\"product\" value=\"Wave Lab\">"};
  if (document == "post_bug.cgi") return {200, "<a href=\"show_bug.cgi?id=5\">5</a><input name=\"id\" value=\"5\">"};
  if (document == "attachment.cgi") return {200, "<a href=\"attachment.cgi?id=1\">"};
  // FogBugz
  if (document == "default.asp" && method == "POST" && target.find("preSubmitBug") != std::string::npos)
    return {200, "<a href=\"default.asp?command=resolve\">"};
  if (document == "default.asp" && method == "POST") return {200, "<a href=\"default.asp?pre=preLogOff\">"};
  if (document == "default.asp" && target.find("pre=preSearch") != std::string::npos)
    return {200, "<form action=\"default.asp?searchFor=x\">"};
  if (document == "default.asp") return {200, "<input name=\"command\" value=\"new\">"};
  return {404, "missing"};
}

// Files reports with a tracker of the given kind (6 Mantis, 4 Bugzilla, 5 FogBugz) on the mock.
void UseTracker(const THttpMock& tracker, uint8_t kind) {
  TZuroriZodModuleOptions& options = CurrentZuroriZodOptions();
  options.Set(&TZuroriZodModuleOptions::MailMethod, 0);
  options.Set(&TZuroriZodModuleOptions::WebMethod, kind);
  options.Set(&TZuroriZodModuleOptions::WebAddress, tracker.Base());
  options.Set(&TZuroriZodModuleOptions::WebServerPort, 0);
  options.Set(&TZuroriZodModuleOptions::ProxyAddress, "");
  options.Set(&TZuroriZodModuleOptions::TrackerProjectName, "Wave Lab");
  // Each report goes out, though it is the one before raised again.
  options.Set(&TZuroriZodModuleOptions::LogFlags, static_cast<decltype(options.LogFlags)>(options.LogFlags & ~1));
}

// The last request that begins with the given method and target.
std::string PostedEntry(THttpMock& tracker, const std::string& start) {
  std::string entry;
  for (const std::string& request : tracker.Requests())
    if (request.rfind(start, 0) == 0) entry = request;
  return entry;
}

// The entry carries the program's version (this test program's version data, which a release
// carries too), the system's name and its kernel release, and a summary that counts from one.
TEST_F(DeliveredReport, ATrackersNewEntryCarriesTheProgramsVersionAndTheSystem) {
  THttpMock tracker([](const std::string& method, const std::string& target, const std::string&) {
    return NewEntryPage(method, target);
  });
  UseTracker(tracker, 6);
  std::string bugId;
  GlobalEvents().ExceptionNotify = [&](TZuroriZodExceptionRecord*, bool&) { bugId = Report().ExceptionId; };
  ReportError("bad number");
  const std::string entry = PostedEntry(tracker, "POST /bug_report.php\n");
  ASSERT_FALSE(entry.empty()) << "no entry was posted";
  utsname system{};
  ASSERT_EQ(uname(&system), 0);
  EXPECT_EQ(PostedField(entry, "build"), PROGRAM_VERSION);
  EXPECT_EQ(PostedField(entry, "summary"), "[v" PROGRAM_VERSION " - 1]: EConvertError (" + bugId + ")");
  EXPECT_EQ(PostedField(entry, "os"), OsReleaseName());
  EXPECT_EQ(PostedField(entry, "os_build"), system.release);
  EXPECT_EQ(PostedField(entry, "description"), "bad number.");
}

// What each kind of tracker files of the exception: its type in the summary and its message as
// the report's header shows it, with its closing period. A fault's message is the one its
// system record makes, not the words of the exception object.
TEST_F(DeliveredReport, EveryTrackerFilesTheExceptionAsTheReportsHeaderShowsIt) {
  THttpMock tracker([](const std::string& method, const std::string& target, const std::string&) {
    return NewEntryPage(method, target);
  });
  const auto address = reinterpret_cast<uintptr_t>(&ReportError);
  char addressText[17];
  std::snprintf(addressText, sizeof addressText, "%016llX", static_cast<unsigned long long>(address));
  const std::string faultText = std::string("Access violation at address ") + addressText +
                                " in module 'reporter_tests'. Write of address 0000000000000010.";
  const struct {
    uint8_t Kind;
    const char* Entry;  // the request that files the new entry
    const char* TextField;
    const char* SummaryField;
  } trackers[] = {{6, "POST /bug_report.php\n", "description", "summary"},
                  {4, "POST /post_bug.cgi\n", "comment", "short_desc"},
                  {5, "POST /default.asp?pre=preSubmitBug\n", "sEvent", "sTitle"}};
  const struct {
    const char* What;
    bool Fault;
    const char* Message;
    std::string Type, Text;
  } reports[] = {{"a raise", false, "bad number", "EConvertError", "bad number."},
                 {"a raise whose message has its period", false, "Done.", "EConvertError", "Done."},
                 {"a fault", true, "own words", "EAccessViolation", faultText}};
  for (const auto& t : trackers) {
    UseTracker(tracker, t.Kind);
    for (const auto& r : reports) {
      SCOPED_TRACE(std::string(r.What) + " to tracker kind " + std::to_string(t.Kind));
      std::string bugId;
      GlobalEvents().ExceptionNotify = [&](TZuroriZodExceptionRecord*, bool&) { bugId = Report().ExceptionId; };
      if (r.Fault) {
        EAccessViolation fault(r.Message);
        TExceptionRecord record;
        record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
        record.ExceptionAddress = address;
        record.NumberParameters = 2;
        record.ExceptionInformation[0] = 1;  // a write
        record.ExceptionInformation[1] = 0x10;
        TExceptNotifyParams params;
        params.OsExceptionRecord = &record;
        HandleReportedException(TCheckedObject(&fault), address, false, 0, ReporterModuleHandle(), 0, params);
      } else {
        ReportError(r.Message);
      }
      const std::string entry = PostedEntry(tracker, t.Entry);
      ASSERT_FALSE(entry.empty()) << "no entry was posted";
      EXPECT_EQ(PostedField(entry, t.TextField), r.Text);
      EXPECT_EQ(PostedField(entry, t.SummaryField), "[v" PROGRAM_VERSION " - 1]: " + r.Type + " (" + bugId + ")");
    }
  }
}

// ---- Sending in the background ----

// The thread that sends in the background is the program's to show and freeze in a report made
// meanwhile, as a thread of its class: unlike the reporter's own threads it is registered.
TEST_F(DeliveredReport, TheBackgroundSendThreadIsRegisteredUnderItsClass) {
  SendInTheBackground();
  TReportThreadFacts facts;
  GlobalEvents().ExceptionActionNotify = [&](TZuroriZodExceptionRecord*, int32_t action, bool& execute) {
    if (action != 4) return;
    execute = false;
    facts = ReportThreadFacts(GetCurrentThreadId());
  };
  ReportError("sent in the background");
  { const TReportLock ended; }  // after the send thread, which holds it while it sends
  EXPECT_TRUE(facts.Registered);
  EXPECT_EQ(facts.ClassName, "TSendThread");
}

// The reporter ends right after a report whose send thread has not yet taken the general lock
// (the raising thread has only just let it go): the end waits for that delivery instead of
// freeing the report's lists under it and removing the fault handlers it may need.
TEST_F(DeliveredReport, TheEndWaitsForASendThreadThatHasNotYetTakenTheLock) {
  SendInTheBackground();
  std::atomic<int> sends{0};
  std::string sent;
  GlobalEvents().ExceptionActionNotify = [&](TZuroriZodExceptionRecord* record, int32_t action, bool& execute) {
    if (action != 4) return;
    execute = false;
    sent = MessageOf(record);
    ++sends;
  };
  ReportError("sent before the end");
  StopReporterUnits();
  const int delivered = sends.load();
  StartReporterUnits();  // for the tests after this one
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(sent, "sent before the end");
}

// A second report that waits for the general lock while the first one is made (here from its
// own event) comes after the first report's send thread: each report is sent once, its own
// exception and call stack in its record.
TEST_F(DeliveredReport, ASecondReportComesAfterTheFirstOnesSendThread) {
  SendInTheBackground();
  std::mutex lock;
  std::vector<std::string> sends;
  std::thread second;
  std::atomic<bool> secondStarted{false};
  GlobalEvents().ExceptionNotify = [&](TZuroriZodExceptionRecord* record, bool&) {
    if (MessageOf(record) != "first" || second.joinable()) return;
    second = std::thread([&] {
      secondStarted = true;
      ReportError("second");
    });
    // Let it come to the general lock, which this report holds.
    for (int i = 0; i < 10000 && !secondStarted.load(); ++i) Sleep(1);
  };
  GlobalEvents().ExceptionActionNotify = [&](TZuroriZodExceptionRecord* record, int32_t action, bool& execute) {
    if (action != 4) return;
    execute = false;
    const bool stack = record->CallStack && record->CallStack->Count() > 0;
    std::lock_guard guard(lock);
    sends.push_back(MessageOf(record) + (stack ? " with its stack" : " without a stack"));
  };
  ReportError("first");
  auto sentTwice = [&] {
    std::lock_guard guard(lock);
    return sends.size() >= 2;
  };
  for (int i = 0; i < 20000 && !sentTwice(); ++i) Sleep(1);
  if (second.joinable()) second.join();
  { std::lock_guard ended(GeneralLock()); }  // the last send thread ends under the lock
  EXPECT_EQ(sends, (std::vector<std::string>{"first with its stack", "second with its stack"}));
}

// ---- The outcome box of a background send ----

// The message boxes on the screen.
std::vector<HWND> MessageBoxes() {
  std::vector<HWND> boxes;
  EnumWindows(
      [](HWND w, LPARAM list) -> BOOL {
        if (IsWindowVisible(w) && GetClassName(w) == "TarvolinMessageBox")
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&boxes));
  return boxes;
}

// Serves the window system (this is the main thread) until the condition holds; false after 10 s.
bool ServeUntil(const std::function<bool()>& condition) {
  const uint32_t end = GetTickCount() + 10000;
  while (!condition()) {
    if (GetTickCount() > end) return false;
    ServiceWindowSystem();
    Sleep(2);
  }
  return true;
}

// A background send tells its outcome in a box and holds the general lock until the user
// answers it. The user's click is input of the window system, which only the main thread hands
// on: the main thread that raises meanwhile, or ends the reporter, keeps serving it while it
// waits for the lock. Should it not, the box is answered from here after 20 s (a deadlock
// otherwise), and the test fails.
TEST_F(DeliveredReport, TheMainThreadWaitingBehindABackgroundSendsOutcomeBoxLetsTheUserAnswerIt) {
  const struct {
    const char* What;
    bool Ends;
  } cases[] = {{"a second report", false}, {"the reporter's end", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    SendInTheBackground();
    CurrentZuroriZodOptions().Set(&TZuroriZodModuleOptions::SendFlags, 0x82);
    std::atomic<int> sends{0};
    GlobalEvents().ExceptionActionNotify = [&](TZuroriZodExceptionRecord*, int32_t action, bool& execute) {
      if (action != 4) return;
      execute = false;  // nothing is mailed: the box tells of the failure
      ++sends;
    };
    ReportError("told in a box");
    HWND box = nullptr;
    ASSERT_TRUE(ServeUntil([&] {
      const std::vector<HWND> boxes = MessageBoxes();
      box = boxes.empty() ? nullptr : boxes.front();
      return box != nullptr;
    }));
    // The user clicks the box's OK button; the window system gives the click to this thread.
    RECT button;
    ASSERT_TRUE(GetWindowRect(GetDlgItem(box, IDOK), &button));
    const POINT at{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    DeliverMouseInput(at, TMouseInput::Move);
    DeliverMouseInput(at, TMouseInput::Down, VK_LBUTTON);
    DeliverMouseInput(at, TMouseInput::Up, VK_LBUTTON);
    std::atomic<bool> waited{true}, rescued{false};
    std::thread rescuer([&] {
      const uint32_t end = GetTickCount() + 20000;
      while (waited.load() && GetTickCount() < end) Sleep(5);
      if (!waited.load()) return;
      rescued = true;
      PostMessage(box, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    });
    // The second report sends without a box.
    CurrentZuroriZodOptions().Set(&TZuroriZodModuleOptions::SendFlags, 0x80);
    if (c.Ends)
      StopReporterUnits();
    else
      ReportError("raised while the box is up");
    waited = false;
    rescuer.join();
    if (c.Ends) StartReporterUnits();  // for the tests after this one
    EXPECT_FALSE(rescued.load()) << "the box could not be answered while the main thread waited";
    { const TReportLock ended; }  // the send threads have sent
    EXPECT_EQ(sends.load(), c.Ends ? 1 : 2);
    EXPECT_TRUE(MessageBoxes().empty());
  }
}

}  // namespace
