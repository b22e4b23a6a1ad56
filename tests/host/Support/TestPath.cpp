#include "Support/TestPath.h"

#include <Library/DevicePathLib.h>
#include <gtest/gtest.h>

TestPath TestPath::Of(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  const Bytes Whole = DevicePathBytes(Path);
  return Whole.empty() ? TestPath{} : TestPath{Whole.first(Whole.size() - END_SIZE)};
}

TestPath operator/(const TestPath& First, const TestPath& Second) {
  TestPath Joined = Second;
  Joined.Stored.insert(Joined.Stored.begin(), First.Stored.begin(), First.Stored.end() - TestPath::END_SIZE);
  // Without spare room behind the path, the sanitizer sees a read past its end.
  Joined.Stored.shrink_to_fit();
  return Joined;
}

void PrintTo(const TestPath& Path, std::ostream* Stream) {
  *Stream << testing::PrintToString(std::vector<int>(Path.Stored.begin(), Path.Stored.end()));
}

TestPath Instances(const std::vector<TestPath>& Each) {
  TestPath All = Each.front();
  for (const TestPath& Next : std::span{Each}.subspan(1)) {
    All = All / TestPath{BytesOf(DEVICE_PATH_END_INSTANCE_NODE)} / Next;
  }
  return All;
}

TestPath NodeOfBytes(ByteVector Node) {
  reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(Node.data())->Length = static_cast<UINT16>(Node.size());
  return TestPath{Node};
}
