// The e-mail channel over SMTP: the MIME message built here and sent by the reporter's own
// client, to the configured server or straight to each recipient's mail exchanger.
#include "reporter/RepMain/RepMail.h"

#include <cctype>
#include <fstream>
#include <memory>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/PercentEncoding.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"
#include "reporter/RepBase64.h"
#include "reporter/RepMain/RepAttachments.h"
#include "reporter/RepMain/RepDialogs.h"
#include "reporter/RepMain/RepInternalErrors.h"
#include "reporter/RepMain/RepReport.h"
#include "reporter/RepMain/RepSendProgress.h"
#include "reporter/RepMain/RepSystemFacts.h"
#include "reporter/RepMain/RepUtilities.h"
#include "reporter/RepSockets.h"

uint16_t DirectSmtpPort = 25;
uint32_t SmtpExchangeTimeout = 5 * 60 * 1000;

namespace {

constexpr const char* kCrLf = "\r\n";

std::string ReadWholeFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::string data(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  return in ? data : std::string();
}

std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  size_t last = text.find_last_not_of(" \t\r\n");
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

bool UsableFile(const std::string& file) { return !Trimmed(file).empty() && FileExists(file); }

std::string UpperExtension(const std::string& file) {
  std::string name = ExtractFileName(file);
  size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

bool IsPlainAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c < 32 || c > 126) return false;
  return true;
}

// Every line ends with CR LF; a lone CR or LF becomes one; a line beginning with "." gets a
// second one, so that no line of the report ends the data early.
std::string SmtpDataLines(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 64 + 8);
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '.') out += '.';
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) {
      out.append(text, pos, std::string::npos);
      break;
    }
    out.append(text, pos, end - pos);
    out += kCrLf;
    pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return out;
}

bool SmtpCommand(TZuroriZodClientSMTP& client, const std::string& command, std::initializer_list<uint16_t> codes,
                 bool secret = false) {
  PumpMessages();
  bool ok = client.SendCommand(command, codes, secret);
  PumpMessages();
  return ok;
}

}  // namespace

std::string MailtoEncode(const std::string& text) {
  return PercentEncode(text, [](unsigned char c) { return c == '-' || std::isalnum(c) || c >= 128; });
}

namespace {

// Appends the file's Base64 lines to `out` in place, read piece by piece: a 10 MB archive is
// encoded once into the message's own buffer, with no whole copy of the file and no copies from
// part to part. A file that cannot be read whole adds nothing.
void AppendEncodedAttachment(std::string& out, const std::string& file) {
  if (!UsableFile(file)) return;
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return;
  const auto size = static_cast<size_t>(in.tellg());
  in.seekg(0);
  const size_t encodedSize = Base64EncodedSize(size);
  const size_t start = out.size();
  size_t at = start;
  out.resize(start + encodedSize + 2 * (encodedSize / 80));
  // 60 bytes make one line of 80 characters; a piece is a whole number of lines.
  constexpr size_t kPiece = 60 * 4096;
  std::vector<uint8_t> piece(std::min(size, kPiece));
  for (size_t done = 0; done < size;) {
    const size_t count = std::min(kPiece, size - done);
    if (!in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(count))) {
      out.resize(start);
      return;
    }
    size_t used = 0;
    for (; used + 60 <= count; used += 60) {
      EncodeBase64Into(piece.data() + used, out.data() + at, 60);
      at += 80;
      out[at++] = '\r';
      out[at++] = '\n';
    }
    EncodeBase64Into(piece.data() + used, out.data() + at, count - used);
    done += count;
  }
}

void AppendMimeAttachmentPart(std::string& out, const std::string& file) {
  if (!UsableFile(file)) return;
  std::string name = MailHeaderWord(AttachmentName(file));
  std::string type = UpperExtension(file) == ".PNG" ? "image/png" : "application/octet-stream";
  out += std::string(kCrLf) + "--" + kMimeBoundary + kCrLf + "Content-Type: " + type + ";" + kCrLf + "        name=\"" +
         name + "\"" + kCrLf + "Content-Transfer-Encoding: base64" + kCrLf + "Content-Disposition: attachment;" +
         kCrLf + "        filename=\"" + name + "\"" + kCrLf + kCrLf;
  AppendEncodedAttachment(out, file);
  out += kCrLf;
}

}  // namespace

std::string EncodeAttachment(const std::string& file) {
  std::string out;
  AppendEncodedAttachment(out, file);
  return out;
}

std::string MimeAttachmentPart(const std::string& file) {
  std::string part;
  AppendMimeAttachmentPart(part, file);
  return part;
}

std::string MimeAttachments(const TStrings& list, const TStrings* extraNames) {
  std::string out;
  for (int32_t i = 0; i < list.Count(); ++i) AppendMimeAttachmentPart(out, list.Strings(i));
  if (extraNames)
    for (int32_t i = 0; i < extraNames->Count(); ++i) AppendMimeAttachmentPart(out, extraNames->Strings(i));
  return out;
}

std::string MailHeaderWord(const std::string& text) {
  if (IsPlainAscii(text)) return text;
  return "=?UTF-8?B?" + Base64EncodeString(text) + "?=";
}

std::string SmtpFromText(const std::string& sender, const std::string& ownerName) {
  if (sender.find('"') != std::string::npos || sender.find('<') != std::string::npos) {
    std::string from = CollapseControlChars(sender);
    // A display name of its own is encoded when it is not plain ASCII.
    size_t open = from.rfind('<');
    if (open != std::string::npos && !IsPlainAscii(from.substr(0, open))) {
      std::string name = Trimmed(from.substr(0, open));
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
      from = MailHeaderWord(name) + " " + from.substr(open);
    }
    return from;
  }
  std::string name = CollapseControlChars(ownerName);
  return (IsPlainAscii(name) ? "\"" + name + "\"" : MailHeaderWord(name)) + " <" + CollapseControlChars(sender) + ">";
}

std::string SmtpEnvelopeAddress(const std::string& from) {
  size_t open = from.rfind('<');
  if (open == std::string::npos) return Trimmed(from);
  size_t close = from.find('>', open);
  return Trimmed(from.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
}

std::string SmtpMessageText(const std::string& date, const std::string& from, const std::string& subject,
                            const std::string& recipient, const std::string& body, const std::string& attachments,
                            uint32_t tick) {
  const std::string boundary = kMimeBoundary;
  std::string message;
  message.reserve(body.size() + 1024);
  message += "Date: " + date + kCrLf + "From: " + from + kCrLf +
             "Subject: " + MailHeaderWord(CollapseControlChars(subject)) + kCrLf + "To: <" +
             CollapseControlChars(recipient) + ">" + kCrLf + "Content-Type: multipart/mixed; boundary=\"" + boundary +
             "\";" + kCrLf + "MIME-Version: 1.0" + kCrLf + "Message-ID: <" + std::to_string(tick) +
             "@reporter.invalid>" + kCrLf + kCrLf;
  message += std::string("This is a multi-part message in MIME format") + kCrLf + kCrLf + "--" + boundary + kCrLf +
             "Content-Type: text/plain; charset=UTF-8" + kCrLf + "Content-Transfer-Encoding: 8bit" + kCrLf + kCrLf;
  message += body;
  message += kCrLf;
  // The attachments are our own CR LF lines of Base64 and part headers, none starting with a
  // dot: they go into the data as they are, copied once.
  std::string data = SmtpDataLines(message);
  const std::string closing = "--" + boundary + "--" + kCrLf + ".";
  data.reserve(data.size() + attachments.size() + closing.size());
  data += attachments;
  data += closing;
  return data;
}

std::string LocalHostName() {
  std::string name;
  WinsockStartup();
  Winsock::gethostname(name);
  return name.substr(0, 250);
}

std::string SenderDisplayName() {
  std::string name = RegisteredOwnerText();
  return name.empty() ? LogonUserText() : name;
}

bool SmtpSendMessage(bool, const std::string& sender, const std::string& server, const TStrings& list,
                     const TStrings* extraNames, const std::string& body, const std::string& subject,
                     const std::string& recipient, const std::string& password, const std::string& user,
                     uint16_t port) {
  SetSendStatus(SendText(114));
  try {
    TZuroriZodClientSMTP client(server, port, true, 30000);
    client.ExchangeTimeout = SmtpExchangeTimeout;
    PumpMessages();
    client.Open();
    PumpMessages();
    std::string from = SmtpFromText(sender, SenderDisplayName());
    std::string envelope = SmtpEnvelopeAddress(from);
    SetSendStatus(SendText(115));
    if (!user.empty() || !password.empty()) {
      SmtpCommand(client, "EHLO " + LocalHostName(), {250});
      // A server that can protect the login gets it only over TLS; a failed switch fails the
      // message rather than sending the password in the clear.
      if (SmtpOffersStartTls(client.LastReply)) {
        SmtpCommand(client, "STARTTLS", {220});
        client.StartTls();
        SmtpCommand(client, "EHLO " + LocalHostName(), {250});
      }
      SmtpCommand(client, "RSET", {250});
      // A server without login answers 500 or 502 and takes the mail as it is; then the
      // credentials are not sent at all.
      SmtpCommand(client, "AUTH LOGIN", {334, 500, 502});
      if (client.LastReplyCode == 334) SmtpCommand(client, Base64EncodeString(user), {334, 500, 502}, true);
      if (client.LastReplyCode == 334) SmtpCommand(client, Base64EncodeString(password), {235, 500, 502}, true);
    } else {
      SmtpCommand(client, "HELO " + LocalHostName(), {250});
      SmtpCommand(client, "RSET", {250});
    }
    SmtpCommand(client, "MAIL FROM:<" + envelope + ">", {250});
    SetSendStatus(SendText(116));
    std::string message = SmtpMessageText(Rfc822DateText(Now()), from, subject, recipient, body,
                                          MimeAttachments(list, extraNames), GetTickCount());
    SmtpCommand(client, "RCPT TO:<" + recipient + ">", {250, 251});
    SmtpCommand(client, "DATA", {354});
    if (ReporterDialogs().SendDialogWindow)
      client.OnDataSent = [](TObject*, int32_t sent, int32_t total) { SocketSentProgress(sent, total); };
    SmtpCommand(client, message, {250});
    client.OnDataSent = nullptr;
    return true;
  } catch (const Exception&) {
    ReportStepFailure(eeEmailSMTPError, "SMTP");
    return false;
  }
}

bool SmtpSendToAll(bool direct, const std::string& sender, const std::string& server, const TStrings& list,
                   const TStrings* extraNames, const std::string& body, const std::string& subject,
                   const std::string& recipients, const std::string& password, const std::string& user, uint16_t port) {
  if (direct) port = DirectSmtpPort;
  std::string expandedSubject = ExpandVariables(subject);
  std::string expandedBody = ExpandVariables(body);
  TStringList names;
  SplitTrimmed(",;", recipients, names);
  ReporterDialogs().SendMessageTotal = names.Count();
  bool result = false;
  try {
    for (int32_t i = 0; i < names.Count(); ++i) {
      SetSendProgress(0);
      ReporterDialogs().SendMessageNumber = i + 1;
      std::string target = server, login = user, secret = password;
      if (direct) {
        SetSendStatus(SendText(112));
        ResolveMailExchanger(names.Strings(i), 30000, target);
        login.clear();
        secret.clear();
      }
      result = SmtpSendMessage(direct, sender, target, list, extraNames, expandedBody, expandedSubject,
                               names.Strings(i), secret, login, port) ||
               result;
    }
  } catch (const Exception&) {
    // The recipients not yet reached are given up; one already served still got the report,
    // and calling that a failure would have a retry send it to them again.
    ReportStepFailure(eeEmailSMTPError, "SMTP");
  }
  CloseSendProgress();
  return result;
}

// ---- Handing the report to the user's mail program ----

namespace {

// The user's mail program reads its attachments after delivery has ended: they wait here until
// the program's next start.
std::string HandOffFolder() { return AddTrailingBackslash(GetReporterDataFolder()) + "HandOff"; }

bool CopyFileTo(const std::string& from, const std::string& to) {
  try {
    std::string data = ReadWholeFile(from);
    TFileStream out(to, fmCreate);
    if (!data.empty()) out.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool RunAndWait(const std::vector<std::string>& arguments, bool& started) {
  TProcessInformation process;
  started = CreateProcess(arguments, process);
  return started && WaitForProcess(process) && process.ExitCode == 0;
}

}  // namespace

void ClearHandedOffArchives() {
  TSearchRec rec;
  std::string folder = AddTrailingBackslash(HandOffFolder());
  // Archives of reports and the logs of the reporter's own failures.
  if (FindFirst(folder + "*.*", 0, rec) == 0) {
    do DeleteFile(folder + rec.Name);
    while (FindNext(rec) == 0);
    FindClose(rec);
  }
}

bool SendByMailProgram(const std::string& recipients, const std::string& subject, const std::string& body,
                       const TStrings& list) {
  std::vector<std::string> command = {"xdg-email", "--subject", CollapseControlChars(ExpandVariables(subject)),
                                      "--body", ExpandVariables(body)};
  for (int32_t i = 0; i < list.Count(); ++i) {
    std::string file = list.Strings(i);
    if (!UsableFile(file)) continue;
    // A copy the mail program can still read after the delivery's files are gone.
    ForceFolder(HandOffFolder());
    std::string kept = AddTrailingBackslash(HandOffFolder()) +
                       FormatDateTime("yyyymmdd\"-\"hhnnss\"-\"zzz\"_\"", Now()) + AttachmentName(file);
    if (!CopyFileTo(file, kept)) continue;
    command.push_back("--attach");
    command.push_back(kept);
  }
  TStringList names;
  SplitTrimmed(",;", recipients, names);
  for (int32_t i = 0; i < names.Count(); ++i) command.push_back(names.Strings(i));
  bool started = false;
  if (RunAndWait(command, started)) return true;
  if (!started) SetLastReporterError(eeEmailMAPIError, "Cannot start the mail program (xdg-email).");
  return false;
}

bool SendMailSimple(const std::string& recipients, const std::string& subject, const std::string& body,
                    const std::string& fileNames) {
  TStringList list;
  SplitTrimmed(",;", fileNames, list);
  return SendByMailProgram(recipients, subject, body, list);
}

bool SendByMailtoShell(const std::string& recipients, const std::string& subject, const std::string& body,
                       const std::string& reportText) {
  std::string url = "mailto:" + recipients + "?Subject=" + MailtoEncode(ExpandVariables(subject)) +
                    "&Body=" + MailtoEncode(ExpandVariables(body) + "\r\n\r\n\r\n" + reportText);
  bool started = false;
  bool ok = RunAndWait({"xdg-open", url}, started);
  if (!started) SetLastReporterError(eeEmailShellError, "Cannot start the mailto handler (xdg-open).");
  return ok;
}
