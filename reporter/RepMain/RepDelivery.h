// The report's delivery: progress feedback, e-mail, web uploads, bug trackers and the files
// sent.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/runtime/Lists.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Threads.h"
#include "platform/user/UserTypes.h"
#include "reporter/RepMain/RepInternalErrors.h"

// ---- Delivery: progress feedback ----

// The progress window of a delivery is the dialogs' send-progress window
// (ReporterDialogs().SendDialogWindow, null when none is shown): item 100 the status line, item
// 101 the bar. The routines below do nothing without it; from a send thread they reach it only
// by sending it messages.
extern std::atomic<int32_t> SendProgressPosition;
constexpr int kSendStatusItem = 100;
constexpr int kSendProgressItem = 101;
void PumpMessages();
void SetSendStatus(const std::string& text);
void SetSendStatusText(const std::string& text);
// The bar only moves forward; 0 starts it afresh.
void SetSendProgress(int32_t position);
void AddSendProgress(int32_t step);
void CloseSendProgress();
void SocketSentProgress(int32_t sent, int32_t total);
void HttpSendProgress(int32_t stage, int32_t total, int32_t done);
// One of the reporter's texts of the options in force.
std::string SendText(int32_t index);

// ---- Delivery: e-mail ----

constexpr const char* kMimeBoundary = "=_xcjvnxkbhvfkxzhfdbvzldjhfv";
std::string MailtoEncode(const std::string& text);
// The file in Base64, lines of 80 characters each ended by CR LF but the last.
std::string EncodeAttachment(const std::string& file);
std::string MimeAttachmentPart(const std::string& file);
std::string MimeAttachments(const TStrings& list, const TStrings* extraNames);
// A header word: the text itself when it is printable ASCII, else an RFC 2047 UTF-8 word.
std::string MailHeaderWord(const std::string& text);
// "From:" text: a sender with its own display name or angle brackets stands as it is; a bare
// address gets the owner's name in double quotes.
std::string SmtpFromText(const std::string& sender, const std::string& ownerName);
// The bare address of a From text: what stands between its last "<" and the next ">".
std::string SmtpEnvelopeAddress(const std::string& from);
// The DATA of one message, every line ended by CR LF, lines beginning with "." doubled, and
// the final "." line.
std::string SmtpMessageText(const std::string& date, const std::string& from, const std::string& subject,
                            const std::string& recipient, const std::string& body, const std::string& attachments,
                            uint32_t tick);
std::string LocalHostName();
std::string SenderDisplayName();
bool SmtpSendMessage(bool direct, const std::string& sender, const std::string& server, const TStrings& list,
                     const TStrings* extraNames, const std::string& body, const std::string& subject,
                     const std::string& recipient, const std::string& password, const std::string& user, uint16_t port);
bool SmtpSendToAll(bool direct, const std::string& sender, const std::string& server, const TStrings& list,
                   const TStrings* extraNames, const std::string& body, const std::string& subject,
                   const std::string& recipients, const std::string& password, const std::string& user, uint16_t port);
// Hands subject, body, attachments and recipients to the user's mail program (xdg-email); the
// attachments are copied to a folder cleared at the program's next start.
bool SendByMailProgram(const std::string& recipients, const std::string& subject, const std::string& body,
                       const TStrings& list);
// SendByMailProgram with the attachments named in one text, separated by "," or ";".
bool SendMailSimple(const std::string& recipients, const std::string& subject, const std::string& body,
                    const std::string& fileNames);
// Removes the copies handed to the mail program by earlier runs.
void ClearHandedOffArchives();
// Opens a mailto address with subject and body (the report appended) with xdg-open.
bool SendByMailtoShell(const std::string& recipients, const std::string& subject, const std::string& body);
// The port of direct delivery to a mail exchanger (25; tests change it).
extern uint16_t DirectSmtpPort;
// How long the whole exchange with one SMTP server may take, in ms (five minutes; each reply
// has 30 s of it; tests shorten it).
extern uint32_t SmtpExchangeTimeout;

// ---- Delivery: web uploads ----

using TUploadProgress = std::function<void(int32_t stage, int32_t total, int32_t done)>;
// The upload's result: 0 success, the HTTP status other than 200, 2147483647 for a status that
// is no number, or the internet error code of the call that failed.
int32_t HttpUploadFiles(const std::string& host, const std::string& path, const std::string& user,
                        const std::string& password, uint16_t port, bool https, const TStrings& files,
                        const TStrings& names, const TStrings& fields, const TUploadProgress& progress,
                        std::string& response);
// Each file goes to folder + "/" + its name with the upload's time before the extension, so
// that no earlier report is overwritten.
int32_t FtpUploadFiles(const std::string& host, const std::string& folder, const std::string& user,
                       const std::string& password, uint16_t port, const TStrings& files, const TStrings& names,
                       const TUploadProgress& progress, std::string& response);
std::string BuildUploadBody(const TStrings& files, const TStrings& names, const TStrings& fields,
                            const std::string& boundary);
// The name a file is stored under on an FTP server at the given time.
std::string FtpStoredName(const std::string& name, double time);
void SetUploadProxy(const std::string& address, uint16_t port);
void SetUploadProxyLogin(const std::string& user, const std::string& password);
void WebSendError(TZuroriZodErrorCode code, const std::string& channel, int32_t result, const std::string& response);
struct TWebParams {
  std::string Host, Path, User, Password;
  uint16_t Port = 0;
  std::string Response;
};
bool SendByHttp(TWebParams& params);
bool SendByFtp(TWebParams& params);

// ---- Delivery: the report's way out ----

// The files of one delivery, all in the report's temporary folder (empty when not used): the
// temporary log copy, the last web page (a web application's only, so never on this platform),
// the XML copy of the log, the screenshot and the archive. Delivery names the log copy and the
// XML copy afresh for each report, from the options in force.
struct TDeliveryFiles {
  std::string TempLog, LastHtmlPage, XmlLog, Screenshot, Archive;
};
TDeliveryFiles& DeliveryFiles();
// The log's own file name, and the same with ".xml" when SendFlags bit 3 asks for the XML copy
// (else empty); "BugReport.zip". All in ReportTempFolder().
std::string TempLogFileName();
std::string XmlLogFileName();
std::string BugReportZipName();
// The name a file is sent under: its own file name, with "__" + the computer name (SendFlags
// bit 9) and then "__" + the exception's time as yyyymmddhhnnss (bit 8) before its extension.
std::string AttachmentName(const std::string& fileName);
// The files to send, in order: the options' extra attachments (separated by ";"), the log copy
// (not for a mail that carries the report in its body), the screenshot while chosen, the last
// web page, the XML copy.
void CollectAttachments(bool forMail, TStrings& list);
// The XML export of the temporary log copy, when the options ask for it; raises when it cannot
// be written.
void WriteXmlLogCopy();
// The message boxes of delivery (tests answer them).
extern std::function<int(const std::string& text, const std::string& caption, UINT flags)> DeliveryMessageBox;

void StartSendReport();
void SendReport();
bool SendByMail();
bool SendByWeb();
void ZipForSending(bool forMail);
void ZipAttachments(const std::string& archive, const std::string& password, const TStrings& list);
// A name in the log's folder that no kept archive has yet ("BugReport_<time>.zip").
std::string FailedReportZipName();
// Keeps the ten newest "BugReport*.zip" of the folder.
void TrimFailedReports(const std::string& folder);
void WriteTempLogCopy();
bool ReportEndsWithSeparator(const std::string& text);
std::string AppendedReportText();
void CheckAutoCrash();
void FreeCallStackList();
void RunPostAction();

class TSendThread : public TThread {
 public:
  CLASS_INFO(TSendThread, TThread)
  TSendThread();

 protected:
  void Execute() override;
};

// ---- Delivery: bug trackers ----

// The connection of the trackers: its progress drives the progress window.
class THTTPConnection;
uint8_t SendTrackerReport(const std::function<void()>& prepare, uint8_t webMethod, const std::string& version,
                          const std::string& exceptionType, const std::string& exceptionText, const std::string& bugId,
                          const std::string& baseUrl, const std::string& proxyUrl, const std::string& user,
                          const std::string& password, const std::string& project, const std::string& category,
                          const std::string& assignee, const std::string& attached, const TStrings& customFields,
                          class THTTPResponse& response);
// "URL[:port]" with the credentials joined in; no port text keeps the scheme's default.
std::string TrackerUrlText(const std::string& url, const std::string& user, const std::string& password,
                           const std::string& portText);
void TrackerCustomFields(TStrings& list);
void TrackerSendError(uint8_t result, const class THTTPResponse& response);
bool SendToTracker(TWebParams& params);
// The texts of the report that a tracker files (the report's text unit sets them per report).
struct TTrackerTexts {
  std::string Version, ExceptionType, ExceptionText, OsType, OsBuild;
};
TTrackerTexts& TrackerTexts();
// Set when the web channel told the user that the bug is closed: no outcome box follows.
extern uint8_t BugClosedShown;
