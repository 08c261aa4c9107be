// Reads any text as form data into components, as the program reads its forms and its menu icons:
// once into a PNG image list as its root (the icons' own form data), once into a plain root whose
// children may be PNG image lists, stored skins and skin lists, whose binary values (PNG files,
// compressed skin packages) are decoded as they are read. What was read is then used: every icon
// drawn, every stored skin, alone or in a skin list, unpacked into skin data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Filer.h"
#include "skin/skPngImageList.h"
#include "skin/skSkinData.h"

namespace {

void Use(TComponent& root, TBitmap& canvas) {
  auto use = [&](TComponent* c) {
    if (auto* icons = dynamic_cast<TskPngImageList*>(c)) {
      for (int32_t i = 0; i < icons->Count(); ++i) {
        icons->Draw(canvas.Canvas(), 0, 0, i, true);
        icons->Draw(canvas.Canvas(), 0, 0, i, false);
      }
    } else if (auto* stored = dynamic_cast<TskCompressedStoredSkin*>(c)) {
      TskSkinData skin(nullptr);
      skin.LoadCompressedSkin(*stored);
    } else if (auto* list = dynamic_cast<TskCompressedSkinList*>(c)) {
      for (int32_t i = 0; i < list->Skins().Count(); ++i) {
        TskSkinData skin(nullptr);
        skin.LoadCompressedSkin(static_cast<TskSkinListItem*>(list->Skins().Items(i))->StoredSkin());
      }
    }
  };
  use(&root);
  for (int32_t i = 0; i < root.ComponentCount(); ++i) use(root.Components(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TBitmap* canvas = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    skPngImageListInitialization();
    skSkinDataInitialization();
    auto* bitmap = new TBitmap;
    bitmap->SetSize(64, 64);
    return bitmap;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    TskPngImageList icons(nullptr);
    try {
      TReader::ReadRootComponent(&icons, text);
      Use(icons, *canvas);
    } catch (const Exception&) {
    }
  }
  {
    TComponent root(nullptr);
    try {
      TReader::ReadRootComponent(&root, text);
      Use(root, *canvas);
    } catch (const Exception&) {
    }
  }
  return 0;
}
