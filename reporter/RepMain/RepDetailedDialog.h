// The detailed dialog: its stored geometry, its pages and their rich text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/user/Dialogs.h"
#include "platform/user/UserTypes.h"

// The detailed dialog ("ZZ_Dialog"): compact with the message, its buttons and check boxes;
// expanded (Details) a sizeable window whose tab control shows the report's pages. Its size,
// place and show state live in "ZuroriZod.ini", section "Coordinates".
INT_PTR ExceptionDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
struct TDialogGeometry {
  int32_t Width = 0, Height = 0, Left = 0, Top = 0, ShowState = 1;
};
// The expanded dialog's stored geometry in the work area: a value that is no number takes its
// default, and a place that does not fit the area is replaced by the centred one.
TDialogGeometry LoadDialogGeometry(const RECT& area, int32_t checkRowHeight);
// The page of a tab index (Modules and Processes, Assembler and CPU may be absent).
int32_t TabPageOfIndex(int32_t index, uint8_t logFlags);

// The pages' rich text: the font's face, charset and size, and for the CPU page the pixel
// width of the titles' first column (37 characters of the fixed font).
struct TRtfLook {
  int32_t Charset = 0;
  std::string FaceName = "Courier New";
  int32_t FontSize = 8;
  int32_t TitleColumnWidth = 0;
};
// "\" "{" "}" escaped, CRLF ends as "\par" CRLF.
std::string RtfEscape(const std::string& text);
std::string GeneralTabRtf(const std::string& text, const TRtfLook& look);
std::string AssemblerTabRtf(const std::string& text, const TRtfLook& look);
std::string CpuTabRtf(const std::string& text, const TRtfLook& look);
void RichEditSetRtf(HWND control, const std::string& rtf);
void RichEditSetBackground(HWND control, COLORREF colour);

INT_PTR GeneralTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CallStackTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR ModulesTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR ProcessesTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR AssemblerTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CpuTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
// The detailed dialog's brushes, shared with its pages.
HBRUSH DetailedDialogBrush();
HBRUSH DetailedWhiteBrush();
