#include "Host/Machine.h"

#include <sys/mman.h>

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

void MapMemory(UINT64 Start, UINT64 End) {
  if (std::exchange(gMachine.Memory[Start], End) == End) {
    return;
  }
  constexpr int FLAGS = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE;
  if (mmap(PointerTo(Start), End - Start, PROT_READ | PROT_WRITE | PROT_EXEC, FLAGS, -1, 0) != PointerTo(Start)) {
    Die("the guest's memory cannot be mapped at its addresses");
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
