// The pages of the expanded detailed dialog, one dialog procedure each: General, Assembler and
// CPU as rich text, Call Stack, Modules and Processes as owner-drawn lists.
#pragma once

#include "platform/user/Dialogs.h"
#include "platform/user/UserTypes.h"

INT_PTR GeneralTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CallStackTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR ModulesTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR ProcessesTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR AssemblerTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CpuTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
