// TNetUpdate, the update engine: fetches the update control file (INI text) from the update
// server, decides whether a newer release exists, reads the list of update files, downloads,
// checks and installs them. Every step reports through DoStatus (a numbered message, the log, OnStatus); operations
// answer result codes and raise nothing of their own.
//
// Paths: the control file may write local paths with "\"; they are turned into "/" before use.
// Temporary files live in a private folder made for the run (NuGetTempDir).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/Classes.h"
#include "platform/net/Internet.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Events.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Registry.h"
#include "platform/user/UserTypes.h"
#include "updater/NUpdate/NuFileTools.h"

enum TNetUpdateType { ftpUpdate, httpUpdate, fileUpdate };

// The connect time-out in milliseconds of a session whose TimeOut is 0.
constexpr int32_t NuDefaultConnectTimeOut = 30000;
enum TNetUpdateConnect {
  nucNoConnect,
  nucConnectPrompt,
  nucConnectSilent,
  nucConnectPromptHangup,
  nucConnectSilentHangup,
  nucNone
};
enum TNetUpdateUpdate { nuuPromptOnce, nuuPromptAll, nuuSilent };
enum TNetUpdateVersionCheck { vcUpdateOnly, vcAlways };
enum TNetUpdateAuthentication { waAlways, waAuto, waNever };
enum TLastURLReg { lurLOCALUSER, lurLOCALMACHINE };

class TNetUpdate;

class TLastURLEntry : public TPersistent {
 public:
  CLASS_INFO(TLastURLEntry, TPersistent)
  PUBLISHED_PROPERTIES()
  bool Save = false;
  std::string Key;
  std::string Section;
  int RegRoot = lurLOCALUSER;
};

class TPostUpdateInfo : public TPersistent {
 public:
  CLASS_INFO(TPostUpdateInfo, TPersistent)
  PUBLISHED_PROPERTIES()
  std::string Server, Action, Data;
  bool Enabled = false;
  std::string PostResult;
};

class TNetUpdateUtility : public TComponent {
 public:
  CLASS_INFO(TNetUpdateUtility, TComponent)
  PUBLISHED_PROPERTIES()
  using TComponent::TComponent;
  bool ShowWindow = false;
  bool ShowAnimation = false;
  std::string StatusMessage, StatusCaption;
};

class TFileDescription : public TCollectionItem {
 public:
  CLASS_INFO(TFileDescription, TCollectionItem)
  using TCollectionItem::TCollectionItem;
  bool Compressed = false;
  int32_t NewCheckSum = -1;
  int32_t NewSize = 0;
  std::string URL;
  std::string TargetDir;
  std::string LocalVersion;
  std::string NewVersion;
  std::string Description;
  std::string NewCustomVer;
  int32_t FileSize = 0;
  std::string NewDate;
  std::string NewTime;
  bool Mandatory = false;
  bool Preselect = true;
  bool Hidden = false;
  bool Selected = false;
};

class TFileList : public TCollection {
 public:
  CLASS_INFO(TFileList, TCollection)
  TFileList();
  TFileDescription* Add() { return static_cast<TFileDescription*>(TCollection::Add()); }
  TFileDescription* GetItem(int32_t Index) const { return static_cast<TFileDescription*>(Items(Index)); }
  int32_t CompletedSize() const;  // FileSize of the entries before ActiveIndex
  int32_t TotalSize() const;
  int32_t ActiveIndex = 0;
};

class TNetUpdate : public TComponent {
 public:
  CLASS_INFO(TNetUpdate, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TNetUpdate(TComponent* owner);
  ~TNetUpdate() override;

  // ---- published properties ----
  std::string URL;
  int UpdateType = httpUpdate;
  int UpdateConnect = nucNoConnect;
  int UpdateUpdate = nuuPromptOnce;
  int VersionCheck = vcUpdateOnly;
  int Authenticate = waNever;
  std::string UserID, Password;
  std::string Host;
  int32_t Port = 21;
  std::string FTPDirectory;
  bool FTPPassive = false;
  std::string Proxy, ProxyUserID, ProxyPassword;
  std::string Agent = "TNetUpdate";
  int32_t TimeOut = 0;  // connect time-out in milliseconds; 0 gives NuDefaultConnectTimeOut
  bool HTTPKeepAliveAuthentication = false;
  bool ExistingConnection = false;
  std::string Signature = "NetUpdate";
  bool SignatureCheck = false;
  std::string DateFormat = "dd/mm/yyyy";
  char DateSeparator = '/';
  std::string TimeFormat = "hh:nn";
  char TimeSeparator = ':';
  bool UseCRC32 = false;
  bool UseWinTempDir = true;
  std::string TempDirectory = ".";
  bool ExtractCAB = false;
  bool ApplyPatch = false;
  bool KeepIntermediateFiles = false;
  std::string LanguageID;
  bool Logging = false;
  bool ForceUpdate = false;
  // Bounds of one transfer, past which it fails and the old file stays: the size when neither
  // the server nor the control file states a smaller one, and the time from request to last byte.
  int64_t DownloadSizeLimit = int64_t{512} << 20;
  uint32_t DownloadTimeLimit = 30 * 60 * 1000;  // milliseconds
  const std::string& LogFileName() const { return FLogFileName; }
  void SetLogFileName(const std::string& Value);
  TLastURLEntry* LastURLEntry() { return &FLastURLEntry; }
  TPostUpdateInfo* PostUpdateInfo() { return &FPostUpdateInfo; }
  TNetUpdateUtility* Utility() const { return FUtility; }
  void SetUtility(TNetUpdateUtility* Value);
  std::string Version() const { return "2.0.12.2"; }
  void SetVersion(const std::string&) {}

  // ---- events ----
  TEvent<void(TObject* Sender, const std::string& FileName, int32_t Pos, int32_t Size)> OnFileProgress;
  TEvent<void(TObject* Sender, const std::string& FileName)> OnFileDownloaded;
  TEvent<void(TObject* Sender, const std::string& NewVersion, const std::string& LocalVersion, bool& IsNew)>
      OnFileVersionCheck;
  TEvent<void(TObject* Sender, const std::string& Action)> OnProgress;
  TEvent<void(TObject* Sender, bool& Cancel)> OnProgressCancel;
  TEvent<void(TObject* Sender, const std::string& StatusStr, int32_t StatusCode, int32_t ErrCode)> OnStatus;
  TNotifyEvent OnThreadUpdateDone;
  TEvent<void(TObject* Sender, bool& Allow)> OnAppRestart;
  TNotifyEvent OnAppDoClose;
  TEvent<void(TObject* Sender, const std::string& Msg, const std::string& Param, bool& Allow)> OnCustomValidate;
  TEvent<void(TObject* Sender, const std::string& Msg, const std::string& Param)> OnCustomProcess;
  TEvent<void(TObject* Sender, bool& AllowPostResult)> OnProcessPostResult;
  TEvent<void(TObject* Sender, bool& AllowPost)> OnBeforePost;
  TEvent<void(TObject* Sender, TStringList* List)> OnGetFileList;
  TEvent<void(TObject* Sender, std::string& Path)> OnConvertPrefix;
  TEvent<void(TObject* Sender, std::string& AppParams)> OnSetAppParams;
  TEvent<void(TObject* Sender, TStrings* Text, int32_t& Res)> OnDownloadedWhatsNew;
  TEvent<void(TObject* Sender, TStrings* Text, int32_t& Res)> OnDownloadedEULA;
  TEvent<void(TObject* Sender, int32_t FileIdx, const std::string& FileDescription, std::string& URL)>
      OnBeforeFileDownload;
  TEvent<void(TObject* Sender, const std::string& URL, std::string& FName)> OnFileNameFromURL;
  TNotifyEvent OnSuccess;

  // ---- operations ----
  bool NewVersionAvailable();
  void Cancel() { Cancelled = true; }

  virtual int32_t ShowWhatsNew(TStringList* Text);
  virtual int32_t ShowEULA(TStringList* Text);
  virtual void DoStatus(int32_t Id, const std::string& Text, int32_t StatusCode, int32_t ErrCode);
  virtual void ExtractPatcher();
  virtual bool NeedsUpdate(std::string& NewVersion, std::string& LocalFile, int32_t NewSize, int32_t NewChecksum);
  virtual void DoProgressCancel(bool& Cancel);
  virtual void DoFileDownloaded(const std::string& FileName);
  virtual int32_t StartConnection();
  virtual int32_t StopConnection();
  virtual int32_t ConnectHost();
  virtual void GetControlFileURL(std::string& Address);
  virtual int32_t GetControlFile();
  virtual int32_t CheckUpdate();
  // The what's-new and licence texts named by the control file; nullptr when there is none.
  virtual std::unique_ptr<TStringList> GetWhatsNew();
  virtual std::unique_ptr<TStringList> GetEULA();
  virtual void GetOSVersion(std::string& Text);
  virtual void GetCompilerName(std::string& Text);
  virtual void GetIEVersion(std::string& Text);
  virtual void GetInstalledIDEs(std::string& Text);
  virtual int32_t ReadFileList();
  virtual int32_t FilterFileList();
  virtual int32_t DownloadFiles();
  virtual void GetMacroDir(const std::string& Name, std::string& Dir);

  std::string ExpandMacros(const std::string& Text);
  TDateTime ParseDateTime(const std::string& DateText, const std::string& TimeText) const;
  // The last update's date and the last control-file address, kept in the registry under
  // LastURLEntry; without an entry the date is that of DateCheckFile (or 1 January 1980).
  TDateTime GetLastUpdateDate();
  void SaveLastUpdateDate(TDateTime Date);
  std::string ReadLastURL();
  void SaveLastURL(const std::string& Address);
  std::unique_ptr<TStringList> DownloadTextList(const std::string& Address);

  // ---- actions, texts and closing steps ----
  // Carries out the control file's [action] and [custom] instructions: 0 go on, -1 stop.
  virtual int32_t ProcessActions();
  // The closing steps after the downloads: 0, or -1 for a cancelled run or a refused post.
  int32_t FinishUpdate();
  void PostInfo();
  // Shows the page at URL as a modal dialog: an http page is fetched into the run's temporary
  // folder first. EOleError when the page cannot be fetched or shown.
  void DynShowHTMLDialog(HWND Parent, const std::string& URL);

  // ---- restart through the helper program ----
  bool RestartRequired() const { return AppUpdate && AppComponentLoaded && !Cancelled; }
  // Writes and starts the helper, then ends the application; does nothing when declined.
  void DoRestart();
  // Writes the helper program "nusetup.exe" into the run's temporary folder, executable.
  virtual void ExtractUpdater();
  // The helper's command line for this process in the folder (DoRestart's step 6).
  std::string RestartParameters(uint32_t ProcessId, const std::string& Folder) const;

  // ---- connection and transfer ----
  bool IsConnected();
  void SetConnectTimeout(int32_t Milliseconds);
  // Handle is Connection; TargetFolder ends with "/" (for fileUpdate it may name the target file).
  // A download whose name matches its entry's local file is checked against ExpectedSize and
  // ExpectedChecksum (when given) before it replaces anything; no more than ExpectedSize bytes
  // are taken. A body whose end the server does not announce (no length, not chunked) is taken
  // only when one of the two can check it. Every refusal reports its reason.
  bool DownloadFile(HINTERNET Handle, const std::string& Address, const std::string& TargetFolder, bool Expand,
                    int32_t ExpectedSize = 0, int32_t ExpectedChecksum = -1);
  bool CopyLocalFile(const std::string& Source, const std::string& Dest);
  std::string FileNameFromURL(const std::string& Address);
  static std::string HostFromURL(const std::string& Address);
  static std::string AddProxyCredentials(const std::string& Address, const std::string& User, const std::string& Pass);
  void ReportInternetError();

  // ---- internal state (read by the wizard) ----
  HINTERNET Session = nullptr;
  HINTERNET Connection = nullptr;
  bool Dialled = false;
  bool LastDateFromRegistry = false;
  std::string ControlFilePath;
  std::string AppName, AppParams, AppComps;
  bool AppComponentLoaded = false;
  bool AppUpdate = false;
  bool SilentRestart = false;
  bool FTPDirSet = false;
  std::string DateCheckFile;
  TDateTime ControlDate = 0;
  TDateTime LastUpdateDate = 0;
  std::string LocalVersionText, NewVersionText;
  TFileList Files;
  std::string UpdateDescription;
  bool Cancelled = false;
  bool ConnectionOpen = false;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void Report(int32_t Id, const std::string& Text, int32_t StatusCode, int32_t ErrCode = 0) {
    DoStatus(Id, Text, StatusCode, ErrCode);
  }
  enum class TTransferEnd { Complete, Cancelled, Failed, TooLarge, TooLong };
  std::string TempFolder() const;
  // The clock of one transfer, bounded by DownloadTimeLimit; the status callback ends a transfer
  // whose time is up by closing its handle.
  static void TransferCallback(HINTERNET Handle, DWORD_PTR Context, DWORD Status, void* Info, DWORD InfoLength);
  void StartTransferClock();
  void StopTransferClock() { FTransferDeadline = 0; }
  bool TransferExpired();
  // True when the downloaded file is what the server announced and the control file states.
  bool CheckReceived(const std::string& Address, const std::string& File, int64_t Received, int64_t Size,
                     bool Announced, int32_t ExpectedSize, int32_t ExpectedChecksum);
  // True when the folder lies inside the program's folder or a folder a macro names.
  bool TargetFolderAllowed(const std::string& Folder);
  bool OpenLastURLKey(TRegistry& Registry, bool Writing);
  TTransferEnd ReceiveToFile(HINTERNET Request, const std::string& Target, int64_t Size, int64_t Limit,
                             const std::string& TempName, int64_t& Received);
  bool ReplaceTarget(const std::string& TempName, const std::string& Target);
  void ExpandDownloaded(const std::string& Target, const std::string& TargetFolder);
  HINTERNET OpenRequest(HINTERNET Handle, const std::string& Address, const std::string& Name, int64_t& Size,
                        bool& Announced);
  bool Login(const std::string& Address);
  bool IsAppComponent(const std::string& Name) const;
  bool InstallFile(TFileDescription& Entry, const std::string& Folder, const std::string& Name);
  bool EntryIsCurrent(TFileDescription& Entry);

  std::string FLogFileName = "NUPDATE.LOG";
  TLastURLEntry FLastURLEntry;
  TPostUpdateInfo FPostUpdateInfo;
  TNetUpdateUtility* FUtility = nullptr;
  uint64_t FTransferDeadline = 0;  // tick count; 0 while no transfer runs
  bool FTransferExpired = false;
};

// At the program's start: finishes an installation of the program's files in ProgramFolder that
// its helper left halfway (killed, or unable to put an old file back), as the next helper would:
// undone, or completed when every new file stood already; while another installation holds the
// folder it leaves everything to that one. What it does goes to the update log. The names of the
// files whose old file was put back.
std::vector<std::string> NuFinishInterruptedUpdate(const std::string& ProgramFolder);

// True when the last installation in ProgramFolder could not be finished and blocks every later
// one until a person acts (its journal cannot be read): the wizard says so and what to do.
bool NuUpdateBlocked(const std::string& ProgramFolder);
