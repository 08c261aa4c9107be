#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/classlib/CheckLst.h"
#include "platform/classlib/ComCtrls.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/WholeFile.h"
#include "platform/user/User.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/NUpdateWiz.h"
#include "updater/NuLogin.h"
#include "updater/NuWizForm.h"

namespace {

namespace fs = std::filesystem;

// The byte sum the control file's newchecksum states: 0xFFFFFFFF plus every byte.
int32_t ByteSum(const std::string& text) {
  uint32_t sum = 0xFFFFFFFFu;
  for (char c : text) sum += static_cast<uint8_t>(c);
  return static_cast<int32_t>(sum);
}

// The wizard's form on the screen, driven as the user drives it, against an update server on
// loopback. The test's work folder is the current one, the program's folder for the engine.
class WizardTest : public ServedUpdateTest {
 protected:
  void SetUp() override {
    InitializeForms();
    NUpdateInitialization();
    NUpdateWizInitialization();
    WriteTextFile(Work / "app.dat", "abc");
    WriteTextFile(Served / "news.txt", "Line 1\r\nLine 2\r\n");
    WriteTextFile(Served / "eula.txt", "Terms\r\n");
    WriteTextFile(Served / "one.txt", "first file\n");
    WriteTextFile(Served / "two.txt", "second file\n");
    WriteTextFile(Served / "big.bin", Pattern(400000));
    // The desktop's opener is a script that notes what it was asked to open.
    fs::create_directories(Work / "bin");
    WriteTextFile(Work / "bin/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + (Work / "opened.log") + "'\n");
    fs::permissions(Work / "bin/xdg-open", fs::perms::owner_all);
    OldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (Work / "bin:" + OldPath).c_str(), 1);
    StartServing();
    Form = TCustomForm::Create<TNUWIZ>(Application);
    ApplyLanguage(Form, nullptr);
    Form->SetNetUpdate(&Update);
    Form->Show();
  }
  void TearDown() override {
    delete Form;
    StopServing();
    setenv("PATH", OldPath.c_str(), 1);
    FinalizeForms();
  }
  std::string Url(const std::string& path) { return Server->Base() + path; }
  void Control(const std::string& text) { WriteTextFile(Served / "tarvolin.inf", text); }
  // A file entry of the control file that installs into the work folder's "out".
  std::string Entry(int n, const std::string& file, const std::string& extra = "") {
    return "[file" + std::to_string(n) + "]\nurl=" + Url("/" + file) + "\ntargetdir=" + (Work / "out") +
           "\ndescr=" + file + "\n" + extra;
  }
  bool Closed() const { return !Form->Visible(); }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < Form->CheckListBox1->Items()->Count(); ++i)
      lines.push_back(Form->CheckListBox1->Items()->Strings(i));
    return lines;
  }

  // What the desktop's opener was asked to open so far (it runs apart: wait a little for it).
  std::string Opened() {
    std::string log;
    for (int i = 0; i < 1000 && (log.empty() || log.back() != '\n'); ++i) {
      if (fs::exists(Work / "opened.log")) log = ReadTextFile(Work / "opened.log");
      Sleep(10);
    }
    return log;
  }
  std::string OldPath;
  TNUWIZ* Form = nullptr;
};

TEST_F(WizardTest, TheTextsAreTheLanguagesDefaults) {
  EXPECT_EQ(Form->WelcomeLabel->Caption(), "Press start to start checking for available application updates ...");
  EXPECT_EQ(Form->StartButton->Caption(), "Start");
  EXPECT_EQ(Form->ControlButton->Caption(), "Get update");
  EXPECT_EQ(Form->Label1->Caption(), "What's new");
  EXPECT_EQ(Form->Label2->Caption(), "License agreement");
  EXPECT_EQ(Form->RAccept->Caption(), "I accept");
  EXPECT_EQ(Form->RNoAccept->Caption(), "I do not accept");
  EXPECT_EQ(Form->Label3->Caption(), "Available application components");
  EXPECT_EQ(Form->Label4->Caption(), "Downloading files");
  EXPECT_EQ(Form->Label5->Caption(), "Current file progress");
  EXPECT_EQ(Form->Label6->Caption(), "Total file progress");
  EXPECT_EQ(Form->CancelButton->Caption(), "Cancel");
  EXPECT_EQ(Form->Label7->Caption(), "Update completed ...");
  EXPECT_EQ(Form->Label8->Caption(), "Press restart to start the updated application.");
  EXPECT_EQ(Form->RestartButton->Caption(), "Restart");
  EXPECT_EQ(Form->FailedDownload, "Failed to download updates");
  EXPECT_EQ(Form->CannotConnect, "Could not connect to update server or");
  EXPECT_EQ(Form->NoUpdateOnServer, "no update found on server ...");
  EXPECT_EQ(Form->ActivePage(), TNUWIZ::pgWelcome);
  // A language component's texts replace the defaults; Assign copies every one of them.
  TNetUpdateWizardLanguage dutch(nullptr), copy(nullptr);
  dutch.StartButton = "Begin";
  dutch.LicensePopup = "Toon";
  copy.Assign(&dutch);
  ApplyLanguage(Form, &copy);
  EXPECT_EQ(Form->StartButton->Caption(), "Begin");
  EXPECT_EQ(Form->LicensePopup, "Toon");
}

TEST_F(WizardTest, PagesFollowTheControlFile) {
  const std::string same =
      "[update]\nnewchecksum=" + std::to_string(ByteSum("abc")) + "\nlocalversion=" + (Work / "app.dat") + "\n";
  struct Case {
    const char* name;
    std::string control;
    TNUWIZ::TPage pageAfterStart;
    std::string info;
    std::string button;
  } cases[] = {
      {"no update", same, TNUWIZ::pgVersion, "No new version available.", "Exit"},
      {"unconditional", "[update]\nunconditional=1\n", TNUWIZ::pgVersion, "New version available.", "Get update"},
      {"no control file", "", TNUWIZ::pgVersion, "Could not connect to update server or\rno update found on server ...",
       "Exit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.control.empty())
      fs::remove(Served / "tarvolin.inf");
    else
      Control(c.control);
    Form->Show();
    Form->StartButtonClick(Form->StartButton);
    EXPECT_EQ(Form->ActivePage(), c.pageAfterStart);
    EXPECT_EQ(Form->VersionInfoLabel->Caption(), c.info);
    EXPECT_EQ(Form->ControlButton->Caption(), c.button);
    EXPECT_TRUE(Form->ControlButton->Enabled());
    EXPECT_FALSE(Closed());
    if (c.button == "Exit") {
      Form->ControlButtonClick(Form->ControlButton);
      EXPECT_TRUE(Closed());
      EXPECT_FALSE(Update.ConnectionOpen);
    }
    Update.StopConnection();
  }
}

// The program's folder (the current one) holds a journal left by its last installation. One
// that cannot be read blocks every update there: Start tells the user that the last update could
// not be finished and what to do, asks the server nothing and leaves only Exit. A journal
// another installation is writing now (it holds the folder), or one the next installation can
// finish, blocks nothing: the wizard goes on to the server's answer.
TEST_F(WizardTest, AnUpdateThatCouldNotBeFinishedIsToldBeforeAnyOther) {
  Control("[update]\nunconditional=1\n");
  const std::string journal = Work / ".nusetup-journal";
  TProcessInformation ended;
  ASSERT_TRUE(CreateProcess({"true"}, ended));
  ASSERT_TRUE(WaitForProcess(ended));
  const std::string damaged = "nusetup journal 2\nprocess 12\nstarted ";
  const std::string finishable =
      "nusetup journal 1\nprocess " + std::to_string(ended.ProcessId) + "\ncommitted 1\nold app.dat\nend\n";
  struct Case {
    const char* name;
    std::string journal;
    bool held;  // another installation holds the folder
    bool blocked;
  } cases[] = {
      {"a journal that cannot be read", damaged, false, true},
      {"a journal another installation is writing", damaged, true, false},
      {"a journal the next installation finishes", finishable, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTextFile(journal, c.journal);
    std::unique_ptr<TFileLock> holder;
    if (c.held) holder = std::make_unique<TFileLock>(Work.Path());
    Update.Reports.clear();
    Form->Show();
    Form->StartButtonClick(Form->StartButton);
    holder.reset();
    EXPECT_EQ(Form->ActivePage(), TNUWIZ::pgVersion);
    EXPECT_EQ(Form->VersionInfoLabel->Caption(),
              c.blocked ? "The last update could not be finished, so no update can be installed. Install the "
                          "program again, then delete the file " +
                              journal + "."
                        : "New version available.");
    EXPECT_EQ(Form->ControlButton->Caption(), c.blocked ? "Exit" : "Get update");
    EXPECT_EQ(Update.Reported(926), !c.blocked) << "the control file was fetched";
    EXPECT_EQ(ReadTextFile(journal), c.journal);
    if (c.blocked) {
      Form->ControlButtonClick(Form->ControlButton);
      EXPECT_TRUE(Closed());
    }
    Update.StopConnection();
  }
}

TEST_F(WizardTest, WhatsNewThenLicenceThenComponents) {
  Control("[update]\nunconditional=1\n[whatsnew]\nfile=" + Url("/news.txt") + "\n[eula]\nfile=" + Url("/eula.txt") +
          "\n[files]\ncount=1\n" + Entry(1, "one.txt"));
  Form->StartButtonClick(Form->StartButton);
  Form->ControlButtonClick(Form->ControlButton);
  ASSERT_EQ(Form->ActivePage(), TNUWIZ::pgWhatsNew);
  EXPECT_EQ(Form->WhatsNewMemo->Lines()->Text(), "Line 1\r\nLine 2\r\n");
  // View in Notepad writes the text to the temporary folder and opens it.
  Form->ViewinNotepad1Click(nullptr);
  EXPECT_EQ(ReadTextFile(NuGetTempDir() + "whatsnew.txt"), "Line 1\r\nLine 2\r\n");
  EXPECT_EQ(Opened(), NuGetTempDir() + "whatsnew.txt\n");
  fs::remove(NuGetTempDir() + "whatsnew.txt");
  Form->NewButtonClick(Form->NewButton);
  ASSERT_EQ(Form->ActivePage(), TNUWIZ::pgLicence);
  EXPECT_EQ(Form->EULAMemo->Lines()->Text(), "Terms\r\n");
  EXPECT_FALSE(Form->EULAButton->Enabled());  // until a choice is made
  Form->RAccept->SetChecked(true);
  Form->RAcceptClick(Form->RAccept);
  EXPECT_EQ(Form->EULAButton->Caption(), "Next");
  Form->EULAButtonClick(Form->EULAButton);
  EXPECT_EQ(Form->ActivePage(), TNUWIZ::pgComponents);
  EXPECT_EQ(Lines(), std::vector<std::string>{"one.txt"});
  Form->FilesButtonClick(Form->FilesButton);
  EXPECT_EQ(Form->ActivePage(), TNUWIZ::pgDone);
  EXPECT_EQ(ReadTextFile(Work / "out/one.txt"), "first file\n");
  EXPECT_EQ(Form->RestartButton->Caption(), "Exit");  // nothing of the running program came
  EXPECT_EQ(Form->Label8->Caption(), "");
  Form->RestartButtonClick(Form->RestartButton);
  EXPECT_TRUE(Closed());
}

TEST_F(WizardTest, ADeclinedLicenceDownloadsNothing) {
  Control("[update]\nunconditional=1\n[eula]\nfile=" + Url("/eula.txt") + "\n[files]\ncount=1\n" + Entry(1, "one.txt"));
  Form->StartButtonClick(Form->StartButton);
  Form->ControlButtonClick(Form->ControlButton);
  ASSERT_EQ(Form->ActivePage(), TNUWIZ::pgLicence);
  Form->RNoAccept->SetChecked(true);
  Form->RAcceptClick(Form->RNoAccept);
  EXPECT_EQ(Form->EULAButton->Caption(), "Exit");
  Form->EULAButtonClick(Form->EULAButton);
  EXPECT_TRUE(Closed());
  EXPECT_FALSE(fs::exists(Work / "out"));
}

TEST_F(WizardTest, HiddenEntriesAreDownloadedWithoutTheComponentPage) {
  Control("[update]\nunconditional=1\n[files]\ncount=2\n" + Entry(1, "one.txt", "hidden=1\n") +
          Entry(2, "two.txt", "hidden=1\n"));
  Form->StartButtonClick(Form->StartButton);
  std::vector<int32_t> pages;
  Update.OnFileDownloaded = [&](TObject*, const std::string&) { pages.push_back(Form->ActivePage()); };
  Form->ControlButtonClick(Form->ControlButton);
  EXPECT_EQ(pages, (std::vector<int32_t>{TNUWIZ::pgDownload, TNUWIZ::pgDownload}));
  EXPECT_EQ(Form->ActivePage(), TNUWIZ::pgDone);
  EXPECT_EQ(ReadTextFile(Work / "out/two.txt"), "second file\n");
}

TEST_F(WizardTest, EachLineMapsToItsOwnEntry) {
  Control("[update]\nunconditional=1\n[files]\ncount=3\n" + Entry(1, "big.bin", "hidden=1\n") + Entry(2, "one.txt") +
          Entry(3, "two.txt"));
  Form->StartButtonClick(Form->StartButton);
  Form->ControlButtonClick(Form->ControlButton);
  ASSERT_EQ(Form->ActivePage(), TNUWIZ::pgComponents);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"one.txt", "two.txt"}));
  EXPECT_TRUE(Form->CheckListBox1->Checked(0));
  EXPECT_TRUE(Form->CheckListBox1->Checked(1));
  Form->CheckListBox1->SetChecked(0, false);  // not one.txt: the hidden entry and two.txt stay
  Form->FilesButtonClick(Form->FilesButton);
  EXPECT_EQ(Form->ActivePage(), TNUWIZ::pgDone);
  EXPECT_FALSE(fs::exists(Work / "out/one.txt"));
  EXPECT_EQ(ReadTextFile(Work / "out/two.txt"), "second file\n");
  EXPECT_EQ(ReadTextFile(Work / "out/big.bin"), Pattern(400000));
}

TEST_F(WizardTest, CancelDuringTheDownloadFailsTheUpdate) {
  Control("[update]\nunconditional=1\n[files]\ncount=1\n" + Entry(1, "big.bin", "hidden=1\n") +
          "[application]\nappupdate=1\nappname=big.bin\nappcomps=big.bin\n");
  Form->StartButtonClick(Form->StartButton);
  Host.OnTurn = [&] {
    if (Form->ActivePage() == TNUWIZ::pgDownload) Form->CancelButton->Click();
  };
  Form->ControlButtonClick(Form->ControlButton);
  EXPECT_EQ(Host.Messages, std::vector<std::string>{"Failed to download updates"});
  EXPECT_TRUE(Closed());
  EXPECT_FALSE(Update.RestartRequired());
  EXPECT_FALSE(fs::exists(Work / "out/big.bin"));
  EXPECT_FALSE(fs::exists(NuGetTempDir() + "big.bin"));
}

// Closing the window while a file arrives must not close the connection under the transfer:
// the close stops the download, and the form goes once the step has returned.
TEST_F(WizardTest, ClosingDuringTheDownloadWaitsForTheStep) {
  Control("[update]\nunconditional=1\n[files]\ncount=1\n" + Entry(1, "big.bin", "hidden=1\n"));
  Form->StartButtonClick(Form->StartButton);
  bool openWhileClosing = false, shownWhileClosing = false;
  int turns = 0;
  Host.OnTurn = [&] {
    if (Form->ActivePage() != TNUWIZ::pgDownload || ++turns != 4) return;
    SendMessage(Form->Handle(), WM_CLOSE, 0, 0);
    openWhileClosing = Update.ConnectionOpen;
    shownWhileClosing = Form->Visible();
  };
  Form->ControlButtonClick(Form->ControlButton);
  EXPECT_TRUE(openWhileClosing);
  EXPECT_TRUE(shownWhileClosing);
  EXPECT_TRUE(Form->CancelRequested());
  EXPECT_TRUE(Closed());
  EXPECT_FALSE(fs::exists(Work / "out/big.bin"));
}

// Runs the wizard's own pauses on the test clock: every time the loop falls idle, 10 ms pass and
// a message wakes it. `step` sees the time since the start and the page shown.
class TPausedClock {
 public:
  explicit TPausedClock(TNUWIZ* form, std::function<void(uint32_t, int32_t)> step) : FForm(form) {
    Application->ProcessMessages();  // the activation of the form's showing is behind us
    SetTestClock(true);
    FStart = GetTickCount();
    Application->OnIdle = [this, step](TObject*) {
      step(Elapsed(), FForm->ActivePage());
      AdvanceTestClock(10);
      PostMessage(FForm->Handle(), WM_NULL, 0, 0);
    };
  }
  ~TPausedClock() {
    Application->OnIdle = nullptr;
    SetTestClock(false);
  }
  TPausedClock(const TPausedClock&) = delete;
  TPausedClock& operator=(const TPausedClock&) = delete;
  uint32_t Elapsed() const { return GetTickCount() - FStart; }

 private:
  TNUWIZ* FForm;
  uint32_t FStart = 0;
};

// With AutoStart and AutoRun the wizard goes by itself, each step 350 ms after the one before:
// page 1 at once, the version text at 350, what's new at 700, the components at 1050, the
// download and the last page at 1400, and the close at 1750.
TEST_F(WizardTest, AutoStartAndAutoRunGoOnAfterPausesOf350Ms) {
  Control("[update]\nunconditional=1\n[whatsnew]\nfile=" + Url("/news.txt") + "\n[files]\ncount=1\n" +
          Entry(1, "one.txt"));
  std::vector<std::pair<uint32_t, int32_t>> pages;
  std::vector<std::pair<uint32_t, std::string>> versionTexts;
  TPausedClock clock(Form, [&](uint32_t elapsed, int32_t page) {
    if (pages.empty() || pages.back().second != page) pages.emplace_back(elapsed, page);
    const std::string text = Form->VersionInfoLabel->Caption();
    if (!text.empty() && (versionTexts.empty() || versionTexts.back().second != text))
      versionTexts.emplace_back(elapsed, text);
  });
  bool cancelEnabled = true;
  Update.OnFileDownloaded = [&](TObject*, const std::string&) { cancelEnabled = Form->CancelButton->Enabled(); };
  Form->AutoStart = Form->AutoRun = true;
  Form->FormActivate(Form);
  EXPECT_EQ(
      pages,
      (std::vector<std::pair<uint32_t, int32_t>>{
          {0, TNUWIZ::pgVersion}, {700, TNUWIZ::pgWhatsNew}, {1050, TNUWIZ::pgComponents}, {1400, TNUWIZ::pgDone}}));
  EXPECT_EQ(versionTexts, (std::vector<std::pair<uint32_t, std::string>>{{350, "New version available."}}));
  EXPECT_FALSE(cancelEnabled);  // a run that goes by itself is not cancelled by a stray key
  EXPECT_EQ(ReadTextFile(Work / "out/one.txt"), "first file\n");
  EXPECT_EQ(clock.Elapsed(), 1750u);
  EXPECT_TRUE(Closed());
}

// Closing the window during a pause stops the run where it stands: the pause ends, the step
// after it never starts, and the form closes once the paused step has returned.
TEST_F(WizardTest, ClosingDuringAPauseStopsTheRun) {
  Control("[update]\nunconditional=1\n[whatsnew]\nfile=" + Url("/news.txt") + "\n");
  struct Case {
    const char* name;
    bool autoStart;  // the pause before Start; else the one after it, with AutoRun
    bool connected;
  } cases[] = {{"AutoStart", true, false}, {"AutoRun", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form->Show();
    Form->PageControl1->SetActivePageIndex(TNUWIZ::pgWelcome);
    Form->SetNetUpdate(&Update);
    Form->VersionInfoLabel->SetCaption("");
    Update.Reports.clear();
    bool shownAfterClose = false;
    uint32_t closedAt = 0;
    TPausedClock clock(Form, [&](uint32_t elapsed, int32_t) {
      if (elapsed != 100) return;
      SendMessage(Form->Handle(), WM_CLOSE, 0, 0);
      shownAfterClose = Form->Visible();
      closedAt = elapsed;
    });
    Form->AutoStart = c.autoStart;
    Form->AutoRun = !c.autoStart;
    if (c.autoStart)
      Form->FormActivate(Form);
    else
      Form->StartButtonClick(Form->StartButton);
    EXPECT_EQ(closedAt, 100u);
    EXPECT_TRUE(shownAfterClose);
    EXPECT_EQ(clock.Elapsed(), 110u);  // the pause ended with the close, not at 350 ms
    EXPECT_TRUE(Form->CancelRequested());
    EXPECT_TRUE(Closed());
    EXPECT_EQ(Form->ActivePage(), TNUWIZ::pgVersion);
    EXPECT_EQ(Update.Reported(937), false);  // what's new was never fetched
    EXPECT_EQ(!Form->VersionInfoLabel->Caption().empty(), c.connected);
    Update.StopConnection();
  }
}

TEST_F(WizardTest, FitButtonKeepsTheRightEdge) {
  TButton* button = Form->ControlButton;
  // A caption wider than 91 - 16 pixels widens the button to the left; a short one leaves it.
  struct Case {
    std::string caption;
    bool wider;
  } cases[] = {{"Exit", false}, {"A much longer caption than fits", true}};
  for (const Case& c : cases) {
    button->SetBounds(224, 224, 91, 25);
    button->SetCaption(c.caption);
    TNUWIZ::FitButton(button);
    EXPECT_EQ(button->Left() + button->Width(), 315) << c.caption;
    EXPECT_EQ(button->Width() > 91, c.wider) << c.caption;
  }
}

// The login form answers as the user types: OK with the two texts, or Cancel.
class TFormLoginHost : public TScriptedHost {
 public:
  bool LoginDialog(const std::string& caption, std::string& user, std::string& password) override {
    LoginCaptions.push_back(caption);
    return ShowLoginForm(caption, user, password);
  }
};

TEST_F(WizardTest, TheLoginFormAsksWhenTheServerWantsAUser) {
  TFormLoginHost host;
  NuSetHost(&host);
  WriteTextFile(Served / "secret.txt", "for users only");
  ASSERT_EQ(Update.StartConnection(), 0);
  Update.Authenticate = waAuto;
  struct Case {
    std::string user, password;  // empty: Cancel
    bool ok;
  } cases[] = {{"user", "secret", true}, {"", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    Update.UserID.clear();
    Update.Password.clear();
    Update.Reports.clear();
    fs::remove(Work / "secret.txt");
    std::vector<std::string> seen;
    Application->OnIdle = [&](TObject*) {
      auto* login = dynamic_cast<TLoginForm*>(Screen->ActiveForm());
      if (!login || !login->Visible()) return;
      seen.push_back(login->Caption() + "|" + std::to_string(login->Width()) + "x" + std::to_string(login->Height()) +
                     "|" + login->Font()->Name() + "|" + std::string(1, login->PasswordEdit->PasswordChar()) + "|" +
                     login->UserEdit->Text());
      if (c.user.empty()) {
        login->CancelButton->Click();
      } else {
        login->UserEdit->SetText(c.user);
        login->PasswordEdit->SetText(c.password);
        login->OKButton->Click();
      }
    };
    EXPECT_EQ(Update.DownloadFile(Update.Connection, Url("/auth/secret.txt"), NuAddBackslash(Work.Path()), false),
              c.ok);
    Application->OnIdle = nullptr;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "Connect to 127.0.0.1:" + std::to_string(Server->Port()) + "|328x223|MS Sans Serif|*|");
    EXPECT_EQ(fs::exists(Work / "secret.txt"), c.ok);
    if (!c.ok) {
      EXPECT_TRUE(Update.Reported(956));
    }
  }
  NuSetHost(&Host);
}

TEST_F(WizardTest, ExecuteNeedsAnEngine) {
  TNetUpdateWizard wizard(nullptr);
  try {
    wizard.Execute();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "No NetUpdate component assigned");
  }
}

}  // namespace
