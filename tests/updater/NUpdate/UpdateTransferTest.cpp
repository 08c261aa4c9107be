/*
 * Runs the updater's transfers against servers on loopback, and against local folders, and checks
 * both what arrives and what is left untouched. The main fixture fills a served folder, starts the
 * server and gives each test a work folder with an old file in it. A run follows a fixed order:
 * StartConnection, GetControlFile, ReadFileList, then DownloadFiles or single DownloadFile calls,
 * and StopConnection before the next run. Failures are recognised by the number, status and error
 * of the recorded reports, and by the old contents still being there. When a fixture test ends,
 * the updater's temporary folder must be empty.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "tests/updater/UpdaterFixture.h"

namespace {

namespace fs = std::filesystem;

// The names in a folder (empty when it does not exist).
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted to be comparable with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// An SZDD file of literal bytes only: after the header, each flag byte 0xFF announces eight
// bytes copied as they stand.
std::string Szdd(const std::string& data, char missing) {
  std::string out = "SZDD\x88\xF0\x27\x33";
  out += 'A';
  out += missing;
  // The size is stored with its lowest byte first: 29 becomes 1D 00 00 00. With the signature of 8
  // bytes, the mode 'A' and the missing letter, the header is 14 bytes long.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((data.size() >> (8 * i)) & 0xFF);
  // substr stops at the end of the data, so the last group may be shorter although its flag byte
  // still announces eight. 29 bytes give groups of 8, 8, 8 and 5, and thus a file of 14 + 4 + 29 =
  // 47 bytes.
  for (size_t i = 0; i < data.size(); i += 8) out += '\xFF' + data.substr(i, 8);
  return out;
}

// The byte sum of a text as the control file's newchecksum states it: 0xFFFFFFFF plus every byte.
int32_t ByteSum(const std::string& text) {
  uint32_t sum = 0xFFFFFFFFu;
  // The cast matters where char is signed: a byte of 0x80 or more would otherwise be subtracted.
  // The sum wraps at 32 bits, so the first byte added to 0xFFFFFFFF brings it round to that byte
  // minus one, and an empty text stays at -1.
  for (char c : text) sum += static_cast<uint8_t>(c);
  return static_cast<int32_t>(sum);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The permission bits of a file.
unsigned Mode(const std::string& path) {
  struct stat info {};
  // The structure starts zeroed and the result of stat is not looked at, so a file that does not
  // exist yields mode 0 and fails the comparison. The mask removes the file type and keeps the
  // permission bits.
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

unsigned CurrentUmask() {
  // The mask can only be read by setting another one, so it is replaced by 0 and put back at once.
  // It holds for the whole process.
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// An update server on loopback with a control file, update files and a component that is
// configured as the program configures it. The test's work folder is the current one, which the
// engine takes for the program's folder.
class UpdateServerTest : public ServedUpdateTest {
 protected:
  void SetUp() override {
    WriteTextFile(Served / "small.txt", "new small file\n");
    WriteTextFile(Served / "big.bin", Pattern(200000));
    WriteTextFile(Served / "main.exe", "new main program");
    WriteTextFile(Served / "help.dl", "not a component");
    // The name ends in an underscore where its last letter was taken off; the 't' in the header is
    // that letter, so the file must expand to data.txt.
    WriteTextFile(Served / "data.tx_", Szdd("expanded text, twenty-nine b.", 't'));
    fs::create_directories(Work / "pack");
    WriteTextFile(Work / "pack/inside.txt", "from the cabinet");
    // The cabinet is made by the gcab program, which must be installed. It runs inside the pack
    // folder so that the member is stored as plain "inside.txt", without a folder in its name.
    ASSERT_EQ(
        std::system(("cd '" + Work.Path() + "/pack' && gcab -c '" + (Served / "update.cab") + "' inside.txt").c_str()),
        0);
    WriteTextFile(Work / "old.txt", "old contents");
    StartServing();
    // Silent mode asks no questions, so the downloads run unattended. The test of the prompts sets
    // its own mode.
    Update.UpdateUpdate = nuuSilent;
  }
  void TearDown() override {
    StopServing();
    // This holds for each test of the fixture, failed downloads included. A test that leaves a
    // file there on purpose, such as a program component waiting for a restart, has to remove it
    // itself.
    EXPECT_EQ(Names(NuGetTempDir()), std::vector<std::string>{}) << "temporary files left behind";
  }
  // The path has to begin with a slash. Its first folder may choose how the server behaves, as in
  // "/auth/", "/cut/" or "/busy/", with the name of the file after it.
  std::string Url(const std::string& path) { return Server->Base() + path; }
  void Control(const std::string& text) { WriteTextFile(Served / "tarvolin.inf", text); }
  bool Download(const std::string& path, const std::string& folder) {
    return Update.DownloadFile(Update.Connection, Url(path), NuAddBackslash(folder), false);
  }
  // Starts a run as the wizard does and reads the file list of the control file.
  int32_t ReadList() {
    EXPECT_EQ(Update.StartConnection(), 0);
    EXPECT_EQ(Update.GetControlFile(), 0);
    return Update.ReadFileList();
  }
};

TEST_F(UpdateServerTest, NewVersionAvailableFromTheControlFile) {
  WriteTextFile(Work / "abc.dat", "abc");
  struct Case {
    std::string control;
    bool available;
  } cases[] = {
      {"[update]\nnewchecksum=294\nlocalversion=" + (Work / "abc.dat") + "\n", true},
      {"[update]\nnewchecksum=293\nlocalversion=" + (Work / "abc.dat") + "\n", false},
      {"[update]\nunconditional=1\n", true},
  };
  for (const Case& c : cases) {
    Control(c.control);
    EXPECT_EQ(Update.NewVersionAvailable(), c.available) << c.control;
    EXPECT_FALSE(Update.ConnectionOpen);
    EXPECT_FALSE(fs::exists(Update.ControlFilePath));  // the local copy goes with the connection
  }
}

TEST_F(UpdateServerTest, NoVersionWhenTheServerCannotBeReachedOrRefuses) {
  // The file asks for an unconditional update, so the signature is the only thing that can stop
  // it: "Other" is not the component's default "NetUpdate".
  Control("[update]\nunconditional=1\nsignature=Other\n");
  Update.SignatureCheck = true;
  EXPECT_FALSE(Update.NewVersionAvailable());
  EXPECT_TRUE(Update.Reported(927));
  Update.SignatureCheck = false;
  Update.URL = Url("/none.inf");
  EXPECT_FALSE(Update.NewVersionAvailable());
  EXPECT_TRUE(Update.Reported(925));
  Update.URL = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/tarvolin.inf";
  // Report 925 was already made by the previous step. Without clearing, the check for it below
  // would pass on the old entry.
  Update.Reports.clear();
  EXPECT_FALSE(Update.NewVersionAvailable());
  ASSERT_TRUE(Update.Find(976));
  // 12029 is WinINet's code for a connection that could not be made. A closed port refuses at
  // once, unlike the peer further down that never answers and leads to 12002.
  EXPECT_EQ(Update.Find(976)->Error, 12029);
  EXPECT_TRUE(Update.Reported(925));
  EXPECT_TRUE(Update.Reported(949));  // the session was closed again
}

// A server that never answers a connection: a listening socket on loopback whose queue of
// connections is full (clients that connected and were never accepted), so that the system drops
// every new connection request and the client waits for an answer that does not come.
class TUnansweredPeer {
 public:
  TUnansweredPeer() {
    // SOCK_CLOEXEC keeps the socket from being inherited by programs the test starts, which could
    // otherwise hold it open after the destructor.
    FListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address is zeroed, so the port is 0 and the system picks a free one, which getsockname
    // then reads back. If a call fails, the constructor returns with Full still false, and the
    // test stops at its assertion.
    if (bind(FListener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(FListener, 0) != 0 ||
        getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    Port = ntohs(address.sin_port);
    // Clients until one is not answered within half a second: from then on the queue is full.
    for (int i = 0; i < 16 && !Full; ++i) {
      const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      // Each client is kept open until the destructor runs, because the pending connections are
      // what fills the queue.
      FClients.push_back(client);
      if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) continue;
      pollfd wait{client, POLLOUT, 0};
      // A non-blocking connect reports EINPROGRESS, and poll then waits for the socket to become
      // writable. A return of 0 means that half a second passed without an answer, so the request
      // was dropped and the queue is full. On loopback an accepted request is answered far sooner.
      Full = errno == EINPROGRESS && poll(&wait, 1, 500) == 0;
    }
  }
  ~TUnansweredPeer() {
    for (int client : FClients) close(client);
    close(FListener);
  }
  int Port = 0;
  // Has to be checked before the peer is used: with room left in the queue a client would connect
  // and the test would measure something else.
  bool Full = false;

 private:
  int FListener = -1;
  std::vector<int> FClients;
};

// The connection to the update server has a time-out of its own: 30 s unless TimeOut sets
// another, where the network library would wait five minutes. Against a server that never
// answers, a check with a time-out of 1 s ends after it, reporting the time-out, and closes the
// session.
TEST_F(UpdateServerTest, AConnectionThatIsNeverAnsweredEndsAtTheConnectTimeOut) {
  struct Case {
    int32_t timeOut;
    DWORD inForce;
  } cases[] = {{0, 30000}, {1000, 1000}};
  for (const Case& c : cases) {
    TNetUpdate update(nullptr);
    update.URL = Url("/tarvolin.inf");
    update.TimeOut = c.timeOut;
    ASSERT_EQ(update.StartConnection(), 0);
    DWORD inForce = 0;
    // The value is read back from the session itself, in milliseconds, so the test sees what the
    // network library will apply and not merely what the component stores.
    EXPECT_TRUE(InternetQueryOption(update.Session, INTERNET_OPTION_CONNECT_TIMEOUT, inForce));
    EXPECT_EQ(inForce, c.inForce) << c.timeOut;
    update.StopConnection();
  }
  TUnansweredPeer peer;
  ASSERT_TRUE(peer.Full) << "the peer's queue did not fill";
  Update.URL = "http://127.0.0.1:" + std::to_string(peer.Port) + "/tarvolin.inf";
  Update.TimeOut = 1000;
  const auto start = std::chrono::steady_clock::now();
  ExpectFinishesWithin(20, "the check against a server that never answers",
                       [&] { EXPECT_FALSE(Update.NewVersionAvailable()); });
  // The lower bound shows that the check really waited and was not refused at once. The upper one
  // rules out the default of 30 s and repeated attempts, and the 20 s around the call only end a
  // hang.
  EXPECT_GE(SecondsSince(start), 0.9);
  EXPECT_LT(SecondsSince(start), 5);
  ASSERT_TRUE(Update.Find(976));
  EXPECT_EQ(Update.Find(976)->Error, 12002);
  EXPECT_EQ(Update.Find(976)->Message, "System error : The operation timed out");
  EXPECT_TRUE(Update.Reported(949));  // the session was closed again
}

TEST_F(UpdateServerTest, WhatsNewTextComesWithANewVersion) {
  WriteTextFile(Served / "news.txt", "Line 1\r\nLine 2\r\n");
  Control("[update]\nunconditional=1\n[whatsnew]\nfile=" + Url("/news.txt") + "\n");
  std::vector<std::string> seen;
  Update.OnDownloadedWhatsNew = [&](TObject*, TStrings* text, int32_t& res) {
    // The handler is entered with res already 1. The text arrives split into lines, and the final
    // line break does not add an empty third one.
    EXPECT_EQ(res, 1);
    for (int32_t i = 0; i < text->Count(); ++i) seen.push_back(text->Strings(i));
  };
  EXPECT_TRUE(Update.NewVersionAvailable());
  EXPECT_EQ(seen, (std::vector<std::string>{"Line 1", "Line 2"}));
}

TEST_F(UpdateServerTest, FailedDownloadsKeepTheOldFile) {
  ASSERT_EQ(Update.StartConnection(), 0);
  struct Case {
    std::string path;
    // An id of 0 marks the case in which only the outcome is checked and no particular report is
    // expected.
    int32_t id, status, error;
    std::string message;
  } cases[] = {
      {"/old.txt", 916, 6, 404, "Http status : 404"},  // not on the server
      {"/auth/old.txt", 916, 6, 401, "Http status : 401"},
      {"/cut/old.txt", 0, 0, 0, ""},  // the connection is cut halfway
  };
  WriteTextFile(Served / "old.txt", Pattern(100000));
  fs::remove(Served / "old.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The file is put on the server only for the last case, so the order of the cases matters: the
    // first needs it to be missing to get its 404.
    if (c.id == 0) WriteTextFile(Served / "old.txt", Pattern(100000));
    Update.Reports.clear();
    EXPECT_FALSE(Download(c.path, Work.Path()));
    EXPECT_EQ(ReadTextFile(Work / "old.txt"), "old contents");
    if (c.id) {
      ASSERT_TRUE(Update.Find(c.id));
      EXPECT_EQ(Update.Find(c.id)->Message, c.message);
      EXPECT_EQ(Update.Find(c.id)->Status, c.status);
      EXPECT_EQ(Update.Find(c.id)->Error, c.error);
    }
    // The whole folder is compared, which also catches a partial file left beside the target under
    // another name.
    EXPECT_EQ(Names(Work.Path()), (std::vector<std::string>{"old.txt", "pack"}));
  }
}

TEST_F(UpdateServerTest, CompleteDownloadsReplaceTheTarget) {
  ASSERT_EQ(Update.StartConnection(), 0);
  std::vector<std::string> downloaded;
  Update.OnFileDownloaded = [&](TObject*, const std::string& name) { downloaded.push_back(name); };
  fs::permissions(Work / "old.txt", fs::perms::owner_read);  // a read-only target is replaced too
  WriteTextFile(Served / "old.txt", "new contents");
  EXPECT_TRUE(Download("/old.txt", Work.Path()));
  // The redirect leads to another address, yet the file must be saved under the name that was
  // asked for, and the event must report the full path of the target.
  EXPECT_TRUE(Download("/redirect/big.bin", Work.Path()));
  EXPECT_EQ(ReadTextFile(Work / "old.txt"), "new contents");
  EXPECT_EQ(ReadTextFile(Work / "big.bin"), Pattern(200000));
  EXPECT_EQ(downloaded, (std::vector<std::string>{Work / "old.txt", Work / "big.bin"}));
  EXPECT_EQ(Update.Find(915)->Message, "Download : " + Url("/old.txt"));
}

TEST_F(UpdateServerTest, BasicAuthentication) {
  ASSERT_EQ(Update.StartConnection(), 0);
  WriteTextFile(Served / "secret.txt", "for users only");
  struct Case {
    int mode;
    std::string user, password;
    // The answers given to the login prompts, in order; an empty list cancels the first prompt. In
    // automatic mode a wrong answer leads to a second prompt. A user and password already set are
    // used without a prompt, even with waNever.
    std::vector<std::pair<std::string, std::string>> logins;
    bool ok;
    size_t prompts;
  } cases[] = {
      {waNever, "user", "secret", {}, true, 0},
      {waAuto, "", "", {{"user", "wrong"}, {"user", "secret"}}, true, 2},
      {waAuto, "", "", {}, false, 1},  // the login is cancelled
      {waAlways, "", "", {{"user", "secret"}}, true, 1},
      {waAlways, "user", "secret", {}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.user);
    Update.Authenticate = c.mode;
    Update.UserID = c.user;
    Update.Password = c.password;
    Host.Logins.assign(c.logins.begin(), c.logins.end());
    Host.LoginCaptions.clear();
    Update.Reports.clear();
    // Removes what the previous case fetched, so that the file's existence speaks for this case
    // alone.
    fs::remove(Work / "secret.txt");
    EXPECT_EQ(Download("/auth/secret.txt", Work.Path()), c.ok);
    EXPECT_EQ(fs::exists(Work / "secret.txt"), c.ok);
    EXPECT_EQ(Host.LoginCaptions.size(), c.prompts);
    if (c.prompts) {
      EXPECT_EQ(Host.LoginCaptions[0], "Connect to 127.0.0.1:" + std::to_string(Server->Port()));
    }
    if (!c.ok) {
      EXPECT_EQ(Update.Find(956)->Message, "Authentication cancelled");
    }
  }
}

TEST_F(UpdateServerTest, CancellingATransferKeepsTheOldFile) {
  ASSERT_EQ(Update.StartConnection(), 0);
  WriteTextFile(Served / "old.txt", Pattern(200000));
  Update.OnFileProgress = [&](TObject*, const std::string&, int32_t pos, int32_t size) {
    EXPECT_EQ(size, 200000);
    // Cancels from inside the progress event after at least 8192 of the 200000 bytes, so part of
    // the file has already arrived when the transfer stops. The old file must survive this.
    if (pos >= 8192) Update.Cancel();
  };
  EXPECT_FALSE(Download("/old.txt", Work.Path()));
  EXPECT_TRUE(Update.Cancelled);
  EXPECT_TRUE(Update.Reported(964));
  EXPECT_EQ(ReadTextFile(Work / "old.txt"), "old contents");
  EXPECT_GT(Host.Turns, 0);  // the message loop kept turning
}

TEST_F(UpdateServerTest, FileListDownloadAndInstallation) {
  Control(
      "[files]\ncount=6\n"
      "[file1]\nurl=" +
      Url("/small.txt") + "\ntargetdir=" + (Work / "out") +
      "\nfilesize=10\n"
      "[file2]\nurl=" +
      Url("/missing.txt") + "\ntargetdir=" + (Work / "out") +
      "\nfilesize=20\n"
      "[file3]\nurl=" +
      Url("/main.exe") + "\ntargetdir=" + (Work / "out") +
      "\n"
      "[file4]\nurl=" +
      Url("/help.dl") + "\ntargetdir=" + (Work / "out") +
      "\n"
      "[file5]\nurl=" +
      Url("/update.cab") + "\ntargetdir=" + (Work / "cab") +
      "\ncompressed=1\n"
      "[file6]\nurl=" +
      Url("/data.tx_") + "\ntargetdir=" + (Work / "lz") +
      "\ncompressed=1\n"
      "[application]\nappupdate=1\nappname=main.exe\nappcomps=Main.exe,Help.dll\n");
  Update.ExtractCAB = true;
  ASSERT_EQ(ReadList(), 6);
  EXPECT_TRUE(Update.AppUpdate);
  // Only the first two entries state a size, 10 and 20, hence 30. These are the control file's
  // figures, not the real lengths: small.txt has 15 bytes.
  EXPECT_EQ(Update.Files.TotalSize(), 30);
  std::vector<int32_t> completed;
  Update.OnBeforeFileDownload = [&](TObject*, int32_t, const std::string&, std::string&) {
    completed.push_back(Update.Files.CompletedSize());
  };
  EXPECT_EQ(Update.DownloadFiles(), -1);  // file 2 is missing
  // Each value is the progress before one of the six files. File 2 fails but still moves it from
  // 10 to 30, so the total can be reached despite failures; the others state no size and add
  // nothing.
  EXPECT_EQ(completed, (std::vector<int32_t>{0, 10, 30, 30, 30, 30}));
  EXPECT_TRUE(Update.Reported(946));
  // The control file had asked for an update of the application. One failed file withdraws that,
  // although the remaining files are still fetched and installed.
  EXPECT_FALSE(Update.AppUpdate);
  EXPECT_EQ(ReadTextFile(Work / "out/small.txt"), "new small file\n");
  // main.exe belongs to the running program and waits in the download folder for the restart;
  // help.dl is not help.dll and is installed.
  EXPECT_TRUE(Update.AppComponentLoaded);
  EXPECT_EQ(Update.Find(962)->Message, "Found application component : main.exe");
  EXPECT_EQ(Names(Work / "out"), (std::vector<std::string>{"help.dl", "small.txt"}));
  EXPECT_EQ(ReadTextFile(NuGetTempDir() + "main.exe"), "new main program");
  // The waiting component is left in the temporary folder by design, but TearDown demands an empty
  // one.
  fs::remove(NuGetTempDir() + "main.exe");
  EXPECT_EQ(ReadTextFile(Work / "cab/inside.txt"), "from the cabinet");
  // Only the member is there: the cabinet itself must not stay in the target folder.
  EXPECT_EQ(Names(Work / "cab"), std::vector<std::string>{"inside.txt"});
  EXPECT_EQ(ReadTextFile(Work / "lz/data.txt"), "expanded text, twenty-nine b.");
  EXPECT_EQ(Names(Work / "lz"), std::vector<std::string>{"data.txt"});
}

TEST_F(UpdateServerTest, WithoutTheTemporaryFolderFilesGoStraightToTheirTarget) {
  Control("[files]\ncount=1\n[file1]\nurl=" + Url("/small.txt") + "\ntargetdir=" + (Work / "direct") + "\n");
  Update.UseWinTempDir = false;
  Update.TempDirectory = Work.Path();
  ASSERT_EQ(ReadList(), 1);
  std::vector<std::string> downloaded;
  Update.OnFileDownloaded = [&](TObject*, const std::string& name) { downloaded.push_back(name); };
  EXPECT_EQ(Update.DownloadFiles(), 0);
  // The event names the final path, not that of an intermediate file in TempDirectory.
  EXPECT_EQ(downloaded, std::vector<std::string>{Work / "direct/small.txt"});
  EXPECT_EQ(Names(Work / "direct"), std::vector<std::string>{"small.txt"});
  EXPECT_EQ(Names(Work.Path()), (std::vector<std::string>{"direct", "old.txt", "pack"}));  // no temporary file left
}

TEST_F(UpdateServerTest, ADownloadThatIsNotTheDescribedFileIsNotInstalled) {
  // The byte sum of "new small file\n" is 0xFFFFFFFF plus 1357, so 1356; its size is 15.
  WriteTextFile(Work / "small.txt", "installed");
  struct Case {
    std::string check, contents;
    int32_t result;
  } cases[] = {
      {"newchecksum=1", "installed", -1},
      {"newsize=16", "installed", -1},
      {"newchecksum=1356\nnewsize=15", "new small file\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    // The localversion names the installed file, while the stated checksum and size describe the
    // new one. They are compared with what was downloaded, and on a mismatch the installed file
    // stays and the run returns -1.
    Control("[files]\ncount=1\n[file1]\nurl=" + Url("/small.txt") + "\ntargetdir=" + Work.Path() +
            "\nlocalversion=" + (Work / "small.txt") + "\n" + c.check + "\n");
    ASSERT_EQ(ReadList(), 1);
    EXPECT_EQ(Update.DownloadFiles(), c.result);
    EXPECT_EQ(ReadTextFile(Work / "small.txt"), c.contents);
    Update.StopConnection();
  }
}

TEST_F(UpdateServerTest, PromptsDecideWhatIsDownloaded) {
  std::string files = "[files]\ncount=3\n";
  for (int n = 1; n <= 3; ++n)
    files += "[file" + std::to_string(n) + "]\nurl=" + Url("/small.txt") + "\ntargetdir=" + (Work / std::to_string(n)) +
             "\n";
  Control(files);
  struct Case {
    int mode;
    // The number of answers is also the number of questions expected: one for the whole list, or
    // one for each file. A declined file is not a failure, so DownloadFiles returns 0 in each
    // case.
    std::deque<bool> answers;
    std::vector<bool> installed;
    std::string question;
  } cases[] = {
      {nuuPromptOnce, {false}, {false, false, false}, "Download update files ?"},
      {nuuPromptOnce, {true}, {true, true, true}, "Download update files ?"},
      {nuuPromptAll, {true, false, true}, {true, false, true}, "Download update file : small.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The folders of the previous case are removed first, or a declined file would seem to have
    // been installed.
    for (int n = 1; n <= 3; ++n) fs::remove_all(Work / std::to_string(n));
    ASSERT_EQ(ReadList(), 3);
    Update.UpdateUpdate = c.mode;
    Host.Answers = c.answers;
    Host.Questions.clear();
    EXPECT_EQ(Update.DownloadFiles(), 0);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(fs::exists(Work / (std::to_string(n) + "/small.txt")), c.installed[n - 1]);
    EXPECT_EQ(Host.Questions.size(), c.answers.size());
    EXPECT_EQ(Host.Questions[0], c.question);
    Update.StopConnection();
  }
}

TEST_F(UpdateServerTest, FilteringDropsCurrentEntries) {
  WriteTextFile(Work / "abc.dat", "abc");
  SetFileTime(Work / "abc.dat", LocalTime(2021, 6, 15, 12));
  std::string lv = "localversion=" + (Work / "abc.dat") + "\n";
  Control(
      "[files]\ncount=5\n"
      "[file1]\ndescr=one\nnewchecksum=293\n" +
      lv +                                                              // current by checksum
      "[file2]\ndescr=two\nnewchecksum=1\n" + lv +                      // outdated
      "[file3]\ndescr=three\ndate=01/06/2021\nnewversion=9.9\n" + lv +  // older date: no version test
      "[file4]\ndescr=four\ndate=01/07/2021\n" + lv +                   // newer date
      "[file5]\ndescr=five\nnewsize=4\n" + lv);                         // outdated by size
  ASSERT_EQ(ReadList(), 5);
  Update.OnGetFileList = [](TObject*, TStringList* list) {
    // Entries 1 and 3 have gone by now: the first has the right checksum, and the older date of
    // the third settles it before its version 9.9 is looked at. That leaves two, four and five,
    // and blanking index 1 drops "four".
    ASSERT_EQ(list->Count(), 3);
    list->SetStrings(1, "");  // the user drops the second remaining entry
  };
  EXPECT_EQ(Update.FilterFileList(), 0);
  ASSERT_EQ(Update.Files.Count(), 2);
  EXPECT_EQ(Update.Files.GetItem(0)->Description, "two");
  EXPECT_EQ(Update.Files.GetItem(1)->Description, "five");
  const TStatusReport* first = Update.Find(971);
  EXPECT_EQ(first->Message, "Processing file : [" + (Work / "abc.dat") + ",nv=,nd=,ns=0,nc=293]");
  // Makes both remaining entries current, with byte sum 293 and size 3, so that the next run has
  // nothing left and returns -1. The handler is taken off because it insists on three entries.
  Update.Files.GetItem(0)->NewCheckSum = 293;
  Update.Files.GetItem(1)->NewSize = 3;
  Update.OnGetFileList = nullptr;
  EXPECT_EQ(Update.FilterFileList(), -1);
}

TEST_F(UpdateServerTest, ABodyWhoseEndIsNotAnnouncedNeedsTheControlFilesSizeOrChecksum) {
  ASSERT_EQ(Update.StartConnection(), 0);
  const std::string body = Pattern(10000);
  WriteTextFile(Served / "old.txt", body);
  struct Case {
    std::string path;
    int32_t size, checksum;  // what the control file states of the file (0 and -1: nothing)
    bool ok;
    int32_t id;  // the report that says why it was refused
  } cases[] = {
      {"/nolengthcut/old.txt", 0, -1, false, 977},  // half of it, and nothing tells
      {"/nolength/old.txt", 0, -1, false, 977},     // whole, but nothing tells that either
      {"/nolengthcut/old.txt", 10000, -1, false, 978},
      {"/nolengthcut/old.txt", 0, ByteSum(body), false, 979},
      {"/nolength/old.txt", 10000, -1, true, 0},
      {"/nolength/old.txt", 0, ByteSum(body), true, 0},
      {"/chunked/old.txt", 0, -1, true, 0},  // the last chunk announces the end
      {"/chunkedcut/old.txt", 0, -1, false, 976},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.size) + " " + std::to_string(c.checksum));
    WriteTextFile(Work / "old.txt", "old contents");
    Update.Reports.clear();
    // Without a length or a last chunk, a cut connection looks just like a finished body. A size
    // or checksum from the control file decides then, and with neither even the complete file is
    // refused. Chunked bodies show their own end, so they need no such figure.
    EXPECT_EQ(Update.DownloadFile(Update.Connection, Url(c.path), Work.Path() + "/", false, c.size, c.checksum), c.ok);
    EXPECT_EQ(ReadTextFile(Work / "old.txt"), c.ok ? body : "old contents");
    if (c.id) {
      EXPECT_TRUE(Update.Reported(c.id));
    }
    EXPECT_EQ(Names(Work.Path()), (std::vector<std::string>{"old.txt", "pack"}));
  }
  const TStatusReport* unannounced = nullptr;
  Update.Reports.clear();
  Update.DownloadFile(Update.Connection, Url("/nolength/old.txt"), Work.Path() + "/", false);
  unannounced = Update.Find(977);
  ASSERT_TRUE(unannounced);
  EXPECT_EQ(unannounced->Message,
            "Download refused, its length was neither announced nor stated : " + Url("/nolength/old.txt"));
}

// A busy server (503, with or without a time to come back) ends the check, or the download, with
// its status at the first answer: one request each, never a retry, whatever Retry-After says.
TEST_F(UpdateServerTest, ABusyServerEndsTheCheckWithoutARetry) {
  struct Case {
    std::string path;
    bool controlFile;  // the control file, else an update file
  } cases[] = {
      {"/busy/tarvolin.inf", true}, {"/busyafter/120/tarvolin.inf", true}, {"/busyafter/0/tarvolin.inf", true},
      {"/busy/small.txt", false},   {"/busyafter/1/small.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The server's log is emptied for each case, so the comparison at the end counts the requests
    // of this case alone.
    fs::remove(Served / "busy.log");
    Update.Reports.clear();
    const auto start = std::chrono::steady_clock::now();
    if (c.controlFile) {
      Update.URL = Url(c.path);
      EXPECT_FALSE(Update.NewVersionAvailable());
      EXPECT_TRUE(Update.Reported(925));
      EXPECT_FALSE(Update.ConnectionOpen);
    } else {
      ASSERT_EQ(Update.StartConnection(), 0);
      EXPECT_FALSE(Download(c.path, Work.Path()));
      EXPECT_FALSE(fs::exists(Work / "small.txt"));
      Update.StopConnection();
    }
    // Shows that the 120 s of one Retry-After header were not waited for. A retry after 0 or 1 s
    // would still fit in this time, and it is the log that rules it out: it must hold exactly one
    // line.
    EXPECT_LT(SecondsSince(start), 3);
    ASSERT_TRUE(Update.Find(916));
    EXPECT_EQ(Update.Find(916)->Message, "Http status : 503");
    EXPECT_EQ(Update.Find(916)->Status, 6);
    EXPECT_EQ(Update.Find(916)->Error, 503);
    EXPECT_EQ(ReadTextFile(Served / "busy.log"), c.path + "\n");
  }
}

TEST_F(UpdateServerTest, DownloadsAreBoundedInSizeAndTime) {
  ASSERT_EQ(Update.StartConnection(), 0);
  WriteTextFile(Served / "old.txt", Pattern(1000));
  Update.DownloadSizeLimit = 100000;
  Update.DownloadTimeLimit = 1000;
  auto start = std::chrono::steady_clock::now();
  // A net of the test's own for a download that nothing else bounds.
  Update.OnFileProgress = [&](TObject*, const std::string&, int32_t pos, int32_t) {
    if (pos > 8000000 || SecondsSince(start) > 5) Update.Cancel();
  };
  struct Case {
    std::string path;
    // A stated size lowers the general limit: old.txt has 1000 bytes, well under 100000, but is
    // refused because 500 were stated. With 0 the limit of 100000 applies, both to a body without
    // an end and to one whose length is announced.
    int32_t expectedSize;
    int32_t id;
    std::string message;
  } cases[] = {
      {"/endless", 0, 980, "Download too large : " + Url("/endless") + " (more than 100000 bytes)"},
      {"/big.bin", 0, 980, "Download too large : " + Url("/big.bin") + " (more than 100000 bytes)"},  // announced
      {"/old.txt", 500, 980, "Download too large : " + Url("/old.txt") + " (more than 500 bytes)"},
      {"/trickle/old.txt", 0, 981, "Download took too long : " + Url("/trickle/old.txt") + " (more than 1000 ms)"},
      {"/slow/old.txt", 0, 981, "Download took too long : " + Url("/slow/old.txt") + " (more than 1000 ms)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Update.Reports.clear();
    Update.Cancelled = false;
    // The progress handler holds start by reference, so this also restarts its allowance of 5 s.
    // Cancelled is reset for a similar reason: the handler may have set it in the previous case.
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Update.DownloadFile(Update.Connection, Url(c.path), Work.Path() + "/", false, c.expectedSize));
    EXPECT_LT(SecondsSince(start), 3);
    ASSERT_TRUE(Update.Find(c.id));
    EXPECT_EQ(Update.Find(c.id)->Message, c.message);
    EXPECT_EQ(ReadTextFile(Work / "old.txt"), "old contents");
    EXPECT_EQ(Names(Work.Path()), (std::vector<std::string>{"old.txt", "pack"}));
  }
  // Within both bounds a download still arrives.
  Update.DownloadSizeLimit = 1000;
  EXPECT_TRUE(Update.DownloadFile(Update.Connection, Url("/old.txt"), Work.Path() + "/", false, 1000));
  EXPECT_EQ(ReadTextFile(Work / "old.txt"), Pattern(1000));
}

TEST_F(UpdateServerTest, EachFailureReportsItsOwnReason) {
  ASSERT_EQ(Update.StartConnection(), 0);
  // A server that sends nothing for a second has timed out.
  InternetSetOption(Update.Session, INTERNET_OPTION_RECEIVE_TIMEOUT, 1000);
  WriteTextFile(Served / "old.txt", "new contents");  // 12 bytes summing to 1240: byte sum 1239
  std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/old.txt";
  struct Case {
    std::string address;
    int32_t size, checksum;
    // 12029 and 12002 are WinINet's codes for no connection and for a time-out, and 404 is the
    // HTTP status. A mismatch of size gives 10 and one of the checksum 11, so the two can be told
    // apart by the error as well as by the report.
    int32_t id, error;
    std::string message;
  } cases[] = {
      {closed, 0, -1, 976, 12029, "System error : A connection with the server could not be established"},
      {Url("/silent"), 0, -1, 976, 12002, "System error : The operation timed out"},        // no headers
      {Url("/slow/old.txt"), 0, -1, 976, 12002, "System error : The operation timed out"},  // no body
      {Url("/missing.txt"), 0, -1, 916, 404, "Http status : 404"},
      {Url("/old.txt"), 13, -1, 978, 10, "Size mismatch : " + Url("/old.txt") + " (12 bytes, 13 expected)"},
      {Url("/old.txt"), 0, 5, 979, 11, "Checksum mismatch : " + Url("/old.txt") + " (1239, 5 expected)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    Update.Reports.clear();
    EXPECT_FALSE(Update.DownloadFile(Update.Connection, c.address, Work.Path() + "/", false, c.size, c.checksum));
    ASSERT_TRUE(Update.Find(c.id));
    EXPECT_EQ(Update.Find(c.id)->Error, c.error);
    EXPECT_EQ(Update.Find(c.id)->Message, c.message);
    EXPECT_FALSE(Update.Reported(917)) << "a file that may well be there reported as not found";
    EXPECT_EQ(ReadTextFile(Work / "old.txt"), "old contents");
  }
}

TEST_F(UpdateServerTest, TargetFoldersStayInsideTheProgramAndUserFolders) {
  fs::create_directories(Work / "app");
  fs::create_directories(Work / "documents");
  // Makes the app folder the current one, which the engine takes for the program's folder. Work
  // itself is thereby outside the allowed folders, so that climbing out of app by a single step
  // already counts as leaving.
  TCurrentFolder program(Work / "app");
  setenv("XDG_DOCUMENTS_DIR", (Work / "documents").c_str(), 1);  // so that nothing escapes the test's folders
  struct Case {
    std::string targetdir;
    bool refused;
    // For a refused folder this is where a plain joining of the paths would have put the file.
    // "{APP}\..\climb" leads from Work/app to Work/climb, whereas "sub\..\back" ends in
    // Work/app/back and is allowed.
    std::string installed;  // where the file lands when it is not refused, or would land
  } cases[] = {
      {Work / "outside", true, Work / "outside/small.txt"},  // absolute, outside every allowed folder
      {"{APP}\\..\\climb", true, Work / "climb/small.txt"},
      {"..\\up", true, Work / "up/small.txt"},
      {"sub\\..\\..\\around", true, Work / "around/small.txt"},
      {"{DOC}\\..\\beside", true, Work / "beside/small.txt"},
      {"{APP}\\inside", false, Work / "app/inside/small.txt"},
      {"relative\\deeper", false, Work / "app/relative/deeper/small.txt"},
      {"sub\\..\\back", false, Work / "app/back/small.txt"},  // climbs, but stays inside
      {"{DOC}\\docs", false, Work / "documents/docs/small.txt"},
      {Work / "app/absolute", false, Work / "app/absolute/small.txt"},
  };
  std::string control = "[files]\ncount=" + std::to_string(std::size(cases)) + "\n";
  int n = 0;
  for (const Case& c : cases)
    control += "[file" + std::to_string(++n) + "]\nurl=" + Url("/small.txt") + "\ntargetdir=" + c.targetdir + "\n";
  Control(control);
  ASSERT_EQ(ReadList(), static_cast<int32_t>(std::size(cases)));
  // Five of the ten entries are refused, which makes the result -1, but the other five must still
  // be installed.
  EXPECT_EQ(Update.DownloadFiles(), -1);
  EXPECT_FALSE(Update.AppUpdate);
  n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targetdir);
    EXPECT_EQ(fs::exists(c.installed), !c.refused);
    if (c.refused) {
      EXPECT_FALSE(fs::exists(fs::path(c.installed).parent_path())) << "a refused folder was made";
      std::string expanded = Update.Files.GetItem(n)->TargetDir;
      // There are five reports with this number, and Find would give only one, so the reports are
      // searched for the exact text. It quotes the folder as it stands in the list after reading,
      // not as the control file wrote it.
      bool named = std::any_of(Update.Reports.begin(), Update.Reports.end(), [&](const TStatusReport& r) {
        return r.Id == 982 && r.Message == "Target folder refused : " + expanded;
      });
      EXPECT_TRUE(named) << expanded;
    }
    ++n;
  }
  // The variable holds for the whole process, so it is set back to the fixture's own documents
  // folder.
  setenv("XDG_DOCUMENTS_DIR", Documents.Folder.Path().c_str(), 1);
}

TEST_F(UpdateServerTest, ReplacedFilesKeepTheirModeAndNewFilesGetTheOrdinaryOne) {
  const unsigned mask = CurrentUmask();
  WriteTextFile(Served / "tool.sh", "#!/bin/sh\nexit 7\n");
  WriteTextFile(Served / "data.txt", "new data");
  WriteTextFile(Served / "fresh.sh", "#!/bin/sh\nexit 0\n");
  WriteTextFile(Served / "fresh.txt", "fresh data");
  WriteTextFile(Work / "tool.sh", "#!/bin/sh\nexit 3\n");
  // Sets the mode exactly, whatever the umask, so the two replaced files have known modes. New
  // files do follow the umask: with 022 a script gets 0755 and plain data 0644.
  fs::permissions(Work / "tool.sh", fs::perms(0755));
  WriteTextFile(Work / "data.txt", "old data");
  fs::permissions(Work / "data.txt", fs::perms(0640));
  struct Case {
    std::string name;
    unsigned mode;
  } cases[] = {
      {"tool.sh", 0755},            // replaced: keeps its mode, so it still runs
      {"data.txt", 0640},           // replaced: keeps its narrower mode
      {"fresh.sh", 0777 & ~mask},   // new, and a program by its first bytes
      {"fresh.txt", 0666 & ~mask},  // new data
  };
  std::string control = "[files]\ncount=4\n";
  int n = 0;
  for (const Case& c : cases)
    control += "[file" + std::to_string(++n) + "]\nurl=" + Url("/" + c.name) + "\ntargetdir=" + Work.Path() + "\n";
  Control(control);
  ASSERT_EQ(ReadList(), 4);
  EXPECT_EQ(Update.DownloadFiles(), 0);
  for (const Case& c : cases) EXPECT_EQ(Mode(Work / c.name), c.mode) << c.name;
  // The old script exits with 3 and the new one with 7, so the status tells which of them ran.
  int status = std::system((Work / "tool.sh").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);  // the new script ran ("Permission denied" gives 126)
}

TEST_F(UpdateServerTest, ACabinetWithADamagedMemberInstallsNothingAndLeavesNothingBehind) {
  fs::create_directories(Work / "pack2");
  WriteTextFile(Work / "pack2/first.txt", "new first");
  WriteTextFile(Work / "pack2/second.bin", Pattern(100000));
  ASSERT_EQ(
      std::system(
          ("cd '" + (Work / "pack2") + "' && gcab -c '" + (Served / "damaged.cab") + "' first.txt second.bin").c_str()),
      0);
  // Cuts off the end of the cabinet, which damages the later member and leaves first.txt readable.
  // Installing members one by one would replace first.txt before the damage is met; the test
  // demands all or nothing.
  fs::resize_file(Served / "damaged.cab", fs::file_size(Served / "damaged.cab") - 20000);
  fs::create_directories(Work / "cab");
  WriteTextFile(Work / "cab/first.txt", "old first");
  Control("[files]\ncount=1\n[file1]\nurl=" + Url("/damaged.cab") + "\ntargetdir=" + (Work / "cab") +
          "\ncompressed=1\n");
  Update.ExtractCAB = true;
  ASSERT_EQ(ReadList(), 1);
  EXPECT_EQ(Update.DownloadFiles(), -1);
  EXPECT_TRUE(Update.Reported(947));
  EXPECT_EQ(ReadTextFile(Work / "cab/first.txt"), "old first");
  EXPECT_EQ(Names(Work / "cab"), std::vector<std::string>{"first.txt"});
  // TearDown finds the temporary folder empty: the refused cabinet is gone.
}

TEST(UpdateFtpTest, ControlFileOverFtp) {
  TTempFolder served;
  fs::create_directory(served / "updates");
  WriteTextFile(served / "updates/tarvolin.inf", "[update]\nunconditional=1\n");
  TLoopbackServer server("ftp", served.Path());
  TRecordingUpdate update;
  update.UpdateType = ftpUpdate;
  // Over FTP the address is only a file name; the server, port, folder and login come from
  // properties of their own.
  update.URL = "tarvolin.inf";
  update.Host = "127.0.0.1";
  update.Port = server.Port();
  update.FTPPassive = true;
  update.FTPDirectory = "updates";
  update.UserID = "user";
  update.Password = "secret";
  EXPECT_TRUE(update.NewVersionAvailable());
  EXPECT_EQ(update.Find(974)->Message, "Change FTP directory to : updates");
  EXPECT_TRUE(update.Reported(954));
  // The working folder is changed once per connection.
  WriteTextFile(served / "updates/a.txt", "first");
  TTempFolder target;
  update.Reports.clear();
  ASSERT_EQ(update.StartConnection(), 0);
  // DownloadFile is called directly here, so the connection to the host has to be made first;
  // NewVersionAvailable does this by itself.
  ASSERT_EQ(update.ConnectHost(), 0);
  EXPECT_TRUE(update.DownloadFile(update.Connection, "a.txt", target.Path() + "/", false));
  EXPECT_TRUE(update.DownloadFile(update.Connection, "a.txt", target.Path() + "/", false));
  update.StopConnection();
  // Reports were cleared before connecting, so the count covers one connection with two downloads.
  // Changing to the relative folder "updates" a second time would look for updates/updates and
  // fail.
  EXPECT_EQ(std::count_if(update.Reports.begin(), update.Reports.end(), [](auto& r) { return r.Id == 974; }), 1);
  EXPECT_EQ(ReadTextFile(target / "a.txt"), "first");
  update.FTPDirectory = "elsewhere";
  EXPECT_FALSE(update.NewVersionAvailable());
  EXPECT_EQ(update.Find(975)->Error, 8);
}

TEST(UpdateLocalFileTest, CopiesFromAFolder) {
  TTempFolder folder;
  WriteTextFile(folder / "new.txt", "copied");
  WriteTextFile(folder / "empty.txt", "");
  WriteTextFile(folder / "target.txt", "old");
  TRecordingUpdate update;
  update.UpdateType = fileUpdate;
  struct Case {
    std::string source;
    bool ok;
    int32_t id;
    // What target.txt must hold afterwards. The case that succeeds stands last, because the ones
    // before it rely on the target still being "old".
    std::string target;
  } cases[] = {
      {folder / "target.txt", false, 912, "old"},  // the same file
      {folder / "missing.txt", false, 913, "old"},
      {folder / "empty.txt", false, 914, "old"},  // nothing would replace something
      {folder / "new.txt", true, 0, "copied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    update.Reports.clear();
    EXPECT_EQ(update.CopyLocalFile(c.source, folder / "target.txt"), c.ok);
    EXPECT_EQ(ReadTextFile(folder / "target.txt"), c.target);
    if (c.id) {
      const std::string& message = update.Find(c.id)->Message;
      // Compares the end of the message with the source path, so the wording before it is left
      // open.
      EXPECT_EQ(message.substr(message.size() - c.source.size()), c.source);
    }
  }
  WriteTextFile(folder / "tarvolin.inf", "[update]\nunconditional=1\n");
  update.URL = folder / "tarvolin.inf";
  EXPECT_TRUE(update.NewVersionAvailable());
}

TEST(UpdateLzTest, ExpandsUnderTheRecordedName) {
  TTempFolder folder;
  struct Case {
    std::string name;
    char missing;
    std::string expanded;
  } cases[] = {
      {"setup.ex_", 'E', "setup.exe"},  // the letter's case follows the name's
      {"SETUP.EX_", 'E', "SETUP.EXE"},
      {"notes.tx_", '/', "notes.tx_"},  // a separator would leave the folder: not expanded
      {"notes.tx_", '\0', "notes.tx_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + c.missing);
    // Starts with an empty folder, so that the list of names also shows that the compressed file
    // is gone once it has been expanded.
    fs::remove_all(folder.Path());
    fs::create_directory(folder.Path());
    // The 17 bytes make groups of 8, 8 and 1, so the expansion must stop in the middle of the last
    // group and not read on for eight bytes.
    WriteTextFile(folder / c.name, Szdd("0123456789abcdef+", c.missing));
    NuExpandFile(folder / c.name);
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{c.expanded});
    if (c.expanded != c.name) {
      EXPECT_EQ(ReadTextFile(folder / c.expanded), "0123456789abcdef+");
    }
  }
  // Without the SZDD signature the file is left alone under its own name, even though that name
  // ends in an underscore.
  WriteTextFile(folder / "plain.tx_", "not compressed");
  NuExpandFile(folder / "plain.tx_");
  EXPECT_EQ(ReadTextFile(folder / "plain.tx_"), "not compressed");
}

TEST(UpdateAddressTest, NamesHostsAndProxyCredentials) {
  TNetUpdate update(nullptr);
  // The name is what follows the last slash, backslash or question mark, so a query wins over the
  // script before it: "get.php?file=a.zip" gives "file=a.zip".
  std::pair<std::string, std::string> names[] = {
      {"a\\b/c?d", "d"},
      {"file.txt", "file.txt"},
      {"http://h/dir/setup.exe", "setup.exe"},
      {"get.php?file=a.zip", "file=a.zip"},
  };
  for (const auto& [address, name] : names) EXPECT_EQ(update.FileNameFromURL(address), name) << address;
  EXPECT_EQ(TNetUpdate::HostFromURL("scheme://name:8080/x"), "name:8080");
  EXPECT_EQ(TNetUpdate::HostFromURL("name\\share"), "name");
  // The credentials go only into plain http addresses, whose scheme is recognised in any case and
  // written back in lower case. An https address, or an empty user name, leaves the address as it
  // was.
  EXPECT_EQ(TNetUpdate::AddProxyCredentials("HTTP://host/x", "u", "p"), "http://u:p@host/x");
  EXPECT_EQ(TNetUpdate::AddProxyCredentials("https://host/x", "u", "p"), "https://host/x");
  EXPECT_EQ(TNetUpdate::AddProxyCredentials("http://host/x", "", "p"), "http://host/x");
}

}  // namespace
