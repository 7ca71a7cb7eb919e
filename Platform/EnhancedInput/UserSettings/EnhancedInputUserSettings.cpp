/*
 * Holds a player's key profiles and keeps them in step with the save game and the mapping
 * contexts. Registering a context gives each profile rows with the context's default keys, and
 * saved keys are then laid over them; a remap changes a row and has the subsystem rebuild its
 * mappings. Loading leaves the saved keys in PendingSavedKeys, because their rows exist only once
 * a context is registered, and ApplySavedKeys takes them out as the rows appear. HandlePreSave
 * writes the customized keys together with whatever is still pending.
 */
#include "EnhancedInput/UserSettings/EnhancedInputUserSettings.h"

#include "Core/Logging/Log.h"
#include "EnhancedInput/Actions/InputAction.h"
#include "EnhancedInput/Actions/InputMappingContext.h"
#include "EnhancedInput/Subsystems/EnhancedInputSubsystems.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "GameplayTags/Tags/NativeGameplayTags.h"

DEFINE_LOG_CATEGORY_STATIC(LogEnhancedInput, Log, All);

namespace
{
	UE_DEFINE_GAMEPLAY_TAG(TAG_FailureInvalidMappingName, "InputUserSettings.FailureReasons.InvalidMappingName");
	UE_DEFINE_GAMEPLAY_TAG(TAG_FailureNoKeyProfile, "InputUserSettings.FailureReasons.NoKeyProfile");
	UE_DEFINE_GAMEPLAY_TAG(TAG_FailureInvalidSlot, "InputUserSettings.FailureReasons.InvalidSlot");
	UE_DEFINE_GAMEPLAY_TAG(TAG_FailureInvalidKey, "InputUserSettings.FailureReasons.InvalidKey");
	UE_DEFINE_GAMEPLAY_TAG(TAG_FailureNoMatchingMappings, "InputUserSettings.FailureReasons.NoMatchingMappings");
}

FGameplayTag EnhancedInputFailureReasons::InvalidMappingName() { return TAG_FailureInvalidMappingName; }
FGameplayTag EnhancedInputFailureReasons::NoKeyProfile() { return TAG_FailureNoKeyProfile; }
FGameplayTag EnhancedInputFailureReasons::InvalidSlot() { return TAG_FailureInvalidSlot; }
FGameplayTag EnhancedInputFailureReasons::InvalidKey() { return TAG_FailureInvalidKey; }
FGameplayTag EnhancedInputFailureReasons::NoMatchingMappings() { return TAG_FailureNoMatchingMappings; }

FPlayerKeyMapping::FPlayerKeyMapping(const FEnhancedActionKeyMapping& Original, EPlayerMappableKeySlot InSlot)
	: MappingName(Original.GetMappingName()), Slot(InSlot), DefaultKey(Original.Key), CurrentKey(Original.Key),
	  AssociatedInputAction(Original.Action)
{
	if (Original.Action && Original.Action->PlayerMappableKeySettings)
	{
		DisplayName = Original.Action->PlayerMappableKeySettings->DisplayName;
		DisplayCategory = Original.Action->PlayerMappableKeySettings->DisplayCategory;
	}
}

// Searches by slot number, not by array position: a player may add slot 3 to a row that holds only
// slot 0, so a row can have gaps.
const FPlayerKeyMapping* FKeyMappingRow::FindSlot(EPlayerMappableKeySlot Slot) const
{
	return Mappings.FindByPredicate([Slot](const FPlayerKeyMapping& Mapping) { return Mapping.GetSlot() == Slot; });
}

FPlayerKeyMapping* FKeyMappingRow::FindSlot(EPlayerMappableKeySlot Slot)
{
	return Mappings.FindByPredicate([Slot](const FPlayerKeyMapping& Mapping) { return Mapping.GetSlot() == Slot; });
}

// Each option that is set must match; an unset name, key or slot lets every mapping through.
// KeyToMatch is compared only by kind (gamepad, touch, axis), not for being the same key.
bool UEnhancedPlayerMappableKeyProfile::DoesMappingPassQueryOptions(const FPlayerKeyMapping& Mapping,
	const FPlayerMappableKeyQueryOptions& Options) const
{
	if (!Options.MappingName.IsNone() && Options.MappingName != Mapping.GetMappingName())
	{
		return false;
	}
	if (Options.KeyToMatch.IsValid())
	{
		// An unbound mapping has no current key to judge by, so its default key tells what kind of
		// key it takes.
		const FKey& Key = Mapping.GetCurrentKey().IsValid() ? Mapping.GetCurrentKey() : Mapping.GetDefaultKey();
		if (Options.bMatchBasicKeyTypes && (Key.IsGamepadKey() != Options.KeyToMatch.IsGamepadKey() || Key.IsTouch() != Options.KeyToMatch.IsTouch()))
		{
			return false;
		}
		if (Options.bMatchKeyAxisType && (Key.IsAxis1D() != Options.KeyToMatch.IsAxis1D() || Key.IsAxis2D() != Options.KeyToMatch.IsAxis2D()))
		{
			return false;
		}
	}
	return Options.SlotToMatch == EPlayerMappableKeySlot::Unspecified || Options.SlotToMatch == Mapping.GetSlot();
}

int32 UEnhancedPlayerMappableKeyProfile::QueryPlayerMappedKeys(const FPlayerMappableKeyQueryOptions& Options, TArray<FKey>& OutKeys) const
{
	OutKeys.Reset();
	for (const TPair<FName, FKeyMappingRow>& Row : PlayerMappedKeys)
	{
		for (const FPlayerKeyMapping& Mapping : Row.Value.Mappings)
		{
			if (DoesMappingPassQueryOptions(Mapping, Options))
			{
				OutKeys.Add(Mapping.GetCurrentKey());
			}
		}
	}
	return OutKeys.Num();
}

int32 UEnhancedPlayerMappableKeyProfile::GetMappingNamesForKey(const FKey& Key, TArray<FName>& OutMappingNames) const
{
	OutMappingNames.Reset();
	for (const TPair<FName, FKeyMappingRow>& Row : PlayerMappedKeys)
	{
		for (const FPlayerKeyMapping& Mapping : Row.Value.Mappings)
		{
			if (Mapping.GetCurrentKey() == Key)
			{
				OutMappingNames.AddUnique(Row.Key);
			}
		}
	}
	return OutMappingNames.Num();
}

// Changes the rows only. Unlike ResetAllPlayerKeysInRow it requests no rebuild and raises no
// event, so ApplySettings has to follow before the keys take effect.
void UEnhancedPlayerMappableKeyProfile::ResetToDefault()
{
	for (TPair<FName, FKeyMappingRow>& Row : PlayerMappedKeys)
	{
		for (FPlayerKeyMapping& Mapping : Row.Value.Mappings)
		{
			Mapping.ResetToDefault();
		}
	}
}

UEnhancedInputUserSettings* UEnhancedInputUserSettings::LoadOrCreateSettings(ULocalPlayer* LocalPlayer, TSubclassOf<UEnhancedInputUserSettings> Class)
{
	if (!LocalPlayer)
	{
		return nullptr;
	}
	UClass* SettingsClass = Class ? Class.Get() : UEnhancedInputUserSettings::StaticClass();
	UEnhancedInputUserSettings* Settings =
		Cast<UEnhancedInputUserSettings>(ULocalPlayerSaveGame::LoadOrCreateSaveGameForLocalPlayer(SettingsClass, LocalPlayer, SaveSlotName));
	if (Settings)
	{
		Settings->EnsureDefaultProfile();
	}
	return Settings;
}

void UEnhancedInputUserSettings::EnsureDefaultProfile()
{
	if (!SavedKeyProfilesMap.Contains(DefaultProfileIdentifier))
	{
		CreateNewKeyProfile(DefaultProfileIdentifier, FText::FromString(DefaultProfileIdentifier), false);
	}
	// An identifier that names no profile would make GetCurrentKeyProfile return null and remaps
	// fail with NoKeyProfile, so the default takes over.
	if (!SavedKeyProfilesMap.Contains(CurrentProfileIdentifier))
	{
		CurrentProfileIdentifier = DefaultProfileIdentifier;
	}
}

UEnhancedPlayerMappableKeyProfile* UEnhancedInputUserSettings::GetKeyProfileWithIdentifier(const FString& ProfileId) const
{
	UEnhancedPlayerMappableKeyProfile* const* Found = SavedKeyProfilesMap.Find(ProfileId);
	return Found ? *Found : nullptr;
}

UEnhancedPlayerMappableKeyProfile* UEnhancedInputUserSettings::GetCurrentKeyProfile() const
{
	return GetKeyProfileWithIdentifier(CurrentProfileIdentifier);
}

UEnhancedPlayerMappableKeyProfile* UEnhancedInputUserSettings::CreateNewKeyProfile(const FString& ProfileId, const FText& DisplayName,
	bool bSetAsCurrentProfile)
{
	if (ProfileId.IsEmpty())
	{
		return nullptr;
	}
	// An identifier already in use returns the existing profile with its name and keys untouched,
	// though it can still be made current.
	UEnhancedPlayerMappableKeyProfile* Profile = GetKeyProfileWithIdentifier(ProfileId);
	if (!Profile)
	{
		Profile = NewObject<UEnhancedPlayerMappableKeyProfile>(this);
		Profile->ProfileIdentifier = ProfileId;
		Profile->DisplayName = DisplayName;
		SavedKeyProfilesMap.Add(ProfileId, Profile);
		for (const UInputMappingContext* Context : RegisteredMappingContexts)
		{
			AddRowsOfContext(*Profile, *Context);
		}
		ApplySavedKeys(*Profile);
	}
	if (bSetAsCurrentProfile)
	{
		SetKeyProfile(ProfileId);
	}
	return Profile;
}

bool UEnhancedInputUserSettings::SetKeyProfile(const FString& ProfileId)
{
	UEnhancedPlayerMappableKeyProfile* Profile = GetKeyProfileWithIdentifier(ProfileId);
	if (!Profile)
	{
		return false;
	}
	if (CurrentProfileIdentifier != ProfileId)
	{
		// Set before the broadcast, so listeners asking for the current profile get the new one.
		// Choosing the current profile again returns true without an event or a rebuild.
		CurrentProfileIdentifier = ProfileId;
		OnKeyProfileChanged.Broadcast(Profile);
		KeysChanged(false);
	}
	return true;
}

// Numbers the mappings of each name from 0 in context order, just as GetPlayerMappings counts
// them; if the two disagreed, a key would land on the wrong mapping. Mappings named Jump, Fire,
// Jump give Jump slots 0 and 1 and Fire slot 0.
void UEnhancedInputUserSettings::AddRowsOfContext(UEnhancedPlayerMappableKeyProfile& Profile, const UInputMappingContext& Context)
{
	TMap<FName, int32> SlotsUsed;
	for (const FEnhancedActionKeyMapping& Mapping : Context.GetMappings())
	{
		const FName Name = Mapping.GetMappingName();
		if (Name.IsNone())
		{
			continue;
		}
		int32& SlotIndex = SlotsUsed.FindOrAdd(Name);
		if (SlotIndex >= int32(EPlayerMappableKeySlot::Unspecified))
		{
			continue;
		}
		const EPlayerMappableKeySlot Slot = EPlayerMappableKeySlot(SlotIndex++);
		FKeyMappingRow& Row = Profile.PlayerMappedKeys.FindOrAdd(Name);
		// A slot that exists keeps its key, so registering a context again, or a second context
		// that uses the same name, does not undo the player's choice.
		if (!Row.FindSlot(Slot))
		{
			Row.Mappings.Add(FPlayerKeyMapping(Mapping, Slot));
		}
	}
}

// Lays the loaded keys of this profile over its rows. The predicate returns true for an entry that
// is dealt with, which removes it from the pending list, and false only while its row is missing.
// Removing it keeps a later call from overwriting a newer remap with the loaded key.
void UEnhancedInputUserSettings::ApplySavedKeys(UEnhancedPlayerMappableKeyProfile& Profile)
{
	FSavedKeyProfile* Saved = PendingSavedKeys.FindByPredicate([&](const FSavedKeyProfile& Entry) { return Entry.ProfileId == Profile.ProfileIdentifier; });
	if (!Saved)
	{
		return;
	}
	Saved->Keys.RemoveAll([&](const FSavedPlayerKey& Key)
	{
		FKeyMappingRow* Row = Profile.FindKeyMappingRowMutable(Key.MappingName);
		if (!Row)
		{
			// No context made this row yet; keep the key for when one does.
			return false;
		}
		// Empty or None stands for an unbound slot and gives an invalid key; the test below tells
		// that apart from a name that was not found.
		const FKey SavedKey = Key.Key.IsEmpty() || Key.Key == TEXT("None") ? FKey() : EKeys::FindKey(Key.Key);
		if (!Key.Key.IsEmpty() && Key.Key != TEXT("None") && !SavedKey.IsValid())
		{
			if (!bReportedUnknownSavedKey)
			{
				bReportedUnknownSavedKey = true;
				UE_LOG(LogEnhancedInput, Warning,
					TEXT("Saved key profile '%s' names key '%s' for '%s', which does not exist; the row keeps its default keys."),
					*Profile.ProfileIdentifier, *Key.Key, *Key.MappingName.ToString());
			}
			return true;
		}
		FPlayerKeyMapping* Mapping = Row->FindSlot(Key.Slot);
		if (!Mapping && Row->HasAnyMappings() && Key.Slot < EPlayerMappableKeySlot::Unspecified)
		{
			// A slot the player added beyond the context's mappings is built again from the row's
			// first mapping, so it shares that name and action. With slots 0 and 1 in the row, a
			// saved key for slot 2 becomes a third mapping.
			FPlayerKeyMapping Added = Row->Mappings[0];
			Added.Slot = Key.Slot;
			// No context supplies a key for this slot, so it has no default.
			Added.DefaultKey = FKey();
			Row->Mappings.Add(Added);
			Mapping = &Row->Mappings.Last();
		}
		if (Mapping)
		{
			Mapping->SetCurrentKey(SavedKey);
		}
		return true;
	});
}

bool UEnhancedInputUserSettings::RegisterInputMappingContext(const UInputMappingContext* Context)
{
	if (!Context)
	{
		return false;
	}
	if (!RegisteredMappingContexts.Contains(Context))
	{
		RegisteredMappingContexts.Add(Context);
	}
	// All profiles get the rows, not just the current one, so switching profiles needs no new
	// registration.
	for (TPair<FString, UEnhancedPlayerMappableKeyProfile*>& Pair : SavedKeyProfilesMap)
	{
		AddRowsOfContext(*Pair.Value, *Context);
		ApplySavedKeys(*Pair.Value);
	}
	return true;
}

// An empty profile identifier means the current profile. When the result is null the reason is
// already in FailureReason, so callers just return.
FKeyMappingRow* UEnhancedInputUserSettings::FindRowForArgs(const FMapPlayerKeyArgs& Args, FGameplayTagContainer& FailureReason) const
{
	UEnhancedPlayerMappableKeyProfile* Profile =
		Args.ProfileIdString.IsEmpty() ? GetCurrentKeyProfile() : GetKeyProfileWithIdentifier(Args.ProfileIdString);
	if (!Profile)
	{
		FailureReason.AddTag(EnhancedInputFailureReasons::NoKeyProfile());
		return nullptr;
	}
	FKeyMappingRow* Row = Profile->FindKeyMappingRowMutable(Args.MappingName);
	if (!Row || !Row->HasAnyMappings())
	{
		FailureReason.AddTag(EnhancedInputFailureReasons::InvalidMappingName());
		return nullptr;
	}
	return Row;
}

void UEnhancedInputUserSettings::MapPlayerKey(const FMapPlayerKeyArgs& InArgs, FGameplayTagContainer& FailureReason)
{
	FKeyMappingRow* Row = FindRowForArgs(InArgs, FailureReason);
	if (!Row)
	{
		return;
	}
	if (InArgs.Slot >= EPlayerMappableKeySlot::Unspecified)
	{
		FailureReason.AddTag(EnhancedInputFailureReasons::InvalidSlot());
		return;
	}
	if (!InArgs.NewKey.IsValid())
	{
		FailureReason.AddTag(EnhancedInputFailureReasons::InvalidKey());
		return;
	}
	FPlayerKeyMapping* Mapping = Row->FindSlot(InArgs.Slot);
	if (!Mapping)
	{
		if (!InArgs.bCreateMatchingSlotIfNeeded)
		{
			FailureReason.AddTag(EnhancedInputFailureReasons::NoMatchingMappings());
			return;
		}
		FPlayerKeyMapping Added = Row->Mappings[0];
		Added.Slot = InArgs.Slot;
		Added.DefaultKey = FKey();
		Row->Mappings.Add(Added);
		// Taken after Add, since growing the array may move its elements.
		Mapping = &Row->Mappings.Last();
	}
	Mapping->SetCurrentKey(EKeys::FindKey(InArgs.NewKey.ToString()));
	KeysChanged(InArgs.bDeferOnSettingsChangedBroadcast);
}

void UEnhancedInputUserSettings::ResetAllPlayerKeysInRow(const FMapPlayerKeyArgs& InArgs, FGameplayTagContainer& FailureReason)
{
	FKeyMappingRow* Row = FindRowForArgs(InArgs, FailureReason);
	if (!Row)
	{
		return;
	}
	for (FPlayerKeyMapping& Mapping : Row->Mappings)
	{
		Mapping.ResetToDefault();
	}
	KeysChanged(InArgs.bDeferOnSettingsChangedBroadcast);
}

const FKeyMappingRow* UEnhancedInputUserSettings::FindMappingsInRow(FName MappingName) const
{
	const UEnhancedPlayerMappableKeyProfile* Profile = GetCurrentKeyProfile();
	return Profile ? Profile->FindKeyMappingRow(MappingName) : nullptr;
}

// The rebuild is requested even when the broadcast is deferred; deferring only spares listeners
// the event, for instance while a caller makes several changes.
void UEnhancedInputUserSettings::KeysChanged(bool bDeferBroadcast)
{
	ApplySettings();
	if (!bDeferBroadcast)
	{
		OnSettingsChanged.Broadcast(this);
	}
}

void UEnhancedInputUserSettings::ApplySettings()
{
	const ULocalPlayer* LocalPlayer = GetLocalPlayer();
	if (UEnhancedInputLocalPlayerSubsystem* Subsystem = LocalPlayer ? LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr)
	{
		Subsystem->RequestRebuildControlMappings();
	}
}

bool UEnhancedInputUserSettings::SaveSettings()
{
	return SaveGameToSlotForLocalPlayer();
}

void UEnhancedInputUserSettings::AsyncSaveSettings()
{
	AsyncSaveGameToSlotForLocalPlayer();
}

void UEnhancedInputUserSettings::HandlePreSave()
{
	Super::HandlePreSave();
	SavedKeyProfiles.Reset();
	for (const TPair<FString, UEnhancedPlayerMappableKeyProfile*>& Pair : SavedKeyProfilesMap)
	{
		FSavedKeyProfile Saved;
		Saved.ProfileId = Pair.Key;
		Saved.DisplayName = Pair.Value->GetProfileDisplayName();
		for (const TPair<FName, FKeyMappingRow>& Row : Pair.Value->GetPlayerMappingRows())
		{
			for (const FPlayerKeyMapping& Mapping : Row.Value.Mappings)
			{
				// Only customized keys are written, so a mapping the player left alone picks up a
				// context's changed default on a later run.
				if (Mapping.IsCustomized())
				{
					// An unbound key is written as an empty string, which ApplySavedKeys reads
					// back as an invalid key; leaving the entry out would bring the default back.
					Saved.Keys.Add(FSavedPlayerKey{Row.Key, Mapping.GetSlot(), Mapping.GetCurrentKey().IsValid() ? Mapping.GetCurrentKey().ToString() : FString()});
				}
			}
		}
		SavedKeyProfiles.Add(Saved);
	}
	// Keys loaded for rows that no context registered this run are written back as they were.
	for (const FSavedKeyProfile& Pending : PendingSavedKeys)
	{
		FSavedKeyProfile* Saved = SavedKeyProfiles.FindByPredicate([&](const FSavedKeyProfile& Entry) { return Entry.ProfileId == Pending.ProfileId; });
		if (Saved)
		{
			Saved->Keys.Append(Pending.Keys);
		}
		else
		{
			SavedKeyProfiles.Add(Pending);
		}
	}
}

void UEnhancedInputUserSettings::HandlePostLoad()
{
	Super::HandlePostLoad();
	// The keys wait here until their rows exist. SavedKeyProfiles is only the form used for
	// saving, and HandlePreSave fills it again.
	PendingSavedKeys = SavedKeyProfiles;
	SavedKeyProfiles.Reset();
	for (const FSavedKeyProfile& Saved : PendingSavedKeys)
	{
		// These profiles start without rows, which come when contexts are registered. An empty
		// identifier is skipped, and of two entries with the same identifier the first one makes
		// the profile.
		if (!Saved.ProfileId.IsEmpty() && !SavedKeyProfilesMap.Contains(Saved.ProfileId))
		{
			UEnhancedPlayerMappableKeyProfile* Profile = NewObject<UEnhancedPlayerMappableKeyProfile>(this);
			Profile->ProfileIdentifier = Saved.ProfileId;
			Profile->DisplayName = Saved.DisplayName;
			SavedKeyProfilesMap.Add(Saved.ProfileId, Profile);
		}
	}
}
