/*
 * Calls the game's static library functions for maths, engine and build facts, asset tags, actors
 * and players, and compares their answers with values worked out by hand or read from the engine
 * itself. The maths tests need no world, while the actor tests build a fresh test world and the
 * player test runs a whole engine, since controllers and player states come from players who have
 * joined. Gameplay tags go into one shared manager and stay there after a test, so their names
 * carry a prefix of their own. In the actor and player tests the order of steps matters:
 * components are registered before they are queried, and ticks separate the moments being
 * compared.
 */
#include "KestruneGame/FunctionLibraries/GX_MathFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestruneActorFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestruneEngineBlueprintFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestrunePlayerFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestrunePrimaryAssetFunctionLibrary.h"
#include "KestruneGame/Physics/KestrunePhysicalMaterial.h"

#include "CoreFramework/CoreFrameworkTestSupport.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/Player.h"
#include "Engine/GameFramework/URL.h"
#include "Core/Templates/TypeHash.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/Engine/EngineVersion.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	TEST(MathLibrary, PowersOfTwoLimitsAndMinimum)
	{
		// The argument is unsigned and the result signed, so a result with the top bit set has to
		// be written as a cast of its bit pattern.
		struct FCase
		{
			uint32 Arg;
			int32 Expected;
		};
		// Zero rounds up to 1, exact powers stay as they are, and 5 goes to 8. 0x40000001 goes to
		// 0x80000000, which reads as -2147483648 in an int32. Above that no 32-bit power is left,
		// so 0x80000001 wraps round to 1.
		const FCase Cases[] = {{0u, 1}, {1u, 1}, {2u, 2}, {3u, 4}, {5u, 8}, {8u, 8}, {1000u, 1024}, {0x40000001u, int32(0x80000000u)},
			{0x80000000u, int32(0x80000000u)}, {0x80000001u, 1}};
		for (const FCase& Case : Cases)
		{
			EXPECT_EQ(UGX_MathFunctionLibrary::RoundUpToPowerOfTwo(Case.Arg), Case.Expected) << "argument " << Case.Arg;
		}
		// The lower limit is one above the true int32 minimum, which makes the two limits mirror
		// each other: negating either one cannot overflow.
		EXPECT_EQ(UGX_MathFunctionLibrary::MinInt(), -2147483647);
		EXPECT_EQ(UGX_MathFunctionLibrary::MaxInt(), 2147483647);
		EXPECT_FLOAT_EQ(UGX_MathFunctionLibrary::MaxFloat(), 3.4028235e38f);
		// The float minimum is the most negative finite value, not the smallest positive one.
		EXPECT_FLOAT_EQ(UGX_MathFunctionLibrary::MinFloat(), -3.4028235e38f);
		// The smallest value sits in the second, the first and then the third place, so a
		// comparison that skipped one argument would fail in one of these three calls.
		EXPECT_FLOAT_EQ(UGX_MathFunctionLibrary::Min3(3.f, -1.f, 2.f), -1.f);
		EXPECT_FLOAT_EQ(UGX_MathFunctionLibrary::Min3(-4.f, 1.f, 2.f), -4.f);
		EXPECT_FLOAT_EQ(UGX_MathFunctionLibrary::Min3(4.f, 1.f, 0.5f), 0.5f);
	}

	TEST(MathLibrary, ScaledAxesAreNonNegativeAndCameraBasisIsOrthonormal)
	{
		// Turned half around, the X axis points backward; the scaled axis is its absolute value.
		EXPECT_TRUE(UGX_MathFunctionLibrary::GetScaledAxis(FRotator(0.0, 180.0, 0.0), EAxis::X).Equals(FVector(1.0, 0.0, 0.0), 1.e-9));
		// A yaw of 90 degrees turns the Y axis to (-1, 0, 0), and its absolute value is (1, 0, 0).
		EXPECT_TRUE(UGX_MathFunctionLibrary::GetScaledAxis(FRotator(0.0, 90.0, 0.0), EAxis::Y).Equals(FVector(1.0, 0.0, 0.0), 1.e-9));
		// With no axis chosen the answer is the zero vector, not a default axis.
		EXPECT_TRUE(UGX_MathFunctionLibrary::GetScaledAxis(FRotator(0.0, 90.0, 0.0), EAxis::None).IsZero());

		FVector Forward, Right, Up;
		// A quarter turn carries forward from +X to +Y and right from +Y to -X, while up stays on
		// the axis of rotation.
		UGX_MathFunctionLibrary::BuildCameraBasis(FRotator(0.0, 90.0, 0.0), Forward, Right, Up);
		EXPECT_TRUE(Forward.Equals(FVector(0.0, 1.0, 0.0), 1.e-9));
		EXPECT_TRUE(Right.Equals(FVector(-1.0, 0.0, 0.0), 1.e-9));
		EXPECT_TRUE(Up.Equals(FVector(0.0, 0.0, 1.0), 1.e-9));
		// Pitch, yaw and roll are all non-zero here, so no component of the basis is trivially 0
		// or 1. The same three vectors are passed again and must be overwritten.
		UGX_MathFunctionLibrary::BuildCameraBasis(FRotator(-30.0, 45.0, 10.0), Forward, Right, Up);
		EXPECT_NEAR(Forward.Size(), 1.0, 1.e-9);
		EXPECT_NEAR(Forward | Right, 0.0, 1.e-9);
		EXPECT_NEAR(Forward | Up, 0.0, 1.e-9);
	}

	TEST(EngineLibrary, BuildConfigurationNamesAndPrimaryAssetTypes)
	{
		EXPECT_EQ(UKestruneEngineBlueprintFunctionLibrary::ToString(EKestruneBuildConfiguration::Shipping), TEXT("Shipping"));
		EXPECT_EQ(UKestruneEngineBlueprintFunctionLibrary::ToString(EKestruneBuildConfiguration::DebugGame), TEXT("DebugGame"));
		// The answer depends on how the tests themselves are built, so both configurations they
		// may run in are accepted. The two negative answers below have to agree with that.
		const EKestruneBuildConfiguration Configuration = UKestruneEngineBlueprintFunctionLibrary::GetBuildConfiguration();
		EXPECT_TRUE(Configuration == EKestruneBuildConfiguration::Development || Configuration == EKestruneBuildConfiguration::Debug);
		EXPECT_FALSE(UKestruneEngineBlueprintFunctionLibrary::IsShippingOrTest());
		EXPECT_FALSE(UKestruneEngineBlueprintFunctionLibrary::IsRunningInEditor());
		const FString DateAndTime = UKestruneEngineBlueprintFunctionLibrary::GetBuildDateAndTime();
		EXPECT_TRUE(DateAndTime.EndsWith(FString(TEXT(" - ")) + UKestruneEngineBlueprintFunctionLibrary::GetBuildDate()));

		// The hash combines the case-insensitive hashes of type and name, in that order.
		const FPrimaryAssetId Id(FPrimaryAssetType(TEXT("Character")), FName(TEXT("Vezav")));
		// The expected hash is built from texts in another case than the id, "character" and
		// "VEZAV", which works because the hash of an FString ignores case.
		const uint32 Hash = UKestruneEngineBlueprintFunctionLibrary::GetPrimaryAssetTypeHash(Id);
		EXPECT_EQ(Hash, HashCombine(GetTypeHash(FString(TEXT("character"))), GetTypeHash(FString(TEXT("VEZAV")))));
		// With type and name swapped the same two hashes are combined the other way round.
		// HashCombine depends on order, so the result must differ.
		EXPECT_NE(Hash, UKestruneEngineBlueprintFunctionLibrary::GetPrimaryAssetTypeHash(
							FPrimaryAssetId(FPrimaryAssetType(TEXT("Vezav")), FName(TEXT("Character")))));

		// An object that is no primary asset is typed by its class.
		FTestWorld World;
		// The material is a plain object with the test world as its outer, so the class name is
		// the one source left for its type.
		UKestrunePhysicalMaterial* Material = NewObject<UKestrunePhysicalMaterial>(World.Get(), UKestrunePhysicalMaterial::StaticClass());
		EXPECT_EQ(UKestruneEngineBlueprintFunctionLibrary::GetPrimaryAssetType(Material).GetName(), UKestrunePhysicalMaterial::StaticClass()->GetFName());
		EXPECT_FLOAT_EQ(Material->GetClimbingDifficulty(), 0.f);
	}

	TEST(EngineLibrary, BranchNameAndVersionOfTheBuild)
	{
		// One engine branch text, with '+' as the separator, and the name expected with or without
		// the stream root.
		struct FCase
		{
			const TCHAR* VersionBranch;
			bool WithStreamRoot;
			const TCHAR* Expected;
		};
		// Without the stream root the answer is the part after the last '+', so
		// "Kestrune+Release+Gnomes" gives "Gnomes". With it, each '+' becomes '/'. When nothing
		// follows the last '+', as in "++Kestrune+", the whole converted text is returned even
		// without the stream root, so the name is empty just for an empty input.
		const FCase Cases[] = {
			{TEXT("Kestrune+Release+Gnomes"), false, TEXT("Gnomes")},
			{TEXT("Kestrune+Release+Gnomes"), true, TEXT("Kestrune/Release/Gnomes")},
			{TEXT("++Kestrune+main"), false, TEXT("main")},
			{TEXT("++Kestrune+main"), true, TEXT("//Kestrune/main")},
			{TEXT("main"), false, TEXT("main")},
			{TEXT("++Kestrune+"), false, TEXT("//Kestrune/")},
			{TEXT(""), false, TEXT("")},
		};
		for (const FCase& Case : Cases)
		{
			EXPECT_EQ(UKestruneEngineBlueprintFunctionLibrary::GetBranchName(FString(Case.VersionBranch), Case.WithStreamRoot), Case.Expected)
				<< Case.VersionBranch << (Case.WithStreamRoot ? " with stream root" : "");
		}

		// The running build: its branch, changelist and version text agree with the engine version.
		const FEngineVersion& Version = FEngineVersion::Current();
		// This overload takes no branch text and reads the branch of the running engine, so the
		// expected value is derived from the same version object instead of being written down.
		EXPECT_EQ(UKestruneEngineBlueprintFunctionLibrary::GetBranchName(true), Version.GetBranch().Replace(TEXT("+"), TEXT("/")));
		EXPECT_FALSE(UKestruneEngineBlueprintFunctionLibrary::GetBranchName().Contains(TEXT("/")));
		const FString Changelist = UKestruneEngineBlueprintFunctionLibrary::GetCurrentChangelist();
		EXPECT_TRUE(Changelist.IsNumeric()) << *Changelist;
		// The text is turned back into a number, which shows that it holds the changelist itself
		// and not merely some digits.
		EXPECT_EQ(FCString::Atoi(*Changelist), static_cast<int32>(Version.GetChangelist()));
		// The layout is major.minor.patch-changelist+branch, such as 1.2.3-456+A+B. The branch
		// keeps its own '+' signs here, unlike in the branch name above.
		EXPECT_EQ(UKestruneEngineBlueprintFunctionLibrary::GetExtendedEngineVersion(),
			FString::Printf(TEXT("%u.%u.%u-%s+%s"), uint32(Version.GetMajor()), uint32(Version.GetMinor()), uint32(Version.GetPatch()), *Changelist,
				*Version.GetBranch()));
	}

	TEST(PrimaryAssetLibrary, ClassNamesFindTheirTagUnderTheCategory)
	{
		UGameplayTagsManager& Tags = UGameplayTagsManager::Get();
		const FGameplayTag Category = Tags.AddNativeGameplayTag(FName(TEXT("LibraryTest.Character")));
		// The tag lies two levels below the category, with "Animal" in between, so a search of the
		// direct children alone would miss it.
		const FGameplayTag Moose = Tags.AddNativeGameplayTag(FName(TEXT("LibraryTest.Character.Animal.Moose")));
		Tags.AddNativeGameplayTag(FName(TEXT("LibraryTest.Character.Animal.Orvel")));
		// The text after the '_' is "Moose", which matches the last part of the tag. The
		// neighbouring Orvel tag must not be taken instead.
		EXPECT_EQ(UKestrunePrimaryAssetFunctionLibrary::GetGameplayTagFromClassName(FName(TEXT("GX_Moose")), Category), Moose);
		// Only the part after the first '_' counts.
		EXPECT_FALSE(UKestrunePrimaryAssetFunctionLibrary::GetGameplayTagFromClassName(FName(TEXT("BP_GX_Moose")), Category).IsValid());
		// Without a '_' there is no part to look up, even though the whole name equals the last
		// part of a tag.
		EXPECT_FALSE(UKestrunePrimaryAssetFunctionLibrary::GetGameplayTagFromClassName(FName(TEXT("Moose")), Category).IsValid());
		// Nothing is loaded for an unknown id, and an empty pointer starts no load.
		EXPECT_EQ(UKestrunePrimaryAssetFunctionLibrary::GetPrimaryDataAssetFromGameplayTag(Moose, 2), nullptr);
		// Both refused loads below share this handle. It starts empty and must still be empty
		// after them, so a caller can tell from it that nothing is pending.
		TSharedPtr<FStreamableHandle> Handle;
		EXPECT_FALSE(UKestrunePrimaryAssetFunctionLibrary::LoadSoftObjectPointerAsset(Handle, TSoftClassPtr<UObject>(), FStreamableDelegate()));
		EXPECT_FALSE(UKestrunePrimaryAssetFunctionLibrary::LoadStreamableHandleFromGameplayTag(Handle, FGameplayTag(), FStreamableDelegate()));
		EXPECT_FALSE(Handle.IsValid());
	}

	TEST(ActorLibrary, CapsuleBoundingBoxFollowsTheCapsule)
	{
		FTestWorld World;
		AActor* Actor = World->SpawnActor<AActor>();
		UCapsuleComponent* Capsule = NewObject<UCapsuleComponent>(Actor, UCapsuleComponent::StaticClass());
		Capsule->SetCapsuleSize(30.f, 80.f);
		// The capsule becomes the root and is registered before it is moved, so its world position
		// is also that of the actor.
		Actor->SetRootComponent(Capsule);
		Capsule->RegisterComponent();
		Capsule->SetWorldLocation(FVector(100.0, 200.0, 300.0));

		const FBox Box = UKestruneActorFunctionLibrary::GetCapsuleBoundingBox(Actor);
		ASSERT_TRUE(Box.IsValid);
		// With radius 30 and half height 80 around (100, 200, 300), X runs from 70 to 130, Y from
		// 170 to 230 and Z from 220 to 380.
		EXPECT_TRUE(Box.Min.Equals(FVector(70.0, 170.0, 220.0), 1.e-6));
		EXPECT_TRUE(Box.Max.Equals(FVector(130.0, 230.0, 380.0), 1.e-6));

		// Lying on its side, the capsule is long along X.
		Capsule->SetWorldRotation(FRotator(90.0, 0.0, 0.0));
		// A pitch of 90 degrees lays the long axis along X, so the half height of 80 moves to X
		// and the radius of 30 to Z. A box that ignored rotation would keep them the other way
		// round.
		const FBox Lying = UKestruneActorFunctionLibrary::GetCapsuleBoundingBox(Actor);
		EXPECT_NEAR(Lying.GetExtent().X, 80.0, 1.e-6);
		EXPECT_NEAR(Lying.GetExtent().Z, 30.0, 1.e-6);
	}

	TEST(ActorLibrary, DelayedDestroyHidesSwitchesCollisionOffAndDestroysLater)
	{
		FTestWorld World;
		AActor* Actor = World->SpawnActor<AActor>();
		UCapsuleComponent* Capsule = NewObject<UCapsuleComponent>(Actor, UCapsuleComponent::StaticClass());
		Actor->SetRootComponent(Capsule);
		Capsule->RegisterComponent();
		UBoxComponent* Box = NewObject<UBoxComponent>(Actor, UBoxComponent::StaticClass());
		// The box hangs below the root capsule, so the test sees whether collision is switched off
		// on child components and not just on the root.
		Box->SetupAttachment(Capsule);
		Box->RegisterComponent();
		// Collision has to be on at the start, or finding it off later would prove nothing.
		ASSERT_TRUE(Capsule->IsCollisionEnabled());
		EXPECT_FALSE(UKestruneActorFunctionLibrary::IsBeingDelayedDestroyed(Actor));
		// The world's timers have run in this frame: the delay counts from now.
		World.Tick();

		UKestruneActorFunctionLibrary::DelayedDestroyActor(Actor, 0.5f);
		EXPECT_TRUE(Actor->IsHidden());
		EXPECT_EQ(Capsule->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
		EXPECT_EQ(Box->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
		EXPECT_TRUE(UKestruneActorFunctionLibrary::IsBeingDelayedDestroyed(Actor));
		// The delay is held as the actor's life span, so the engine's own expiry carries out the
		// destruction.
		EXPECT_NEAR(Actor->GetLifeSpan(), 0.5f, 1.e-5f);

		// Still there a little before the delay, gone once it has passed.
		World.Tick(0.4f);
		EXPECT_TRUE(IsValid(Actor));
		EXPECT_TRUE(UKestruneActorFunctionLibrary::IsBeingDelayedDestroyed(Actor));
		// The two ticks add up to 0.6 seconds, past the delay of 0.5, whereas the first alone
		// reached 0.4.
		World.Tick(0.2f);
		// Either state counts as gone. The validity test comes first, so the actor is asked about
		// its destruction just when it is still valid.
		EXPECT_TRUE(!IsValid(Actor) || Actor->IsActorBeingDestroyed());
		EXPECT_FALSE(UKestruneActorFunctionLibrary::IsBeingDelayedDestroyed(Actor));
	}

	TEST(PlayerLibrary, TheLocalPlayerOfARunningGame)
	{
		CoreFrameworkTest::FRunningEngine Engine;
		Engine.Tick();
		UWorld* World = Engine.GetWorld();
		ASSERT_NE(World, nullptr);
		// The headless server has no player of its own: one joins on this machine.
		EXPECT_EQ(UKestrunePlayerFunctionLibrary::GetLocalPlayerController(World), nullptr);
		// Players are logged in through the game mode, so one is set up when the world has none
		// yet. An existing one is kept.
		if (World->GetAuthGameMode() == nullptr)
		{
			ASSERT_TRUE(World->SetGameMode(FURL(TEXT("Map"))));
		}
		FString Error;
		// The last argument asks for a player controller at once, and a failure leaves its reason
		// in the error text, which is printed.
		ASSERT_NE(Engine.GetGameInstance()->CreateLocalPlayer(0, Error, true), nullptr) << *Error;
		// A remote player joins too: it is no local player.
		APlayerController* Remote = World->SpawnPlayActor(NewObject<UPlayer>(), ROLE_AutonomousProxy, FURL(TEXT("Map")), FUniqueNetIdRepl(FString(TEXT("2"))), Error);
		ASSERT_NE(Remote, nullptr) << *Error;
		// The remote controller belongs to a plain UPlayer, so there is no ULocalPlayer to return
		// although the controller itself is valid.
		EXPECT_EQ(UKestrunePlayerFunctionLibrary::GetLocalPlayer(Remote), nullptr);
		Engine.Tick();
		APlayerController* Controller = UKestrunePlayerFunctionLibrary::GetLocalPlayerController(World);
		ASSERT_NE(Controller, nullptr);
		ULocalPlayer* LocalPlayer = UKestrunePlayerFunctionLibrary::GetLocalPlayer(Controller);
		ASSERT_NE(LocalPlayer, nullptr);
		EXPECT_EQ(Controller->GetPlayer(), LocalPlayer);
		// Whether a pawn has been spawned by now is left open: if the controller has none, both
		// sides are null and still agree.
		EXPECT_EQ(UKestrunePlayerFunctionLibrary::GetLocalPlayerPawn(World), Controller->GetPawn());

		const TArray<APlayerState*> States = UKestrunePlayerFunctionLibrary::GetAllValidPlayerStates(World);
		const TArray<APlayerController*> Controllers = UKestrunePlayerFunctionLibrary::GetAllPlayerControllers(World);
		// One local and one remote player have joined. The counts are asserted because the loop
		// below indexes both lists together.
		ASSERT_EQ(States.Num(), 2);
		ASSERT_EQ(Controllers.Num(), 2);
		EXPECT_TRUE(Controllers.Contains(Controller));
		EXPECT_TRUE(Controllers.Contains(Remote));
		for (int32 Index = 0; Index < States.Num(); ++Index)
		{
			// Both lists follow the same player order, so entry N of one belongs to entry N of the
			// other.
			EXPECT_EQ(States[Index]->GetPlayerController(), Controllers[Index]);
		}
		// A player may be without a pawn, so the pawn list can be shorter than the list of states
		// but never longer.
		EXPECT_LE(UKestrunePlayerFunctionLibrary::GetAllPlayerPawns(World).Num(), States.Num());
	}
}
