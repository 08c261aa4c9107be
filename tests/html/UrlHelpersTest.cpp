/*
 * Pins down the URL helpers with tables of inputs and hand-written results: joining a reference to
 * a base, cutting a URL to its base, splitting it, and turning it into a local path. Each test
 * loops over its own table and streams the input into the failure message. EXPECT_EQ does not stop
 * a test, so one bad row never hides the rows after it.
 */
#include <gtest/gtest.h>

#include "html/UrlHelpers.h"

namespace {

struct Pair {
  const char* A;
  // Second argument for two-argument helpers; rows for one-argument helpers leave it empty and
  // their loops never read it.
  const char* B;
  const char* Expected;
};

TEST(UrlHelpersTest, CombineResolvesRelativeRootedAndParentReferences) {
  const Pair cases[] = {
      {"http://h/d/", "../x.htm", "http://h/x.htm"},
      {"http://h/d/", "/y.htm", "http://h/y.htm"},
      {"http://h/d/", "//other/z", "http://other/z"},
      {"http://h/d/", "a/./b.htm", "http://h/d/a/b.htm"},
      {"http://h/", "../../x.htm", "http://h/x.htm"},
      {"http://h/a/b/", "../../../x", "http://h/x"},
      {"http://h", "x.htm", "http://h/x.htm"},
      {"http://h/d", " x ", "http://h/d/x"},
      {"file:///home/u/docs/", "../img/A.png", "file:///home/u/img/A.png"},
      {"file:///home/u/", "//srv/x", "file://///srv/x"},
      {"dir/sub/", "../x.htm", "dir/x.htm"},
      {"http://h/d/", "", "http://h/d/"},
  };
  for (const Pair& c : cases) EXPECT_EQ(CombineUrl(c.A, c.B), c.Expected) << c.A << " + " << c.B;
}

// The query must go before the last slash is sought, or the slash in "?x=1/y" would be taken for
// the path's end.
TEST(UrlHelpersTest, BaseDropsQueryAndLastSegment) {
  const Pair cases[] = {
      {"page.htm", "", "page.htm/"},
      {"http://h/d/p.htm?x=1/y", "", "http://h/d/"},
      {"http://h", "", "http://h/"},
      {"  http://h/d/  ", "", "http://h/d/"},
      {"/home/u/Pages/a.htm", "", "/home/u/Pages/"},
  };
  for (const Pair& c : cases) EXPECT_EQ(GetUrlBase(c.A), c.Expected) << c.A;
}

TEST(UrlHelpersTest, FullUrlsHaveASchemeBeforeTheFirstSlash) {
  struct Case {
    const char* Url;
    bool Full;
  };
  const Case cases[] = {{"http://h/y", true}, {"mailto:a@b.c", true},      {"MAILTO:x", true}, {"dir/x.htm", false},
                        {"/x://y", false},    {"a.htm?u=http://x", false}, {"ftp://h", true},  {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsFullUrl(c.Url), c.Full) << c.Url;
}

TEST(UrlHelpersTest, SplitGivesEveryPart) {
  struct Case {
    const char* Url;
    // Filled by position: scheme, user, password, host, port, path.
    TUrlParts Expected;
  };
  const Case cases[] = {
      {"http://user:pw@host:8080/p/q", {"http", "user", "pw", "host", "8080", "/p/q"}},
      {"ftp://host", {"ftp", "", "", "host", "", ""}},
      {"/path/a", {"http", "", "", "", "", "/path/a"}},
      {"http:foo.htm", {"http", "", "", "", "", "foo.htm"}},
      {"mailto:a@b.c", {"mailto", "a", "", "b.c", "", ""}},
      {"host:81/x", {"", "", "", "host", "81", "/x"}},
      {"u@host/x", {"", "u", "", "host", "", "/x"}},
  };
  for (const Case& c : cases) {
    TUrlParts p = SplitUrl(c.Url);
    EXPECT_EQ(p.Scheme, c.Expected.Scheme) << c.Url;
    EXPECT_EQ(p.User, c.Expected.User) << c.Url;
    EXPECT_EQ(p.Password, c.Expected.Password) << c.Url;
    EXPECT_EQ(p.Host, c.Expected.Host) << c.Url;
    EXPECT_EQ(p.Port, c.Expected.Port) << c.Url;
    EXPECT_EQ(p.Path, c.Expected.Path) << c.Url;
  }
  EXPECT_EQ(GetUrlProtocol("HTTPS://x/y?z=a://b"), "https");
  // Positions count from 1 and the last match wins: the slashes of "a/b/c" are at 2 and 4. Zero
  // means not found.
  EXPECT_EQ(PosOccurrence("/", "a/b/c"), 4);
  EXPECT_EQ(PosOccurrence("x", "abc"), 0);
}

// Escapes before the first slash stay, as in "%41/b". "a%2541" is decoded twice: %25 gives %, then
// %41 gives A.
TEST(UrlHelpersTest, FileUrlsBecomeLinuxPathsWithCaseKept) {
  const Pair cases[] = {
      {"file:///home/u/My%20Docs/A.htm", "", "/home/u/My Docs/A.htm"},
      {"FILE:///Home/a.HTM", "", "/Home/a.HTM"},
      {"file:/tmp/x", "", "/tmp/x"},
      {"file://tmp/x", "", "/tmp/x"},
      {"%41/b", "", "%41/b"},
      {"dir/x%4", "", "dir/x%4"},
      {"a%2541", "", "aA"},
      {"a%zz%20/b", "", "a%zz%20/b"},
      {"noslash%20", "", "noslash "},
  };
  for (const Pair& c : cases) EXPECT_EQ(FileUrlToPath(c.A), c.Expected) << c.A;
}

// Only a single leading slash takes the root, joined by exactly one slash.
TEST(UrlHelpersTest, RootRelativePathsGoBelowTheServerRoot) {
  const Pair cases[] = {
      {"/docs/a.htm", "/srv/web", "/srv/web/docs/a.htm"},
      {"/docs/a.htm", "/srv/web/", "/srv/web/docs/a.htm"},
      {"file:///home/a.htm", "/srv", "/home/a.htm"},
      {"//server/x", "/srv", "//server/x"},
      {"a.htm", "/srv", "a.htm"},
      {" /x ", "", "/x"},
  };
  for (const Pair& c : cases) EXPECT_EQ(UrlToDosPath(c.A, c.B), c.Expected) << c.A;
}

}  // namespace
