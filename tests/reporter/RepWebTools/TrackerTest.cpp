// The tracker senders against mocks written from what each tracker's pages are expected to
// hold: page names, form fields and the marker texts the senders look for.
#include <gtest/gtest.h>

#include <string>

#include "reporter/RepMain.h"
#include "reporter/RepWebTools.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/reporter/MailServers.h"

namespace {

using TPage = THttpMock::TPage;

// The query is cut off first, so a "/" inside it can't be taken for a folder:
// "/bug_update_page.php?bug_id=77" gives "bug_update_page.php". Without any "/" rfind returns
// npos, and npos + 1 wraps to 0, which keeps the whole path.
std::string Document(const std::string& target) {
  std::string path = target.substr(0, target.find('?'));
  return path.substr(path.rfind('/') + 1);
}

// Runs one sender against the mock with fixed report data; the tests use method 4 for Bugzilla, 5
// for FogBugz and 6 for Mantis. The response object is dropped, so a test judges by the returned
// result and by the requests the mock recorded. The assertions on summaries, assignees and
// projects depend on the literals passed here.
uint8_t Send(uint8_t method, THttpMock& mock, const std::string& assignee = "", const std::string& attached = "") {
  TStringList fields;
  for (const char* e : {"FogBugzTrialID=", "ZZ_OSType=Linux", "ZZ_OSBuild=6.1", "ZZ_ReproduceText="}) fields.Add(e);
  THTTPResponse response;
  return SendTrackerReport(nullptr, method, "1.0", "EFoo", "it broke", "ABCD", mock.Base(), ":8080", "tracker", "pw",
                           "Wave Lab", "General", assignee, attached, fields, response);
}

// A recorded request starts with its method and target, so a prefix is enough to recognise it. The
// method is part of the prefix: a GET can be looked for just as well as a POST.
bool Posted(const std::vector<std::string>& requests, const std::string& start) {
  for (const auto& r : requests)
    if (r.rfind(start, 0) == 0) return true;
  return false;
}

// ---- Mantis ----

TPage MantisPage(const std::string& method, const std::string& target, const std::string& status,
                 const std::string& summary) {
  // Answers by document name alone, so the sender can walk from login over project choice and
  // issue list to the update page. Each 302 names the next document, and a document not listed
  // here ends in 404.
  std::string doc = Document(target);
  if (doc == "login.php") return {302, "", "login_select_proj_page.php"};
  if (doc == "login_select_proj_page.php") return {200, "<select name=\"project_id\"></select>"};
  if (doc == "set_project.php") return {302, "", "my_view_page.php"};
  // The option text has to equal the project name that Send passes, or the sender could not find
  // its project number.
  if (doc == "my_view_page.php") return {200, "<option value=\"1\">Wave Lab</option>"};
  if (doc == "view_all_set.php") return {302, "", "view_all_bug_page.php"};
  // The link to issue 77 makes the search a hit, which leads the sender to the update page instead
  // of a new issue.
  if (doc == "view_all_bug_page.php")
    return {200, "<input name=\"reset_query_button\"><a href=\"bug_update_page.php?bug_id=77\">77</a>"};
  // Only the status and the summary vary between the cases: they decide whether the issue counts
  // as closed and which counter is raised.
  if (doc == "bug_update_page.php")
    return {200,
            "<select name=\"severity\"><option value=\"50\" selected>major</option></select>"
            "<input name=\"summary\" value=\"" +
                summary + "\"><select name=\"status\"><option value=\"" + status + "\" selected>x</option></select>"};
  if (method == "POST" && doc == "bug_update.php") return {200, "<a href=\"view.php?id=77\">"};
  return {404, "missing"};
}

// The refusal arrives with status 200, so it has to be read from the page text. Result 3 together
// with a single recorded request shows that no later step was tried.
TEST(Mantis, LoginRefusedEndsAtOnce) {
  THttpMock mock([](const std::string&, const std::string&, const std::string&) -> TPage {
    return {200, "Wrong login"};
  });
  EXPECT_EQ(Send(6, mock), 3);
  EXPECT_EQ(mock.Requests().size(), 1u);
}

// Status 80 or 90 gives result 1 and no update. At status 50 the counter decides: 9999 can't be
// raised, so nothing is posted although the result is still 0, while 41 is raised to 42 and
// posted.
TEST(Mantis, ClosedIssueOrCounterAtItsLimitPostsNothing) {
  struct TCase {
    const char* Status;
    const char* Summary;
    uint8_t Result;
  } cases[] = {{"80", "[v1.0 - 3]: EFoo (ABCD)", 1},
               {"90", "[v1.0 - 3]: EFoo (ABCD)", 1},
               {"50", "[v1.0 - 9999]: EFoo (ABCD)", 0},
               {"50", "[v1.0 - 41]: EFoo (ABCD)", 0}};
  for (const auto& c : cases) {
    // The lambda holds c by reference, which is fine because the mock is destroyed at the end of
    // the same loop pass.
    THttpMock mock([&](const std::string& m, const std::string& t, const std::string&) {
      return MantisPage(m, t, c.Status, c.Summary);
    });
    EXPECT_EQ(Send(6, mock), c.Result) << c.Summary;
    auto requests = mock.Requests();
    bool updated = Posted(requests, "POST /bug_update.php");
    // Only the last row has "41" in its summary, so this expects an update for that row and none
    // for the other three.
    EXPECT_EQ(updated, std::string(c.Summary).find("41") != std::string::npos) << c.Summary;
    if (updated) {
      // The posted summary is percent-encoded, punctuation included: "." becomes %2E and "-"
      // becomes %2D. Looking in the last request also pins the update as the final step.
      EXPECT_NE(requests.back().find("summary=%5Bv1%2E0%20%2D%2042%5D%3A%20EFoo%20%28ABCD%29"), std::string::npos)
          << requests.back();
    }
  }
}

TEST(Mantis, UpdatePostsTheTextAreasAsThePageHeldThem) {
  // What each area holds in the page, and what a browser would post back for it.
  struct TCase {
    const char* Name;
    std::string Area;
    std::string Posted;
  } cases[] = {
      {"description", "<textarea name=\"description\" rows=\"8\">First line\r\nsecond line\n\tindented  </textarea>",
       "First line\r\nsecond line\n\tindented  "},
      // The tag itself spread over lines; blanks around "=" in the text stay.
      {"additional_information", "<textarea\r\nname=\"additional_information\">a = b,  c =d\nx= y\n</textarea>",
       "a = b,  c =d\nx= y\n"},
      // The line break right after the tag is not part of the text; entities are decoded once.
      {"bugnote_text", "<textarea name=\"bugnote_text\">\n&lt;p&gt; 1 &amp;amp; &quot;q&quot; caf&#233;\n</textarea>",
       "<p> 1 &amp; \"q\" caf\xC3\xA9\n"},
  };
  std::string areas;
  for (const auto& c : cases) areas += c.Area;
  // The areas are added to the update page only, behind its ordinary inputs, so one post shows
  // both kinds of field being read.
  THttpMock mock([&](const std::string& m, const std::string& t, const std::string&) {
    TPage page = MantisPage(m, t, "50", "[v1.0 - 4]: EFoo (ABCD)");
    if (Document(t) == "bug_update_page.php") page.Body += areas;
    return page;
  });
  ASSERT_EQ(Send(6, mock), 0);
  auto requests = mock.Requests();
  ASSERT_TRUE(Posted(requests, "POST /bug_update.php"));
  // The comparison is exact, with CR LF, tabs and trailing blanks. An update sends these texts
  // back to the tracker, so anything trimmed here would change what the issue holds.
  for (const auto& c : cases) EXPECT_EQ(PostedField(requests.back(), c.Name), c.Posted) << c.Name;
  // The other fields are read as before.
  EXPECT_EQ(PostedField(requests.back(), "severity"), "50");
  EXPECT_EQ(PostedField(requests.back(), "summary"), "[v1.0 - 5]: EFoo (ABCD)");
}

// ---- Bugzilla ----

TEST(Bugzilla, NewBugIsAssignedToTheLoginWhenNoAssigneeIsGiven) {
  THttpMock mock([](const std::string& method, const std::string& target, const std::string&) -> TPage {
    std::string doc = Document(target);
    // Login and entry form share one document name and differ only by method, so the POST has to
    // be tested before the general case below.
    if (doc == "enter_bug.cgi" && method == "POST") return {200, "<a href=\"relogin.cgi\">log out</a>"};
    // The page has the search link but no link to a bug, so the sender goes on to enter a new one.
    if (doc == "buglist.cgi") return {200, "<a href=\"query.cgi?format=advanced\">Search</a>"};
    // The three values come from different places: the product from an input, the version from the
    // selected option and the component from a script line.
    if (doc == "enter_bug.cgi")
      return {200,
              "<form action=\"post_bug.cgi\"><input name=\"product\" value=\"Wave Lab\">"
              "<select name=\"version\"><option value=\"unspecified\" selected>u</option></select>"
              "<script>components[0] = \"Core\";</script>"};
    if (doc == "post_bug.cgi") return {200, "<a href=\"show_bug.cgi?id=5\">5</a><input name=\"id\" value=\"5\">"};
    if (doc == "attachment.cgi") return {200, "<a href=\"attachment.cgi?id=1\">"};
    return {404, ""};
  });
  EXPECT_EQ(Send(4, mock), 0);
  auto requests = mock.Requests();
  // The order is login, search, entry form, new bug, attachment. The size is asserted first
  // because the checks below index into the list.
  ASSERT_EQ(requests.size(), 5u);
  // The "&" after the name makes sure that the whole value is the login "tracker", which stands in
  // for the empty assignee.
  EXPECT_NE(requests[3].find("assigned_to=tracker&"), std::string::npos) << requests[3];
  EXPECT_NE(requests[3].find("version=unspecified"), std::string::npos);
  EXPECT_NE(requests[3].find("component=Core"), std::string::npos);
  EXPECT_EQ(requests[4].rfind("POST /attachment.cgi", 0), 0u);
}

TEST(Bugzilla, ClosedBugOfferingReopenGivesOne) {
  THttpMock mock([](const std::string& method, const std::string& target, const std::string&) -> TPage {
    std::string doc = Document(target);
    if (doc == "enter_bug.cgi" && method == "POST") return {200, "relogin.cgi"};
    if (doc == "buglist.cgi") return {200, "href=\"query.cgi?x\" <a href=\"show_bug.cgi?id=9\">"};
    // A bug page that offers "reopen" is taken as closed. The attribute is written VALUE here, so
    // the marker has to be found in that spelling too.
    if (doc == "show_bug.cgi")
      return {200,
              "<input name=\"form_name\" value=\"f\"><input name=\"short_desc\" value=\"[v1 - 2]: EFoo (ABCD)\">"
              "<input type=\"radio\" name=\"knob\" VALUE=\"reopen\">"};
    return {404, ""};
  });
  EXPECT_EQ(Send(4, mock), 1);
  EXPECT_FALSE(Posted(mock.Requests(), "POST /process_bug.cgi"));
  // The bug page was fetched, so the missing post comes from what that page said and not from a
  // search without a hit.
  EXPECT_TRUE(Posted(mock.Requests(), "GET /show_bug.cgi?id=9"));
}

// ---- FogBugz ----

TEST(FogBugz, NewCaseWithoutTokenOrFile) {
  THttpMock mock([](const std::string& method, const std::string& target, const std::string&) -> TPage {
    // Every FogBugz page is default.asp and only the query tells them apart. The login has no
    // query, hence the comparison with the whole target.
    if (method == "POST" && target == "/default.asp") return {200, "<a href=\"default.asp?pre=preLogOff\">"};
    if (target.find("pre=preSearch") != std::string::npos) return {200, "<form action=\"default.asp?searchFor=x\">"};
    if (target.find("command=new") != std::string::npos) return {200, "<input name=\"command\" value=\"new\">"};
    if (target.find("pre=preSubmitBug") != std::string::npos) return {200, "<a href=\"default.asp?command=resolve\">"};
    return {404, ""};
  });
  EXPECT_EQ(Send(5, mock), 0);
  auto requests = mock.Requests();
  ASSERT_EQ(requests.size(), 4u);
  // The line break in the expected text closes the target: with anything after preSubmitBug, such
  // as a token, the check would fail.
  EXPECT_EQ(requests[3].rfind("POST /default.asp?pre=preSubmitBug\n", 0), 0u) << requests[3].substr(0, 60);
  // With no file the count field is still sent, as 0, and the File1 part is left out.
  EXPECT_NE(requests[3].find("name=\"nFileCount\";\r\n\r\n0\r\n"), std::string::npos);
  EXPECT_EQ(requests[3].find("name=\"File1\""), std::string::npos);
  EXPECT_NE(requests[0].find("sPerson=tracker"), std::string::npos);
  EXPECT_EQ(requests[0].find("ID="), std::string::npos);  // no trial account
}

// The case list's link is recognised without regard to case, and so is its case number: the
// case found is the one edited and counted up.
TEST(TrackerCaseList, AnExistingCaseIsEditedByTheNumberOfItsLinkInAnyCase) {
  for (const char* link : {"default.asp?pgx=EV&amp;ixBug=42", "DEFAULT.ASP?PGX=EV&amp;IXBUG=42"}) {
    SCOPED_TRACE(link);
    THttpMock mock([&](const std::string& method, const std::string& target, const std::string&) -> TPage {
      if (method == "POST" && target == "/default.asp") return {200, "<a href=\"default.asp?pre=preLogOff\">"};
      if (target.find("pre=preSearch") != std::string::npos)
        return {200, "<form action=\"default.asp?searchFor=x\"><a href=\"" + std::string(link) + "\">42</a>"};
      // The edit page is served only for case 42. A number misread from the upper-case link would
      // end in 404 and the update would never be posted.
      if (target.find("command=edit") != std::string::npos && target.find("ixBug=42") != std::string::npos)
        return {200, "<input name=\"OK\" value=\"OK\"><input name=\"sTitle\" value=\"[v1.0 - 2]: EFoo (ABCD)\">"};
      if (target.find("pre=preSubmitBug") != std::string::npos)
        return {200, "<a href=\"default.asp?command=resolve\">"};
      return {404, ""};
    });
    EXPECT_EQ(Send(5, mock), 0);
    auto requests = mock.Requests();
    ASSERT_EQ(requests.size(), 4u);
    // The counter goes from 2 to 3, and the case number goes along in the same form so that the
    // change lands on the case that was found.
    EXPECT_NE(requests[3].find("name=\"sTitle\";\r\n\r\n[v1.0 - 3]: EFoo (ABCD)\r\n"), std::string::npos);
    EXPECT_NE(requests[3].find("name=\"ixBug\";\r\n\r\n42\r\n"), std::string::npos);
  }
}

TEST(TrackerResult, SearchFailureReadsItsTextAndAnEmptyError) {
  // The last error is shared by the whole process, so it is cleared before the check.
  ClearLastReporterError();
  THTTPResponse response;
  // Step 5 selects the search text. The untouched response supplies code 0 and an empty message,
  // which still appears between its quotes.
  TrackerSendError(Report(), 5, response);
  EXPECT_EQ(LastReporterErrorMessage(), "Invalid search request.\r\n\r\nError Code: 0\r\nError Message: \"\"");
  EXPECT_EQ(LastReporterErrorCode(), eeWebTrakerError);
  // The credentials go between scheme and host. With every part but the port empty only ":8080" is
  // left, the form that Send passes as its proxy.
  EXPECT_EQ(TrackerUrlText("http://bugs.test/mantis", "u", "p", ""), "http://u:p@bugs.test/mantis");
  EXPECT_EQ(TrackerUrlText("", "", "", "8080"), ":8080");
}

}  // namespace
