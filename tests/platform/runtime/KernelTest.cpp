// The kernel's address list as the routing socket dumps it: which IPv4 addresses were leased
// (held for a limited time, as a DHCP client's are) and which are the interface's for good; and
// what it says of the process's threads and of the user's account.
#include <gtest/gtest.h>
#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/Kernel.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/Threads.h"

namespace {

// One attribute: its type and value, padded to 4 bytes as the kernel writes it.
struct TAttribute {
  uint16_t Type;
  std::vector<uint8_t> Value;
};

std::vector<uint8_t> Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return {a, b, c, d}; }
std::vector<uint8_t> Word(uint32_t value) {
  std::vector<uint8_t> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}
// Preferred and valid lifetime in seconds, then two time stamps.
std::vector<uint8_t> Lifetimes(uint32_t preferred, uint32_t valid) {
  std::vector<uint8_t> bytes(16);
  std::memcpy(bytes.data(), &preferred, 4);
  std::memcpy(bytes.data() + 4, &valid, 4);
  return bytes;
}

void Put(std::vector<uint8_t>& out, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
  out.resize((out.size() + 3) & ~size_t(3));
}

// One message of the dump: a 16-byte header, the 8-byte address message, then the attributes.
std::vector<uint8_t> Message(uint16_t type, uint8_t family, uint8_t flags, uint32_t index,
                             const std::vector<TAttribute>& attributes) {
  std::vector<uint8_t> body;
  ifaddrmsg message{};
  message.ifa_family = family;
  message.ifa_prefixlen = 24;
  message.ifa_flags = flags;
  message.ifa_index = index;
  Put(body, &message, sizeof message);
  for (const TAttribute& a : attributes) {
    rtattr attribute{static_cast<unsigned short>(sizeof(rtattr) + a.Value.size()), a.Type};
    Put(body, &attribute, sizeof attribute);
    Put(body, a.Value.data(), a.Value.size());
  }
  nlmsghdr header{};
  header.nlmsg_len = static_cast<uint32_t>(sizeof header + body.size());
  header.nlmsg_type = type;
  header.nlmsg_flags = NLM_F_MULTI;
  std::vector<uint8_t> out;
  Put(out, &header, sizeof header);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& messages) {
  std::vector<uint8_t> all;
  for (const auto& m : messages) all.insert(all.end(), m.begin(), m.end());
  return all;
}

TEST(AddressDump, AnAddressWithoutThePermanentMarkOrWithALifetimeWasLeased) {
  const uint32_t forever = 0xFFFFFFFF;  // the kernel's valid lifetime of a permanent address
  // Interface 2 holds a fixed address and a leased one (an hour of lifetime left); interface 3
  // is a point-to-point link whose own address is the local one; interface 4's byte of flags
  // says "leased" but the full flags word, which wins, says permanent.
  const std::vector<uint8_t> dump = Joined({
      Message(RTM_NEWADDR, AF_INET, IFA_F_PERMANENT, 2,
              {{IFA_ADDRESS, Address(192, 168, 1, 10)},
               {IFA_LOCAL, Address(192, 168, 1, 10)},
               {IFA_CACHEINFO, Lifetimes(forever, forever)}}),
      Message(RTM_NEWADDR, AF_INET, 0, 2,
              {{IFA_ADDRESS, Address(10, 0, 0, 7)},
               {IFA_LOCAL, Address(10, 0, 0, 7)},
               {IFA_CACHEINFO, Lifetimes(3600, 3600)}}),
      Message(RTM_NEWADDR, AF_INET, 0, 3, {{IFA_ADDRESS, Address(10, 9, 9, 1)}, {IFA_LOCAL, Address(10, 9, 9, 2)}}),
      Message(RTM_NEWADDR, AF_INET, 0, 4,
              {{IFA_LOCAL, Address(172, 16, 0, 1)}, {IFA_FLAGS, Word(IFA_F_PERMANENT | IFA_F_NOPREFIXROUTE)}}),
      // Not IPv4 addresses: passed over.
      Message(RTM_NEWADDR, AF_INET6, 0, 2, {{IFA_ADDRESS, std::vector<uint8_t>(16, 0xFE)}}),
      Message(RTM_NEWLINK, AF_INET, 0, 2, {{IFA_LOCAL, Address(1, 2, 3, 4)}}),
      Message(NLMSG_DONE, 0, 0, 0, {}),
  });
  const std::vector<TIPv4AddressLease> leases = ParseIPv4AddressDump(dump.data(), dump.size());
  ASSERT_EQ(leases.size(), 4u);
  const struct {
    uint32_t Index;
    const char* Address;
    bool Leased;
  } expected[] = {{2, "192.168.1.10", false}, {2, "10.0.0.7", true}, {3, "10.9.9.2", true}, {4, "172.16.0.1", false}};
  for (size_t i = 0; i < leases.size(); ++i) {
    EXPECT_EQ(leases[i].InterfaceIndex, expected[i].Index) << i;
    EXPECT_EQ(leases[i].Address, expected[i].Address) << i;
    EXPECT_EQ(leases[i].Leased, expected[i].Leased) << i;
  }
}

TEST(AddressDump, DamagedMessagesEndTheDumpWithoutAReadOutsideIt) {
  const std::vector<uint8_t> whole = Message(RTM_NEWADDR, AF_INET, 0, 5, {{IFA_LOCAL, Address(10, 1, 1, 1)}});
  ASSERT_EQ(ParseIPv4AddressDump(whole.data(), whole.size()).size(), 1u);
  // Cut anywhere inside, the message is not read; the parser sees only the bytes it is given.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
    EXPECT_TRUE(ParseIPv4AddressDump(part.data(), part.size()).empty()) << cut;
  }
  // A header that claims more than its message holds, or less than itself.
  for (uint32_t length : {0u, 4u, 4096u}) {
    std::vector<uint8_t> bad = whole;
    std::memcpy(bad.data(), &length, 4);
    EXPECT_TRUE(ParseIPv4AddressDump(bad.data(), bad.size()).empty()) << length;
  }
  // An attribute longer than its message is not read; the address then is not known.
  std::vector<uint8_t> longAttribute = whole;
  const uint16_t tooLong = 200;
  std::memcpy(longAttribute.data() + sizeof(nlmsghdr) + sizeof(ifaddrmsg), &tooLong, 2);
  EXPECT_TRUE(ParseIPv4AddressDump(longAttribute.data(), longAttribute.size()).empty());
}

// The kernel's word on a thread of this process: the calling thread runs, the task of a joined
// thread is gone, and a main thread that ended while another still runs is left as an ended task
// until the process ends (tried in a child process, whose main thread ends first).
TEST(ThreadTaskState, TellsRunningEndedAndMissingThreads) {
  EXPECT_EQ(GetThreadTaskState(GetCurrentThreadId()), TThreadTaskState::Running);
  uint32_t joined = 0;
  std::thread([&joined] { joined = GetCurrentThreadId(); }).join();
  EXPECT_EQ(GetThreadTaskState(joined), TThreadTaskState::Missing);
  EXPECT_EQ(GetThreadTaskState(0), TThreadTaskState::Missing);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const uint32_t main = static_cast<uint32_t>(gettid());
    std::thread([main] {
      const uint32_t deadline = GetTickCount() + 10000;
      while (GetTickCount() < deadline) {
        if (GetThreadTaskState(main) == TThreadTaskState::Ended) _exit(0);
        Sleep(5);
      }
      _exit(1);
    }).detach();
    // The thread alone ends, at once, without unwinding through the test framework.
    syscall(SYS_exit, 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the ended main thread was not seen as ended";
}

// Another account's entry, as a caller of the shared account lookup holds it, stays as it was
// while the user's names are read: they are read into buffers of their own.
TEST(UserAccount, ReadingTheUsersNamesLeavesAnotherCallersAccountEntryAlone) {
  const uid_t self = geteuid();
  const passwd* other = nullptr;
  for (uid_t uid = 0; uid < 100 && !other; ++uid)
    if (uid != self) other = getpwuid(uid);
  if (!other) GTEST_SKIP() << "no other account to hold";
  const std::string name = other->pw_name, comment = other->pw_gecos ? other->pw_gecos : "";
  const struct {
    const char* What;
    std::string (*Read)();
  } readers[] = {{"login name", GetUserLoginName}, {"full name", GetUserFullName}, {"home folder", GetUserHomeFolder}};
  for (const auto& reader : readers) {
    reader.Read();
    EXPECT_EQ(other->pw_name, name) << reader.What;
    EXPECT_EQ(other->pw_gecos ? other->pw_gecos : "", comment) << reader.What;
  }
  // The user's own name and home folder, as the account database gives them.
  const passwd* own = getpwuid(self);
  const std::string login = own->pw_name, home = own->pw_dir;
  EXPECT_EQ(GetUserLoginName(), login);
  EXPECT_EQ(GetUserHomeFolder(), home);
}

}  // namespace
