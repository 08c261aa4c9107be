// The detailed dialog: its window procedure, its stored geometry and the brushes its pages share.
#pragma once

#include <cstdint>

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

// The detailed dialog's brushes, shared with its pages.
HBRUSH DetailedDialogBrush();
HBRUSH DetailedWhiteBrush();
