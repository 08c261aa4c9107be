/*
 * Checks the web tools from the bottom up: taking addresses apart and joining them, building form
 * bodies, reading values out of HTML forms, and finally the connection that uses all of this. The
 * string functions run over tables of cases, with outputs often filled beforehand so that a value
 * left unwritten shows. The connection tests talk to a loopback server that serves a temporary
 * folder. There a request is set first, then its fields are added, then it is executed. The
 * connection keeps the last page it received, and later calls read fields and markers from it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "reporter/RepWebTools.h"
#include "tests/platform/net/LoopbackServer.h"

namespace {

// Port 0 stands for an address that names no port. When Ok is false the remaining members are not
// compared.
struct TUrlCase {
  const char* Url;
  bool Ok;
  const char *Scheme, *User, *Password, *Host;
  uint16_t Port;
  const char* Path;
};

TEST(WebUrls, ParseUrlReadsEachPart) {
  const TUrlCase cases[] = {
      {"http://host/folder", true, "http", "", "", "host", 0, "folder"},
      {"http://host/folder:8080", true, "http", "", "", "host", 8080, "folder"},
      {"http://host/folder:8080/", true, "http", "", "", "host", 8080, "folder"},
      {"http://user:pw@host/folder/page.php", true, "http", "user", "pw", "host", 0, "folder/page.php"},
      {"http://user@host/x", true, "http", "user", "", "host", 0, "x"},
      {"ftp://a:b:c@h:2121/up/", true, "ftp", "a", "b:c", "h", 2121, "up"},
      {"https://secure.test", true, "https", "", "", "secure.test", 0, ""},
      {" host.test:81/a?b=c ", true, "", "", "", "host.test", 81, "a?b=c"},
      {"http://host:abc/", false, "", "", "", "", 0, ""},
      {"http://host:99999/", false, "", "", "", "", 0, ""},
  };
  for (const auto& c : cases) {
    std::string scheme, user, path, host, password;
    // No case expects port 7, so a port that ParseUrl leaves unwritten is noticed.
    uint16_t port = 7;
    EXPECT_EQ(ParseUrl(c.Url, scheme, user, port, path, host, password), c.Ok) << c.Url;
    if (!c.Ok) continue;
    EXPECT_EQ(scheme, c.Scheme) << c.Url;
    EXPECT_EQ(user, c.User) << c.Url;
    EXPECT_EQ(password, c.Password) << c.Url;
    EXPECT_EQ(host, c.Host) << c.Url;
    EXPECT_EQ(port, c.Port) << c.Url;
    EXPECT_EQ(path, c.Path) << c.Url;
  }
}

TEST(WebUrls, JoinSplitAndEncode) {
  std::string url = "http://h/x";
  // The port is put behind the path, not behind the host. ParseUrl accepts this form, so a joined
  // address can be taken apart again.
  JoinUrl(url, "u", "p", 8080);
  EXPECT_EQ(url, "http://u:p@h/x:8080");
  url = "";
  JoinUrl(url, "", "", 8080);
  EXPECT_EQ(url, ":8080");  // the joined form of an empty proxy address
  std::string folder, document, query;
  SplitPathQuery("/a/b/page.php?x=1/2", folder, document, query);
  EXPECT_EQ(folder, "/a/b/");  // a "/" of the query is no folder
  SplitPathQuery("/a/b/page.php?x=1", folder, document, query);
  EXPECT_EQ(folder, "/a/b/");
  EXPECT_EQ(document, "page.php");
  EXPECT_EQ(query, "?x=1");
  SplitPathQuery("page.php", folder, document, query);
  EXPECT_EQ(folder, "");
  EXPECT_EQ(document, "page.php");
  // Encoding works byte by byte: the two UTF-8 bytes of the accented letter become two escapes,
  // and "-" is escaped as well.
  EXPECT_EQ(UrlEncode("a b/c-\xC3\xA9"), "a%20b%2Fc%2D%C3%A9");
  std::string boundary = MultipartBoundary();
  // The 39 characters are 27 dashes followed by 12 upper-case hexadecimal digits.
  ASSERT_EQ(boundary.size(), 39u);
  EXPECT_EQ(boundary.substr(0, 27), std::string(27, '-'));
  EXPECT_EQ(boundary.find_first_not_of("0123456789ABCDEF", 27), std::string::npos);
}

// A request goes to folder + document + query: the three parts must give the path back, also
// when the query holds a "/" (a return address after a redirection).
TEST(WebUrls, SplitPathQueryGivesThePathBack) {
  struct TCase {
    const char *Path, *Folder, *Document, *Query;
  };
  const TCase cases[] = {
      {"/a/b/page.php?x=1/2", "/a/b/", "page.php", "?x=1/2"},
      {"/m/login.php?return=/m/view.php?id=3", "/m/", "login.php", "?return=/m/view.php?id=3"},
      {"view.php?id=/7", "", "view.php", "?id=/7"},
      {"/a/b/page.php?x=1", "/a/b/", "page.php", "?x=1"},
      {"/a/b/", "/a/b/", "", ""},
      {"page.php", "", "page.php", ""},
  };
  for (const auto& c : cases) {
    // The parts start as "old" because an absent folder, document or query must come back empty
    // and not keep its former value.
    std::string folder = "old", document = "old", query = "old";
    SplitPathQuery(c.Path, folder, document, query);
    EXPECT_EQ(folder, c.Folder) << c.Path;
    EXPECT_EQ(document, c.Document) << c.Path;
    EXPECT_EQ(query, c.Query) << c.Path;
    EXPECT_EQ(folder + document + query, c.Path) << c.Path;
  }
}

// Each file entry has the form "field=path". The fields come first in the body although the files
// are the first argument, and only the last part of a path is sent as file name. A file that can't
// be read keeps its part, with empty name and content, so the body is built all the same.
TEST(WebUrls, MultipartBodyIsBuiltByHand) {
  TTempFolder folder;
  WriteTextFile(folder / "a.zip", "ZIP");
  TStringList files, fields;
  fields.Add("user=Ann");
  files.Add("el_upload_file_0=" + (folder / "a.zip"));
  files.Add("el_upload_file_1=" + (folder / "missing.zip"));
  EXPECT_EQ(BuildMultipartBody(files, fields, "B"),
            "--B\r\nContent-Disposition: form-data; name=\"user\";\r\n\r\nAnn\r\n"
            "--B\r\nContent-Disposition: form-data; name=\"el_upload_file_0\"; filename=\"a.zip\";\r\n"
            "Content-Type: application/octet-stream\r\n\r\nZIP\r\n"
            "--B\r\nContent-Disposition: form-data; name=\"el_upload_file_1\"; filename=\"\";\r\n"
            "Content-Type: application/octet-stream\r\n\r\n\r\n"
            "--B--\r\n");
  // Each control character becomes one blank, so the length stays the same: CR LF turns into two
  // blanks and the tab into one.
  std::string text = "a\r\nb\tc";
  ControlCharsToBlanks(text);
  EXPECT_EQ(text, "a  b c");
}

// ---- Form scanning ----

struct TInputCase {
  // When Found is false, Value is still compared: the scanner has to empty its output.
  const char* Html;
  const char* Name;
  bool Found;
  const char* Value;
};

// Names are compared without regard to case, and a ">" inside quotes does not end the tag. An
// input with an empty value does not end the search: of the two inputs named "empty", the second
// one supplies the result.
TEST(FormScanner, InputsTextAreasAndSelects) {
  const TInputCase inputs[] = {
      {"<form><input name=x value=1></form>", "x", true, "1"},
      {"<input value=1 name=x>", "x", false, ""},  // value before name is not found
      {"<INPUT NAME = 'summary' VALUE = 'two words' />", "summary", true, "two words"},
      {"<input type=\"hidden\" name=\"token\" value=\"a&amp;b\">", "TOKEN", true, "a&b"},
      {"<input name=\"empty\" value=\"\"><input name=\"empty\" value=\"second\">", "empty", true, "second"},
      {"<input name=\"a>b\" value=\"q\">", "a>b", true, "q"},
      {"no inputs", "x", false, ""},
  };
  for (const auto& c : inputs) {
    std::string value = "old";
    EXPECT_EQ(HtmlInputValue(c.Html, c.Name, value), c.Found) << c.Html;
    EXPECT_EQ(value, c.Value) << c.Html;
  }
  std::string value;
  // This reader trims the text. HtmlTextAreaFormValue, tested further down, keeps the blanks, so
  // the two can't be exchanged where the text is posted back.
  EXPECT_TRUE(HtmlTextAreaValue("<textarea name=\"note\" rows=3> first line </textarea>", "note", value));
  EXPECT_EQ(value, "first line");
  // One select has a selected option, one has none, and one indents its text with non-breaking
  // spaces.
  const std::string select =
      "<select name=\"severity\"><option value=\"10\">minor</option><option value=\"50\" selected>major</option>"
      "</select><select name=\"empty\"><option value=\"1\">one</option></select>"
      "<select name=\"project_id\"><option value=\"7\">&nbsp;&nbsp;&nbsp; Wave Lab</option></select>";
  EXPECT_TRUE(HtmlSelectValue(select, "severity", value));
  EXPECT_EQ(value, "50");
  // A select without a selected option counts as found but gives an empty value; its first option
  // is not taken in its place.
  EXPECT_TRUE(HtmlSelectValue(select, "empty", value));
  EXPECT_EQ(value, "");
  // The option text is matched without regard to case, and leading "&nbsp;" entities and blanks
  // are skipped, so the indented "Wave Lab" gives 7.
  EXPECT_TRUE(HtmlSelectValueByText(select, "severity", "MINOR", value));
  EXPECT_EQ(value, "10");
  EXPECT_TRUE(HtmlSelectValueByText(select, "project_id", "Wave Lab", value));
  EXPECT_EQ(value, "7");
  EXPECT_FALSE(HtmlSelectValue(select, "missing", value));
  std::string number;
  // The text is read from the end of the marker up to the closing quote, which leaves just the
  // number.
  HtmlTextAfterMarker("<a href=\"show_bug.cgi?id=123\">bug</a>", "show_bug.cgi?id=", 1, number);
  EXPECT_EQ(number, "123");
}

// One line break right after the tag is dropped, with CR LF counting as one, so two of them leave
// the second. All other blanks stay. An area without an end tag runs to the end of the page, but a
// start tag that is never closed is not found.
TEST(FormScanner, TextAreasAreReadAsAFormWouldPostThem) {
  struct TCase {
    std::string Html;
    const char* Name;
    bool Found;
    std::string Value;
  } cases[] = {
      {"<textarea name=\"d\">one\r\ntwo\n\tthree </textarea>", "d", true, "one\r\ntwo\n\tthree "},
      {"<textarea name=\"d\">\r\n\r\nafter a blank line</textarea>", "d", true, "\r\nafter a blank line"},
      {"<textarea name=\"d\">\n</textarea>", "d", true, ""},
      {"<textarea name=\"d\"> a = b =c</textarea>", "d", true, " a = b =c"},
      {"<TEXTAREA\tNAME = 'D' title=\"x>y\">&lt;a&gt; &amp;amp; &#65;</TEXTAREA>", "d", true, "<a> &amp; A"},
      {"<textarea name=\"a\">first</textarea>\n<textarea name=\"b\">second\nline</textarea>", "b", true,
       "second\nline"},
      {"<textarea name=\"d\">no end\n", "d", true, "no end\n"},
      {"<textarea name=\"d\" rows=3", "d", false, ""},
      {"<textarea name=\"other\">x</textarea>", "d", false, ""},
  };
  for (const auto& c : cases) {
    std::string value = "old";
    EXPECT_EQ(HtmlTextAreaFormValue(c.Html, c.Name, value), c.Found) << c.Html;
    EXPECT_EQ(value, c.Value) << c.Html;
  }
}

// A decoded "&" must not begin a new entity: "&amp;lt;" ends as "&lt;", not as "<". Decimal
// numbers become UTF-8, so 8364 (U+20AC) gives three bytes. Hexadecimal references, empty ones and
// numbers beyond the Unicode range stay as they are.
TEST(FormScanner, EntitiesAreDecodedInOnePass) {
  const std::pair<const char*, const char*> cases[] = {
      {"&amp;lt;", "&lt;"},
      {"&lt;b&gt;", "<b>"},
      {"&#233;t&#233;", "\xC3\xA9t\xC3\xA9"},
      {"&#8364;", "\xE2\x82\xAC"},
      {"&#x41;", "&#x41;"},
      {"&#;&#99999999;", "&#;&#99999999;"},
      {"a&b", "a&b"},
  };
  for (const auto& [in, out] : cases) {
    // Decoding happens in place, so each case needs a string of its own.
    std::string text = in;
    DecodeNumericEntities(text);
    EXPECT_EQ(text, out) << in;
  }
}

// ---- The connection, against the loopback server ----

class TRecordingConnection : public THTTPConnectionBase {
 public:
  using THTTPConnectionBase::THTTPConnectionBase;
  // Keeps the reports in the order they arrive, so that Codes.back() is the latest one.
  void Progress(int32_t code, int32_t value) override { Codes.emplace_back(code, value); }
  std::vector<std::pair<int32_t, int32_t>> Codes;
};

// Gives each test its own folder and server. Both files are called small.txt but differ in
// content, so the text received tells which folder a request really reached.
class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(Root / "folder");
    WriteTextFile(Root / "small.txt", "top");
    WriteTextFile(Root / "folder/small.txt", "in folder\r\nline");
    Server = std::make_unique<TLoopbackServer>("http", Root.Path());
  }
  // Declared before the server because members are destroyed in reverse order: the folder then
  // outlives the server that serves from it.
  TTempFolder Root;
  std::unique_ptr<TLoopbackServer> Server;
};

// No request is sent here, as the constructor already settles these values. The scheme chooses
// port 443 or 80, an address without a path gets "/", and "a/b?q=1" loses its query and gains a
// closing "/". A proxy named without a port gets 8080.
TEST_F(ConnectionTest, SecureBareHostTakesPort443AndTheRootFolder) {
  TRecordingConnection https("https://secure.test", ":8080");
  EXPECT_EQ(https.Port, 443);
  EXPECT_EQ(https.PathPrefix, "/");
  EXPECT_EQ(https.ProxyEnabled, 0);  // ":8080" is an empty proxy address joined with its port
  TRecordingConnection proxied("http://h.test/a/b?q=1", "proxy.test");
  EXPECT_EQ(proxied.Port, 80);
  EXPECT_EQ(proxied.PathPrefix, "a/b/");
  EXPECT_EQ(proxied.ProxyEnabled, 1);
  EXPECT_EQ(proxied.Proxy.Port, 8080);
}

// The tracker joins the proxy credentials to the proxy address even when the address is empty:
// without a server name there is no proxy to go through, and the connection goes direct.
TEST(ConnectionProxy, AProxyIsUsedOnlyWithAServerName) {
  struct TCase {
    const char *Address, *User, *Password;
    uint16_t Port;
    uint8_t Enabled;
    const char *Server, *ProxyUser, *ProxyPassword;
    uint16_t ProxyPort;
  };
  // The first three rows have no server name and go direct, whatever credentials or port they
  // carry. In the fourth row port 0 means none given, and the connection fills in 8080.
  const TCase cases[] = {
      {"", "", "", 8080, 0, "", "", "", 0},
      {"", "u", "p", 8080, 0, "", "", "", 0},
      {"", "u", "p", 0, 0, "", "", "", 0},
      {"proxy.test", "", "", 0, 1, "proxy.test", "", "", 8080},
      {"proxy.test", "u", "p", 3128, 1, "proxy.test", "u", "p", 3128},
  };
  for (const auto& c : cases) {
    std::string proxyUrl = c.Address;
    // The settings travel as one string: JoinUrl builds it and the connection takes it apart
    // again, so both must agree on its form.
    JoinUrl(proxyUrl, c.User, c.Password, c.Port);
    TRecordingConnection connection("http://h.test/", proxyUrl);
    EXPECT_EQ(connection.ProxyEnabled, c.Enabled) << proxyUrl;
    if (!c.Enabled) continue;
    EXPECT_EQ(connection.Proxy.Server, c.Server) << proxyUrl;
    EXPECT_EQ(connection.Proxy.UserName, c.ProxyUser) << proxyUrl;
    EXPECT_EQ(connection.Proxy.Password, c.ProxyPassword) << proxyUrl;
    EXPECT_EQ(connection.Proxy.Port, c.ProxyPort) << proxyUrl;
  }
}

TEST_F(ConnectionTest, RequestsFollow302AndRefreshByHand) {
  TRecordingConnection connection(Server->Base(), "");
  ASSERT_TRUE(connection.Connect());
  THTTPResponse response;
  // The server answers with a redirection to a bare page name, which has to be resolved against
  // "folder/". Resolved against the root it would deliver "top".
  connection.SetRequest("folder/moved", 0);
  ASSERT_TRUE(connection.Execute(response, true));
  EXPECT_EQ(response.StatusCode, 200);
  EXPECT_EQ(response.PageName, "small.txt");
  // The file holds CR LF between the words. Control characters in the content become blanks, hence
  // the two blanks here.
  EXPECT_EQ(response.Content, "in folder  line");  // the bare page kept the folder
  EXPECT_EQ(connection.Codes.back(), std::make_pair(7, 0));
  connection.SetRequest("refresh/small.txt", 0);
  ASSERT_TRUE(connection.Execute(response, false));
  EXPECT_EQ(response.Content, "top");
  // An empty page is a success, and it must replace the content left in the response by the
  // request before.
  connection.SetRequest("empty", 0);
  ASSERT_TRUE(connection.Execute(response, false));
  EXPECT_EQ(response.Content, "");
  EXPECT_EQ(connection.Response->PageName, "empty");
  // A redirection that can't be followed fails the request, and the reason is left in the response
  // as a system error code.
  connection.SetRequest("away", 0);
  EXPECT_FALSE(connection.Execute(response, false));
  EXPECT_EQ(response.ErrorCode, static_cast<int32_t>(ERROR_HTTP_REDIRECT_FAILED));
  // Redirections are followed in a loop of the connection's own, so it needs a limit, or this page
  // would keep it going forever.
  connection.SetRequest("loop", 0);
  EXPECT_FALSE(connection.Execute(response, false));
  EXPECT_EQ(response.ErrorText, "Too many redirections.");
}

// A page at the limit is read whole; one byte more fails the request instead of growing without
// end with what the server sends.
TEST_F(ConnectionTest, PagesLargerThanTheLimitFail) {
  // The two files differ by a single byte, which puts the limit exactly between them: kMaxContent
  // bytes pass and kMaxContent + 1 fail.
  WriteTextFile(Root / "limit.txt", std::string(THTTPConnectionBase::kMaxContent, 'a'));
  WriteTextFile(Root / "over.txt", std::string(THTTPConnectionBase::kMaxContent + 1, 'a'));
  TRecordingConnection connection(Server->Base(), "");
  ASSERT_TRUE(connection.Connect());
  THTTPResponse response;
  connection.SetRequest("limit.txt", 0);
  ASSERT_TRUE(connection.Execute(response, false));
  EXPECT_EQ(response.Content.size(), THTTPConnectionBase::kMaxContent);
  connection.SetRequest("over.txt", 0);
  EXPECT_FALSE(connection.Execute(response, false));
  EXPECT_EQ(response.ErrorCode, static_cast<int32_t>(ERROR_HTTP_INVALID_SERVER_RESPONSE));
  EXPECT_EQ(response.ErrorText, "The page is larger than 16 MB.");
  // Even the failed request may not leave more than the limit in the response.
  EXPECT_LE(response.Content.size(), THTTPConnectionBase::kMaxContent);
}

TEST_F(ConnectionTest, FormsArePostedEncodedOrMultipart) {
  TRecordingConnection connection(Server->Base(), "");
  connection.Connect();
  THTTPResponse response;
  // The second argument selects the kind of request: 0 in the other tests is a GET, 1 posts an
  // encoded form and 2 a multipart one. Fields are added after this call and before Execute.
  connection.SetRequest("echo", 1);
  connection.AddField("name", "a b&c");
  connection.AddField("x", "1");
  ASSERT_TRUE(connection.Execute(response, false));
  // The "&" inside the value is sent as %26; sent plainly it would end the field and start
  // another.
  EXPECT_EQ(response.Content, "POST application/x-www-form-urlencoded name=a%20b%26c&x=1");
  connection.SetRequest("echo", 2);
  connection.AddField("f", "v");
  ASSERT_TRUE(connection.Execute(response, false));
  EXPECT_NE(response.Content.find("multipart/form-data; boundary=---------------------------"), std::string::npos);
  // The four blanks are the two CR LF pairs between the part's header and its value, after control
  // characters became blanks.
  EXPECT_NE(response.Content.find("Content-Disposition: form-data; name=\"f\";    v"), std::string::npos);
  connection.SetRequest("status/201", 1);
  ASSERT_TRUE(connection.Execute(response, false));  // a status is the caller's to judge
  EXPECT_EQ(response.StatusCode, 201);
  EXPECT_EQ(response.StatusText, "Created");
}

TEST_F(ConnectionTest, FieldsFromTheLastPage) {
  WriteTextFile(
      Root / "form.html",
      "<input name=\"summary\" value=\"[v1.0 - 41]: EFoo (ABCD)\"><input name=\"max\" value=\"[v1 - 9999]: E (1)\">");
  TRecordingConnection connection(Server->Base(), "");
  connection.Connect();
  THTTPResponse response;
  connection.SetRequest("form.html", 0);
  ASSERT_TRUE(connection.Execute(response, false));
  // Setting a new request does not discard the page just read: AddCountedSummary still finds its
  // input there and raises 41 to 42. The counter 9999 can't be raised, so that call returns false
  // and adds no field.
  connection.SetRequest("echo", 1);
  EXPECT_TRUE(connection.AddCountedSummary("summary"));
  EXPECT_FALSE(connection.AddCountedSummary("max"));
  ASSERT_EQ(connection.Fields->Count(), 1);
  EXPECT_EQ(connection.Fields->Strings(0), "summary=[v1.0 - 42]: EFoo (ABCD)");
  TStringList four;
  for (const char* e : {"FogBugzTrialID=", "ZZ_OSType=x", "ZZ_OSBuild=y", "ZZ_ReproduceText=z"}) four.Add(e);
  // These four entries are not form fields, so a list holding nothing else leaves the count at 1.
  connection.AddFields(four);
  EXPECT_EQ(connection.Fields->Count(), 1);
  TStringList five;
  five.Add("summary=mine");
  five.AddStrings(four);
  // A field given by the caller replaces the one of the same name, so "summary" is not sent twice,
  // and the four special entries are again left out.
  connection.AddFields(five);
  ASSERT_EQ(connection.Fields->Count(), 1);
  EXPECT_EQ(connection.Fields->Strings(0), "summary=mine");
  // The arguments are the page name, a text the page must hold and a text it must not hold, and an
  // empty one is not tested. Name and text are compared without regard to case. The page is still
  // form.html because the request for "echo" was never executed.
  EXPECT_TRUE(connection.ReplyMatches("FORM.HTML", "NAME=\"MAX\"", ""));
  EXPECT_FALSE(connection.ReplyMatches("other.html", "", ""));
  EXPECT_FALSE(connection.ReplyMatches("", "", "summary"));
}

}  // namespace
