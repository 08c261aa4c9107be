// Handles, records and constants of the drawing interface, as the system's code names them.
// Everything here is plain data; the behaviour lives in the other headers of this folder.
#pragma once

#include <cstdint>

#include "platform/runtime/WinTypes.h"

// Every drawing object is reached through a handle. HGDIOBJ takes any of them, so
// SelectObject(dc, pen) reads as the callers write it; the typed handles keep kinds apart.
using HGDIOBJ = void*;
TARVOLIN_DECLARE_HANDLE(HDC)
TARVOLIN_DECLARE_HANDLE(HBITMAP)
TARVOLIN_DECLARE_HANDLE(HPEN)
TARVOLIN_DECLARE_HANDLE(HBRUSH)
TARVOLIN_DECLARE_HANDLE(HFONT)
TARVOLIN_DECLARE_HANDLE(HRGN)
TARVOLIN_DECLARE_HANDLE(HPALETTE)

using FLOAT = float;

constexpr int GDI_ERROR = -1;
// As an int it converts to 0xFFFFFFFF when compared with a COLORREF, a value RGB cannot produce
// because its top byte stays 0.
constexpr int CLR_INVALID = -1;
// A macro, since a constexpr cannot hold the result of a reinterpret_cast.
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))

// Object types (GetObjectType).
constexpr DWORD OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_REGION = 8,
                OBJ_MEMDC = 10, OBJ_EXTPEN = 11;

// Stock objects.
constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4, NULL_BRUSH = 5,
              HOLLOW_BRUSH = NULL_BRUSH, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, OEM_FIXED_FONT = 10,
              ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13, DEVICE_DEFAULT_FONT = 14,
              DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17, DC_BRUSH = 18, DC_PEN = 19;

// Colour values.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  // Red sits in the lowest byte: RGB(1, 2, 3) is 0x030201, the reverse of the ARGB order used for
  // pictures.
  return r | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
// The three getters ignore the top byte, so they also read the colours out of a PALETTERGB value.
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// The top byte marks the value as a palette index instead of a colour: index 5 gives 0x01000005. A
// WORD cannot reach the marker.
constexpr COLORREF PALETTEINDEX(WORD i) { return 0x01000000u | i; }
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }

// Pens.
constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6,
              PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0x0F;
// Style, end cap, join and type occupy separate bits of one pen style, so they combine with | and
// come apart with the masks: PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_DASH is 0x10201, and masking with
// PS_ENDCAP_MASK gives back 0x200.
constexpr int PS_ENDCAP_ROUND = 0x000, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200, PS_ENDCAP_MASK = 0xF00;
constexpr int PS_JOIN_ROUND = 0x0000, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000;
constexpr int PS_COSMETIC = 0x00000, PS_GEOMETRIC = 0x10000, PS_TYPE_MASK = 0xF0000;

struct LOGPEN {
  UINT lopnStyle = PS_SOLID;
  POINT lopnWidth;  // only x counts
  COLORREF lopnColor = 0;
};

// Brushes.
constexpr UINT BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = BS_NULL, BS_HATCHED = 2, BS_PATTERN = 3, BS_DIBPATTERN = 5,
               BS_DIBPATTERNPT = 6;
constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5;

struct LOGBRUSH {
  UINT lbStyle = BS_SOLID;
  COLORREF lbColor = 0;
  uintptr_t lbHatch = 0;  // hatch style, or the HBITMAP of a pattern brush
};

struct EXTLOGPEN {
  DWORD elpPenStyle = 0;
  DWORD elpWidth = 0;
  UINT elpBrushStyle = BS_SOLID;
  COLORREF elpColor = 0;
  uintptr_t elpHatch = 0;
  DWORD elpNumEntries = 0;
  // The first of elpNumEntries dash lengths. Further ones follow in memory, so a longer style
  // needs a larger allocation than sizeof(EXTLOGPEN).
  DWORD elpStyleEntry[1] = {0};
};

// Bitmaps and DIBs.
constexpr DWORD BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1;
constexpr DWORD CBM_INIT = 4;

struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  // Bytes from one row to the next, padding included. A DIB row of 3 pixels at 24 bits holds 9
  // bytes but takes 12, so step rows by this and not by the width.
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 0;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;
};

#pragma pack(push, 2)
// Mirrors the start of a .bmp file byte for byte. Without the packing two bytes of padding would
// follow bfType, moving bfSize to offset 4 and growing the record to 16 bytes.
struct BITMAPFILEHEADER {
  WORD bfType = 0;
  DWORD bfSize = 0;
  WORD bfReserved1 = 0;
  WORD bfReserved2 = 0;
  // Counted from the start of the file to the first pixel byte, past the headers and any colour
  // table.
  DWORD bfOffBits = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER {
  // Readers tell header versions apart by this size, so it has to be set before the record is
  // passed on; the default does that.
  DWORD biSize = sizeof(BITMAPINFOHEADER);
  LONG biWidth = 0;
  LONG biHeight = 0;  // negative: rows run top-down
  WORD biPlanes = 1;
  WORD biBitCount = 0;
  DWORD biCompression = BI_RGB;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  // Zero stands for the full table of the bit depth, 256 entries at 8 bits, and not for an empty
  // one.
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
// Three 4-byte fields, two WORDs and six more 4-byte fields make 40. The check fails the build if
// LONG or DWORD is ever wider than 32 bits.
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// Blue comes first, opposite to a COLORREF, so the two cannot be copied onto each other without
// swapping red and blue.
struct RGBQUAD {
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
  // rgbReserved takes part in the comparison: equal colours with different reserved bytes are
  // unequal.
  friend bool operator==(const RGBQUAD&, const RGBQUAD&) = default;
};

// A header followed by its colour table. Callers allocate room for more than one entry
// and cast, as with the platform's own record.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3] = {0, 0, 0};
  HANDLE dshSection = nullptr;
  DWORD dsOffset = 0;
};

// Palettes.
constexpr BYTE PC_RESERVED = 1, PC_EXPLICIT = 2, PC_NOCOLLAPSE = 4;
// Red comes first and flags last, so a colour table of RGBQUAD has to be converted entry by entry.
struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};
struct LOGPALETTE {
  WORD palVersion = 0x300;
  WORD palNumEntries = 0;
  // One entry is already inside the record's 8 bytes, so a palette of 256 needs 8 + 255 * 4 = 1028
  // bytes.
  PALETTEENTRY palPalEntry[1];
};

// Regions.
constexpr int ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;
constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
constexpr DWORD RDH_RECTANGLES = 1;
constexpr int ALTERNATE = 1, WINDING = 2;

struct RGNDATAHEADER {
  DWORD dwSize = sizeof(RGNDATAHEADER);
  DWORD iType = RDH_RECTANGLES;
  DWORD nCount = 0;
  // Bytes taken by the rectangles alone, without this header: nCount * 16.
  DWORD nRgnSize = 0;
  RECT rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);
// The header followed by nCount rectangles.
struct RGNDATA {
  RGNDATAHEADER rdh;
  // The rectangles start here, at offset 32, so two of them need 32 + 2 * 16 = 64 bytes. Size the
  // allocation from the header, as sizeof(RGNDATA) also counts this byte and its padding.
  char Buffer[1];
};

// The defaults are the identity. A point maps to x * eM11 + y * eM21 + eDx across and x * eM12 + y
// * eM22 + eDy down.
struct XFORM {
  FLOAT eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
};

// Raster operations: binary (pen and destination) and ternary (pattern, source, destination).
constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5, R2_NOT = 6,
              R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12,
              R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;
// Bits 16 to 23 are the truth table over pattern 0xF0, source 0xCC and destination 0xAA: SRCAND
// has 0xCC & 0xAA = 0x88, and SRCINVERT has 0xCC ^ 0xAA = 0x66.
constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA,
                MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
                DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062, NOMIRRORBITMAP = 0x80000000,
                CAPTUREBLT = 0x40000000;

constexpr int OPAQUE = 2, TRANSPARENT = 1;
constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4, STRETCH_ANDSCANS = BLACKONWHITE,
              STRETCH_ORSCANS = WHITEONBLACK, STRETCH_DELETESCANS = COLORONCOLOR, STRETCH_HALFTONE = HALFTONE;

// Alpha blending.
constexpr BYTE AC_SRC_OVER = 0, AC_SRC_ALPHA = 1;
// The defaults copy the source at full strength and ignore its alpha. With AC_SRC_ALPHA in
// AlphaFormat the source colours must already be premultiplied.
struct BLENDFUNCTION {
  BYTE BlendOp = AC_SRC_OVER;
  BYTE BlendFlags = 0;
  BYTE SourceConstantAlpha = 255;
  BYTE AlphaFormat = 0;
};

// Mapping modes.
constexpr int MM_TEXT = 1, MM_ANISOTROPIC = 8;

// Arcs.
constexpr int AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2;

// Device capabilities.
constexpr int DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12,
              PLANES = 14, NUMBRUSHES = 16, NUMPENS = 18, NUMFONTS = 22, NUMCOLORS = 24, CURVECAPS = 28, LINECAPS = 30,
              POLYGONALCAPS = 32, TEXTCAPS = 34, CLIPCAPS = 36, RASTERCAPS = 38, ASPECTX = 40, ASPECTY = 42,
              ASPECTXY = 44, LOGPIXELSX = 88, LOGPIXELSY = 90, SIZEPALETTE = 104, NUMRESERVED = 106, COLORRES = 108,
              PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113, VREFRESH = 116,
              DESKTOPVERTRES = 117, DESKTOPHORZRES = 118, SHADEBLENDCAPS = 120;
// GdipCreateFromHDC compares a context's technology with DT_RASPRINTER to choose its page units.
constexpr int DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2;
// Separate bits of the one RASTERCAPS answer, to be tested with &, unlike the capability indexes
// above.
constexpr int RC_BITBLT = 1, RC_BANDING = 2, RC_SCALING = 4, RC_BITMAP64 = 8, RC_GDI20_OUTPUT = 0x10,
              RC_DI_BITMAP = 0x80, RC_PALETTE = 0x100, RC_DIBTODEV = 0x200, RC_STRETCHBLT = 0x800,
              RC_FLOODFILL = 0x1000, RC_STRETCHDIB = 0x2000;

// Edges and frames (DrawEdge).
constexpr UINT BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8,
               BDR_OUTER = 0x3, BDR_INNER = 0xC, BDR_RAISED = 0x5, BDR_SUNKEN = 0xA;
// Each edge pairs one outer with one inner border: etched is 0x2 | 0x4 = 0x6, a sunken line
// outside and a raised one inside, and bump is the reverse, 0x9.
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER, EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
               EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER, EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
// The low four bits pick sides, and BF_RECT is all of them; the higher flags change how the edge
// is drawn and can be added to any choice of sides.
constexpr UINT BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8, BF_TOPLEFT = BF_TOP | BF_LEFT,
               BF_TOPRIGHT = BF_TOP | BF_RIGHT, BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT,
               BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT, BF_RECT = 0xF, BF_MIDDLE = 0x800, BF_SOFT = 0x1000,
               BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000;
