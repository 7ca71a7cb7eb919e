/*
 * Keeps a player's applied mapping contexts and turns them into the flat set of key mappings that
 * the player input evaluates. Adding, removing or clearing a context edits AppliedInputContexts on
 * the player input and marks a rebuild as pending. The rebuild sorts the contexts by priority,
 * swaps in the player's own keys, drops keys consumed higher up and hands the result to the player
 * input. The rebuilt event is raised separately, from RebuildControlMappingsIfPending. The
 * simulated device talks straight to the player input and takes no part in the rebuild.
 */
#include "EnhancedInput/Subsystems/EnhancedInputSubsystems.h"

#include "EnhancedInput/Actions/InputAction.h"
#include "EnhancedInput/Actions/InputMappingContext.h"
#include "EnhancedInput/Player/EnhancedPlayerInput.h"
#include "EnhancedInput/UserSettings/EnhancedInputUserSettings.h"
#include "Core/Config/ConfigCache.h"
#include "Core/Logging/Log.h"
#include "Object/UObject/Class.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogEnhancedInputSubsystem, Log, All);

namespace
{
	const TCHAR* const DeveloperSettingsSection = TEXT("/Script/EnhancedInput.EnhancedInputDeveloperSettings");
}

bool FSimulatedInputDevice::PressKey(const FKey& Key)
{
	UEnhancedPlayerInput* PlayerInput = Owner.GetPlayerInput();
	return PlayerInput && PlayerInput->InputKey(Key, EInputEvent::IE_Pressed);
}

bool FSimulatedInputDevice::ReleaseKey(const FKey& Key)
{
	UEnhancedPlayerInput* PlayerInput = Owner.GetPlayerInput();
	return PlayerInput && PlayerInput->InputKey(Key, EInputEvent::IE_Released);
}

bool FSimulatedInputDevice::TapKey(const FKey& Key)
{
	return PressKey(Key) && ReleaseKey(Key);
}

bool FSimulatedInputDevice::SetAxis(const FKey& Key, float Value)
{
	UEnhancedPlayerInput* PlayerInput = Owner.GetPlayerInput();
	return PlayerInput && PlayerInput->InputKey(Key, EInputEvent::IE_Axis, Value);
}

bool FSimulatedInputDevice::SetAxis2D(const FKey& Key, const FVector2D& Value)
{
	if (!Key.IsAxis2D())
	{
		return false;
	}
	// The 2D key itself is not sent; its value is split over the two paired keys. X goes first,
	// and if it is refused Y is not sent.
	return SetAxis(Key.GetPairedAxisX(), float(Value.X)) && SetAxis(Key.GetPairedAxisY(), float(Value.Y));
}

UEnhancedInputLocalPlayerSubsystem::UEnhancedInputLocalPlayerSubsystem() : SimulatedDevice(*this) {}

void UEnhancedInputLocalPlayerSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	bool bEnableUserSettings = false;
	// User settings are opt-in: a missing config, a missing entry or false leaves UserSettings
	// null, and GetPlayerMappings then uses the contexts' own keys.
	if (!GConfig || !GConfig->GetBool(DeveloperSettingsSection, TEXT("bEnableUserSettings"), bEnableUserSettings, GInputIni) || !bEnableUserSettings)
	{
		return;
	}
	UClass* SettingsClass = UEnhancedInputUserSettings::StaticClass();
	FString ClassName;
	if (GConfig->GetString(DeveloperSettingsSection, TEXT("UserSettingsClass"), ClassName, GInputIni) && !ClassName.TrimStartAndEnd().IsEmpty())
	{
		UClass* Configured = FindClass(ClassName.TrimStartAndEnd());
		// An abstract class is refused too, because it could not be instantiated; it ends in the
		// warning branch, not the verbose one.
		if (Configured && Configured->IsChildOf(UEnhancedInputUserSettings::StaticClass()) && !Configured->HasAnyClassFlags(CLASS_Abstract))
		{
			SettingsClass = Configured;
		}
		else if (!Configured)
		{
			// A program that does not link the game's class (the platform's own tests) takes the base.
			UE_LOG(LogEnhancedInputSubsystem, Verbose, TEXT("UserSettingsClass '%s' is not known here; using EnhancedInputUserSettings."), *ClassName);
		}
		else
		{
			UE_LOG(LogEnhancedInputSubsystem, Warning, TEXT("UserSettingsClass '%s' is not an enhanced-input user settings class; using EnhancedInputUserSettings."),
				*ClassName);
		}
	}
	UserSettings = UEnhancedInputUserSettings::LoadOrCreateSettings(GetLocalPlayer(), SettingsClass);
}

void UEnhancedInputLocalPlayerSubsystem::Deinitialize()
{
	ControlMappingsRebuiltDelegate.Clear();
	UserSettings = nullptr;
	Super::Deinitialize();
}

UEnhancedPlayerInput* UEnhancedInputLocalPlayerSubsystem::GetPlayerInput() const
{
	const ULocalPlayer* LocalPlayer = GetLocalPlayer();
	const APlayerController* Controller = LocalPlayer ? LocalPlayer->PlayerController : nullptr;
	return Controller && IsValid(Controller) ? Cast<UEnhancedPlayerInput>(Controller->PlayerInput) : nullptr;
}

void UEnhancedInputLocalPlayerSubsystem::AddMappingContext(const UInputMappingContext* MappingContext, int32 Priority,
	const FModifyContextOptions& Options)
{
	UEnhancedPlayerInput* PlayerInput = GetPlayerInput();
	if (!MappingContext || !PlayerInput)
	{
		return;
	}
	bool bFound = false;
	for (TPair<const UInputMappingContext*, int32>& Applied : PlayerInput->AppliedInputContexts)
	{
		if (Applied.Key == MappingContext)
		{
			Applied.Value = Priority;
			bFound = true;
			break;
		}
	}
	if (!bFound)
	{
		PlayerInput->AppliedInputContexts.Add(TPair<const UInputMappingContext*, int32>(MappingContext, Priority));
		// Reached only for a newly added context, so changing the priority of an applied one does
		// not silence keys that already act through it.
		if (Options.bIgnoreAllPressedKeysUntilRelease)
		{
			TArray<FKey> HeldKeys;
			for (const FEnhancedActionKeyMapping& Mapping : MappingContext->GetMappings())
			{
				if (PlayerInput->IsPressed(Mapping.Key))
				{
					HeldKeys.AddUnique(Mapping.Key);
				}
			}
			ContextsIgnoringHeldKeys.Add(MappingContext, HeldKeys);
		}
	}
	if (Options.bNotifyUserSettings)
	{
		// Comes before the rebuild request: with bForceImmediately the mappings are built inside
		// that call, and GetPlayerMappings needs the rows to exist by then.
		RegisterWithUserSettings(MappingContext);
	}
	RequestRebuildControlMappings(Options);
}

void UEnhancedInputLocalPlayerSubsystem::RemoveMappingContext(const UInputMappingContext* MappingContext, const FModifyContextOptions& Options)
{
	UEnhancedPlayerInput* PlayerInput = GetPlayerInput();
	if (!MappingContext || !PlayerInput)
	{
		return;
	}
	const int32 Removed = PlayerInput->AppliedInputContexts.RemoveAll(
		[MappingContext](const TPair<const UInputMappingContext*, int32>& Applied) { return Applied.Key == MappingContext; });
	if (Removed > 0)
	{
		// The context may have been added since the last build, and its held keys have no place in
		// a build without it. Its rows in the user settings stay.
		ContextsIgnoringHeldKeys.Remove(MappingContext);
		RequestRebuildControlMappings(Options);
	}
}

bool UEnhancedInputLocalPlayerSubsystem::HasMappingContext(const UInputMappingContext* MappingContext, int32* OutFoundPriority) const
{
	const UEnhancedPlayerInput* PlayerInput = GetPlayerInput();
	if (!MappingContext || !PlayerInput)
	{
		return false;
	}
	for (const TPair<const UInputMappingContext*, int32>& Applied : PlayerInput->AppliedInputContexts)
	{
		if (Applied.Key == MappingContext)
		{
			if (OutFoundPriority)
			{
				*OutFoundPriority = Applied.Value;
			}
			return true;
		}
	}
	return false;
}

void UEnhancedInputLocalPlayerSubsystem::ClearAllMappings()
{
	if (UEnhancedPlayerInput* PlayerInput = GetPlayerInput())
	{
		PlayerInput->AppliedInputContexts.Reset();
		ContextsIgnoringHeldKeys.Reset();
		RequestRebuildControlMappings();
	}
}

void UEnhancedInputLocalPlayerSubsystem::RequestRebuildControlMappings(const FModifyContextOptions& Options)
{
	// Only a flag, so several changes before the next evaluation cost a single build.
	bRebuildPending = true;
	if (Options.bForceImmediately)
	{
		RebuildControlMappings();
	}
}

void UEnhancedInputLocalPlayerSubsystem::RebuildControlMappingsIfPending()
{
	if (bRebuildPending)
	{
		RebuildControlMappings();
	}
	if (bRebuiltEventPending)
	{
		// Cleared before the broadcast, so that a listener which forces another rebuild sets it
		// again and that build gets its own event on the next call.
		bRebuiltEventPending = false;
		ControlMappingsRebuiltDelegate.Broadcast();
	}
}

void UEnhancedInputLocalPlayerSubsystem::RebuildControlMappings()
{
	UEnhancedPlayerInput* PlayerInput = GetPlayerInput();
	// Cleared even without a player input: the contexts live there, so there would be nothing to
	// build from.
	bRebuildPending = false;
	if (!PlayerInput)
	{
		return;
	}
	// Highest priority first; equal priorities in the order they were added.
	TArray<TPair<const UInputMappingContext*, int32>> Ordered = PlayerInput->AppliedInputContexts;
	// Sorts a copy, so the stored list keeps the order of adding. Contexts added as A at 0, B at 5
	// and C at 0 come out as B, A, C.
	Ordered.StableSort(
		[](const TPair<const UInputMappingContext*, int32>& A, const TPair<const UInputMappingContext*, int32>& B) { return A.Value > B.Value; });

	TArray<FEnhancedActionKeyMapping> Mappings;
	// Runs parallel to Mappings: entry n names the context that mapping n came from, so both
	// arrays must grow together.
	TArray<const UInputMappingContext*> Sources;
	TArray<FKey> ConsumedKeys;
	for (const TPair<const UInputMappingContext*, int32>& Applied : Ordered)
	{
		TArray<FKey> ConsumedByThisContext;
		for (const FEnhancedActionKeyMapping& Mapping : GetPlayerMappings(*Applied.Key))
		{
			// If B at priority 5 binds Space to a consuming action and A at 0 binds Space and E,
			// only E is taken from A.
			if (!Mapping.Key.IsValid() || ConsumedKeys.Contains(Mapping.Key))
			{
				continue;
			}
			Mappings.Add(Mapping);
			Sources.Add(Applied.Key);
			if (Mapping.Action && Mapping.Action->bConsumeInput)
			{
				ConsumedByThisContext.AddUnique(Mapping.Key);
			}
		}
		// A context does not consume keys from itself: two actions of one context may share a key.
		for (const FKey& Key : ConsumedByThisContext)
		{
			ConsumedKeys.AddUnique(Key);
		}
	}
	PlayerInput->RebuildMappings(std::move(Mappings), Sources, ContextsIgnoringHeldKeys);
	ContextsIgnoringHeldKeys.Reset();
	bRebuiltEventPending = true;
}

// Reads the mappings of the last build, so a change that is still pending does not show here. A
// null action gives no keys, even if some mappings have no action.
TArray<FKey> UEnhancedInputLocalPlayerSubsystem::QueryKeysMappedToAction(const UInputAction* Action) const
{
	TArray<FKey> Keys;
	if (const UEnhancedPlayerInput* PlayerInput = GetPlayerInput())
	{
		for (const FEnhancedActionKeyMapping& Mapping : PlayerInput->GetEnhancedActionMappings())
		{
			if (Action && Mapping.Action == Action)
			{
				Keys.AddUnique(Mapping.Key);
			}
		}
	}
	return Keys;
}

TArray<FEnhancedActionKeyMapping> UEnhancedInputLocalPlayerSubsystem::GetPlayerMappings(const UInputMappingContext& MappingContext) const
{
	const UEnhancedPlayerMappableKeyProfile* Profile = UserSettings ? UserSettings->GetCurrentKeyProfile() : nullptr;
	if (!Profile)
	{
		return MappingContext.GetMappings();
	}
	// The n-th mapping of a name in the context takes the key of slot n of the name's row; slots the
	// player added beyond the context's mappings follow the name's last mapping.
	TArray<FEnhancedActionKeyMapping> Result;
	TMap<FName, int32> SlotsUsed;
	TMap<FName, int32> MappingsOfName;
	// Counted in a pass of its own, because the second pass has to recognise a name's last mapping
	// when it reaches it.
	for (const FEnhancedActionKeyMapping& Mapping : MappingContext.GetMappings())
	{
		if (Mapping.IsPlayerMappable())
		{
			++MappingsOfName.FindOrAdd(Mapping.GetMappingName());
		}
	}
	for (const FEnhancedActionKeyMapping& Mapping : MappingContext.GetMappings())
	{
		const FName Name = Mapping.GetMappingName();
		const FKeyMappingRow* Row = Name.IsNone() ? nullptr : Profile->FindKeyMappingRow(Name);
		if (!Row)
		{
			Result.Add(Mapping);
			continue;
		}
		int32& SlotIndex = SlotsUsed.FindOrAdd(Name);
		// Mappings beyond the last real slot are clamped to Unspecified. AddRowsOfContext and the
		// remapping code give no row that slot, so the lookup finds nothing and the mapping keeps
		// the context's key.
		const EPlayerMappableKeySlot Slot = EPlayerMappableKeySlot(std::min(SlotIndex, int32(EPlayerMappableKeySlot::Unspecified)));
		++SlotIndex;
		const FPlayerKeyMapping* PlayerMapping = Row->FindSlot(Slot);
		FEnhancedActionKeyMapping Mine = Mapping;
		if (PlayerMapping)
		{
			Mine.Key = PlayerMapping->GetCurrentKey();
		}
		// A key the player has unbound is invalid; leaving the mapping out keeps the action from
		// falling back to the context's key.
		if (Mine.Key.IsValid())
		{
			Result.Add(Mine);
		}
		// SlotIndex already counts this mapping. With two mappings named Jump it becomes 2 at the
		// second, which equals the count, so a player key in slot 2 or above is added here as a
		// copy of that second mapping under the extra key.
		if (SlotIndex == MappingsOfName[Name])
		{
			for (const FPlayerKeyMapping& Extra : Row->Mappings)
			{
				if (int32(Extra.GetSlot()) >= SlotIndex && Extra.GetCurrentKey().IsValid())
				{
					FEnhancedActionKeyMapping Added = Mapping;
					Added.Key = Extra.GetCurrentKey();
					Result.Add(Added);
				}
			}
		}
	}
	return Result;
}

void UEnhancedInputLocalPlayerSubsystem::RegisterWithUserSettings(const UInputMappingContext* MappingContext)
{
	if (UserSettings)
	{
		UserSettings->RegisterInputMappingContext(MappingContext);
	}
}
