#include "platform/runtime/Mailslots.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Pipes.h"

namespace {

constexpr const char* kPrefix = "\\\\.\\mailslot\\";
constexpr size_t kLargestMessage = 65536;

// The socket's path of a slot name; empty when the name cannot be one (no name, a path, or too
// long for a socket address).
std::string SlotPath(const std::string& name) {
  std::string bare = name.starts_with(kPrefix) ? name.substr(std::strlen(kPrefix)) : name;
  if (bare.empty() || bare.find_first_of("/\\") != std::string::npos || bare == "." || bare == "..") return "";
  const std::string folder = PrivateTempDir("tarvolin-mailslots");
  if (folder.empty()) return "";
  const std::string path = folder + bare;
  return path.size() < sizeof(sockaddr_un{}.sun_path) ? path : "";
}

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

}  // namespace

TMailslot::TMailslot(const std::string& name) : FPath(SlotPath(name)) {
  if (FPath.empty()) return;
  FSocket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (FSocket < 0) return;
  const sockaddr_un address = AddressOf(FPath);
  // A name left behind by a receiver that ended without closing is free again; one that a
  // receiver holds open is taken.
  if (WriteMailslot(name, "", 0) || (unlink(FPath.c_str()) != 0 && errno != ENOENT) ||
      bind(FSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(FSocket);
    FSocket = -1;
    FPath.clear();
  }
}

TMailslot::~TMailslot() {
  if (FSocket < 0) return;
  close(FSocket);
  unlink(FPath.c_str());
}

bool TMailslot::Read(std::string& message, uint32_t timeoutMs) {
  message.clear();
  if (FSocket < 0) return false;
  for (;;) {
    if (WaitDescriptorReadable(FSocket, timeoutMs) != 1) return false;
    message.resize(kLargestMessage);
    const ssize_t got = recv(FSocket, message.data(), message.size(), MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) return false;
    message.resize(static_cast<size_t>(got));
    // The empty message only asks whether the slot is open.
    if (got > 0) return true;
  }
}

bool WriteMailslot(const std::string& name, const void* data, size_t size) {
  const std::string path = SlotPath(name);
  if (path.empty() || size > kLargestMessage) return false;
  const int sender = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (sender < 0) return false;
  const sockaddr_un address = AddressOf(path);
  ssize_t sent;
  do
    sent = sendto(sender, data, size, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&address),
                  sizeof address);
  while (sent < 0 && errno == EINTR);
  close(sender);
  return sent == static_cast<ssize_t>(size);
}
