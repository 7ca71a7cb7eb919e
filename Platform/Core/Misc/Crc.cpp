/*
 * Computes a table-driven CRC-32, one byte per step, with the table built at compile time.
 */
#include "Core/Misc/Crc.h"

#include <array>

namespace
{
	constexpr std::array<uint32, 256> MakeCrcTable()
	{
		std::array<uint32, 256> Table{};
		for (uint32 Index = 0; Index < 256; ++Index)
		{
			uint32 Crc = Index << 24;
			for (int32 Bit = 0; Bit < 8; ++Bit)
			{
				// Index 1 shifts up to the top bit in seven rounds, and the eighth leaves just the
				// polynomial, so Table[1] is 0x04C11DB7.
				Crc = (Crc & 0x80000000u) ? (Crc << 1) ^ 0x04C11DB7u : (Crc << 1);
			}
			Table[Index] = Crc;
		}
		return Table;
	}

	constexpr std::array<uint32, 256> CrcTable = MakeCrcTable();
}

uint32 FCrc::MemCrc_DEPRECATED(const void* Data, int32 Length, uint32 Crc)
{
	const uint8* Bytes = static_cast<const uint8*>(Data);
	// Undoes the final complement of an earlier call, so passing a previous result as Crc
	// continues that checksum over the next block. A Length of zero returns Crc unchanged.
	Crc = ~Crc;
	for (int32 Index = 0; Index < Length; ++Index)
	{
		Crc = (Crc << 8) ^ CrcTable[(Crc >> 24) ^ Bytes[Index]];
	}
	return ~Crc;
}
