// TPicture: holds one picture of any registered kind and reads and writes files by their
// extension.
#pragma once

#include <memory>

#include "platform/classlib/Bitmap.h"

using TGraphicFactory = TGraphic* (*)();

class TPicture : public TPersistent {
 public:
  CLASS_INFO(TPicture, TPersistent)
  TPicture();
  ~TPicture() override;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  // From another picture, a graphic (a copy of it) or nullptr (no picture).
  void Assign(TPersistent* source) override;

  TGraphic* Graphic() const { return FGraphic.get(); }
  void SetGraphic(TGraphic* graphic);
  // The picture as a bitmap; any other kind is replaced by an empty bitmap.
  TBitmap* Bitmap();
  int32_t Width() const { return FGraphic ? FGraphic->Width() : 0; }
  int32_t Height() const { return FGraphic ? FGraphic->Height() : 0; }

  // The kind is chosen by the file's extension (any case); an unknown one raises
  // EInvalidGraphic "Unknown picture file extension (.xyz)".
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

  // Adds a kind of picture for an extension (without the dot), replacing an earlier one.
  static void RegisterFileFormat(const std::string& extension, const std::string& description, TGraphicFactory factory);

  TNotifyEvent OnChange;

 private:
  void Replace(std::unique_ptr<TGraphic> graphic);
  void GraphicChanged(TObject*) { Changed(); }
  void Changed();

  std::unique_ptr<TGraphic> FGraphic;
};
