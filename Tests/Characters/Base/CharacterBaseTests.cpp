// The character base on one machine: its default subobjects, death and crouch notices, the movement
// notices, the move-ignore list, the controller it spawns from its behaviour data, the spawn and despawn
// hooks with the character subsystem, and validation of the character and its data assets.
#include "Characters/CharacterTestTypes.h"

#include "CoreFramework/CoreFrameworkTestSupport.h"

#include "Core/Logging/LogCapture.h"
#include "DEZaror/Voxel/GX_VoxelCollisionListener.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/Character/BehaviourComponentDataAsset.h"
#include "KestruneGame/Character/GX_CharacterSubsystem.h"
#include "KestruneGame/Components/KestruneSignificanceComponent.h"
#include "Object/UObject/DataValidation.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"
#include "Voxel/World/VoxelCollisionInvokerComponent.h"

#include <gtest/gtest.h>

using CharacterTest::EventLog;

namespace
{
	// Adds nothing to its parent. The test compares exact classes, so it can tell this controller
	// from a plain AAIController.
	class AAIControllerOfKind : public AAIController
	{
		KCLASS(AAIControllerOfKind, AAIController)
	};

	// A character kind with one behaviour asset naming ControllerClass (none when null).
	UTestCharacterKind* MakeKind(UClass* ControllerClass, bool bWithBehaviour = true)
	{
		// The parameters give two different ways of naming no controller: bWithBehaviour false
		// leaves Components empty, while a null ControllerClass gives a behaviour asset with
		// nothing in it. Both are separate cases in the controller test.
		UTestCharacterKind* Kind = NewObject<UTestCharacterKind>();
		if (bWithBehaviour)
		{
			UBehaviourComponentDataAsset* Behaviour = NewObject<UBehaviourComponentDataAsset>();
			Behaviour->AIController = ControllerClass;
			Kind->Components = {Behaviour};
		}
		return Kind;
	}

	// Spawns a character of Class with Kind as its data asset before it begins play.
	template <class T = AGX_CharacterBase>
	T* SpawnCharacter(UWorld* World, UCharacterPrimaryDataAsset* Kind, const FVector& Location = FVector::ZeroVector, UClass* Class = nullptr)
	{
		// T fixes the type of the returned pointer, and Class, when given, picks the class that is
		// really spawned. A failed spawn is handed back as null, so callers assert on the result.
		T* Character = World->SpawnActorDeferred<T>(Class ? Class : T::StaticClass(), FTransform(Location));
		if (Character)
		{
			Character->CharacterDataAsset = Kind;
			Character->FinishSpawning(FTransform(Location));
		}
		return Character;
	}
}

TEST(GX_CharacterBase, HasItsDefaultSubobjectsInOrderUnderTheirNames)
{
	FTestWorld World;
	AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>();
	ASSERT_NE(Character, nullptr);
	std::vector<std::string> Names;
	for (const UActorComponent* Component : Character->GetComponents())
	{
		// Names are collected in the order the actor lists its components, which makes the
		// comparison below a check of order as well as of naming.
		Names.push_back(*Component->GetName());
	}
	// After the engine character's capsule and movement, in the base's order.
	const std::vector<std::string> Expected = {"CollisionCylinder", "CharMoveComp", "AbilitySystemComponent", "VoxelInvokerComponent",
		"VoxelCollisionListener", "SignificanceComponent", "GridQueryManager"};
	// This must be an ASSERT: with fewer than seven names, begin() plus seven in the next line
	// would run past the end of the vector.
	ASSERT_GE(Names.size(), Expected.size());
	// Only the first seven are compared, so components added after them do not break the test.
	EXPECT_EQ(std::vector<std::string>(Names.begin(), Names.begin() + Expected.size()), Expected);

	ASSERT_NE(Character->AbilitySystemComponent, nullptr);
	EXPECT_TRUE(Character->AbilitySystemComponent->GetIsReplicated());
	EXPECT_EQ(Character->GetAbilitySystemComponent(), Character->AbilitySystemComponent);
	EXPECT_EQ(Character->GetKestruneAbilitySystemComponent(), Character->AbilitySystemComponent);
	ASSERT_NE(Character->VoxelLandscapeCollisionInvoker, nullptr);
	// Attached to the root, the invoker follows the character as it moves.
	EXPECT_EQ(Character->VoxelLandscapeCollisionInvoker->GetAttachParent(), Character->GetRootComponent());
	EXPECT_NE(Character->CollisionListener, nullptr);
	EXPECT_NE(Character->SignificanceComponent, nullptr);
	EXPECT_TRUE(Character->bReplicates);
	EXPECT_FLOAT_EQ(Character->Mass, 45.f);
	EXPECT_TRUE(Character->CharacterHeadOffset.IsNearlyZero());

	// The ability system's tags are the character's.
	const FGameplayTag Stunned = UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("CharacterTest.Status.Stunned")));
	// Stunned was registered just above, and registering a tag registers its parents too, so
	// Status can be requested here without being added itself.
	const FGameplayTag Status = UGameplayTagsManager::Get().RequestGameplayTag(FName(TEXT("CharacterTest.Status")));
	// The tag is put on the component but read back through the character, which shows that the
	// character passes tag queries on and keeps no list of its own.
	Character->AbilitySystemComponent->AddLooseGameplayTag(Stunned);
	FGameplayTagContainer Owned;
	Character->GetOwnedGameplayTags(Owned);
	EXPECT_TRUE(Owned.HasTagExact(Stunned));
	// Status was never added. It matches because the owned Stunned is its child, whereas
	// HasTagExact above accepts the very tag only.
	EXPECT_TRUE(Character->HasMatchingGameplayTag(Status));
	EXPECT_FALSE(Character->HasMatchingGameplayTag(UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("CharacterTest.Other")))));
}

TEST(GX_CharacterBase, DeathAndCrouchAreAnnouncedOncePerChange)
{
	FTestWorld World;
	AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>();
	ASSERT_NE(Character, nullptr);
	UCharacterEventRecorder* Recorder = NewObject<UCharacterEventRecorder>();
	// The recorder has to be listening before the first change, or the counts below would miss it.
	Recorder->Watch(Character);

	Character->SetIsDead(true);
	// Setting the value it already has raises nothing, so the count stays at one after two calls.
	Character->SetIsDead(true);
	EXPECT_EQ(Recorder->DeadChanges, 1);
	EXPECT_TRUE(Recorder->LastDead);
	EXPECT_TRUE(Character->GetIsDead());
	// Coming back to life is a change as well: the notice fires again, this time carrying false.
	Character->SetIsDead(false);
	EXPECT_EQ(Recorder->DeadChanges, 2);
	EXPECT_FALSE(Recorder->LastDead);

	// Uncrouching without a crouch raises nothing; crouching twice shrinks once.
	Character->OnEndCrouch(20.f, 20.f);
	// The character was not crouched yet, so ending a crouch has nothing to announce.
	EXPECT_EQ(Recorder->Unshrinks, 0);
	Character->OnStartCrouch(20.f, 20.f);
	Character->OnStartCrouch(20.f, 20.f);
	EXPECT_EQ(Recorder->Shrinks, 1);
	Character->OnEndCrouch(20.f, 20.f);
	Character->OnEndCrouch(20.f, 20.f);
	EXPECT_EQ(Recorder->Unshrinks, 1);
	// A new crouch after a full cycle is announced again. The guard therefore follows the current
	// state and is not a latch that fires once per character.
	Character->OnStartCrouch(20.f, 20.f);
	EXPECT_EQ(Recorder->Shrinks, 2);
}

TEST(GX_CharacterBase, JumpsLandingsAndLaunchesAreAnnounced)
{
	// Loaded before the world and its floor are made, and asserted, because everything below
	// depends on the character coming to rest on that floor.
	ASSERT_TRUE(CoreFrameworkTest::LoadProjectCollisionProfiles());
	FTestWorld World;
	FTestSceneBuilder Scene(World);
	Scene.Floor(FVector::ZeroVector, FVector2D(500.0, 500.0));
	// An actor's location is the centre of its capsule, so it is spawned 90 units up and not at
	// the height of the floor's origin.
	AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>(nullptr, FVector(0.0, 0.0, 90.0), FRotator(0.0, 0.0, 0.0));
	ASSERT_NE(Character, nullptr);
	UCharacterEventRecorder* Recorder = NewObject<UCharacterEventRecorder>();
	Recorder->Watch(Character);
	// One tick lets the movement find the floor. Without the ground check that follows, a later
	// failure to jump could simply mean that the character was still falling.
	World.Tick();
	ASSERT_TRUE(Character->GetCharacterMovement()->IsMovingOnGround());

	// Jump only records the request. The movement carries it out during the next tick, so the
	// count is read after that tick.
	Character->Jump();
	World.Tick();
	EXPECT_EQ(Recorder->Jumps, 1);
	// The limit of 600 ticks turns a landing that never comes into a failed assertion instead of
	// an endless loop.
	ASSERT_TRUE(World.TickUntil([&] { return Recorder->Landings > 0; }, 600));
	// Checked again after the flight: neither the time in the air nor the landing may count as
	// another jump.
	EXPECT_EQ(Recorder->Jumps, 1);
	EXPECT_EQ(Recorder->Landings, 1);

	Character->LaunchCharacter(FVector(100.0, 0.0, 300.0), true, true);
	// No tick lies between the launch and this check, so the launch notice is raised inside the
	// call, unlike the jump notice.
	ASSERT_EQ(Recorder->Launches.Num(), 1);
	// The notice carries the velocity exactly as it was passed, not one worked out from the
	// current movement.
	EXPECT_TRUE(Recorder->Launches[0].Equals(FVector(100.0, 0.0, 300.0)));
}

TEST(GX_CharacterBase, MoveIgnoreListHoldsAnActorOnceAndDropsEveryCopy)
{
	FTestWorld World;
	AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>();
	AActor* Boulder = World->SpawnActor<AActor>();
	AActor* Log = World->SpawnActor<AActor>();
	ASSERT_TRUE(Character && Boulder && Log);

	Character->IgnoreActorWhenMoving(Boulder, true);
	Character->IgnoreActorWhenMoving(Boulder, true);
	Character->IgnoreActorWhenMoving(Log, true);
	Character->IgnoreActorWhenMoving(nullptr, true);
	// Four calls leave two entries: the second Boulder is a duplicate and null is dropped, while
	// the order of first adding is kept.
	EXPECT_EQ(Character->MoveIgnoreActorsReplicated, (TArray<AActor*>{Boulder, Log}));
	// There are two lists, the replicated one and the one the getter returns, and each call has to
	// keep them in step.
	EXPECT_EQ(Character->GetMoveIgnoreActors(), (TArray<AActor*>{Boulder, Log}));

	// Copies put in by other code go too.
	Character->MoveIgnoreActorsReplicated.Add(Boulder);
	// The direct Add made the replicated list Boulder, Log, Boulder. One removal has to take out
	// both copies and leave Log; removing just the first match would keep the actor ignored.
	Character->IgnoreActorWhenMoving(Boulder, false);
	EXPECT_EQ(Character->MoveIgnoreActorsReplicated, (TArray<AActor*>{Log}));
	EXPECT_EQ(Character->GetMoveIgnoreActors(), (TArray<AActor*>{Log}));
}

TEST(GX_CharacterBase, SpawnsTheControllerItsBehaviourDataNames)
{
	FTestWorld World;
	// A null Expected means that the character must end up without a controller.
	struct FCase
	{
		const char* Label;
		UCharacterPrimaryDataAsset* Kind;
		UClass* Expected;
	};
	// APlayerController is a controller but not an AI controller, so that case shows that the
	// class is checked before it is used. The last two cases show that both the base class and a
	// subclass are accepted.
	const FCase Cases[] = {
		{"no data asset", nullptr, nullptr},
		{"no behaviour data", MakeKind(nullptr, false), nullptr},
		{"behaviour data without a controller class", MakeKind(nullptr), nullptr},
		{"a class that is not an AI controller", MakeKind(APlayerController::StaticClass()), nullptr},
		{"the engine's AI controller", MakeKind(AAIController::StaticClass()), AAIController::StaticClass()},
		{"an AI controller subclass", MakeKind(AAIControllerOfKind::StaticClass()), AAIControllerOfKind::StaticClass()},
	};
	for (const FCase& Case : Cases)
	{
		AGX_CharacterBase* Character = SpawnCharacter(World, Case.Kind, FVector(0.0, 0.0, 1000.0));
		ASSERT_NE(Character, nullptr) << Case.Label;
		Character->SpawnDefaultController();
		AController* Controller = Character->GetController();
		// Exact classes are compared, so getting a plain AAIController where the data names the
		// subclass would fail.
		EXPECT_EQ(Controller ? Controller->GetClass() : nullptr, Case.Expected) << Case.Label;
		if (Controller)
		{
			// Possession has to hold from both ends: the character knows its controller and the
			// controller knows its pawn.
			EXPECT_EQ(Controller->GetPawn(), Character) << Case.Label;
			EXPECT_TRUE(Controller->HasAnyFlags(RF_Transient)) << Case.Label;
			// A character that has a controller gets no second one.
			Character->SpawnDefaultController();
			// The same pointer is required, not just the same class, since a replacement of equal
			// class would otherwise go unnoticed.
			EXPECT_EQ(Character->GetController(), Controller) << Case.Label;
		}
	}

	// The engine's own AI controller class wins over the behaviour data.
	AGX_CharacterBase* WithEngineClass = World->SpawnActorDeferred<AGX_CharacterBase>(AGX_CharacterBase::StaticClass(), FTransform());
	WithEngineClass->CharacterDataAsset = MakeKind(AAIControllerOfKind::StaticClass());
	// The two sources name different classes, so the result shows which one won: the data asks for
	// AAIControllerOfKind, this member for AAIController, and AAIController is spawned.
	WithEngineClass->AIControllerClass = AAIController::StaticClass();
	WithEngineClass->FinishSpawning(FTransform());
	WithEngineClass->SpawnDefaultController();
	ASSERT_NE(WithEngineClass->GetController(), nullptr);
	EXPECT_EQ(WithEngineClass->GetController()->GetClass(), AAIController::StaticClass());
}

TEST(GX_CharacterBase, AnnouncesSpawnsAndDespawnsButNotTheEndOfPlayInEditor)
{
	FTestWorld World;
	UGX_CharacterSubsystem* Characters = World->GetSubsystem<UGX_CharacterSubsystem>();
	ASSERT_NE(Characters, nullptr);
	UCharacterEventRecorder* Recorder = NewObject<UCharacterEventRecorder>();
	// Bound before the first spawn, because the notice is raised while SpawnActor is still
	// running.
	Characters->OnCharacterSpawned.AddDynamic(Recorder, &UCharacterEventRecorder::HandleSpawned);
	Characters->OnCharacterDespawned.AddDynamic(Recorder, &UCharacterEventRecorder::HandleDespawned);

	// The log is shared through EventLog(), so it is emptied before each step and then holds the
	// entries of that step alone.
	EventLog().clear();
	FActorSpawnParameters Params;
	// The log entries contain the actor's name, so a fixed name is needed to compare them as text.
	Params.Name = FName(TEXT("Moose"));
	ARecordingCharacterBase* Moose = Cast<ARecordingCharacterBase>(World->SpawnActor(ARecordingCharacterBase::StaticClass(), nullptr, Params));
	ASSERT_NE(Moose, nullptr);
	// Comparing the whole vector pins the order and rules out extra entries. Despawning further
	// down mirrors it: here Spawned precedes OnSpawned, there OnDespawned precedes Despawned.
	EXPECT_EQ(EventLog(), (std::vector<std::string>{"Spawned Moose", "OnSpawned Moose"}));
	EXPECT_EQ(Characters->GetNumCharactersOfClass(ARecordingCharacterBase::StaticClass()), 1);

	// The end of a play-in-editor session: no despawn hook, no notice, still registered.
	EventLog().clear();
	// EndPlay is called directly with its reason, so the actor is not destroyed and only the
	// handling of that reason is tested.
	Moose->EndPlay(EEndPlayReason::EndPlayInEditor);
	EXPECT_TRUE(EventLog().empty());
	EXPECT_EQ(Characters->GetNumCharactersOfClass(ARecordingCharacterBase::StaticClass()), 1);

	Params.Name = FName(TEXT("Elk"));
	ARecordingCharacterBase* Elk = Cast<ARecordingCharacterBase>(World->SpawnActor(ARecordingCharacterBase::StaticClass(), nullptr, Params));
	ASSERT_NE(Elk, nullptr);
	EventLog().clear();
	ASSERT_TRUE(Elk->Destroy());
	EXPECT_EQ(EventLog(), (std::vector<std::string>{"OnDespawned Elk", "Despawned Elk"}));
	// Moose still counts, because its end of play left it registered. Elk made it two, and
	// destroying Elk brings it back to one.
	EXPECT_EQ(Characters->GetNumCharactersOfClass(ARecordingCharacterBase::StaticClass()), 1);
}

TEST(GX_CharacterBase, ValidationNeedsADataAsset)
{
	FTestWorld World;
	AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>();
	ASSERT_NE(Character, nullptr);
	FDataValidationContext Without;
	EXPECT_EQ(Character->IsDataValid(Without), EDataValidationResult::Invalid);
	ASSERT_EQ(Without.GetNumErrors(), 1);
	EXPECT_EQ(Without.GetErrors()[0].ToString(), FString(TEXT("CharacterDataAsset is null, not allowed on ")) + Character->GetName());

	// This asset has neither a character class nor a tag and would fail its own validation. The
	// character still passes, so it checks only that an asset is set, not what is in it.
	Character->CharacterDataAsset = NewObject<UTestCharacterKind>();
	// A fresh context, since the first one still holds its error and would spoil the count of
	// zero.
	FDataValidationContext With;
	EXPECT_NE(Character->IsDataValid(With), EDataValidationResult::Invalid);
	EXPECT_EQ(With.GetNumErrors(), 0);
}

TEST(CharacterPrimaryDataAsset, ValidatesInItsOrder)
{
	const FGameplayTag Moose = UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Character.Animal.Moose")));
	UCharacterComponentDataAsset* Dying = NewObject<UTestComponentData>();
	// The pointer stays non-null but the object counts as invalid, so a plain null check on the
	// component entries would let it through.
	Dying->MarkAsGarbage();
	struct FCase
	{
		const char* Label;
		bool bClass;
		bool bTag;
		uint8 Indents;
		TArray<UCharacterComponentDataAsset*> Components;
		EDataValidationResult Expected;
		// Errors and Warnings leave out the end of each message: the name of the asset is not
		// known until the loop creates it, and is appended there.
		std::vector<std::string> Errors;
		std::vector<std::string> Warnings;
	};
	// The table fixes the order of the checks. The null component case also lacks class and tag
	// and has three indents, yet only the component error is expected, so that check runs first
	// and returns. After it, a missing class is reported before a missing tag, and both are
	// reported together. Wrong indents only warn, and a complete asset gives NotValidated, not
	// Valid.
	const FCase Cases[] = {
		{"complete", true, true, 2, {}, EDataValidationResult::NotValidated, {}, {}},
		{"three indents warn only", true, true, 3, {}, EDataValidationResult::NotValidated, {}, {"TagIndents are not 2, which should be the criteria for characters! "}},
		{"no class", false, true, 2, {}, EDataValidationResult::Invalid, {"Character blueprint is nullptr, that's illegal! "}, {}},
		{"no tag", true, false, 2, {}, EDataValidationResult::Invalid, {"CharacterTag is not set, that's illegal! "}, {}},
		{"neither", false, false, 3, {}, EDataValidationResult::Invalid,
			{"Character blueprint is nullptr, that's illegal! ", "CharacterTag is not set, that's illegal! "},
			{"TagIndents are not 2, which should be the criteria for characters! "}},
		{"a null component entry stops validation", false, false, 3, {nullptr}, EDataValidationResult::Invalid,
			{"There are invalid Component Data Assets in "}, {}},
		{"a dying component entry stops validation", true, true, 2, {Dying}, EDataValidationResult::Invalid,
			{"There are invalid Component Data Assets in "}, {}},
	};
	for (const FCase& Case : Cases)
	{
		// Each case gets a new asset, so nothing set by an earlier row can leak into a later one.
		UTestCharacterKind* Kind = NewObject<UTestCharacterKind>();
		if (Case.bClass)
		{
			Kind->Character = AGX_CharacterBase::StaticClass();
		}
		if (Case.bTag)
		{
			Kind->CharacterTag = Moose;
		}
		Kind->TagIndentsAsType = Case.Indents;
		Kind->Components = Case.Components;
		FDataValidationContext Context;
		EXPECT_EQ(Kind->IsDataValid(Context), Case.Expected) << Case.Label;
		const FString Name = Kind->GetName();
		// An ASSERT, because the loop below indexes by the expected count and would read past the
		// end if fewer errors came back.
		ASSERT_EQ(Context.GetErrors().Num(), int32(Case.Errors.size())) << Case.Label;
		for (size_t Index = 0; Index < Case.Errors.size(); ++Index)
		{
			// Messages are compared position by position, so the right errors in the wrong order
			// fail too.
			EXPECT_EQ(Context.GetErrors()[int32(Index)].ToString(), FString(Case.Errors[Index].c_str()) + Name) << Case.Label;
		}
		ASSERT_EQ(Context.GetWarnings().Num(), int32(Case.Warnings.size())) << Case.Label;
		for (size_t Index = 0; Index < Case.Warnings.size(); ++Index)
		{
			EXPECT_EQ(Context.GetWarnings()[int32(Index)].ToString(), FString(Case.Warnings[Index].c_str()) + Name) << Case.Label;
		}
	}
}

TEST(CharacterComponentDataAsset, AScriptRefusalIsAnErrorWithItsMessage)
{
	UTestComponentData* Data = NewObject<UTestComponentData>();
	FDataValidationContext Accepted;
	EXPECT_EQ(Data->IsDataValid(Accepted), EDataValidationResult::NotValidated);
	EXPECT_EQ(Accepted.GetNumErrors(), 0);

	// The same object is validated again with only this flag changed, so the flag alone explains
	// the new result.
	Data->bRefuse = true;
	FDataValidationContext Refused;
	EXPECT_EQ(Data->IsDataValid(Refused), EDataValidationResult::Invalid);
	ASSERT_EQ(Refused.GetNumErrors(), 1);
	// The script's message is passed on unchanged, with no asset name added as in the messages of
	// the character kind.
	EXPECT_EQ(Refused.GetErrors()[0].ToString(), FString(TEXT("Walk speed must be positive")));
}

TEST(GX_CharacterBase, WithoutADataAssetGivesTheNeutralResults)
{
	FTestWorld World;
	AGX_CharacterBase* Character = SpawnCharacter(World, nullptr);
	ASSERT_NE(Character, nullptr);
	// Capturing starts after the spawn, so an error logged while spawning without data is not
	// counted here.
	FScopedLogCapture Capture(false);
	EXPECT_FALSE(Character->GetSpeakerTag().IsValid());
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Error, TEXT("no CharacterDataAsset was found for")), 1);
	Character->SpawnDefaultController();
	EXPECT_EQ(Character->GetController(), nullptr);
	Character->InitializeStartEquipment({});
	EXPECT_TRUE(Character->ReceiveGetSpeakerName().IsEmpty());
	// With no data to place the view, the transform falls back to that of the root component.
	EXPECT_TRUE(Character->GetDialogueViewTransform().Equals(Character->GetRootComponent()->GetComponentTransform()));
}
