// The facts of the system that the report's header shows; each never raises and gives empty
// when it cannot tell.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/Kernel.h"
#include "platform/runtime/Object.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepReportText.h"

// ---- System facts of the report; each never raises and gives empty when it cannot tell ----

// The bug id's texts: the program's file name, the module of the exception address, and the
// exception's class name (the foreign type's name for a TActiveXException).
std::string ApplicationNameText();
std::string ExceptionModuleText(uintptr_t address);
std::string ExceptionTypeText(const TCheckedObject& object);

// "Tue, 7 Dec 2010 17:58:31 +0100", with the offset that applies on that date.
std::string Rfc822DateText(double dateTime);
// Every part of a dotted address with three digits; "000.000.000.000" for none.
std::string IpAddressText(const std::string& address);
std::string SizeInKbText(uint64_t bytes);
// "6.0.20" gives "6.0.x".
std::string VersionPrefixText(const std::string& version);
// The priority class value of a process's nice value and scheduling policy.
int32_t PriorityClassOf(int32_t nice, int32_t policy);
bool DebuggerAttached();
// Names the module that holds the address; when the words are the exception's own message, with
// the module's file name in its long form.
std::string AccessViolationText(uintptr_t address, bool write, uintptr_t target, const std::string& ownMessage = "");
std::string ExceptionMessageText(const TCheckedObject& object, const TExceptionRecord* record);
std::string MainModuleVersionText();
std::string CommandLineParameters();
// The parameters of a command line as the process keeps it (its words joined by blanks, a word
// holding a blank in double quotes): everything after the program's own word, trimmed.
std::string CommandLineParametersOf(const std::string& commandLine);
std::string CompilationDateText();
std::string LogonUserText();
std::string RegisteredOwnerText();
std::string RegisteredCompanyText();
// One line per permitted capability, " - ON" when it is in effect.
std::string PrivilegesText();
std::string ForegroundClassText();
std::string ForegroundCaptionText();
std::string TotalMemoryText();
std::string FreeMemoryText();
std::string TotalDiskText();
std::string FreeDiskText();
std::string SystemUpTimeText();
std::string ProcessorText();
std::string DisplayModeText();
std::string DisplayDpiText();
std::string VideoCardText();
std::string PrinterText();
std::string OsTypeText();
std::string OsBuildText();
std::string ServicePackText();
std::string SystemLanguageText();
std::string CharsetText();
// IP addresses, masks, gateways, first and second name servers, DHCP states: one column of
// each text per adapter.
std::array<std::string, 6> NetworkTexts();
std::array<std::string, 6> NetworkTextsOf(const std::vector<TIPv4Adapter>& adapters,
                                          const std::vector<std::string>& servers);
// The values of the report's header items, of the report and of this system.
std::array<std::string, kHeaderItemCount> GatherHeaderValues(const TReport& r);
// Drops the records of libraries that were unloaded, registers the loaded modules not yet known
// (without their debug data) and sorts the registry by handle.
void RefreshModuleList();
// Lists the processes of the machine anew.
void RefreshProcessList();
// One process's record from its /proc folder, with its program file's version data; false when
// it is gone.
bool ReadProcessInfo(uint32_t processId, TZuroriZodProcessInfo& info);
// The nice value of a thread of this process (0 when it cannot be read).
int32_t ThreadNiceValue(uint32_t threadId);
// The id of the process that started this one; 0 when it cannot be read.
uint32_t ParentProcessId();
// The index of the process in a list sorted by id; -1 when it is not there.
int32_t ProcessListIndex(const TZuroriZodProcessesList& list, uint32_t processId);
// The low 32 bits of the size a search of the folder finds for the file; 0 when it finds none.
uint32_t FileSizeByFind(const std::string& fileName);
