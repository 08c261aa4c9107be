// The system's names and folders and the debugging facts, asked for as the Windows kernel
// functions ask for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/WinTypes.h"

constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;

// The host name, cut to MAX_COMPUTERNAME_LENGTH characters. On entry *size is the buffer's size
// in bytes; on success it becomes the name's length. FALSE, with *size set to the bytes needed,
// when the buffer is too small.
BOOL GetComputerName(char* buffer, DWORD* size);
// Always FALSE: renaming the machine is the administrator's business on this system, not a
// program's.
BOOL SetComputerName(const char* name);
// This system has no Windows or Windows system folder: both answer 0 (failure), as the Windows
// functions do when the call fails.
UINT GetWindowsDirectory(char* buffer, UINT size);
UINT GetSystemDirectory(char* buffer, UINT size);
// The running system's name and release for people to read, e.g. "Linux 6.1.0"; "Unknown" when
// the system cannot be asked.
std::string GetOperatingSystemName();
// The kernel's release ("6.1.0-13-amd64") and its build line ("#1 SMP PREEMPT_DYNAMIC ..."); empty
// when the system cannot be asked.
std::string GetOperatingSystemRelease();
std::string GetOperatingSystemBuild();
// The login name of the user the process acts for, and that user's full name (the first field of
// the account's comment); empty when the account database has none.
std::string GetUserLoginName();
std::string GetUserFullName();
// That user's home folder as the account database has it; empty when it has none.
std::string GetUserHomeFolder();
// The language ("English") and the character set ("UTF-8") of the user's locale; empty when the
// locale cannot be made.
std::string GetLocaleLanguage();
std::string GetLocaleCharset();

// One network adapter with an IPv4 address, loopback left out; addresses in dotted form, the
// gateway empty when no default route leaves through it. Leased: the kernel keeps the address
// for a limited time only (not permanent), as it does for an address a DHCP client was given.
struct TIPv4Adapter {
  std::string Name, Address, Mask, Gateway;
  bool Leased = false;
};
std::vector<TIPv4Adapter> GetIPv4Adapters();
// One IPv4 address of the kernel's address list, with the index of its interface.
struct TIPv4AddressLease {
  uint32_t InterfaceIndex = 0;
  std::string Address;
  bool Leased = false;
};
// The IPv4 addresses of a routing-socket address dump (the kernel's answer to a request for
// every address); messages of other kinds and damaged ones are passed over.
std::vector<TIPv4AddressLease> ParseIPv4AddressDump(const uint8_t* data, size_t size);
// The IPv4 name servers the system asks, in its order: the "nameserver" lines of the resolver
// configuration that hold an IPv4 address (others are passed over).
std::vector<std::string> GetDnsServers();
// The resolver configuration GetDnsServers reads ("/etc/resolv.conf"); tests give their own.
void SetResolverConfigFile(const std::string& path);

// The calling thread's last error code, as the Windows kernel keeps it for each thread.
void SetLastError(DWORD code);
DWORD GetLastError();

// True when a debugger traces this process: the process's status names a tracer.
bool IsDebuggerPresent();
// What the kernel says of a thread of this process by its id: no such task, running, ended
// (a task that is left only until it is collected), or present but its state unreadable.
enum class TThreadTaskState { Missing, Running, Ended, Unknown };
TThreadTaskState GetThreadTaskState(uint32_t threadId);
// The status IsDebuggerPresent reads ("/proc/self/status"); tests give their own.
void SetProcessStatusFile(const std::string& path);
// A line for whoever debugs the program: standard error here.
void OutputDebugString(const std::string& text);
