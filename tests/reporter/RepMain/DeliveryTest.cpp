/*
 * Sends bug reports to loopback HTTP, HTTPS, FTP and scripted SMTP servers and checks what
 * arrives. The upload tests call HttpUploadFiles and FtpUploadFiles directly. DeliveryTest and
 * MailProgramTest instead fill the shared ReportOptions, Report and GlobalEvents, call SendReport,
 * and then look at the files in the server's root, the recorded message boxes and the last
 * reporter error. The fixture puts back only the options and the events afterwards, so changes to
 * Report, DeliveryFiles or the test clock last until a test or a later SetUp resets them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/net/Internet.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"
#include "reporter/RepMain.h"
#include "reporter/RepSockets.h"
#include "reporter/RepWebTools.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/reporter/MailServers.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the CR LF pairs that the multipart checks compare. A file that cannot be
// opened reads as an empty string, so a missing upload shows up as a failed search.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The search resumes one character after each match, so overlapping matches count too: "aa" in
// "aaa" gives 2.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// ---- Uploads ----

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteTextFile(Files / "BugReport.zip", "PK-archive");
    WriteTextFile(Files / "shot.png", "PNG");
    // A request to upload/NAME is stored as NAME in Root, with the multipart framing, which is how
    // the tests read back exactly what was sent.
    Server = std::make_unique<TLoopbackServer>("http", Root.Path());
    SetUploadProxy("", 8080);  // no proxy address: direct, whatever the port says
    SetUploadProxyLogin("", "");
  }
  // Sends each file under its own base name with one form field and no progress callback. The
  // result is 0 on success, otherwise the HTTP status or the WinInet error code, with its text in
  // response.
  int32_t Upload(const std::string& path, TStrings& files, std::string& response, const std::string& user = "") {
    TStringList names, fields;
    for (int32_t i = 0; i < files.Count(); ++i) names.Add(ExtractFileName(files.Strings(i)));
    fields.Add("product=Wave Lab");
    return HttpUploadFiles("127.0.0.1", path, user, "secret", static_cast<uint16_t>(Server->Port()), false, files,
                           names, fields, nullptr, response);
  }
  // Declared before Server: members are destroyed in reverse order, so the server goes while the
  // folder it serves still exists.
  TTempFolder Root, Files;
  std::unique_ptr<TLoopbackServer> Server;
};

// A file that does not exist is skipped without an error, but the others keep their list
// positions: BugReport.zip is second, so its part is el_upload_file_1. With no form fields, that
// part holds the only Content-Disposition.
TEST_F(UploadTest, HttpUploadSendsOnePartPerExistingFile) {
  TStringList files;
  files.Add(Files / "missing.zip");
  files.Add(Files / "BugReport.zip");
  // Starts non-empty to show that a successful upload clears it.
  std::string response = "old";
  std::vector<std::tuple<int32_t, int32_t, int32_t>> stages;
  TStringList names, fields;
  names.Add("missing.zip");
  names.Add("BugReport.zip");
  EXPECT_EQ(
      HttpUploadFiles(
          "127.0.0.1", "upload/got.bin", "", "", static_cast<uint16_t>(Server->Port()), false, files, names, fields,
          [&](int32_t stage, int32_t total, int32_t done) { stages.emplace_back(stage, total, done); }, response),
      0);
  EXPECT_EQ(response, "");
  std::string body = ReadAll(Root / "got.bin");
  EXPECT_EQ(Count(body, "Content-Disposition"), 1u);
  EXPECT_NE(body.find("name=\"el_upload_file_1\"; filename=\"BugReport.zip\";\r\n"
                      "Content-Type: application/octet-stream\r\n\r\nPK-archive\r\n"),
            std::string::npos);
  // The callback reports stage 0, then stage 1, and its last call gives the bytes done for the
  // whole body: boundaries and part headers count, not just the 10 bytes of the file.
  ASSERT_GE(stages.size(), 3u);
  EXPECT_EQ(std::get<0>(stages[0]), 0);
  EXPECT_EQ(std::get<0>(stages[1]), 1);
  EXPECT_EQ(std::get<2>(stages.back()), static_cast<int32_t>(body.size()));
}

TEST_F(UploadTest, HttpUploadFailuresCarryTheirCodeAndText) {
  TStringList files;
  files.Add(Files / "BugReport.zip");
  std::string response;
  // Even 201, a success in HTTP terms, comes back as a non-zero result here, with the reason
  // phrase as the response.
  EXPECT_EQ(Upload("status/201", files, response), 201);
  EXPECT_EQ(response, "Created");
  EXPECT_EQ(Upload("cutupload", files, response), static_cast<int32_t>(ERROR_INTERNET_CONNECTION_ABORTED)) << response;
  EXPECT_FALSE(response.empty());
  EXPECT_EQ(Upload("auth/upload/in.bin", files, response, "user"), 0);  // Basic login
  EXPECT_NE(ReadAll(Root / "in.bin").find("name=\"product\";\r\n\r\nWave Lab\r\n"), std::string::npos);
  // Cleared first, so that the 1 checked at the end must come from the WebSendError calls below.
  Report().ActionAllowed = 0;
  ClearLastReporterError();
  WebSendError(Report(), eeWebHTTPError, "HTTP", 201, "Created");
  EXPECT_EQ(LastReporterErrorMessage(), "HTTP error code: 201 (Created)");
  EXPECT_EQ(LastReporterErrorCode(), eeWebHTTPError);
  WebSendError(Report(), eeWebHTTPError, "HTTP", 0, "");
  EXPECT_EQ(Report().ActionAllowed, 1);
}

TEST(SecureUpload, SelfSignedServerIsRefusedUnlessTrusted) {
  TTempFolder root, files;
  std::string pem = root / ".server.pem";
  // Key and certificate go into one file in the server's root before the server starts. The
  // subjectAltName has to carry the IP address because the client connects by address. The test
  // needs the openssl command and stops here without it.
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext "
                         "subjectAltName=IP:127.0.0.1 -keyout " +
                         pem + " -out " + pem + " >/dev/null 2>&1")
                            .c_str()),
            0);
  TLoopbackServer server("https", root.Path());
  WriteTextFile(files / "BugReport.zip", "PK");
  TStringList list, names, fields;
  list.Add(files / "BugReport.zip");
  names.Add("BugReport.zip");
  std::string response;
  EXPECT_EQ(HttpUploadFiles("127.0.0.1", "upload/s.bin", "", "", static_cast<uint16_t>(server.Port()), true, list,
                            names, fields, nullptr, response),
            static_cast<int32_t>(ERROR_INTERNET_INVALID_CA));
  EXPECT_EQ(response, WinInetTableText(12045));
  SetTrustedCertificateFile(pem);
  int32_t trusted = HttpUploadFiles("127.0.0.1", "upload/s.bin", "", "", static_cast<uint16_t>(server.Port()), true,
                                    list, names, fields, nullptr, response);
  // The trusted certificate is a process-wide setting, so it is taken back right after the upload,
  // before the result is checked.
  SetTrustedCertificateFile("");
  EXPECT_EQ(trusted, 0) << response;
  EXPECT_TRUE(fs::exists(root / "s.bin"));
}

TEST(FtpUpload, FilesGoToTheFolderUnderATimedName) {
  TTempFolder root, files;
  TLoopbackServer server("ftp", root.Path());
  fs::create_directory(root / "a");
  WriteTextFile(files / "BugReport.zip", Pattern(3000));
  TStringList list, names;
  list.Add(files / "BugReport.zip");
  names.Add("BugReport.zip");
  std::string response;
  // The same file goes up twice under the same name; only the time added to the stored name keeps
  // the two apart.
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(FtpUploadFiles("127.0.0.1", "a", "writer", "secret", static_cast<uint16_t>(server.Port()), list, names,
                             nullptr, response),
              0)
        << response;
  std::vector<std::string> stored;
  for (const auto& e : fs::directory_iterator(root / "a")) stored.push_back(e.path().filename().string());
  ASSERT_EQ(stored.size(), 2u);  // the second report did not overwrite the first
  for (const auto& name : stored) {
    EXPECT_EQ(name.rfind("BugReport_", 0), 0u) << name;
    EXPECT_EQ(ReadAll((root / "a") + "/" + name), Pattern(3000));
  }
  // Date, time and milliseconds go between stem and extension: 13 December 2026 at 01:02:03.004
  // gives 20261213-010203-004.
  EXPECT_EQ(FtpStoredName("BugReport.zip", EncodeDate(2026, 12, 13) + EncodeTime(1, 2, 3, 4)),
            "BugReport_20261213-010203-004.zip");
  // A user who may not write: the refusal is the result.
  EXPECT_NE(FtpUploadFiles("127.0.0.1", "a", "user", "secret", static_cast<uint16_t>(server.Port()), list, names,
                           nullptr, response),
            0);
  EXPECT_FALSE(response.empty());
}

// ---- The whole delivery ----

class DeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TReport& r = Report();
    // Created only where absent: a list left by an earlier test is kept, contents included.
    for (auto* list : {&r.AttachedFilesList, &r.CustomWebFieldsList, &ReportHistory().RepeatedErrorTimes})
      if (!*list) *list = std::make_unique<TStringList>();
    WriteTextFile(Root / "small.txt", "x");
    Server = std::make_unique<TLoopbackServer>("http", Root.Path());
    TZuroriZodModuleOptions& o = ReportOptions();
    // The copy must be taken before the first change below, as TearDown restores from it. It also
    // covers the options a derived fixture changes after calling this SetUp.
    FSaved = std::make_unique<TZuroriZodModuleOptions>("");
    FSaved->Assign(&o);
    o.MailMethod = 0;
    o.WebMethod = 1;
    // The address names no port; the loopback server's own port is passed through WebServerPort.
    o.WebAddress = "http://127.0.0.1/upload/report.bin";
    o.WebServerPort = Server->Port();
    o.ProxyAddress = "";
    o.SendFlags = 0;
    o.BehaviourFlags = 0;
    o.AppendToLog = 0;
    o.ExtraAttachments = "";
    // A file path rather than a folder: its last part, demo.elf, becomes the name of the log copy
    // in the archive. The option also takes a plain folder, as the kept-archives test does.
    o.LogFolder = Logs / "demo.elf";
    Report().BugReportTextCopy = "Report text\r\nEFoo: raised here";
    GlobalEvents() = TZuroriZodEvents{};
    // Stands in for the message box: it notes the text for the tests to compare and answers at
    // once, so no test waits for a click.
    DeliveryMessageBox = [this](const std::string& text, const std::string&, UINT) {
      Boxes.push_back(text);
      return 1;
    };
  }
  void TearDown() override {
    // The handlers capture locals of the test body by reference, and those are gone by now, so the
    // handlers are dropped.
    GlobalEvents() = TZuroriZodEvents{};
    ReportOptions().Assign(FSaved.get());
  }
  TTempFolder Root, Logs;
  std::unique_ptr<TLoopbackServer> Server;
  std::unique_ptr<TZuroriZodModuleOptions> FSaved;
  std::vector<std::string> Boxes;
};

TEST_F(DeliveryTest, WebOnlyZipsOnceAndUploadsTheArchive) {
  int zips = 0;
  // The handler is called once for each archive being built, so counting its calls counts the
  // archives.
  GlobalEvents().AttachedFilesRequest = [&](TZuroriZodExceptionRecord*, TStrings&) { ++zips; };
  // This bit makes SendReport show its result in a message box; the tests that compare Boxes set
  // it.
  ReportOptions().SendFlags = 0x02;
  SendReport(Report());
  EXPECT_EQ(zips, 1);
  std::string body = ReadAll(Root / "report.bin");
  EXPECT_NE(body.find("name=\"el_upload_file_0\"; filename=\"BugReport.zip\""), std::string::npos);
  // Entry names are stored uncompressed in a zip, so a plain text search of the body finds them.
  EXPECT_NE(body.find("demo.elf"), std::string::npos);  // the log copy inside the archive, under the log's name
  EXPECT_EQ(Boxes, std::vector<std::string>{"The message was sent successfully."});
  EXPECT_FALSE(fs::exists(DeliveryFiles().Archive));
  EXPECT_FALSE(fs::exists(DeliveryFiles().TempLog));
}

TEST_F(DeliveryTest, RetryAskedOnceGivesTwoAttempts) {
  ReportOptions().WebAddress = "http://127.0.0.1/status/500";
  std::vector<int32_t> errors, actions;
  GlobalEvents().ExceptionErrorNotify = [&](TZuroriZodExceptionRecord*, int32_t action, bool& retry) {
    errors.push_back(action);
    // True on the first call only: attempt one fails with size 1 and is repeated, attempt two
    // fails with size 2 and ends it.
    retry = errors.size() == 1;
  };
  GlobalEvents().ExceptionActionNotify = [&](TZuroriZodExceptionRecord*, int32_t action, bool&) {
    actions.push_back(action);
  };
  SendReport(Report());
  EXPECT_EQ(errors, (std::vector<int32_t>{7, 7}));
  // The retry repeats the attempt but not these notifications: 6 comes once before sending and 7
  // once at the end.
  EXPECT_EQ(actions, (std::vector<int32_t>{6, 7}));
  EXPECT_EQ(LastReporterErrorMessage(), "HTTP error code: 500 (Internal Server Error)");
}

TEST_F(DeliveryTest, MailRefusedBeforeSendingFailsTheReportThoughTheWebWorked) {
  ReportOptions().MailMethod = 2;
  ReportOptions().SendFlags = 0x02;
  GlobalEvents().ExceptionActionNotify = [](TZuroriZodExceptionRecord*, int32_t action, bool& execute) {
    // Code 4 comes before the mail goes out, so refusing it here means that no mail server is
    // needed.
    if (action == 4) execute = false;
  };
  SendReport(Report());
  // The web upload still runs after the refused mail, yet one failed channel is enough for the
  // failure text.
  EXPECT_TRUE(fs::exists(Root / "report.bin"));
  EXPECT_EQ(Boxes, std::vector<std::string>{"Sorry, sending the message didn't work."});
}

TEST_F(DeliveryTest, UnknownWebMethodFails) {
  // A method number without an implementation has to end as a failure, not as a silent success.
  ReportOptions().WebMethod = 9;
  ReportOptions().SendFlags = 0x02;
  SendReport(Report());
  EXPECT_EQ(Boxes, std::vector<std::string>{"Sorry, sending the message didn't work."});
}

TEST_F(DeliveryTest, KeptArchivesAreTenAtMostAndOthersAreLeftAlone) {
  TTempFolder logs;
  ReportOptions().LogFolder = logs.Path();
  ReportOptions().WebAddress = "http://127.0.0.1/status/404";
  // This bit keeps the archive of a report that could not be sent; the 404 address makes the
  // sending fail.
  ReportOptions().BehaviourFlags = 0x20;
  for (int i = 0; i < 10; ++i) WriteTextFile(logs / ("BugReport_2020010" + std::to_string(i) + ".zip"), "old");
  WriteTextFile(logs / "Other.zip", "mine");
  SendReport(Report());
  std::vector<std::string> kept;
  for (const auto& e : fs::directory_iterator(logs.Path())) kept.push_back(e.path().filename().string());
  std::sort(kept.begin(), kept.end());
  // Ten old archives, Other.zip and the new one make 12. One archive is removed to get back to
  // ten, which leaves 11 files. Sorted, the nine remaining old ones take places 0 to 8, the new
  // one 9, and Other.zip comes last.
  ASSERT_EQ(kept.size(), 11u);
  EXPECT_EQ(kept[0], "BugReport_20200101.zip");  // the oldest went
  EXPECT_EQ(kept[9].rfind("BugReport_20", 0), 0u);
  EXPECT_EQ(kept[10], "Other.zip");
  // Two failures in the same moment keep two archives.
  std::string a = FailedReportZipName();
  // The name counts as taken only once the file exists, so it is written before the second call.
  WriteTextFile(a, "x");
  EXPECT_NE(FailedReportZipName(), a);
}

TEST_F(DeliveryTest, SendThreadEndsTheReportAlsoWhenDeliveryRaises) {
  TTempFolder files;
  std::string screenshot = files / "shot.png";
  WriteTextFile(screenshot, "PNG");
  TDeliveryFiles saved = DeliveryFiles();
  DeliveryFiles().Screenshot = screenshot;
  DeliveryFiles().Archive = files / "no/such/folder/BugReport.zip";  // the archive cannot be written
  // An empty list is enough: the test only checks that the thread releases it.
  Report().CurrentCallStack = std::make_unique<TZuroriZodStackList>();
  TSendThread thread(Report());
  thread.Resume();
  // The thread uses the shared DeliveryFiles while it runs, so it must have ended before they are
  // restored.
  thread.WaitFor();
  DeliveryFiles() = saved;
  EXPECT_FALSE(fs::exists(screenshot));
  EXPECT_EQ(Report().CurrentCallStack, nullptr);
}

// A fault's report is delivered in the exception thread while the faulting thread waits for it:
// however long the server stays silent (45 s here, the clock moved by hand while the upload is
// under way), the thread waits on; the limit runs again from the delivery's end.
TEST_F(DeliveryTest, AFaultWaitsForItsReportAsLongAsTheDeliveryRuns) {
  SetTestClock(true);
  KeepFaultHandlerWaiting();  // the fault reached the exception thread
  std::vector<bool> waits;
  GlobalEvents().ExceptionActionNotify = [&](TZuroriZodExceptionRecord*, int32_t action, bool&) {
    if (action != 6) return;
    AdvanceTestClock(45000);
    waits.push_back(FaultHandlerWaitsOn());
  };
  SendReport(Report());
  EXPECT_EQ(waits, std::vector<bool>{true});
  EXPECT_TRUE(fs::exists(Root / "report.bin"));
  // The clock moves only by hand, which makes the limit exact: one millisecond short of it the
  // thread still waits, at the limit it gives up.
  AdvanceTestClock(kFaultReportLimitMs - 1);
  EXPECT_TRUE(FaultHandlerWaitsOn());
  AdvanceTestClock(1);
  EXPECT_FALSE(FaultHandlerWaitsOn());
  SetTestClock(false);
}

// A logged report: a header item and a call-stack table, what the log's XML export reads.
const char* const kLoggedReport =
    "ZuroriZod 6.0.20\r\n\r\nException:\r\n----------\r\n  2.7 ID: ABCD\r\n\r\n"
    "Call Stack Information:\r\n------\r\n|Address|\r\n------\r\n\r\n";

// The report's own files go into the archive under the log's name: the copy of the log and,
// with SendFlags bit 3, its XML export; both are gone once the report is sent.
TEST_F(DeliveryTest, TheXmlCopyOfTheLogGoesWithTheLogCopy) {
  Report().BugReportTextCopy = kLoggedReport;
  std::vector<std::string> names;
  std::string xml;
  GlobalEvents().AttachedFilesRequest = [&](TZuroriZodExceptionRecord*, TStrings& list) {
    for (int32_t i = 0; i < list.Count(); ++i) {
      names.push_back(ExtractFileName(list.Strings(i)));
      // Read inside the handler because the export exists only while the archive is being made;
      // after SendReport it has been deleted.
      if (names.back() == "demo.xml") xml = ReadAll(list.Strings(i));
    }
  };
  const struct {
    uint16_t SendFlags;
    std::vector<std::string> Names;
  } cases[] = {
      {0x00, {"demo.elf"}},
      {0x08, {"demo.elf", "demo.xml"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.SendFlags);
    ReportOptions().SendFlags = c.SendFlags;
    names.clear();
    SendReport(Report());
    EXPECT_EQ(names, c.Names);
    const std::string body = ReadAll(Root / "report.bin");
    EXPECT_EQ(Count(body, "demo.xml") > 0, c.SendFlags == 0x08);  // the archive's entry names
    EXPECT_GT(Count(body, "demo.elf"), 0u);
    // The temporary log, its XML export and the archive must be gone after each send, whether or
    // not an export was made.
    for (const std::string& file : {TempLogFileName(), ReportTempFolder() + "demo.xml", DeliveryFiles().Archive})
      EXPECT_FALSE(fs::exists(file)) << file;
  }
  // The version comes from the first line of the logged report, "ZuroriZod 6.0.20".
  EXPECT_NE(xml.find("<Log Version=\"6.0.20\">"), std::string::npos) << xml;
}

// Bit 9 puts the computer's name, bit 8 the time of the exception, between a file's name and its
// extension; the archive is uploaded under that name.
TEST_F(DeliveryTest, BitsEightAndNineRenameWhatIsSent) {
  // The 890 milliseconds are dropped from the name: 4 March 2026 at 05:06:07.890 gives
  // 20260304050607.
  Report().ReportStartTime = EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7, 890);
  const std::string host = GetComputerNameSafe();
  ASSERT_FALSE(host.empty());
  // Each addition follows two underscores, the computer's name before the time. Only the last
  // extension is split off, so shot.tar.gz becomes shot.tar__20260304050607.gz. A dot in the
  // folder does not count: /tmp/a.b/notes has no extension and gets the additions at its end.
  const struct {
    uint16_t SendFlags;
    const char* File;
    std::string Sent;
  } cases[] = {
      {0x000, "/tmp/a.b/BugReport.zip", "BugReport.zip"},
      {0x200, "/tmp/a.b/BugReport.zip", "BugReport__" + host + ".zip"},
      {0x100, "/tmp/a.b/BugReport.zip", "BugReport__20260304050607.zip"},
      {0x300, "/tmp/a.b/BugReport.zip", "BugReport__" + host + "__20260304050607.zip"},
      {0x300, "/tmp/a.b/notes", "notes__" + host + "__20260304050607"},
      {0x100, "shot.tar.gz", "shot.tar__20260304050607.gz"},
  };
  for (const auto& c : cases) {
    ReportOptions().SendFlags = c.SendFlags;
    EXPECT_EQ(AttachmentName(c.File), c.Sent) << c.SendFlags << " " << c.File;
  }
  ReportOptions().SendFlags = 0x300;
  SendReport(Report());
  EXPECT_NE(ReadAll(Root / "report.bin").find("filename=\"BugReport__" + host + "__20260304050607.zip\""),
            std::string::npos);
}

// The options' extra files come first, cut at ";" only; the log copy stays home when the mail
// carries the report in its body, never for the web.
TEST_F(DeliveryTest, AttachmentsAreListedInTheirOrder) {
  TDeliveryFiles& files = DeliveryFiles();
  const TDeliveryFiles saved = files;
  files.TempLog = "/t/demo.elf";
  files.Screenshot = "/t/Screenshot.png";
  files.XmlLog = "/t/demo.xml";
  // Blanks around an extra file are trimmed, and the ";" at the end adds no empty entry. After the
  // extras come the log copy, the screenshot if chosen, and the XML export. Only the third row,
  // for mail with AppendToLog set, loses /t/demo.elf; either condition alone keeps it.
  const struct {
    const char* Extra;
    bool ForMail, AppendToLog, Screenshot;
    std::vector<std::string> List;
  } cases[] = {
      {"", false, false, false, {"/t/demo.elf", "/t/demo.xml"}},
      {" /x/a.txt ; /x/b,c.txt;",
       false,
       false,
       true,
       {"/x/a.txt", "/x/b,c.txt", "/t/demo.elf", "/t/Screenshot.png", "/t/demo.xml"}},
      {"/x/a.txt", true, true, true, {"/x/a.txt", "/t/Screenshot.png", "/t/demo.xml"}},
      {"/x/a.txt", false, true, false, {"/x/a.txt", "/t/demo.elf", "/t/demo.xml"}},
      {"/x/a.txt", true, false, false, {"/x/a.txt", "/t/demo.elf", "/t/demo.xml"}},
  };
  for (const auto& c : cases) {
    ReportOptions().ExtraAttachments = c.Extra;
    ReportOptions().AppendToLog = c.AppendToLog ? 1 : 0;
    Report().AttachScreenshotChosen = c.Screenshot ? 1 : 0;
    TStringList list;
    CollectAttachments(Report(), c.ForMail, list);
    std::vector<std::string> got;
    for (int32_t i = 0; i < list.Count(); ++i) got.push_back(list.Strings(i));
    EXPECT_EQ(got, c.List) << c.Extra << " mail " << c.ForMail;
  }
  // TearDown does not restore Report(), so the choice is cleared here for later tests.
  Report().AttachScreenshotChosen = 0;
  files = saved;
}

}  // namespace

namespace {

// With the report appended to the mail, the mail's archive lacks the log copy; the web channel
// then builds its own archive with it.
TEST_F(DeliveryTest, AppendedReportGivesTheWebItsOwnArchive) {
  // After the greeting come six replies in the order of the client's steps: hello, reset, sender,
  // one recipient, the DATA command and the end of the message. A second recipient would need a
  // reply of its own.
  TScriptedServer smtp("220 ready\r\n",
                       {"250 hi\r\n", "250 reset\r\n", "250 sender\r\n", "250 ok\r\n", "354 go\r\n", "250 queued\r\n"});
  TZuroriZodModuleOptions& o = ReportOptions();
  o.MailMethod = 2;
  o.MailServer = "127.0.0.1";
  o.MailServerPort = static_cast<uint16_t>(smtp.Port());
  o.MailRecipients = "x@y.z";
  o.MailSender = "a@b.c";
  o.MailUser = "";
  o.MailUserPassword = "";
  o.AppendToLog = 1;
  // The wait is shared by the whole process, so it is cut to 30 ms for this one SendReport and put
  // back right after.
  uint32_t silence = ReplySilenceMs;
  ReplySilenceMs = 30;
  std::vector<std::string> archives;
  GlobalEvents().AttachedFilesRequest = [&](TZuroriZodExceptionRecord*, TStrings& list) {
    std::string names;
    for (int32_t i = 0; i < list.Count(); ++i) names += ExtractFileName(list.Strings(i)) + ";";
    archives.push_back(names);
  };
  SendReport(Report());
  ReplySilenceMs = silence;
  // The mail is handled first and its archive lists no files; the web's archive, built second, has
  // the log copy. Without AppendToLog the two would not need to differ.
  EXPECT_EQ(archives, (std::vector<std::string>{"", "demo.elf;"}));
  std::string mail = smtp.Received();
  EXPECT_NE(mail.find("\r\n\r\n\r\nReport text\r\nEFoo: raised here"), std::string::npos);
  EXPECT_NE(ReadAll(Root / "report.bin").find("demo.elf"), std::string::npos);
}

}  // namespace

namespace {

// The user's mail program and the mailto handler stand in as scripts that note their arguments.
class MailProgramTest : public DeliveryTest {
 protected:
  void SetUp() override {
    // Runs first, so that the options are saved before this fixture changes them.
    DeliveryTest::SetUp();
    FPath = GetEnvironmentVariable("PATH");
    // PATH is set through both interfaces, so that a lookup by either one finds only the scripts
    // in Bin and never the machine's real mail program.
    setenv("PATH", Bin.Path().c_str(), 1);
    SetEnvironmentVariable("PATH", Bin.Path());
    ReportOptions().MailMethod = 1;
    ReportOptions().WebMethod = 0;
    ReportOptions().MailRecipients = "x@y.z; b@y.z";
    ReportOptions().MailSubject = "Bug";
    ReportOptions().MailBody = "Body";
  }
  void TearDown() override {
    SetEnvironmentVariable("PATH", FPath);
    setenv("PATH", FPath.c_str(), 1);
    DeliveryTest::TearDown();
  }
  // The script writes each argument on its own line to NAME.args and ends with the given exit
  // code. It relies on the shell's built-in printf, because PATH no longer leads to the system's
  // commands.
  void Script(const std::string& name, int exitCode) {
    WriteTextFile(Bin / name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " +
                                  (Bin / (name + ".args")) + "\nexit " + std::to_string(exitCode) + "\n");
    fs::permissions(Bin / name, fs::perms::owner_all);
  }
  TTempFolder Bin;
  std::string FPath;
};

TEST_F(MailProgramTest, ReportIsHandedToTheMailProgramWithItsArchiveKept) {
  Script("xdg-email", 0);
  Script("xdg-open", 0);
  SendReport(Report());
  std::string args = ReadAll(Bin / "xdg-email.args");
  EXPECT_EQ(args.rfind("--subject\nBug\n--body\nBody\n--attach\n", 0), 0u) << args;
  EXPECT_NE(args.find("_BugReport.zip\nx@y.z\nb@y.z\n"), std::string::npos) << args;
  // Must stop the test on failure: npos + 9 below would wrap round to 8 and cut out a meaningless
  // path.
  ASSERT_NE(args.find("--attach\n"), std::string::npos) << LastReporterErrorMessage();
  // Skips the 9 characters of "--attach" and its line end; the path then runs to the next line
  // end.
  std::string kept = args.substr(args.find("--attach\n") + 9);
  kept = kept.substr(0, kept.find('\n'));
  EXPECT_TRUE(fs::exists(kept));  // still there for the mail program
  // The mail program exited with 0, so the mailto fallback was never started.
  EXPECT_FALSE(fs::exists(Bin / "xdg-open.args"));
  // The archive outlives SendReport because the mail program may still be reading it; this call is
  // what deletes it.
  ClearHandedOffArchives();
  EXPECT_FALSE(fs::exists(kept));
}

TEST_F(MailProgramTest, MailtoAddressWhenTheMailProgramFails) {
  // A non-zero exit code counts as a failure and leads on to xdg-open with a mailto address.
  Script("xdg-email", 3);
  Script("xdg-open", 0);
  // The mailto body takes this text, not the BugReportTextCopy that SetUp filled. It follows the
  // mail's own body after three line ends, each encoded as %0D%0A.
  Report().BugReportText = "the report";
  ReportOptions().SendFlags = 0x02;
  SendReport(Report());
  EXPECT_EQ(ReadAll(Bin / "xdg-open.args"),
            "mailto:x@y.z; b@y.z?Subject=Bug&Body=Body%0D%0A%0D%0A%0D%0Athe%20report\n");
  EXPECT_EQ(Boxes, std::vector<std::string>{"The message was sent successfully."});
  // With both scripts gone, PATH offers neither program, so the fallback fails too and the report
  // ends with the shell error.
  fs::remove(Bin / "xdg-open");
  fs::remove(Bin / "xdg-email");
  Boxes.clear();
  SendReport(Report());
  EXPECT_EQ(Boxes, std::vector<std::string>{"Sorry, sending the message didn't work."});
  EXPECT_EQ(LastReporterErrorCode(), eeEmailShellError);
}

}  // namespace
