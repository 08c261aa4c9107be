#include "reporter/RepZip.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <new>
#include <random>
#include <vector>

#include "platform/runtime/Compression.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Streams.h"
#include "reporter/RepHash.h"

namespace {

// The traditional zip encryption. The distribution's minizip walks zlib's CRC table with the
// wrong element width and writes entries no other tool can open, so entries with a password
// are enciphered here and handed to minizip as raw data.
class TTraditionalCipher {
 public:
  explicit TTraditionalCipher(const std::string& password) {
    for (unsigned char c : password) Update(c);
  }
  uint8_t Encode(uint8_t plain) {
    const uint32_t t = (FKeys[2] | 2) & 0xFFFF;
    const uint8_t cipher = plain ^ static_cast<uint8_t>((t * (t ^ 1)) >> 8);
    Update(plain);
    return cipher;
  }

 private:
  static uint32_t CrcStep(uint32_t crc, uint8_t b) { return Crc32Table()[(crc ^ b) & 0xFF] ^ (crc >> 8); }
  void Update(uint8_t c) {
    FKeys[0] = CrcStep(FKeys[0], c);
    FKeys[1] = (FKeys[1] + (FKeys[0] & 0xFF)) * 134775813 + 1;
    FKeys[2] = CrcStep(FKeys[2], static_cast<uint8_t>(FKeys[1] >> 24));
  }
  uint32_t FKeys[3] = {305419896, 591751049, 878082192};
};

// The 12-byte header ends with the CRC's high byte, which extractors check against the password.
std::vector<uint8_t> EncipherEntry(const std::vector<uint8_t>& packed, const std::string& password, uLong crc) {
  TTraditionalCipher cipher(password);
  std::random_device random;
  std::vector<uint8_t> out;
  out.reserve(packed.size() + 12);
  for (int i = 0; i < 10; ++i) out.push_back(cipher.Encode(static_cast<uint8_t>(random())));
  out.push_back(cipher.Encode(static_cast<uint8_t>(crc >> 16)));
  out.push_back(cipher.Encode(static_cast<uint8_t>(crc >> 24)));
  for (uint8_t b : packed) out.push_back(cipher.Encode(b));
  return out;
}

// Every entry is deflated here, at level 9 and raw as zip stores it, and handed to minizip as raw
// data with its CRC and size; an entry with a password is enciphered first.
bool AddDeflatedEntry(zipFile zip, const std::string& entryName, const zip_fileinfo& info,
                      const std::vector<uint8_t>& data, const std::string& password) {
  const uLong crc = crc32(0, data.data(), static_cast<uInt>(data.size()));
  std::vector<uint8_t> stored = DeflateBlock(data.data(), data.size(), {9, TZlibFraming::Raw});
  // The encryption header carries the data's CRC, so it is needed up front.
  if (!password.empty()) stored = EncipherEntry(stored, password, crc);
  const uLong flags = password.empty() ? 0 : 1;  // bit 0: the entry is enciphered
  if (zipOpenNewFileInZip4(zip, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1, -MAX_WBITS,
                           8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, flags) != ZIP_OK)
    return false;
  const bool written = zipWriteInFileInZip(zip, stored.data(), static_cast<unsigned>(stored.size())) >= 0;
  return zipCloseFileInZipRaw(zip, static_cast<uLong>(data.size()), crc) == ZIP_OK && written;
}

// Entry times are the file's local modification time, as a DOS date and time pair.
void ZipFileTime(int64_t fileDate, zip_fileinfo& info) {
  info = zip_fileinfo{};
  const std::time_t modified = static_cast<std::time_t>(fileDate);
  std::tm local{};
  localtime_r(&modified, &local);
  const int year = local.tm_year + 1900 < 1980 ? 1980 : local.tm_year + 1900;
  const uLong dosDate = uLong((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  const uLong dosTime = uLong(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  info.dosDate = dosDate << 16 | dosTime;
  // minizip's broken-down record counts months from 0.
  info.tmz_date.tm_sec = (dosTime & 31) * 2;
  info.tmz_date.tm_min = (dosTime >> 5) & 63;
  info.tmz_date.tm_hour = dosTime >> 11;
  info.tmz_date.tm_mday = dosDate & 31;
  info.tmz_date.tm_mon = ((dosDate >> 5) & 15) - 1;
  info.tmz_date.tm_year = (dosDate >> 9) + 1980;
}

// Others may read the file meanwhile but not write it, so the entry is the file as it stood; a
// file being written, or one that is no regular file (a pipe would wait for a writer for good), is
// left out like an unreadable one.
bool ReadWholeFile(const std::string& fileName, uint32_t size, std::vector<uint8_t>& data) {
  try {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    data.resize(size);  // larger than one buffer can be: as unreadable
    size_t got = 0;
    while (got < size) {
      const auto chunk = static_cast<int32_t>(std::min<size_t>(size - got, size_t(1) << 30));
      const int32_t read = file.Read(data.data() + got, chunk);
      if (read <= 0) break;
      got += static_cast<size_t>(read);
    }
    return got == size;
  } catch (const EFOpenError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

uint32_t ZipFileSize(const std::string& fileName) {
  TFileAttributeData data;
  return GetFileAttributesEx(fileName, data) ? static_cast<uint32_t>(data.Size) : 0;
}

TZipHandle CreateZipArchive(const std::string& name) {
  DeleteFile(name);
  return zipOpen(name.c_str(), APPEND_STATUS_CREATE);
}

bool ZipAddFile(TZipHandle zip, const std::string& fileName, const std::string& entryName,
                const std::string& password) {
  TFileAttributeData file;
  if (zip == nullptr || !GetFileAttributesEx(fileName, file) || (file.Attr & faDirectory)) return false;
  // The archive's sizes have 32 bits: a larger file would go in cut to the low 32 bits of its
  // size, whole as far as any reader could tell. It is left out as a file too large to read.
  if (file.Size > UINT32_MAX) return false;
  const auto size = static_cast<uint32_t>(file.Size);
  zip_fileinfo info;
  ZipFileTime(file.Time, info);
  std::vector<uint8_t> data;
  if (!ReadWholeFile(fileName, size, data)) return false;
  return AddDeflatedEntry(zip, entryName, info, data, password);
}

// Each entry is closed as soon as it is written, so only the archive is left to close.
bool CloseZipArchive(TZipHandle zip) { return zip != nullptr && zipClose(zip, nullptr) == ZIP_OK; }

TZipWriter::TZipWriter(const std::string& zipFileName, const std::string& password)
    : FZip(CreateZipArchive(zipFileName)), FPassword(password) {}

TZipWriter::~TZipWriter() { CloseZipArchive(FZip); }

void TZipWriter::AddFile(const std::string& fileName, const std::string& entryName) {
  ZipAddFile(FZip, fileName, entryName, FPassword);
}
