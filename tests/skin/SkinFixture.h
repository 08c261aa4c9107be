// Hand-made skins for the tests: small pictures of known pixels and a skin text, written to a
// temporary folder or packed straight into a stored skin.
#pragma once

#include <filesystem>
#include <string>

#include "platform/classlib/BmpFile.h"
#include "skin/skSkinData.h"
#include "tests/TestFiles.h"
#include "tests/TestPictures.h"

// A 24-bit picture filled with one colour (given as 0xRRGGBB).
inline TDibData SolidPicture(int32_t width, int32_t height, uint32_t rgb) {
  return Picture24(width, height, [rgb](int, int) { return rgb; });
}

inline void WritePictureFile(const std::filesystem::path& path, const TDibData& dib) {
  TFileStream file(path.string(), fmCreate);
  WriteBmp(file, dib);
}

// A folder under the system's temporary folder that is removed with the object.
class TTempFolder {
 public:
  explicit TTempFolder(const std::string& name)
      : FPath(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(FPath);
    std::filesystem::create_directories(FPath);
  }
  ~TTempFolder() { std::filesystem::remove_all(FPath); }
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

// A small complete skin: main picture, no inactive picture, a mask, two further pictures.
inline const char* SmallSkinText() {
  return "[VERSION]\r\n"
         "skinname=Small\r\n"
         "skinauthor=Tests\r\n"
         "[PICTURES]\r\n"
         "picture=main.bmp\r\n"
         "inactivepicture=\r\n"
         "mask=mask.bmp\r\n"
         "activepicturescount=2\r\n"
         "0=controls.bmp\r\n"
         "1=layer.bmp\r\n"
         "[FORMINFO]\r\n"
         "lefttoppoint=2,2\r\n"
         "righttoppoint=30,2\r\n"
         "leftbottompoint=2,30\r\n"
         "rightbottompoint=30,30\r\n"
         "clientrect=4,10,28,28\r\n"
         "hittestlefttoppoint=0,5\r\n"
         "[LAYERFRAME]\r\n"
         "pictureindex=1\r\n"
         "[SKINOBJECTS]\r\n"
         "count=2\r\n"
         "0=close:stdbutton\r\n"
         "1=title:caption\r\n"
         "[close]\r\n"
         "hint=Close\r\n"
         "command=cmclose\r\n"
         "[title]\r\n"
         "textrect=0,0,20,8\r\n"
         "[SKINCONTROLS]\r\n"
         "count=4\r\n"
         "0=button:button\r\n"
         "1=odd:nosuchkind\r\n"
         "2=panel:panel\r\n"
         "3=button:label\r\n"
         "[button]\r\n"
         "pictureindex=0\r\n"
         "skinrect=0,0,8,8\r\n"
         "[panel]\r\n"
         "pictureindex=0\r\n"
         "skinrect=8,0,16,8\r\n";
}

// Writes the small skin's files and answers the INI file's path.
inline std::string WriteSmallSkin(const std::filesystem::path& folder) {
  WritePictureFile(folder / "main.bmp", SolidPicture(32, 32, 0x336699));
  WritePictureFile(folder / "mask.bmp", SolidPicture(32, 32, 0x000000));
  WritePictureFile(folder / "controls.bmp", SolidPicture(16, 8, 0xC0C0C0));
  WritePictureFile(folder / "layer.bmp", SolidPicture(4, 4, 0x808080));
  WriteTextFile(folder / "small.ini", SmallSkinText());
  return (folder / "small.ini").string();
}
