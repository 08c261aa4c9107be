// The pages of the expanded detailed dialog, one dialog procedure each: General, Assembler and
// CPU as rich text, Call Stack, Modules and Processes as owner-drawn lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/user/Dialogs.h"
#include "platform/user/UserTypes.h"

INT_PTR GeneralTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CallStackTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR ModulesTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR ProcessesTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR AssemblerTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CpuTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);

// A source position for the development environment's editor, one mailslot message: unit,
// class and procedure names (each cut to 89 characters and ended by a NUL in its 90 bytes, the
// first 90 bytes always empty), the line, its offset in the procedure (-1 for none) and the
// compile date of the row's module (0 for none), little-endian.
constexpr size_t kIdeSourceRecordSize = 376;
using TIdeSourceRecord = std::array<uint8_t, kIdeSourceRecordSize>;
TIdeSourceRecord IdeSourceRecord(const std::string& line, const std::string& unit, const std::string& className,
                                 double compileDate, const std::string& offset, const std::string& procedure);
// Nothing for an empty line; otherwise the record goes to the mailslot "ZuroriZod".
void SendSourcePositionToIde(const std::string& line, const std::string& unit, const std::string& className,
                             double compileDate, const std::string& offset, const std::string& procedure);
// To "\\.\mailslot\" + name + the number of the development environment that started this program
// (0 when the parent process shows no environment's main window); any failure is silent.
void SendToIdeMailslot(const std::string& name, const TIdeSourceRecord& record);
