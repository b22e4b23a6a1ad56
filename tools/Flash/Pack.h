// Makes the packed form that the reset code undoes with Reset/Unpack.h.
#pragma once

#include "Flash/VolumeBuilder.h"

namespace Flash {

Blob Pack(Bytes Data);

}  // namespace Flash
