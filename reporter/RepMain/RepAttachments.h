// The files a report is sent with: their names in the report's temporary folder, the name each
// travels under, the list in the order it is sent, and the XML copy of the log.
#pragma once

#include <string>

#include "platform/runtime/Lists.h"

struct TReport;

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
// The file that carries this module's options from the reporter's shut-down to the leak report
// after it: the process id and the reporter's module handle, each in at least 8 hexadecimal
// digits, and ".bin"; empty when no private temporary folder can be had.
std::string LeakDataFileName();
// The name a file is sent under: its own file name, with "__" + the computer name (SendFlags
// bit 9) and then "__" + the exception's time as yyyymmddhhnnss (bit 8) before its extension.
std::string AttachmentName(const std::string& fileName);
// The files to send, in order: the options' extra attachments (separated by ";"), the log copy
// (not for a mail that carries the report in its body), the screenshot while chosen, the last
// web page, the XML copy.
void CollectAttachments(const TReport& report, bool forMail, TStrings& list);
// The XML export of the temporary log copy, when the options ask for it; raises when it cannot
// be written.
void WriteXmlLogCopy();
