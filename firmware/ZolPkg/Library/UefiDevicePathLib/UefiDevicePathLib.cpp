// Device paths: node access, validation and the builders.
#include <Library/DebugLib.h>
#include <Library/DevicePathLib.h>
#include <Library/ProtocolLib.h>

namespace {

constexpr UINTN HEADER_SIZE = sizeof(EFI_DEVICE_PATH_PROTOCOL);

// A new path of these runs of nodes and an end node.
DevicePathPtr Join(std::initializer_list<Bytes> Runs) {
  UINTN Size = HEADER_SIZE;
  for (const Bytes Run : Runs) {
    Size += Run.size();
  }
  auto* Next = static_cast<UINT8*>(PoolAllocate(Size));
  DevicePathPtr Path{reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(Next)};
  if (Path) {
    for (const Bytes Run : Runs) {
      CopyMem(Next, Run.data(), Run.size());
      Next += Run.size();
    }
    DevicePathSetEndNode(reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(Next));
  }
  return Path;
}

// A path without its end node. The path is valid or null.
Bytes NodeRun(const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  return DevicePath != nullptr ? BytesAt(DevicePath, DevicePathSize(DevicePath) - HEADER_SIZE) : Bytes{};
}

bool IsNullOrValid(const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  return DevicePath == nullptr || DevicePathIsValid(DevicePath);
}

}  // namespace

UINT8 DevicePathNodeType(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  ASSERT(Node != nullptr);
  return Node->Type;
}

UINT8 DevicePathNodeSubType(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  ASSERT(Node != nullptr);
  return Node->SubType;
}

UINTN DevicePathNodeSize(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  ASSERT(Node != nullptr);
  ASSERT(Node->Length >= HEADER_SIZE, "Length >= sizeof (EFI_DEVICE_PATH_PROTOCOL)");
  return Node->Length;
}

const EFI_DEVICE_PATH_PROTOCOL* DevicePathNextNode(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  ASSERT(Node != nullptr);
  return PointerTo<EFI_DEVICE_PATH_PROTOCOL>(AddressOf(Node) + Node->Length);
}

EFI_DEVICE_PATH_PROTOCOL* DevicePathNextNode(EFI_DEVICE_PATH_PROTOCOL* Node) {
  return const_cast<EFI_DEVICE_PATH_PROTOCOL*>(DevicePathNextNode(static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Node)));
}

bool DevicePathIsEndType(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  return DevicePathNodeType(Node) == END_DEVICE_PATH_TYPE;
}

bool DevicePathIsEnd(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  return DevicePathIsEndType(Node) && Node->SubType == END_ENTIRE_DEVICE_PATH_SUBTYPE;
}

UINT16 DevicePathSetNodeSize(EFI_DEVICE_PATH_PROTOCOL* Node, UINTN Length) {
  ASSERT(Length >= HEADER_SIZE && Length <= MAX_UINT16,
         "(Length >= sizeof (EFI_DEVICE_PATH_PROTOCOL)) && (Length < 0x00010000)");
  Node->Length = static_cast<UINT16>(Length);
  return Node->Length;
}

EFI_DEVICE_PATH_PROTOCOL* DevicePathSetEndNode(EFI_DEVICE_PATH_PROTOCOL* Node) {
  *Node = DEVICE_PATH_END_NODE;
  return Node;
}

const EFI_DEVICE_PATH_PROTOCOL* DevicePathLastNode(const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  const EFI_DEVICE_PATH_PROTOCOL* Last = nullptr;
  for (const auto* Node : NodesOf(DevicePath)) {
    Last = Node;
  }
  return Last;
}

bool DevicePathIsValid(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, UINTN MaxSize) {
  ASSERT(DevicePath != nullptr);
  const UINTN Bound = MaxSize != 0 ? MaxSize : MAX_UINTN;

  UINTN Offset = 0;
  for (UINTN Count = 1; RangeFits(Offset, HEADER_SIZE, Bound); ++Count) {
    const auto* Node = PointerTo<const EFI_DEVICE_PATH_PROTOCOL>(AddressOf(DevicePath) + Offset);
    if (DevicePathIsEnd(Node)) {
      return Node->Length == HEADER_SIZE;
    }
    if (Node->Length < HEADER_SIZE || Count == PcdDevicePathNodeLimit) {
      return false;
    }
    Offset += Node->Length;
  }
  return false;
}

const EFI_DEVICE_PATH_PROTOCOL* DevicePathFromBytes(Bytes Data) {
  const auto* Path = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Data.data());
  return !Data.empty() && DevicePathIsValid(Path, Data.size()) ? Path : nullptr;
}

UINTN DevicePathSize(const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  if (DevicePath == nullptr || !DevicePathIsValid(DevicePath)) {
    return 0;
  }
  UINTN Size = HEADER_SIZE;
  for (const auto* Node : NodesOf(DevicePath)) {
    Size += Node->Length;
  }
  return Size;
}

Bytes DevicePathBytes(const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  return BytesAt(DevicePath, DevicePathSize(DevicePath));
}

bool DevicePathEqual(const EFI_DEVICE_PATH_PROTOCOL* First, const EFI_DEVICE_PATH_PROTOCOL* Second) {
  const Bytes FirstBytes = DevicePathBytes(First);
  return !FirstBytes.empty() && BytesEqual(FirstBytes, DevicePathBytes(Second));
}

bool DevicePathStartsWith(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const EFI_DEVICE_PATH_PROTOCOL* Prefix) {
  const UINTN PrefixSize = DevicePathSize(Prefix);
  return PrefixSize != 0 && PrefixSize <= DevicePathSize(DevicePath) &&
         DiffMem(DevicePath, Prefix, PrefixSize - sizeof(DEVICE_PATH_END_NODE)) == 0;
}

DevicePathPtr DevicePathDuplicate(const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  return DevicePath != nullptr ? DevicePathAppend(DevicePath, nullptr) : nullptr;
}

DevicePathPtr DevicePathCopyUpTo(const EFI_DEVICE_PATH_PROTOCOL* First, const EFI_DEVICE_PATH_PROTOCOL* Stop) {
  return Join({BytesAt(First, AddressOf(Stop) - AddressOf(First))});
}

DevicePathPtr DevicePathAppend(const EFI_DEVICE_PATH_PROTOCOL* First, const EFI_DEVICE_PATH_PROTOCOL* Second) {
  return IsNullOrValid(First) && IsNullOrValid(Second) ? Join({NodeRun(First), NodeRun(Second)}) : nullptr;
}

DevicePathPtr DevicePathAppendNode(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (Node == nullptr) {
    return DevicePathAppend(DevicePath, nullptr);
  }
  const DevicePathPtr Terminated = Join({BytesAt(Node, DevicePathNodeSize(Node))});
  return Terminated ? DevicePathAppend(DevicePath, Terminated.get()) : nullptr;
}

const EFI_DEVICE_PATH_PROTOCOL* DevicePathOfHandle(EFI_HANDLE Handle) {
  return ProtocolOn<EFI_DEVICE_PATH_PROTOCOL>(Handle);
}

DevicePathPtr DevicePathForFile(EFI_HANDLE Device, const CHAR16* FileName) {
  const Bytes Name = BytesAt(FileName, StrSize(FileName));
  FILEPATH_DEVICE_PATH Node;
  DevicePathSetNodeSize(&Node.Header, sizeof(Node) + Name.size());

  const DevicePathPtr File = Join({BytesOf(Node), Name});
  return File ? DevicePathAppend(Device != nullptr ? DevicePathOfHandle(Device) : nullptr, File.get()) : nullptr;
}

PoolString FilePathNodeName(const FILEPATH_DEVICE_PATH& Node) {
  const UINTN Length = NodeTail(Node).size() / sizeof(CHAR16);
  PoolString Name = PoolNewArray<CHAR16>(Length + 1);
  if (Name) {
    CopyMem(Name.get(), NodeTail(Node).data(), Length * sizeof(CHAR16));
  }
  return Name;
}

DevicePathPtr DevicePathAppendInstance(const EFI_DEVICE_PATH_PROTOCOL* DevicePath,
                                       const EFI_DEVICE_PATH_PROTOCOL* Instance) {
  if (DevicePath == nullptr) {
    return DevicePathDuplicate(Instance);
  }
  if (Instance == nullptr || !DevicePathIsValid(DevicePath) || !DevicePathIsValid(Instance)) {
    return nullptr;
  }
  return Join({NodeRun(DevicePath), BytesOf(DEVICE_PATH_END_INSTANCE_NODE), NodeRun(Instance)});
}

DevicePathPtr DevicePathNextInstance(const EFI_DEVICE_PATH_PROTOCOL** Cursor, UINTN* Size) {
  ASSERT(Size != nullptr);
  if (Cursor == nullptr || *Cursor == nullptr) {
    *Size = 0;
    return nullptr;
  }
  const EFI_DEVICE_PATH_PROTOCOL* First = *Cursor;
  if (!DevicePathIsValid(First)) {
    return nullptr;
  }

  const EFI_DEVICE_PATH_PROTOCOL* End = First;
  while (!DevicePathIsEndType(End)) {
    End = DevicePathNextNode(End);
  }
  *Size = AddressOf(End) - AddressOf(First) + HEADER_SIZE;
  *Cursor = DevicePathIsEnd(End) ? nullptr : DevicePathNextNode(End);
  return DevicePathCopyUpTo(First, End);
}
