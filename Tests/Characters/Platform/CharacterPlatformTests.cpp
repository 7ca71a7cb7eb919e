// The platform pieces under the characters: the flying default pawn and the spectators, the voxel
// collision invoker and listener, the dialogue participant interface, and the significance rating.
#include "Characters/CharacterTestTypes.h"

#include "CoreFramework/CoreFrameworkTestSupport.h"

#include "DEZaror/Voxel/GX_VoxelCollisionListener.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/DefaultPawn.h"
#include "Engine/GameFramework/FloatingPawnMovement.h"
#include "Engine/GameFramework/SpectatorPawn.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/Character/KestrunePawn.h"
#include "KestruneGame/Character/KestruneSpectatorPawn.h"
#include "KestruneGame/Components/KestruneSignificanceComponent.h"
#include "SignificanceManager/SignificanceManager.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"
#include "Voxel/World/VoxelCollisionInvokerComponent.h"
#include "Voxel/World/VoxelWorld.h"
#include "ZAVorovazov/GX_LocationGenSource.h"

#include <gtest/gtest.h>

namespace
{
	// Counts calls instead of setting a flag, so a second notification would be noticed.
	class UListenerProbe : public UObject
	{
		KCLASS(UListenerProbe, UObject)

	public:
		int32 Ready = 0;
		void HandleReady() { ++Ready; }
	};

	// Keeps the announcements in order, so a missing, repeated or misplaced one changes the list.
	class USignificanceProbe : public UObject
	{
		KCLASS(USignificanceProbe, UObject)

	public:
		std::vector<std::string> Levels;
		void Low() { Levels.push_back("low"); }
		void Medium() { Levels.push_back("medium"); }
		void High() { Levels.push_back("high"); }
	};
}

TEST(ADefaultPawn, FliesTowardItsInputAndStopsAtWalls)
{
	ASSERT_TRUE(CoreFrameworkTest::LoadProjectCollisionProfiles());
	FTestWorld World;
	FTestSceneBuilder Scene(World);
	// The size is given as half extents: a centre at X 520 less 20 puts the near face at X 500,
	// straight ahead of the pawn.
	Scene.Step(FVector(520.0, 0.0, 0.0), FVector2D(20.0, 400.0), 400.0);
	ADefaultPawn* Pawn = World->SpawnActor<ADefaultPawn>(nullptr, FVector(0.0, 0.0, 200.0), FRotator(0.0, 0.0, 0.0));
	ASSERT_NE(Pawn, nullptr);
	EXPECT_EQ(Pawn->GetCollisionComponent()->GetCollisionProfileName(), FName(TEXT("Pawn")));
	UFloatingPawnMovement* Movement = Cast<UFloatingPawnMovement>(Pawn->GetMovementComponent());
	ASSERT_NE(Movement, nullptr);

	for (int32 Frame = 0; Frame < 120; ++Frame)
	{
		// Input lasts for one tick only, so it is added again every frame. 120 frames make two
		// seconds of flight.
		Pawn->AddMovementInput(FVector(1.0, 0.0, 0.0), 1.f);
		World.Tick(1.f / 60.f);
		EXPECT_LE(Movement->Velocity.Size(), double(Movement->MaxSpeed) + 1e-3);
	}
	// Stopped by the block (its face at X 500) with the sphere's radius of room.
	EXPECT_NEAR(Pawn->GetActorLocation().X, 500.0 - 35.0, 2.0);
	EXPECT_NEAR(Pawn->GetActorLocation().Z, 200.0, 1e-3);

	// Without input it comes to rest.
	Pawn->SetActorLocation(FVector(0.0, 0.0, 200.0));
	// Starts at 600 along Y, clear of the block. Half a second without input must brake it to
	// rest, and the Y above zero shows that it coasted first rather than stopping dead.
	Movement->Velocity = FVector(0.0, 600.0, 0.0);
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		World.Tick(1.f / 60.f);
	}
	EXPECT_TRUE(Movement->Velocity.IsNearlyZero());
	EXPECT_GT(Pawn->GetActorLocation().Y, 0.0);
}

TEST(AKestruneSpectatorPawn, IsASpectatorThatOwnsItsClassTags)
{
	ASSERT_TRUE(CoreFrameworkTest::LoadProjectCollisionProfiles());
	FTestWorld World;
	AKestruneSpectatorPawn* Spectator = World->SpawnActor<AKestruneSpectatorPawn>();
	ASSERT_NE(Spectator, nullptr);
	EXPECT_NE(Cast<UFloatingPawnMovement>(Spectator->GetMovementComponent()), nullptr);
	ASSERT_NE(Spectator->LocationGenSource, nullptr);
	EXPECT_EQ(Spectator->LocationGenSource->GetFName(), FName(TEXT("LocationGenSource")));
	FVector Source;
	ASSERT_TRUE(Spectator->LocationGenSource->GetSourceLocation(Source));
	// The generation source reports its owner's position.
	EXPECT_TRUE(Source.Equals(Spectator->GetActorLocation()));
	ASpectatorPawn* Plain = World->SpawnActor<ASpectatorPawn>();
	ASSERT_NE(Plain, nullptr);
	EXPECT_EQ(Plain->GetCollisionComponent()->GetCollisionProfileName(), FName(TEXT("Spectator")));

	const FGameplayTag Watching = UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("CharacterTest.Spectating")));
	Spectator->OwnedTags.AddTag(Watching);
	FGameplayTagContainer Tags;
	// A leftover tag put in beforehand: GetOwnedGameplayTags must replace the container's content,
	// since appending would leave this tag and break the equality.
	Tags.AddTag(UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("CharacterTest.Stale"))));
	Spectator->GetOwnedGameplayTags(Tags);
	EXPECT_EQ(Tags, Spectator->OwnedTags);
	EXPECT_TRUE(Spectator->HasMatchingGameplayTag(Watching));

	AKestrunePawn* Pawn = World->SpawnActor<AKestrunePawn>(nullptr, FVector(0.0, 0.0, 100.0), FRotator(0.0, 0.0, 0.0));
	ASSERT_NE(Pawn, nullptr);
	EXPECT_TRUE(Pawn->PrimaryActorTick.bCanEverTick);
	// The navigation point lies BaseEyeHeight below the actor's location, so for this pawn its Z
	// is 100 - BaseEyeHeight.
	EXPECT_TRUE(Pawn->GetNavAgentLocation().Equals(Pawn->GetActorLocation() - FVector(0.0, 0.0, double(Pawn->BaseEyeHeight))));
}

TEST(UVoxelCollisionInvokerComponent, TellsTheVoxelWorldWhereCollisionIsWanted)
{
	FTestWorld World;
	// Deferred, so that the settings below are in place before FinishSpawning starts the actor.
	// With bCreateRuntimeOnBeginPlay off, no terrain exists until CreateRuntimeAndWait is called,
	// which the listener checks rely on.
	AVoxelWorld* Voxel = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform::Identity);
	Voxel->bCreateRuntimeOnBeginPlay = false;
	Voxel->SeedFunction = NAME_None;
	Voxel->MeshingParams.ChunkSize = 16;
	Voxel->Region = FVoxelChunkRegion(FIntVector(-1, -1, -1), FIntVector(0, 0, 0));
	Voxel->FinishSpawning(FTransform::Identity);

	AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>(nullptr, FVector(1000.0, 0.0, 0.0), FRotator(0.0, 0.0, 0.0));
	ASSERT_NE(Character, nullptr);
	// The sphere is centred on the character at X 1000. X 1400 is 400 away and inside the radius
	// of 500; the origin is 1000 away and outside.
	Character->VoxelLandscapeCollisionInvoker->SetRadius(500.f);
	EXPECT_EQ(UVoxelCollisionInvokerComponent::GetInvokers(World), (TArray<UVoxelCollisionInvokerComponent*>{Character->VoxelLandscapeCollisionInvoker}));
	EXPECT_TRUE(Voxel->IsCollisionWantedAt(FVector(1400.0, 0.0, 0.0)));
	EXPECT_FALSE(Voxel->IsCollisionWantedAt(FVector(0.0, 0.0, 0.0)));
	// A negative radius is clamped to 0.
	Character->VoxelLandscapeCollisionInvoker->SetRadius(-5.f);
	EXPECT_FLOAT_EQ(Character->VoxelLandscapeCollisionInvoker->GetRadius(), 0.f);

	// The listener of a character spawned before the terrain hears once when its collision stands.
	UListenerProbe* Probe = NewObject<UListenerProbe>();
	// Bound before the terrain is created, because the event fires during that creation and a
	// later binding would miss it.
	Character->CollisionListener->OnCollisionReady.AddDynamic(Probe, &UListenerProbe::HandleReady);
	EXPECT_FALSE(Character->CollisionListener->IsCollisionReady());
	ASSERT_TRUE(Voxel->CreateRuntimeAndWait().bSucceeded);
	EXPECT_TRUE(Character->CollisionListener->IsCollisionReady());
	EXPECT_EQ(Probe->Ready, 1);
	// A character spawned afterwards is ready at once.
	AGX_CharacterBase* Late = World->SpawnActor<AGX_CharacterBase>();
	EXPECT_TRUE(Late->CollisionListener->IsCollisionReady());

	// Destroying the character takes its invoker off the world's list at once, without a tick,
	// leaving the one of the later character.
	Character->Destroy();
	EXPECT_EQ(UVoxelCollisionInvokerComponent::GetInvokers(World), (TArray<UVoxelCollisionInvokerComponent*>{Late->VoxelLandscapeCollisionInvoker}));
}

TEST(GX_CharacterBase, SpeaksAsItsCharacterTag)
{
	FTestWorld World;
	const FGameplayTag Moose = UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Character.Animal.Moose")));
	UTestCharacterKind* Kind = NewObject<UTestCharacterKind>();
	Kind->CharacterTag = Moose;
	AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>();
	// Assigned after spawning, so GetSpeakerTag has to take the tag from the data asset as it
	// stands now, not from a copy made at spawn.
	Character->CharacterDataAsset = Kind;
	const IGX_DialogueParticipantInterface* Participant = Cast<IGX_DialogueParticipantInterface>(Character);
	ASSERT_NE(Participant, nullptr);
	EXPECT_EQ(Participant->GetSpeakerTag(), Moose);
	EXPECT_TRUE(Character->Implements<UGameplayTagAssetInterface>());
}

TEST(UKestruneSignificanceComponent, RatesByDistanceAndAnnouncesChanges)
{
	FTestWorld World;
	AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>();
	ASSERT_NE(Character, nullptr);
	UKestruneSignificanceComponent* Significance = Character->SignificanceComponent;
	struct FCase
	{
		double Distance;
		float Expected;
	};
	// Ratings are 2, 1 and 0 from near to far. Both limits belong to the nearer band: 2500 still
	// rates 2 and 2500.1 rates 1; 5000 still rates 1 and 5000.1 rates 0.
	for (const FCase& Case : {FCase{0.0, 2.f}, FCase{2500.0, 2.f}, FCase{2500.1, 1.f}, FCase{5000.0, 1.f}, FCase{5000.1, 0.f}, FCase{1e6, 0.f}})
	{
		EXPECT_FLOAT_EQ(Significance->RateDistance(Case.Distance), Case.Expected) << Case.Distance;
	}
	// On screen: ForceHighest raises within the render threshold; PreventLowest keeps it at medium.
	Character->GetCapsuleComponent()->SetLastRenderTime(World->GetTimeSeconds());
	Significance->ShouldRecentlyRenderedAlterSignificance = EWasRecentlyRenderedBehaviour::ForceHighest;
	EXPECT_FLOAT_EQ(Significance->RateDistance(9999.0), 2.f);
	// The render threshold excludes its own limit, unlike the distance bands: 9999 is raised to 2,
	// but 10000 keeps its plain rating of 0.
	EXPECT_FLOAT_EQ(Significance->RateDistance(10000.0), 0.f);
	Significance->ShouldRecentlyRenderedAlterSignificance = EWasRecentlyRenderedBehaviour::PreventLowest;
	// By distance alone 9000 would rate 0, and it is lifted to 1. The next check shows that a
	// rating already at 2 is not lowered.
	EXPECT_FLOAT_EQ(Significance->RateDistance(9000.0), 1.f);
	EXPECT_FLOAT_EQ(Significance->RateDistance(2000.0), 2.f);
	// Distance alone must decide from here on; the capsule still counts as rendered, so either
	// other setting would keep the last viewpoint below from rating low.
	Significance->ShouldRecentlyRenderedAlterSignificance = EWasRecentlyRenderedBehaviour::None;

	USignificanceManager* Manager = USignificanceManager::Get(World);
	ASSERT_NE(Manager, nullptr);
	USignificanceProbe* Probe = NewObject<USignificanceProbe>();
	Significance->OnEnterLowTreshold.AddDynamic(Probe, &USignificanceProbe::Low);
	Significance->OnEnterMediumTreshold.AddDynamic(Probe, &USignificanceProbe::Medium);
	Significance->OnEnterHighTreshold.AddDynamic(Probe, &USignificanceProbe::High);
	// The character stands at the origin, so X is the distance: 100 is high, 4000 medium, 4500
	// still medium and 9000 low. Four updates give three announcements, because staying in a band
	// says nothing. The first update does announce its level.
	for (const double X : {100.0, 4000.0, 4500.0, 9000.0})
	{
		Manager->Update({FTransform(FVector(X, 0.0, 0.0))});
	}
	EXPECT_EQ(Probe->Levels, (std::vector<std::string>{"high", "medium", "low"}));
	EXPECT_EQ(Significance->SignificanceLevel, ESignificanceLevel::LowSignificance);
}
