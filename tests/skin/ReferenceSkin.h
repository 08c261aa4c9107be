// The reference skin of the skinned-control tests: pictures made of flat blocks of distinct
// colours and one description per kind, with numbers chosen so that any pixel of any control
// follows by hand from the tables below. A variant with other colours and taller edits serves
// the skin changes.
//
// Picture 0, "ref.bmp", 200 x 160, white where no block lies. Blocks (left, top, right, bottom)
// and their colours (0xRRGGBB):
//
//   button, normal look (0,0,30,20), cut by the corner points (5,4) (25,4) (5,16) (25,16):
//     (0,0,5,4)    FF0000 left-top     (5,0,25,4)   FF8000 top      (25,0,30,4)   FFFF00 right-top
//     (0,4,5,16)   80FF00 left         (5,4,25,16)  00FF00 centre   (25,4,30,16)  00FF80 right
//     (0,16,5,20)  00FFFF left-bottom  (5,16,25,20) 0080FF bottom   (25,16,30,20) 0000FF right-bottom
//   button active (30,0,60,20) 800000, down (60,0,90,20) 008000, disabled (90,0,120,20) 000080,
//   focused (120,0,150,20) 808000
//   hover frames, three 30 x 20 frames side by side: (0,20,30,40) 102030, (30,20,60,40) 203040,
//   (60,20,90,40) 304050
//   panel (0,40,14,54): 606060 with the 10 x 10 client piece (2,42,12,52): its first column
//     (2,42,3,52) A00000, the rest of its first row (3,42,12,43) 00A000, the rest C0C0C0
//   check box field (20,40,60,56) E0E0FF, active field (60,40,100,56) E0FFE0
//   check marks, 10 x 10 each at y 60..70, the bottom row (y 69) FF00FF, which the mark's
//     transparency takes out: check (0,60) 111111, uncheck (10,60) 222222, active check (20,60)
//     333333, active uncheck (30,60) 444444, disabled check (40,60) 555555, disabled uncheck
//     (50,60) 666666, grayed (60,60) 777777
//   edit (100,40,140,60): 404080 with its client (103,43,137,57) FFFFFF
//   edit active (100,60,140,80): 804040 with its client (103,63,137,77) FFFFFF
//   spin edit (0,80,50,100): 2020A0 with its client (3,83,35,97) F0F0F0 and its two buttons
//     (36,82,48,90) A0A020 (up) and (36,90,48,98) 20A0A0 (down)
//   spin edit active (100,80,150,100): A02020, client and buttons as the normal look
//   button states 12 x 8: active up (50,80,62,88) FFFF40, active down (62,80,74,88) 40FFFF,
//     pressed up (74,80,86,88) 808010, pressed down (86,80,98,88) 108080
//   vertical up-down (150,40,162,56): up (150,40,162,48) A0A020, down (150,48,162,56) 20A0A0
//   slider ruler (0,100,20,106): (0,100,3,105) 505050, (3,100,17,105) 909090,
//     (17,100,20,105) 707070, bottom row (0,105,20,106) FF00FF
//   slider thumb, two 9 x 15 states: (20,100,29,114) 0040FF, (29,100,38,114) FF4000, bottom row
//     (20,114,38,115) FF00FF
//   vertical ruler (40,100,46,120): (40,100,46,103) 505050, (40,103,46,117) 909090,
//     (40,117,46,119) 707070, (40,119,46,120) FF00FF
//   vertical thumb, two 15 x 9 states: (50,100,65,108) 0040FF, (65,100,80,108) FF4000,
//     bottom row (50,108,80,109) FF00FF
//
// Picture 1, "glow.bmp": 40 x 30 of 80FFFF; picture 2, "glowmask.bmp": 40 x 30 of 808080;
// picture 3, "mask.bmp": 30 x 20 black but for a white hole (12,8,18,12) and a white corner
// (0,0,2,2).
//
// Picture 4, "menu.bmp", 120 x 60, white where no block lies, the same in both variants:
//   menu row, normal (0,0,40,16) C8DCF0, active (40,0,80,16) 32468C; divider (80,0,120,4) 708090
//   row marks, 8 x 8 each at y 16..24, the bottom row (y 23) FF00FF, which the mark's
//     transparency takes out: check (0,16) 006000, active check (8,16) A0FFA0, radio (16,16)
//     600060, active radio (24,16) FFA0FF, arrow (32,16) 000060, active arrow (40,16) A0A0FF
//   menu bar (0,24,60,44) C0C0C0; bar item normal (60,24,80,40) B0C4DE, active (80,24,100,40)
//     4682B4, down (100,24,120,40) 1E3C78
//   a maximized child's bar buttons, 12 x 12 at y 44..56: close (0,44) C00000, minimize (12,44)
//     00C000, maximize (24,44) 0000C0, system menu (36,44) C0C000
//   label (48,44,88,58) 9090A0
// Picture 5, "popup.bmp": 40 x 40 of 202060 with the rows' place (3,3,37,37) F8F0E0.
// Picture 6, "hint.bmp": 20 x 20 of 404000 with the text place (2,2,18,18) FFFFE0.
//
// Descriptions: "button" (the nine-piece look with its states, a morph and a glow), "maskbutton" (fixed, shaped by
// picture 3), "hbutton" and "vbutton" (the look stretched only across or only down), "fixedbutton" (fixed at 75 x 25),
// "emptybutton" (no SkinRect), "activebutton" (normal and active looks only), "framebutton" (three hover frames of 30
// ms, no morph), "panel" (tiled client piece) and "spanel", "spanelh", "spanelv" (stretched by stfull, sthorz, stvert),
// "checkbox" and "radiobox" (fading between their fields), "stdlabel", "edit", "buttonedit" (the edit's look with a
// 16-px right edge holding a button (24,3,37,17) whose hot and pressed looks are the spin edit's 12 x 8 up-button
// states), "spinedit", "vupdown", "slider", "bevel", two of the wrong kind: "oddbutton" (a label's description) and
// "oddlabel" (a button's), "label" (picture 4's label, 14 high, stretched between x 2 and 38), "mainmenubar" (picture
// 4's bar, its items in (2,2,58,18), items from the object "baritem" with the text place (3,0,17,16), buttons from
// "barclose", "barmin", "barmax" and "barsys"), the object "menuitem" (rows 16 high morphing in the default kind, text
// place (4,0,36,16), the marks above), the popup window (picture 5 cut at (3,3) and (37,37), rows in (3,3,37,37)), the
// hint window (picture 6 cut at (2,2) and (18,18), text in (2,2,18,18), Arial 14 in 000040), and three combo boxes on
// the edit's picture, fixed at its height, with the buttonedit's button (24,3,37,17) and client (3,3,23,17): "combobox"
// without item pictures, "focuscombobox" with only a focused item (100,43,140,53), "itemcombobox" with an item
// (100,43,140,55).
//
// The variant, "Reference B": every colour of picture 0 exclusive-or 404040 (the white ground
// too), and two taller looks at the bottom: edit (100,120,140,144) 404080 ^ 404040 with its
// client (103,123,137,141) FFFFFF ^ 404040, spin edit (0,120,50,144) with its client
// (3,123,35,141) and buttons (36,122,48,132), (36,132,48,142), button states 12 x 10 at
// (50,120) (62,120) (74,120) (86,120).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/skin/SkinFixture.h"

namespace reference_skin {

struct TBlock {
  int Left, Top, Right, Bottom;
  uint32_t Rgb;
};

// The blocks of picture 0 in drawing order: later blocks cover earlier ones.
inline std::vector<TBlock> PictureBlocks(bool variant) {
  std::vector<TBlock> b = {
      {0, 0, 5, 4, 0xFF0000},       {5, 0, 25, 4, 0xFF8000},      {25, 0, 30, 4, 0xFFFF00},
      {0, 4, 5, 16, 0x80FF00},      {5, 4, 25, 16, 0x00FF00},     {25, 4, 30, 16, 0x00FF80},
      {0, 16, 5, 20, 0x00FFFF},     {5, 16, 25, 20, 0x0080FF},    {25, 16, 30, 20, 0x0000FF},
      {30, 0, 60, 20, 0x800000},    {60, 0, 90, 20, 0x008000},    {90, 0, 120, 20, 0x000080},
      {120, 0, 150, 20, 0x808000},  {0, 20, 30, 40, 0x102030},    {30, 20, 60, 40, 0x203040},
      {60, 20, 90, 40, 0x304050},   {0, 40, 14, 54, 0x606060},    {2, 42, 12, 52, 0xC0C0C0},
      {2, 42, 3, 52, 0xA00000},     {3, 42, 12, 43, 0x00A000},    {20, 40, 60, 56, 0xE0E0FF},
      {60, 40, 100, 56, 0xE0FFE0},  {0, 60, 10, 69, 0x111111},    {10, 60, 20, 69, 0x222222},
      {20, 60, 30, 69, 0x333333},   {30, 60, 40, 69, 0x444444},   {40, 60, 50, 69, 0x555555},
      {50, 60, 60, 69, 0x666666},   {60, 60, 70, 69, 0x777777},   {0, 69, 70, 70, 0xFF00FF},
      {100, 40, 140, 60, 0x404080}, {103, 43, 137, 57, 0xFFFFFF}, {100, 60, 140, 80, 0x804040},
      {103, 63, 137, 77, 0xFFFFFF}, {0, 80, 50, 100, 0x2020A0},   {3, 83, 35, 97, 0xF0F0F0},
      {36, 82, 48, 90, 0xA0A020},   {36, 90, 48, 98, 0x20A0A0},   {100, 80, 150, 100, 0xA02020},
      {103, 83, 135, 97, 0xF0F0F0}, {136, 82, 148, 90, 0xA0A020}, {136, 90, 148, 98, 0x20A0A0},
      {50, 80, 62, 88, 0xFFFF40},   {62, 80, 74, 88, 0x40FFFF},   {74, 80, 86, 88, 0x808010},
      {86, 80, 98, 88, 0x108080},   {150, 40, 162, 48, 0xA0A020}, {150, 48, 162, 56, 0x20A0A0},
      {0, 100, 3, 105, 0x505050},   {3, 100, 17, 105, 0x909090},  {17, 100, 20, 105, 0x707070},
      {0, 105, 20, 106, 0xFF00FF},  {20, 100, 29, 114, 0x0040FF}, {29, 100, 38, 114, 0xFF4000},
      {20, 114, 38, 115, 0xFF00FF}, {40, 100, 46, 103, 0x505050}, {40, 103, 46, 117, 0x909090},
      {40, 117, 46, 119, 0x707070}, {40, 119, 46, 120, 0xFF00FF}, {50, 100, 65, 108, 0x0040FF},
      {65, 100, 80, 108, 0xFF4000}, {50, 108, 80, 109, 0xFF00FF},
  };
  if (variant) {
    const std::vector<TBlock> taller = {
        {100, 120, 140, 144, 0x404080}, {103, 123, 137, 141, 0xFFFFFF}, {0, 120, 50, 144, 0x2020A0},
        {3, 123, 35, 141, 0xF0F0F0},    {36, 122, 48, 132, 0xA0A020},   {36, 132, 48, 142, 0x20A0A0},
        {50, 120, 62, 130, 0xFFFF40},   {62, 120, 74, 130, 0x40FFFF},   {74, 120, 86, 130, 0x808010},
        {86, 120, 98, 130, 0x108080},
    };
    b.insert(b.end(), taller.begin(), taller.end());
  }
  return b;
}

// The blocks of picture 4, the menus' picture, in drawing order.
inline std::vector<TBlock> MenuPictureBlocks() {
  return {
      {0, 0, 40, 16, 0xC8DCF0},    {40, 0, 80, 16, 0x32468C},    {80, 0, 120, 4, 0x708090},  {0, 16, 8, 24, 0x006000},
      {8, 16, 16, 24, 0xA0FFA0},   {16, 16, 24, 24, 0x600060},   {24, 16, 32, 24, 0xFFA0FF}, {32, 16, 40, 24, 0x000060},
      {40, 16, 48, 24, 0xA0A0FF},  {0, 23, 48, 24, 0xFF00FF},    {0, 24, 60, 44, 0xC0C0C0},  {60, 24, 80, 40, 0xB0C4DE},
      {80, 24, 100, 40, 0x4682B4}, {100, 24, 120, 40, 0x1E3C78}, {0, 44, 12, 56, 0xC00000},  {12, 44, 24, 56, 0x00C000},
      {24, 44, 36, 56, 0x0000C0},  {36, 44, 48, 56, 0xC0C000},   {48, 44, 88, 58, 0x9090A0},
  };
}

inline uint32_t MenuPictureColour(int x, int y) {
  uint32_t rgb = 0xFFFFFF;
  for (const TBlock& b : MenuPictureBlocks())
    if (x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom) rgb = b.Rgb;
  return rgb;
}

// The colour of picture 0 at (x, y) as 0xRRGGBB.
inline uint32_t PictureColour(bool variant, int x, int y) {
  uint32_t rgb = 0xFFFFFF;
  for (const TBlock& b : PictureBlocks(variant))
    if (x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom) rgb = b.Rgb;
  return variant ? rgb ^ 0x404040 : rgb;
}

// A platform colour value (0x00BBGGRR) of a 0xRRGGBB colour, as the skin text writes colours.
inline std::string ColourValue(uint32_t rgb) {
  return std::to_string(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

inline std::string SkinText(bool variant) {
  auto colour = [variant](uint32_t rgb) { return ColourValue(variant ? rgb ^ 0x404040 : rgb); };
  const std::string edit = variant ? "skinrect=100,120,140,144\r\n"
                                     "lefttoppoint=3,3\r\nrighttoppoint=37,3\r\nleftbottompoint=3,21\r\n"
                                     "rightbottompoint=37,21\r\nclientrect=3,3,37,21\r\n"
                                   : "skinrect=100,40,140,60\r\nactiveskinrect=100,60,140,80\r\n"
                                     "lefttoppoint=3,3\r\nrighttoppoint=37,3\r\nleftbottompoint=3,17\r\n"
                                     "rightbottompoint=37,17\r\nclientrect=3,3,37,17\r\n";
  const std::string spin = variant ? "skinrect=0,120,50,144\r\n"
                                     "lefttoppoint=3,3\r\nrighttoppoint=35,3\r\nleftbottompoint=3,21\r\n"
                                     "rightbottompoint=35,21\r\nclientrect=3,3,35,21\r\n"
                                     "upbuttonrect=36,2,48,12\r\ndownbuttonrect=36,12,48,22\r\n"
                                     "activeupbuttonrect=50,120,62,130\r\nactivedownbuttonrect=62,120,74,130\r\n"
                                     "downupbuttonrect=74,120,86,130\r\ndowndownbuttonrect=86,120,98,130\r\n"
                                   : "skinrect=0,80,50,100\r\nactiveskinrect=100,80,150,100\r\n"
                                     "lefttoppoint=3,3\r\nrighttoppoint=35,3\r\nleftbottompoint=3,17\r\n"
                                     "rightbottompoint=35,17\r\nclientrect=3,3,35,17\r\n"
                                     "upbuttonrect=36,2,48,10\r\ndownbuttonrect=36,10,48,18\r\n"
                                     "activeupbuttonrect=50,80,62,88\r\nactivedownbuttonrect=62,80,74,88\r\n"
                                     "downupbuttonrect=74,80,86,88\r\ndowndownbuttonrect=86,80,98,88\r\n";
  const std::string nine =
      "lefttoppoint=5,4\r\nrighttoppoint=25,4\r\nleftbottompoint=5,16\r\n"
      "rightbottompoint=25,16\r\nclientrect=5,4,25,16\r\n";
  const std::string buttonFont = "fontname=Arial\r\nfontheight=14\r\nfontcolor=" + colour(0x010203) +
                                 "\r\nactivefontcolor=" + colour(0x040506) + "\r\ndownfontcolor=" + colour(0x070809) +
                                 "\r\ndisabledfontcolor=" + colour(0x0A0B0C) + "\r\n";
  const std::string panel =
      "pictureindex=0\r\nskinrect=0,40,14,54\r\nlefttoppoint=2,2\r\nrighttoppoint=12,2\r\n"
      "leftbottompoint=2,12\r\nrightbottompoint=12,12\r\nclientrect=2,2,12,12\r\n"
      "fontname=Arial\r\nfontheight=14\r\nfontcolor=" +
      colour(0x102030) + "\r\n";
  const std::string checkRadio =
      "pictureindex=0\r\nskinrect=20,40,60,56\r\nactiveskinrect=60,40,100,56\r\n"
      "lefttoppoint=1,1\r\nrighttoppoint=39,1\r\nleftbottompoint=1,15\r\n"
      "rightbottompoint=39,15\r\nclientrect=1,1,39,15\r\n"
      "checkimagearea=2,3,12,13\r\ntextarea=14,0,40,16\r\n"
      "checkimagerect=0,60,10,70\r\nuncheckimagerect=10,60,20,70\r\n"
      "activecheckimagerect=20,60,30,70\r\nactiveuncheckimagerect=30,60,40,70\r\n"
      "unenabledcheckimagerect=40,60,50,70\r\nunenableduncheckimagerect=50,60,60,70\r\n"
      "grayedcheckimagerect=60,60,70,70\r\nmorphing=1\r\nmorphkind=mkdefault\r\n"
      "fontname=Arial\r\nfontheight=14\r\nfontcolor=" +
      colour(0x203040) + "\r\nactivefontcolor=" + colour(0x304050) + "\r\nunenabledfontcolor=" + colour(0x405060) +
      "\r\nframefontcolor=" + colour(0x506070) + "\r\n";
  const std::string editFont = "fontname=Arial\r\nfontheight=14\r\nfontcolor=" + colour(0x112233) +
                               "\r\nactivefontcolor=" + colour(0x223344) + "\r\ndisabledfontcolor=" + colour(0x334455) +
                               "\r\n";
  const std::string combo =
      "pictureindex=0\r\nskinrect=100,40,140,60\r\nlefttoppoint=3,3\r\nrighttoppoint=24,3\r\n"
      "clientrect=3,3,23,17\r\nbuttonrect=24,3,37,17\r\n" +
      editFont;
  return std::string("[VERSION]\r\nskinname=") + (variant ? "Reference B" : "Reference") +
         "\r\nskinauthor=Tests\r\n"
         "[PICTURES]\r\npicture=\r\ninactivepicture=\r\nmask=\r\nactivepicturescount=7\r\n"
         "0=ref.bmp\r\n1=glow.bmp\r\n2=glowmask.bmp\r\n3=mask.bmp\r\n4=menu.bmp\r\n5=popup.bmp\r\n6=hint.bmp\r\n"
         "[FORMINFO]\r\nclientrect=4,20,36,36\r\n"
         "[POPUPWINDOW]\r\nwindowpictureindex=5\r\nlefttoppoint=3,3\r\nrighttoppoint=37,3\r\nleftbottompoint=3,37\r\n"
         "rightbottompoint=37,37\r\nitemsrect=3,3,37,37\r\nscrollmarkercolor=" +
         ColourValue(0x202060) + "\r\nscrollmarkeractivecolor=" + ColourValue(0xC00000) +
         "\r\n"
         "[HINTWINDOW]\r\nwindowpictureindex=6\r\nlefttoppoint=2,2\r\nrighttoppoint=18,2\r\nleftbottompoint=2,18\r\n"
         "rightbottompoint=18,18\r\nclientrect=2,2,18,18\r\nfontname=Arial\r\nfontheight=14\r\nfontcolor=" +
         ColourValue(0x000040) +
         "\r\n"
         "[SKINOBJECTS]\r\ncount=6\r\n0=menuitem:menuitem\r\n1=baritem:mainmenubaritem\r\n2=barclose:"
         "mainmenubarbutton\r\n"
         "3=barmin:mainmenubarbutton\r\n4=barmax:mainmenubarbutton\r\n5=barsys:mainmenubarbutton\r\n"
         "[menuitem]\r\nskinrectinapicture=1\r\nactivepictureindex=4\r\nskinrect=0,0,40,16\r\nactiveskinrect=40,0,80,"
         "16\r\n"
         "dividerrect=80,0,120,4\r\ntextrect=4,0,36,16\r\nmorphing=1\r\nmorphkind=mkdefault\r\n"
         "checkimagerect=0,16,8,24\r\nactivecheckimagerect=8,16,16,24\r\nradioimagerect=16,16,24,24\r\n"
         "activeradioimagerect=24,16,32,24\r\narrowimagerect=32,16,40,24\r\nactivearrowimagerect=40,16,48,24\r\n"
         "fontname=Arial\r\nfontheight=14\r\nfontcolor=" +
         ColourValue(0x101040) + "\r\nactivefontcolor=" + ColourValue(0xFFFFF0) +
         "\r\nunenabledfontcolor=" + ColourValue(0x808080) +
         "\r\n"
         "[baritem]\r\nskinrectinapicture=1\r\nactivepictureindex=4\r\nskinrect=60,24,80,40\r\nactiveskinrect=80,24,"
         "100,40\r\n"
         "downrect=100,24,120,40\r\ntextrect=3,0,17,16\r\nfontname=Arial\r\nfontheight=14\r\nfontcolor=" +
         ColourValue(0x102030) + "\r\nactivefontcolor=" + ColourValue(0xFFFFFF) +
         "\r\ndownfontcolor=" + ColourValue(0xFFFF00) +
         "\r\n"
         "[barclose]\r\nskinrectinapicture=1\r\nactivepictureindex=4\r\nskinrect=0,44,12,56\r\ncommand=cmclose\r\n"
         "[barmin]\r\nskinrectinapicture=1\r\nactivepictureindex=4\r\nskinrect=12,44,24,56\r\ncommand=cmminimize\r\n"
         "[barmax]\r\nskinrectinapicture=1\r\nactivepictureindex=4\r\nskinrect=24,44,36,56\r\ncommand=cmmaximize\r\n"
         "[barsys]\r\nskinrectinapicture=1\r\nactivepictureindex=4\r\nskinrect=36,44,48,56\r\ncommand=cmsysmenu\r\n"
         "[SKINCOLORS]\r\ncbtnface=" +
         colour(0xEEEEEE) + "\r\ncbtntext=" + colour(0x101010) + "\r\ncbtnhighlight=" + colour(0xFAFAFA) +
         "\r\ncbtnshadow=" + colour(0x505050) +
         "\r\n"
         "[SKINCONTROLS]\r\ncount=30\r\n"
         "0=button:button\r\n1=maskbutton:button\r\n2=hbutton:button\r\n3=vbutton:button\r\n"
         "4=emptybutton:button\r\n5=panel:panel\r\n6=checkbox:checkradio\r\n7=radiobox:checkradio\r\n"
         "8=stdlabel:stdlabel\r\n9=edit:edit\r\n10=spinedit:spinedit\r\n11=vupdown:updown\r\n"
         "12=slider:slider\r\n13=bevel:bevel\r\n14=oddbutton:stdlabel\r\n15=oddlabel:button\r\n"
         "16=spanel:panel\r\n17=spanelh:panel\r\n18=spanelv:panel\r\n19=fixedbutton:button\r\n"
         "20=activebutton:button\r\n21=framebutton:button\r\n"
         // A tool bar's look, and a "resizebutton" of the wrong kind for its scroll buttons.
         "22=toolpanel:panel\r\n23=resizebutton:stdlabel\r\n"
         "24=buttonedit:edit\r\n"
         "25=combobox:combobox\r\n26=focuscombobox:combobox\r\n27=itemcombobox:combobox\r\n"
         "28=mainmenubar:mainmenubar\r\n29=label:label\r\n"
         "[mainmenubar]\r\npictureindex=4\r\nskinrect=0,24,60,44\r\nitemsrect=2,2,58,18\r\nmenubaritem=baritem\r\n"
         "closebutton=barclose\r\nminbutton=barmin\r\nmaxbutton=barmax\r\nsysmenubutton=barsys\r\ntrackmarkcolor=" +
         ColourValue(0x202060) + "\r\ntrackmarkactivecolor=" + ColourValue(0xC00000) +
         "\r\n"
         "[label]\r\npictureindex=4\r\nskinrect=48,44,88,58\r\nlefttoppoint=2,0\r\nrighttoppoint=38,0\r\n"
         "clientrect=2,0,38,14\r\nfontname=Arial\r\nfontheight=12\r\nfontcolor=" +
         ColourValue(0x000000) +
         "\r\n"
         "[button]\r\npictureindex=0\r\nskinrect=0,0,30,20\r\nactiveskinrect=30,0,60,20\r\n"
         "downskinrect=60,0,90,20\r\ndisabledskinrect=90,0,120,20\r\nfocusedskinrect=120,0,150,20\r\n" +
         nine + buttonFont +
         "morphing=1\r\nmorphkind=mkdefault\r\n"
         "glowlayerpictureindex=1\r\nglowlayermaskpictureindex=2\r\nglowlayeroffsetleft=5\r\n"
         "glowlayeroffsetright=5\r\nglowlayeroffsettop=5\r\nglowlayeroffsetbottom=5\r\n"
         "glowlayershowoffsetx=5\r\nglowlayershowoffsety=5\r\nglowlayeralphablendvalue=200\r\n"
         "[maskbutton]\r\npictureindex=0\r\nmaskpictureindex=3\r\nskinrect=0,0,30,20\r\nclientrect=5,4,25,16\r\n" +
         buttonFont +
         "[hbutton]\r\npictureindex=0\r\nskinrect=0,0,30,20\r\nlefttoppoint=5,4\r\nrighttoppoint=25,4\r\n"
         "clientrect=5,4,25,16\r\n" +
         buttonFont +
         "[vbutton]\r\npictureindex=0\r\nskinrect=0,0,30,20\r\nlefttoppoint=5,4\r\nleftbottompoint=5,16\r\n"
         "clientrect=5,4,25,16\r\n" +
         buttonFont + "[emptybutton]\r\npictureindex=0\r\n" + buttonFont + "[panel]\r\n" + panel + "[spanel]\r\n" +
         panel + "stretcheffect=1\r\nstretchtype=stfull\r\n" + "[spanelh]\r\n" + panel +
         "stretcheffect=1\r\nstretchtype=sthorz\r\n" + "[spanelv]\r\n" + panel +
         "stretcheffect=1\r\nstretchtype=stvert\r\n" + "[fixedbutton]\r\npictureindex=0\r\nskinrect=0,0,75,25\r\n" +
         buttonFont + "[activebutton]\r\npictureindex=0\r\nskinrect=0,0,30,20\r\nactiveskinrect=30,0,60,20\r\n" + nine +
         buttonFont + "[framebutton]\r\npictureindex=0\r\nskinrect=0,0,30,20\r\nactiveskinrect=30,0,60,20\r\n" + nine +
         buttonFont + "animateskinrect=0,20,90,40\r\nframecount=3\r\nanimateinterval=30\r\n" + "[checkbox]\r\n" +
         checkRadio + "[radiobox]\r\n" + checkRadio +
         "[stdlabel]\r\nfontname=Arial\r\nfontheight=16\r\nfontstyle=fsbold\r\nfontcolor=" + colour(0x0000C0) +
         "\r\n[edit]\r\npictureindex=0\r\n" + edit + editFont +
         "[buttonedit]\r\npictureindex=0\r\n"
         "skinrect=100,40,140,60\r\nlefttoppoint=3,3\r\nrighttoppoint=24,3\r\nleftbottompoint=3,17\r\n"
         "rightbottompoint=24,17\r\nclientrect=3,3,23,17\r\nbuttonrect=24,3,37,17\r\n"
         "activebuttonrect=50,80,62,88\r\ndownbuttonrect=74,80,86,88\r\n" +
         editFont + "[spinedit]\r\npictureindex=0\r\n" + spin + editFont +
         "[vupdown]\r\npictureindex=0\r\nskinrect=150,40,162,56\r\nupbuttonrect=0,0,12,8\r\n"
         "downbuttonrect=0,8,12,16\r\nactiveupbuttonrect=50,80,62,88\r\nactivedownbuttonrect=62,80,74,88\r\n"
         "downupbuttonrect=74,80,86,88\r\ndowndownbuttonrect=86,80,98,88\r\n"
         "[slider]\r\npictureindex=0\r\nhrulerrect=0,100,20,106\r\nhthumbrect=20,100,38,115\r\n"
         "vrulerrect=40,100,46,120\r\nvthumbrect=50,100,80,109\r\nedgesize=3\r\nbgcolor=" +
         colour(0xEEEEEE) + "\r\npointscolor=" + colour(0x303030) + "\r\n[bevel]\r\nlightcolor=" + colour(0xF0F000) +
         "\r\ndarkcolor=" + colour(0x004080) +
         "\r\n"
         "[oddbutton]\r\nfontname=Arial\r\nfontheight=16\r\nfontcolor=" +
         colour(0x0000C0) + "\r\n[toolpanel]\r\n" + panel +
         "[resizebutton]\r\nfontname=Arial\r\nfontheight=14\r\n"
         "[oddlabel]\r\npictureindex=0\r\nskinrect=0,0,30,20\r\n" +
         nine + buttonFont + "[combobox]\r\n" + combo + "[focuscombobox]\r\n" + combo +
         "focusitemrect=100,43,140,53\r\n" + "[itemcombobox]\r\n" + combo + "itemrect=100,43,140,55\r\n";
}

// Writes the skin's files into the folder and answers the INI file's path.
inline std::string WriteSkin(const std::filesystem::path& folder, bool variant) {
  WritePictureFile(folder / "ref.bmp",
                   Picture24(200, 160, [variant](int x, int y) { return PictureColour(variant, x, y); }));
  const uint32_t flip = variant ? 0x404040 : 0;
  WritePictureFile(folder / "glow.bmp", SolidPicture(40, 30, 0x80FFFF ^ flip));
  WritePictureFile(folder / "glowmask.bmp", SolidPicture(40, 30, 0x808080));
  WritePictureFile(folder / "mask.bmp", Picture24(30, 20, [](int x, int y) {
                     const bool hole = x >= 12 && x < 18 && y >= 8 && y < 12;
                     const bool corner = x < 2 && y < 2;
                     return hole || corner ? 0xFFFFFF : 0x000000;
                   }));
  WritePictureFile(folder / "menu.bmp", Picture24(120, 60, [](int x, int y) { return MenuPictureColour(x, y); }));
  WritePictureFile(folder / "popup.bmp", Picture24(40, 40, [](int x, int y) {
                     return x >= 3 && x < 37 && y >= 3 && y < 37 ? 0xF8F0E0u : 0x202060u;
                   }));
  WritePictureFile(folder / "hint.bmp", Picture24(20, 20, [](int x, int y) {
                     return x >= 2 && x < 18 && y >= 2 && y < 18 ? 0xFFFFE0u : 0x404000u;
                   }));
  const std::string name = variant ? "referenceb.ini" : "reference.ini";
  WriteTextFile(folder / name, SkinText(variant));
  return (folder / name).string();
}

// Adds the reference skin (and its variant) to a skin list; answers the index of the first.
inline int32_t AddToList(TskCompressedSkinList& list, bool withVariant = true) {
  TTempFolder folder("reference-skin");
  const int32_t first = list.Skins().Count();
  for (bool variant : {false, true}) {
    if (variant && !withVariant) break;
    const std::string ini = WriteSkin(folder.Path(), variant);
    static_cast<TskSkinListItem*>(list.Skins().Add())->StoredSkin().LoadFromSkinFile(ini);
  }
  return first;
}

}  // namespace reference_skin
