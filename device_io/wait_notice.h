// What a program says when a device keeps it waiting: a printer that has
// taken no byte for kStallMilliseconds, or a command that has not ended
// by then. There is no time limit on such a wait (a printer busy with a
// long job rightly stops reading for minutes), but it is never a silent
// one.
#ifndef DEVICE_IO_WAIT_NOTICE_H_
#define DEVICE_IO_WAIT_NOTICE_H_

#include <string_view>

namespace device_io {

inline constexpr int kStallMilliseconds = 2000;

// A kind added here takes its row, in this order, in wait_notice.cc.
enum class WaitKind {
  kData,        // "waiting for the printer to take the data"
  kCommandEnd,  // "waiting for the command to end"
  kAnswer,      // "waiting for the printer to answer": a connection
};

// The words a wait of kind is said with, "waiting for the printer to take
// the data"; safe in a signal handler.
std::string_view WaitText(WaitKind kind);

// Until a program says where notices go, none is given.
// "PROGRAM: NAME: BINDING: waiting for ..." on the standard error, each
// kind of wait once in a run: a program without a screen.
void SayWaitsOnStandardError(std::string_view program);
// bytes on fd at every wait, answer_bytes at every wait for a connection:
// a program whose screen shows it. At most 256 bytes of each are kept.
void SayWaitsOnScreen(int fd, std::string_view bytes,
                      std::string_view answer_bytes);
// "STATE: +offline-report" and "INFO: NAME: BINDING: waiting for ..." on
// the standard error, as a print server's backends report a printer that
// does not answer: a backend. Said again for a later wait once the print
// server has been told that the last one is over.
void SayWaitsToPrintServer();

// The wait said last is over: the print server is told, "STATE:
// -offline-report", when it was told of the wait; true then. The other
// forms need nothing: a line stays true of its wait, and a screen's
// notice is replaced by what is shown next.
bool SayWaitOver();

// One wait that may last, on the device named name and bound to binding
// (empty for a file named as it is). Both are seen in place.
class WaitNotice {
 public:
  WaitNotice(std::string_view name, std::string_view binding, WaitKind kind)
      : name_(name), binding_(binding), kind_(kind) {}

  // Whether there is anything to say at all.
  bool wanted() const;
  // Says it now: poll told that the wait has lasted.
  void Say() const;
  // Around a blocking call whose stall poll cannot see (the parallel port
  // driver says writable at all times; so do regular files on hard
  // mounts): a one-shot timer whose signal says it after
  // kStallMilliseconds. The signal restarts the call it interrupts.
  void Arm() const;
  void Disarm() const;

 private:
  std::string_view name_;
  std::string_view binding_;
  WaitKind kind_;
};

// The real-time signal the notices' timer raises; no program may take it
// for one of its own. Its handler, which says the armed notice, is
// installed as the program's plan says (signals.h: notice_timer); without
// it a blocking call is waited for without a notice.
int WaitNoticeSignal();
void OnNoticeTimer(int signal_number);

}  // namespace device_io

#endif  // DEVICE_IO_WAIT_NOTICE_H_
