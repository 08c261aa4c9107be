// Shared pieces of the updater tests: a component that records its status reports, a host that
// answers prompts from a script, and file helpers.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/net/LoopbackServer.h"
#include "updater/NUpdate.h"

struct TStatusReport {
  int32_t Id;
  std::string Message;  // the formatted message, as OnStatus sees it
  int32_t Status, Error;
};

class TRecordingUpdate : public TNetUpdate {
 public:
  TRecordingUpdate() : TNetUpdate(nullptr) {
    OnStatus = [this](TObject*, const std::string& text, int32_t, int32_t) { LastMessage = text; };
  }
  void DoStatus(int32_t Id, const std::string& Text, int32_t StatusCode, int32_t ErrCode) override {
    TNetUpdate::DoStatus(Id, Text, StatusCode, ErrCode);
    Reports.push_back({Id, LastMessage, StatusCode, ErrCode});
  }
  bool Reported(int32_t id) const {
    for (const TStatusReport& r : Reports)
      if (r.Id == id) return true;
    return false;
  }
  const TStatusReport* Find(int32_t id) const {
    for (const TStatusReport& r : Reports)
      if (r.Id == id) return &r;
    return nullptr;
  }
  std::vector<TStatusReport> Reports;
  std::string LastMessage;
};

// Answers questions and logins from queues; an empty queue answers No or Cancel.
class TScriptedHost : public TNetUpdateHost {
 public:
  void ShowMessage(const std::string& text, TMessageKind) override { Messages.push_back(text); }
  bool Confirm(const std::string& text) override {
    Questions.push_back(text);
    if (Answers.empty()) return false;
    bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  bool LoginDialog(const std::string& caption, std::string& user, std::string& password) override {
    LoginCaptions.push_back(caption);
    if (Logins.empty()) return false;
    user = Logins.front().first;
    password = Logins.front().second;
    Logins.pop_front();
    return true;
  }
  void ProcessMessages() override {
    ++Turns;
    if (OnTurn) OnTurn();
  }
  bool ShowHTMLDialog(const std::string& fileName) override {
    Pages.push_back(ReadTextFile(fileName));
    return ShowPages;
  }
  std::function<void()> OnTurn;  // what the user does while the loop turns
  bool ShowPages = true;
  std::vector<std::string> Pages;  // the contents of every page shown
  std::deque<bool> Answers;
  std::deque<std::pair<std::string, std::string>> Logins;
  std::vector<std::string> Questions, Messages, LoginCaptions;
  int Turns = 0;
};

inline void SetFileTime(const std::string& path, std::time_t when) {
  timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A local time as the system's time stamp.
inline std::time_t LocalTime(int year, int month, int day, int hour = 0, int minute = 0) {
  std::tm t{};
  t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = hour, t.tm_min = minute;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// Keeps the log and the documents folder inside a test folder.
class TDocumentsFolder {
 public:
  TDocumentsFolder() { setenv("XDG_DOCUMENTS_DIR", Folder.Path().c_str(), 1); }
  ~TDocumentsFolder() { unsetenv("XDG_DOCUMENTS_DIR"); }
  TTempFolder Folder;
};

// Runs work on a thread of its own and waits at most `seconds` for it. A call that does not come
// back (a read that blocks or runs for ever) ends the test program with a failure instead of
// hanging it; ending it at once leaves the stray thread no objects to outlive.
template <typename Work>
void ExpectFinishesWithin(double seconds, const char* what, Work work) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([done, &work] {
    work();
    done->set_value();
  }).detach();
  if (finished.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready) return;
  std::fprintf(stderr, "FAILED: %s did not finish within %.1f s\n", what, seconds);
  std::fflush(stderr);
  std::_Exit(1);
}

// Makes a folder the current one for the lifetime of the object.
class TCurrentFolder {
 public:
  explicit TCurrentFolder(const std::string& folder) : FPrevious(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~TCurrentFolder() { std::filesystem::current_path(FPrevious); }
  TCurrentFolder(const TCurrentFolder&) = delete;
  TCurrentFolder& operator=(const TCurrentFolder&) = delete;

 private:
  std::filesystem::path FPrevious;
};

// A run of the engine against a server on loopback: the control file and the files it names are
// served from Served, the host answers from its script, and Work is the current folder, which
// the engine takes for the program's folder.
class ServedUpdateTest : public ::testing::Test {
 protected:
  // Call once the served files are written.
  void StartServing() {
    Server = std::make_unique<TLoopbackServer>("http", Served.Path());
    NuSetHost(&Host);
    Update.URL = Server->Base() + "/tarvolin.inf";
    Current = std::make_unique<TCurrentFolder>(Work.Path());
  }
  void StopServing() {
    NuSetHost(nullptr);
    Update.StopConnection();
    Current.reset();
  }
  TDocumentsFolder Documents;
  TTempFolder Served, Work;
  std::unique_ptr<TLoopbackServer> Server;
  TScriptedHost Host;
  TRecordingUpdate Update;
  std::unique_ptr<TCurrentFolder> Current;
};
