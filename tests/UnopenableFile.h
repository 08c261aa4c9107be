// A directory entry that exists but that no one can open as a file, not even the superuser: a
// local socket bound at the name. It goes when the object does.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

class TUnopenableFile {
 public:
  explicit TUnopenableFile(std::string name) : FName(std::move(name)), FSocket(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    FName.copy(address.sun_path, sizeof address.sun_path - 1);
    bind(FSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  ~TUnopenableFile() {
    close(FSocket);
    std::remove(FName.c_str());
  }
  TUnopenableFile(const TUnopenableFile&) = delete;
  TUnopenableFile& operator=(const TUnopenableFile&) = delete;

 private:
  std::string FName;
  int FSocket;
};
