// 32-bit hashes for keys of TMap/TSet: GetTypeHash overloads for the built-in types, enums and
// pointers, and the two hash combiners. Types of our own add a GetTypeHash overload beside themselves
// (found by argument-dependent lookup). Hashes are not stable across builds and are never saved.
#pragma once

#include "Core/CoreTypes.h"

#include <bit>
#include <concepts>
#include <cstring>
#include <type_traits>

// Bob Jenkins' 96-bit mix folded to two inputs: a strong combiner for composite keys (tile
// coordinates, pairs). HashCombine(A, B) differs from HashCombine(B, A).
[[nodiscard]] constexpr uint32 HashCombine(uint32 A, uint32 C)
{
	uint32 B = 0x9e3779b9u;
	A += B;

	A -= B; A -= C; A ^= (C >> 13);
	B -= C; B -= A; B ^= (A << 8);
	C -= A; C -= B; C ^= (B >> 13);
	A -= B; A -= C; A ^= (C >> 12);
	B -= C; B -= A; B ^= (A << 16);
	C -= A; C -= B; C ^= (B >> 5);
	A -= B; A -= C; A ^= (C >> 3);
	B -= C; B -= A; B ^= (A << 10);
	C -= A; C -= B; C ^= (B >> 15);

	return C;
}

// Cheaper combiner for hot paths where the inputs are already well mixed.
[[nodiscard]] constexpr uint32 HashCombineFast(uint32 A, uint32 B)
{
	return A ^ (B + 0x9e3779b9u + (A << 6) + (A >> 2));
}

[[nodiscard]] constexpr uint32 GetTypeHash(uint8 Value) { return Value; }
[[nodiscard]] constexpr uint32 GetTypeHash(int8 Value) { return static_cast<uint32>(Value); }
[[nodiscard]] constexpr uint32 GetTypeHash(uint16 Value) { return Value; }
[[nodiscard]] constexpr uint32 GetTypeHash(int16 Value) { return static_cast<uint32>(Value); }
[[nodiscard]] constexpr uint32 GetTypeHash(uint32 Value) { return Value; }
[[nodiscard]] constexpr uint32 GetTypeHash(int32 Value) { return static_cast<uint32>(Value); }
[[nodiscard]] constexpr uint32 GetTypeHash(uint64 Value)
{
	return static_cast<uint32>(Value) + static_cast<uint32>(Value >> 32) * 23u;
}
[[nodiscard]] constexpr uint32 GetTypeHash(int64 Value) { return GetTypeHash(static_cast<uint64>(Value)); }
// long long is a distinct type from int64 (long) on LP64 Linux.
[[nodiscard]] constexpr uint32 GetTypeHash(long long Value) { return GetTypeHash(static_cast<uint64>(Value)); }
[[nodiscard]] constexpr uint32 GetTypeHash(unsigned long long Value) { return GetTypeHash(static_cast<uint64>(Value)); }
[[nodiscard]] constexpr uint32 GetTypeHash(char Value) { return static_cast<uint32>(static_cast<unsigned char>(Value)); }
[[nodiscard]] constexpr uint32 GetTypeHash(char16_t Value) { return Value; }
[[nodiscard]] constexpr uint32 GetTypeHash(char32_t Value) { return Value; }
[[nodiscard]] constexpr uint32 GetTypeHash(wchar_t Value) { return static_cast<uint32>(Value); }
[[nodiscard]] constexpr uint32 GetTypeHash(bool Value) { return Value ? 1u : 0u; }

[[nodiscard]] inline uint32 GetTypeHash(float Value)
{
	// +0 and -0 compare equal, so they must hash alike.
	if (Value == 0.0f)
	{
		Value = 0.0f;
	}
	return std::bit_cast<uint32>(Value);
}

[[nodiscard]] inline uint32 GetTypeHash(double Value)
{
	if (Value == 0.0)
	{
		Value = 0.0;
	}
	return GetTypeHash(std::bit_cast<uint64>(Value));
}

// MurmurHash3's 64-bit finaliser: every input bit affects every output bit.
[[nodiscard]] constexpr uint64 MurmurFinalize64(uint64 Hash)
{
	Hash ^= Hash >> 33;
	Hash *= 0xff51afd7ed558ccdull;
	Hash ^= Hash >> 33;
	Hash *= 0xc4ceb9fe1a85ec53ull;
	Hash ^= Hash >> 33;
	return Hash;
}

[[nodiscard]] inline uint32 PointerHash(const void* Key)
{
	// Allocations are aligned, so the low four bits carry no information.
	return static_cast<uint32>(MurmurFinalize64(static_cast<uint64>(reinterpret_cast<UPTRINT>(Key) >> 4)));
}

[[nodiscard]] inline uint32 GetTypeHash(const void* Key) { return PointerHash(Key); }
[[nodiscard]] inline uint32 GetTypeHash(void* Key) { return PointerHash(Key); }
[[nodiscard]] inline uint32 GetTypeHash(std::nullptr_t) { return 0; }

template <typename T>
[[nodiscard]] inline uint32 GetTypeHash(T* Key)
{
	return PointerHash(Key);
}

template <typename EnumType>
	requires std::is_enum_v<EnumType>
[[nodiscard]] constexpr uint32 GetTypeHash(EnumType Value)
{
	return GetTypeHash(static_cast<std::underlying_type_t<EnumType>>(Value));
}

// Lets generic code hash a value of any type that has a GetTypeHash overload reachable from here or by ADL.
template <typename T>
concept CHasTypeHash = requires(const T& Value) { { GetTypeHash(Value) } -> std::convertible_to<uint32>; };
