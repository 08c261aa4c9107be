// Lengths of x86 instructions, 32-bit and 64-bit (x86-64: REX prefixes, 64-bit immediates and
// direct addresses, the vector prefixes and three-byte maps of SSE code), so that hooks can
// move whole instructions and routines can be measured up to their first return.
//
// The hooks themselves, in x86-64 code: a slot of a class's virtual table replaced, a routine's
// first bytes replaced by a jump to a hook with a trampoline that still runs the original, and
// a module's import cells (its global offset table) pointed at a hook. Each is recorded and put
// back at RepHookFinalization.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"

// True with the whole length (prefixes included) when the opcode is known. Only the
// `available` bytes at code are read; an instruction that would reach past them is unknown.
// x64 selects 64-bit code.
bool DecodeInstructionLength(const uint8_t* code, size_t available, int32_t& length, bool x64 = false);

// The length up to and including the first return (C2, C3, CA, CB) within limit bytes, or 1.
int32_t CodeLengthUntilReturn(const uint8_t* code, size_t available, int32_t limit, bool x64 = false);

DECLARE_EXCEPTION(EHookError, Exception)
DECLARE_EXCEPTION(EProcNull, EHookError)
DECLARE_EXCEPTION(EHookingError, EHookError)
DECLARE_EXCEPTION(ESharedArea, EHookError)

// Makes the lists of hooks; before it and after RepHookFinalization slot hooks do nothing.
void RepHookInitialization();
// Puts back every import cell, every virtual slot and, last hooked first, every routine.
void RepHookFinalization();
// The unit's start-up and shut-down: the two above, each in its guarded section.
void InitRepHook();
void DoneRepHook();

// The method the slot held before the first hook of it. The slot is written only where it lies
// inside a loaded module. nullptr, with nothing written, outside initialization.
void* SetVirtualSlot(void** table, int32_t slot, void* method);
bool RestoreVirtualSlot(void** table, int32_t slot);

// Copies bytes over code whatever its protection, which is then restored; false when the pages
// cannot be made writable.
bool WriteCodeBytes(uintptr_t address, const void* bytes, size_t count);
// E9 and the 32-bit displacement to target; false when target lies out of its reach.
bool WriteJumpAt(uintptr_t address, uintptr_t target);

// Sends calls of the routine to the hook; the result is the trampoline through which the hook
// calls the original. Hooking a routine again returns its trampoline. Raises EProcNull for a
// null routine and EHookingError where its first bytes cannot be moved: an undecodable byte,
// a jump from later in the routine back into them, a displacement the trampoline cannot reach.
uintptr_t HookCode(uintptr_t routine, uintptr_t hook, const std::string& displayName);
// By the routine or its trampoline; the routine gets its own bytes back.
bool UnhookCode(uintptr_t address);

// Points the module's import cells of oldRoutine at newRoutine: the cells that hold it and the
// cells of the same symbol not bound yet. A cell names a symbol, not its library: the library
// name is kept with the record. Returns oldRoutine when a cell changed; otherwise nullptr, or
// EHookingError unless ignoreMissing.
void* HookImportInModule(uintptr_t module, const std::string& libraryName, void* oldRoutine, bool dontRecord,
                         bool ignoreMissing, const std::string& displayName, void* newRoutine);
// The routine the loaded library exports by that name goes to realRoutine; the import cells of
// it in each loaded module named (file names, any case) are pointed at newRoutine.
bool HookImportInModules(const std::vector<std::string>& moduleNames, const std::string& libraryName,
                         bool ignoreMissing, void*& realRoutine, void* newRoutine, const std::string& routineName);
