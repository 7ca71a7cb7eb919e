#include "Core/Math/IntVector.h"

#include <array>

namespace
{
	// CRC-32 with the polynomial 0x04C11DB7 fed most significant bit first, complemented before and
	// after: the checksum integer-vector hashes have always used.
	constexpr std::array<uint32, 256> MakeCrcTable()
	{
		std::array<uint32, 256> Table{};
		for (uint32 Index = 0; Index < 256; ++Index)
		{
			uint32 Crc = Index << 24;
			for (int32 Bit = 0; Bit < 8; ++Bit)
			{
				Crc = (Crc & 0x80000000u) ? (Crc << 1) ^ 0x04C11DB7u : (Crc << 1);
			}
			Table[Index] = Crc;
		}
		return Table;
	}

	constexpr std::array<uint32, 256> CrcTable = MakeCrcTable();

	uint32 MemCrc(const uint8* Data, int32 Length, uint32 Crc)
	{
		Crc = ~Crc;
		for (int32 Index = 0; Index < Length; ++Index)
		{
			Crc = (Crc << 8) ^ CrcTable[(Crc >> 24) ^ Data[Index]];
		}
		return ~Crc;
	}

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
	return MemCrc(Bytes, 12, 0);
}
