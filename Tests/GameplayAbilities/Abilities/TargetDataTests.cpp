// The network archive (versions, byte order, object references) and target data handles in their
// network form, read back from bytes.
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "GameplayAbilities/Abilities/AbilityTestTags.h"
#include "GameplayAbilities/GameplayAbilityTargetTypes.h"
#include "Net/Serialization/NetArchive.h"
#include "Net/Serialization/NetBitArchive.h"
#include "Net/Serialization/NetPropertySerialization.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

// A game's own kind of target data, registered like the engine's.
struct FTargetDataTestAim : public FGameplayAbilityTargetData
{
	// Lists both fields for reflection. The handle's network form goes through NetSerialize below
	// instead.
	KSTRUCT_DERIVED(FTargetDataTestAim, FGameplayAbilityTargetData, KPROPERTY(Aim), KPROPERTY(Charge))

	FTransform Aim;
	float Charge = 0.f;

	// Names the concrete kind behind a base pointer. The tests compare it before they downcast an
	// entry.
	UScriptStruct* GetScriptStruct() const override { return StaticStruct(); }
	// One function serves writing and reading, so the field order here is the wire format for both
	// directions. Failure is reported through bOutSuccess alone; the return value stays true even
	// when the archive has an error.
	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
	{
		Ar << Aim;
		Ar << Charge;
		bOutSuccess = !Ar.IsError();
		return true;
	}
};
KGAMEPLAY_TARGET_DATA_TYPE(FTargetDataTestAim)

namespace
{
	// Two objects with fixed ids, as both ends of a connection would know them.
	struct FTwoObjects : FNetObjectMap
	{
		UObject* First = nullptr;
		UObject* Second = nullptr;
		// Must stay the inverse of GetObjectForNetId. An object that is neither of the two gets 0,
		// an id the other function answers with null.
		uint32 GetNetIdForObject(const UObject* Object) const override { return Object == First ? 11 : Object == Second ? 12 : 0; }
		UObject* GetObjectForNetId(uint32 NetId) const override { return NetId == 11 ? First : NetId == 12 ? Second : nullptr; }
	};

	// Turns a handle into its network bytes. NetSerialize also reads into its object and so cannot
	// run on a const handle, hence the local copy. EXPECT is used because googletest's ASSERT
	// macros need a function returning void.
	TArray<uint8> Write(const FGameplayAbilityTargetDataHandle& Handle, const FNetObjectMap& Objects)
	{
		UPackageMap Map(Objects);
		FNetBitWriter Ar(&Map);
		bool bSuccess = false;
		FGameplayAbilityTargetDataHandle Copy = Handle;
		Copy.NetSerialize(Ar, &Map, bSuccess);
		EXPECT_TRUE(bSuccess);
		return Ar.GetBytes();
	}

	// The counterpart of Write.
	bool Read(const TArray<uint8>& Bytes, const FNetObjectMap& Objects, FGameplayAbilityTargetDataHandle& Out)
	{
		UPackageMap Map(Objects);
		FNetBitReader Ar(&Map, Bytes);
		bool bSuccess = false;
		Out.NetSerialize(Ar, &Map, bSuccess);
		// Leftover bytes count as failure too, so a reader that stops early is caught even if it
		// reports success.
		return bSuccess && Ar.AtEnd();
	}
}

TEST(NetArchive, VectorsFollowTheObjectVersionAndNumbersTheByteOrder)
{
	// X is chosen to need a double: floats near 1e9 are 64 apart, so 1e9 + 0.25 becomes 1e9 as a
	// float. -2.5 and 3.0 are exact in both widths.
	const FVector Far(1e9 + 0.25, -2.5, 3.0);
	struct FRow
	{
		EKestruneObjectVersion Version;
		// Three components of 8 bytes make 24, three of 4 bytes make 12.
		int32 Bytes;
		// What X should be after the trip; the older version loses the quarter and gives 1e9.
		double ReadX;
	};
	const FRow Rows[] = {
		{EKestruneObjectVersion::LargeWorldCoordinates, 24, 1e9 + 0.25},
		{EKestruneObjectVersion::Initial, 12, double(float(1e9 + 0.25))},
	};
	for (const FRow& Row : Rows)
	{
		FNetBitWriter Writer;
		// The version is not part of the bytes, as the sizes show, so writer and reader must each
		// be told the same one before the vector passes through. A mismatch would take 12 bytes
		// for 24 or the reverse.
		Writer.SetObjectVersion(Row.Version);
		FVector Value = Far;
		Writer << Value;
		EXPECT_EQ(Writer.GetNumBytes(), Row.Bytes);
		FNetBitReader Reader(nullptr, Writer.GetBytes());
		Reader.SetObjectVersion(Row.Version);
		FVector Back;
		Reader << Back;
		EXPECT_EQ(Back.X, Row.ReadX);
		EXPECT_EQ(Back.Y, -2.5);
		EXPECT_TRUE(Reader.AtEnd());
	}

	FNetBitWriter Swapped;
	Swapped.SetByteSwapping(true);
	// Four different bytes, so any wrong order is visible in the first one.
	int32 Number = 0x01020304;
	Swapped << Number;
	ASSERT_EQ(Swapped.GetNumBytes(), 4);
	EXPECT_EQ(Swapped.GetBytes()[0], 0x01) << "swapped: the high byte first";
	FNetBitReader SwappedReader(nullptr, Swapped.GetBytes());
	// Swapping has to be switched on at the reading end as well; without it the bytes would be put
	// together in reverse, as 0x04030201.
	SwappedReader.SetByteSwapping(true);
	int32 Back = 0;
	SwappedReader << Back;
	EXPECT_EQ(Back, 0x01020304);

	// Offers three of the four bytes the number needs.
	FNetBitReader Short(nullptr, Swapped.GetBytes().GetData(), 3);
	// Starts at 7 so that the expected 0 proves the failed read cleared the value and did not just
	// leave it alone.
	int32 Cut = 7;
	Short << Cut;
	EXPECT_TRUE(Short.IsError());
	EXPECT_EQ(Cut, 0) << "a short read leaves nothing half read";
}

TEST(NetArchive, ObjectReferencesTravelThroughThePackageMap)
{
	FTestWorld World;
	FTwoObjects Objects;
	Objects.First = World->SpawnActor<AActor>();
	Objects.Second = World->SpawnActor<AActor>();
	UPackageMap Map(Objects);
	FNetBitWriter Writer(&Map);
	AActor* Known = Cast<AActor>(Objects.Second);
	AActor* Unknown = World->SpawnActor<AActor>();
	AActor* None = nullptr;
	Writer << Known << Unknown << None;
	// Each reference takes 4 bytes, the unknown and the null one included, so the reader stays in
	// step whatever was sent.
	EXPECT_EQ(Writer.GetNumBytes(), 12);
	FNetBitReader Reader(&Map, Writer.GetBytes());
	AActor* A = nullptr;
	// B and C start out non-null, so finding null afterwards shows that the read overwrote them.
	AActor* B = Unknown;
	AActor* C = Unknown;
	Reader << A << B << C;
	EXPECT_EQ(A, Objects.Second);
	EXPECT_EQ(B, nullptr) << "an object the other side does not know arrives as null";
	EXPECT_EQ(C, nullptr);
}

TEST(TargetData, AHandleOfSeveralKindsComesBackWhole)
{
	FTestWorld World;
	FTwoObjects Objects;
	Objects.First = World->SpawnActor<AActor>();
	Objects.Second = World->SpawnActor<AActor>();

	FGameplayAbilityTargetDataHandle Handle;
	// Handed to the handle as a raw pointer and never deleted here, since the handle keeps its
	// entries in shared pointers. It can still be read below because Handle outlives those checks.
	auto* Aim = new FTargetDataTestAim();
	// A quarter turn about Z, a location whose X does not fit a float, and a different scale on
	// each axis, so lost precision or mixed-up parts would show.
	Aim->Aim = FTransform(FQuat(0.0, 0.0, 0.70710678118654752, 0.70710678118654752), FVector(1e9 + 0.25, 2.0, -3.0), FVector(1.0, 2.0, 3.0));
	Aim->Charge = 0.75f;
	Handle.Add(Aim);
	// An empty entry between two filled ones. It has to keep its place, or the actor array would
	// come back at index 1 instead of 2.
	Handle.Data.Add(TSharedPtr<FGameplayAbilityTargetData>());
	auto* Actors = new FGameplayAbilityTargetData_ActorArray();
	Actors->TargetActorArray.Add(Cast<AActor>(Objects.First));
	// The source differs from the target actor, so swapped references would be noticed.
	Actors->SourceLocation.SourceActor = Cast<AActor>(Objects.Second);
	Actors->SourceLocation.LocationType = EGameplayAbilityTargetingLocationType::ActorTransform;
	Handle.Add(Actors);

	const TArray<uint8> Bytes = Write(Handle, Objects);
	FGameplayAbilityTargetDataHandle Back;
	ASSERT_TRUE(Read(Bytes, Objects, Back));
	ASSERT_EQ(Back.Num(), 3);
	ASSERT_TRUE(Back.IsValid(0));
	EXPECT_FALSE(Back.IsValid(1)) << "an empty entry stays empty";
	// Asserted before the static_cast below, which is valid only if the entry really is of this
	// kind.
	ASSERT_EQ(Back.Get(0)->GetScriptStruct(), FTargetDataTestAim::StaticStruct());
	const auto* BackAim = static_cast<const FTargetDataTestAim*>(Back.Get(0));
	EXPECT_EQ(BackAim->Aim.GetLocation().X, 1e9 + 0.25);
	EXPECT_EQ(BackAim->Aim.GetRotation().W, Aim->Aim.GetRotation().W);
	EXPECT_EQ(BackAim->Aim.GetScale3D().Z, 3.0);
	EXPECT_EQ(BackAim->Charge, 0.75f);
	ASSERT_EQ(Back.Get(2)->GetScriptStruct(), FGameplayAbilityTargetData_ActorArray::StaticStruct());
	EXPECT_EQ(Back.Get(2)->GetActors()[0].Get(), Objects.First);
	EXPECT_EQ(static_cast<const FGameplayAbilityTargetData_ActorArray*>(Back.Get(2))->SourceLocation.SourceActor, Objects.Second);
	EXPECT_NE(Back, Handle) << "read back, the entries are new objects";

	// Inside a reflected value (as remote-call arguments and replicated properties carry it), the
	// handle's own form is used and must be read to its last byte.
	FNetWriter Stream;
	// Takes the object map directly; no package map is set up by the caller on this route.
	Kestrune::Net::WriteStruct(*FGameplayAbilityTargetDataHandle::StaticStruct(), &Handle, Stream, Objects);
	FNetReader StreamReader(Stream.GetBytes());
	FGameplayAbilityTargetDataHandle FromStream;
	ASSERT_TRUE(Kestrune::Net::ReadStruct(*FGameplayAbilityTargetDataHandle::StaticStruct(), &FromStream, StreamReader, Objects));
	EXPECT_EQ(FromStream.Num(), 3);
}

TEST(TargetData, BrokenPayloadsFailTheRead)
{
	// Both objects stay null, as the payload below holds no references.
	const FTwoObjects Objects;
	FGameplayAbilityTargetDataHandle Handle(new FTargetDataTestAim());
	TArray<uint8> Bytes = Write(Handle, Objects);

	struct FRow
	{
		const TCHAR* Name;
		TArray<uint8> Bytes;
	};
	TArray<uint8> Truncated = Bytes;
	// Cuts one byte off the end, so the read runs out of data late, after most of the entry has
	// been taken in.
	Truncated.SetNum(Truncated.Num() - 1);
	TArray<uint8> TooMany = Bytes;
	// The first byte carries the number of entries; this asks for one more than the limit.
	TooMany[0] = uint8(FGameplayAbilityTargetDataHandle::MaxEntries + 1);
	TArray<uint8> UnknownKind = Bytes;
	// This byte falls within the text naming the entry's kind, so changing it gives a name that is
	// not registered.
	UnknownKind[5] = uint8('X');
	const FRow Rows[] = {
		{TEXT("truncated"), Truncated},
		{TEXT("more entries than allowed"), TooMany},
		{TEXT("unknown kind"), UnknownKind},
	};
	for (const FRow& Row : Rows)
	{
		FGameplayAbilityTargetDataHandle Back;
		EXPECT_FALSE(Read(Row.Bytes, Objects, Back)) << Row.Name;
		// Checked besides the result, because a caller that ignores the failure must not find a
		// partly filled handle.
		EXPECT_EQ(Back.Num(), 0) << Row.Name << ": nothing half read is kept";
	}

	// A block with bytes left over is refused as a whole.
	FNetWriter Stream;
	TArray<uint8> Padded = Bytes;
	// The handle's own bytes stay intact and one zero follows them, so only a check that the block
	// was used up can refuse it.
	Padded.Add(0);
	Stream.WriteBlock(Padded);
	FNetReader Reader(Stream.GetBytes());
	FGameplayAbilityTargetDataHandle Back;
	EXPECT_FALSE(Kestrune::Net::ReadStruct(*FGameplayAbilityTargetDataHandle::StaticStruct(), &Back, Reader, Objects));
	// The error must reach the outer reader, so that whatever is read after this value fails as
	// well.
	EXPECT_TRUE(Reader.IsError());
}

TEST(NetArchive, TagContainersArriveWithTheirParents)
{
	const FTwoObjects Objects;
	// Only the two full tags are put in; the parents are implied by their names.
	FGameplayTagContainer Sent = AbilityTest::Tags({TEXT("TargetDataTest.Mood.Happy.Very"), TEXT("TargetDataTest.Colour")});
	FNetWriter Stream;
	Kestrune::Net::WriteStruct(*FGameplayTagContainer::StaticStruct(), &Sent, Stream, Objects);
	FNetReader Reader(Stream.GetBytes());
	FGameplayTagContainer Received;
	ASSERT_TRUE(Kestrune::Net::ReadStruct(*FGameplayTagContainer::StaticStruct(), &Received, Reader, Objects));
	EXPECT_EQ(Received, Sent);
	EXPECT_TRUE(Received.HasTag(AbilityTest::Tag(TEXT("TargetDataTest.Mood.Happy")))) << "parents are rebuilt on arrival";
	// Rebuilt parents answer HasTag but do not become explicit members, so the exact query stays
	// false.
	EXPECT_FALSE(Received.HasTagExact(AbilityTest::Tag(TEXT("TargetDataTest.Mood"))));
}
