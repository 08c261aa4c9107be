// The reporter's core: the options of one module (what to report, show, log and send, the
// exception filters and the texts) and the small services all reporter units share: variables
// in texts, per-user folders, file access, version texts, memory probes and guarded sections.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Object.h"
#include "platform/runtime/Registry.h"
#include "platform/runtime/Streams.h"
#include "reporter/RepConsts.h"

class TStrings;

// ---- Texts and versions ----
bool IsNewerVersion(const std::string& oldVersion, const std::string& newVersion);
int32_t FindTextFrom(const std::string& part, const std::string& text, int32_t start);
std::string ReplaceAllText(const std::string& text, const std::string& oldText, const std::string& newText);
void SplitByCharSet(const std::string& text, TStrings& list, const std::string& delimiters, bool keepDelimiters,
                    bool addEmpty);
void SplitTrimmed(const std::string& delimiters, const std::string& text, TStrings& list);
// UTF-8 of UTF-16 code units; returns bytes written + 1 (the size needed + 1 without a buffer).
size_t Utf8EncodeBuffer(char* buffer, size_t bufferSize, const char16_t* wide, size_t count);
// The text's bytes are Latin-1 characters.
std::string Utf8EncodeText(const std::string& ansi);

// ---- Variables ----
std::string GetVariableValue(const std::string& name);
std::string ExpandVariables(const std::string& text);

// ---- Folders and files (paths use "/") ----
std::string GetAppDataFolder();
std::string GetReporterDataFolder();
std::string GetUserDataFolder();
std::string AddTrailingBackslash(const std::string& path);
std::string RemoveTrailingBackslash(const std::string& path);
bool IsDirectory(const std::string& path);
bool ForceFolder(const std::string& path);
bool CanWriteFile(const std::string& name);
bool CanReadFile(const std::string& name);
bool CanAccessFile(const std::string& name, bool readOnly);
bool ResolveAccessibleFile(std::string& fileName, bool programSubfolder, bool readOnly);
double GetFileModifiedDate(const std::string& name);
// A path holding "~" made absolute and rebuilt, folder by folder, from the names the file system
// lists for them; from the first part it cannot find on, the rest stays as given. Other paths
// are returned as they are.
std::string ExpandLongPathName(const std::string& path);
std::string ProgramFileName();
std::string StripVsHostSuffix(const std::string& name);
std::string ReadIniString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultValue);
bool WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value);
// One value of a registry key; empty on any failure.
std::string ReadRegistryString(HKEY rootKey, const std::string& subKey, const std::string& valueName);
// The file of the loaded module whose load address (handle) is given; empty when unknown.
std::string GetModuleFileNameLong(uintptr_t module);

// ---- Memory and code ----
size_t ReadableBytesAt(const void* address, size_t count);
bool IsReadableMemory(const void* address, size_t count);
// Copies count bytes from address through the kernel; false (nothing read) where that memory
// cannot be read, so no fault can arise.
bool CopyMemorySafely(const void* address, void* out, size_t count);
uintptr_t ResolveJumpThunk(uintptr_t address);

// ---- Environment ----
// The file name, in capitals, of the development environment's program. The reporter runs
// inside that environment when the program's file carries this name.
extern const char* const kDevelopmentHostName;
// Whether the program's file carries that name, asked now; for code that runs before InitRepCore.
bool DetectIDEHost();
// Whether the reporter runs inside the development environment, as InitRepCore found it.
bool IsInsideIDE();
int32_t GetUtcOffsetHours();
std::string GetComputerNameSafe();

// ---- Guarded sections ----
using TInternalErrorHandler = void (*)(const std::string& text);
void SetInternalErrorHandler(TInternalErrorHandler handler);
// Runs the routine; a failure goes to the internal-error handler, or comes back as one Exception
// naming the section. Raises that are not the class library's objects pass unchanged.
void RunGuardedSection(void (*routine)(), const std::string& sectionName);
// The unit's start-up and shut-down, each in its guarded section; both may run again.
void InitRepCore();
void DoneRepCore();

// ---- Module options ----

struct TZuroriZodExceptionFilter {
  uint8_t Enabled = 1;
  std::string ExceptionClass;
  std::string MessageText;
  uint8_t ScopeKind = 0;    // 0 every exception, 1 handled only, 2 unhandled only
  uint8_t DialogMode = 0;   // 0 none, 1 the options' kind, 2 message box, 3 classic, 4 detailed
  uint8_t HandlerMode = 0;  // 0 nothing, 1 left to the framework, 2 handled by the reporter
  uint8_t ActionMode = 0;   // 0 nothing, 1 terminate, 2 restart
};

class TZuroriZodModuleOptions;

class TZuroriZodExceptionsFilters {
 public:
  explicit TZuroriZodExceptionsFilters(TZuroriZodModuleOptions& owner) : FOwner(owner) {}
  int32_t Add(const TZuroriZodExceptionFilter& filter);
  void Delete(int32_t index);
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  const TZuroriZodExceptionFilter& Items(int32_t index) const { return *FItems.at(static_cast<size_t>(index)); }
  void Assign(const TZuroriZodExceptionsFilters& source);

 private:
  TZuroriZodModuleOptions& FOwner;
  std::vector<std::unique_ptr<TZuroriZodExceptionFilter>> FItems;
};

// The data version of the stream that LoadFromStream reads; set by the stream's container.
extern uint16_t OptionsStreamVersion;
constexpr uint16_t kOwnDataVersion = 6020;
// Reporter data of another module of versions 6000 .. 6100 can work with ours.
bool SameReporterGeneration(uint16_t version);

class TZuroriZodModuleOptions : public TObject {
 public:
  CLASS_INFO(TZuroriZodModuleOptions, TObject)
  explicit TZuroriZodModuleOptions(const std::string& moduleFileName);
  ~TZuroriZodModuleOptions() override;
  TZuroriZodModuleOptions(const TZuroriZodModuleOptions&) = delete;
  TZuroriZodModuleOptions& operator=(const TZuroriZodModuleOptions&) = delete;

  virtual void SetReporterActive(uint8_t value);
  virtual void SetFreezeDetection(uint8_t value);
  virtual void Assign(const TZuroriZodModuleOptions* source);
  virtual void SetDefaults();
  virtual void SaveToStream(TStream& stream) const;
  virtual void SaveToFile(const std::string& fileName) const;
  // A damaged stream raises EReadError and leaves the options as they were.
  virtual void LoadFromStream(TStream& stream);
  virtual void LoadFromFile(const std::string& fileName);
  virtual void PublishShared() {}
  virtual void ReloadShared() {}

  // The plain options are public fields; Set stores one and announces the change.
  template <typename T, typename V>
  void Set(T TZuroriZodModuleOptions::*field, V value) {
    this->*field = static_cast<T>(value);
    Changed();
  }
  void SetLogReportLimit(int32_t value);
  void SetText(int32_t index, const std::string& text);
  std::string GetExpandedText(int32_t index) const;
  void BeginUpdate() { ++UpdateDepth; }
  void EndUpdate() { --UpdateDepth; }
  void Changed();
  std::string GetLogFileFor(const std::string& fileName) const;
  std::string GetLogFileName(const std::string& moduleFileName) const;
  TZuroriZodExceptionsFilters& Filters() { return *FFilters; }
  const TZuroriZodExceptionsFilters& Filters() const { return *FFilters; }

  uint8_t LogEnabled, HandlingEnabled, LogFlags, AppendToLog, WriteLogFile, StartPage, FreezeDetection;
  int32_t FreezeSeconds;
  std::string MailSender, MailServer;
  uint16_t MailServerPort;
  std::string MailUser, MailUserPassword;
  uint8_t TerminateButtonAction;
  int32_t LogReportLimit, TerminateButtonThreshold;
  std::string MailRecipients, MailSubject;
  uint8_t MailMethod;
  std::array<uint8_t, 6> ReportFieldMask;
  std::string LogFolder;
  uint8_t WebMethod;
  std::string WebAddress, WebUser, WebUserPassword;
  int32_t WebServerPort;
  std::string ExtraAttachments;
  uint16_t SendFlags, DialogFlags;
  int32_t DialogCloseSeconds;
  std::string SupportPage, WebPageTemplate;
  uint8_t StackFlags;
  uint16_t BehaviourFlags;
  uint8_t LeakFlags, RepeatedErrorAction;
  int32_t RepeatedErrorCount, RepeatedErrorMinutes;
  uint8_t BuildFlags, DialogKind;
  std::string ProxyAddress, ProxyUser, ProxyUserPassword;
  uint16_t ProxyServerPort;
  std::string TrackerUser, TrackerUserPassword, TrackerAssignee, TrackerProjectName, TrackerCategoryName,
      TrackerTrialAccount, ArchivePassword, MailBody;
  std::array<std::string, kTextCount> Texts;
  std::string TextsLanguage;

  int32_t UpdateDepth = 0;
  std::string OwnerModuleName;
  uintptr_t OwnerModule = 0;
  std::string ReproduceNotes;
  uint8_t ReporterActive = 1;
  std::string BuildStepBefore, BuildStepAfterSuccess, BuildStepAfterFailure;

 private:
  void ReadStream(TStream& stream);
  std::unique_ptr<TZuroriZodExceptionsFilters> FFilters;
};

// The handle of the module that holds the reporter itself.
uintptr_t ReporterModuleHandle();
// The load address of the module containing the address, 0 when none.
uintptr_t ModuleHandleOfAddress(const void* address);
