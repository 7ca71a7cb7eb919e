/*
 * Appends numbers, strings and length-prefixed blocks to a growing byte array, and reads them back
 * in the same order from memory the reader does not own. Reads check the bytes left before the
 * position advances. The first failure latches an error, so a caller can chain several reads and
 * test the state once at the end.
 */
#include "Net/Serialization/NetArchive.h"

void FNetWriter::WriteString(const FString& Value)
{
	const int32 Len = Value.Len();
	WriteUInt32(uint32(Len));
	WriteBytes(reinterpret_cast<const uint8*>(*Value), Len);
}

void FNetWriter::WriteBytes(const uint8* Data, int32 Num)
{
	if (Num <= 0)
	{
		return;
	}
	const int32 Start = Bytes.Num();
	Bytes.SetNum(Start + Num);
	std::memcpy(Bytes.GetData() + Start, Data, size_t(Num));
}

void FNetWriter::WriteBlock(const TArray<uint8>& Block)
{
	WriteUInt32(uint32(Block.Num()));
	WriteBytes(Block.GetData(), Block.Num());
}

int32 FNetWriter::BeginLength()
{
	const int32 Marker = Bytes.Num();
	WriteUInt32(0);
	return Marker;
}

void FNetWriter::EndLength(int32 Marker)
{
	// The length field does not count its own 4 bytes: with Marker 10 and 20 bytes in the array,
	// 20 - 10 - 4 = 6 is stored. Marker is an offset, not a pointer, so it survives a
	// reallocation.
	const uint32 Length = uint32(Bytes.Num() - Marker - int32(sizeof(uint32)));
	std::memcpy(Bytes.GetData() + Marker, &Length, sizeof(uint32));
}

bool FNetReader::Require(int32 Count)
{
	if (bError)
	{
		return false;
	}
	// Comparing with the bytes left avoids computing Pos + Count, which could overflow for a large
	// Count.
	if (Count < 0 || Count > NumBytes - Pos)
	{
		SetError(FString::Printf(TEXT("read of %d bytes past the end (%d left)"), Count, NumBytes - Pos));
		return false;
	}
	return true;
}

void FNetReader::SetError(const FString& Reason)
{
	if (!bError)
	{
		bError = true;
		ErrorText = Reason;
	}
}

bool FNetReader::ReadBool(bool& bOut)
{
	uint8 Value = 0;
	if (!ReadUInt8(Value))
	{
		return false;
	}
	if (Value > 1)
	{
		SetError(FString::Printf(TEXT("bad boolean %d"), int32(Value)));
		return false;
	}
	bOut = Value == 1;
	return true;
}

bool FNetReader::ReadString(FString& Out, int32 MaxLength)
{
	uint32 Len = 0;
	if (!ReadUInt32(Len))
	{
		return false;
	}
	if (Len > uint32(MaxLength))
	{
		SetError(FString::Printf(TEXT("string of %u bytes is longer than %d"), Len, MaxLength));
		return false;
	}
	if (!Require(int32(Len)))
	{
		return false;
	}
	Out = FString(std::string(reinterpret_cast<const char*>(Data + Pos), size_t(Len)));
	Pos += int32(Len);
	return true;
}

bool FNetReader::ReadBlock(FNetReader& OutBlock)
{
	uint32 Len = 0;
	if (!ReadUInt32(Len))
	{
		return false;
	}
	if (Len > uint32(NumBytes - Pos))
	{
		SetError(FString::Printf(TEXT("block of %u bytes past the end (%d left)"), Len, NumBytes - Pos));
		return false;
	}
	// The block is a view into the same memory, which must outlive it. Its error state is
	// separate, so a failure inside it does not reach this reader.
	OutBlock = FNetReader(Data + Pos, int32(Len));
	Pos += int32(Len);
	return true;
}

bool FNetReader::ReadCount(int32& OutCount, int32 MinBytesPerElement)
{
	uint32 Count = 0;
	if (!ReadUInt32(Count))
	{
		return false;
	}
	// The product is taken in 64 bits: 1000000 elements of 5000 bytes make 5000000000, which would
	// wrap in 32 bits.
	const int64 Needed = int64(Count) * int64(MinBytesPerElement < 1 ? 1 : MinBytesPerElement);
	if (Count > uint32(MaxStringLength) || Needed > int64(NumBytes - Pos))
	{
		SetError(FString::Printf(TEXT("count %u does not fit the %d bytes left"), Count, NumBytes - Pos));
		return false;
	}
	OutCount = int32(Count);
	return true;
}

bool FNetReader::ReadBytes(uint8* Out, int32 Num)
{
	if (!Require(Num))
	{
		return false;
	}
	if (Num > 0)
	{
		std::memcpy(Out, Data + Pos, size_t(Num));
		Pos += Num;
	}
	return true;
}
