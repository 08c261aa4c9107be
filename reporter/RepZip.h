// Packs whole files into a new zip archive through minizip: deflate at level 9 and,
// with a password, the traditional zip encryption.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/Object.h"

using TZipHandle = void*;

// Deletes a file of that name and creates the archive; nullptr when it cannot be created.
TZipHandle CreateZipArchive(const std::string& name);
bool ZipAddFile(TZipHandle zip, const std::string& fileName, const std::string& entryName, const std::string& password);
bool CloseZipArchive(TZipHandle zip);
uint32_t ZipFileSize(const std::string& fileName);

class TZipWriter : public TObject {
 public:
  CLASS_INFO(TZipWriter, TObject)
  TZipWriter(const std::string& zipFileName, const std::string& password);
  ~TZipWriter() override;
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;
  // A file that cannot be read is simply missing from the archive.
  void AddFile(const std::string& fileName, const std::string& entryName);

 private:
  TZipHandle FZip;
  std::string FPassword;
};
