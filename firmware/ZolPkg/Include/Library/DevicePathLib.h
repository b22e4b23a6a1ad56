// Reading, measuring, validating and building device paths.
//
// Only DevicePathIsValid takes a bound. A path from outside, such as a variable's value, must pass it first.
#pragma once

#include <Library/MemoryAllocationLib.h>
#include <Protocol/DevicePath.h>
#include <Uefi/Types.h>

#include <iterator>

// A path with this many nodes before its end is invalid. Zero sets no limit.
inline FIXED UINT32 PcdDevicePathNodeLimit = 0;

// What every builder returns: null when the pool ran out or an input was invalid. Inputs are never kept or freed.
using DevicePathPtr = PoolPtr<EFI_DEVICE_PATH_PROTOCOL>;

// Nodes

UINT8 DevicePathNodeType(const EFI_DEVICE_PATH_PROTOCOL* Node);
UINT8 DevicePathNodeSubType(const EFI_DEVICE_PATH_PROTOCOL* Node);
UINTN DevicePathNodeSize(const EFI_DEVICE_PATH_PROTOCOL* Node);
const EFI_DEVICE_PATH_PROTOCOL* DevicePathNextNode(const EFI_DEVICE_PATH_PROTOCOL* Node);
EFI_DEVICE_PATH_PROTOCOL* DevicePathNextNode(EFI_DEVICE_PATH_PROTOCOL* Node);

// The end of an instance or of the whole path.
bool DevicePathIsEndType(const EFI_DEVICE_PATH_PROTOCOL* Node);
// The end of the whole path only.
bool DevicePathIsEnd(const EFI_DEVICE_PATH_PROTOCOL* Node);

UINT16 DevicePathSetNodeSize(EFI_DEVICE_PATH_PROTOCOL* Node, UINTN Length);
EFI_DEVICE_PATH_PROTOCOL* DevicePathSetEndNode(EFI_DEVICE_PATH_PROTOCOL* Node);

// The nodes of a path before its end node, as pointers; an end of instance is one of them. A null path has none.
template <typename Header>
class NodesOf {
 public:
  explicit NodesOf(Header* Path) : Node{Path} {}

  [[nodiscard]] NodesOf begin() const { return *this; }
  [[nodiscard]] static std::default_sentinel_t end() { return {}; }
  bool operator==(std::default_sentinel_t) const { return Node == nullptr || DevicePathIsEnd(Node); }
  Header* operator*() const { return Node; }
  void operator++() { Node = DevicePathNextNode(Node); }

 private:
  Header* Node;
};

// The first node that has the layout, or null.
template <typename Layout, typename Header>
auto* FindNode(Header* Path) {
  for (Header* Node : NodesOf(Path)) {
    if (auto* Found = NodeAs<Layout>(Node)) {
      return Found;
    }
  }
  return NodeAs<Layout>(static_cast<Header*>(nullptr));
}

// The node before the end node; null for a null or empty path.
const EFI_DEVICE_PATH_PROTOCOL* DevicePathLastNode(const EFI_DEVICE_PATH_PROTOCOL* DevicePath);

// Whole paths

// Checks the lengths and the end node, not the nodes' contents. A MaxSize of zero sets no bound.
bool DevicePathIsValid(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, UINTN MaxSize = 0);

// The path that the bytes begin with, or null when no valid one ends within them.
const EFI_DEVICE_PATH_PROTOCOL* DevicePathFromBytes(Bytes Data);

// With the end node; zero for a null or invalid path.
UINTN DevicePathSize(const EFI_DEVICE_PATH_PROTOCOL* DevicePath);
Bytes DevicePathBytes(const EFI_DEVICE_PATH_PROTOCOL* DevicePath);

// Whether both are valid and hold the same bytes.
bool DevicePathEqual(const EFI_DEVICE_PATH_PROTOCOL* First, const EFI_DEVICE_PATH_PROTOCOL* Second);

// Whether both are valid, and the path begins with all that Prefix holds before its end node.
bool DevicePathStartsWith(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const EFI_DEVICE_PATH_PROTOCOL* Prefix);

DevicePathPtr DevicePathDuplicate(const EFI_DEVICE_PATH_PROTOCOL* DevicePath);

// A new path of the nodes from First up to, but not including, Stop.
DevicePathPtr DevicePathCopyUpTo(const EFI_DEVICE_PATH_PROTOCOL* First, const EFI_DEVICE_PATH_PROTOCOL* Stop);

// Both take a null argument for an empty path, and extend the last instance.
DevicePathPtr DevicePathAppend(const EFI_DEVICE_PATH_PROTOCOL* First, const EFI_DEVICE_PATH_PROTOCOL* Second);
DevicePathPtr DevicePathAppendNode(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const EFI_DEVICE_PATH_PROTOCOL* Node);

// `DevicePathAppendNodes(Parent, AcpiNode(PNP_SERIAL_PORT), Uart)`
template <typename... Layouts>
DevicePathPtr DevicePathAppendNodes(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const Layouts&... Nodes) {
  return DevicePathAppend(DevicePath, FixedDevicePath{Nodes...}.Get());
}

// The instance installed on the handle, not a copy; null when it has none.
const EFI_DEVICE_PATH_PROTOCOL* DevicePathOfHandle(EFI_HANDLE Handle);

// The device's path, when there is one, followed by a file-path node.
DevicePathPtr DevicePathForFile(EFI_HANDLE Device, const CHAR16* FileName);

// The name in a file-path node as an aligned string, terminated even when the node's is not.
PoolString FilePathNodeName(const FILEPATH_DEVICE_PATH& Node);

// Instances

// A null path gives a copy of the instance, but a null instance gives null.
DevicePathPtr DevicePathAppendInstance(const EFI_DEVICE_PATH_PROTOCOL* DevicePath,
                                       const EFI_DEVICE_PATH_PROTOCOL* Instance);

// Copies the instance at the cursor as a path of its own and moves the cursor on; after the last one it is null.
DevicePathPtr DevicePathNextInstance(const EFI_DEVICE_PATH_PROTOCOL** Cursor, UINTN* Size);

// Each instance as a path of its own, which lives for one round of the loop. A null or invalid path has none.
class InstancesOf {
 public:
  class Iterator {
   public:
    explicit Iterator(const EFI_DEVICE_PATH_PROTOCOL* Path) : Rest{Path} { ++*this; }

    bool operator==(std::default_sentinel_t) const { return Instance == nullptr; }
    EFI_DEVICE_PATH_PROTOCOL* operator*() const { return Instance.get(); }
    void operator++() {
      UINTN Size = 0;
      Instance = DevicePathNextInstance(&Rest, &Size);
    }

   private:
    const EFI_DEVICE_PATH_PROTOCOL* Rest;
    DevicePathPtr Instance;
  };

  explicit InstancesOf(const EFI_DEVICE_PATH_PROTOCOL* Path) : Path{Path} {}

  [[nodiscard]] Iterator begin() const { return Iterator{Path}; }
  [[nodiscard]] static std::default_sentinel_t end() { return {}; }

 private:
  const EFI_DEVICE_PATH_PROTOCOL* Path;
};
