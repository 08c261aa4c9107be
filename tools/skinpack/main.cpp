// Packs skin folders (an INI text and the BMP pictures it names) into compressed skin packages,
// running the skin engine's own package builder so that what the program loads is what it wrote.
//
//   skinpack <skin.ini> <package>
//       one package file
//   skinpack --skin-list <list.form> <skin.ini>...
//       the form data of the main window's skin list, one item per skin: "skSkin0", "skSkin1"...
//   skinpack --into-form <form> <list.form> <out.form>
//       the form's data with the skin list among its components: the main window's form data as
//       the program embeds it, so that the skins travel inside it.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/classlib/Filer.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/WholeFile.h"
#include "skin/skSkinData.h"

namespace {

bool Refused(const std::string& ini) {
  std::fprintf(stderr, "skinpack: %s lacks one of the sections a skin needs\n", ini.c_str());
  return false;
}

std::string ReadText(const std::string& fileName) {
  TStringList lines;
  lines.LoadFromFile(fileName);
  return lines.Text();
}

void WriteText(const std::string& fileName, const std::string& text) {
  SaveFileWhole(fileName, [&text](TStream& file) { file.WriteBuffer(text.data(), static_cast<int32_t>(text.size())); });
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
  WriteText(out, "# The skin list of the main window: made by tools/skinpack --skin-list from resources/skins.\n" +
                     FormatFormData(root.Children.at(0)));
  return true;
}

bool WriteFormWithList(const std::string& form, const std::string& list, const std::string& out) {
  TFormObject root = ParseFormData(ReadText(form));
  TFormObject skins = ParseFormData(ReadText(list));
  std::erase_if(root.Children, [&](const TFormObject& child) { return child.Name == skins.Name; });
  root.Children.push_back(std::move(skins));
  WriteText(out, "# Made by tools/skinpack --into-form from " + ExtractFileName(form) + " and the skins.\n" +
                     FormatFormData(root));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string mode = args.empty() ? "" : args[0];
  const bool list = mode == "--skin-list", intoForm = mode == "--into-form";
  if ((list && args.size() < 3) || (intoForm && args.size() != 4) || (!list && !intoForm && args.size() != 2)) {
    std::fprintf(stderr,
                 "usage: skinpack <skin.ini> <package>\n       skinpack --skin-list <list.form> <skin.ini>...\n"
                 "       skinpack --into-form <form> <list.form> <out.form>\n");
    return 2;
  }
  try {
    bool done = list       ? WriteSkinList(args[1], std::vector<std::string>(args.begin() + 2, args.end()))
                : intoForm ? WriteFormWithList(args[1], args[2], args[3])
                           : WritePackage(args[0], args[1]);
    return done ? 0 : 1;
  } catch (const Exception& e) {
    std::fprintf(stderr, "skinpack: %s\n", e.Message().c_str());
    return 1;
  }
}
