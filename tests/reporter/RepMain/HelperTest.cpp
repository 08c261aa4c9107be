// The reporter's helper without a helper process: the messages it is handed (their bytes, and
// that damaged ones are refused), what becomes of a frozen program after its report, and the
// exception a signal stands for, sent by a process or raised by an instruction.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/runtime/Faults.h"
#include "platform/runtime/Processes.h"
#include "reporter/RepMain.h"

namespace {

// Checks three parts of the reporter that work without a live helper: the message codecs, the
// decision after a freeze and the translation of signals into exceptions. One sample package
// serves both the round trip and the damage test, so each prefix refused there comes from a
// message known to decode. The decision and the signals run through case tables whose name column
// labels a failing row. Expected bytes are written as ints because a braced list of signed chars
// would reject constants such as 0x8F as narrowing.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

// Pins the exact layout, so a reordered or resized field fails here even if encoder and decoder
// change together. The flags 0x018F become 8F 01, and "ab" becomes 2, 0, 0, 0, 'a', 'b'. An empty
// text still costs its four length bytes: 8 + 2 + 7 * 4 + 4 characters make 42 bytes.
TEST(HelperMessages, AStateIsWrittenFieldByFieldLittleEndianWithCountedTexts) {
  THelperReportState state;
  state.DialogKindInUse = 3;
  state.SendChosen = 1;
  state.CopyToClipboardChosen = 1;
  state.PostActionRequested = 1;
  state.DialogReshown = 1;
  state.DialogFlags = 0x018F;
  state.ReproduceNotes = "ab";
  state.BugReportText = "\r\n";
  // Eight bytes, the 16-bit flags, then seven texts each after its 32-bit length.
  const std::string expected = Bytes({3, 1, 0, 1, 0,    1,    0, 1, 0x8F, 0x01, 2, 0, 0, 0, 'a', 'b',  //
                                      0, 0, 0, 0, 0,    0,    0, 0, 0,    0,    0, 0,                  //
                                      2, 0, 0, 0, '\r', '\n', 0, 0, 0,    0,    0, 0, 0, 0});
  EXPECT_EQ(EncodeHelperState(state), expected);
  // Decoding starts from the handwritten bytes, not from the encoder's output, so the same mistake
  // in both directions cannot cancel out.
  THelperReportState back;
  ASSERT_TRUE(DecodeHelperState(expected, back));
  EXPECT_EQ(back.DialogFlags, 0x018F);
  EXPECT_EQ(back.ReproduceNotes, "ab");
  EXPECT_EQ(back.BugReportText, "\r\n");
}

THelperPackage SamplePackage() {
  THelperPackage p;
  // The length 5 is needed: built from the literal alone, the string would stop at the leading
  // zero byte and be empty. The zero also shows that texts travel by count, not by terminator.
  p.Options = std::string("\0\1opt", 5);
  p.State.BugReportText = "report\r\n";
  p.ReportCount = 4;
  p.ReportStartTime = 45000.25;
  p.ExceptionAddress = 0x00007F0012345678;
  // A negative left edge, as on a monitor left of the primary one, shows that the coordinates keep
  // their sign.
  p.WorkArea = RECT{-1920, 0, 0, 1050};
  THelperStackItem item;
  item.Item.DetailLevel = 4;
  item.Item.Address = 0x401000;
  item.Item.UnitName = "Main.cpp";
  item.Item.Line = 215;
  item.Module = 1;
  // The second item keeps its defaults; its Module must come back as -1, so negative indexes have
  // to survive too.
  p.Stack = {item, THelperStackItem{}};
  p.Modules = {{0x400000, "/opt/wave/wave", "Wave", "2.2.0.0", 4096, 1, 45000.0},
               {0x7F0000000000, "libc.so.6", "", "", 0, 3, 0}};
  p.Threads = {{77, {true, 5, "TMainThread", true}}};
  p.Processes = {{1, "/sbin/init", "", "", 0, 8192, 1}};
  p.Environment = {{"_LineBreak", "\r\n"}};
  p.ProgramArguments = {"wave", "two words"};
  return p;
}

TEST(HelperMessages, APackageComesBackWhole) {
  const std::string bytes = EncodeHelperPackage(SamplePackage());
  THelperPackage p;
  ASSERT_TRUE(DecodeHelperPackage(bytes, p));
  EXPECT_EQ(p.Options, std::string("\0\1opt", 5));
  EXPECT_EQ(p.State.BugReportText, "report\r\n");
  EXPECT_EQ(p.ReportCount, 4);
  EXPECT_EQ(p.ReportStartTime, 45000.25);
  EXPECT_EQ(p.ExceptionAddress, 0x00007F0012345678u);
  EXPECT_EQ(p.WorkArea.left, -1920);
  EXPECT_EQ(p.WorkArea.bottom, 1050);
  // The sizes are asserted before any indexing, since reading past a shorter vector would be
  // undefined behaviour instead of a plain test failure.
  ASSERT_EQ(p.Stack.size(), 2u);
  EXPECT_EQ(p.Stack[0].Item.UnitName, "Main.cpp");
  EXPECT_EQ(p.Stack[0].Item.Line, 215u);
  EXPECT_EQ(p.Stack[0].Module, 1);
  EXPECT_EQ(p.Stack[1].Module, -1);
  ASSERT_EQ(p.Modules.size(), 2u);
  EXPECT_EQ(p.Modules[0].Version, "2.2.0.0");
  EXPECT_EQ(p.Modules[1].Handle, 0x7F0000000000u);
  ASSERT_EQ(p.Threads.size(), 1u);
  EXPECT_TRUE(p.Threads[0].Facts.MainThread);
  EXPECT_EQ(p.Threads[0].Facts.ClassName, "TMainThread");
  ASSERT_EQ(p.Processes.size(), 1u);
  EXPECT_EQ(p.Processes[0].Memory, 8192u);
  EXPECT_EQ(p.ProgramArguments, (std::vector<std::string>{"wave", "two words"}));
}

TEST(HelperMessages, EveryCutOrPaddedOrOvercountedMessageIsRefused) {
  const std::string bytes = EncodeHelperPackage(SamplePackage());
  THelperPackage p;
  // Tries each proper prefix, from the empty message to one byte short. A cut may fall inside a
  // number, a length or a text, and the decoder must notice it in all of these places.
  for (size_t size = 0; size < bytes.size(); ++size)
    EXPECT_FALSE(DecodeHelperPackage(bytes.substr(0, size), p)) << "cut to " << size << " bytes";
  EXPECT_FALSE(DecodeHelperPackage(bytes + '\0', p)) << "a byte too many";
  // The options' length claims four gigabytes less one.
  std::string overcounted = bytes;
  // The options come first, so these four bytes are their length, 5 before the change. A bounds
  // check that added in 32 bits would wrap, 4 + 0xFFFFFFFF giving 3, and let the claim pass.
  overcounted.replace(0, 4, Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_FALSE(DecodeHelperPackage(overcounted, p));
  THelperEnd end;
  EXPECT_FALSE(DecodeHelperEnd(bytes, end)) << "a package is no end";
}

// An explicit request wins, with or without a dialog: action 2 restarts, action 1 ends. Without a
// request the program ends only if a dialog was shown, was not cancelled and the main thread still
// does not answer; the other rows wait on.
TEST(FreezeOutcome, TheUsersAnswerDecidesAndAClosedDialogEndsOnlyAStillFrozenProgram) {
  const struct Case {
    const char* name;
    bool shown, requested;
    uint8_t terminateAction;
    bool cancelled, mainAnswers;
    TFreezeOutcome outcome;
  } cases[] = {
      {"restart ticked", true, true, 2, false, false, foRestart},
      {"terminate ticked", true, true, 1, false, false, foEnd},
      {"restart asked without a dialog (a filter)", false, true, 2, false, false, foRestart},
      {"closed, still frozen", true, false, 2, false, false, foEnd},
      {"closed, answering again", true, false, 2, false, true, foWaitOn},
      {"left with Escape", true, false, 2, true, false, foWaitOn},
      {"no dialog shown", false, false, 2, false, false, foWaitOn},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FreezeOutcome(c.shown, c.requested, c.terminateAction, c.cancelled, c.mainAnswers), c.outcome) << c.name;
}

// Builds either kind of fault. A sent signal carries no address; a raised one is a write to 0x10,
// the address that the last message below must spell out in 16 digits.
TFaultRecord Signal(int signal, int code, bool sent, uint32_t sender) {
  TFaultRecord fault;
  fault.Signal = signal;
  fault.Code = code;
  fault.SentByProcess = sent;
  fault.SenderProcessId = sender;
  fault.Address = sent ? 0 : 0x10;
  fault.WriteAccess = !sent;
  return fault;
}

TEST(SentSignals, ASignalFromAnotherProcessIsThatSignalFromThatProcess) {
  // A sender that still runs is named; one that has gone is a number.
  TProcessInformation sleeper;
  // The sleeper must still run while the table is worked through, because its name, "sleep", is
  // expected in the messages.
  ASSERT_TRUE(CreateProcess({"sleep", "10"}, sleeper));
  const uint32_t self = GetCurrentProcessId(), other = static_cast<uint32_t>(sleeper.ProcessId);
  const std::string otherText = std::to_string(other);
  // This is 2147483632, far above the largest process id Linux hands out, so no running process
  // can own it and the message has just the number.
  constexpr uint32_t gone = 0x7FFFFFF0;
  // Sender and signal together choose the result. Sent signals give 0xE0000000 plus the signal
  // number, so 11 ends in 0B, except the program's own signal 6, which counts as abnormal
  // termination. The same signal 11 raised by an instruction becomes an access violation instead.
  const struct Case {
    const char* name;
    TFaultRecord fault;
    const char* className;
    std::string message;
    uint32_t code;
  } cases[] = {
      {"kill -SEGV", Signal(11, 0, true, other), "EExternalException",
       "Signal 11 sent by process " + otherText + " (sleep)", 0xE000000B},
      {"sigqueue of SIGBUS by a process gone", Signal(7, -1, true, gone), "EExternalException",
       "Signal 7 sent by process 2147483632", 0xE0000007},
      {"kill -ABRT", Signal(6, 0, true, other), "EExternalException",
       "Signal 6 sent by process " + otherText + " (sleep)", 0xE0000006},
      {"the program's own abort()", Signal(6, -6, true, self), "EExternalException", "Abnormal program termination",
       0x40000015},
      {"the program's raise(SIGSEGV)", Signal(11, -6, true, self), "EExternalException",
       "Signal 11 raised by the program itself", 0xE000000B},
      {"a write through a bad pointer", Signal(11, 1, false, 0), "EAccessViolation",
       "Write of address 0000000000000010", 0xC0000005},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<TObject> object = FaultException(c.fault);
    ASSERT_TRUE(object) << c.name;
    EXPECT_EQ(object->ClassName(), c.className) << c.name;
    // The cast to a reference throws std::bad_cast if the object is no Exception, which fails the
    // test rather than reading a wrong type.
    const std::string message = dynamic_cast<const Exception&>(*object).Message();
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    // The record is made from the same fault as the object, so the class, message and code of a
    // row must agree. Its first information value is the sender's id for a sent signal and 1 for
    // the write.
    const TExceptionRecord record = FaultExceptionRecord(c.fault);
    EXPECT_EQ(record.ExceptionCode, c.code) << c.name;
    // The record names the sender where a fault's names the access.
    EXPECT_EQ(record.ExceptionInformation[0], c.fault.SentByProcess ? c.fault.SenderProcessId : 1u) << c.name;
  }
  // Comes after the loop, since ending the sleeper earlier would take away the name that the
  // messages quote.
  TerminateProcess(sleeper);
}

}  // namespace
