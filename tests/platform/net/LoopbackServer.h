// Starts one of the loopback test servers (loopback_server.py) for the lifetime of the object.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/TestFiles.h"

class TLoopbackServer {
 public:
  // kind is "http" or "ftp"; root is the folder served. Throws when the server does not start.
  TLoopbackServer(const std::string& kind, const std::string& root);
  ~TLoopbackServer();
  TLoopbackServer(const TLoopbackServer&) = delete;
  TLoopbackServer& operator=(const TLoopbackServer&) = delete;

  int Port() const { return FPort; }
  // "http://127.0.0.1:PORT" or "ftp://127.0.0.1:PORT".
  std::string Base() const;

 private:
  void Stop();
  std::string FKind;
  pid_t FPid = -1;
  int FStdin = -1;
  int FPort = 0;
};

// A fresh empty folder under the system's temporary folder, removed with its contents.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::string& Path() const { return FPath; }
  // Path() + "/" + name.
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }

 private:
  std::string FPath;
};

// A port on 127.0.0.1 on which nothing listens (bound, then released).
int ClosedPort();
// size bytes of a fixed pattern that repeats only after a long stretch.
std::string Pattern(size_t size);
