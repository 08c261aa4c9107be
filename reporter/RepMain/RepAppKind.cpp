// What kind of program the reporter serves, and the error page a web program answers with.
#include "reporter/RepMain/RepAppKind.h"

#include <cstdio>

#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/SysUtils.h"
#include "reporter/RepMain/RepInternalErrors.h"
#include "reporter/RepMain/RepReport.h"
#include "reporter/RepMain/RepStartup.h"
#include "reporter/RepMain/RepUtilities.h"

// Decides whether the process is answering a CGI request and, if so, sends a report's message back
// as an HTML error page. ShowWebErrorPage has the message escaped and merged into the options'
// page template, then written through the replaceable WebPageOutput, header before page. Whether
// that writing succeeded ends up in the report's ActionAllowed. Building a page also overwrites
// the shared ErrorPageIdComment.
bool ConsoleProgram = false;
std::string ErrorPageIdComment;

// The flush runs even after a short write, and both must succeed for a true result.
std::function<bool(const std::string& data)> WebPageOutput = [](const std::string& data) {
  bool ok = std::fwrite(data.data(), 1, data.size(), stdout) == data.size();
  return std::fflush(stdout) == 0 && ok;
};

namespace {

const char* const kOkButton =
    "<br><input type=button value=\"Ok\" OnClick=\"history.go(-1)\" "
    "style=\"width:75;height:25;z-index:100;font-style:normal;font-size:10pt;text-decoration:none;\">";

std::string Lower(const std::string& text) { return LowerCase(text); }

}  // namespace

bool IsConsoleApp() { return ConsoleProgram; }
// With the other web kinds fixed at false, this test alone decides IsWebApp.
bool IsCgiApp() { return IsConsoleApp() && !GetEnvironmentVariable("REQUEST_METHOD").empty(); }
bool IsWinCgiApp() { return false; }
bool IsIsapiModule() { return false; }
bool IsIntraWebApp() { return false; }
bool IsWebApp() { return IsIsapiModule() || IsCgiApp() || IsWinCgiApp() || IsIntraWebApp(); }
bool IsInteractiveApp() { return !IsWebApp() && !IsConsoleApp(); }

void BuildErrorHtmlPage(const std::string& messageHtml, std::string& page) {
  const TZuroriZodModuleOptions& options = ReportOptions();
  std::string layout = Trim(CollapseControlChars(options.WebPageTemplate)).empty()
                           ? TZuroriZodModuleOptions("").WebPageTemplate
                           : options.WebPageTemplate;
  const std::string tag = "<%HTML_TAG%>";
  // The search ignores case, and the first match is rewritten in the exact spelling the final
  // replacement is given.
  size_t first = Lower(layout).find(Lower(tag));
  if (first != std::string::npos) layout.replace(first, tag.size(), tag);
  std::string lower = Lower(layout);
  size_t open = lower.find("<title>");
  if (open == std::string::npos || lower.find("</title>", open) == std::string::npos)
    layout = Format("<title>%s</title>", {options.GetExpandedText(3)}) + layout;
  // Doubling the first draw leaves the low bit for the second: draws of 5 and 1 give 11, written
  // 0000000B.
  ErrorPageIdComment =
      Format("<!-- ZuroriZod ID: %s -->", {IntToHex(static_cast<int64_t>(Random(0x7FFFFFFF)) * 2 + Random(2), 8)});
  page = ReplaceAllText(layout, tag, messageHtml) + ErrorPageIdComment;
}

void ErrorHtmlWithOkButton(const std::string& text, bool withButton, std::string& page) {
  BuildErrorHtmlPage(HtmlEscapeText(text) + (withButton ? kOkButton : ""), page);
}

bool WriteWebErrorPage(const std::string& page) {
  if (!IsCgiApp()) return true;
  // The status tells the web server the request failed; no "Content:" line follows.
  std::string header = std::string("Status: 500 Internal Server Error\r\nContent-Type: text/html\r\n") +
                       Format("Content-Length: %d", {static_cast<int32_t>(page.size())}) + "\r\n\r\n";
  if (!WebPageOutput(header)) {
    SetLastReporterError(eeShowError, "CGI: Cannot write in the ouput file.");
    return false;
  }
  return WebPageOutput(page);
}

void ShowWebErrorPage(TReport& r) {
  if (!IsWebApp()) return;
  std::string page;
  ErrorHtmlWithOkButton(r.LastMessageText + "\r\nBug ID: " + r.ExceptionId, true, page);
  // A template without the tag drops the message together with its button, so the button is then
  // added at the end.
  if (Lower(page).find(Lower(kOkButton)) == std::string::npos) page += kOkButton;
  r.ActionAllowed = WriteWebErrorPage(page) ? 1 : 0;
}

std::string HtmlEscapeText(const std::string& text) {
  // Ampersands go first, or those of the later entities would be escaped again: a less-than sign
  // would end as &amp;lt;.
  std::string s = ReplaceAllText(text, "&", "&amp;");
  s = ReplaceAllText(s, "\"", "&quot;");
  s = ReplaceAllText(s, "'", "&#039;");
  s = ReplaceAllText(s, "<", "&lt;");
  s = ReplaceAllText(s, ">", "&gt;");
  s = ReplaceAllText(s, "  ", "&nbsp;&nbsp;");
  // Line breaks come last so that the angle brackets of the inserted break tags stay unescaped.
  return ReplaceAllText(s, "\r\n", "<br>\r\n");
}
