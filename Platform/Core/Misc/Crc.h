// FCrc: the legacy memory checksum that stored hashes (integer-vector keys, transform hashes) are
// built on: CRC-32 with the polynomial 0x04C11DB7 fed most significant bit first, complemented before
// and after. Saved and replicated hashes depend on it, so it never changes.
// Leaves out: the newer reflected CRC and string checksums.
#pragma once

#include "Core/CoreTypes.h"

struct FCrc
{
	static uint32 MemCrc_DEPRECATED(const void* Data, int32 Length, uint32 Crc = 0);
};
