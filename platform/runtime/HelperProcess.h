// A helper process of the program's own: the program's file started once more with arguments of
// the caller's choice and joined to this process by two pipes, for work this process cannot do
// itself (a window while its main thread is stopped). The helper reads what this process sends
// on descriptor 3 and writes its answers to descriptor 4; no other descriptor of this process
// reaches it, and neither end reaches any program that either side starts later. Messages are
// whole: a kind, a length and that many bytes. The helper sees the end of its input as soon as
// this process has ended, however it ended, so a helper never outlives its program unawares.
//
// Sending never raises SIGPIPE: a helper that has gone makes Send return false.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class THelperRead { Message, TimedOut, Closed };

// One side's two pipe ends.
class THelperChannel {
 public:
  THelperChannel() = default;
  THelperChannel(int input, int output) : FInput(input), FOutput(output) {}
  ~THelperChannel();
  THelperChannel(THelperChannel&& other) noexcept;
  THelperChannel& operator=(THelperChannel&& other) noexcept;
  THelperChannel(const THelperChannel&) = delete;
  THelperChannel& operator=(const THelperChannel&) = delete;

  bool Valid() const { return FInput >= 0 && FOutput >= 0; }
  // The whole message or nothing; false when the other side has gone.
  bool Send(uint32_t kind, const std::string& data);
  // Waits up to timeoutMs (0xFFFFFFFF: without limit) for the next message. Closed: the other
  // side has gone (or sent a message too large or cut short).
  THelperRead Receive(uint32_t& kind, std::string& data, uint32_t timeoutMs);
  void Close();

  // The largest message either side accepts.
  static constexpr uint32_t kMaxMessageBytes = 64u << 20;

 private:
  int FInput = -1, FOutput = -1;
};

// In the helper: its channel to the program that started it; not Valid in any other process.
// The descriptors are taken over (closed to the programs the helper starts).
THelperChannel HelperChannelOfThisProcess();

// In the program: one helper.
class THelperProcess {
 public:
  THelperProcess() = default;
  // Closes the channel (the helper sees its input end) and collects the helper if it has ended.
  ~THelperProcess();
  THelperProcess(const THelperProcess&) = delete;
  THelperProcess& operator=(const THelperProcess&) = delete;

  // Starts this program's own file with the arguments (the first is the name it is given);
  // false, with nothing started, when it cannot be run.
  bool Start(const std::vector<std::string>& arguments);
  // True until the helper has ended; an ended helper is collected.
  bool Running();
  uint32_t ProcessId() const { return FProcessId; }
  THelperChannel& Channel() { return FChannel; }

 private:
  THelperChannel FChannel;
  uint32_t FProcessId = 0;
  bool FEnded = false;
};
