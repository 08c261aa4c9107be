/*
 * Checks that TZuroriZodModuleOptions survives the trip to and from its binary stream, in the
 * current layout and in older ones, and that its filters, log file name, file saving and default
 * texts behave. Streams come from Saved, which writes the current layout, from a stored fixture,
 * or from OldStream, which lays out an older version from the values in an OldFields. The bytes
 * carry no version number, so LoadVersion announces it through the global OptionsStreamVersion
 * before loading and puts kOwnDataVersion back afterwards. SetEveryField and ExpectEveryField are
 * a pair tied to the fixture: a value changed in one must change in the other, and the fixture
 * with them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"
#include "reporter/RepConsts.h"
#include "reporter/RepCore.h"

namespace {

// Writes option streams byte by byte, as an older or the current reporter stored them.
struct StreamBuilder {
  // The calls chain, and each one appends at the end, so the order of a chain is the byte order of
  // the stream.
  std::string bytes;
  StreamBuilder& B(uint8_t v) { return bytes += static_cast<char>(v), *this; }
  // Low byte first: 587 is 0x024B and becomes 4B 02.
  StreamBuilder& W(uint16_t v) { return B(v & 0xFF).B(v >> 8); }
  // Low half first, through W, so 60 becomes 3C 00 00 00. The upper half is shifted as an unsigned
  // number, so a negative value keeps its bit pattern.
  StreamBuilder& D(int32_t v) { return W(uint16_t(v & 0xFFFF)).W(uint16_t(uint32_t(v) >> 16)); }
  // A string is its length in four plain bytes, then its characters, each xored with 0x4D: "a"
  // (0x61) is stored as 01 00 00 00 2C. An empty string is therefore just four zero bytes, which
  // is why D(0) can stand for one in the expected streams.
  StreamBuilder& S(const std::string& s) {
    D(static_cast<int32_t>(s.size()));
    for (char c : s) B(static_cast<uint8_t>(c ^ 0x4D));
    return *this;
  }
};

// What a test may vary in an old stream; OldStream fixes all the rest. A field has no effect in a
// version whose layout lacks it, as freezeSeconds does in version 410.
struct OldFields {
  explicit OldFields(uint16_t v) : version(v) {}
  uint16_t version;
  uint8_t startPage = 0, stackFlags = 15, mailMethod = 0;
  std::string mailServer;
  int32_t freezeSeconds = 60, logReportLimit = 32;
  std::vector<std::pair<std::string, std::string>> filters;
  std::vector<std::string> texts;
};

// The layout an older reporter wrote for versions 410 to 5999.
std::string OldStream(const OldFields& f) {
  // The conditions below decide which fields exist, and nothing in the stream marks a field as
  // absent. One byte too many or too few shifts all that follows, so each limit must match the one
  // the loader uses for that version.
  const uint16_t v = f.version;
  StreamBuilder s;
  s.B(0).B(1).B(48);
  if (v < 500) s.B(v < 450 ? 0 : 1);  // dialog shown
  s.B(0);
  if (v >= 450 && v < 500) s.B(0).B(0).B(1);
  if (v > 400) s.B(1).B(f.startPage);
  if (v >= 403 && v < 500) s.B(1);
  // The limits here and at the login differ by one on purpose of the layout: version 420 has the
  // freeze time but no user and password, 421 has both, and 410 has neither.
  if (v >= 420) s.B(0).D(f.freezeSeconds);
  s.S("");  // old freeze message
  if (v >= 450) s.S("sender@example.com");
  s.S(f.mailServer);
  if (v >= 450) s.W(25);
  if (v > 420) s.S("user").S("pw").B(2);
  s.B(1);
  s.D(f.logReportLimit).D(3).S("to@example.com").S("subject").B(f.mailMethod);
  // The report field mask: four bytes before version 500, five from then on. All bits are set,
  // which also gives FieldMaskWidening a pattern to search for.
  for (int i = 0; i < (v >= 500 ? 5 : 4); ++i) s.B(0xFF);
  if (v < 450) s.B(0);
  s.S("logs");
  if (v >= 500) {
    // The word 0x0200 | 81 carries the send flags with bit 9 set, which the loader has to clear.
    // The byte 0x8F after it is the dialog flags, a single byte here although the option itself is
    // wider.
    s.B(0).S("").S("").S("").D(0).S("").W(0x0200 | 81).B(0x8F).D(0).S("").S("template").B(f.stackFlags).B(88);
    s.B(2).D(10).D(1);
  }
  // An old filter is only a class and a message; the loader has to make up its other settings.
  s.D(static_cast<int32_t>(f.filters.size()));
  for (const auto& [cls, message] : f.filters) s.S(cls).S(message);
  s.S("body");
  // Texts go out in stream order, which is not always their index: version 5000 has no text 2, so
  // the third string here ends up in Texts[3].
  for (const auto& t : f.texts) s.S(t);
  for (int i = 0; i < 170; ++i) s.S("");  // more than any version reads
  return s.bytes;
}

// The version must be set before LoadFromStream, which reads the layout by it. It is put back for
// the tests that call LoadFromStream directly. That last step is reached only when the load
// returns, so streams expected to be refused are not passed through here. The result is the same
// object, so that a check can be chained to the call.
TZuroriZodModuleOptions& LoadVersion(TZuroriZodModuleOptions& options, uint16_t version, const std::string& data) {
  OptionsStreamVersion = version;
  TStringStream stream(data);
  options.LoadFromStream(stream);
  OptionsStreamVersion = kOwnDataVersion;
  return options;
}

// Always writes the current layout, whatever version the options were loaded from.
std::string Saved(const TZuroriZodModuleOptions& options) {
  TStringStream stream;
  options.SaveToStream(stream);
  return stream.DataString();
}

// Every option the stream holds, each unlike its default and unlike its neighbours, so that a
// field left out, read into the wrong place or written in the wrong width shows.
void SetEveryField(TZuroriZodModuleOptions& o) {
  o.LogEnabled = 1, o.HandlingEnabled = 0, o.LogFlags = 7, o.AppendToLog = 1, o.WriteLogFile = 0;
  o.StartPage = 4, o.FreezeDetection = 1, o.FreezeSeconds = 61, o.MailSender = "from@example.com";
  o.MailServer = "smtp.example.com", o.MailServerPort = 587, o.MailUser = "mailuser", o.MailUserPassword = "mailpw";
  o.TerminateButtonAction = 1, o.LogReportLimit = 33, o.TerminateButtonThreshold = 4;
  o.MailRecipients = "to@example.com", o.MailSubject = "subject", o.MailMethod = 2;
  o.ReportFieldMask = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB};
  o.LogFolder = "logs", o.WebMethod = 3, o.WebAddress = "http://example.com/report", o.WebUser = "webuser";
  o.WebUserPassword = "webpw", o.WebServerPort = 8081, o.ExtraAttachments = "a.txt;b.txt";
  o.SendFlags = 0x1234, o.DialogFlags = 0x0456, o.DialogCloseSeconds = 9, o.SupportPage = "http://example.com/help";
  o.WebPageTemplate = "<p><%HTML_TAG%></p>", o.StackFlags = 0x1F, o.BehaviourFlags = 0x0789, o.LeakFlags = 0x21;
  o.RepeatedErrorAction = 1, o.RepeatedErrorCount = 11, o.RepeatedErrorMinutes = 2, o.BuildFlags = 3;
  o.DialogKind = 4, o.ProxyAddress = "proxy.example.com", o.ProxyUser = "proxyuser";
  o.ProxyUserPassword = "proxypw", o.ProxyServerPort = 3128, o.TrackerUser = "trackeruser";
  o.TrackerUserPassword = "trackerpw", o.TrackerAssignee = "assignee", o.TrackerProjectName = "project";
  o.TrackerCategoryName = "category", o.TrackerTrialAccount = "trial", o.ArchivePassword = "zippw";
  // The order is enabled, class, message, scope, dialog mode, handler mode, action mode. The
  // second filter is disabled and has an empty message, so that both kinds of value pass through
  // the stream.
  o.Filters().Add({1, "EConvertError", "Bad %Value%", 2, 4, 2, 1});
  o.Filters().Add({0, "EAbort", "", 1, 3, 1, 2});
  o.MailBody = "body\r\nsecond line";
  for (int i = 0; i < kTextCount; ++i) o.Texts[static_cast<size_t>(i)] = "text " + std::to_string(i);
  o.TextsLanguage = "Deutsch";
}

// The values SetEveryField gives, field by field (strings and numbers as written above).
void ExpectEveryField(const TZuroriZodModuleOptions& o) {
  // The values are compared as one list, so a failure shows neighbouring fields together and a
  // shift by one place is easy to see. Both lists must keep the same order.
  const std::vector<int> numbers{o.LogEnabled,         o.HandlingEnabled,
                                 o.LogFlags,           o.AppendToLog,
                                 o.WriteLogFile,       o.StartPage,
                                 o.FreezeDetection,    o.FreezeSeconds,
                                 o.MailServerPort,     o.TerminateButtonAction,
                                 o.LogReportLimit,     o.TerminateButtonThreshold,
                                 o.MailMethod,         o.WebMethod,
                                 o.WebServerPort,      o.SendFlags,
                                 o.DialogFlags,        o.DialogCloseSeconds,
                                 o.StackFlags,         o.BehaviourFlags,
                                 o.LeakFlags,          o.RepeatedErrorAction,
                                 o.RepeatedErrorCount, o.RepeatedErrorMinutes,
                                 o.BuildFlags,         o.DialogKind,
                                 o.ProxyServerPort};
  EXPECT_EQ(numbers, (std::vector<int>{1,    0,      7,      1, 0,    4,      1,    61, 587, 1, 33, 4, 2,   3,
                                       8081, 0x1234, 0x0456, 9, 0x1F, 0x0789, 0x21, 1,  11,  2, 3,  4, 3128}));
  const std::vector<std::string> texts{o.MailSender,          o.MailServer,         o.MailUser,
                                       o.MailUserPassword,    o.MailRecipients,     o.MailSubject,
                                       o.LogFolder,           o.WebAddress,         o.WebUser,
                                       o.WebUserPassword,     o.ExtraAttachments,   o.SupportPage,
                                       o.WebPageTemplate,     o.ProxyAddress,       o.ProxyUser,
                                       o.ProxyUserPassword,   o.TrackerUser,        o.TrackerUserPassword,
                                       o.TrackerAssignee,     o.TrackerProjectName, o.TrackerCategoryName,
                                       o.TrackerTrialAccount, o.ArchivePassword,    o.MailBody,
                                       o.TextsLanguage};
  EXPECT_EQ(texts, (std::vector<std::string>{"from@example.com",
                                             "smtp.example.com",
                                             "mailuser",
                                             "mailpw",
                                             "to@example.com",
                                             "subject",
                                             "logs",
                                             "http://example.com/report",
                                             "webuser",
                                             "webpw",
                                             "a.txt;b.txt",
                                             "http://example.com/help",
                                             "<p><%HTML_TAG%></p>",
                                             "proxy.example.com",
                                             "proxyuser",
                                             "proxypw",
                                             "trackeruser",
                                             "trackerpw",
                                             "assignee",
                                             "project",
                                             "category",
                                             "trial",
                                             "zippw",
                                             "body\r\nsecond line",
                                             "Deutsch"}));
  EXPECT_EQ(o.ReportFieldMask, (std::array<uint8_t, 6>{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}));
  // The first text, one from the middle and the last: a text skipped or read twice on the way
  // would move the later ones.
  EXPECT_EQ(o.Texts[0], "text 0");
  EXPECT_EQ(o.Texts[68], "text 68");
  EXPECT_EQ(o.Texts[157], "text 157");
  // The count must be right before Items is called. A failed ASSERT leaves this helper only; the
  // test that called it goes on.
  ASSERT_EQ(o.Filters().Count(), 2);
  for (int i = 0; i < 2; ++i) {
    const TZuroriZodExceptionFilter& f = o.Filters().Items(i);
    EXPECT_EQ(f.ExceptionClass, i == 0 ? "EConvertError" : "EAbort");
    EXPECT_EQ(f.MessageText, i == 0 ? "Bad %Value%" : "");
    EXPECT_EQ((std::vector<int>{f.Enabled, f.ScopeKind, f.DialogMode, f.HandlerMode, f.ActionMode}),
              i == 0 ? (std::vector<int>{1, 2, 4, 2, 1}) : (std::vector<int>{0, 1, 3, 1, 2}));
  }
}

std::string ReadFixture(const char* path) {
  TFileStream file(path, fmOpenRead | fmShareDenyNone);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  file.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// The fixture is a stream the reporter wrote with SetEveryField's values before its options
// became one field list: stored files must read back whole and be written byte for byte alike.
TEST(ModuleOptions, StoredStreamReadsAndWritesEveryField) {
  // Reading and writing are each held against the stored bytes. A plain round trip would not
  // notice a mistake made alike on both sides, such as two fields swapped in the reader and the
  // writer.
  const std::string stored = ReadFixture(OPTIONS_FIXTURE);
  TZuroriZodModuleOptions loaded("");
  LoadVersion(loaded, kOwnDataVersion, stored);
  ExpectEveryField(loaded);
  EXPECT_TRUE(Saved(loaded) == stored) << "the stored format changed";
  // These options never saw the fixture, so equal bytes here show that the writer alone produces
  // the format from values set in memory.
  TZuroriZodModuleOptions set("");
  SetEveryField(set);
  EXPECT_TRUE(Saved(set) == stored);
}

TEST(ModuleOptions, AssignCopiesEveryFieldAndTheUnstoredOnes) {
  TZuroriZodModuleOptions source(""), copy("");
  SetEveryField(source);
  // SetEveryField leaves these four alone because the stream does not hold them, so
  // ExpectEveryField cannot see them either and they are compared separately below.
  source.BuildStepBefore = "before", source.BuildStepAfterSuccess = "success";
  source.BuildStepAfterFailure = "failure", source.ReproduceNotes = "notes";
  copy.Assign(&source);
  ExpectEveryField(copy);
  EXPECT_EQ((std::vector<std::string>{copy.BuildStepBefore, copy.BuildStepAfterSuccess, copy.BuildStepAfterFailure,
                                      copy.ReproduceNotes}),
            (std::vector<std::string>{"before", "success", "failure", "notes"}));
}

TEST(ModuleOptions, FreshOptionsStreamTheDefaults) {
  TZuroriZodModuleOptions options("");
  const std::string data = Saved(options);
  StreamBuilder head;
  // Seven single bytes, the freeze time of 60, the sender, then an empty mail server, port 25,
  // empty user and password, the terminate button's action, the log limit of 32 and the button's
  // threshold of 3.
  head.B(0).B(1).B(48).B(0).B(1).B(0).B(0).D(60).S("bugreport@localhost").D(0).W(25).D(0).D(0).B(2).D(32).D(3);
  // The head is 57 bytes and the tail below 29, so this check also keeps the subtraction for the
  // tail's position from going below zero.
  ASSERT_GE(data.size(), head.bytes.size());
  EXPECT_EQ(data.substr(0, head.bytes.size()), head.bytes);
  // The tail: the 158 texts and the language; text 157 is "Invalid email.".
  StreamBuilder tail;
  tail.S("Invalid email.").S("English");
  EXPECT_EQ(data.substr(data.size() - tail.bytes.size()), tail.bytes);
  TZuroriZodModuleOptions copy("");
  EXPECT_EQ(Saved(LoadVersion(copy, 6020, data)), data);
}

TEST(ModuleOptions, CurrentVersionRoundTrips) {
  TZuroriZodModuleOptions options("");
  options.Set(&TZuroriZodModuleOptions::MailServer, "smtp.example.com");
  options.Set(&TZuroriZodModuleOptions::SendFlags, 0x3FF);
  options.Set(&TZuroriZodModuleOptions::DialogKind, 3);
  options.Set(&TZuroriZodModuleOptions::ProxyServerPort, 3128);
  options.ReportFieldMask = {1, 2, 3, 4, 5, 6};
  options.SetText(3, "Oops");
  options.SetText(4, "abc\r\n");     // a trailing line break is not stored
  options.SetText(5, "a\r\nb\r\n");  // inner line breaks are
  options.Filters().Add({1, "EConvertError", "Bad %Value%", 2, 4, 2, 1});
  options.Filters().Add({0, "EAbort", "", 0, 0, 1, 0});
  TZuroriZodModuleOptions loaded("");
  // The options are saved while texts 4 and 5 still end in a line break; what comes back shows
  // which of the two breaks reached the stream.
  LoadVersion(loaded, 6020, Saved(options));
  EXPECT_EQ(loaded.MailServer, "smtp.example.com");
  EXPECT_EQ(loaded.SendFlags, 0x3FF);
  EXPECT_EQ(loaded.DialogKind, 3);
  EXPECT_EQ(loaded.ProxyServerPort, 3128);
  EXPECT_EQ(loaded.ReportFieldMask, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(loaded.Texts[3], "Oops");
  EXPECT_EQ(loaded.Texts[4], "abc");
  EXPECT_EQ(loaded.Texts[5], "a\r\nb\r\n");
  ASSERT_EQ(loaded.Filters().Count(), 2);
  const auto& f = loaded.Filters().Items(0);
  EXPECT_EQ(f.ExceptionClass, "EConvertError");
  EXPECT_EQ(f.MessageText, "Bad %Value%");
  EXPECT_EQ((std::vector<int>{f.Enabled, f.ScopeKind, f.DialogMode, f.HandlerMode, f.ActionMode}),
            (std::vector<int>{1, 2, 4, 2, 1}));
  EXPECT_EQ(loaded.Filters().Items(1).Enabled, 0);
  options.SetText(4, "abc");
  options.SetText(5, "a\r\nb");  // saved with its first line break intact
  // Text 4 is now "abc" on both sides, so only text 5 differs: loaded holds "a", CR LF, "b", CR
  // LF, six bytes, against four in options. The two extra bytes show that a text with an inner
  // break is stored with its last break too.
  EXPECT_EQ(Saved(loaded).size(), Saved(options).size() + 2);
}

TEST(ModuleOptions, EmptyStringAndLogLimit) {
  TZuroriZodModuleOptions options("");
  const std::string data = Saved(options);
  // MailServer follows the sender and is empty: four zero bytes.
  const size_t at = 7 + 4 + 4 + std::string("bugreport@localhost").size();
  EXPECT_EQ(data.substr(at, 4), std::string(4, '\0'));
  // The setter raises 0 to 1, but loading does not apply that limit: the old stream below brings
  // in 0 and it stays 0. Code that uses LogReportLimit can therefore meet a zero.
  options.SetLogReportLimit(0);
  EXPECT_EQ(options.LogReportLimit, 1);
  OldFields old{5000};
  old.logReportLimit = 0;
  TZuroriZodModuleOptions loaded("");
  EXPECT_EQ(LoadVersion(loaded, 5000, OldStream(old)).LogReportLimit, 0);
}

TEST(ModuleOptions, OlderVersionsAreUpgraded) {
  {
    OldFields f{421};
    // In a version 421 stream 60000 must come out as 60, so the stored number cannot be taken over
    // as it stands.
    f.freezeSeconds = 60000;
    TZuroriZodModuleOptions o("");
    EXPECT_EQ(LoadVersion(o, 421, OldStream(f)).FreezeSeconds, 60);
  }
  {
    OldFields f{410};
    TZuroriZodModuleOptions o("");
    // Neither the 60 of fresh options nor the 60 in OldFields, so that a value left alone can be
    // told from one reset or read.
    o.FreezeSeconds = 77;
    LoadVersion(o, 410, OldStream(f));
    EXPECT_EQ(o.FreezeSeconds, 77);  // not stored before 420
    EXPECT_EQ(o.MailUser, "");       // nor the login
  }
  {
    OldFields f{5000};
    // Values the loader must translate: start page 3 becomes 5, and stack flags of 0 become 16, so
    // bit 4 is switched on for streams of this age.
    f.startPage = 3;
    f.stackFlags = 0;
    // One filter with a message and one without: the first gets dialog mode 2, the second 0.
    // Neither stream entry has an enabled byte, and the first is expected to come out enabled.
    f.filters = {{"EConvertError", "Message"}, {"EAbort", ""}};
    f.texts = {"t0", "t1", "t3"};
    TZuroriZodModuleOptions o("");
    LoadVersion(o, 5000, OldStream(f));
    EXPECT_EQ(o.StartPage, 5);
    EXPECT_EQ(o.StackFlags, 16);
    EXPECT_EQ(o.SendFlags, 81);      // bit 9 cleared
    EXPECT_EQ(o.DialogFlags, 0x8F);  // one byte into the low half
    EXPECT_EQ(o.BehaviourFlags, 88);
    ASSERT_EQ(o.Filters().Count(), 2);
    EXPECT_EQ(o.Filters().Items(0).Enabled, 1);
    EXPECT_EQ(o.Filters().Items(0).ScopeKind, 2);
    EXPECT_EQ(o.Filters().Items(0).DialogMode, 2);
    EXPECT_EQ(o.Filters().Items(1).DialogMode, 0);
    EXPECT_EQ(o.Texts[0], "t0");
    EXPECT_EQ(o.Texts[1], "t1");
    EXPECT_EQ(o.Texts[2], "Error.");  // not in streams of this age: keeps its value
    EXPECT_EQ(o.Texts[3], "t3");
    // Five old mask bytes of all ones: every field on.
    EXPECT_EQ(o.ReportFieldMask, (std::array<uint8_t, 6>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  }
  // Mail method 1 becomes 2 when the old stream names a mail server and stays 1 when it does not,
  // so the method can only be settled once the server is known.
  for (const bool withServer : {true, false}) {
    OldFields f{440};
    f.mailMethod = 1;
    f.mailServer = withServer ? "smtp" : "";
    TZuroriZodModuleOptions o("");
    EXPECT_EQ(LoadVersion(o, 440, OldStream(f)).MailMethod, withServer ? 2 : 1);
  }
}

TEST(ModuleOptions, FieldMaskWidening) {
  // Version 5000 with only old bit 0 set: it lands on new bit 0; the new fields are on.
  OldFields f{5000};
  std::string data = OldStream(f);
  TZuroriZodModuleOptions probe("");
  // The mask follows the subject and the mail method; find it by its five 0xFF bytes.
  const size_t at = data.find(std::string(5, '\xFF'));
  ASSERT_NE(at, std::string::npos);
  // The length is given because the text contains zero bytes; without it the string would end
  // after the first byte and the stream would become four bytes shorter.
  data.replace(at, 5, std::string("\x01\0\0\0\0", 5));
  LoadVersion(probe, 5000, data);
  // New bits 0, 5, 9, 12-15, 22-25, 33-35, 40, 47.
  EXPECT_EQ(probe.ReportFieldMask, (std::array<uint8_t, 6>{0x21, 0xF2, 0xC0, 0x03, 0x0E, 0x81}));
}

TEST(ModuleOptions, DamagedStreamsAreRefusedAndChangeNothing) {
  TZuroriZodModuleOptions source("");
  source.Set(&TZuroriZodModuleOptions::MailServer, "server");
  const std::string data = Saved(source);
  // The cuts leave nothing, end among the single bytes at the start, end after two of the six
  // characters of "server" (they begin at offset 38), or fall later. With the last one only the
  // final byte is missing: the server name has long been read by then, yet the options must still
  // be unchanged, so a load may not store values as it goes.
  for (size_t cut : {size_t(0), size_t(5), size_t(40), data.size() / 2, data.size() - 1}) {
    TZuroriZodModuleOptions o("");
    TStringStream stream(data.substr(0, cut));
    EXPECT_THROW(o.LoadFromStream(stream), EReadError) << cut;
    EXPECT_EQ(o.MailServer, "");
  }
  // An impossible string length is refused before anything is allocated.
  std::string huge = data;
  // Offset 11 is the length of the sender, after seven single bytes and the freeze time. The new
  // length is 0x7FFFFFF0, still positive as a signed number, so a test for negative lengths alone
  // would let it through.
  huge.replace(11, 4, std::string("\xF0\xFF\xFF\x7F", 4));
  TZuroriZodModuleOptions o("");
  TStringStream stream(huge);
  EXPECT_THROW(o.LoadFromStream(stream), EReadError);
  EXPECT_EQ(o.MailSender, "bugreport@localhost");
}

// A save puts a whole new file in place of the old one: whoever is reading the old file goes on
// reading all of it, and what is read back afterwards is the new options, whole.
TEST(ModuleOptions, SavingToAFileReplacesItWhole) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("tv_options_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string file = (folder / "options.bin").string();
  TZuroriZodModuleOptions first(""), second("");
  // Makes the first file much longer than the second, so that a file shortened or overwritten in
  // place would show in what the open reader still has to read.
  first.MailSubject = std::string(70000, 'a');
  second.MailSubject = "short";
  first.SaveToFile(file);
  const std::string firstBytes = Saved(first);
  {
    TFileStream reader(file, fmOpenRead | fmShareDenyNone);
    std::string head(10, '\0');
    reader.ReadBuffer(head.data(), 10);
    // The reader has taken ten bytes and stays open across this save. Its size is asked for only
    // afterwards and must still be that of the first file.
    second.SaveToFile(file);
    std::string rest(static_cast<size_t>(reader.Size() - 10), '\0');
    reader.ReadBuffer(rest.data(), static_cast<int32_t>(rest.size()));
    EXPECT_TRUE(head + rest == firstBytes) << "the reader saw a file cut or changed under it";
  }
  TZuroriZodModuleOptions read("");
  read.LoadFromFile(file);
  EXPECT_EQ(read.MailSubject, "short");
  // An exact size shows that nothing of the longer first file is left behind the new data.
  EXPECT_EQ(fs::file_size(file), Saved(second).size());
  int others = 0;
  // The comparison adds 1 for each other name in the folder, so a working file left by the save
  // would be counted.
  for (const auto& entry : fs::directory_iterator(folder)) others += entry.path().filename() != "options.bin";
  EXPECT_EQ(others, 0) << "no new file left beside";
  fs::remove_all(folder);
}

TEST(ModuleOptions, AssignFiltersAndLogFile) {
  TZuroriZodModuleOptions a(""), b("");
  try {
    // Without an exception FAIL ends the test at once; an exception of another type is not caught
    // here and fails the test as well.
    a.Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Impossible to assign nil as TZuroriZodModuleOptions.");
  }
  a.Filters().Add({1, "EAbort", "", 0, 0, 0, 0});
  a.Filters().Add({1, "EOSError", "", 0, 0, 0, 0});
  // The later filter moves up to index 0, and the copy must get the list as it is after the
  // deletion.
  a.Filters().Delete(0);
  a.FreezeSeconds = 5;
  a.ReporterActive = 0;
  b.Assign(&a);
  ASSERT_EQ(b.Filters().Count(), 1);
  EXPECT_EQ(b.Filters().Items(0).ExceptionClass, "EOSError");
  EXPECT_EQ(b.FreezeSeconds, 5);
  EXPECT_EQ(b.ReporterActive, 1);  // not copied
  a.Filters().Clear();
  EXPECT_EQ(a.Filters().Count(), 0);

  const auto dir = std::filesystem::temp_directory_path() / ("opts_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  TZuroriZodModuleOptions log((dir / "prog.bin").string());
  // With no flags and no folder the log takes the program's path with the extension replaced:
  // prog.bin gives prog.elf beside it.
  log.LogFlags = 0;
  EXPECT_EQ(log.GetLogFileName(""), (dir / "prog.elf").string());
  // A LogFolder that names a file is used as the whole path. The test does not create "sub"
  // itself, so the check below shows that GetLogFileName does.
  log.LogFolder = (dir / "sub" / "all.elf").string();
  EXPECT_EQ(log.GetLogFileName(""), log.LogFolder);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
  log.LogFolder.clear();
  // Flag 8 puts the computer name into the file name, after an underscore.
  log.LogFlags = 8;
  EXPECT_EQ(log.GetLogFileName(""), (dir / ("prog_" + GetComputerNameSafe() + ".elf")).string());
  std::filesystem::remove_all(dir);
}

// Deleting a filter outside the list must be refused, not erase memory past the list's end.
TEST(ModuleOptions, FilterIndexOutsideTheListIsRefused) {
  TZuroriZodModuleOptions o("");
  o.Filters().Add({1, "EAbort", "", 0, 0, 0, 0});
  o.Filters().Add({1, "EOSError", "", 0, 0, 0, 0});
  // One below the list, the first index past its two filters, one further, and both ends of the
  // 32-bit range, where arithmetic on the index could overflow before it is compared.
  for (const int32_t index : {-1, 2, 3, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(index);
    const std::string expected = "List index out of bounds (" + std::to_string(index) + ")";
    try {
      o.Filters().Delete(index);
      ADD_FAILURE() << "Delete accepted the index";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), expected);
    }
    // A refused call must leave the list as it was, also because the next index is tried on the
    // same list.
    ASSERT_EQ(o.Filters().Count(), 2);
    EXPECT_EQ(o.Filters().Items(0).ExceptionClass, "EAbort");
    EXPECT_EQ(o.Filters().Items(1).ExceptionClass, "EOSError");
  }
}

TEST(ReporterTexts, DefaultsAndTables) {
  TZuroriZodModuleOptions options("");
  EXPECT_EQ(options.Texts[3], "Error occurred");
  EXPECT_EQ(options.Texts[35], "&Send Error Report");
  EXPECT_EQ(options.Texts[13], "Assembler");
  EXPECT_EQ(options.Texts[131], "Modified");
  EXPECT_EQ(options.Texts[157], "Invalid email.");
  // These two default texts have exactly one line break, thus two lines: the first search finds it
  // and the second, starting behind it, finds none.
  for (int i : {4, 146}) {
    const std::string& t = options.Texts[i];
    const size_t first = t.find("\r\n");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(t.find("\r\n", first + 1), std::string::npos);
  }
  const auto& labels = TextLabels();
  int headings = 0;
  // An index of -1 marks a heading in the table, not a text. Each comparison adds 1 when it is
  // true.
  for (const auto& l : labels) headings += l.Index == -1;
  EXPECT_EQ(headings, 14);
  EXPECT_EQ(labels[0].Label, "Message captions");
  // Searches by the Index field because headings stand among the labels, so a text's index is not
  // its position. The fallback is a std::string because both returns must have the same type for
  // the lambda's type to be deduced.
  auto labelOf = [&](int index) {
    for (const auto& l : labels)
      if (l.Index == index) return l.Label;
    return std::string("?");
  };
  EXPECT_EQ(labelOf(13), "Asembler Caption");
  EXPECT_EQ(labelOf(131), "Last Modified");
  EXPECT_EQ(labelOf(0), "Information");
  EXPECT_EQ(labelOf(17), "OK Button");
  EXPECT_EQ(ReportFieldNames()[0], "Application|Start Date");
  EXPECT_EQ(ReportFieldNames()[47], "Custom Data|All");
  EXPECT_EQ(VariableList()[25], "WinDir | Windows directory");
  // The web page template: fifteen lines, 299 characters.
  EXPECT_EQ(options.WebPageTemplate.size(), 299u);
  // This text has no variable in it, so expanding it must give it back unchanged.
  EXPECT_EQ(options.GetExpandedText(3), "Error occurred");
}

}  // namespace
