/*
 * Hashes an integer vector by writing X, Y and Z as little-endian bytes and checksumming them, so
 * host byte order does not affect the input.
 */
#include "Core/Math/IntVector.h"

#include "Core/Misc/Crc.h"

#include <array>

namespace
{
	void PutLittleEndian(uint8* Out, int32 Value)
	{
		const uint32 Bits = uint32(Value);
		Out[0] = uint8(Bits);
		Out[1] = uint8(Bits >> 8);
		Out[2] = uint8(Bits >> 16);
		Out[3] = uint8(Bits >> 24);
	}
}

uint32 GetTypeHash(const FIntVector& V)
{
	uint8 Bytes[12];
	PutLittleEndian(Bytes, V.X);
	PutLittleEndian(Bytes + 4, V.Y);
	PutLittleEndian(Bytes + 8, V.Z);
	return FCrc::MemCrc_DEPRECATED(Bytes, 12, 0);
}
