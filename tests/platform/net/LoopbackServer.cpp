/*
 * Runs a Python test server as a child process, and supplies temporary folders, a refusing port
 * and test bytes. The constructor spawns the script with pipes on its standard input and output,
 * then reads the port it prints. The input pipe stays open until Stop closes it, signals the child
 * and reaps it.
 */
#include "tests/platform/net/LoopbackServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace {

// Reads the port line, waiting at most ten seconds for the server to come up.
int ReadPort(int fd) {
  std::string line;
  char c;
  while (line.find('\n') == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    // End of file, an error or a silent wait of ten seconds gives 0, which the constructor treats
    // as a failed start.
    if (poll(&p, 1, 10000) <= 0 || read(fd, &c, 1) != 1) return 0;
    line += c;
  }
  return std::atoi(line.c_str());
}

}  // namespace

TLoopbackServer::TLoopbackServer(const std::string& kind, const std::string& root) : FKind(kind) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // Were the child to keep this write end, the parent's closing it would never show as end of
  // input.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string python = "/usr/bin/python3", script = TARVOLIN_TEST_SERVER_SCRIPT;
  char* argv[] = {python.data(), script.data(), FKind.data(), const_cast<char*>(root.c_str()), nullptr};
  int rc = posix_spawn(&FPid, python.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // With the parent's copy closed, a child that exits early ends the read in ReadPort at once.
  close(out[1]);
  FStdin = in[1];
  if (rc == 0) FPort = ReadPort(out[0]);
  close(out[0]);
  if (rc != 0 || FPort <= 0) {
    // After a failed spawn FPid is unspecified, so it is reset before Stop can signal it.
    if (rc != 0) FPid = -1;
    // The destructor does not run when the constructor throws.
    Stop();
    throw std::runtime_error("the " + kind + " test server did not start");
  }
}

TLoopbackServer::~TLoopbackServer() { Stop(); }

void TLoopbackServer::Stop() {
  if (FStdin >= 0) close(FStdin);
  FStdin = -1;
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
  FPid = -1;
}

std::string TLoopbackServer::Base() const { return FKind + "://127.0.0.1:" + std::to_string(FPort); }

TTempFolder::TTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tvtestXXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  FPath = pattern;
}

TTempFolder::~TTempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

int ClosedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), len);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

std::string Pattern(size_t size) {
  std::string s(size, '\0');
  // The i / 251 term shifts each cycle: s[0] is 0, but s[256] is (1792 + 1) & 0xFF = 1.
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}
