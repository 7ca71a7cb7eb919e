// A local player with a controller and a possessed pawn in a test world, input driven through the
// player's simulated device, and a listener object that records what its bindings receive.
#pragma once

#include "Core/Config/ConfigCache.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "EnhancedInput/Actions/InputAction.h"
#include "EnhancedInput/Actions/InputMappingContext.h"
#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "EnhancedInput/EnhancedInputModule.h"
#include "EnhancedInput/Player/EnhancedPlayerInput.h"
#include "EnhancedInput/Subsystems/EnhancedInputSubsystems.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace InputTest
{
	// Records "<name>:<event>" (and the value where asked) for every call.
	class UInputListener : public UObject
	{
		KCLASS(UInputListener, UObject)

	public:
		std::vector<std::string> Calls;
		// Filled by the recorders that keep their value. OnNothing and OnTagged add to Calls
		// alone, so an index in one list need not match the other.
		std::vector<FInputActionValue> Values;
		// Put before each entry, so records from several listeners can be told apart.
		FString Name = TEXT("L");

		// The event text is fixed by the method and not read from the instance, so an entry such
		// as "L:Triggered" shows which binding was called.
		void OnTriggered(const FInputActionInstance& Instance) { Record(Instance, "Triggered"); }
		void OnStarted(const FInputActionInstance& Instance) { Record(Instance, "Started"); }
		void OnOngoing(const FInputActionInstance& Instance) { Record(Instance, "Ongoing"); }
		void OnCanceled(const FInputActionInstance& Instance) { Record(Instance, "Canceled"); }
		void OnCompleted(const FInputActionInstance& Instance) { Record(Instance, "Completed"); }
		void OnNone(const FInputActionInstance& Instance) { Record(Instance, "None"); }
		void OnValue(const FInputActionValue& Value)
		{
			Calls.push_back(std::string(*Name) + ":value");
			Values.push_back(Value);
		}
		void OnNothing() { Calls.push_back(std::string(*Name)); }
		// Records the payload bound with the action and drops the value: with the payload "Fire"
		// the entry is "L:Fire".
		void OnTagged(const FInputActionValue& Value, FString Payload) { Calls.push_back(std::string(*Name) + ":" + std::string(*Payload)); }

		// Binds every event of Action to its recorder.
		void BindAll(UEnhancedInputComponent* Input, const UInputAction* Action)
		{
			// OnNone is left out here, so a test that wants it has to bind it itself.
			Input->BindAction(Action, ETriggerEvent::Started, this, &UInputListener::OnStarted);
			Input->BindAction(Action, ETriggerEvent::Ongoing, this, &UInputListener::OnOngoing);
			Input->BindAction(Action, ETriggerEvent::Triggered, this, &UInputListener::OnTriggered);
			Input->BindAction(Action, ETriggerEvent::Canceled, this, &UInputListener::OnCanceled);
			Input->BindAction(Action, ETriggerEvent::Completed, this, &UInputListener::OnCompleted);
		}
		// The calls since the last Take, then forgets them.
		std::vector<std::string> Take()
		{
			std::vector<std::string> Result;
			// Swapping with an empty list hands the calls over and clears them in one step. The
			// values are dropped as well, so read Values before calling Take.
			Result.swap(Calls);
			Values.clear();
			return Result;
		}

	private:
		void Record(const FInputActionInstance& Instance, const char* Event)
		{
			Calls.push_back(std::string(*Name) + ":" + Event);
			Values.push_back(Instance.GetValue());
		}
	};

	class FInputHarness
	{
	public:
		// With bUserSettings, user settings are enabled for the player (its subsystem loads them from
		// the player's save slot).
		explicit FInputHarness(bool bUserSettings = false)
		{
			EnhancedInput::RegisterClasses();
			UInputListener::StaticClass();
			// These settings choose the classes of the player input and the input components, so
			// they are written before the controller and pawn exist. With other classes the casts
			// in PlayerInput, PawnInput and ControllerInput would give null.
			GConfig->SetString(TEXT("/Script/Engine.InputSettings"), TEXT("DefaultPlayerInputClass"),
				TEXT("/Script/EnhancedInput.EnhancedPlayerInput"), GInputIni);
			GConfig->SetString(TEXT("/Script/Engine.InputSettings"), TEXT("DefaultInputComponentClass"),
				TEXT("/Script/EnhancedInput.EnhancedInputComponent"), GInputIni);
			// Written for false too, so a harness made without user settings does not inherit true
			// from an earlier one.
			GConfig->SetBool(TEXT("/Script/EnhancedInput.EnhancedInputDeveloperSettings"), TEXT("bEnableUserSettings"), bUserSettings, GInputIni);
			GameInstance = NewObject<UGameInstance>();
			// The harness holds plain pointers, which do not keep an object from garbage
			// collection, so the instance is rooted until the destructor.
			GameInstance->AddToRoot();
			World->SetGameInstance(GameInstance);
			// World and game instance are linked both ways before the player is added.
			GameInstance->SetWorld(World.Get());
			LocalPlayer = NewObject<ULocalPlayer>(GameInstance);
			GameInstance->AddLocalPlayer(LocalPlayer, 0);
			Controller = World->SpawnActor<APlayerController>();
			// The player is attached before the pawn is possessed, so possession already sees a
			// controller with a local player.
			Controller->SetPlayer(LocalPlayer);
			Pawn = World->SpawnActor<APawn>();
			Controller->Possess(Pawn);
		}
		~FInputHarness()
		{
			// Undone roughly in reverse: the player leaves while instance and world are still
			// linked, then the link is cut, and the instance is unrooted before it is marked as
			// garbage. The world itself is a member and goes after this body has run.
			GameInstance->RemoveLocalPlayer(LocalPlayer);
			World->SetGameInstance(nullptr);
			GameInstance->RemoveFromRoot();
			GameInstance->MarkAsGarbage();
		}
		// A copy would run the same teardown a second time on the same game instance.
		FInputHarness(const FInputHarness&) = delete;
		FInputHarness& operator=(const FInputHarness&) = delete;

		UEnhancedInputLocalPlayerSubsystem* Subsystem() const { return LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>(); }
		// Dereferences the subsystem unchecked, so it may be used only while the local player has
		// one.
		FSimulatedInputDevice& Device() const { return Subsystem()->GetSimulatedDevice(); }
		UEnhancedPlayerInput* PlayerInput() const { return Cast<UEnhancedPlayerInput>(Controller->PlayerInput); }
		UEnhancedInputComponent* PawnInput() const { return Cast<UEnhancedInputComponent>(Pawn->InputComponent); }
		UEnhancedInputComponent* ControllerInput() const { return Cast<UEnhancedInputComponent>(Controller->InputComponent); }
		// Keys pressed on the device take effect through a tick, so tests press first, tick, and
		// then look at the result.
		void Tick(float DeltaSeconds = 1.0f / 60.0f) { World.Tick(DeltaSeconds); }

		UInputAction* MakeAction(EInputActionValueType Type = EInputActionValueType::Boolean) const
		{
			// The new action is not rooted; a test that must keep it through garbage collection
			// has to do that itself.
			UInputAction* Action = NewObject<UInputAction>();
			Action->ValueType = Type;
			return Action;
		}
		UInputListener* MakeListener(const TCHAR* Name = TEXT("L")) const
		{
			UInputListener* Listener = NewObject<UInputListener>();
			Listener->Name = Name;
			return Listener;
		}

		FTestWorld World;
		UGameInstance* GameInstance = nullptr;
		ULocalPlayer* LocalPlayer = nullptr;
		APlayerController* Controller = nullptr;
		APawn* Pawn = nullptr;
	};
}
