// Packs skin folders (an INI text and the BMP pictures it names) into compressed skin packages,
// running the skin engine's own package builder so that what the program loads is what it wrote.
//
//   skinpack <skin.ini> <package>
//       one package file
//   skinpack --skin-list <list.form> <skin.ini>...
//       the form data of the main window's skin list, one item per skin: "skSkin0", "skSkin1"...
#include <cstdio>
#include <string>
#include <vector>

#include "platform/classlib/Filer.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Streams.h"
#include "skin/skSkinData.h"

namespace {

bool Refused(const std::string& ini) {
  std::fprintf(stderr, "skinpack: %s lacks one of the sections a skin needs\n", ini.c_str());
  return false;
}

bool WritePackage(const std::string& ini, const std::string& out) {
  TskCompressedStoredSkin skin(nullptr);
  if (!skin.LoadFromSkinFile(ini)) return Refused(ini);
  TMemoryStream package;
  skin.SaveToCompressedStream(package);
  package.SaveToFile(out);
  return true;
}

// Holds the list while the form-data writer describes it.
class TSkinListHolder : public TComponent {
 public:
  CLASS_INFO(TSkinListHolder, TComponent)
  using TComponent::TComponent;
};

bool WriteSkinList(const std::string& out, const std::vector<std::string>& inis) {
  TSkinListHolder holder(nullptr);
  holder.SetName("Holder");
  auto* list = new TskCompressedSkinList(&holder);
  list->SetName("skCompressedSkinList1");
  for (const std::string& ini : inis) {
    auto* item = static_cast<TskSkinListItem*>(list->Skins().Add());
    if (!item->StoredSkin().LoadFromSkinFile(ini)) return Refused(ini);
    TMemIniFile text(ini);
    item->Description = text.ReadString("VERSION", "skinname", "");
    item->SetCompressedFileName(ChangeFileExt(ExtractFileName(ini), ".skn"));
  }
  TFormObject root = ParseFormData(TWriter::WriteRootComponent(&holder));
  std::string form = "# The skin list of the main window: made by tools/skinpack from resources/skins.\n" +
                     FormatFormData(root.Children.at(0));
  TFileStream file(out, fmCreate);
  file.WriteBuffer(form.data(), static_cast<int32_t>(form.size()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool list = !args.empty() && args[0] == "--skin-list";
  if ((list && args.size() < 3) || (!list && args.size() != 2)) {
    std::fprintf(stderr,
                 "usage: skinpack <skin.ini> <package>\n       skinpack --skin-list <list.form> <skin.ini>...\n");
    return 2;
  }
  try {
    bool done = list ? WriteSkinList(args[1], std::vector<std::string>(args.begin() + 2, args.end()))
                     : WritePackage(args[0], args[1]);
    return done ? 0 : 1;
  } catch (const Exception& e) {
    std::fprintf(stderr, "skinpack: %s\n", e.Message().c_str());
    return 1;
  }
}
