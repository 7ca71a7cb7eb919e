// Map content: the static boxes and placed actors of a map document built into a world, with their property
// values; every fault (malformed document, unknown member, class or property, a box without size) refused
// with the place named and nothing left built; a map without a file is an empty world.
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/GameMapContent.h"
#include "Engine/World/World.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

// Builds JSON map documents into fresh test worlds and compares the number of live actors before
// and after, so a refused document shows up as a count that moved. The actor class is what the
// "actors" entries name; its two editable properties receive the values under "properties". Both
// tests that place it call StaticClass() first, before the builder looks the class up by name. The
// last test goes through map names instead of document text.
class AGameMapContentTestActor : public AActor
{
	KCLASS(AGameMapContentTestActor, AActor, KPROPERTY(Count, CPF_Edit), KPROPERTY(Label, CPF_Edit))

public:
	int32 Count = 0;
	FString Label;
};

namespace
{
	// Skips null entries, invalid actors and actors whose destruction has begun, so an actor still
	// in the list after being taken back does not count as left over.
	int32 LiveActors(UWorld* World)
	{
		int32 Count = 0;
		for (const AActor* Actor : World->GetActorList())
		{
			Count += Actor != nullptr && IsValid(Actor) && !Actor->IsActorBeingDestroyed() ? 1 : 0;
		}
		return Count;
	}
}

TEST(GameMapContent, BoxesAndActorsWithTheirPropertiesAreBuilt)
{
	FTestWorld World;
	AGameMapContentTestActor::StaticClass();
	// A new world may hold actors of its own, so the result is compared with this count and not
	// with zero.
	const int32 Before = LiveActors(World);
	FString Error;
	TArray<AActor*> Actors;
	ASSERT_TRUE(FGameMapContent::BuildFromText(World, TEXT(R"({
		"boxes": [{"center": [0, 0, -10], "halfExtent": [800, 800, 10]}, {"center": [500, 0, 50], "halfExtent": [50, 50, 50], "yaw": 45}],
		"actors": [{"class": "AGameMapContentTestActor", "location": [100, 200, 300], "properties": {"Count": 7, "Label": "here"}}]
	})"), Error, &Actors)) << *Error;
	// Two boxes and one placed actor give three: a box becomes an actor too. The Actors array
	// receives just the placed one, hence its length of 1.
	EXPECT_EQ(LiveActors(World), Before + 3);
	ASSERT_EQ(Actors.Num(), 1);
	const AGameMapContentTestActor* Placed = Cast<AGameMapContentTestActor>(Actors[0]);
	ASSERT_NE(Placed, nullptr);
	EXPECT_EQ(Placed->Count, 7);
	EXPECT_EQ(Placed->Label, FString(TEXT("here")));

	// The floor blocks: a line down hits its top.
	FHitResult Hit;
	// At X -300 the line runs clear of the second box, which stands around X 500, and meets the
	// floor. Its centre is at Z -10 with a half height of 10, so its top is at 0.
	EXPECT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(-300.0, 0.0, 100.0), FVector(-300.0, 0.0, -100.0), ECC_WorldStatic));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 0.0, 1e-3);
}

TEST(GameMapContent, FaultsAreRefusedWithThePlaceAndNothingBuilt)
{
	FTestWorld World;
	AGameMapContentTestActor::StaticClass();
	const int32 Before = LiveActors(World);
	struct FCase
	{
		const char* Label;
		const TCHAR* Json;
		const TCHAR* Says;
	};
	const FCase Cases[] = {
		{"malformed", TEXT("{\"boxes\": ["), TEXT("")},
		{"not an object", TEXT("[]"), TEXT("not a JSON object")},
		{"unknown member", TEXT(R"({"floors": []})"), TEXT("unknown member \"floors\"")},
		{"flat box", TEXT(R"({"boxes": [{"center": [0, 0, 0], "halfExtent": [10, 10, 0]}]})"), TEXT("boxes[0].halfExtent")},
		{"short vector", TEXT(R"({"boxes": [{"center": [0, 0], "halfExtent": [10, 10, 10]}]})"), TEXT("boxes[0].center")},
		{"unknown class", TEXT(R"({"actors": [{"class": "NoSuchActor", "location": [0, 0, 0]}]})"), TEXT("actors[0].class")},
		{"unknown property", TEXT(R"({"boxes": [{"center": [0, 0, 0], "halfExtent": [10, 10, 10]}],
			"actors": [{"class": "AGameMapContentTestActor", "location": [0, 0, 0], "properties": {"Cuont": 1}}]})"), TEXT("actors[0].properties")},
	};
	for (const FCase& Case : Cases)
	{
		FString Error;
		EXPECT_FALSE(FGameMapContent::BuildFromText(World, Case.Json, Error)) << Case.Label;
		EXPECT_TRUE(Error.Contains(Case.Says)) << Case.Label << ": " << *Error;
		EXPECT_FALSE(Error.IsEmpty()) << Case.Label;
		// The cases share one world, so a leftover would also upset the later ones. The last case
		// is the hardest: its box is valid and the fault sits in an actor after it, yet the box
		// must not remain.
		EXPECT_EQ(LiveActors(World), Before) << Case.Label;
	}
}

TEST(GameMapContent, AMapWithoutAFileIsAnEmptyWorldAndNamesArePlain)
{
	FTestWorld World;
	const int32 Before = LiveActors(World);
	FString Error;
	EXPECT_TRUE(FGameMapContent::BuildMap(World, TEXT("NoSuchMapAnywhere"), Error)) << *Error;
	EXPECT_EQ(LiveActors(World), Before);
	// A name with path parts fails outright. Treating it as a map without a file would have
	// returned true, as in the call above.
	EXPECT_FALSE(FGameMapContent::BuildMap(World, TEXT("../Config/DefaultEngine"), Error));
	EXPECT_FALSE(FGameMapContent::IsValidMapName(TEXT("")));
	EXPECT_FALSE(FGameMapContent::IsValidMapName(TEXT("a/b")));
	EXPECT_TRUE(FGameMapContent::IsValidMapName(TEXT("NavDebug_FloorWithHole")));
}
