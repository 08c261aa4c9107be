// Readers of debug information that a module carries or that lies beside it: the linker's text
// map file, the compact binary "JDBG" format (in a section of the loaded module or in a file)
// and TD32 data. They answer unit, procedure, line and source file
// for module-relative code offsets. Every offset, count and name read from the data is checked
// against its bounds, so a damaged file is refused (or answers nothing) instead of faulting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Object.h"
#include "platform/runtime/Streams.h"

constexpr uint32_t kNoUnitStart = 0xFFFFFFFF;

// A read-only stream over memory it does not own (a loaded module, a resource): nothing is freed
// when it goes.
class THModuleStream : public TCustomMemoryStream {
 public:
  CLASS_INFO(THModuleStream, TCustomMemoryStream)
  THModuleStream(const void* memory, int64_t size) { SetPointer(memory, size); }
  ~THModuleStream() override { SetPointer(nullptr, 0); }
  int32_t Write(const void*, int32_t) override { return 0; }
  // Reads only when all count bytes at the position can be read.
  bool ReadChecked(void* buffer, int32_t count);
};

// A map address: segment and offset.
struct TELMapAddress {
  uint16_t Segment = 0;
  uint32_t Offset = 0;
};

// Walks a map file's sections in their fixed order and hands every row to a callback.
class TELAbstractMapParser : public TObject {
 public:
  CLASS_INFO(TELAbstractMapParser, TObject)
  // Loads the whole file; no data when it does not exist.
  explicit TELAbstractMapParser(const std::string& fileName);
  explicit TELAbstractMapParser(std::unique_ptr<TMemoryStream> data);
  bool HasData() const { return FStream != nullptr; }

 protected:
  virtual void OnClassRow(TELMapAddress address, uint32_t length, std::string_view name,
                          std::string_view className) = 0;
  virtual void OnSegmentRow(TELMapAddress address, uint32_t length, std::string_view className,
                            std::string_view moduleName) = 0;
  virtual void OnPublicByName(TELMapAddress address, std::string_view name) = 0;
  virtual void OnPublicByValue(TELMapAddress address, std::string_view name) = 0;
  virtual void OnLineUnit(std::string_view unitName, std::string_view unitFileName) = 0;
  virtual void OnLineNumber(uint32_t lineNumber, TELMapAddress address) = 0;
  // Run by the most derived constructor, once the callbacks exist.
  void Parse();

 private:
  std::string_view Text() const;
  std::unique_ptr<TMemoryStream> FStream;
};

// Builds sorted address tables from a map file and answers address queries.
class TELMapScanner : public TELAbstractMapParser {
 public:
  CLASS_INFO(TELMapScanner, TELAbstractMapParser)
  explicit TELMapScanner(const std::string& fileName);
  explicit TELMapScanner(std::unique_ptr<TMemoryStream> data);

  std::string UnitNameAt(uint32_t offset) const;
  uint32_t UnitStartAt(uint32_t offset) const;
  std::string ProcedureAt(uint32_t offset, uint32_t& procedureOffset) const;
  uint32_t LineAt(uint32_t offset, uint32_t& lineOffset) const;
  std::string SourceFileAt(uint32_t offset) const;
  int32_t LineErrors() const { return FLineErrors; }

 protected:
  void OnClassRow(TELMapAddress, uint32_t, std::string_view, std::string_view) override {}
  void OnSegmentRow(TELMapAddress address, uint32_t length, std::string_view className,
                    std::string_view moduleName) override;
  void OnPublicByName(TELMapAddress, std::string_view) override {}
  void OnPublicByValue(TELMapAddress address, std::string_view name) override;
  void OnLineUnit(std::string_view unitName, std::string_view unitFileName) override;
  void OnLineNumber(uint32_t lineNumber, TELMapAddress address) override;

 private:
  struct TSegment {
    uint32_t Start, End;
    std::string Name;
  };
  struct TNamed {
    uint32_t Offset;
    std::string Name;
  };
  struct TLine {
    uint32_t Offset, Line;
  };
  void Finish();
  std::vector<TSegment> FSegments;
  std::vector<TNamed> FProcedures, FSourceNames;
  std::vector<TLine> FLines;
  bool FHasLastLine = false;
  TELMapAddress FLastLine;
  uint32_t FHighestOffset = 0;
  int32_t FLineErrors = 0;
  std::string FPendingFile;
};

// The compact binary "JDBG" format.
class TELBinDebugScanner : public TObject {
 public:
  CLASS_INFO(TELBinDebugScanner, TObject)
  // The stream must stay alive while the scanner is used.
  explicit TELBinDebugScanner(TCustomMemoryStream& stream);
  bool ValidFormat() const { return FValid; }

  std::string UnitNameAt(uint32_t offset) const;
  uint32_t UnitStartAt(uint32_t offset) const;
  std::string ProcedureAt(uint32_t offset, uint32_t& procedureOffset) const;
  uint32_t LineAt(uint32_t offset, uint32_t& lineOffset) const;
  std::string SourceFileAt(uint32_t offset) const;

 private:
  struct TEntry {
    uint32_t Address, A, B;  // name positions, or the line number in A
  };
  std::vector<TEntry> ReadList(uint32_t listOffset, int fields) const;
  std::string NameAt(uint32_t position) const;
  const TEntry* LastAtOrBelow(const std::vector<TEntry>& list, uint32_t offset) const;
  const uint8_t* FData = nullptr;
  size_t FSize = 0;
  bool FValid = false;
  uint32_t FWordsOffset = 0;
  std::vector<TEntry> FUnits, FSourceNames, FSymbols, FLines;
};

// TD32 data: names, modules with their segments, source files with line tables, procedures.
class TELTD32InfoParser : public TObject {
 public:
  CLASS_INFO(TELTD32InfoParser, TObject)
  explicit TELTD32InfoParser(std::vector<uint8_t> data);
  bool ValidData() const { return FValid; }

 protected:
  virtual void ReadNamesTable(size_t offset, size_t size);
  virtual void ReadSymbols(size_t offset, size_t size);
  virtual void ReadModuleEntry(size_t offset, size_t size);
  virtual void ReadSourceModules(size_t offset, size_t size);
  void Parse();

  struct TSegmentRange {
    uint32_t Start, End;
  };
  struct TModule {
    uint32_t NameIndex;
    std::vector<TSegmentRange> Segments;  // start and size
  };
  struct TLineInfo {
    uint32_t Line, Offset;
  };
  struct TSourceFile {
    uint32_t NameIndex;
    std::vector<TSegmentRange> Ranges;
    std::vector<TLineInfo> Lines;
  };
  struct TSymbol {
    uint16_t Type;
    uint32_t Offset, Size, NameIndex;
  };
  std::string Name(uint32_t index) const;
  const std::vector<TModule>& Modules() const { return FModules; }
  const std::vector<TSourceFile>& SourceFiles() const { return FSourceFiles; }
  const std::vector<TSymbol>& Symbols() const { return FSymbols; }

 private:
  std::vector<uint8_t> FData;
  bool FValid = false;
  std::vector<std::string> FNames;
  std::vector<TModule> FModules;
  std::vector<TSourceFile> FSourceFiles;
  std::vector<TSymbol> FSymbols;
};

class TELTD32InfoScanner : public TELTD32InfoParser {
 public:
  CLASS_INFO(TELTD32InfoScanner, TELTD32InfoParser)
  explicit TELTD32InfoScanner(std::vector<uint8_t> data);
  std::string UnitNameAt(uint32_t offset) const;
  std::string ProcedureAt(uint32_t offset, uint32_t& procedureOffset) const;
  uint32_t LineAt(uint32_t offset, uint32_t& lineOffset) const;
  std::string SourceFileAt(uint32_t offset) const;
};

// Shortens a mangled procedure name ("@Unit@Class@Method$qqrv" → "Class.Method").
std::string ReduceTD32ProcedureName(const std::string& name, const std::string& unitName);

class TELDebugInfoSource;

struct TELLocationInfo {
  uintptr_t LocAddress = 0;
  std::string LocUnit, LocProcedure;
  int32_t LocProcLineOffset = 0;
  int32_t LocLine = 0;
  std::string LocSourceFile;
  TELDebugInfoSource* LocSource = nullptr;
};

// One debug source of a module without embedded reporter data.
class TELDebugInfoSource : public TObject {
 public:
  CLASS_INFO(TELDebugInfoSource, TObject)
  virtual bool IsValid() const = 0;
  bool FindLocation(uintptr_t address, TELLocationInfo& location);
  virtual uint32_t AddressToOffset(uintptr_t address) const;
  uintptr_t Module() const { return FModule; }

 protected:
  TELDebugInfoSource(uintptr_t module, std::string moduleFileName)
      : FModule(module), FModuleFileName(std::move(moduleFileName)) {}
  std::string FileWithExtension(const std::string& extension) const;
  virtual std::string UnitNameAt(uint32_t offset) const = 0;
  virtual std::string ProcedureAt(uint32_t offset, uint32_t& procedureOffset) const = 0;
  virtual uint32_t LineAt(uint32_t offset, uint32_t& lineOffset) const = 0;
  virtual std::string SourceFileAt(uint32_t offset) const = 0;

 private:
  uintptr_t FModule;
  std::string FModuleFileName;
};

// A source that answers through a scanner of its kind.
template <typename TScanner>
class TELScannerSource : public TELDebugInfoSource {
 protected:
  using TELDebugInfoSource::TELDebugInfoSource;
  std::string UnitNameAt(uint32_t offset) const override { return FScanner->UnitNameAt(offset); }
  std::string ProcedureAt(uint32_t o, uint32_t& p) const override { return FScanner->ProcedureAt(o, p); }
  uint32_t LineAt(uint32_t o, uint32_t& l) const override { return FScanner->LineAt(o, l); }
  std::string SourceFileAt(uint32_t o) const override { return FScanner->SourceFileAt(o); }
  const TScanner* Scanner() const { return FScanner.get(); }
  void SetScanner(std::unique_ptr<TScanner> scanner) { FScanner = std::move(scanner); }

 private:
  std::unique_ptr<TScanner> FScanner;
};

class TELDebugInfoMap : public TELScannerSource<TELMapScanner> {
 public:
  CLASS_INFO(TELDebugInfoMap, TELDebugInfoSource)
  TELDebugInfoMap(uintptr_t module, const std::string& moduleFileName);
  bool IsValid() const override { return Scanner() != nullptr; }
};

class TELDebugInfoTD32 : public TELScannerSource<TELTD32InfoScanner> {
 public:
  CLASS_INFO(TELDebugInfoTD32, TELDebugInfoSource)
  TELDebugInfoTD32(uintptr_t module, const std::string& moduleFileName);
  bool IsValid() const override { return Scanner() != nullptr && Scanner()->ValidData(); }
};

// The module's own "JCLDEBUG" section, read where the loader put it, else the ".jdbg" file
// beside the module.
class TELDebugInfoJedy : public TELScannerSource<TELBinDebugScanner> {
 public:
  CLASS_INFO(TELDebugInfoJedy, TELDebugInfoSource)
  TELDebugInfoJedy(uintptr_t module, const std::string& moduleFileName);
  bool IsValid() const override { return Scanner() != nullptr && Scanner()->ValidFormat(); }

 private:
  std::unique_ptr<TCustomMemoryStream> FStream;
};

// Tries the map file, then TD32, then JDBG data; false (and nothing created) when the slot is
// taken or no source is valid.
bool CreateOtherDebugSource(uintptr_t module, const std::string& moduleFileName,
                            std::unique_ptr<TELDebugInfoSource>& source);

// Loads a whole file into memory; nullptr when it cannot be opened.
std::unique_ptr<TMemoryStream> LoadFileToMemory(const std::string& fileName);
