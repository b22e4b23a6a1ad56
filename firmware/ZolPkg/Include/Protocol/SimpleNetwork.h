// The UEFI simple network protocol, as far as it tells whether a cable is plugged in.
#pragma once

#include <Base.h>

enum EFI_SIMPLE_NETWORK_STATE : UINT32 {
  EfiSimpleNetworkStopped,
  EfiSimpleNetworkStarted,
  EfiSimpleNetworkInitialized,
};

struct EFI_SIMPLE_NETWORK_MODE {
  using MAC_ADDRESS = UINT8[32];

  EFI_SIMPLE_NETWORK_STATE State;
  UINT32 HwAddressSize;
  UINT32 MediaHeaderSize;
  UINT32 MaxPacketSize;
  UINT32 NvRamSize;
  UINT32 NvRamAccessSize;
  UINT32 ReceiveFilterMask;
  UINT32 ReceiveFilterSetting;
  UINT32 MaxMCastFilterCount;
  UINT32 MCastFilterCount;
  MAC_ADDRESS MCastFilter[16];
  MAC_ADDRESS CurrentAddress;
  MAC_ADDRESS BroadcastAddress;
  MAC_ADDRESS PermanentAddress;
  UINT8 IfType;
  BOOLEAN MacAddressChangeable;
  BOOLEAN MultipleTxSupported;
  BOOLEAN MediaPresentSupported;
  BOOLEAN MediaPresent;
};
static_assert(offsetof(EFI_SIMPLE_NETWORK_MODE, MediaPresent) == 652);

// Members that the firmware never calls only hold their place.
struct EFI_SIMPLE_NETWORK_PROTOCOL {
  static constexpr EFI_GUID Guid = "A19832B9-AC25-11D3-9A2D-0090273FC14D"_guid;

  UINT64 Revision;
  EFI_STATUS (*Start)(EFI_SIMPLE_NETWORK_PROTOCOL* This);
  EFI_STATUS (*Stop)(EFI_SIMPLE_NETWORK_PROTOCOL* This);
  EFI_STATUS (*Initialize)(EFI_SIMPLE_NETWORK_PROTOCOL* This, UINTN ExtraRxBufferSize, UINTN ExtraTxBufferSize);
  void* Reset;
  EFI_STATUS (*Shutdown)(EFI_SIMPLE_NETWORK_PROTOCOL* This);
  void* ReceiveFilters;
  void* StationAddress;
  void* Statistics;
  void* MCastIpToMac;
  void* NvData;
  EFI_STATUS (*GetStatus)(EFI_SIMPLE_NETWORK_PROTOCOL* This, UINT32* InterruptStatus, void** TxBuffer);
  void* Transmit;
  void* Receive;
  void* WaitForPacket;
  EFI_SIMPLE_NETWORK_MODE* Mode;
};
static_assert(sizeof(EFI_SIMPLE_NETWORK_PROTOCOL) == 16 * sizeof(void*));
