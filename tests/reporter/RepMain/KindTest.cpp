/*
 * Checks how the reporter classifies the running program and what HTML it sends when a web request
 * fails. The kind follows from ConsoleProgram and REQUEST_METHOD, the page from the shared options
 * and report. This state is process-wide, so the tests set it before each call and reset the flag,
 * variable and template afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "reporter/RepMain.h"

namespace {

struct TKindCase {
  bool Console;
  const char* RequestMethod;  // null: not set
  bool Cgi, Web, Interactive;
};

TEST(ApplicationKind, WindowedProgramIsInteractiveAndOnlyAConsoleHarnessServesTheWeb) {
  const TKindCase cases[] = {
      {false, nullptr, false, false, true},
      {false, "GET", false, false, true},  // the windowed program never answers a web request
      {true, nullptr, false, false, false},
      {true, "POST", true, true, false},
  };
  for (const auto& c : cases) {
    ConsoleProgram = c.Console;
    // A null row must clear the variable: the GET left by the second row would otherwise make the
    // third look like CGI.
    if (c.RequestMethod)
      setenv("REQUEST_METHOD", c.RequestMethod, 1);
    else
      unsetenv("REQUEST_METHOD");
    EXPECT_EQ(IsCgiApp(), c.Cgi);
    EXPECT_EQ(IsWebApp(), c.Web);
    EXPECT_EQ(IsInteractiveApp(), c.Interactive);
    EXPECT_FALSE(IsWinCgiApp() || IsIsapiModule() || IsIntraWebApp());
  }
  ConsoleProgram = false;
  unsetenv("REQUEST_METHOD");
}

TEST(WebErrorPage, CgiAnswersStatus500WithMessageAndBugIdOnly) {
  std::string written;
  auto saved = WebPageOutput;
  // Appending joins the output however many pieces it comes in. The lambda refers to a local, so
  // the saved sink goes back before the first ASSERT, which can leave the test early.
  WebPageOutput = [&](const std::string& data) {
    written += data;
    return true;
  };
  ReportOptions().WebPageTemplate = "<html><body><%html_tag%></body></html>";
  Report().LastMessageText = "Division <by> zero";
  Report().ExceptionId = "1A2B";
  Report().BugReportText = "Introduction\r\nthe whole report with secrets";
  ConsoleProgram = true;
  setenv("REQUEST_METHOD", "GET", 1);
  ShowWebErrorPage(Report());
  unsetenv("REQUEST_METHOD");
  ConsoleProgram = false;
  WebPageOutput = saved;
  ReportOptions().WebPageTemplate = TZuroriZodModuleOptions("").WebPageTemplate;
  size_t headerEnd = written.find("\r\n\r\n");
  ASSERT_NE(headerEnd, std::string::npos);
  std::string page = written.substr(headerEnd + 4);
  EXPECT_EQ(written.substr(0, headerEnd + 4),
            "Status: 500 Internal Server Error\r\nContent-Type: text/html\r\n"
            "Content-Length: " +
                std::to_string(page.size()) + "\r\n\r\n");
  // A backward search from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(
      page.rfind("<title>Error occurred</title><html><body>Division &lt;by&gt; zero<br>\r\nBug ID: 1A2B<br><input", 0),
      0u)
      << page;
  EXPECT_EQ(page.find("secrets"), std::string::npos);
  EXPECT_NE(page.find(ErrorPageIdComment), std::string::npos);
  EXPECT_EQ(Report().ActionAllowed, 1);
}

TEST(WebErrorPage, TemplateWithoutTagStillGetsTitleAndButton) {
  ReportOptions().WebPageTemplate = "<p>static</p>";
  std::string page;
  ErrorHtmlWithOkButton("x", false, page);
  EXPECT_EQ(page, "<title>Error occurred</title><p>static</p>" + ErrorPageIdComment);
  // A template with its own title gets no second one, and the tag also matches in upper case.
  ReportOptions().WebPageTemplate = "<title>Own</title><%HTML_TAG%>";
  ErrorHtmlWithOkButton("a  b", false, page);
  EXPECT_EQ(page, "<title>Own</title>a&nbsp;&nbsp;b" + ErrorPageIdComment);
  ReportOptions().WebPageTemplate = TZuroriZodModuleOptions("").WebPageTemplate;
  // Spaces are replaced in pairs: three become two non-breaking ones and a plain one.
  EXPECT_EQ(HtmlEscapeText("a&\"'<>\r\nb   c"), "a&amp;&quot;&#039;&lt;&gt;<br>\r\nb&nbsp;&nbsp; c");
}

}  // namespace
