#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/net/Internet.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/User.h"
#include "reporter/RepBase64.h"
#include "reporter/RepMain.h"
#include "reporter/RepSockets.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/reporter/MailServers.h"

namespace {

class MailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSilence = ReplySilenceMs;
    ReplySilenceMs = 30;
    ClearLastReporterError();
  }
  void TearDown() override {
    ReplySilenceMs = FSilence;
    SmtpExchangeTimeout = FExchange;
    DirectSmtpPort = 25;
    DnsPort = 53;
    SetDnsServers({});
  }
  uint32_t FSilence = 0;
  const uint32_t FExchange = SmtpExchangeTimeout;
  TTempFolder FFolder;
};

struct TFromCase {
  const char* Sender;
  const char* Owner;
  const char* From;
  const char* Envelope;
};

TEST(MailAddresses, FromTextAndEnvelopeAddress) {
  const TFromCase cases[] = {
      {"a@b.c", "Owner", "\"Owner\" <a@b.c>", "a@b.c"},
      {"Name <a@b.c>", "Owner", "Name <a@b.c>", "a@b.c"},
      {"<a@b.c>", "Owner", "<a@b.c>", "a@b.c"},
      {"\"Help Desk\" <help@b.c>", "Owner", "\"Help Desk\" <help@b.c>", "help@b.c"},
      // "Zoë" in UTF-8 travels as an encoded word.
      {"a@b.c", "Zo\xC3\xAB", "=?UTF-8?B?Wm/Dqw==?= <a@b.c>", "a@b.c"},
      {"\"Zo\xC3\xAB\" <z@b.c>", "Owner", "=?UTF-8?B?Wm/Dqw==?= <z@b.c>", "z@b.c"},
  };
  for (const auto& c : cases) {
    std::string from = SmtpFromText(c.Sender, c.Owner);
    EXPECT_EQ(from, c.From) << c.Sender;
    EXPECT_EQ(SmtpEnvelopeAddress(from), c.Envelope) << c.Sender;
  }
}

TEST_F(MailTest, AttachmentsTravelInBase64LinesOf80WithTheirType) {
  WriteTextFile(FFolder / "data.bin", std::string(120, 'x'));  // 160 Base64 characters
  WriteTextFile(FFolder / "SHOT.PNG", "png");
  WriteTextFile(FFolder / "shot.png", "png");
  std::string encoded = Base64EncodeString(std::string(120, 'x'));
  EXPECT_EQ(EncodeAttachment(FFolder / "data.bin"), encoded.substr(0, 80) + "\r\n" + encoded.substr(80) + "\r\n");
  WriteTextFile(FFolder / "short.bin", std::string(3, 'y'));
  EXPECT_EQ(EncodeAttachment(FFolder / "short.bin"), "eXl5");
  // A file read in several pieces gives the lines of the whole: every 80 characters a break,
  // none after the short last line.
  std::string large(3 * 245760 + 7, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
  WriteTextFile(FFolder / "large.bin", large);
  std::string whole = Base64EncodeString(large), lines;
  for (size_t at = 0; at < whole.size(); at += 80)
    lines += whole.substr(at, 80) + (at + 80 < whole.size() ? "\r\n" : "");
  EXPECT_EQ(EncodeAttachment(FFolder / "large.bin"), lines);
  EXPECT_EQ(EncodeAttachment(FFolder / "missing"), "");
  EXPECT_EQ(
      MimeAttachmentPart(FFolder / "SHOT.PNG"),
      "\r\n--=_xcjvnxkbhvfkxzhfdbvzldjhfv\r\nContent-Type: image/png;\r\n        name=\"SHOT.PNG\"\r\n"
      "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment;\r\n        filename=\"SHOT.PNG\"\r\n\r\n"
      "cG5n\r\n");
  EXPECT_NE(MimeAttachmentPart(FFolder / "shot.png").find("Content-Type: image/png;"), std::string::npos);
  EXPECT_NE(MimeAttachmentPart(FFolder / "data.bin").find("Content-Type: application/octet-stream;"),
            std::string::npos);
  EXPECT_EQ(MimeAttachmentPart(FFolder / "missing"), "");
  EXPECT_EQ(MimeAttachmentPart("  "), "");
}

TEST(MailMessage, DataLinesAreStuffedAndEndedByCrLf) {
  std::string text = SmtpMessageText("Sun, 13 Dec 2026 01:00:00 +0000", "\"O\" <a@b.c>", "Fehler \xC3\xA4\r\nnext",
                                     "x@y.z", "line one\n.\n..two\rthree", "", 77);
  EXPECT_EQ(text,
            "Date: Sun, 13 Dec 2026 01:00:00 +0000\r\nFrom: \"O\" <a@b.c>\r\n"
            "Subject: =?UTF-8?B?" +
                Base64EncodeString("Fehler \xC3\xA4 next") +
                "?=\r\nTo: <x@y.z>\r\n"
                "Content-Type: multipart/mixed; boundary=\"=_xcjvnxkbhvfkxzhfdbvzldjhfv\";\r\nMIME-Version: 1.0\r\n"
                "Message-ID: <77@reporter.invalid>\r\n\r\n"
                "This is a multi-part message in MIME format\r\n\r\n--=_xcjvnxkbhvfkxzhfdbvzldjhfv\r\n"
                "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                "line one\r\n..\r\n...two\r\nthree\r\n--=_xcjvnxkbhvfkxzhfdbvzldjhfv--\r\n.");
  EXPECT_EQ(MailtoEncode("a b-C\xC3\xA4&"), "a%20b-C\xC3\xA4%26");
}

// One session of a server that greets and accepts everything; replies per command in order.
TScriptedServer::TScript Accepting(const std::string& authReply) {
  return {"220 ready\r\n",
          {"250-loopback\r\n250 8BITMIME\r\n", "250 reset\r\n", authReply, "250 sender\r\n", "250 recipient\r\n",
           "354 go on\r\n", "250 queued\r\n"}};
}

TEST_F(MailTest, RefusedLoginIsPassedOverWithoutSendingTheCredentials) {
  TScriptedServer server({Accepting("502 no login here\r\n")});
  TStringList files;
  EXPECT_TRUE(SmtpSendMessage(false, "a@b.c", "127.0.0.1", files, nullptr, "body", "subject", "x@y.z", "pw", "reporter",
                              static_cast<uint16_t>(server.Port())));
  std::string got = server.Received();
  EXPECT_NE(got.find("AUTH LOGIN\r\nMAIL FROM:<a@b.c>\r\nRCPT TO:<x@y.z>\r\nDATA\r\n"), std::string::npos) << got;
  EXPECT_EQ(got.find(Base64EncodeString("pw")), std::string::npos);
  EXPECT_EQ(got.find(Base64EncodeString("reporter")), std::string::npos);
  EXPECT_EQ(got.find("QUIT"), std::string::npos);
}

// A login goes in the clear only to a server that offers no STARTTLS; one that offers it gets
// STARTTLS first, and when the switch is refused the message fails before any AUTH is sent.
TEST_F(MailTest, TheLoginWaitsForTlsWhereTheServerOffersIt) {
  const struct {
    const char* Name;
    std::vector<std::string> Replies;
    bool Sent;
    const char* Exchange;  // what the client said, from EHLO to its last command
  } cases[] = {
      {"no STARTTLS offered",
       {"250-loopback\r\n250 AUTH LOGIN\r\n", "250 reset\r\n", "334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n",
        "235 welcome\r\n", "250 sender\r\n", "250 recipient\r\n", "354 go on\r\n", "250 queued\r\n"},
       true,
       "RSET\r\nAUTH LOGIN\r\ncmVwb3J0ZXI=\r\ncHc=\r\nMAIL FROM:<a@b.c>\r\n"},
      {"STARTTLS offered and refused",
       {"250-loopback\r\n250-STARTTLS\r\n250 AUTH LOGIN\r\n", "454 TLS not available now\r\n"},
       false,
       "STARTTLS\r\n"},
      {"starttls offered last, in lower case",
       {"250-loopback\r\n250 starttls\r\n", "454 TLS not available now\r\n"},
       false,
       "STARTTLS\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringList files;
    TScriptedServer server("220 ready\r\n", c.Replies);
    EXPECT_EQ(SmtpSendMessage(false, "a@b.c", "127.0.0.1", files, nullptr, "body", "subject", "x@y.z", "pw", "reporter",
                              static_cast<uint16_t>(server.Port())),
              c.Sent);
    const std::string got = server.Received();
    const size_t ehlo = got.find("\r\n") + 2;
    EXPECT_EQ(got.rfind("EHLO ", 0), 0u) << got;
    EXPECT_EQ(got.substr(ehlo, std::string(c.Exchange).size()), c.Exchange) << got;
    if (!c.Sent) {
      EXPECT_EQ(got.find("AUTH"), std::string::npos) << got;
      EXPECT_EQ(got.find(Base64EncodeString("pw")), std::string::npos) << got;
      EXPECT_NE(LastReporterErrorMessage().find("454 TLS not available now"), std::string::npos);
    }
  }
}

TEST_F(MailTest, FirstRecipientRefusedSecondStillDelivered) {
  TScriptedServer server(
      {{"220 ready\r\n", {"250 hi\r\n", "250 reset\r\n", "250 sender\r\n", "550 no such user\r\n"}},
       {"220 ready\r\n",
        {"250 hi\r\n", "250 reset\r\n", "250 sender\r\n", "250 ok\r\n", "354 go\r\n", "250 queued\r\n"}}});
  TStringList files;
  EXPECT_TRUE(SmtpSendToAll(false, "a@b.c", "127.0.0.1", files, nullptr, "body", "subject", "gone@y.z; x@y.z", "", "",
                            static_cast<uint16_t>(server.Port())));
  std::string got = server.Received();
  EXPECT_NE(got.find("RCPT TO:<gone@y.z>"), std::string::npos);
  EXPECT_NE(got.find("RCPT TO:<x@y.z>\r\nDATA\r\n"), std::string::npos);
  // The refusal of the first is the channel's last warning, with the exchange in it.
  EXPECT_EQ(LastReporterErrorCode(), eeEmailSMTPError);
  EXPECT_EQ(LastReporterErrorMessage().rfind("[SMTP] Connected to 127.0.0.1", 0), 0u) << LastReporterErrorMessage();
  EXPECT_NE(LastReporterErrorMessage().find("550 no such user"), std::string::npos);
}

TEST_F(MailTest, RefusedGreetingFailsTheRecipient) {
  TScriptedServer server("554 go away\r\n", {});
  TStringList files;
  EXPECT_FALSE(SmtpSendToAll(false, "a@b.c", "127.0.0.1", files, nullptr, "b", "s", "x@y.z", "", "",
                             static_cast<uint16_t>(server.Port())));
  EXPECT_EQ(LastReporterErrorMessage(),
            "[SMTP] Connected to 127.0.0.1 port " + std::to_string(server.Port()) + "\r\n554 go away\r\n");
}

// The user hears of a failure with the "Error." box only while the progress window shows.
TEST_F(MailTest, ARefusedGreetingShowsTheErrorBoxOnlyWhileTheProgressWindowIsOpen) {
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "ErrorBoxProgressTest";
  RegisterClass(wc);
  HWND progress = CreateWindowEx(0, "ErrorBoxProgressTest", "Send.", WS_POPUP | WS_VISIBLE, 0, 0, 200, 60, nullptr,
                                 nullptr, nullptr, nullptr);
  ASSERT_TRUE(progress);
  struct TBox {
    std::string Text, Caption;
    UINT Flags;
  };
  std::vector<TBox> boxes;
  const auto saved = DeliveryMessageBox;
  DeliveryMessageBox = [&](const std::string& text, const std::string& caption, UINT flags) {
    // The box comes while the window is still there, above it.
    boxes.push_back({text, caption, flags});
    EXPECT_TRUE(IsWindow(progress));
    return IDOK;
  };
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open);
    boxes.clear();
    TScriptedServer server("554 go away\r\n", {});
    TStringList files;
    ReporterDialogs().SendDialogWindow = open ? progress : nullptr;
    EXPECT_FALSE(SmtpSendToAll(false, "a@b.c", "127.0.0.1", files, nullptr, "b", "s", "x@y.z", "", "",
                               static_cast<uint16_t>(server.Port())));
    ReporterDialogs().SendDialogWindow = nullptr;
    if (!open) {
      EXPECT_TRUE(boxes.empty());
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, "Error.");
    EXPECT_EQ(boxes[0].Text, LastReporterErrorMessage());
    EXPECT_NE(boxes[0].Text.find("554 go away"), std::string::npos);
    EXPECT_EQ(boxes[0].Flags, 0x242010u);  // MB_OK, MB_ICONERROR, task-modal, top-most, service
  }
  // Errors that are not delivery errors never show it.
  boxes.clear();
  ReporterDialogs().SendDialogWindow = progress;
  SetLastReporterError(eeShowError, "Cannot show the DialogBox window.");
  ReporterDialogs().SendDialogWindow = nullptr;
  EXPECT_TRUE(boxes.empty());
  DeliveryMessageBox = saved;
  DestroyWindow(progress);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The whole message through a real SMTP server: login, a report body line ".", an archive.
TEST_F(MailTest, MessageArrivesWholeAtAnSmtpServer) {
  for (const char* kind : {"smtp", "smtp502"}) {
    TTempFolder mails;
    TLoopbackServer server(kind, mails.Path());
    WriteTextFile(FFolder / "BugReport.zip", std::string("PK\x03\x04", 4) + std::string(300, 'z'));
    TStringList files;
    files.Add(FFolder / "BugReport.zip");
    ASSERT_TRUE(SmtpSendToAll(false, "a@b.c", "127.0.0.1", files, nullptr, "Report:\r\n.\r\nEnd", "Bug", "x@y.z", "pw",
                              "reporter", static_cast<uint16_t>(server.Port())))
        << kind << ": " << LastReporterErrorMessage();
    std::string mail = ReadFile(mails / "mail1.eml");
    EXPECT_EQ(mail.rfind("X-Envelope-From: a@b.c\r\nX-Envelope-To: x@y.z\r\n", 0), 0u) << mail;
    EXPECT_NE(mail.find("From: \""), std::string::npos);
    EXPECT_NE(mail.find("\r\n\r\nReport:\r\n.\r\nEnd\r\n"), std::string::npos) << mail;
    EXPECT_NE(mail.find("filename=\"BugReport.zip\""), std::string::npos);
    std::string archive = Base64EncodeString(std::string("PK\x03\x04", 4) + std::string(300, 'z'));
    EXPECT_NE(mail.find(archive.substr(0, 80) + "\r\n" + archive.substr(80, 80) + "\r\n"), std::string::npos);
  }
}

// The name the user database gives the account this process acts for: the comment field up to
// its first comma, else the login name; empty when /etc/passwd does not hold the account.
std::string AccountOwnerName() {
  std::ifstream passwd("/etc/passwd");
  const std::string uid = std::to_string(geteuid());
  for (std::string line; std::getline(passwd, line);) {
    std::vector<std::string> fields;
    std::stringstream parts(line);
    for (std::string field; std::getline(parts, field, ':');) fields.push_back(field);
    if (fields.size() < 5 || fields[2] != uid) continue;
    std::string full = fields[4].substr(0, fields[4].find(','));
    full.erase(0, full.find_first_not_of(' '));
    full.erase(full.find_last_not_of(' ') + 1);
    return full.empty() ? fields[0] : full;
  }
  return "";
}

// The From line names the account's owner, whatever the environment claims or when it says
// nothing: the name a recipient sees is not one any caller can set.
TEST_F(MailTest, TheSendersNameIsTheAccountsOwner) {
  const std::string owner = AccountOwnerName();
  if (owner.empty()) GTEST_SKIP() << "the account is not in /etc/passwd";
  struct TVariable {
    const char* Name;
    const char* Before;
  };
  std::vector<TVariable> variables;
  std::vector<std::string> before;  // owns what getenv returned, which setenv may free
  for (const char* name : {"USER", "LOGNAME"}) {
    const char* value = std::getenv(name);
    before.push_back(value ? value : "");
    variables.push_back({name, value});
  }
  const struct {
    const char* Name;
    const char* Value;  // of both variables; null: both unset
  } cases[] = {{"another user named", "intruder"}, {"no user named", nullptr}};
  TTempFolder mails;
  TLoopbackServer server("smtp", mails.Path());
  int delivered = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const TVariable& v : variables)
      if (c.Value)
        setenv(v.Name, c.Value, 1);
      else
        unsetenv(v.Name);
    TStringList files;
    const bool sent = SmtpSendMessage(false, "a@b.c", "127.0.0.1", files, nullptr, "body", "subject", "x@y.z", "", "",
                                      static_cast<uint16_t>(server.Port()));
    for (size_t i = 0; i < variables.size(); ++i)
      if (variables[i].Before)
        setenv(variables[i].Name, before[i].c_str(), 1);
      else
        unsetenv(variables[i].Name);
    ASSERT_TRUE(sent) << LastReporterErrorMessage();
    const std::string mail = ReadFile(mails / ("mail" + std::to_string(++delivered) + ".eml"));
    EXPECT_NE(mail.find("\r\nFrom: \"" + owner + "\" <a@b.c>\r\n"), std::string::npos) << mail;
  }
}

// A server that offers STARTTLS, takes neither a login nor a message before the switch and no
// message without the login: the message arrives only when the client switches, trusts the
// server's certificate, which must name the host the client asked for, and logs in after it.
TEST_F(MailTest, TheLoginGoesOverTlsToAServerThatOffersIt) {
  TTempFolder mails;
  const std::string pem = mails / ".server.pem";
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext "
                         "subjectAltName=IP:127.0.0.1 -keyout " +
                         pem + " -out " + pem + " >/dev/null 2>&1")
                            .c_str()),
            0);
  TLoopbackServer server("smtptls", mails.Path());
  const struct {
    const char* Name;
    const char* Host;
    bool Trusted;
    const char* Password;
    bool Sent;
    const char* Error[2];  // what the reporter's last error holds when the message fails
  } cases[] = {
      {"the certificate trusted", "127.0.0.1", true, "pw", true, {}},
      {"the certificate of no trusted authority", "127.0.0.1", false, "pw", false, {"TLS error", "certificate"}},
      {"the certificate names another host", "localhost", true, "pw", false, {"TLS error", "certificate"}},
      {"the login refused over TLS", "127.0.0.1", true, "wrong", false, {"AUTH", "535"}},
  };
  int delivered = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearLastReporterError();
    SetTrustedCertificateFile(c.Trusted ? pem : "");
    TStringList files;
    const bool sent = SmtpSendMessage(false, "a@b.c", c.Host, files, nullptr, "over TLS", "subject", "x@y.z",
                                      c.Password, "reporter", static_cast<uint16_t>(server.Port()));
    SetTrustedCertificateFile("");
    EXPECT_EQ(sent, c.Sent) << LastReporterErrorMessage();
    if (sent) {
      ++delivered;
      const std::string mail = ReadFile(mails / ("mail" + std::to_string(delivered) + ".eml"));
      EXPECT_EQ(mail.rfind("X-Envelope-From: a@b.c\r\nX-Envelope-To: x@y.z\r\n", 0), 0u) << mail;
      EXPECT_NE(mail.find("\r\n\r\nover TLS\r\n"), std::string::npos) << mail;
    } else {
      for (const char* part : c.Error)
        EXPECT_NE(LastReporterErrorMessage().find(part), std::string::npos) << LastReporterErrorMessage();
    }
  }
  EXPECT_FALSE(std::filesystem::exists(mails / ("mail" + std::to_string(delivered + 1) + ".eml")));
}

// A server that sends more behind its 220 to STARTTLS (bytes a man in the middle would have the
// client take as the first of the TLS session, or a broken server) fails the message at once,
// not after the reply's and the handshake's time-outs (30 s each), and before any login. The
// error names the bytes only as a short escaped excerpt.
TEST_F(MailTest, BytesBehindTheReplyToStartTlsFailTheMessageAtOnce) {
  std::string garbage;
  for (int i = 0; i < 2048; ++i) garbage += static_cast<char>(255 - i % 256);
  TScriptedServer server("220 ready\r\n", {"250-loopback\r\n250 STARTTLS\r\n", "220 go ahead\r\n" + garbage});
  TStringList files;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SmtpSendMessage(false, "a@b.c", "127.0.0.1", files, nullptr, "body", "subject", "x@y.z", "pw",
                               "reporter", static_cast<uint16_t>(server.Port())));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  const std::string error = LastReporterErrorMessage();
  EXPECT_EQ(error.rfind("[SMTP] TLS error: \"The server sent 2048 bytes behind its reply to STARTTLS: "
                        "\\xFF\\xFE\\xFD\\xFC\\xFB\\xFA\\xF9\\xF8\\xF7\\xF6\\xF5\\xF4\\xF3\\xF2\\xF1\\xF0...\"",
                        0),
            0u)
      << error;
  const auto raw = std::find_if(error.begin(), error.end(),
                                [](char c) { return !((c >= 32 && c < 127) || c == '\r' || c == '\n'); });
  EXPECT_EQ(raw - error.begin(), static_cast<ptrdiff_t>(error.size())) << "a byte that is not text";
  EXPECT_LT(error.size(), 600u) << error;
  const std::string got = server.Received();
  EXPECT_EQ(got.substr(got.find("\r\n") + 2), "STARTTLS\r\n") << got;
}

// The send as a whole has its deadline too: a server that drips its greeting a byte every 20 ms
// (10 s in all) holds the message no longer than the exchange may take, here shortened to 1 s.
TEST_F(MailTest, ADrippingServerHoldsTheMessageNoLongerThanTheExchangeMayTake) {
  SmtpExchangeTimeout = 1000;
  TDripServer server("220 " + std::string(500, 'x') + "\r\n", "250 ok\r\n", 20);
  TStringList files;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SmtpSendMessage(false, "a@b.c", "127.0.0.1", files, nullptr, "body", "subject", "x@y.z", "", "",
                               static_cast<uint16_t>(server.Port())));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
  EXPECT_EQ(LastReporterErrorMessage().rfind(
                "[SMTP] Socket timeout. The exchange with the server took longer than 1000 ms.\r\nSocket log:", 0),
            0u)
      << LastReporterErrorMessage();
}

TEST_F(MailTest, DirectDeliveryGoesToTheExchangerOfEachDomain) {
  TDnsResponder dns([](const std::string& query) {
    int32_t pos = 13;
    std::string name;
    DnsReadName(query, pos, name);
    std::string data = std::string("\0\x05", 2) + DnsLabels("localhost");
    return DnsAnswer(name, 15, 0, {DnsRecord(15, data)});
  });
  DnsPort = static_cast<uint16_t>(dns.Port());
  SetDnsServers({"127.0.0.1"});
  TStringList files;
  // The login is never offered to an exchanger: HELO, no AUTH.
  TScriptedServer::TScript plain = {
      "220 ready\r\n", {"250 hi\r\n", "250 reset\r\n", "250 sender\r\n", "250 ok\r\n", "354 go\r\n", "250 queued\r\n"}};
  TScriptedServer exchanger({plain});
  DirectSmtpPort = static_cast<uint16_t>(exchanger.Port());
  EXPECT_TRUE(SmtpSendToAll(true, "a@b.c", "ignored", files, nullptr, "b", "s", "x@example.test", "pw", "user", 587))
      << LastReporterErrorMessage();
  std::string got = exchanger.Received();
  EXPECT_EQ(got.rfind("HELO ", 0), 0u) << got;
  EXPECT_EQ(got.find("AUTH"), std::string::npos);
}

// A domain whose exchanger cannot be found ends the round: the recipients after it are not tried,
// those before it keep their delivery, and the channel succeeds when one of them got the report.
TEST_F(MailTest, AnUnknownDomainEndsTheRoundButKeepsADeliveryBeforeIt) {
  TDnsResponder dns([](const std::string& query) {
    int32_t pos = 13;
    std::string name;
    DnsReadName(query, pos, name);
    if (name != "good.test") return DnsAnswer(name, 15, 3, {});  // no such domain
    return DnsAnswer(name, 15, 0, {DnsRecord(15, std::string("\0\x05", 2) + DnsLabels("localhost"))});
  });
  DnsPort = static_cast<uint16_t>(dns.Port());
  SetDnsServers({"127.0.0.1"});
  struct TCase {
    const char* Recipients;
    bool Sent;
  };
  const TCase cases[] = {
      {"x@good.test; y@bad.test", true},
      {"y@bad.test; x@good.test", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Recipients);
    ClearLastReporterError();
    TScriptedServer exchanger("220 ready\r\n", {"250 hi\r\n", "250 reset\r\n", "250 sender\r\n", "250 ok\r\n",
                                                "354 go\r\n", "250 queued\r\n"});
    DirectSmtpPort = static_cast<uint16_t>(exchanger.Port());
    TStringList files;
    EXPECT_EQ(SmtpSendToAll(true, "a@b.c", "ignored", files, nullptr, "b", "s", c.Recipients, "", "", 25), c.Sent);
    // The failed lookup is the channel's warning either way.
    EXPECT_EQ(LastReporterErrorCode(), eeEmailSMTPError);
    EXPECT_NE(LastReporterErrorMessage().find("Cannot resolve the \"bad.test\" MX record."), std::string::npos)
        << LastReporterErrorMessage();
    if (!c.Sent) continue;
    const std::string got = exchanger.Received();
    EXPECT_NE(got.find("RCPT TO:<x@good.test>\r\nDATA\r\n"), std::string::npos) << got;
  }
}

// The progress routines drive a window with a status item 100 and a bar 101.
TEST(SendProgress, StatusAndBarOfThePlainWindow) {
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "SendProgressTest";
  RegisterClass(wc);
  HWND window = CreateWindowEx(0, "SendProgressTest", "progress", WS_OVERLAPPEDWINDOW, 0, 0, 300, 120, nullptr, nullptr,
                               nullptr, nullptr);
  HWND status = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 280, 20, window,
                               reinterpret_cast<HMENU>(kSendStatusItem), nullptr, nullptr);
  HWND bar = CreateWindowEx(0, PROGRESS_CLASS, "", WS_CHILD | WS_VISIBLE, 10, 40, 280, 20, window,
                            reinterpret_cast<HMENU>(kSendProgressItem), nullptr, nullptr);
  ASSERT_TRUE(status && bar);
  SetSendProgress(30);  // no window yet: nothing happens
  EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 0);
  ReporterDialogs().SendDialogWindow = window;
  ReporterDialogs().SendMessageNumber = 2;
  ReporterDialogs().SendMessageTotal = 3;
  SetSendStatus("Connecting with server...");
  EXPECT_EQ(GetWindowText(status), "Message 2/3: Connecting with server...");
  SetSendProgress(0);
  SetSendProgress(40);
  SetSendProgress(20);  // never backwards
  EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 40);
  AddSendProgress(5);
  EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 45);
  SocketSentProgress(1025, 2500);  // 41: behind the bar, ignored
  EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 45);
  SocketSentProgress(2501, 2500);
  EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 100);
  HttpSendProgress(0, 1000, 0);
  EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(GetWindowText(status), "Connecting with server...");
  HttpSendProgress(2, 1000, 335);
  EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 34);
  EXPECT_EQ(GetWindowText(status), "Sending message...");
  ReporterDialogs().SendDialogWindow = nullptr;
  SetSendStatusText("after");
  EXPECT_EQ(GetWindowText(status), "Sending message...");
  DestroyWindow(window);
}

}  // namespace
