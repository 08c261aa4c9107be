// Text output and measuring on a device context with its selected font. Strings are UTF-8 with
// counts in bytes; the ...W forms take UTF-16 with counts in 16-bit units, as the HTML control
// keeps its text. Positions and widths reported per character are reported per unit (a
// character of several units repeats its value), so that callers can cut strings by them.
#pragma once

#include <string>

#include "platform/gdi/Fonts.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/TextLayout.h"

// Text alignment (SetTextAlign).
constexpr UINT TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8,
               TA_BASELINE = 24, TA_RTLREADING = 256;

// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004;

struct DRAWTEXTPARAMS {
  UINT cbSize = sizeof(DRAWTEXTPARAMS);
  int iTabLength = 0;  // in average character widths
  int iLeftMargin = 0;
  int iRightMargin = 0;
  UINT uiLengthDrawn = 0;
};

struct ABC {
  int abcA = 0;
  UINT abcB = 0;
  int abcC = 0;
};

BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count);
// dx: the advance of each unit, replacing the font's; rect: the opaque and clipping rectangle.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int* dx);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count, const int* dx);
// count -1: up to the terminating NUL. The result is the height of the text (with DT_VCENTER or
// DT_BOTTOM the offset from the rectangle's top to the bottom of the text), 0 on failure.
int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format);
int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format);
int DrawTextEx(HDC dc, char* text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params);
// Tab stops in pixels from tabOrigin; none means every 8 average character widths, one means
// every that many pixels. The result holds the width in the low and the height in the high word.
LONG TabbedTextOut(HDC dc, int x, int y, const char* text, int count, int tabCount, const int* tabStops, int tabOrigin);
DWORD GetTabbedTextExtent(HDC dc, const char* text, int count, int tabCount, const int* tabStops);

BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size);
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size);
// fit: how many units fit in maxExtent (when asked for); dx: the extent up to and including each unit.
BOOL GetTextExtentExPoint(HDC dc, const char* text, int count, int maxExtent, int* fit, int* dx, SIZE* size);
BOOL GetTextExtentExPointW(HDC dc, const char16_t* text, int count, int maxExtent, int* fit, int* dx, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
BOOL GetCharWidth(HDC dc, UINT first, UINT last, int* widths);
BOOL GetCharWidth32(HDC dc, UINT first, UINT last, int* widths);
BOOL GetCharABCWidths(HDC dc, UINT first, UINT last, ABC* widths);
// Copies at most size - 1 bytes of the selected font's face name; the result is the length copied.
int GetTextFace(HDC dc, int size, char* faceName);

UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);
// Spreads breakExtra pixels over the next breakCount break characters of each later output and
// measurement; SetTextJustification(dc, 0, 0) ends it.
BOOL SetTextJustification(HDC dc, int breakExtra, int breakCount);

// Font enumeration: one call per family (faceName empty) or for the named family only.
struct ENUMLOGFONT {
  LOGFONT elfLogFont;
  char elfFullName[64] = {};
  char elfStyle[32] = {};
};
constexpr DWORD RASTER_FONTTYPE = 1, DEVICE_FONTTYPE = 2, TRUETYPE_FONTTYPE = 4;
using FONTENUMPROC = int (*)(const LOGFONT* logFont, const TEXTMETRIC* metrics, DWORD fontType, LPARAM data);
int EnumFontFamilies(HDC dc, const char* faceName, FONTENUMPROC proc, LPARAM data);
