// The fixture of the tests that need files: the platform with the storage drivers.
#pragma once

#include "Storage/Storage.h"
#include "Support/Assertions.h"
#include "Support/FileAccess.h"
#include "Support/HostPlatform.h"
#include "Support/RamDisk.h"

class StorageTest : public PlatformTest {
 protected:
  StorageTest() { EXPECT_SUCCESS(Storage::Install()); }
};
