// Device paths as values, written the way they are read: `PciPath(1, 1) / ATAPI_DEVICE_PATH{} / FileNode(u"\\a.efi")`.
#pragma once

#include <Protocol/DevicePath.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "Support/ByteVector.h"

class TestPath {
 public:
  TestPath() : TestPath{Bytes{}} {}
  explicit TestPath(Bytes Nodes) : Stored(Nodes.size() + END_SIZE) {
    std::ranges::copy(BytesOf(DEVICE_PATH_END_NODE), std::ranges::copy(Nodes, Stored.begin()).out);
  }
  template <typename Layout>
  TestPath(const Layout& Node) requires requires {
    Node.Header.Length;
  } : TestPath{BytesOf(Node)} {
  }

  // A null path gives an empty one.
  static TestPath Of(const EFI_DEVICE_PATH_PROTOCOL* Path);

  operator const EFI_DEVICE_PATH_PROTOCOL*() const {
    return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Stored.data());
  }
  [[nodiscard]] const ByteVector& Value() const { return Stored; }

  friend bool operator==(const TestPath&, const TestPath&) = default;
  friend TestPath operator/(const TestPath& First, const TestPath& Second);
  friend void PrintTo(const TestPath& Path, std::ostream* Stream);

 private:
  static constexpr UINTN END_SIZE = sizeof(DEVICE_PATH_END_NODE);

  ByteVector Stored;
};

// One path with these instances.
TestPath Instances(const std::vector<TestPath>& Each);

// A node whose length is that of the bytes, whatever their header says.
TestPath NodeOfBytes(ByteVector Node);

template <typename Layout>
TestPath WithTail(const Layout& Node, Bytes Tail) {
  ByteVector Whole = ToVector(BytesOf(Node));
  Whole.insert(Whole.end(), Tail.begin(), Tail.end());
  return NodeOfBytes(Whole);
}

template <typename Layout>
TestPath CutShort(const Layout& Node, UINTN Length = sizeof(Layout) - 1) {
  return NodeOfBytes(ToVector(BytesOf(Node).first(Length)));
}

inline TestPath FileNode(const CHAR16* Name) {
  return WithTail(FILEPATH_DEVICE_PATH{}, TextBytes(Name));
}

// A function of the root bus.
inline TestPath PciPath(UINT8 Device, UINT8 Function = 0) {
  return TestPath{PCI_ROOT_NODE} / PciNode(Device, Function);
}
