// The plain print dialogs: TPrintDialog (printer, page range, copies) and TPrinterSetupDialog
// (printer and orientation). Both act on the program's printer, Printer(), when confirmed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/FileDialogs.h"

enum TPrintRange { prAllPages, prSelection, prPageNums };
enum TPrintDialogOption { poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile };
using TPrintDialogOptions = uint32_t;  // bit i = TPrintDialogOption i
constexpr TPrintDialogOptions PrintOptionBit(TPrintDialogOption o) { return 1u << o; }

// Empty when pages from .. to lie within min .. max in order, else the message to show.
std::string CheckPageRange(int32_t from, int32_t to, int32_t minPage, int32_t maxPage);
// Empty when the number of copies is within 1 .. 999, else the message to show.
std::string CheckCopies(int32_t copies);

class TPrintDialog : public TCommonDialog {
 public:
  CLASS_INFO(TPrintDialog, TCommonDialog)
  PUBLISHED_PROPERTIES()
  explicit TPrintDialog(TComponent* owner) : TCommonDialog(owner) {}

  // The page range can be chosen only with poPageNums. On OK the chosen printer and copies go to
  // Printer(); with all pages chosen FromPage and ToPage become MinPage and MaxPage.
  bool Execute() override;

  int32_t FromPage() const { return FFromPage; }
  void SetFromPage(int32_t page) { FFromPage = page; }
  int32_t ToPage() const { return FToPage; }
  void SetToPage(int32_t page) { FToPage = page; }
  int32_t MinPage() const { return FMinPage; }
  void SetMinPage(int32_t page) { FMinPage = page; }
  int32_t MaxPage() const { return FMaxPage; }
  void SetMaxPage(int32_t page) { FMaxPage = page; }
  int32_t Copies() const { return FCopies; }
  void SetCopies(int32_t copies) { FCopies = copies; }
  TPrintRange PrintRange() const { return FPrintRange; }
  void SetPrintRange(TPrintRange range) { FPrintRange = range; }
  TPrintDialogOptions Options() const { return FOptions; }
  void SetOptions(TPrintDialogOptions options) { FOptions = options; }

 private:
  int32_t FFromPage = 0, FToPage = 0, FMinPage = 0, FMaxPage = 0, FCopies = 1;
  TPrintRange FPrintRange = prAllPages;
  TPrintDialogOptions FOptions = 0;
};

class TPrinterSetupDialog : public TCommonDialog {
 public:
  CLASS_INFO(TPrinterSetupDialog, TCommonDialog)
  explicit TPrinterSetupDialog(TComponent* owner) : TCommonDialog(owner) {}
  // On OK the chosen printer and orientation go to Printer().
  bool Execute() override;
};
