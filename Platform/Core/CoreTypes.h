// Basic integer and character types, and the few macros every file of the platform layer uses.
//
// Strings are UTF-8 throughout: TCHAR is char and TEXT() leaves its literal unchanged. There are no
// wide-character variants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;

using TCHAR = char;
using ANSICHAR = char;
using UTF8CHAR = char;

using SIZE_T = std::size_t;
using SSIZE_T = std::ptrdiff_t;
using UPTRINT = std::uintptr_t;
using PTRINT = std::intptr_t;

#ifndef TEXT
#define TEXT(x) x
#endif

#define INDEX_NONE (-1)

#define FORCEINLINE inline __attribute__((always_inline))
#define FORCENOINLINE __attribute__((noinline))

#define LIKELY(x) __builtin_expect(!!(x), 1)
#define UNLIKELY(x) __builtin_expect(!!(x), 0)

#define UE_ARRAY_COUNT(Array) (sizeof(Array) / sizeof((Array)[0]))

// Numeric limits under the names gameplay code spells them with.
#define MIN_uint8 ((uint8)0x00)
#define MIN_uint16 ((uint16)0x0000)
#define MIN_uint32 ((uint32)0x00000000)
#define MIN_uint64 ((uint64)0x0000000000000000)
#define MIN_int8 ((int8)-128)
#define MIN_int16 ((int16)-32768)
#define MIN_int32 (std::numeric_limits<int32>::min())
#define MIN_int64 (std::numeric_limits<int64>::min())
#define MAX_uint8 ((uint8)0xff)
#define MAX_uint16 ((uint16)0xffff)
#define MAX_uint32 ((uint32)0xffffffff)
#define MAX_uint64 ((uint64)0xffffffffffffffff)
#define MAX_int8 ((int8)0x7f)
#define MAX_int16 ((int16)0x7fff)
#define MAX_int32 ((int32)0x7fffffff)
#define MAX_int64 ((int64)0x7fffffffffffffff)
#define MIN_flt (1.175494351e-38F)
#define MAX_flt (3.402823466e+38F)
#define MIN_dbl (2.2250738585072014e-308)
#define MAX_dbl (1.7976931348623158e+308)

// Tags for constructors that zero their value or leave it uninitialised.
enum EForceInit
{
	ForceInit,
	ForceInitToZero
};

enum ENoInit
{
	NoInit
};

// Tag for constructing a value in place (TOptional, ...).
enum EInPlace
{
	InPlace
};
