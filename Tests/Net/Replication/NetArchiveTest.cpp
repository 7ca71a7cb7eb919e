/*
 * Checks FNetWriter and FNetReader directly, without a network: values come back in the order they
 * were written, and lengths or values that cannot be right put the reader into a lasting error
 * state.
 */
#include "Net/Serialization/NetArchive.h"

#include <gtest/gtest.h>

TEST(NetArchive, ValuesRoundTrip)
{
	FNetWriter Writer;
	Writer.WriteUInt8(7);
	Writer.WriteInt32(-123456);
	Writer.WriteValue(3.25);
	Writer.WriteBool(true);
	Writer.WriteString(TEXT("héllo"));
	// Reserves a length that EndLength fills in once the contents are written. The reader takes
	// the result with ReadBlock, so it has the same form as a WriteBlock.
	const int32 Marker = Writer.BeginLength();
	Writer.WriteUInt16(99);
	Writer.EndLength(Marker);

	FNetReader Reader(Writer.GetBytes());
	uint8 Small = 0;
	int32 Signed = 0;
	double Real = 0;
	bool bFlag = false;
	FString Text;
	FNetReader Block(nullptr, 0);
	uint16 Inner = 0;
	// The && chain stops at the first failed read, and Inner is read from Block only after
	// ReadBlock has filled it.
	ASSERT_TRUE(Reader.ReadUInt8(Small) && Reader.ReadInt32(Signed) && Reader.ReadValue(Real) && Reader.ReadBool(bFlag)
		&& Reader.ReadString(Text) && Reader.ReadBlock(Block) && Block.ReadUInt16(Inner));
	EXPECT_EQ(Small, 7);
	EXPECT_EQ(Signed, -123456);
	EXPECT_EQ(Real, 3.25);
	EXPECT_TRUE(bFlag);
	EXPECT_EQ(Text, FString(TEXT("héllo")));
	EXPECT_EQ(Inner, 99);
	EXPECT_TRUE(Reader.AtEnd());
	EXPECT_FALSE(Reader.IsError());
}

TEST(NetArchive, HostileLengthsAndValuesAreRefused)
{
	struct FCase
	{
		const char* Label;
		TArray<uint8> Bytes;
		int32 Kind; // 0 string, 1 block, 2 bool, 3 count
	};
	const TArray<FCase> Cases = {
		{"string longer than the stream", {10, 0, 0, 0, 'a', 'b'}, 0},
		{"string length near 4 GiB", {0xff, 0xff, 0xff, 0xff}, 0},
		{"block longer than the stream", {5, 0, 0, 0, 1}, 1},
		{"boolean that is neither 0 nor 1", {2}, 2},
		{"count of elements the stream cannot hold", {0, 0, 1, 0, 1, 2, 3}, 3},
		{"truncated length", {1, 0}, 0},
	};
	for (const FCase& Case : Cases)
	{
		FNetReader Reader(Case.Bytes);
		FString Text;
		FNetReader Block(nullptr, 0);
		bool bFlag = false;
		int32 Count = 0;
		bool bRead = false;
		switch (Case.Kind)
		{
		case 0: bRead = Reader.ReadString(Text); break;
		case 1: bRead = Reader.ReadBlock(Block); break;
		case 2: bRead = Reader.ReadBool(bFlag); break;
		default: bRead = Reader.ReadCount(Count, 1); break;
		}
		EXPECT_FALSE(bRead) << Case.Label;
		EXPECT_TRUE(Reader.IsError()) << Case.Label;
		EXPECT_FALSE(Reader.GetError().IsEmpty()) << Case.Label;
		// Once in error, the reader stays there.
		uint8 Byte = 0;
		// In the first case 'a' and 'b' still follow the length, so the refusal comes from the
		// earlier error and not from the end of the data.
		EXPECT_FALSE(Reader.ReadUInt8(Byte)) << Case.Label;
	}
}
