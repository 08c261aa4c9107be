// The kind of program the reporter runs in, and the web error pages it writes.
#pragma once

#include <functional>
#include <string>

struct TReport;

// ---- Application kind and web error pages ----

// Set by a program linked for the console (a command-line harness); the windowed program is
// never a console program, so it is always interactive.
extern bool ConsoleProgram;
bool IsConsoleApp();
// A console program answering a web request (REQUEST_METHOD set).
bool IsCgiApp();
// The other web kinds of the system do not exist on this platform: always false.
bool IsWinCgiApp();
bool IsIsapiModule();
bool IsIntraWebApp();
bool IsWebApp();
// Neither a console nor a web application.
bool IsInteractiveApp();
// "&amp;", "&quot;", "&#039;", "&lt;", "&gt;", two blanks as "&nbsp;&nbsp;", CR LF as "<br>" CR LF.
std::string HtmlEscapeText(const std::string& text);
extern std::string ErrorPageIdComment;
void BuildErrorHtmlPage(const std::string& messageHtml, std::string& page);
void ErrorHtmlWithOkButton(const std::string& text, bool withButton, std::string& page);
// Where a CGI page goes (standard output; tests take it).
extern std::function<bool(const std::string& data)> WebPageOutput;
bool WriteWebErrorPage(const std::string& page);
// A web program answers its request with an error page holding the exception's message and
// bug id, never the report itself.
void ShowWebErrorPage(TReport& report);
