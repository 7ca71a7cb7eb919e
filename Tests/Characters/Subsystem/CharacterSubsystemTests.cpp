// The character subsystem's registry by exact class on the server and on a client, the navigation
// radii and relevancy it sets on the authority only, and the character function library.
#include "Characters/CharacterTestTypes.h"

#include "CoreFramework/Players/PlayerTestSupport.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/AI/Navigation/NavigationInvokerComponent.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "KestruneGame/Character/GX_CharacterSubsystem.h"
#include "KestruneGame/Development/KestruneTags.h"
#include "TestSupport/TestWorld.h"
#include "Voxel/World/VoxelCollisionInvokerComponent.h"
#include "ZIDereVidad/GX_GridInstanceComponent.h"
#include "ZIDereVidad/GX_GridQueryFunctionLibrary.h"
#include "ZIDereVidad/GX_GridQuerySubsystem.h"

#include <gtest/gtest.h>

namespace
{
	// A character that asks for navigation around it.
	class ANavigatingCharacter : public ARecordingCharacterBase
	{
		KCLASS(ANavigatingCharacter, ARecordingCharacterBase)

	public:
		// The invoker is a default subobject, so the server's character and the client's replica
		// both have one and their radii can be compared.
		ANavigatingCharacter() { NavigationInvoker = CreateDefaultSubobject<UNavigationInvokerComponent>(FName(TEXT("NavigationInvoker"))); }
		UNavigationInvokerComponent* NavigationInvoker = nullptr;
	};

	template <class T>
	T* Spawn(UWorld* World)
	{
		return World->SpawnActor<T>();
	}
}

TEST(GX_CharacterSubsystem, RegistersCharactersByTheirExactClass)
{
	FTestWorld World;
	UGX_CharacterSubsystem* Characters = World->GetSubsystem<UGX_CharacterSubsystem>();
	ASSERT_NE(Characters, nullptr);
	ARecordingCharacterBase* First = Spawn<ARecordingCharacterBase>(World);
	ARecordingCharacterBase* Second = Spawn<ARecordingCharacterBase>(World);
	ARecordingCharacterSubclass* Derived = Spawn<ARecordingCharacterSubclass>(World);
	ASSERT_TRUE(First && Second && Derived);

	// The map is keyed by the class itself, so this entry holds First and Second but not Derived,
	// even though Derived is a subclass.
	const FRegisteredCharacters* Base = Characters->Characters.Find(ARecordingCharacterBase::StaticClass());
	ASSERT_NE(Base, nullptr);
	EXPECT_EQ(Base->Characters.Num(), 2);
	EXPECT_TRUE(Base->Characters.Contains(First) && Base->Characters.Contains(Second));
	EXPECT_EQ(Characters->GetNumCharactersOfClass(ARecordingCharacterSubclass::StaticClass()), 1);
	// All three characters descend from AGX_CharacterBase, yet its count is 0: nothing is added up
	// along the class hierarchy.
	EXPECT_EQ(Characters->GetNumCharactersOfClass(AGX_CharacterBase::StaticClass()), 0);

	First->Destroy();
	Derived->Destroy();
	EXPECT_EQ(Characters->GetNumCharactersOfClass(ARecordingCharacterBase::StaticClass()), 1);
	// An emptied set stays in the map.
	ASSERT_NE(Characters->Characters.Find(ARecordingCharacterSubclass::StaticClass()), nullptr);
	// A count of 0 is also the answer for a class with no entry, so the Find above is what shows
	// that the emptied entry is still there.
	EXPECT_EQ(Characters->GetNumCharactersOfClass(ARecordingCharacterSubclass::StaticClass()), 0);

	// A despawn of a class never registered is an error and changes nothing.
	FScopedLogCapture Capture(false);
	// NewObject makes the character without spawning it, so no spawn notice was sent and its exact
	// class has no entry in the map.
	AGX_CharacterBase* Stray = NewObject<AGX_CharacterBase>();
	Characters->BroadcastCharacterDespawn(Stray);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Error,
				  TEXT("UGX_CharacterSubsystem::BroadcastCharacterDespawn When despawning character")),
		1);
	// Null is accepted by both notices and adds no key.
	Characters->BroadcastCharacterSpawn(nullptr);
	Characters->BroadcastCharacterDespawn(nullptr);
	// The two keys are the recording base and its subclass; neither the stray nor the null calls
	// added a third.
	EXPECT_EQ(Characters->Characters.Num(), 2);
	// No world owns this object, so it is given up by hand instead of through Destroy.
	Stray->MarkAsGarbage();
}

// The same class is followed on both sides of a connection: the server's copy gets its radii from
// the settings, while the client's copy is counted but keeps the values it was built with.
TEST(GX_CharacterSubsystem, SetsNavigationOnTheServerAndOnlyRegistersOnClients)
{
	PlayerTest::FPlayerSession Session;
	Session.Connect();
	const UKestruneNavigationDeveloperSettings* Settings = GetDefault<UKestruneNavigationDeveloperSettings>();
	ANavigatingCharacter* Character = Spawn<ANavigatingCharacter>(Session.Server);
	ASSERT_NE(Character, nullptr);
	// There is no tick between the spawn and these checks, so the settings have to be applied
	// during the spawn itself.
	EXPECT_FLOAT_EQ(Character->NavigationInvoker->GetGenerationRadius(), Settings->NavigationInvokerGenerationRadius);
	EXPECT_FLOAT_EQ(Character->NavigationInvoker->GetRemovalRadius(), Settings->NavigationInvokerRemovalRadius);
	EXPECT_FLOAT_EQ(Character->VoxelLandscapeCollisionInvoker->GetRadius(), Settings->VoxelLandscapeCollisionInvokerRadius);
	// The capsule is taken out of navigation on the server; the replica's capsule further down
	// still affects it.
	EXPECT_FALSE(Character->GetCapsuleComponent()->CanEverAffectNavigation());
	EXPECT_FALSE(Character->GetCapsuleComponent()->bDynamicObstacle);

	Session.Tick(3);
	ANavigatingCharacter* Replica = Session.ReplicaOf<ANavigatingCharacter>(Character, 0);
	ASSERT_NE(Replica, nullptr);
	UGX_CharacterSubsystem* ClientCharacters = Session.Client(0)->GetSubsystem<UGX_CharacterSubsystem>();
	ASSERT_NE(ClientCharacters, nullptr);
	// Being counted here shows that the client's subsystem did handle the spawn, so the default
	// radii below are not due to a missed notice.
	EXPECT_EQ(ClientCharacters->GetNumCharactersOfClass(ANavigatingCharacter::StaticClass()), 1);
	// The client's values are compared with the class defaults rather than the settings, because
	// nothing on the client is meant to change them.
	const UNavigationInvokerComponent* Defaults = GetDefault<UNavigationInvokerComponent>();
	EXPECT_FLOAT_EQ(Replica->NavigationInvoker->GetGenerationRadius(), Defaults->GetGenerationRadius());
	EXPECT_FLOAT_EQ(Replica->VoxelLandscapeCollisionInvoker->GetRadius(), GetDefault<UVoxelCollisionInvokerComponent>()->GetRadius());
	EXPECT_TRUE(Replica->GetCapsuleComponent()->CanEverAffectNavigation());

	// The client's despawn notice follows the replica's end.
	Character->Destroy();
	// The server's destroy has to travel to the client before the replica ends and leaves the
	// client's registry.
	Session.Tick(3);
	EXPECT_EQ(ClientCharacters->GetNumCharactersOfClass(ANavigatingCharacter::StaticClass()), 0);
}

TEST(GX_CharacterFunctionLibrary, FeetAreTheCapsuleBottomWhateverTheScale)
{
	FTestWorld World;
	AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>(nullptr, FVector(10.0, 20.0, 300.0), FRotator(0.0, 90.0, 0.0));
	ASSERT_NE(Character, nullptr);
	// The half height is 50, so with the actor at height 300 the feet are expected at 300 - 50 =
	// 250.
	Character->GetCapsuleComponent()->SetCapsuleSize(30.f, 50.f, false);
	for (const double Scale : {1.0, 2.0})
	{
		Character->SetActorScale3D(FVector(Scale));
		const FTransform Feet = UGX_CharacterFunctionLibrary::GetFeetTransform(Character);
		// The expected height is 250 at scale 1 and at scale 2 alike: the scale shows up in the
		// transform's own scale, not in how far down the feet are.
		EXPECT_TRUE(Feet.GetLocation().Equals(FVector(10.0, 20.0, 250.0))) << "scale " << Scale;
		EXPECT_TRUE(Feet.GetScale3D().Equals(FVector(Scale))) << "scale " << Scale;
		EXPECT_TRUE(Feet.GetRotation().Equals(Character->GetActorQuat())) << "scale " << Scale;
	}
	AActor* Plain = World->SpawnActor<AActor>();
	// A plain actor has no capsule to measure, so the result is the identity transform and not the
	// actor's own.
	EXPECT_TRUE(UGX_CharacterFunctionLibrary::GetFeetTransform(Plain).Equals(FTransform::Identity));

	EXPECT_FALSE(UGX_CharacterFunctionLibrary::IsDead(Character));
	Character->SetIsDead(true);
	EXPECT_TRUE(UGX_CharacterFunctionLibrary::IsDead(Character));
	// An actor that is not a character, and null, both count as not dead, so callers need no check
	// of their own.
	EXPECT_FALSE(UGX_CharacterFunctionLibrary::IsDead(Plain));
	EXPECT_FALSE(UGX_CharacterFunctionLibrary::IsDead(nullptr));
}

// One server holds pawns under every kind of control, and each is put to the same question. Then
// the connected client is asked about its copies, because the answer depends on the machine that
// asks.
TEST(GX_CharacterFunctionLibrary, EveryLocalPlayersPawnIsLocallyControlledOnAListenServer)
{
	PlayerTest::FPlayerSession Session;
	AKestrunePlayerController* Remote = Session.Join(TEXT("Remote"));
	ASSERT_NE(Remote, nullptr);
	UWorld* Server = Session.Server;

	// Two players at the host's machine.
	ULocalPlayer* FirstPlayer = NewObject<ULocalPlayer>();
	// Local players are made directly, without a game instance, and then tied to the controllers
	// below. That link is what makes those controllers local.
	ULocalPlayer* SecondPlayer = NewObject<ULocalPlayer>();
	APlayerController* FirstLocal = Server->SpawnActor<APlayerController>();
	// Two local controllers are needed to show that the check is not limited to the first player
	// on the machine.
	APlayerController* SecondLocal = Server->SpawnActor<APlayerController>();
	FirstLocal->SetPlayer(FirstPlayer);
	SecondLocal->SetPlayer(SecondPlayer);
	// The AI controller also runs on this server, yet its pawn is expected to answer false: the
	// question is about local players, not about where the controller runs.
	AAIController* Brain = Server->SpawnActor<AAIController>();

	AGX_CharacterBase* FirstPawn = Server->SpawnActor<AGX_CharacterBase>();
	AGX_CharacterBase* SecondPawn = Server->SpawnActor<AGX_CharacterBase>();
	AGX_CharacterBase* AIPawn = Server->SpawnActor<AGX_CharacterBase>();
	AGX_CharacterBase* RemotePawn = Server->SpawnActor<AGX_CharacterBase>();
	// This pawn is left without a controller on purpose, to cover the case where there is nobody
	// to ask.
	AGX_CharacterBase* Unpossessed = Server->SpawnActor<AGX_CharacterBase>();
	FirstLocal->Possess(FirstPawn);
	SecondLocal->Possess(SecondPawn);
	Brain->Possess(AIPawn);
	Remote->Possess(RemotePawn);
	// Pawns and their possession need a few ticks to reach the client, whose copies are looked up
	// after the table.
	Session.Tick(5);

	struct FCase
	{
		// The label is printed on failure, because all cases share one assertion.
		const char* Label;
		const AActor* Actor;
		bool bExpected;
	};
	const FCase Cases[] = {
		{"the first local player's pawn", FirstPawn, true},
		{"the second local player's pawn", SecondPawn, true},
		{"an AI pawn", AIPawn, false},
		{"a remote player's pawn", RemotePawn, false},
		{"a pawn without controller", Unpossessed, false},
		{"a controller is no pawn", FirstLocal, false},
		{"no actor", nullptr, false},
	};
	for (const FCase& Case : Cases)
	{
		// A controller is an actor but not a pawn, and null is no actor at all; both have to come
		// out false rather than fail.
		EXPECT_EQ(UGX_CharacterFunctionLibrary::IsLocallyControlled(Case.Actor), Case.bExpected) << Case.Label;
	}
	// On the remote player's machine its own copy is the local one.
	AGX_CharacterBase* RemoteCopy = Session.ReplicaOf<AGX_CharacterBase>(RemotePawn, 0);
	ASSERT_NE(RemoteCopy, nullptr);
	// The same pawn answered false on the server. Here its possessing controller belongs to this
	// machine's player, so the answer turns to true.
	EXPECT_TRUE(UGX_CharacterFunctionLibrary::IsLocallyControlled(RemoteCopy));
	AGX_CharacterBase* AICopy = Session.ReplicaOf<AGX_CharacterBase>(AIPawn, 0);
	ASSERT_NE(AICopy, nullptr);
	// The AI pawn is not local on the client either, so it is false on both machines.
	EXPECT_FALSE(UGX_CharacterFunctionLibrary::IsLocallyControlled(AICopy));

	// The local players were created outside any world, so ending the session does not dispose of
	// them.
	FirstPlayer->MarkAsGarbage();
	SecondPlayer->MarkAsGarbage();
}

// A character files itself by position under the pawn tag. The test queries a small sphere at its
// first place, at the place it moves to, and once more after it is destroyed.
TEST(GX_CharacterBase, IsFiledInTheGridQueryAsAPawnAndFollowedThere)
{
	const FGameplayTag PawnTag = UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("GridQuery.Pawn")));
	UKestruneTags* Tags = GetMutableDefault<UKestruneTags>();
	// The tags live in a class default object shared by the whole process, so the old value is
	// kept and put back at the end.
	const FGameplayTag Previous = Tags->TagGridQuery.GridQuery_Pawn;
	// The tag is set before the character is spawned, since its grid component carries the tag
	// from the start.
	Tags->TagGridQuery.GridQuery_Pawn = PawnTag;
	{
		// The inner scope ends the world before the tag is restored, so no character is alive
		// while the tag changes.
		FTestWorld World;
		AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>(nullptr, FVector(1000.0, 0.0, 0.0), FRotator(0.0, 0.0, 0.0));
		ASSERT_NE(Character, nullptr);
		ASSERT_NE(Character->GridInstanceComponent, nullptr);
		EXPECT_EQ(Character->GridInstanceComponent->GetFName(), FName(TEXT("GridQueryManager")));
		EXPECT_EQ(Character->GridInstanceComponent->GridTag, PawnTag);
		EXPECT_TRUE(Character->GridInstanceComponent->bRegisterOwnerAtBeginPlay);
		EXPECT_TRUE(Character->GridInstanceComponent->bFollowOwnerMovement);

		UGX_GridQuerySubsystem* Grid = UGX_GridQuerySubsystem::Get(World.Get());
		ASSERT_NE(Grid, nullptr);
		FGameplayTagContainer Pawns;
		Pawns.AddTag(PawnTag);
		// The query is centred on the spawn point with a radius of 200, so the character is the
		// one pawn it can find.
		const TArray<FGX_GridQueryItem> Near = Grid->QuerySphere(FVector(1000.0, 0.0, 0.0), 200.0, Pawns);
		EXPECT_EQ(UGX_GridQueryFunctionLibrary::ConvertToActorArray(World.Get(), Near), (TArray<AActor*>{Character}));

		// It moves: the grid follows.
		Character->SetActorLocation(FVector(-3000.0, 0.0, 0.0));
		// The new place is 4000 units from the old one, far beyond the radius of 200, so one
		// stored position cannot satisfy both queries. The tick gives the grid its chance to
		// follow.
		World.Tick();
		// The old place has to be empty too: a grid that added the new position without dropping
		// the old one would fail here.
		EXPECT_TRUE(Grid->QuerySphere(FVector(1000.0, 0.0, 0.0), 200.0, Pawns).IsEmpty());
		EXPECT_EQ(UGX_GridQueryFunctionLibrary::ConvertToActorArray(World.Get(), Grid->QuerySphere(FVector(-3000.0, 0.0, 0.0), 200.0, Pawns)),
			(TArray<AActor*>{Character}));
		Character->Destroy();
		// There is no tick after Destroy, so the character has to leave the grid at once, before
		// an actor on its way out can be returned by a query.
		EXPECT_TRUE(Grid->QuerySphere(FVector(-3000.0, 0.0, 0.0), 200.0, Pawns).IsEmpty());
	}
	Tags->TagGridQuery.GridQuery_Pawn = Previous;
}
