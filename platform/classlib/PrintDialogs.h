// The plain print dialogs: TPrintDialog (printer, page range, copies) and TPrinterSetupDialog
// (printer and orientation). Both act on the program's printer, Printer(), when confirmed.
#pragma once

#include <cstdint>
#include <string>

enum TPrintRange { prAllPages, prSelection, prPageNums };
enum TPrintDialogOption { poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile };
using TPrintDialogOptions = uint32_t;  // bit i = TPrintDialogOption i
constexpr TPrintDialogOptions PrintOptionBit(TPrintDialogOption o) { return 1u << o; }

// Empty when pages from .. to lie within min .. max in order, else the message to show.
std::string CheckPageRange(int32_t from, int32_t to, int32_t minPage, int32_t maxPage);
// Empty when the number of copies is within 1 .. 999, else the message to show.
std::string CheckCopies(int32_t copies);
