// A frame skin of known numbers for the skinned-form tests: flat blocks of distinct colours, so
// that every frame pixel follows by hand from the table below.
//
// Picture "frame.bmp", 100 x 60 (its zones cut by the corner points (20,20) (80,20) (4,56) (96,56)):
//   left-top zone (0,0,20,20)      FF0000     top middle (20,0,80,20)    00FF00
//   right-top zone (80,0,100,20)   0000FF     left edge (0,20,4,56)      808000
//   right edge (96,20,100,56)      008080     bottom (0,56,100,60)       800080
//   client (4,20,96,56)            C0C0C0
//   a "frame" maximize button painted into the picture at (82,2,98,18): 404040
// Inactive picture "frameinactive.bmp": the same with every colour exclusive-or 202020.
// Mask "mask.bmp", 100 x 60: black with a white cut corner of six pixels at each top corner:
//   (0,0) (1,0) (2,0) (0,1) (0,2) (1,1) and their mirror at the right.
// Picture 0, "buttons.bmp", 64 x 16: close normal (0,0,16,16) 112233, hot (16,0,32,16) 445566,
//   down (32,0,48,16) 778899, unused (48,0,64,16) AABBCC.
// Picture 1, "anim.bmp", 48 x 16: three frames 16 x 16: 102030, 405060, 708090.
// FORMINFO: clientrect 4,20,96,56; maskrectarea 4,3,96,56; buttonsrect 60,2,96,18 (Left 60 >
// 100 div 2, so it moves with the width); captionrect 4,0,60,20; buttonsoffset 2; borderwidth 3;
// hit-test corners (6,6) (94,6) (6,54) (94,54).
// Objects: "close" (own picture 0, morphing), "maxframe" (painted into the frame picture, RT zone),
// "anim" (animate minimize button, own picture 1, interval 60), "caption" (text only, 20,0,80,20).
// LAYERFRAME: picture index 1, an empty border rectangle.
#pragma once

#include <string>

#include "skin/skSkinForm.h"
#include "tests/skin/SkinFixture.h"

namespace frame_skin {

inline uint32_t FrameColour(int x, int y) {
  if (x >= 82 && x < 98 && y >= 2 && y < 18) return 0x404040;
  if (y < 20) return x < 20 ? 0xFF0000 : x < 80 ? 0x00FF00 : 0x0000FF;
  if (y >= 56) return 0x800080;
  if (x < 4) return 0x808000;
  if (x >= 96) return 0x008080;
  return 0xC0C0C0;
}

inline bool MaskWhite(int x, int y) {
  auto corner = [](int cx, int cy) { return (cy == 0 && cx <= 2) || (cx == 0 && cy <= 2) || (cx == 1 && cy == 1); };
  return corner(x, y) || corner(99 - x, y);
}

inline std::string SkinText() {
  return "[VERSION]\r\nskinname=Frame\r\nskinauthor=Tests\r\n"
         "[PICTURES]\r\npicture=frame.bmp\r\ninactivepicture=frameinactive.bmp\r\nmask=mask.bmp\r\n"
         "activepicturescount=2\r\n0=buttons.bmp\r\n1=anim.bmp\r\n"
         "[FORMINFO]\r\nlefttoppoint=20,20\r\nrighttoppoint=80,20\r\nleftbottompoint=4,56\r\n"
         "rightbottompoint=96,56\r\nclientrect=4,20,96,56\r\nmaskrectarea=4,3,96,56\r\n"
         "buttonsrect=60,2,96,18\r\ncaptionrect=4,0,60,20\r\nbuttonsoffset=2\r\nborderwidth=3\r\n"
         "hittestlefttoppoint=6,6\r\nhittestrighttoppoint=94,6\r\nhittestleftbottompoint=6,54\r\n"
         "hittestrightbottompoint=94,54\r\n"
         "topstretch=0\r\nleftstretch=0\r\nrightstretch=0\r\nbottomstretch=0\r\n"
         "[LAYERFRAME]\r\npictureindex=1\r\n"
         "[SKINOBJECTS]\r\ncount=4\r\n0=close:stdbutton\r\n1=maxframe:stdbutton\r\n2=anim:animate\r\n"
         "3=caption:caption\r\n"
         "[close]\r\nhint=Close\r\ncommand=cmclose\r\nskinrectinapicture=1\r\nactivepictureindex=0\r\n"
         "skinrect=0,0,16,16\r\nactiveskinrect=16,0,32,16\r\ndownrect=32,0,48,16\r\nmorphing=1\r\n"
         "[maxframe]\r\nhint=Maximize\r\ncommand=cmmaximize\r\nskinrect=82,2,98,18\r\n"
         "[anim]\r\ncommand=cmminimize\r\nskinrectinapicture=1\r\nactivepictureindex=1\r\n"
         "skinrect=0,0,16,16\r\nactiveskinrect=0,0,48,16\r\ncountframes=3\r\ntimerinterval=60\r\n"
         "buttonstyle=1\r\n"
         "[caption]\r\nskinrect=20,0,80,20\r\ntextrect=0,0,60,20\r\nfontname=Arial\r\nfontheight=12\r\n"
         "fontcolor=16777215\r\nactivefontcolor=16777215\r\nalignment=tacenter\r\n"
         "[SKINCONTROLS]\r\ncount=0\r\n";
}

inline std::string WriteSkin(const std::filesystem::path& folder) {
  WritePictureFile(folder / "frame.bmp", Picture24(100, 60, [](int x, int y) { return FrameColour(x, y); }));
  WritePictureFile(folder / "frameinactive.bmp",
                   Picture24(100, 60, [](int x, int y) { return FrameColour(x, y) ^ 0x202020; }));
  WritePictureFile(folder / "mask.bmp",
                   Picture24(100, 60, [](int x, int y) { return MaskWhite(x, y) ? 0xFFFFFFu : 0u; }));
  WritePictureFile(folder / "buttons.bmp", Picture24(64, 16, [](int x, int) {
                     return x < 16 ? 0x112233u : x < 32 ? 0x445566u : x < 48 ? 0x778899u : 0xAABBCCu;
                   }));
  WritePictureFile(folder / "anim.bmp", Picture24(48, 16, [](int x, int) {
                     return x < 16 ? 0x102030u : x < 32 ? 0x405060u : 0x708090u;
                   }));
  WriteTextFile(folder / "frame.ini", SkinText());
  return (folder / "frame.ini").string();
}

// The frame skin with a layer frame of known numbers, for the soft border around the form.
// Picture 2, "shadow.bmp", 40 x 30: red by column band (x < 12: 40, x < 28: 80, else C0), green by
// row band (y < 10: 40, y < 20: 80, else C0), blue 0. Picture 3, "shadowmask.bmp": grey 99 (alpha
// 153) everywhere but black over the client rectangle (10,8,30,22).
// LAYERFRAME: corner points (12,10) (28,10) (12,20) (28,20), so the top image is 10 high and the
// bottom one 30 - 20 = 10; client rectangle (10,8,30,22); alpha `alpha` (inactive 200);
// `borderRect` is the resize border ("" for none).
inline uint32_t ShadowColour(int x, int y) {
  const uint32_t red = x < 12 ? 0x40 : x < 28 ? 0x80 : 0xC0, green = y < 10 ? 0x40 : y < 20 ? 0x80 : 0xC0;
  return red << 16 | green << 8;
}

inline std::string LayeredSkinText(const std::string& borderRect, int alpha) {
  std::string text = SkinText();
  const auto replace = [&text](const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
  };
  replace("activepicturescount=2\r\n0=buttons.bmp\r\n1=anim.bmp\r\n",
          "activepicturescount=4\r\n0=buttons.bmp\r\n1=anim.bmp\r\n2=shadow.bmp\r\n3=shadowmask.bmp\r\n");
  replace("[LAYERFRAME]\r\npictureindex=1\r\n",
          "[LAYERFRAME]\r\npictureindex=2\r\nmaskpictureindex=3\r\nlefttoppoint=12,10\r\nrighttoppoint=28,10\r\n"
          "leftbottompoint=12,20\r\nrightbottompoint=28,20\r\nclientrect=10,8,30,22\r\nalphablendvalue=" +
              std::to_string(alpha) + "\r\ninactivealphablendvalue=200\r\nhittestenable=1\r\n" +
              (borderRect.empty() ? "" : "borderrect=" + borderRect + "\r\n"));
  return text;
}

inline void WriteLayerPictures(const std::filesystem::path& folder) {
  WritePictureFile(folder / "shadow.bmp", Picture24(40, 30, [](int x, int y) { return ShadowColour(x, y); }));
  WritePictureFile(folder / "shadowmask.bmp", Picture24(40, 30, [](int x, int y) {
                     return x >= 10 && x < 30 && y >= 8 && y < 22 ? 0u : 0x999999u;
                   }));
}

// Adds the frame skin with its layer frame to a skin list; answers its index.
inline int32_t AddLayeredToList(TskCompressedSkinList& list, const std::string& borderRect, int alpha = 255) {
  TTempFolder folder("frame-skin-layered");
  WriteSkin(folder.Path());
  WriteLayerPictures(folder.Path());
  WriteTextFile(folder.Path() / "frame.ini", LayeredSkinText(borderRect, alpha));
  const int32_t index = list.Skins().Count();
  static_cast<TskSkinListItem*>(list.Skins().Add())
      ->StoredSkin()
      .LoadFromSkinFile((folder.Path() / "frame.ini").string());
  return index;
}

// Adds the frame skin to a skin list; answers its index.
inline int32_t AddToList(TskCompressedSkinList& list) {
  TTempFolder folder("frame-skin");
  const int32_t index = list.Skins().Count();
  static_cast<TskSkinListItem*>(list.Skins().Add())->StoredSkin().LoadFromSkinFile(WriteSkin(folder.Path()));
  return index;
}

// The frame skin with a drawn caption, quick-button looks and a glow around the close button.
// Picture 2, "caption.bmp", 60 x 20 of 3060C0: the caption's active piece (0,0,60,20).
// Picture 3, "quick.bmp", 48 x 16, three looks of 16 x 16 with a 2-pixel border around a
// 12 x 12 middle (client rectangle (2,2,14,14)): normal border 202020 middle 404040, active
// border 0000AA middle 00AA00, down border AA0000 middle AAAA00; the control "officequickbutton".
// Pictures 4 and 5, "glow.bmp" 24 x 24 of 60C0FF and its mask "glowmask.bmp" of grey 808080:
// the close button's glow, reaching 4 pixels left and above it, alpha 200.
inline uint32_t QuickLook(int x, int y) {
  const int look = x / 16, lx = x % 16;
  const bool border = lx < 2 || lx >= 14 || y < 2 || y >= 14;
  const uint32_t borders[] = {0x202020, 0x0000AA, 0xAA0000}, middles[] = {0x404040, 0x00AA00, 0xAAAA00};
  return border ? borders[look] : middles[look];
}

inline std::string CaptionSkinText() {
  std::string text = SkinText();
  const auto replace = [&text](const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
  };
  replace("activepicturescount=2\r\n0=buttons.bmp\r\n1=anim.bmp\r\n",
          "activepicturescount=6\r\n0=buttons.bmp\r\n1=anim.bmp\r\n2=caption.bmp\r\n3=quick.bmp\r\n"
          "4=glow.bmp\r\n5=glowmask.bmp\r\n");
  replace("[caption]\r\nskinrect=20,0,80,20\r\n",
          "[caption]\r\nskinrect=20,0,80,20\r\nactivepictureindex=2\r\nactiveskinrect=0,0,60,20\r\n");
  replace("downrect=32,0,48,16\r\nmorphing=1\r\n",
          "downrect=32,0,48,16\r\nglowlayerpictureindex=4\r\nglowlayermaskpictureindex=5\r\n"
          "glowlayeroffsetx=4\r\nglowlayeroffsety=4\r\nglowlayeralphablendvalue=200\r\n");
  replace("[SKINCONTROLS]\r\ncount=0\r\n",
          "[SKINCONTROLS]\r\ncount=1\r\n0=officequickbutton:button\r\n"
          "[officequickbutton]\r\npictureindex=3\r\nskinrect=0,0,16,16\r\nactiveskinrect=16,0,32,16\r\n"
          "downskinrect=32,0,48,16\r\nclientrect=2,2,14,14\r\nlefttoppoint=2,2\r\nrighttoppoint=14,2\r\n"
          "leftbottompoint=2,14\r\nrightbottompoint=14,14\r\n");
  return text;
}

// Adds the caption variant of the frame skin to a skin list; answers its index.
inline int32_t AddCaptionToList(TskCompressedSkinList& list) {
  TTempFolder folder("frame-skin-caption");
  WriteSkin(folder.Path());
  WritePictureFile(folder.Path() / "caption.bmp", Picture24(60, 20, [](int, int) { return 0x3060C0u; }));
  WritePictureFile(folder.Path() / "quick.bmp", Picture24(48, 16, [](int x, int y) { return QuickLook(x, y); }));
  WritePictureFile(folder.Path() / "glow.bmp", Picture24(24, 24, [](int, int) { return 0x60C0FFu; }));
  WritePictureFile(folder.Path() / "glowmask.bmp", Picture24(24, 24, [](int, int) { return 0x808080u; }));
  WriteTextFile(folder.Path() / "frame.ini", CaptionSkinText());
  const int32_t index = list.Skins().Count();
  static_cast<TskSkinListItem*>(list.Skins().Add())
      ->StoredSkin()
      .LoadFromSkinFile((folder.Path() / "frame.ini").string());
  return index;
}

// Gives a form's skin component a skin data of its own over a skin list that `add` fills (one
// of the Add...ToList above); answers the skin data.
template <typename Add>
TskSkinData* GiveSkin(TskSkinForm* skin, Add add) {
  TCustomForm* form = skin->HostForm();
  auto* list = new TskCompressedSkinList(form);
  add(*list);
  auto* data = new TskSkinData(form);
  data->SetSkinList(list);
  skin->SetSkinData(data);
  return data;
}

// Writes fuzzed bytes as the frame skin's text beside its pictures in `folder` and loads them into
// `data`; false where the skin is refused (it names a missing picture, or none), as the chooser
// reports it to its caller.
inline bool LoadFuzzedText(const std::filesystem::path& folder, TskSkinData& data, const uint8_t* bytes, size_t size) {
  const std::string ini = (folder / "frame.ini").string();
  WriteTextFile(ini, std::string(reinterpret_cast<const char*>(bytes), size));
  TskCompressedStoredSkin stored(nullptr);
  try {
    if (!stored.LoadFromSkinFile(ini)) return false;
    data.LoadCompressedSkin(stored);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace frame_skin
