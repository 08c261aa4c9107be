// The update engine's file tools: file versions, the run's temporary folder, paths of the control
// file, the log, LZ-expanded and replaced files, and waiting for a program it starts.
#pragma once

#include <cstdint>
#include <string>

// A file version: High = major shl 16 or minor, Low = release shl 16 or build; -1/-1 is none.
struct TNuVersion {
  int32_t High = -1;
  int32_t Low = -1;
  friend bool operator==(const TNuVersion&, const TNuVersion&) = default;
};

std::string NuAddBackslash(const std::string& Path);  // appends the folder separator "/"
// The run's private temporary folder (created at first use, readable only by the user), with "/".
std::string NuGetTempDir();
std::string NuGetPersonalFolder();  // the user's documents folder, empty when unavailable
std::string NuExpandNewlines(const std::string& Text);
int32_t NuContainsText(const std::string& Part, const std::string& Whole);  // 1-based, 0 when absent
bool NuIsDirectory(const std::string& Path);
bool NuForceDirs(const std::string& Path);
void NuClearReadOnly(const std::string& FileName);
bool NuIsVistaOrLater();
TNuVersion NuStrToVersion(const std::string& Text);
std::string NuVersionToStr(const TNuVersion& Version);
// Only regular files are read, at most their size: a pipe or a device counts as a file that
// cannot be opened.
int32_t NuFileByteSum(const std::string& FileName);  // -1 when the file cannot be opened
int32_t NuGetFileSize(const std::string& FileName);  // low 32 bits; -1 when it cannot be opened
std::string NuMacroDirValue(const std::string& Dir);
// "\" separators of control-file paths become "/".
std::string NuNativePath(const std::string& Path);
// Appends one line (and CR LF) to the log file; false when it cannot be written.
bool NuWriteLog(const std::string& Line);
// The log file's name: set by TNetUpdate::SetLogFileName.
void NuSetLogFileName(const std::string& Name);
std::string NuLogFilePath();
// Expands an LZ-compressed ("SZDD") file in place under the name its header records.
void NuExpandFile(const std::string& FileName);
bool ExecuteAndWait(const std::string& CommandLine, bool ShowWindow, bool ShowAnimation,
                    const std::string& StatusCaption, const std::string& StatusMessage);
// The version data of a file: for the running program the version it was built with; other
// files carry no version data here and answer -1/-1.
TNuVersion GetFileVersion(const std::string& FileName);
// Replaces Target by Source in one step (also across file systems), keeping Target's permissions
// (a new file gets the ordinary ones for its kind); the old Target stays when anything fails.
bool NuReplaceFile(const std::string& Source, const std::string& Target);
