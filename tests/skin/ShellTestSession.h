// What the tests of the shell controls share: a session on a temporary home (HOME, its config
// and data folders) so that nothing reads or writes the user's own, the desktop's opener recorded
// instead of launched, every skinned message box noted and answered, and the window thread's
// queued calls run while a test waits for a folder's change to show.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/classlib/Forms.h"
#include "platform/runtime/Threads.h"
#include "platform/shell/ShellApi.h"
#include "skin/skMessages.h"
#include "skin/skSkinCtrls.h"
#include "tests/TestFiles.h"

namespace shell_test {

// What the opener was asked to start, and whether it starts.
inline std::vector<std::vector<std::string>> gStarted;
inline bool gStarts = true;
inline bool RecordStart(const std::vector<std::string>& arguments) {
  gStarted.push_back(arguments);
  return gStarts;
}

// Runs the window thread's queued calls and messages until `done`, for `ms` at most: the
// notifier's thread hands the folder's changes over through them.
inline bool PumpUntil(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < end) {
    CheckSynchronize();
    Application->ProcessMessages();
    std::this_thread::yield();
  }
  return done();
}

// The session of one test under `folder` (made here, removed afterwards): home in folder/home,
// config in folder/config, data (and so the trash) in folder/data.
class TShellTestSession {
 public:
  explicit TShellTestSession(const std::string& folder) : FFolder(folder) {
    std::filesystem::create_directories(folder + "/home");
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      const char* value = getenv(name);
      FSaved.push_back({name, value ? value : "", value != nullptr});
    }
    setenv("HOME", (folder + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    gStarted.clear();
    gStarts = true;
    SetProgramStarter(&RecordStart);
    Application->OnIdle = [this](TObject*) {
      for (int32_t i = 0; i < Screen->FormCount(); ++i)
        if (auto* box = dynamic_cast<TskMessageForm*>(Screen->Forms(i)); box && box->Visible() && !box->ModalResult()) {
          Boxes.push_back(box->MessageLabel()->Caption());
          box->SetModalResult(mrOk);
          // The box's loop waits for a message before it looks again.
          PostMessage(box->Handle(), WM_NULL, 0, 0);
        }
    };
  }
  ~TShellTestSession() {
    Application->OnIdle = nullptr;
    SetProgramStarter(nullptr);
    for (const TSaved& saved : FSaved) {
      if (saved.Had)
        setenv(saved.Name, saved.Value.c_str(), 1);
      else
        unsetenv(saved.Name);
    }
    std::filesystem::remove_all(FFolder);
  }
  TShellTestSession(const TShellTestSession&) = delete;
  TShellTestSession& operator=(const TShellTestSession&) = delete;

  // The texts of the message boxes shown, in order.
  std::vector<std::string> Boxes;

 private:
  struct TSaved {
    const char* Name;
    std::string Value;
    bool Had;
  };
  std::string FFolder;
  std::vector<TSaved> FSaved;
};

}  // namespace shell_test
