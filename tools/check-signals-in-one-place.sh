#!/usr/bin/env bash
# check-signals-in-one-place.sh ROOT
# Every signal disposition and every change of the signal mask of the
# programs, the backends and what they start is made by the device
# library's signals unit (device_io/signals.cc), as each executable's plan
# says: no other production file calls a function that sets one. The
# tests' own code (testing/ folders, *_test.cc, fuzz/) is left out.
set -euo pipefail
root=$1
calls='(^|[^_[:alnum:]])(signal|bsd_signal|sysv_signal|sigaction|sigset|sighold|sigrelse|sigignore|siginterrupt|sigprocmask|pthread_sigmask|sigsuspend|signalfd|ppoll|pselect|epoll_pwait)[[:space:]]*[(]|SYS_rt_sig(action|procmask|suspend)|SYS_signalfd'
found=$(find "$root" -type d \( -name .git -o -name 'build*' -o -name testing \
  -o -name fuzz \) -prune -o -type f \( -name '*.cc' -o -name '*.h' \
  -o -name '*.c' \) ! -name '*_test.cc' ! -path "$root/device_io/signals.cc" \
  -print0 | xargs -0 awk -v calls="$calls" '
    { code = $0; sub(/\/\/.*/, "", code) }  # comments aside
    code ~ calls { print FILENAME ":" FNR ": " $0 }')
if [ -n "$found" ]; then
  echo "signals set outside device_io/signals.cc:"
  echo "$found"
  exit 1
fi
echo "every disposition and mask is set by device_io/signals.cc"
