// The three tracker senders: each drives its tracker's own pages as a browser would.
#include "reporter/RepWebTools/RepWebTrackers.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"
#include "reporter/RepCore.h"

// Sends a crash report to a web bug tracker by posting that tracker's own forms over one
// connection. Send opens the connection and hands it with the report to the File method of the
// tracker class. Each File logs in, searches for the bug id, then either files a new report or
// updates the first one found. State passes through the connection: form fields are read from its
// last Response, so a request must be filled before Execute fetches the next page. A step that
// fails returns its own number at once, and the steps after it do not run.
std::unique_ptr<THTTPConnectionBase> THTTPSendReport::NewConnection(const std::string& url,
                                                                    const std::string& proxyUrl) {
  if (!ConnectionClass) throw Exception("No connection class for the tracker.");
  auto connection = ConnectionClass(url, proxyUrl);
  connection->Connect();
  return connection;
}

// Fetches single entries that a sender places in a field of its choice, such as ZZ_OSType into
// "os". The same list is also passed whole to AddFields in each create and update request.
std::string CustomFieldValue(const TStrings& fields, const std::string& name) { return fields.Values(name); }

namespace {

// The connection is closed, with its progress, however the sender ends.
struct TConnectionEnd {
  // Not owned: the connection must outlive this guard.
  THTTPConnectionBase& Connection;
  ~TConnectionEnd() {
    // A destructor is noexcept by default, so an Exception that left it would end the program, and
    // during unwinding it would also hide the first error.
    try {
      Connection.Disconnect();
    } catch (const Exception&) {
      // The sender's result stands.
    }
  }
};

}  // namespace

// Returns the code from File: 0 when the report was posted or its counter is at the limit, 1 when
// the existing report's state rules out an update, 3 for the login, 4 for the project, 5 for the
// search, 6 for a new report and 7 for an update. An exception from NewConnection leaves before
// the end guard exists, so no Disconnect follows it from here.
uint8_t THTTPSendReport::Send(const std::string& version, const std::string& exceptionType,
                              const std::string& exceptionText, const std::string& bugId, const std::string& baseUrl,
                              const std::string& proxyUrl, const std::string& user, const std::string& password,
                              const std::string& project, const std::string& category, const std::string& assignee,
                              const std::string& attached, const TStrings& customFields, THTTPResponse& response) {
  // The values are matched by position and nearly all are strings, so two swapped ones would still
  // compile. Keep this order equal to that of TTrackerReport.
  const TTrackerReport report{version, exceptionType, exceptionText, bugId,    user,        password,
                              project, category,      assignee,      attached, customFields};
  auto connection = NewConnection(baseUrl, proxyUrl);
  // Declared after the connection and so destroyed before it: Disconnect runs while the object
  // still exists, on a return as well as on an exception.
  TConnectionEnd end{*connection};
  connection->Progress(2, 0);
  return File(*connection, report, response);
}

// Login, project choice and search come first, each checked by the page that answers and a piece
// of its markup. Only the last request of either branch passes true to Execute to report progress.
uint8_t THTTPMantisSendReport::File(THTTPConnectionBase& c, const TTrackerReport& r, THTTPResponse& response) {
  // These names are looked up among captions in the tracker's pages, so they are converted once
  // before use. The other values go to AddField as they came.
  const std::string project = Utf8EncodeText(r.Project), category = Utf8EncodeText(r.Category),
                    assignee = Utf8EncodeText(r.Assignee);
  c.SetRequest("login.php", 1);
  c.AddField("return", "login_select_proj_page.php");
  c.AddField("username", r.User);
  c.AddField("password", r.Password);
  // The project_id selection must be on this page, because the next request picks its option by
  // the shown project name.
  if (!c.Execute(response, false) || !c.ReplyMatches("login_select_proj_page.php", "name=\"project_id\"", "")) return 3;
  c.Progress(3, 0);
  c.SetRequest("set_project.php", 1);
  c.AddOptionFieldByText("project_id", project);
  if (!c.Execute(response, false)) return 4;
  // The project may follow the tag directly or after a blank: for "Demo", either ">Demo</option>"
  // or " Demo</option>" is accepted.
  if (!c.ReplyMatches("my_view_page.php", ">" + project + "</option>", "") &&
      !c.ReplyMatches("my_view_page.php", " " + project + "</option>", ""))
    return 4;
  c.Progress(4, 0);
  c.SetRequest("view_all_set.php?f=3", 1);
  c.AddField("type", "1");
  c.AddField("page_number", "1");
  c.AddField("view_type", "simple");
  c.AddSearchField("search", r.ExceptionType, r.BugId);
  if (!c.Execute(response, false)) return 5;
  if (!c.ReplyMatches("view_all_bug_page.php", "name=\"reset_query_button\"", "") &&
      !c.ReplyMatches("view_all_bug_page.php", "name=\"source_query_id\"", ""))
    return 5;
  // The original text is kept for reading the bug number; the lower-case copy serves only the
  // tests for a link.
  const std::string list = c.Response->Content;
  const std::string lower = LowerCase(list);
  // Either edit link, simple or advanced, means that the search found a report. With neither, a
  // new one is filed.
  if (lower.find("bug_update_page.php?bug_id=") == std::string::npos &&
      lower.find("bug_update_advanced_page.php?bug_id=") == std::string::npos) {
    c.SetRequest("bug_report_advanced_page.php", 0);
    // The form has to offer a file input, as the attachment is posted under the name "file" below.
    if (!c.Execute(response, false) ||
        !c.ReplyMatches("bug_report_advanced_page.php", "name=\"file\" type=\"file\"", ""))
      return 6;
    c.SetRequest("bug_report.php", 2);
    // Input and select fields repeat what the form page holds, so ids and the token go back as the
    // tracker issued them. The page must still be the last response here.
    c.AddInputField("m_id");
    c.AddInputField("project_id");
    c.AddOptionFieldByText("handler_id", assignee);
    c.AddOptionFieldByText("category", category);
    c.AddField("reproducibility", "10");
    c.AddSelectField("severity");
    c.AddSelectField("priority");
    c.AddInputField("platform");
    c.AddField("os", CustomFieldValue(r.CustomFields, "ZZ_OSType"));
    c.AddField("os_build", CustomFieldValue(r.CustomFields, "ZZ_OSBuild"));
    c.AddField("build", r.Version);
    c.AddSummaryField("summary", r.Version, r.ExceptionType, r.BugId);
    c.AddField("description", r.ExceptionText);
    c.AddField("steps_to_reproduce", CustomFieldValue(r.CustomFields, "ZZ_ReproduceText"));
    c.AddField("additional_info", "");
    c.AddField("view_state", "10");
    c.AddInputField("report_stay");
    c.AddInputField("bug_report_token");
    c.AddFields(r.CustomFields);
    if (!r.Attached.empty()) c.Files->Add("file=" + r.Attached);
    if (c.Execute(response, true) && c.ReplyMatches("bug_report.php", "href=\"view.php?id=", "")) return 0;
    return 6;
  }
  c.Progress(5, 0);
  std::string number;
  // Only the first hit is updated, even if the search lists several. The simple link is tried
  // first and the advanced one only when that gives no number.
  HtmlTextAfterMarker(list, "bug_update_page.php?bug_id=", 1, number);
  if (number.empty()) HtmlTextAfterMarker(list, "bug_update_advanced_page.php?bug_id=", 1, number);
  c.SetRequest("bug_update_page.php", 0);
  c.AddField("bug_id", number);
  if (!c.Execute(response, false) || !c.ReplyMatches("bug_update_page.php", "name=\"severity\"", "")) return 7;
  c.SetRequest("bug_update.php", 1);
  // This comes before the status test, so a report at its limit gives 0 whatever its status, and
  // the prepared request is never sent.
  if (!c.AddCountedSummary("summary")) return 0;  // the counter has reached its limit
  std::string status;
  HtmlSelectValue(c.Response->Content, "status", status);
  // With either of these values the result is 1 and nothing is posted.
  if (status == "80" || status == "90") return 1;
  c.AddField("bug_id", number);
  c.AddInputField("update_mode");
  // The existing values are read from the edit page and sent back. What the new crash contributes
  // is the counted summary, the version and the custom fields.
  for (const char* name :
       {"category", "severity", "reproducibility", "reporter_id", "view_state", "handler_id", "priority", "resolution"})
    c.AddSelectField(name);
  for (const char* name : {"description", "additional_information", "bugnote_text"}) c.AddTextAreaField(name);
  c.AddField("build", r.Version);
  c.AddInputField("bug_update_token");
  c.AddFields(r.CustomFields);
  // The tracker may answer on the update page itself or redirect to the report's view; both count
  // as success.
  if (c.Execute(response, true) && (c.ReplyMatches("bug_update.php", "href=\"view.php?id=", "") ||
                                    c.ReplyMatches("view.php", "href=\"view.php?id=", "")))
    return 0;
  return 7;
}

namespace {

// The version field: the version itself when the page offers it, else the page's selection.
void AddVersionField(THTTPConnectionBase& c, const std::string& version) {
  // The match is exact: version 1.2 needs <option value="1.2"> with nothing more in the tag. An
  // option written with a further "selected" attribute is missed here, but the page's selection
  // then yields the same version.
  if (c.Response->Content.find("<option value=\"" + version + "\">") != std::string::npos)
    c.AddField("version", version);
  else
    c.AddSelectField("version");
}

}  // namespace

// The search precedes the opening of the product's entry form, so progress 4 comes before 3, and a
// failed search returns 5 before 4 is possible. Code watching the progress must not expect rising
// numbers.
uint8_t THTTPBugzillaSendReport::File(THTTPConnectionBase& c, const TTrackerReport& r, THTTPResponse& response) {
  c.SetRequest("enter_bug.cgi", 1);
  c.AddField("project", r.Project);
  c.AddField("Bugzilla_login", r.User);
  c.AddField("Bugzilla_password", r.Password);
  if (!c.Execute(response, false) || !c.ReplyMatches("enter_bug.cgi", "relogin.cgi", "")) return 3;
  c.Progress(4, 0);
  c.SetRequest("buglist.cgi", 0);
  c.AddField("query_format", "specific");
  c.AddField("order", "relevance desc");
  c.AddField("bug_status", "__all__");
  c.AddField("product", r.Project);
  // The exception type is left empty, so this search rests on the bug id alone.
  c.AddSearchField("content", "", r.BugId);
  if (!c.Execute(response, false) || !c.ReplyMatches("buglist.cgi", "href=\"query.cgi?", "")) return 5;
  const std::string list = c.Response->Content;
  if (LowerCase(list).find("show_bug.cgi?id=") == std::string::npos) {
    c.Progress(3, 0);
    c.SetRequest("enter_bug.cgi", 0);
    c.AddField("product", r.Project);
    if (!c.Execute(response, false) || !c.ReplyMatches("enter_bug.cgi", "action=\"post_bug.cgi\"", "")) return 4;
    c.SetRequest("post_bug.cgi", 1);
    c.AddInputField("product");
    AddVersionField(c, r.Version);
    c.AddSelectField("component");
    // Without a selected component, the first entry of the page's script array is used:
    // components[0] = "Core" gives Core.
    if (c.Fields->Values("component").empty()) {
      size_t position = 0;
      std::string component;
      HtmlElementText(c.Response->Content, "components[0] = \"", {"\""}, position, component);
      // An entry may already stand in the list with an empty value. It is replaced in place, so
      // that the field is not posted twice.
      int32_t index = c.Fields->IndexOfName("component");
      if (index >= 0)
        c.Fields->SetStrings(index, "component=" + component);
      else
        c.AddField("component", component);
    }
    for (const char* name : {"rep_platform", "op_sys", "priority", "bug_severity", "target_milestone"})
      c.AddSelectField(name);
    c.AddInputField("bug_status");
    // Without an assignee the report goes to the user who logged in.
    c.AddField("assigned_to", r.Assignee.empty() ? r.User : r.Assignee);
    for (const char* name : {"qa_contact", "cc", "estimated_time", "deadline", "bug_file_loc"}) c.AddInputField(name);
    c.AddSummaryField("short_desc", r.Version, r.ExceptionType, r.BugId);
    std::string comment;
    THTTPConnectionBase::JoinNoteText(r.ExceptionText, CustomFieldValue(r.CustomFields, "ZZ_ReproduceText"), comment);
    c.AddField("comment", comment);
    for (const char* name : {"keywords", "dependson", "blocked"}) c.AddInputField(name);
    c.AddField("form_name", "enter_bug");
    // The status was tried as an input above; here it is added only if the page has it as a
    // selection.
    std::string status;
    if (HtmlSelectValue(c.Response->Content, "bug_status", status)) c.AddField("bug_status", status);
    c.AddFields(r.CustomFields);
    // The attachment needs the id of a stored bug, so filing takes two requests. A 6 from here
    // concerns the bug itself; a 6 from the upload below comes when the bug already exists.
    if (!c.Execute(response, false) || !c.ReplyMatches("post_bug.cgi", "show_bug.cgi?id=", "")) return 6;
    std::string id;
    HtmlInputValue(c.Response->Content, "id", id);
    c.SetRequest("attachment.cgi", 2);
    c.AddField("bugid", id);
    c.AddField("action", "insert");
    c.AddField("description", "FILE");
    c.AddField("contenttypemethod", "list");
    c.AddField("contenttypeselection", "application/octet-stream");
    c.AddField("contenttypeentry", "");
    for (const char* flag : {"flag_type-1", "flag_type-2", "flag_type-3", "flag_type-4"}) c.AddField(flag, "X");
    c.AddField("comment", "");
    if (!r.Attached.empty()) c.Files->Add("data=" + r.Attached);
    return c.Execute(response, true) && c.ReplyMatches("attachment.cgi", "attachment.cgi", "") ? 0 : 6;
  }
  c.Progress(5, 0);
  std::string number;
  HtmlTextAfterMarker(list, "show_bug.cgi?id=", 1, number);
  c.SetRequest("show_bug.cgi", 0);
  c.AddField("id", number);
  if (!c.Execute(response, false)) return 7;
  // Any one of the three markers is enough to accept the page as an edit form.
  if (!c.ReplyMatches("show_bug.cgi", "name=\"form_name\"", "") &&
      !c.ReplyMatches("show_bug.cgi", "type=\"hidden\" id=\"component\"", "") &&
      !c.ReplyMatches("show_bug.cgi", "select id=\"component\" name=\"component\"", ""))
    return 7;
  c.SetRequest("process_bug.cgi", 1);
  if (!c.AddCountedSummary("short_desc")) return 0;
  // An offer to reopen in the edit page ends with 1 before the update is posted. The page is
  // lowered first, so the case of the markup does not matter.
  std::string page = LowerCase(c.Response->Content);
  if (page.find("value=\"reopen\"") != std::string::npos || page.find("value=\"reopened\"") != std::string::npos)
    return 1;
  for (const char* name : {"delta_ts", "longdesclength", "id", "alias"}) c.AddInputField(name);
  std::string location;
  if (HtmlInputValue(c.Response->Content, "bug_file_loc", location))
    c.AddField("bug_file_loc", location);
  else
    c.AddField("bug_file_loc", "");
  for (const char* name : {"product", "component", "rep_platform", "op_sys"}) c.AddSelectField(name);
  AddVersionField(c, r.Version);
  for (const char* name : {"priority", "bug_severity", "target_milestone"}) c.AddSelectField(name);
  for (const char* name : {"newcc", "cc", "qa_contact", "bug_file_loc", "status_whiteboard", "keywords"})
    c.AddInputField(name);
  c.AddField("flag_type-6", "X");
  for (const char* name : {"requestee_type-6", "dependson", "blocked"}) c.AddInputField(name);
  c.AddTextAreaField("comment");
  c.AddField("knob", "none");
  c.AddSelectField("resolution");
  for (const char* name : {"dup_id", "assigned_to", "form_name"}) c.AddInputField(name);
  c.AddFields(r.CustomFields);
  if (!c.Execute(response, true)) return 7;
  return c.ReplyMatches("process_bug.cgi", "show_bug.cgi?id=", "") ? 0 : 7;
}

// Every request goes to default.asp, with its parameters choosing the action. The page name
// therefore tells little about a reply, and the markup looked for in it decides.
uint8_t THTTPFogBugzSendReport::File(THTTPConnectionBase& c, const TTrackerReport& r, THTTPResponse& response) {
  c.SetRequest("default.asp", 1);
  c.AddField("pre", "preLogon");
  c.AddField("sPerson", r.User);
  c.AddField("sPassword", r.Password);
  c.AddField("fRememberPassword", "0");
  std::string trial = CustomFieldValue(r.CustomFields, "FogBugzTrialID");
  // The ID field is sent only when the custom fields carry a trial id.
  if (!trial.empty()) c.AddField("ID", trial);
  if (!c.Execute(response, false) || !c.ReplyMatches("default.asp", "pre=preLogOff", "")) return 3;
  c.Progress(4, 0);
  c.SetRequest("default.asp", 0);
  c.AddField("pre", "preSearch");
  c.AddField("pg", "pgList");
  c.AddField("pgBack", "pgSearch");
  c.AddField("search", "1");
  c.AddField("bAlsoSearchClosedBugs", "ON");
  // Type and id are joined into one phrase: EMyError and 1A2B become "EMyError (1A2B)".
  c.AddField("searchFor", r.ExceptionType + " (" + r.BugId + ")");
  if (!c.Execute(response, false) || !c.ReplyMatches("default.asp", "searchFor=", "")) return 5;
  const std::string list = c.Response->Content;
  const std::string lower = LowerCase(list);
  // Builds the submit address from the last response, so call it after the edit form has arrived
  // and before the next Execute. The token is the text from "sActionToken=" to the next quote; for
  // abc the address ends in "&sActionToken=abc", and without a token that part is omitted.
  auto submitPage = [&] {
    size_t position = 0;
    std::string token;
    HtmlElementText(c.Response->Content, "sActionToken=", {"\""}, position, token);
    return token.empty() ? std::string("default.asp?pre=preSubmitBug")
                         : "default.asp?pre=preSubmitBug&sActionToken=" + token;
  };
  // Both literals are in lower case because they are compared with the lowered page, and the
  // second has "&amp;" because the raw markup is searched, not decoded text.
  if (lower.find("default.asp?pg=pgeditbug") == std::string::npos &&
      lower.find("default.asp?pgx=ev&amp;ixbug=") == std::string::npos) {
    c.Progress(3, 0);
    c.SetRequest("default.asp", 0);
    c.AddField("command", "new");
    c.AddField("pg", "pgEditBug");
    if (!c.Execute(response, false) || LowerCase(c.Response->PageName) != "default.asp") return 6;
    c.SetRequest(submitPage(), 2);
    for (const char* name : {"command", "dtTimeStamp", "ixBug", "ixBugEventLatest", "ixPersonLastOwner",
                             "ixDiscussTopic", "ixScreenshot", "sOriginalTitle"})
      c.AddInputField(name);
    c.AddSummaryField("sTitle", r.Version, r.ExceptionType, r.BugId);
    std::string event;
    THTTPConnectionBase::JoinNoteText(r.ExceptionText, CustomFieldValue(r.CustomFields, "ZZ_ReproduceText"), event);
    c.AddField("sEvent", event);
    c.AddOptionFieldByText("ixProject", r.Project);
    // Areas are matched by a caption that includes the project: Shop and Core give "Shop: Core".
    c.AddOptionFieldByText("ixArea", r.Project + ": " + r.Category);
    if (!r.Assignee.empty())
      c.AddOptionFieldByText("ixPersonAssignedTo", r.Assignee);
    else
      c.AddSelectField("ixPersonAssignedTo");
    c.AddSelectField("ixCategory");
    c.AddSelectField("ixFixFor");
    c.AddField("ixPriority", "1");
    c.AddInputField("sDueDate");
    c.AddInputField("sDueTime");
    c.AddField("hrsCurrEstNew", "");
    for (const char* name : {"hrsElapsedNew", "omitAtt", "fIEFileBrowse"}) c.AddInputField(name);
    c.AddField("sVersion", r.Version);
    c.AddInputField("sComputer");
    c.AddInputField("dblTimeStamp");
    c.AddFields(r.CustomFields);
    // The count must agree with the file entries: "1" goes with File1, "0" with none.
    if (!r.Attached.empty()) {
      c.AddField("nFileCount", "1");
      c.Files->Add("File1=" + r.Attached);
    } else {
      c.AddField("nFileCount", "0");
    }
    return c.Execute(response, true) && c.ReplyMatches("default.asp", "command=resolve", "") ? 0 : 6;
  }
  c.Progress(5, 0);
  // Found without regard to case, as the case's link was.
  std::string number;
  HtmlTextAfterMarker(list, "ixBug=", 1, number);
  c.SetRequest("default.asp", 0);
  c.AddField("pg", "pgEditBug");
  c.AddField("command", "edit");
  c.AddField("ixBug", number);
  if (!c.Execute(response, false) || !c.ReplyMatches("default.asp", "name=\"OK\"", "")) return 7;
  c.SetRequest(submitPage(), 2);
  if (!c.AddCountedSummary("sTitle")) return 0;
  // A link to edit release notes on the case page ends with 1, and the update is not sent.
  if (LowerCase(c.Response->Content).find("default.asp?pg=pgeditreleasenotes") != std::string::npos) return 1;
  c.AddInputField("command");
  c.AddInputField("dtTimeStamp");
  // The number comes from the search result, the same one that opened this edit page.
  c.AddField("ixBug", number);
  for (const char* name :
       {"ixBugEventLatest", "ixPersonLastOwner", "ixDiscussTopic", "ixScreenshot", "sOriginalTitle", "sEvent"})
    c.AddInputField(name);
  for (const char* name : {"ixProject", "ixArea", "ixPersonAssignedTo", "ixCategory", "ixFixFor", "ixPriority"})
    c.AddSelectField(name);
  for (const char* name : {"sDueDate", "sDueTime", "hrsCurrEstNew", "hrsElapsedNew", "dblTimeStamp", "fIEFileBrowse",
                           "fIEFileBrowse", "hrsCurrEstNew", "idSubscriptionState", "ixDiscussTopic",
                           "ixPersonLastOwner", "nFileCount", "omitAtt", "sComputer"})
    c.AddInputField(name);
  c.AddTextAreaField("sEvent");
  c.AddInputField("sOriginalTitle");
  c.AddField("sVersion", r.Version);
  c.AddFields(r.CustomFields);
  return c.Execute(response, true) && c.ReplyMatches("default.asp", "command=resolve", "") ? 0 : 7;
}
