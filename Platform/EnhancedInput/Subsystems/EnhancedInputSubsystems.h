// UEnhancedInputLocalPlayerSubsystem: a local player's entry to enhanced input. Gameplay adds and
// removes mapping contexts here with a priority; the contexts are kept on the player's controller's
// player input (UEnhancedPlayerInput), so a player without a controller yet has none, and a new
// controller starts without any.
//
// - A key mapped in a higher-priority context is consumed there: lower-priority mappings of that key
//   are not applied (for actions that consume input, the default). Equal priorities keep the order
//   the contexts were added in.
// - Adding a context that is applied already only changes its priority; a null context changes
//   nothing; removing a context that is not applied does nothing.
// - Mappings are rebuilt at the start of the player's next evaluation (or at once with
//   bForceImmediately); ControlMappingsRebuiltDelegate is raised once in each frame that rebuilt.
// - With bIgnoreAllPressedKeysUntilRelease (the default), keys held while a context is added do not
//   act through its new mappings until they are released.
// - With bNotifyUserSettings the context is registered with the player's user settings, so its
//   player-mappable keys get rows in the key profiles (EnhancedInputUserSettings.h).
//
// Each subsystem carries the player's simulated input device, through which tests and the
// in-process client press keys and move axes; the events reach the same key state and evaluation
// a real device would feed.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/Vector2D.h"
#include "Engine/Subsystems/LocalPlayerSubsystem.h"
#include "EnhancedInput/Actions/InputMappingContext.h"
#include "InputCore/Keys/InputCoreTypes.h"

class UEnhancedInputLocalPlayerSubsystem;
class UEnhancedInputUserSettings;
class UEnhancedPlayerInput;
class UInputAction;
class UInputMappingContext;

struct FModifyContextOptions
{
	bool bIgnoreAllPressedKeysUntilRelease = true;
	bool bForceImmediately = false;
	bool bNotifyUserSettings = false;
};

// A keyboard, mouse and gamepad driven by code. Each call is one device event; false when the player
// has no controller (so no player input) or the key cannot take that event (an axis pressed, a button
// moved).
class FSimulatedInputDevice
{
public:
	explicit FSimulatedInputDevice(UEnhancedInputLocalPlayerSubsystem& InOwner) : Owner(InOwner) {}

	bool PressKey(const FKey& Key);
	bool ReleaseKey(const FKey& Key);
	// A press and a release within one frame.
	bool TapKey(const FKey& Key);
	// A one-axis key's value (a mouse axis: this frame's movement).
	bool SetAxis(const FKey& Key, float Value);
	// A 2D key (Mouse2D, a gamepad stick): its X and Y keys' values.
	bool SetAxis2D(const FKey& Key, const FVector2D& Value);

private:
	UEnhancedInputLocalPlayerSubsystem& Owner;
};

DECLARE_MULTICAST_DELEGATE(FOnControlMappingsRebuilt);

class UEnhancedInputLocalPlayerSubsystem : public ULocalPlayerSubsystem
{
	KCLASS(UEnhancedInputLocalPlayerSubsystem, ULocalPlayerSubsystem, KCLASS_PACKAGE("EnhancedInput"))

public:
	UEnhancedInputLocalPlayerSubsystem();

	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	void AddMappingContext(const UInputMappingContext* MappingContext, int32 Priority, const FModifyContextOptions& Options = FModifyContextOptions());
	void RemoveMappingContext(const UInputMappingContext* MappingContext, const FModifyContextOptions& Options = FModifyContextOptions());
	[[nodiscard]] bool HasMappingContext(const UInputMappingContext* MappingContext, int32* OutFoundPriority = nullptr) const;
	void ClearAllMappings();
	// Asks for the mappings to be built again (the user settings do after a remap).
	void RequestRebuildControlMappings(const FModifyContextOptions& Options = FModifyContextOptions());
	// Builds now when a rebuild is pending, and raises the rebuilt event once for this frame. Called by
	// the player input at the start of each evaluation.
	void RebuildControlMappingsIfPending();

	// The keys Action is mapped to in the current build, in mapping order.
	[[nodiscard]] TArray<FKey> QueryKeysMappedToAction(const UInputAction* Action) const;

	[[nodiscard]] UEnhancedPlayerInput* GetPlayerInput() const;
	[[nodiscard]] UEnhancedInputUserSettings* GetUserSettings() const { return UserSettings; }
	FSimulatedInputDevice& GetSimulatedDevice() { return SimulatedDevice; }

	FOnControlMappingsRebuilt ControlMappingsRebuiltDelegate;

private:
	void RebuildControlMappings();
	// The context's mappings with the player's own keys from the user settings' current key profile.
	TArray<FEnhancedActionKeyMapping> GetPlayerMappings(const UInputMappingContext& MappingContext) const;
	void RegisterWithUserSettings(const UInputMappingContext* MappingContext);

	FSimulatedInputDevice SimulatedDevice;
	UEnhancedInputUserSettings* UserSettings = nullptr;
	// Contexts added with bIgnoreAllPressedKeysUntilRelease since the last build, with the keys held
	// when they were added.
	TMap<const UInputMappingContext*, TArray<FKey>> ContextsIgnoringHeldKeys;
	bool bRebuildPending = false;
	bool bRebuiltEventPending = false;
};
