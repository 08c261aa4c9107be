// The check for states that cannot happen. Code that meets one (a handler that consumed
// nothing, an index past its list) reports it with file and line instead of silently
// returning, and then still takes its safe way out:
//
//   if (!TV_INVARIANT(index < count)) return;
//
// The macro is an expression that is true when the condition holds. A failure goes to the
// installed handler; the default one writes "file:line: invariant failed: condition" to
// standard error, and in the sanitizer and fuzzing builds then aborts, so that tests and
// fuzzers stop at the first broken state. Release builds report and go on.
#pragma once

// Called with the place and the text of the condition that failed.
using TInvariantHandler = void (*)(const char* file, int line, const char* condition);

// Installs a handler (null restores the default) and returns the one before, so tests can
// observe failures and put the previous handler back.
TInvariantHandler SetInvariantHandler(TInvariantHandler handler);

// Reports a failed condition to the handler.
void InvariantFailed(const char* file, int line, const char* condition);

#define TV_INVARIANT(condition) \
  (static_cast<bool>(condition) ? true : (::InvariantFailed(__FILE__, __LINE__, #condition), false))
