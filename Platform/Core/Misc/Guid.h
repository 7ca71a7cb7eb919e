// FGuid: a 128-bit identifier (four 32-bit words), made fresh by NewGuid from the system's random
// source, written as 32 hexadecimal digits (plain or in the hyphenated 8-4-4-4-12 groups).
// Leaves out: parsing, the other text formats and serialisation.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"

enum class EGuidFormats : uint8
{
	Digits,             // 00000000000000000000000000000000
	DigitsWithHyphens,  // 00000000-0000-0000-0000-000000000000
};

struct FGuid
{
	uint32 A = 0;
	uint32 B = 0;
	uint32 C = 0;
	uint32 D = 0;

	FGuid() = default;
	FGuid(uint32 InA, uint32 InB, uint32 InC, uint32 InD) : A(InA), B(InB), C(InC), D(InD) {}

	// A new random identifier; never the invalid (all zero) one. Thread-safe.
	static FGuid NewGuid();

	[[nodiscard]] bool IsValid() const { return (A | B | C | D) != 0; }
	void Invalidate() { A = B = C = D = 0; }

	// Upper-case hexadecimal, A's digits first.
	[[nodiscard]] FString ToString(EGuidFormats Format = EGuidFormats::Digits) const;

	friend bool operator==(const FGuid& X, const FGuid& Y) { return X.A == Y.A && X.B == Y.B && X.C == Y.C && X.D == Y.D; }
	friend bool operator!=(const FGuid& X, const FGuid& Y) { return !(X == Y); }
};

uint32 GetTypeHash(const FGuid& Guid);
