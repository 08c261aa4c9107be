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
  std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue);
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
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
  void ReadSection(const std::string& section, TStrings& strings);
  // Every section's name (each once), with or without keys.
  void ReadSections(TStrings& strings);
  // The section's "key=value" lines.
  void ReadSectionValues(const std::string& section, TStrings& strings);
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);
  virtual void UpdateFile() = 0;
  // A section counts only when it holds at least one key.
  bool SectionExists(const std::string& section);
  bool ValueExists(const std::string& section, const std::string& key);

 protected:
  void SetFileName(std::string fileName) { FFileName = std::move(fileName); }
  // The lines as they are now, for reading: the file's or those held in memory.
  virtual const TIniLines& CurrentLines() = 0;
  // Applies change to the lines and keeps them when change answers that it changed something.
  virtual void ChangeLines(const std::function<bool(TIniLines&)>& change) = 0;

 private:
  std::string FFileName;
};

// Reads the file at each call and writes it at each change, so that several objects (and
// programs) on one file see each other's changes.
class TIniFile : public TCustomIniFile {
 public:
  CLASS_INFO(TIniFile, TCustomIniFile)
  explicit TIniFile(std::string fileName);
  ~TIniFile() override;
  // Nothing to do: every change is in the file already.
  void UpdateFile() override {}

 protected:
  // Reads the file.
  const TIniLines& CurrentLines() override;
  // Reads the file, applies change and writes the file when change says it changed something.
  void ChangeLines(const std::function<bool(TIniLines&)>& change) override;

 private:
  TIniLines Load(bool forWriting) const;
  std::unique_ptr<TIniLines> FRead;  // the file's lines at the last read
};

// Holds the text in memory; UpdateFile writes it to FileName. Created with an empty file name it
// has no file behind it and is filled with SetStrings.
class TMemIniFile : public TCustomIniFile {
 public:
  CLASS_INFO(TMemIniFile, TCustomIniFile)
  explicit TMemIniFile(std::string fileName = {});
  ~TMemIniFile() override;
  void UpdateFile() override;

  void Clear();
  // The whole text, one line per item.
  void GetStrings(TStrings& strings) const;
  // Replaces the whole text.
  void SetStrings(const TStrings& strings);
  // Uses another file from now on; with reload, the text is read from it (empty when it is missing).
  void Rename(const std::string& fileName, bool reload);

 protected:
  const TIniLines& CurrentLines() override { return *FLines; }
  void ChangeLines(const std::function<bool(TIniLines&)>& change) override { change(*FLines); }

 private:
  std::unique_ptr<TIniLines> FLines;
};
