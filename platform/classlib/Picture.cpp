/*
 * Keeps a table of picture kinds, each a lower-case extension with a factory, and uses it both to
 * load files and to copy graphics. Loading, assigning and Bitmap swap the graphic through Replace,
 * which takes ownership, hooks the graphic's OnChange and reports the change. A graphic is filled
 * before Replace gets it, so a failed load or copy leaves the old picture in place.
 */
#include "platform/classlib/Picture.h"

#include <vector>

#include "platform/classlib/Jpeg.h"
#include "platform/runtime/SysUtils.h"

namespace {
struct TFileFormat {
  std::string Extension;
  std::string Description;
  TGraphicFactory Factory;
};

std::vector<TFileFormat>& FileFormats() {
  static std::vector<TFileFormat> formats = {
      {"bmp", "Bitmaps", []() -> TGraphic* { return new TBitmap; }},
      {"jpg", "JPEG Image File", []() -> TGraphic* { return new TJPEGImage; }},
      {"jpeg", "JPEG Image File", []() -> TGraphic* { return new TJPEGImage; }},
      {"jpe", "JPEG Image File", []() -> TGraphic* { return new TJPEGImage; }},
      {"ico", "Icons", []() -> TGraphic* { return new TIcon; }},
  };
  return formats;
}

std::string ExtensionOf(const std::string& fileName) {
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of('/');
  // A dot before the last slash belongs to a folder: "/a.b/c" has no extension, while "/a.b/C.JPG"
  // gives "jpg".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return LowerCase(fileName.substr(dot + 1));
}

// Makes a throwaway object of one kind after another until the class is exactly the same. A class
// that is not registered itself gives nullptr, even when its parent is.
std::unique_ptr<TGraphic> NewGraphicLike(const TGraphic& graphic) {
  for (const TFileFormat& format : FileFormats()) {
    std::unique_ptr<TGraphic> candidate(format.Factory());
    if (candidate->ClassInfo() == graphic.ClassInfo()) return candidate;
  }
  return nullptr;
}
}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  TGraphicFactory factory) {
  auto& formats = FileFormats();
  const std::string ext = LowerCase(extension);
  // The old entry must go, since lookups stop at the first match.
  std::erase_if(formats, [&](const TFileFormat& f) { return f.Extension == ext; });
  formats.push_back({ext, description, factory});
}

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

void TPicture::Replace(std::unique_ptr<TGraphic> graphic) {
  FGraphic = std::move(graphic);
  // Bound only now, so filling the graphic beforehand reported nothing and the swap reports one
  // change.
  if (FGraphic) FGraphic->OnChange = TNotifyEvent::Bind<&TPicture::GraphicChanged>(this);
  Changed();
}

void TPicture::SetGraphic(TGraphic* graphic) {
  if (!graphic) return Replace(nullptr);
  std::unique_ptr<TGraphic> copy = NewGraphicLike(*graphic);
  if (!copy) throw EInvalidGraphic("Unsupported picture kind " + graphic->ClassName());
  // The copy is complete before Replace frees the old graphic, so the picture's own graphic may be
  // passed in.
  copy->Assign(graphic);
  Replace(std::move(copy));
}

TBitmap* TPicture::Bitmap() {
  if (!dynamic_cast<TBitmap*>(FGraphic.get())) Replace(std::make_unique<TBitmap>());
  return static_cast<TBitmap*>(FGraphic.get());
}

void TPicture::Assign(TPersistent* source) {
  if (!source) return Replace(nullptr);
  if (auto* picture = dynamic_cast<TPicture*>(source)) return SetGraphic(picture->Graphic());
  if (auto* graphic = dynamic_cast<TGraphic*>(source)) return SetGraphic(graphic);
  TPersistent::Assign(source);
}

void TPicture::LoadFromFile(const std::string& fileName) {
  const std::string ext = ExtensionOf(fileName);
  for (const TFileFormat& format : FileFormats()) {
    if (format.Extension != ext) continue;
    std::unique_ptr<TGraphic> graphic(format.Factory());
    graphic->LoadFromFile(fileName);
    return Replace(std::move(graphic));
  }
  throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
}

void TPicture::SaveToFile(const std::string& fileName) {
  if (FGraphic) FGraphic->SaveToFile(fileName);
}
