// Whole reports delivered by the reporter running in this test program: what a tracker receives
// of a report, and reports sent in the background (SendFlags bit 7) while another report comes
// or the reporter ends.
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/SysTime.h"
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
      HandleReportedException(&error, reinterpret_cast<uintptr_t>(&ReportError), true, 0, ReporterModuleHandle(), 0,
                              params);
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

// The value of a field of a multipart body ("" when the body has none).
std::string FormValue(const std::string& body, const std::string& name) {
  const std::string head = "name=\"" + name + "\";\r\n\r\n";
  const size_t at = body.find(head);
  if (at == std::string::npos) return "";
  const size_t start = at + head.size();
  return body.substr(start, body.find("\r\n", start) - start);
}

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

// A tracker that has no entry of the report yet: logged in, project chosen, nothing found, the
// new-entry page, then the posted entry.
THttpMock::TPage NewEntryPage(const std::string& method, const std::string& target) {
  const std::string path = target.substr(0, target.find('?'));
  const std::string document = path.substr(path.rfind('/') + 1);
  if (document == "login.php") return {302, "", "login_select_proj_page.php"};
  if (document == "login_select_proj_page.php") return {200, "<select name=\"project_id\"></select>"};
  if (document == "set_project.php") return {302, "", "my_view_page.php"};
  if (document == "my_view_page.php") return {200, "<option value=\"1\">Wave Lab</option>"};
  if (document == "view_all_set.php") return {302, "", "view_all_bug_page.php"};
  if (document == "view_all_bug_page.php") return {200, "<input name=\"reset_query_button\">"};
  if (document == "bug_report_advanced_page.php") return {200, "<input name=\"file\" type=\"file\">"};
  if (method == "POST" && document == "bug_report.php") return {200, "<a href=\"view.php?id=12\">12</a>"};
  return {404, "missing"};
}

// The entry carries the program's version (this test program's version data, which a release
// carries too), the system's name and its kernel release, and a summary that counts from one.
TEST_F(DeliveredReport, ATrackersNewEntryCarriesTheProgramsVersionAndTheSystem) {
  THttpMock tracker([](const std::string& method, const std::string& target, const std::string&) {
    return NewEntryPage(method, target);
  });
  TZuroriZodModuleOptions& options = CurrentZuroriZodOptions();
  options.Set(&TZuroriZodModuleOptions::MailMethod, 0);
  options.Set(&TZuroriZodModuleOptions::WebMethod, 6);
  options.Set(&TZuroriZodModuleOptions::WebAddress, tracker.Base());
  options.Set(&TZuroriZodModuleOptions::WebServerPort, 0);
  options.Set(&TZuroriZodModuleOptions::ProxyAddress, "");
  options.Set(&TZuroriZodModuleOptions::TrackerProjectName, "Wave Lab");
  std::string bugId;
  GlobalEvents().ExceptionNotify = [&](TZuroriZodExceptionRecord*, bool&) { bugId = Report().ExceptionId; };
  ReportError("bad number");
  std::string entry;
  for (const std::string& request : tracker.Requests())
    if (request.rfind("POST /bug_report.php\n", 0) == 0) entry = request;
  ASSERT_FALSE(entry.empty()) << "no entry was posted";
  utsname system{};
  ASSERT_EQ(uname(&system), 0);
  EXPECT_EQ(FormValue(entry, "build"), PROGRAM_VERSION);
  EXPECT_EQ(FormValue(entry, "summary"), "[v" PROGRAM_VERSION " - 1]: EConvertError (" + bugId + ")");
  EXPECT_EQ(FormValue(entry, "os"), OsReleaseName());
  EXPECT_EQ(FormValue(entry, "os_build"), system.release);
  EXPECT_EQ(FormValue(entry, "description"), "bad number");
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

}  // namespace
