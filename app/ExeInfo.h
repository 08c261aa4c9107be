// TExeInfo: the running program's version data as string properties, and a few facts about the
// system, for the about box.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/Classes.h"
#include "platform/classlib/Filer.h"
#include "platform/runtime/DateTime.h"

class TExeInfo : public TComponent {
 public:
  CLASS_INFO(TExeInfo, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TExeInfo(TComponent* owner);

  // "Updated at run-time" until the version data has been read.
  std::string CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, LegalTradeMark, OriginalFileName,
      ProductName, ProductVersion, Comments;
  // From the fixed part of the version data.
  uint32_t FileFlags = 0, FileOS = 0, FileType = 0;
  TDateTime FileDate = 0;

  virtual uint32_t ComponentVersion() const { return 0x01020001; }
  virtual void ReadVersionInfo();
  // The machine's name (at most 15 characters); empty when the system cannot tell.
  virtual std::string ComputerName() const;
  virtual void SetComputerName(const std::string& value);
  virtual std::string GetOSName() const;

  std::string OSName() const { return GetOSName(); }
  void SetOSName(const std::string& value) { FOSName = value; }
  std::string WindowsDir() const;
  void SetWindowsDir(const std::string& value) { FWindowsDir = value; }
  std::string SystemDir() const;
  void SetSystemDir(const std::string& value) { FSystemDir = value; }
  std::string TempDir() const;
  void SetTempDir(const std::string& value) { FTempDir = value; }
  // The component's own version, "1.2.0.1"; writing it changes nothing.
  std::string Version() const;
  void SetVersion(const std::string&) {}

  // The file whose version data is read: the running program unless a test says otherwise.
  static std::string& ProgramFile();

 private:
  std::string FOSName, FWindowsDir, FSystemDir, FTempDir;
};

void RegisterExeInfoClasses();
