// The character spawning subsystem in a running engine: handles from 0, the road from tag to data asset
// to class (resident assets queued inside the request call), the per-tick budget measured on an injected
// clock, the flush, the spawn transform rules with live and destroyed targets, the identity set before
// construction finishes, the order of the callbacks, and requests that can never spawn.
#include "CoreFramework/CoreFrameworkTestSupport.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Assets/AssetManager.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityComponent.h"
#include "KestruneGame/Character/Spawning/GX_CharacterSpawningSubsystem.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Engine/Assets/PrimaryDataAsset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
	// Half the capsule height of the test characters.
	constexpr float HalfHeight = 90.f;

	class ASpawnTestCharacter : public ACharacter
	{
		KCLASS(ASpawnTestCharacter, ACharacter)

	public:
		// The transform test relies on this size: a request at Z 50 must put the actor at 50 + 90
		// = 140, so that the capsule's bottom rests on the requested point.
		ASpawnTestCharacter() { GetCapsuleComponent()->SetCapsuleSize(30.f, HalfHeight, false); }
	};

	// Twice as tall through its capsule's scale.
	class ASpawnTestTallCharacter : public ASpawnTestCharacter
	{
		KCLASS(ASpawnTestTallCharacter, ASpawnTestCharacter)

	public:
		// The unscaled half height stays 90 and the scale makes it 180, so a spawn that ignored
		// the scale would come out 90 too low.
		ASpawnTestTallCharacter() { GetCapsuleComponent()->SetRelativeScale3D(FVector(1.0, 1.0, 2.0)); }
	};

	// Notes what its owner had been through when the identity arrived.
	class USpawnTestIdentityComponent : public UGX_OrvelIdentityComponent
	{
		KCLASS(USpawnTestIdentityComponent, UGX_OrvelIdentityComponent)

	public:
		int32 Updates = 0;
		bool bOwnerInitialized = false;
		bool bOwnerBegunPlay = false;

		// Records the owner's state at the moment of the call. The flags describe the latest call,
		// so they speak for the first one only while Updates is 1.
		void UpdateIdentity() override
		{
			++Updates;
			const AActor* Owner = GetOwner();
			bOwnerInitialized = Owner && Owner->IsActorInitialized();
			bOwnerBegunPlay = Owner && Owner->HasActorBegunPlay();
		}
	};

	class ASpawnTestIdentityCharacter : public ASpawnTestCharacter
	{
		KCLASS(ASpawnTestIdentityCharacter, ASpawnTestCharacter)

	public:
		ASpawnTestIdentityCharacter() { Identity = CreateDefaultSubobject<USpawnTestIdentityComponent>(FName(TEXT("Identity"))); }

		USpawnTestIdentityComponent* Identity = nullptr;
		FName NameAtBeginPlay;

		// The name is copied at this moment, so a test can tell an identity that was there at
		// begin play from one that arrived later.
		void BeginPlay() override
		{
			Super::BeginPlay();
			NameAtBeginPlay = Identity->CharacterIdentity.IdentityName;
		}
	};

	class ASpawnTestProp : public AActor
	{
		KCLASS(ASpawnTestProp, AActor)
	};

	// A target that stays where it is put: a plain scene component as its root.
	class ASpawnTestMarker : public AActor
	{
		KCLASS(ASpawnTestMarker, AActor)

	public:
		ASpawnTestMarker() { SetRootComponent(CreateDefaultSubobject<USceneComponent>(FName(TEXT("Root")))); }
	};

	// A primary asset of a character-like type that is not a character data asset.
	class USpawnTestOddKind : public UPrimaryDataAsset
	{
		KCLASS(USpawnTestOddKind, UPrimaryDataAsset)

	public:
		// The class default object answers an invalid id, so only real instances count as assets.
		// An asset named Thing answers the type "Character.Odd" with the name Thing, which matches
		// the tag "Character.Odd.Thing".
		FPrimaryAssetId GetPrimaryAssetId() const override
		{
			return IsTemplate() ? FPrimaryAssetId() : FPrimaryAssetId(FPrimaryAssetType(TEXT("Character.Odd")), GetFName());
		}
	};

	// A script listener for the script form of the request.
	class USpawnTestListener : public UObject
	{
		KCLASS(USpawnTestListener, UObject)

	public:
		TArray<FGX_CharacterSpawnHandle> Handles;
		void HandleSpawned(FGameplayTag CharacterTag, ACharacter* SpawnedCharacter, FGX_CharacterSpawnHandle SpawnHandleId)
		{
			Handles.Add(SpawnHandleId);
		}
	};

	// Gives each test a content folder of its own, such as SpawnTests0 and then SpawnTests1.
	// Several tests write a "Kinds/Runner" asset, and separate folders keep their files and object
	// paths apart.
	std::string UniqueRoot()
	{
		static std::atomic<int> Counter{0};
		return "SpawnTests" + std::to_string(Counter++);
	}

	FString Str(const std::string& Text) { return FString(Text.c_str()); }

	FGameplayTag Tag(const std::string& Name) { return FGameplayTag::RequestGameplayTag(FName(*Str(Name))); }

	// One successful spawn as the global event reported it. The character pointer is not owned and
	// is of use only while the engine runs.
	struct FSpawnRecord
	{
		FGameplayTag CharacterTag;
		ACharacter* Character = nullptr;
		FGX_CharacterSpawnHandle Handle;
		// The transform at the spawn (characters fall afterwards).
		FVector Location;
		FRotator Rotation;
	};

	// Runs each test in a fresh engine with its own content folder. Tests add character kinds as
	// JSON files, send requests and tick; a listener on the global spawn event fills Spawned and
	// Events, which the tests then check. Failed requests leave no entry there, so tests on
	// failure bind their own callbacks.
	class CharacterSpawningTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The classes are touched first so that the JSON written by the tests can name them by
			// script path.
			ASpawnTestCharacter::StaticClass();
			ASpawnTestTallCharacter::StaticClass();
			USpawnTestIdentityComponent::StaticClass();
			ASpawnTestIdentityCharacter::StaticClass();
			ASpawnTestProp::StaticClass();
			ASpawnTestMarker::StaticClass();
			USpawnTestOddKind::StaticClass();
			USpawnTestListener::StaticClass();
			// Tag looks names up in the tag manager, so each tag a test uses has to be in this
			// list. A new kind needs a new entry here.
			for (const char* Name : {"Character", "Character.Test.Runner", "Character.Test.Walker", "Character.Test.Tall",
					 "Character.Test.Ylva", "Character.Test.Nobody", "Character.Test.Gone", "Character.Test.Classless",
					 "Character.Test.Ghost", "Character.Test.Prop", "Character.Odd.Thing"})
			{
				UGameplayTagsManager::Get().AddNativeGameplayTag(FName(*Str(Name)));
			}
			ASSERT_TRUE(CoreFrameworkTest::LoadProjectCollisionProfiles());
			Root = UniqueRoot();
			Engine = std::make_unique<CoreFrameworkTest::FRunningEngine>();
			World = Engine->GetWorld();
			// A fatal failure in SetUp makes the test framework skip the test body, so the tests
			// can use World and Spawning without checking them.
			ASSERT_NE(World, nullptr);
			Spawning = UGX_CharacterSpawningSubsystem::GetSubsystem(World);
			ASSERT_NE(Spawning, nullptr);
			// The lambda holds the fixture itself. That works because TearDown ends the engine
			// while the fixture and its vectors still exist.
			Spawning->OnAnyCharacterSpawned.AddLambda(
				[this](FGameplayTag CharacterTag, ACharacter* Character, FGX_CharacterSpawnHandle Handle)
				{
					Spawned.push_back({CharacterTag, Character, Handle, Character->GetActorLocation(), Character->GetActorRotation()});
					Events.push_back("any " + std::to_string(Handle.GetId()));
				});
		}
		// After this, World, Spawning and the recorded character pointers no longer point at
		// anything usable.
		void TearDown() override { Engine.reset(); }

		static std::string ScriptClass(const char* Name) { return std::string("/Script/KestruneGame.") + Name; }

		// A content class deriving from Parent, loaded only when asked for; answers its class path.
		std::string ContentClass(const std::string& Name, const char* Parent)
		{
			// Only the file is written here. With the root SpawnTests1, the name BP_Walker gives
			// "/Game/SpawnTests1/BP_Walker.BP_Walker_C", where the "_C" suffix names the class
			// rather than the asset.
			CoreFrameworkTest::WriteProjectFile(Str("Content/" + Root + "/" + Name + ".json"),
				Str(std::string(R"({"$Parent": ")") + ScriptClass(Parent) + R"("})"));
			return "/Game/" + Root + "/" + Name + "." + Name + "_C";
		}

		// The character kind "Character.Test.<Name>" naming CharacterClass (none when empty), registered with
		// the asset manager under the type "Character.Test".
		void AddKind(const std::string& Name, const std::string& CharacterClass)
		{
			// An empty class leaves the whole field out of the JSON, instead of writing an empty
			// path.
			const std::string Character = CharacterClass.empty() ? "" : R"("Character": ")" + CharacterClass + R"(", )";
			WriteAsset("Kinds/" + Name, R"({"$Class": "/Script/KestruneGame.CharacterPrimaryDataAsset", )" + Character +
					R"("CharacterTag": "Character.Test.)" + Name + R"(", "OverrideAssetName": false})");
			// The asset type and the asset name together spell the tag: "Character.Test" and
			// Runner give "Character.Test.Runner". The file name must therefore equal the last
			// part of the tag.
			Register("Character.Test", "Kinds/" + Name, UCharacterPrimaryDataAsset::StaticClass());
		}

		void WriteAsset(const std::string& Relative, const std::string& Json)
		{
			CoreFrameworkTest::WriteProjectFile(Str("Content/" + Root + "/" + Relative + ".json"), Str(Json));
		}
		// Makes the asset manager aware of one written file, which must exist by now because the
		// scan has to find exactly one asset. "Kinds/Runner" becomes the object path
		// "Kinds/Runner.Runner" under the test's root. A failed ASSERT leaves only this helper,
		// not the calling test.
		void Register(const char* Type, const std::string& Relative, UClass* BaseClass)
		{
			const std::string Name = std::filesystem::path(Relative).filename().string();
			TArray<FString> Paths;
			Paths.Add(Str("/Game/" + Root + "/" + Relative + "." + Name));
			ASSERT_EQ(UAssetManager::Get().ScanPathsForPrimaryAssets(FPrimaryAssetType(Str(Type)), Paths, BaseClass), 1) << Relative;
		}
		// Deletes the file but not its registration. Called after AddKind, it leaves a kind that
		// the asset manager knows and cannot load.
		void RemoveAsset(const std::string& Relative)
		{
			std::filesystem::remove(std::filesystem::path(std::string(*CoreFrameworkTest::ProjectDir())) / ("Content/" + Root + "/" + Relative + ".json"));
		}

		static FCharacterSpawnRequest At(const std::string& CharacterTag, const FVector& Location = FVector(0.0, 0.0, 0.0))
		{
			FCharacterSpawnRequest Request;
			Request.CharacterTag = Tag(CharacterTag);
			Request.CharacterSpawnTarget.TargetType = ECharacterSpawnTargetType::Location;
			Request.CharacterSpawnTarget.TargetLocation = Location;
			return Request;
		}
		// Goes through the static entry point with the world as context, the same way in as game
		// code.
		FGX_CharacterSpawnHandle Request(const FCharacterSpawnRequest& SpawnRequest)
		{
			return UGX_CharacterSpawningSubsystem::RequestCharacterSpawn(SpawnRequest, World);
		}
		// Ticks until Count characters have spawned in all (at most MaxFrames frames).
		bool TickUntilSpawned(size_t Count, int32 MaxFrames = 30)
		{
			// Count is a total that includes spawns already recorded, so a count that has been
			// reached returns without ticking. One tick can spawn several characters, so the total
			// may also end above Count.
			for (int32 Frame = 0; Frame < MaxFrames && Spawned.size() < Count; ++Frame)
			{
				Engine->Tick();
			}
			return Spawned.size() >= Count;
		}
		// Loads the kind's data asset and class by spawning one of it, then forgets that spawn.
		void MakeResident(const std::string& CharacterTag)
		{
			Request(At(CharacterTag));
			// Asks for one more than the current total, since earlier spawns may still be
			// recorded.
			ASSERT_TRUE(TickUntilSpawned(Spawned.size() + 1));
			// Clearing the records lets the test index its own spawns from 0. Handle ids are not
			// reset: this spawn has used one up.
			Spawned.clear();
			Events.clear();
		}

		std::string Root;
		std::unique_ptr<CoreFrameworkTest::FRunningEngine> Engine;
		UWorld* World = nullptr;
		UGX_CharacterSpawningSubsystem* Spawning = nullptr;
		std::vector<FSpawnRecord> Spawned;
		std::vector<std::string> Events;
	};
}

// Checks the numbering of handles and the two ways a missing world shows: an invalid handle from a
// request and a null subsystem.
TEST_F(CharacterSpawningTest, HandlesCountFromZeroAndAContextWithoutAWorldGetsTheInvalidHandle)
{
	AddKind("Runner", ScriptClass("SpawnTestCharacter"));
	const FGX_CharacterSpawnHandle First = Request(At("Character.Test.Runner"));
	const FGX_CharacterSpawnHandle Second = Request(At("Character.Test.Runner"));
	EXPECT_EQ(First.GetId(), 0);
	EXPECT_EQ(Second.GetId(), 1);
	EXPECT_TRUE(Spawning->IsSpawnPending(First));
	EXPECT_FALSE(Spawning->IsSpawnPending(InvalidCharacterSpawnHandle));
	EXPECT_EQ(InvalidCharacterSpawnHandle.GetId(), -1);

	// This request falls between ids 1 and 2, and the last check of the test still gets 2, so a
	// refused request uses up no id.
	EXPECT_EQ(UGX_CharacterSpawningSubsystem::RequestCharacterSpawn(At("Character.Test.Runner"), nullptr), InvalidCharacterSpawnHandle);
	EXPECT_EQ(UGX_CharacterSpawningSubsystem::GetSubsystem(nullptr), nullptr);

	ASSERT_TRUE(TickUntilSpawned(2));
	EXPECT_EQ(Spawned[0].Handle, First);
	EXPECT_EQ(Spawned[1].Handle, Second);
	EXPECT_EQ(Spawned[0].CharacterTag, Tag("Character.Test.Runner"));
	EXPECT_EQ(Spawned[0].Character->GetClass(), ASpawnTestCharacter::StaticClass());
	EXPECT_EQ(Spawning->GetNumPendingSpawns(), 0);
	// Ids are never reused.
	EXPECT_EQ(Request(At("Character.Test.Runner")).GetId(), 2);
}

// Separates the two states of a waiting request. Pending covers the whole wait, loading included,
// while queued means that the class is there and only a tick is needed.
TEST_F(CharacterSpawningTest, AResidentKindIsQueuedInsideTheRequestWhileALoadWaitsForItsClass)
{
	AddKind("Runner", ScriptClass("SpawnTestCharacter"));
	const std::string WalkerClass = ContentClass("BP_Walker", "SpawnTestCharacter");
	AddKind("Walker", WalkerClass);
	// Runner's data asset and class stay loaded after this, so the next request for it has nothing
	// to wait for.
	MakeResident("Character.Test.Runner");

	const FGX_CharacterSpawnHandle Resident = Request(At("Character.Test.Runner"));
	EXPECT_TRUE(Spawning->IsSpawnQueued(Resident));
	// Even a resident kind does not spawn inside the request; the caller gets its handle before
	// any callback runs.
	EXPECT_TRUE(Spawned.empty());
	Engine->Tick();
	ASSERT_EQ(Spawned.size(), 1u);
	EXPECT_EQ(Spawned[0].Handle, Resident);

	// The content class is loaded asynchronously after its data asset.
	EXPECT_EQ(FSoftClassPath(FSoftObjectPath(Str(WalkerClass))).ResolveClass(), nullptr);
	const FGX_CharacterSpawnHandle Loading = Request(At("Character.Test.Walker"));
	EXPECT_TRUE(Spawning->IsSpawnPending(Loading));
	EXPECT_FALSE(Spawning->IsSpawnQueued(Loading));
	// The Runner spawn is still recorded, so a total of 2 means that Walker has arrived.
	ASSERT_TRUE(TickUntilSpawned(2));
	EXPECT_EQ(Spawned[1].Handle, Loading);
	EXPECT_EQ(Spawned[1].Character->GetClass()->GetPathName(), Str(WalkerClass));
	EXPECT_TRUE(Spawned[1].Character->GetClass()->IsChildOf(ASpawnTestCharacter::StaticClass()));
}

// Time stands still in this test unless a spawn moves it, so the number of spawns per tick follows
// from the numbers alone and not from the speed of the machine.
TEST_F(CharacterSpawningTest, TheTickSpendsTwoMillisecondsButAlwaysSpawnsOneAndAFlushSpawnsEverything)
{
	AddKind("Runner", ScriptClass("SpawnTestCharacter"));
	MakeResident("Character.Test.Runner");
	double NowMilliseconds = 0.0;
	double SpawnMilliseconds = 1.5;
	Spawning->SetBudgetClock([&NowMilliseconds]() { return NowMilliseconds; });
	// Charges each spawn its cost through the global event, so the clock has moved on before the
	// subsystem looks at it for the next spawn.
	Spawning->OnAnyCharacterSpawned.AddLambda(
		[&](FGameplayTag, ACharacter*, FGX_CharacterSpawnHandle) { NowMilliseconds += SpawnMilliseconds; });

	// Three spawns of 1.5 ms: the second starts at 1.5 ms, under the budget; the third waits.
	for (int32 Index = 0; Index < 3; ++Index)
	{
		EXPECT_TRUE(Spawning->IsSpawnQueued(Request(At("Character.Test.Runner"))));
	}
	Engine->Tick();
	// The first spawn runs from 0 to 1.5 ms and the second from 1.5 to 3.0 ms. The budget of 2 ms
	// is then spent.
	EXPECT_EQ(Spawned.size(), 2u);
	// The clock already stands at 3.0 ms here, so the third spawn shows that the budget is counted
	// from the start of each tick and not from zero.
	Engine->Tick();
	EXPECT_EQ(Spawned.size(), 3u);

	// A spawn longer than the whole budget still runs, one per tick.
	SpawnMilliseconds = 2.5;
	Request(At("Character.Test.Runner"));
	Request(At("Character.Test.Runner"));
	// This spawn takes 2.5 ms, from 4.5 to 7.0, and uses up the tick by itself. The other request
	// must wait for the next tick.
	Engine->Tick();
	EXPECT_EQ(Spawned.size(), 4u);
	Engine->Tick();
	EXPECT_EQ(Spawned.size(), 5u);

	// A flush ignores the budget.
	SpawnMilliseconds = 1.5;
	for (int32 Index = 0; Index < 3; ++Index)
	{
		Request(At("Character.Test.Runner"));
	}
	// Three spawns of 1.5 ms would need two ticks, as above. The flush does them in one call and
	// brings the total from 5 to 8.
	UGX_CharacterSpawningSubsystem::FlushCharacterSpawning(World);
	EXPECT_EQ(Spawned.size(), 8u);
	EXPECT_EQ(Spawning->GetNumPendingSpawns(), 0);
}

// Sends one request per row, each with a different target, and compares where the characters
// appear. The fallback location and rotation differ from those of the targets, so the result shows
// which source was used.
TEST_F(CharacterSpawningTest, TheSpawnTransformFollowsTheTargetTheRotationFlagAndTheCapsule)
{
	AddKind("Runner", ScriptClass("SpawnTestCharacter"));
	AddKind("Tall", ScriptClass("SpawnTestTallCharacter"));
	const FVector Fallback(1000.0, -2000.0, 50.0);
	const FRotator FallbackRotation(0.0, 30.0, 0.0);
	ASpawnTestMarker* ActorTarget = World->SpawnActor<ASpawnTestMarker>(FVector(100.0, 200.0, 300.0), FRotator(0.0, 90.0, 0.0));
	ASpawnTestMarker* ComponentOwner = World->SpawnActor<ASpawnTestMarker>(FVector(-400.0, 40.0, 10.0), FRotator(0.0, -45.0, 0.0));
	// This actor is destroyed between its request and its spawn. Its own place and yaw of 60 must
	// not show up in the result.
	ASpawnTestMarker* Doomed = World->SpawnActor<ASpawnTestMarker>(FVector(7.0, 7.0, 7.0), FRotator(0.0, 60.0, 0.0));
	// A plain actor has no root component and so no transform of its own. Its row expects the
	// origin and not the fallback, because the target is still alive.
	ASpawnTestProp* Rootless = World->SpawnActor<ASpawnTestProp>();
	ASSERT_TRUE(ActorTarget && ComponentOwner && Doomed && Rootless);
	ASSERT_EQ(Rootless->GetRootComponent(), nullptr);
	// The component target is offset from its owner's root, so that its own world transform is what counts.
	USceneComponent* ComponentTarget = NewObject<USceneComponent>(ComponentOwner, FName(TEXT("Hand")));
	ComponentTarget->RegisterComponent();
	// The attachment comes before the offset, so that the location set next is relative to the
	// owner's root.
	ComponentTarget->AttachToComponent(ComponentOwner->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
	ComponentTarget->SetRelativeLocation(FVector(100.0, 0.0, 0.0));

	// ExpectedGround is the requested point before the lift, and Raise is the capsule's scaled
	// half height, which is added to Z.
	struct FRow
	{
		const char* Label;
		const char* Kind;
		ECharacterSpawnTargetType Type;
		AActor* Actor;
		USceneComponent* Component;
		bool bUseRotation;
		FVector ExpectedGround;
		FRotator ExpectedRotation;
		double Raise;
	};
	// For the component row, the offset of 100 along X turned by a yaw of -45 becomes (70.711,
	// -70.711, 0). Added to the owner's (-400, 40, 10), this gives (-329.289, -30.711, 10), and
	// the lift of 90 brings Z to 100. The first location row also names an actor, which must be
	// ignored because the type decides which target counts.
	const std::vector<FRow> Rows = {
		{"actor, rotation off", "Runner", ECharacterSpawnTargetType::Actor, ActorTarget, nullptr, false, FVector(100.0, 200.0, 300.0),
			FRotator::ZeroRotator, HalfHeight},
		{"actor, rotation on", "Runner", ECharacterSpawnTargetType::Actor, ActorTarget, nullptr, true, FVector(100.0, 200.0, 300.0),
			FRotator(0.0, 90.0, 0.0), HalfHeight},
		{"component, rotation on", "Runner", ECharacterSpawnTargetType::Component, ComponentOwner, ComponentTarget, true,
			FVector(-400.0 + 100.0 * std::sqrt(0.5), -100.0 * std::sqrt(0.5) + 40.0, 10.0), FRotator(0.0, -45.0, 0.0), HalfHeight},
		{"location, rotation on", "Runner", ECharacterSpawnTargetType::Location, ActorTarget, nullptr, true, Fallback, FallbackRotation,
			HalfHeight},
		{"location, rotation off", "Runner", ECharacterSpawnTargetType::Location, nullptr, nullptr, false, Fallback,
			FRotator::ZeroRotator, HalfHeight},
		{"destroyed actor, rotation on", "Runner", ECharacterSpawnTargetType::Actor, Doomed, nullptr, true, Fallback, FallbackRotation,
			HalfHeight},
		{"live actor without a root", "Runner", ECharacterSpawnTargetType::Actor, Rootless, nullptr, true, FVector::ZeroVector,
			FRotator::ZeroRotator, HalfHeight},
		{"actor type without an actor", "Runner", ECharacterSpawnTargetType::Actor, nullptr, nullptr, true, Fallback, FallbackRotation,
			HalfHeight},
		{"capsule scaled twice in Z", "Tall", ECharacterSpawnTargetType::Location, nullptr, nullptr, false, Fallback,
			FRotator::ZeroRotator, 2.0 * HalfHeight},
	};
	std::map<int32, const FSpawnRecord*> ByHandle;
	std::vector<FGX_CharacterSpawnHandle> Handles;
	for (const FRow& Row : Rows)
	{
		FCharacterSpawnRequest SpawnRequest = At(std::string("Character.Test.") + Row.Kind);
		SpawnRequest.CharacterSpawnTarget.TargetType = Row.Type;
		SpawnRequest.CharacterSpawnTarget.TargetActor = Row.Actor;
		SpawnRequest.CharacterSpawnTarget.TargetComponent = Row.Component;
		// The fallback is set in each row, including those with a live target, which must not use
		// it.
		SpawnRequest.CharacterSpawnTarget.TargetLocation = Fallback;
		SpawnRequest.CharacterSpawnTarget.TargetRotation = FallbackRotation;
		SpawnRequest.UseRotationForSpawning = Row.bUseRotation;
		Handles.push_back(Request(SpawnRequest));
	}
	// The requests are already made at this point, so the fallback expected in the Doomed row
	// proves that the target is read at the spawn and not at the request.
	ASSERT_TRUE(Doomed->Destroy());
	ASSERT_TRUE(TickUntilSpawned(Rows.size()));
	for (const FSpawnRecord& Record : Spawned)
	{
		// The two kinds load separately and may spawn out of request order, so rows are matched by
		// handle. The pointers into Spawned hold only as long as nothing more is added to it.
		ByHandle[Record.Handle.GetId()] = &Record;
	}
	for (size_t Index = 0; Index < Rows.size(); ++Index)
	{
		const FRow& Row = Rows[Index];
		// A handle without a spawn gives a null entry in the map, which the next check turns into
		// a failure naming the row.
		const FSpawnRecord* Record = ByHandle[Handles[Index].GetId()];
		ASSERT_NE(Record, nullptr) << Row.Label;
		const ACharacter* Character = Record->Character;
		const FVector Location = Record->Location;
		EXPECT_NEAR(Location.X, Row.ExpectedGround.X, 1e-3) << Row.Label;
		EXPECT_NEAR(Location.Y, Row.ExpectedGround.Y, 1e-3) << Row.Label;
		// For a fallback at Z 50, Runner is expected at 50 + 90 = 140 and Tall at 50 + 180 = 230.
		EXPECT_NEAR(Location.Z, Row.ExpectedGround.Z + Row.Raise, 1e-3) << Row.Label;
		const FRotator Rotation = Record->Rotation;
		EXPECT_NEAR(Rotation.Pitch, Row.ExpectedRotation.Pitch, 1e-3) << Row.Label;
		EXPECT_NEAR(Rotation.Yaw, Row.ExpectedRotation.Yaw, 1e-3) << Row.Label;
		EXPECT_NEAR(Rotation.Roll, Row.ExpectedRotation.Roll, 1e-3) << Row.Label;
		// This also holds for the Tall row: the capsule's scale counts for the lift, yet the
		// spawned actor is expected to have a Z scale of 1.
		EXPECT_NEAR(Character->GetActorScale3D().Z, 1.0, 1e-6) << Row.Label;
	}
}

// Compares three requests: a character with an identity component that is given an identity, the
// same class without one, and a class that has no such component.
TEST_F(CharacterSpawningTest, TheIdentityIsOnTheComponentBeforeConstructionFinishes)
{
	AddKind("Ylva", ScriptClass("SpawnTestIdentityCharacter"));
	AddKind("Runner", ScriptClass("SpawnTestCharacter"));
	FCharacterSpawnRequest WithIdentity = At("Character.Test.Ylva");
	WithIdentity.CharacterIdentity = FGX_OrvelIdentityDescription{EGX_OrvelIdentityType::AuthoredOrvel, FName(TEXT("Ylva"))};
	const FGX_CharacterSpawnHandle Named = Request(WithIdentity);
	const FGX_CharacterSpawnHandle Plain = Request(At("Character.Test.Ylva"));
	// A character without an identity component spawns without the identity.
	FCharacterSpawnRequest NoComponent = At("Character.Test.Runner");
	NoComponent.CharacterIdentity = WithIdentity.CharacterIdentity;
	// This request has to spawn as well, or the wait for three spawns below would fail.
	Request(NoComponent);
	ASSERT_TRUE(TickUntilSpawned(3));

	std::map<int32, ACharacter*> ByHandle;
	for (const FSpawnRecord& Record : Spawned)
	{
		ByHandle[Record.Handle.GetId()] = Record.Character;
	}
	const ASpawnTestIdentityCharacter* Ylva = Cast<ASpawnTestIdentityCharacter>(ByHandle[Named.GetId()]);
	ASSERT_NE(Ylva, nullptr);
	// Exactly one update means that the two flags below describe the moment the identity arrived:
	// before the actor was initialised and before it began play.
	EXPECT_EQ(Ylva->Identity->Updates, 1);
	EXPECT_FALSE(Ylva->Identity->bOwnerInitialized);
	EXPECT_FALSE(Ylva->Identity->bOwnerBegunPlay);
	EXPECT_EQ(Ylva->NameAtBeginPlay, FName(TEXT("Ylva")));
	EXPECT_EQ(Ylva->Identity->CharacterIdentity.IdentityType, EGX_OrvelIdentityType::AuthoredOrvel);

	const ASpawnTestIdentityCharacter* Nameless = Cast<ASpawnTestIdentityCharacter>(ByHandle[Plain.GetId()]);
	ASSERT_NE(Nameless, nullptr);
	// A request with the default identity leaves the component alone, so there is not even an
	// update with empty values.
	EXPECT_EQ(Nameless->Identity->Updates, 0);
	EXPECT_TRUE(Nameless->NameAtBeginPlay.IsNone());
	EXPECT_EQ(Nameless->Identity->CharacterIdentity, FGX_OrvelIdentityDescription());
}

// Covers the native callback first and then three script requests: one unbound, one bound and one
// whose listener goes away before the spawn.
TEST_F(CharacterSpawningTest, TheRequestsCallbackRunsBeforeTheGlobalEventAndTheScriptFormKeepsItsBinding)
{
	AddKind("Runner", ScriptClass("SpawnTestCharacter"));
	FCharacterSpawnRequest Native = At("Character.Test.Runner");
	FGameplayTag CallbackTag;
	Native.OnSpawnedCallback = FOnCharacterSpawnedSignature::CreateLambda(
		[&](FGameplayTag CharacterTag, ACharacter* Character, FGX_CharacterSpawnHandle Handle)
		{
			CallbackTag = CharacterTag;
			Events.push_back("request " + std::to_string(Handle.GetId()));
		});
	const FGX_CharacterSpawnHandle NativeHandle = Request(Native);
	ASSERT_TRUE(TickUntilSpawned(1));
	// Both callbacks write to the same list, so its order is the order in which they ran. The ids
	// also show that they got the same handle.
	EXPECT_EQ(Events, (std::vector<std::string>{"request 0", "any 0"}));
	EXPECT_EQ(CallbackTag, Tag("Character.Test.Runner"));
	EXPECT_EQ(NativeHandle.GetId(), 0);

	// Unbound: the request still spawns.
	FCharacterSpawnRequest Unbound = At("Character.Test.Runner");
	const FGX_CharacterSpawnHandle UnboundHandle =
		UGX_CharacterSpawningSubsystem::K2_RequestCharacterSpawn(K2_OnCharacterSpawnedSignature(), Unbound, World);
	// The script form works on the caller's own request object, so an unbound script callback must
	// leave its native callback unbound too.
	EXPECT_FALSE(Unbound.OnSpawnedCallback.IsBound());

	// Bound: the script callback gets the same handle as the global event, and the request keeps the binding.
	USpawnTestListener* Listener = NewObject<USpawnTestListener>();
	K2_OnCharacterSpawnedSignature ScriptCallback;
	ScriptCallback.BindDynamic(Listener, &USpawnTestListener::HandleSpawned);
	FCharacterSpawnRequest Bound = At("Character.Test.Runner");
	const FGX_CharacterSpawnHandle BoundHandle = UGX_CharacterSpawningSubsystem::K2_RequestCharacterSpawn(ScriptCallback, Bound, World);
	// The request had no callback before the call, so the binding found here was put there by the
	// script form.
	EXPECT_TRUE(Bound.OnSpawnedCallback.IsBound());

	// A listener that is gone by the spawn is not called.
	USpawnTestListener* Gone = NewObject<USpawnTestListener>();
	K2_OnCharacterSpawnedSignature GoneCallback;
	GoneCallback.BindDynamic(Gone, &USpawnTestListener::HandleSpawned);
	FCharacterSpawnRequest ToGone = At("Character.Test.Runner");
	UGX_CharacterSpawningSubsystem::K2_RequestCharacterSpawn(GoneCallback, ToGone, World);
	// The listener is marked after the request and before the next tick, so the callback was still
	// valid when it was handed over.
	Gone->MarkAsGarbage();

	// The total of four includes the request with the lost listener: only its callback is dropped,
	// not its character.
	ASSERT_TRUE(TickUntilSpawned(4));
	// Index 0 is the native request from the start of the test. Runner is resident by now, so the
	// others follow in request order.
	EXPECT_EQ(Spawned[1].Handle, UnboundHandle);
	EXPECT_EQ(Spawned[2].Handle, BoundHandle);
	ASSERT_EQ(Listener->Handles.Num(), 1);
	EXPECT_EQ(Listener->Handles[0], BoundHandle);
	EXPECT_TRUE(Gone->Handles.IsEmpty());
}

// Sets up one kind for each way a request can fail and sends them all together with one good
// request. Each failure must give one notice and one warning, and must not hold up the others.
TEST_F(CharacterSpawningTest, ARequestThatCanNeverSpawnIsDroppedWithAWarningAndOneFailureNotice)
{
	AddKind("Runner", ScriptClass("SpawnTestCharacter"));
	AddKind("Gone", ScriptClass("SpawnTestCharacter"));
	// The kind stays registered, so this request gets past the lookup and fails at the load.
	RemoveAsset("Kinds/Gone");
	AddKind("Classless", "");
	// No file is written for this class, so the data asset loads and its class does not.
	AddKind("Ghost", "/Game/" + Root + "/BP_Ghost.BP_Ghost_C");
	// The class exists and loads, but it derives from the plain actor class.
	AddKind("Prop", ScriptClass("SpawnTestProp"));
	WriteAsset("Odd/Thing", R"({"$Class": "/Script/KestruneGame.SpawnTestOddKind"})");
	// The scan uses the general base class, since this asset is not a character data asset and
	// must still be registered to reach the later check.
	Register("Character.Odd", "Odd/Thing", UPrimaryDataAsset::StaticClass());

	struct FRow
	{
		const char* Tag;
		const TCHAR* Reason;
	};
	// The bare tag "Character" has no further part that could name an asset, while
	// "Character.Test.Nobody" is well formed but was never added. The two fail for different
	// reasons and so have separate texts.
	const std::vector<FRow> Rows = {
		{"Character", TEXT("its tag names no character data asset")},
		{"Character.Test.Nobody", TEXT("no character data asset is registered for its tag")},
		{"Character.Test.Gone", TEXT("its character data asset did not load")},
		{"Character.Odd.Thing", TEXT("the asset its tag names is not a character data asset")},
		// The content loader refuses a character data asset without a class.
		{"Character.Test.Classless", TEXT("its character data asset did not load")},
		{"Character.Test.Ghost", TEXT("its character class did not load")},
		{"Character.Test.Prop", TEXT("its character class is not a character")},
	};
	FScopedLogCapture Log(false);
	std::vector<int32> Failures(Rows.size(), 0);
	std::vector<int32> Successes(Rows.size(), 0);
	std::vector<FGX_CharacterSpawnHandle> Handles;
	std::vector<FGX_CharacterSpawnHandle> Notified(Rows.size());
	for (size_t Index = 0; Index < Rows.size(); ++Index)
	{
		FCharacterSpawnRequest SpawnRequest = At(Rows[Index].Tag);
		SpawnRequest.OnSpawnedCallback = FOnCharacterSpawnedSignature::CreateLambda(
			[&Successes, Index](FGameplayTag, ACharacter*, FGX_CharacterSpawnHandle) { ++Successes[Index]; });
		// The index and the expected tag are captured by value, because the request and the loop
		// variable are gone when the callback runs. The result vectors are captured by reference
		// and already have their full size.
		SpawnRequest.OnSpawnFailedCallback = FOnCharacterSpawnFailedSignature::CreateLambda(
			[&Failures, &Notified, Index, Expected = SpawnRequest.CharacterTag](FGameplayTag CharacterTag, FGX_CharacterSpawnHandle Handle)
			{
				++Failures[Index];
				Notified[Index] = Handle;
				EXPECT_EQ(CharacterTag, Expected);
			});
		Handles.push_back(Request(SpawnRequest));
		// Never inside the request call: the caller has its handle first.
		EXPECT_EQ(Failures[Index], 0) << Rows[Index].Tag;
	}
	// A good request among them still spawns.
	const FGX_CharacterSpawnHandle Good = Request(At("Character.Test.Runner"));
	ASSERT_TRUE(TickUntilSpawned(1));
	// The wait above ends with the good spawn. These extra ticks let slower failures arrive, and
	// would also expose a second notice or a late spawn.
	Engine->Tick(5);

	ASSERT_EQ(Spawned.size(), 1u);
	EXPECT_EQ(Spawned[0].Handle, Good);
	EXPECT_EQ(Spawning->GetNumPendingSpawns(), 0);
	for (size_t Index = 0; Index < Rows.size(); ++Index)
	{
		const FRow& Row = Rows[Index];
		EXPECT_EQ(Failures[Index], 1) << Row.Tag;
		EXPECT_EQ(Successes[Index], 0) << Row.Tag;
		// The notice must carry the handle that the request call returned, so that a caller can
		// match the two.
		EXPECT_EQ(Notified[Index], Handles[Index]) << Row.Tag;
		EXPECT_FALSE(Spawning->IsSpawnPending(Handles[Index])) << Row.Tag;
		const FString Line = FString::Printf(TEXT("Character %s can never spawn: %s."), *Str(Row.Tag), Row.Reason);
		// The count must be exactly one, so a warning repeated on each tick would fail here.
		EXPECT_EQ(Log.Count(LogKestrune.GetCategoryName(), ELogVerbosity::Warning, *Line), 1) << *Line << "\n" << *Log.ToString();
	}
}

// Places the request that cannot load between good ones, so a flush that waited for it would never
// return and one that gave up on it would lose the later spawns.
TEST_F(CharacterSpawningTest, AFlushWithOneMissingAssetSpawnsTheOthersAndReturns)
{
	AddKind("Runner", ScriptClass("SpawnTestCharacter"));
	// Walker's class is content that must load after its data asset, so the flush has to see two
	// loads through for it.
	AddKind("Walker", ContentClass("BP_Walker", "SpawnTestCharacter"));
	AddKind("Gone", ScriptClass("SpawnTestCharacter"));
	RemoveAsset("Kinds/Gone");
	FScopedLogCapture Log(false);

	int32 GoneFailures = 0;
	const FGX_CharacterSpawnHandle First = Request(At("Character.Test.Runner"));
	FCharacterSpawnRequest Missing = At("Character.Test.Gone");
	Missing.OnSpawnFailedCallback =
		FOnCharacterSpawnFailedSignature::CreateLambda([&GoneFailures](FGameplayTag, FGX_CharacterSpawnHandle) { ++GoneFailures; });
	const FGX_CharacterSpawnHandle MissingHandle = Request(Missing);
	const FGX_CharacterSpawnHandle Walker = Request(At("Character.Test.Walker"));
	const FGX_CharacterSpawnHandle Last = Request(At("Character.Test.Runner"));

	// Nothing has loaded yet: the flush loads, spawns and returns within the call.
	UGX_CharacterSpawningSubsystem::FlushCharacterSpawning(World);
	ASSERT_EQ(Spawned.size(), 3u);
	// The spawns come in request order, although Walker needs one load more than the last Runner.
	// The missing kind leaves no gap in the records.
	EXPECT_EQ(Spawned[0].Handle, First);
	EXPECT_EQ(Spawned[1].Handle, Walker);
	EXPECT_EQ(Spawned[2].Handle, Last);
	// The failure callback has already run when the flush returns, without a tick.
	EXPECT_EQ(GoneFailures, 1);
	EXPECT_FALSE(Spawning->IsSpawnPending(MissingHandle));
	EXPECT_EQ(Spawning->GetNumPendingSpawns(), 0);
	EXPECT_EQ(Log.Count(LogKestrune.GetCategoryName(), ELogVerbosity::Warning, TEXT("Character Character.Test.Gone can never spawn")), 1);

	// Load callbacks that arrive later find no request.
	Engine->Tick(5);
	// The totals have not changed, so no request was spawned or reported a second time.
	EXPECT_EQ(Spawned.size(), 3u);
	EXPECT_EQ(GoneFailures, 1);
}
