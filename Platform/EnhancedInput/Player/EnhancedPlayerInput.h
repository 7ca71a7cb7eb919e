// UEnhancedPlayerInput: the enhanced-input player input of one local player controller. It keeps the
// player's key state (fed by devices through InputKey: here the simulated device of the local
// player's enhanced-input subsystem), the mapping contexts applied to the player and the mappings
// built from them, and evaluates the actions once per frame inside the controller's PlayerTick:
//
// 1. Pending mapping changes of the local player's subsystem are rebuilt first (at most once a frame).
// 2. Each applied mapping reads its key (a button is 1 while held, and also for the one frame of a
//    press released within that frame; an axis its value; a 2D key the values of its X and Y keys),
//    runs the player's copies of its modifiers and triggers; the action takes the largest of its
//    mappings' values, converted to its value type, runs its own modifiers and triggers, and its
//    trigger event follows from the change of its state (InputTriggers.h).
// 3. The bindings of the controller's input stack run, the component that sees input first first, each
//    component's bindings in binding order; a component that blocks input hides it from those below.
// 4. Per-frame axes (the mouse) fall back to zero; presses and releases of this frame are settled.
//
// Keys mapped in a higher-priority context are consumed there (for actions that consume input):
// lower-priority mappings of the same key are left out of the build. Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Set.h"
#include "Core/Math/Vector2D.h"
#include "EnhancedInput/Actions/InputMappingContext.h"
#include "EnhancedInput/Player/InputActionInstance.h"
#include "Engine/GameFramework/PlayerInput.h"
#include "InputCore/Keys/InputCoreTypes.h"

class UEnhancedInputLocalPlayerSubsystem;
class UInputAction;
class UInputMappingContext;

enum class EInputEvent : uint8
{
	IE_Pressed,
	IE_Released,
	IE_Axis,
};

class UEnhancedPlayerInput : public UPlayerInput
{
	KCLASS(UEnhancedPlayerInput, UPlayerInput, KCLASS_PACKAGE("EnhancedInput"))

public:
	UEnhancedPlayerInput() = default;

	// A device event: a button pressed or released, or an axis key's new value (AxisValue). False for
	// an unknown key, an axis event on a button, or a press or release of an axis.
	bool InputKey(const FKey& Key, EInputEvent Event, float AxisValue = 0.f);
	// The key's value as the evaluation reads it (1/0 for buttons; 2D keys from their X and Y keys).
	[[nodiscard]] FVector2D GetRawKeyValue(const FKey& Key) const;
	[[nodiscard]] bool IsPressed(const FKey& Key) const;

	void ProcessInputStack(const TArray<UInputComponent*>& InputStack, float DeltaTime, bool bGamePaused) override;
	void FlushPressedKeys() override;

	// This frame's instance of Action (null when the action was never mapped for this player).
	[[nodiscard]] const FInputActionInstance* FindActionInstanceData(const UInputAction* Action) const;
	[[nodiscard]] FInputActionValue GetActionValue(const UInputAction* Action) const;

	// Applied contexts and their priorities, in the order they were applied.
	[[nodiscard]] const TArray<TPair<const UInputMappingContext*, int32>>& GetAppliedInputContexts() const { return AppliedInputContexts; }
	// The mappings of the last build, highest priority first.
	[[nodiscard]] const TArray<FEnhancedActionKeyMapping>& GetEnhancedActionMappings() const { return EnhancedActionMappings; }
	// The local player's enhanced-input subsystem (null without a local player).
	[[nodiscard]] UEnhancedInputLocalPlayerSubsystem* GetLocalPlayerSubsystem() const;

private:
	friend class UEnhancedInputLocalPlayerSubsystem;

	struct FKeyState
	{
		double Value = 0.0;
		bool bDown = false;
		// Pressed since the last evaluation (kept for one evaluation even when released again).
		bool bPressedThisFrame = false;
	};

	// Builds the mappings from the applied contexts (called by the subsystem).
	// NewMappings come in priority order with the context each came from. A mapping new to the player
	// whose context is in HeldKeysAtAdd with its key, and whose key is still held, is ignored until the
	// key is released.
	void RebuildMappings(TArray<FEnhancedActionKeyMapping> NewMappings, const TArray<const UInputMappingContext*>& NewSources,
		const TMap<const UInputMappingContext*, TArray<FKey>>& HeldKeysAtAdd);
	void EvaluateInputActions(float DeltaTime);
	void RunBindings(const TArray<UInputComponent*>& InputStack);
	FInputActionInstance& FindOrAddInstance(const UInputAction* Action);
	[[nodiscard]] bool IsMappingIgnored(const FEnhancedActionKeyMapping& Mapping) const;

	TMap<FName, FKeyState> KeyStates;
	TArray<TPair<const UInputMappingContext*, int32>> AppliedInputContexts;
	TArray<FEnhancedActionKeyMapping> EnhancedActionMappings;
	// The context each built mapping came from (same order as EnhancedActionMappings).
	TArray<const UInputMappingContext*> MappingSources;
	// (action, key) pairs of newly applied mappings whose key was held then: ignored until released.
	TArray<TPair<const UInputAction*, FKey>> IgnoredUntilRelease;
	TMap<const UInputAction*, FInputActionInstance> ActionInstanceData;
};
