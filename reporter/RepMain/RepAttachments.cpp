// The files a report is sent with: their names in the report's temporary folder, the name each
// travels under, the list in the order it is sent, and the XML copy of the log.
#include "reporter/RepMain/RepAttachments.h"

#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysUtils.h"
#include "reporter/RepLogFile.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepReport.h"
#include "reporter/RepMain/RepReportText.h"
#include "reporter/RepMain/RepScreenshot.h"
#include "reporter/RepMain/RepStartup.h"

namespace {

// The folder's file of that name; empty without a folder.
std::string InReportFolder(const std::string& name) {
  const std::string folder = ReportTempFolder();
  return folder.empty() ? "" : folder + name;
}

}  // namespace

std::string TempLogFileName() { return InReportFolder(ExtractFileName(ReportLogFileName())); }

std::string XmlLogFileName() {
  if (!(ReportOptions().SendFlags & 0x08)) return "";
  return InReportFolder(ChangeFileExt(ExtractFileName(ReportLogFileName()), ".xml"));
}

std::string BugReportZipName() { return InReportFolder("BugReport.zip"); }

TDeliveryFiles& DeliveryFiles() {
  static TDeliveryFiles files = [] {
    TDeliveryFiles f;
    f.Archive = BugReportZipName();
    return f;
  }();
  return files;
}

std::string LeakDataFileName() {
  // Written at every end of a program with the tracker on, and holding the account passwords:
  // the user's own folder, the same for every run, rather than a report folder made per process.
  // Made here when missing; the tracker's end removes it once empty.
  const std::string folder = PrivateTempDir("tarvolin-reporter");
  if (folder.empty()) return "";
  return folder + IntToHex(static_cast<int64_t>(GetCurrentProcessId()), 8) +
         IntToHex(static_cast<int64_t>(ReporterModuleHandle()), 8) + ".bin";
}

std::string AttachmentName(const std::string& fileName) {
  const std::string name = ExtractFileName(fileName);
  const size_t dot = name.rfind('.');
  const size_t split = dot == std::string::npos ? name.size() : dot;
  std::string stem = name.substr(0, split);
  const uint16_t flags = ReportOptions().SendFlags;
  if (flags & 0x200) stem += "__" + GetComputerNameSafe();
  if (flags & 0x100) stem += "__" + FormatDateTime("yyyymmddhhnnss", ReportInProgress()->ReportStartTime);
  return stem + name.substr(split);
}

void CollectAttachments(const TReport& report, bool forMail, TStrings& list) {
  const TZuroriZodModuleOptions& options = ReportOptions();
  const TDeliveryFiles& files = DeliveryFiles();
  list.Clear();
  TStringList extra;
  SplitTrimmed(";", ExpandVariables(options.ExtraAttachments), extra);
  list.AddStrings(extra);
  // A mail that carries the report in its body needs no copy of it.
  if (!(forMail && options.AppendToLog) && !files.TempLog.empty()) list.Add(files.TempLog);
  // The screenshot goes along only while the user keeps it chosen.
  if (report.AttachScreenshotChosen && !files.Screenshot.empty()) list.Add(files.Screenshot);
  for (const std::string* file : {&files.LastHtmlPage, &files.XmlLog})
    if (!file->empty()) list.Add(*file);
}

void WriteXmlLogCopy() {
  const TDeliveryFiles& files = DeliveryFiles();
  if (files.XmlLog.empty()) return;
  TLogFile log(files.TempLog, true);
  // Names the report could not decipher may open with the password given since; the export
  // deciphers under the key in force, so the key is that of the password.
  if (const TZuroriZodModuleInfo* own = GetModuleInfo(ReporterModuleHandle())) log.Password = own->DataPassword;
  if (!log.Password.empty()) UseCipherPassword(log.Password);
  log.ExportXml(files.XmlLog);
}
