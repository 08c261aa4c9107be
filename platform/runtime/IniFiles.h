// INI files of the class library. Text rules shared by both kinds: lines are trimmed; empty lines,
// lines beginning with ";" and lines before the first "[section]" are no keys; a key line is
// "key=value", both sides trimmed, split at the first "="; section and key names ignore letter case;
// where a key or a section appears twice the first one is read. Writing changes only the lines it
// must, so comments and unknown lines of a file survive.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Object.h"

DECLARE_EXCEPTION(EIniFileException, Exception)

class TStrings;
class TIniLines;

class TCustomIniFile : public TObject {
 public:
  CLASS_INFO(TCustomIniFile, TObject)
  explicit TCustomIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

  const std::string& FileName() const { return FFileName; }

  // An absent key gives the default; a present one with nothing after "=" gives the empty text.
  virtual std::string ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) = 0;
  virtual void WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
  // Decimal, or hexadecimal after "$" or "0x"; anything else gives the default.
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  // An integer other than 0 is true.
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // In the locale's number format; anything else gives the default.
  double ReadFloat(const std::string& section, const std::string& key, double defaultValue);
  void WriteFloat(const std::string& section, const std::string& key, double value);

  // The section's key names (each once); the list is cleared first.
  virtual void ReadSection(const std::string& section, TStrings& strings) = 0;
  // Every section's name (each once), with or without keys.
  virtual void ReadSections(TStrings& strings) = 0;
  // The section's "key=value" lines.
  virtual void ReadSectionValues(const std::string& section, TStrings& strings) = 0;
  virtual void EraseSection(const std::string& section) = 0;
  virtual void DeleteKey(const std::string& section, const std::string& key) = 0;
  virtual void UpdateFile() = 0;
  // A section counts only when it holds at least one key.
  bool SectionExists(const std::string& section);
  bool ValueExists(const std::string& section, const std::string& key);

 protected:
  void SetFileName(std::string fileName) { FFileName = std::move(fileName); }

 private:
  std::string FFileName;
};

// Reads the file at each call and writes it at each change, so that several objects (and
// programs) on one file see each other's changes.
class TIniFile : public TCustomIniFile {
 public:
  CLASS_INFO(TIniFile, TCustomIniFile)
  explicit TIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {}

  std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) override;
  void WriteString(const std::string& section, const std::string& key, const std::string& value) override;
  void ReadSection(const std::string& section, TStrings& strings) override;
  void ReadSections(TStrings& strings) override;
  void ReadSectionValues(const std::string& section, TStrings& strings) override;
  void EraseSection(const std::string& section) override;
  void DeleteKey(const std::string& section, const std::string& key) override;
  // Nothing to do: every change is in the file already.
  void UpdateFile() override {}

 private:
  TIniLines Load(bool forWriting) const;
  // Reads the file, applies change and writes the file when change says it changed something.
  void Change(const std::function<bool(TIniLines&)>& change);
};

// Holds the text in memory; UpdateFile writes it to FileName. Created with an empty file name it
// has no file behind it and is filled with SetStrings.
class TMemIniFile : public TCustomIniFile {
 public:
  CLASS_INFO(TMemIniFile, TCustomIniFile)
  explicit TMemIniFile(std::string fileName = {});
  ~TMemIniFile() override;

  std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) override;
  void WriteString(const std::string& section, const std::string& key, const std::string& value) override;
  void ReadSection(const std::string& section, TStrings& strings) override;
  void ReadSections(TStrings& strings) override;
  void ReadSectionValues(const std::string& section, TStrings& strings) override;
  void EraseSection(const std::string& section) override;
  void DeleteKey(const std::string& section, const std::string& key) override;
  void UpdateFile() override;

  void Clear();
  // The whole text, one line per item.
  void GetStrings(TStrings& strings) const;
  // Replaces the whole text.
  void SetStrings(const TStrings& strings);
  // Uses another file from now on; with reload, the text is read from it (empty when it is missing).
  void Rename(const std::string& fileName, bool reload);

 private:
  std::unique_ptr<TIniLines> FLines;
};
