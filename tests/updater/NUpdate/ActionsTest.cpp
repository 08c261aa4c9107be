#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/classlib/ComObj.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/SysTime.h"
#include "platform/user/User.h"
#include "tests/updater/UpdaterFixture.h"

namespace {

namespace fs = std::filesystem;

// The control file's instructions and closing steps, run against a control file in a test folder,
// pages on a loopback server, and a desktop opener and programs that note what they were asked.
class ActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeForms();
    NUpdateInitialization();
    fs::create_directories(Work / "bin");
    WriteTextFile(Work / "bin/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + (Work / "opened.log") + "'\n");
    fs::permissions(Work / "bin/xdg-open", fs::perms::owner_all);
    OldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (Work / "bin:" + OldPath).c_str(), 1);
    WriteTextFile(Served / "page.html", "<p>served page</p>");
    WriteTextFile(Work / "local.html", "<p>local page</p>");
    Server = std::make_unique<TLoopbackServer>("http", Served.Path());
    NuSetHost(&Host);
    Update.ControlFilePath = Work / "control.inf";
    // The run's connection is open, as it is once the control file came.
    Update.URL = Server->Base() + "/control.inf";
    ASSERT_EQ(Update.StartConnection(), 0);
    setenv("XDG_CONFIG_HOME", Config.Path().c_str(), 1);
  }
  void TearDown() override {
    NuSetHost(nullptr);
    Update.StopConnection();
    setenv("PATH", OldPath.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    FinalizeForms();
  }
  void Control(const std::string& text) { WriteTextFile(Update.ControlFilePath, text); }
  // A script in the work folder that writes `text` to the file `name` there.
  std::string Script(const std::string& name, const std::string& text) {
    const std::string path = Work / (name + ".sh");
    WriteTextFile(path, "#!/bin/sh\necho " + text + " > '" + (Work / name) + "'\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  // A file the programs the actions start write; waits a little, since they run apart.
  std::string Written(const std::string& name) {
    for (int i = 0; i < 500 && !fs::exists(Work / name); ++i) Sleep(10);
    Sleep(20);
    return fs::exists(Work / name) ? ReadTextFile(Work / name) : "";
  }
  std::string OldPath;
  TTempFolder Served, Work, Config;
  std::unique_ptr<TLoopbackServer> Server;
  TScriptedHost Host;
  TRecordingUpdate Update;
};

TEST_F(ActionsTest, EachInstructionDoesItsOwnPart) {
  struct Case {
    const char* What;
    std::string Action;  // the [action] lines
    std::deque<bool> Answers;
    int32_t Result;
    bool AppUpdate;  // afterwards (it starts true)
    std::vector<std::string> Messages, Questions, Pages;
    std::vector<int32_t> Reported;
  };
  const std::string page = Server->Base() + "/page.html";
  const Case cases[] = {
      {"nothing", "", {}, 0, true, {}, {}, {}, {}},
      {"a message with a line break", "msg=Line one\\nLine two", {}, 0, true, {"Line one\rLine two"}, {}, {}, {934}},
      {"a question answered Yes", "query=Go on?", {true}, 0, true, {}, {"Go on?"}, {}, {936}},
      {"a question answered No", "query=Go on?", {false}, -1, false, {}, {"Go on?"}, {}, {936}},
      {"a local page", "htmldlg=" + (Work / "local.html"), {}, 0, true, {}, {}, {"<p>local page</p>"}, {935}},
      {"a local page as a file address",
       "htmldlg=file://" + (Work / "local.html"),
       {},
       0,
       true,
       {},
       {},
       {"<p>local page</p>"},
       {935}},
      {"a served page", "htmldlg=" + page, {}, 0, true, {}, {}, {"<p>served page</p>"}, {935, 915}},  // and the
                                                                                                      // download's own
      {"all in order",
       "msg=Hello\nquery=Sure?\nhtmldlg=" + (Work / "local.html"),
       {true},
       0,
       true,
       {"Hello"},
       {"Sure?"},
       {"<p>local page</p>"},
       {934, 935, 936}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Control("[action]\n" + c.Action + "\n");
    Host = TScriptedHost();
    Host.Answers = c.Answers;
    Update.AppUpdate = true;
    Update.Reports.clear();
    EXPECT_EQ(Update.ProcessActions(), c.Result);
    EXPECT_EQ(Update.AppUpdate, c.AppUpdate);
    EXPECT_EQ(Host.Messages, c.Messages);
    EXPECT_EQ(Host.Questions, c.Questions);
    EXPECT_EQ(Host.Pages, c.Pages);
    std::vector<int32_t> reported;
    for (const TStatusReport& r : Update.Reports) reported.push_back(r.Id);
    EXPECT_EQ(reported, c.Reported);
  }
  // A served page is fetched into the run's temporary folder and gone once shown.
  EXPECT_FALSE(fs::exists(NuGetTempDir() + "page.html"));
}

TEST_F(ActionsTest, APageThatCannotBeShownRaisesAnOleError) {
  const std::string pages[] = {Work / "missing.html", Server->Base() + "/missing.html",
                               "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/page.html"};
  for (const std::string& address : pages) {
    SCOPED_TRACE(address);
    Control("[action]\nhtmldlg=" + address + "\n");
    EXPECT_THROW(Update.ProcessActions(), EOleError);
  }
  // A page the dialog refuses to show is an error too.
  Host.ShowPages = false;
  Control("[action]\nhtmldlg=" + (Work / "local.html") + "\n");
  EXPECT_THROW(Update.ProcessActions(), EOleError);
}

TEST_F(ActionsTest, ProgramsAndAddressesStartApart) {
  // runbefore starts the program it names; showURL has no "iexplore.exe" here, so the address
  // itself goes to the desktop's opener.
  Control("[action]\nrunbefore=" + Script("before.txt", "before") + "\nshowURL=http://example.invalid/news\n");
  EXPECT_EQ(Update.ProcessActions(), 0);
  EXPECT_EQ(Written("before.txt"), "before\n");
  EXPECT_EQ(Written("opened.log"), "http://example.invalid/news\n");
  EXPECT_TRUE(Update.Reported(942));
  // A cancelled run reports -1 even when every instruction went through.
  Control("[action]\n");
  Update.Cancelled = true;
  EXPECT_EQ(Update.ProcessActions(), -1);
}

TEST_F(ActionsTest, FinishingRunsTheProgramAfterAndKeepsTheNewAddress) {
  // The new address is kept where the program keeps it, with Save on.
  Update.LastURLEntry()->Key = "\\Software\\Maker";
  Update.LastURLEntry()->Section = "Updates";
  Update.LastURLEntry()->Save = true;
  Control("[action]\nrunafter=" + Script("after.txt", "after") + "\nupdateURL=" + Server->Base() + "/next.inf\n");
  EXPECT_EQ(Update.FinishUpdate(), 0);
  EXPECT_EQ(Written("after.txt"), "after\n");
  EXPECT_TRUE(Update.Reported(941));
  EXPECT_TRUE(Update.Reported(948));
  EXPECT_EQ(Update.ReadLastURL(), Server->Base() + "/next.inf");

  // Posting is asked first and its result may stop the run; with no server named nothing is sent.
  Update.PostUpdateInfo()->Enabled = true;
  int asked = 0;
  Update.OnBeforePost = [&](TObject*, bool& allow) {
    ++asked;
    allow = false;
  };
  Update.OnProcessPostResult = [&](TObject*, bool& allow) { allow = false; };
  Update.Reports.clear();
  EXPECT_EQ(Update.FinishUpdate(), -1);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(Update.Reported(948));
  // A cancelled run finishes nothing.
  Update.Cancelled = true;
  Update.Reports.clear();
  fs::remove(Work / "after.txt");
  EXPECT_EQ(Update.FinishUpdate(), -1);
  EXPECT_TRUE(Update.Reports.empty());
  Sleep(200);
  EXPECT_FALSE(fs::exists(Work / "after.txt"));
}

// What the user does in the modal dialog, run from a timer while the dialog's loop turns.
std::function<bool(TCustomForm*)> gUser;
void ActOnDialog(HWND, UINT, UINT_PTR id, DWORD) {
  TCustomForm* form = Screen->ActiveForm();
  if (form && form->Visible() && gUser && gUser(form)) KillTimer(nullptr, id);
}

template <typename T>
T* Find(TCustomForm* form, const std::string& caption) {
  for (int32_t i = 0; i < form->ComponentCount(); ++i)
    if (auto* c = dynamic_cast<T*>(form->Components(i)); c && c->Caption() == caption) return c;
  return nullptr;
}

TEST_F(ActionsTest, TheTextDialogsShowTheControlFilesCaptionsAndReturnTheChoice) {
  Control("[whatsnew]\ncaption=News\nokbtn=Fine\ncancelbtn=Stop\n[eula]\ncaption=Terms\naccept=Yes\n");
  TStringList text;
  text.Add("Line 1");
  struct Case {
    const char* What;
    bool Licence;
    std::string Press;  // the button clicked
    bool Accept;        // the licence's accept button checked first
    int32_t Result;
  };
  const Case cases[] = {
      {"what's new, ok", false, "Fine", false, 0},
      {"what's new, cancel", false, "Stop", false, -1},
      {"licence accepted", true, "Ok", true, 0},
      {"licence left declined", true, "Ok", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::string caption, memo;
    int32_t width = 0, height = 0;
    gUser = [&](TCustomForm* form) {
      caption = form->Caption();
      width = form->Width(), height = form->Height();
      for (int32_t i = 0; i < form->ComponentCount(); ++i)
        if (auto* m = dynamic_cast<TMemo*>(form->Components(i))) memo = m->Lines()->Text();
      if (c.Accept) Find<TRadioButton>(form, "Yes")->SetChecked(true);
      TButton* button = Find<TButton>(form, c.Press);
      if (!button) return false;
      button->Click();
      return true;
    };
    SetTimer(nullptr, 0, 20, ActOnDialog);
    EXPECT_EQ(c.Licence ? Update.ShowEULA(&text) : Update.ShowWhatsNew(&text), c.Result);
    EXPECT_EQ(caption, c.Licence ? "Terms" : "News");
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 400);
    EXPECT_EQ(memo, "Line 1\r\n");
    gUser = nullptr;
  }
}

}  // namespace
