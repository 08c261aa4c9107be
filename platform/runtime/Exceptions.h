// The class library's exception classes. Each carries a Message and a class name visible at
// run time; they are thrown by value and caught by reference.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "platform/runtime/Object.h"

class Exception : public TObject, public std::exception {
 public:
  CLASS_INFO(Exception, TObject)
  explicit Exception(std::string message) : FMessage(std::move(message)) {}

  const std::string& Message() const { return FMessage; }
  void SetMessage(std::string message) { FMessage = std::move(message); }
  int32_t HelpContext() const { return FHelpContext; }
  void SetHelpContext(int32_t context) { FHelpContext = context; }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
  int32_t FHelpContext = 0;
};

#define DECLARE_EXCEPTION(Name, Parent) \
  class Name : public Parent {          \
   public:                              \
    CLASS_INFO(Name, Parent)            \
    using Parent::Parent;               \
  };

// Run-time library errors.
DECLARE_EXCEPTION(EAbort, Exception)
DECLARE_EXCEPTION(EOutOfMemory, Exception)
DECLARE_EXCEPTION(EIntError, Exception)
DECLARE_EXCEPTION(EDivByZero, EIntError)
DECLARE_EXCEPTION(ERangeError, EIntError)
DECLARE_EXCEPTION(EIntOverflow, EIntError)
DECLARE_EXCEPTION(EMathError, Exception)
DECLARE_EXCEPTION(EInvalidOp, EMathError)
DECLARE_EXCEPTION(EZeroDivide, EMathError)
DECLARE_EXCEPTION(EOverflow, EMathError)
DECLARE_EXCEPTION(EUnderflow, EMathError)
DECLARE_EXCEPTION(EInvalidPointer, Exception)
DECLARE_EXCEPTION(EInvalidCast, Exception)
DECLARE_EXCEPTION(EConvertError, Exception)
DECLARE_EXCEPTION(EAccessViolation, Exception)
DECLARE_EXCEPTION(EPrivilege, Exception)
DECLARE_EXCEPTION(EStackOverflow, Exception)
DECLARE_EXCEPTION(EControlC, Exception)
DECLARE_EXCEPTION(EVariantError, Exception)
DECLARE_EXCEPTION(EAssertionFailed, Exception)
DECLARE_EXCEPTION(EAbstractError, Exception)
DECLARE_EXCEPTION(EExternal, Exception)
DECLARE_EXCEPTION(EExternalException, EExternal)
DECLARE_EXCEPTION(ENotImplemented, Exception)

// An input/output error with the operating system's error code.
class EInOutError : public Exception {
 public:
  CLASS_INFO(EInOutError, Exception)
  EInOutError(std::string message, int32_t errorCode = 0) : Exception(std::move(message)), ErrorCode(errorCode) {}
  int32_t ErrorCode;
};

// An operating-system call failed; ErrorCode is the system's error number.
class EOSError : public Exception {
 public:
  CLASS_INFO(EOSError, Exception)
  EOSError(std::string message, uint32_t errorCode = 0) : Exception(std::move(message)), ErrorCode(errorCode) {}
  uint32_t ErrorCode;
};

// Class library errors.
DECLARE_EXCEPTION(EStreamError, Exception)
DECLARE_EXCEPTION(EFileStreamError, EStreamError)
DECLARE_EXCEPTION(EFCreateError, EFileStreamError)
DECLARE_EXCEPTION(EFOpenError, EFileStreamError)
DECLARE_EXCEPTION(EFilerError, EStreamError)
DECLARE_EXCEPTION(EReadError, EFilerError)
DECLARE_EXCEPTION(EWriteError, EFilerError)
DECLARE_EXCEPTION(EClassNotFound, EFilerError)
DECLARE_EXCEPTION(EMethodNotFound, EFilerError)
DECLARE_EXCEPTION(EInvalidImage, EFilerError)
DECLARE_EXCEPTION(EResNotFound, Exception)
DECLARE_EXCEPTION(EListError, Exception)
DECLARE_EXCEPTION(EBitsError, Exception)
DECLARE_EXCEPTION(EStringListError, Exception)
DECLARE_EXCEPTION(EComponentError, Exception)
DECLARE_EXCEPTION(EParserError, Exception)
DECLARE_EXCEPTION(EOutOfResources, Exception)
DECLARE_EXCEPTION(EInvalidOperation, Exception)
DECLARE_EXCEPTION(EThread, Exception)

// The system's error text for an errno value, as shown after "Cannot open file".
std::string SysErrorMessage(int errorCode);
// Raises EOSError for the last failed call (errno), with the class library's wording.
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(int errorCode);
