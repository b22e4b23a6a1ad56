#include "Host/Machine.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace Host {
namespace {

constexpr std::size_t LOG_TAIL_SIZE = 1500;

std::jmp_buf* mStopPoint;

}  // namespace

Machine gMachine;

void Machine::AttachPorts(UINT16 First, UINTN Count, const PortReader& Read, const PortWriter& Write) {
  for (UINTN Index = 0; Index < Count; ++Index) {
    Ports[First + Index] = {Read, Write};
  }
}

bool RunUntilStop(const std::function<void()>& Code) {
  std::jmp_buf Here;
  const ScopeExit Leave{[Outer = std::exchange(mStopPoint, &Here)] { mStopPoint = Outer; }};
  if (setjmp(Here) != 0) {
    return true;
  }
  Code();
  return false;
}

void Stop() {
  if (mStopPoint == nullptr) {
    Die("the machine stopped outside RunUntilStop");
  }
  std::longjmp(*mStopPoint, 1);
}

void Die(const char* Reason) {
  PrintDebugLogTail();
  std::fprintf(stderr, "%s\n", Reason);
  std::abort();
}

void PrintDebugLogTail() {
  const std::string& Log = gMachine.DebugLog;
  if (!Log.empty()) {
    std::fprintf(stderr, "The debug log ends:\n%s\n", Log.c_str() + Log.size() - std::min(Log.size(), LOG_TAIL_SIZE));
  }
}

}  // namespace Host
