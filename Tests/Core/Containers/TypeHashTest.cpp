#include "Core/Templates/TypeHash.h"

#include <gtest/gtest.h>

TEST(TypeHashTest, HashCombineIsTheJenkinsMix)
{
	// Reference values from an independent implementation of Bob Jenkins' 96-bit mix, with the
	// golden-ratio constant added to the first input.
	struct FCombineCase
	{
		uint32 A;
		uint32 B;
		uint32 Expected;
	};
	const FCombineCase Cases[] = {
		{0u, 0u, 0xbd49d10du},
		{0u, 1u, 0x6ddfb8c9u},
		{1u, 2u, 0x763e8277u},
		{2u, 1u, 0x5323368du},
		{0x12345678u, 0x9abcdef0u, 0x9fd57622u},
	};
	for (const FCombineCase& Case : Cases)
	{
		EXPECT_EQ(HashCombine(Case.A, Case.B), Case.Expected) << Case.A << ", " << Case.B;
	}
	// A tile's chain: HashCombine(HashCombine(HashCombine(0, X), Y), Z), components as 32-bit patterns.
	EXPECT_EQ(HashCombine(HashCombine(HashCombine(0, GetTypeHash(1)), GetTypeHash(2)), GetTypeHash(3)), 0xabbd465cu);
	EXPECT_EQ(HashCombine(HashCombine(HashCombine(0, GetTypeHash(-1)), GetTypeHash(0)), GetTypeHash(7)), 0x99c9c658u);
	static_assert(HashCombine(0u, 0u) == 0xbd49d10du, "usable in constant expressions");
}

TEST(TypeHashTest, EqualValuesHashAlike)
{
	EXPECT_EQ(GetTypeHash(0.0f), GetTypeHash(-0.0f));
	EXPECT_EQ(GetTypeHash(0.0), GetTypeHash(-0.0));
	EXPECT_EQ(GetTypeHash(static_cast<int64>(5)), GetTypeHash(static_cast<long long>(5)));
	EXPECT_EQ(GetTypeHash(static_cast<int32>(-1)), 0xffffffffu);
	// 64-bit values fold both halves in.
	EXPECT_NE(GetTypeHash(static_cast<uint64>(1) << 32), GetTypeHash(static_cast<uint64>(0)));
	enum class ESmall : uint8
	{
		A = 3
	};
	EXPECT_EQ(GetTypeHash(ESmall::A), 3u);
	// Neighbouring 16-byte-aligned addresses differ after the shift and must not collide.
	alignas(16) int32 Values[8] = {};
	EXPECT_NE(PointerHash(&Values[0]), PointerHash(&Values[4]));
	EXPECT_EQ(GetTypeHash(&Values[0]), PointerHash(&Values[0]));
}
