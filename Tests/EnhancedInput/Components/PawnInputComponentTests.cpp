// A player's pawn and its input component: a local player's pawn gets one of the configured default
// class on its client restart and binds to it once; remote players' pawns get none; unpossession takes
// it away; a configured class that is not an input component falls back to the engine's.
#include "Core/Config/ConfigCache.h"
#include "Core/Logging/LogCapture.h"
#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "Engine/Components/InputComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// Restarts pawns as a client would and watches which input component they get and how often
	// they are asked to bind to it. The recording pawn counts restarts and keeps the components
	// handed to it, while a scope object sets the configured class that the engine looks up when
	// it makes one. The tests cover a local player's pawn through restart, second restart and
	// unpossession, then pawns without a local player, then configured names that cannot be used.
	// The configuration is shared by the whole program, so the scope object has to outlive the
	// steps that read it.
	class ARecordingPawn : public APawn
	{
		KCLASS(ARecordingPawn, APawn)

	public:
		int32 Restarts = 0;
		// One entry for each call, so its length tells how often the pawn was asked to bind.
		TArray<UInputComponent*> SetUpWith;

		void Restart() override
		{
			Super::Restart();
			++Restarts;
		}
		void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override
		{
			SetUpWith.Add(PlayerInputComponent);
			// Runs in the middle of PawnClientRestart. By the time that call returns, the
			// component is expected to be registered.
			EXPECT_FALSE(PlayerInputComponent->IsRegistered()) << "bindings come before registration";
		}
	};

	const TCHAR* const InputSettings = TEXT("/Script/Engine.InputSettings");
	const TCHAR* const DefaultClassKey = TEXT("DefaultInputComponentClass");

	// Sets (or, for null, removes) the configured default input component class for one test.
	class FScopedDefaultInputClass
	{
	public:
		explicit FScopedDefaultInputClass(const TCHAR* ClassName)
		{
			if (ClassName)
			{
				GConfig->SetString(InputSettings, DefaultClassKey, ClassName, GInputIni);
			}
			else
			{
				GConfig->RemoveKey(InputSettings, DefaultClassKey, GInputIni);
			}
		}
		// Removes the key instead of putting an earlier value back, so two of these scopes should
		// not be nested.
		~FScopedDefaultInputClass() { GConfig->RemoveKey(InputSettings, DefaultClassKey, GInputIni); }
	};
}

TEST(PawnInputComponent, ALocalPlayersPawnGetsOneOfTheConfiguredClassOnClientRestart)
{
	struct FCase
	{
		const TCHAR* Configured;
		UClass* Expected;
	};
	// The null case removes the key, so a class configured earlier in the program cannot leak into
	// it. The other two name the same class by full path and by short name, and both forms must
	// resolve.
	const FCase Cases[] = {
		{nullptr, UInputComponent::StaticClass()},
		{TEXT("/Script/EnhancedInput.EnhancedInputComponent"), UEnhancedInputComponent::StaticClass()},
		{TEXT("EnhancedInputComponent"), UEnhancedInputComponent::StaticClass()},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Configured ? Case.Configured : TEXT("(none)"));
		// Declared before the world, so the setting is in place before anything is spawned and
		// stays until the world is gone.
		FScopedDefaultInputClass Configured(Case.Configured);
		FTestWorld World;
		APlayerController* Controller = World->SpawnActor<APlayerController>();
		ARecordingPawn* Pawn = World->SpawnActor<ARecordingPawn>();
		ASSERT_TRUE(Controller && Pawn && Controller->IsLocalController());
		Controller->Possess(Pawn);
		// Counted after possession, so the checks below hold whether or not possessing restarts
		// the pawn.
		const int32 RestartsBefore = Pawn->Restarts;
		// Possession alone makes no component here; the client restart does.
		EXPECT_EQ(Pawn->InputComponent, nullptr);

		Pawn->PawnClientRestart();
		ASSERT_NE(Pawn->InputComponent, nullptr);
		EXPECT_EQ(Pawn->InputComponent->GetClass(), Case.Expected);
		EXPECT_TRUE(Pawn->InputComponent->IsRegistered());
		EXPECT_EQ(Pawn->InputComponent->GetOwner(), Pawn);
		// Exactly one entry, and it is the same object that the pawn now holds.
		EXPECT_EQ(Pawn->SetUpWith, TArray<UInputComponent*>({Pawn->InputComponent}));
		EXPECT_EQ(Pawn->Restarts, RestartsBefore + 1);
		EXPECT_EQ(Controller->GetViewTarget(), Pawn);

		// A second restart keeps the component and binds nothing again.
		UInputComponent* First = Pawn->InputComponent;
		Pawn->PawnClientRestart();
		EXPECT_EQ(Pawn->InputComponent, First);
		EXPECT_EQ(Pawn->SetUpWith.Num(), 1);
		EXPECT_EQ(Pawn->Restarts, RestartsBefore + 2);

		// Unpossessed, the pawn lets its input go.
		Controller->UnPossess();
		EXPECT_EQ(Pawn->InputComponent, nullptr);
		// First still points at the component after the pawn has dropped it, which is how its
		// registration can be checked.
		EXPECT_FALSE(First->IsRegistered());
	}
}

TEST(PawnInputComponent, NoneForPawnsOfRemoteOrNoPlayers)
{
	FTestWorld World;
	World->SetNetMode(NM_ListenServer);
	APlayerController* Remote = World->SpawnActor<APlayerController>();
	ARecordingPawn* RemotePawn = World->SpawnActor<ARecordingPawn>();
	ARecordingPawn* Unpossessed = World->SpawnActor<ARecordingPawn>();
	ASSERT_TRUE(Remote && RemotePawn && Unpossessed);
	// On a server, an autonomous remote role marks a controller whose player sits at another
	// machine. It is set before Possess, so the pawn is taken by a controller that is already not
	// local.
	Remote->SetRemoteRoleForBackwardsCompat(ROLE_AutonomousProxy);
	// Without this the test could pass or fail for the wrong reason, as a local controller's pawn
	// does get a component.
	ASSERT_FALSE(Remote->IsLocalController());
	Remote->Possess(RemotePawn);

	for (ARecordingPawn* Pawn : {RemotePawn, Unpossessed})
	{
		const int32 RestartsBefore = Pawn->Restarts;
		Pawn->PawnClientRestart();
		EXPECT_EQ(Pawn->Restarts, RestartsBefore + 1) << "the restart itself still runs";
		EXPECT_EQ(Pawn->InputComponent, nullptr);
		EXPECT_TRUE(Pawn->SetUpWith.IsEmpty());
	}
}

TEST(PawnInputComponent, AConfiguredClassThatIsNoInputComponentFallsBackWithAWarning)
{
	// The first name is a real class of the wrong kind and the second is no class at all. Both
	// must end the same way.
	for (const TCHAR* Configured : {TEXT("Actor"), TEXT("NoSuchInputComponent")})
	{
		SCOPED_TRACE(Configured);
		FScopedDefaultInputClass Bad(Configured);
		FScopedLogCapture Capture(false);
		EXPECT_EQ(UInputComponent::GetDefaultInputComponentClass(), UInputComponent::StaticClass());
		// The lookup above runs once inside the capture, so one warning is expected for it.
		EXPECT_EQ(Capture.Count(FName(TEXT("LogEngine")), ELogVerbosity::Warning, TEXT("is not an input component class")), 1);
	}
}
