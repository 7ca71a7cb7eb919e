// FNetWriter / FNetReader: the byte streams that replication, remote calls and packets are written to.
//
// Values are written in fixed-width little-endian form; strings and byte blocks carry a 32-bit length.
// The reader never trusts what it reads: every read is bounds-checked, lengths are capped, and the first
// failure puts the reader into an error state (later reads fail too) with the reason kept for the log.
// Leaves out: bit packing and compression (a loopback link does not need them).
//
// Not thread-safe; one stream per user.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"

#include <cstring>
#include <type_traits>

class FNetWriter
{
public:
	template <typename T>
	void WriteValue(T Value)
	{
		static_assert(std::is_arithmetic_v<T>, "WriteValue takes numbers");
		const int32 Start = Bytes.Num();
		Bytes.SetNum(Start + int32(sizeof(T)));
		std::memcpy(Bytes.GetData() + Start, &Value, sizeof(T));
	}
	void WriteUInt8(uint8 Value) { WriteValue(Value); }
	void WriteUInt16(uint16 Value) { WriteValue(Value); }
	void WriteUInt32(uint32 Value) { WriteValue(Value); }
	void WriteInt32(int32 Value) { WriteValue(Value); }
	void WriteBool(bool bValue) { WriteValue(uint8(bValue ? 1 : 0)); }
	void WriteString(const FString& Value);
	void WriteBytes(const uint8* Data, int32 Num);
	// A length-prefixed block.
	void WriteBlock(const TArray<uint8>& Block);

	// Reserves a 32-bit length at the current position; EndLength fills it with the bytes written since.
	int32 BeginLength();
	void EndLength(int32 Marker);

	[[nodiscard]] const TArray<uint8>& GetBytes() const { return Bytes; }
	[[nodiscard]] TArray<uint8>&& TakeBytes() { return std::move(Bytes); }
	[[nodiscard]] int32 Num() const { return Bytes.Num(); }
	void Reset() { Bytes.Reset(); }

private:
	TArray<uint8> Bytes;
};

class FNetReader
{
public:
	// Strings and blocks longer than this are refused.
	static constexpr int32 MaxStringLength = 1 << 20;

	FNetReader(const uint8* InData, int32 InNum) : Data(InData), NumBytes(InNum) {}
	explicit FNetReader(const TArray<uint8>& Bytes) : Data(Bytes.GetData()), NumBytes(Bytes.Num()) {}

	template <typename T>
	bool ReadValue(T& OutValue)
	{
		static_assert(std::is_arithmetic_v<T>, "ReadValue takes numbers");
		if (!Require(int32(sizeof(T))))
		{
			return false;
		}
		std::memcpy(&OutValue, Data + Pos, sizeof(T));
		Pos += int32(sizeof(T));
		return true;
	}
	bool ReadUInt8(uint8& Out) { return ReadValue(Out); }
	bool ReadUInt16(uint16& Out) { return ReadValue(Out); }
	bool ReadUInt32(uint32& Out) { return ReadValue(Out); }
	bool ReadInt32(int32& Out) { return ReadValue(Out); }
	// Only 0 and 1 are booleans.
	bool ReadBool(bool& bOut);
	bool ReadString(FString& Out, int32 MaxLength = MaxStringLength);
	// Num raw bytes into Out.
	bool ReadBytes(uint8* Out, int32 Num);
	// A length-prefixed block: a reader over it (this reader moves past it).
	bool ReadBlock(FNetReader& OutBlock);
	// A count of elements that each take at least MinBytesPerElement: refused when the rest of the
	// stream could not hold them.
	bool ReadCount(int32& OutCount, int32 MinBytesPerElement);

	[[nodiscard]] bool IsError() const { return bError; }
	[[nodiscard]] const FString& GetError() const { return ErrorText; }
	[[nodiscard]] bool AtEnd() const { return Pos >= NumBytes; }
	[[nodiscard]] int32 GetRemaining() const { return NumBytes - Pos; }
	// Puts the reader in the error state (the first reason is kept).
	void SetError(const FString& Reason);

private:
	bool Require(int32 Count);

	const uint8* Data = nullptr;
	int32 NumBytes = 0;
	int32 Pos = 0;
	bool bError = false;
	FString ErrorText;
};
