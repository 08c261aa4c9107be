// The geometry of the default frame, shared by DefWindowProc's hit testing, sizing and drawing.
#pragma once

#include "platform/user/UserTypes.h"

// Rectangles in window coordinates; an absent part is an empty rectangle.
struct FrameLayout {
  int border = 0;
  RECT caption, close, maximize, minimize, sysMenu, menuBar, vscroll, hscroll, client;
};

FrameLayout LayoutFrame(DWORD style, DWORD exStyle, bool menu, int width, int height);
FrameLayout LayoutFrameOf(HWND hwnd);
// The hit-test code of the default frame for a point in screen coordinates.
int DefaultHitTest(HWND hwnd, POINT screen);
// Draws the default frame into a DC whose origin is the window's top-left corner.
void DrawDefaultFrame(HWND hwnd, HDC dc);
// The modal loop of SC_MOVE and SC_SIZE (with its WMSZ_ edge in the low four bits), started at a
// screen point; it follows the mouse until the button is released or Escape is pressed.
void MoveSizeLoop(HWND hwnd, UINT command, POINT start);
