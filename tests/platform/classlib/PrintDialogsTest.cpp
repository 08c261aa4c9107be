// The print dialogs: which page ranges and numbers of copies are accepted.
#include <gtest/gtest.h>

#include <functional>

#include "platform/classlib/Forms.h"
#include "platform/classlib/PrintDialogs.h"
#include "platform/classlib/Printers.h"
#include "platform/user/UserInput.h"

namespace {

TEST(PrintDialogChecks, PageRangesMustLieWithinTheLimitsInOrder) {
  const std::string refused = "The pages must lie between 1 and 5, and the first may not come after the last.";
  // An empty message means accepted. 4..2 lies within 1 to 5 and fails on order alone, while 3..3
  // passes because a single page is a range.
  struct Case {
    int from, to;
    bool accepted;
  } cases[] = {{1, 5, true},  {3, 3, true},  {2, 4, true},   {0, 3, false},
               {1, 6, false}, {4, 2, false}, {-1, 5, false}, {5, 5, true}};
  for (const Case& c : cases)
    EXPECT_EQ(CheckPageRange(c.from, c.to, 1, 5), c.accepted ? "" : refused) << c.from << ".." << c.to;
}

TEST(PrintDialogChecks, CopiesRunFromOneTo999) {
  // Both ends are tried with their outer neighbours: 1 and 999 pass, 0 and 1000 don't.
  for (int copies : {1, 2, 999}) EXPECT_EQ(CheckCopies(copies), "") << copies;
  for (int copies : {0, -3, 1000}) EXPECT_EQ(CheckCopies(copies), "The number of copies must lie between 1 and 999.");
}

}  // namespace

namespace {

// Keys wait in the queue until the dialog's modal loop takes them.
void Queue(int key, uint32_t character = 0) {
  // The character goes with the press alone; the release carries none.
  DeliverKeyInput(key, true, character);
  DeliverKeyInput(key, false);
}
// Alt and a letter key, typing the letter.
void QueueAlt(char letter) {
  DeliverKeyInput(VK_MENU, true);
  // The key code is that of the capital: 'c' gives 99 - 97 + 65 = 67, which is 'C', so the letter
  // must be lowercase.
  Queue(letter - 'a' + 'A', static_cast<uint8_t>(letter));
  DeliverKeyInput(VK_MENU, false);
}

class PrintDialogRun : public ::testing::Test {
 protected:
  void SetUp() override { InitializeForms(); }
  void TearDown() override {
    FinalizeForms();
    FinalizePrinters();
  }
};

TEST_F(PrintDialogRun, PageRangeAndCopiesAreCheckedAndHandedOn) {
  // Each row sets the dialog up, answers it with keys and names what must remain. With all pages
  // chosen, OK replaces 2 to 3 by the limits 1 to 5; a run ended by Esc keeps the range it was
  // given, even 4 to 2.
  struct Case {
    const char* name;
    TPrintRange range;
    int from, to;
    std::function<void()> keys;
    bool printed;
    TPrintRange rangeAfter;
    int fromAfter, toAfter, copies;
  } cases[] = {
      {"all pages", prAllPages, 2, 3, [] { Queue(VK_RETURN, '\r'); }, true, prAllPages, 1, 5, 1},
      {"pages 2 to 4", prPageNums, 2, 4, [] { Queue(VK_RETURN, '\r'); }, true, prPageNums, 2, 4, 1},
      {"pages out of order", prPageNums, 4, 2,
       [] {
         Queue(VK_RETURN, '\r');  // refused: a message box
         Queue(VK_RETURN, '\r');  // closes it
         Queue(VK_ESCAPE, 0x1B);
       },
       false, prPageNums, 4, 2, 1},
      {"three copies", prAllPages, 1, 5,
       [] {
         QueueAlt('c');  // to the copies, all of it selected
         Queue('3', '3');
         Queue(VK_RETURN, '\r');
       },
       true, prAllPages, 1, 5, 3},
      {"cancelled", prPageNums, 2, 2, [] { Queue(VK_ESCAPE, 0x1B); }, false, prPageNums, 2, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPrintDialog dialog(nullptr);
    dialog.SetOptions(PrintOptionBit(poPageNums));
    dialog.SetMinPage(1);
    dialog.SetMaxPage(5);
    dialog.SetPrintRange(c.range);
    dialog.SetFromPage(c.from);
    dialog.SetToPage(c.to);
    // The keys must be queued first, because Execute returns only once the dialog has closed.
    c.keys();
    EXPECT_EQ(dialog.Execute(), c.printed);
    EXPECT_EQ(dialog.PrintRange(), c.rangeAfter);
    EXPECT_EQ(dialog.FromPage(), c.fromAfter);
    EXPECT_EQ(dialog.ToPage(), c.toAfter);
    EXPECT_EQ(dialog.Copies(), c.copies);
    EXPECT_EQ(Printer()->Copies(), c.copies);
    // The copies are kept in the shared printer: without this, the 3 of one row could still be
    // there when the next row expects 1.
    FinalizePrinters();
  }
}

// The dialog shows the printer's settings and gives them back on OK; Esc changes nothing.
TEST_F(PrintDialogRun, SetupShowsAndKeepsTheProgramsPrinterSettings) {
  TPrinterSetupDialog dialog(nullptr);
  const int32_t printer = Printer()->PrinterIndex();
  // Set before the dialog runs, so that OK has a chosen orientation to hand back unchanged.
  Printer()->SetOrientation(poLandscape);
  Queue(VK_ESCAPE, 0x1B);
  EXPECT_FALSE(dialog.Execute());
  // The same dialog object is run again, so this also shows that a cancelled dialog can still be
  // confirmed later.
  Queue(VK_RETURN, '\r');
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(Printer()->Orientation(), poLandscape);
  EXPECT_EQ(Printer()->PrinterIndex(), printer);
}

}  // namespace
