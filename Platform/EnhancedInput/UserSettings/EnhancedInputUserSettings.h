// The player's own keys: key profiles and the enhanced-input user settings that keep them.
//
// UEnhancedInputUserSettings is a save game of the local player (slot "EnhancedInputUserSettings").
// The local player's enhanced-input subsystem creates it when user settings are enabled:
//     [/Script/EnhancedInput.EnhancedInputDeveloperSettings]  (input configuration)
//     bEnableUserSettings=True
//     UserSettingsClass=/Script/EnhancedInput.EnhancedInputUserSettings   (or a subclass)
// It holds key profiles (a "Default" one to start with); each profile holds one row per mapping name
// (the player-mappable name of an action, UPlayerMappableKeySettings), and each row one
// FPlayerKeyMapping per key slot: the default key from the mapping context, the player's current key,
// display name and category. Registering a mapping context makes the rows of its player-mappable
// mappings (the n-th mapping of a name in the context fills slot n). The subsystem builds the
// player's mappings with the current profile's keys.
//
// MapPlayerKey and ResetAllPlayerKeysInRow fail with reasons (gameplay tags under
// "InputUserSettings.FailureReasons") and change nothing for an unknown profile, mapping name or slot,
// or an unknown key. A change raises OnSettingsChanged (unless deferred) and rebuilds the player's
// mappings. SaveSettings and AsyncSaveSettings write the profiles' keys; loading them back applies
// them to the rows as contexts register; a saved key that no longer exists leaves its row at the
// default and is logged once per load.
//
// Leaves out: per-device mappings (hardware device ids), profile creation from script, input-mode
// filters, and the player-mappable key settings' metadata objects.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Core/String/Text.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/SaveGame/LocalPlayerSaveGame.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "InputCore/Keys/InputCoreTypes.h"
#include "Object/UObject/SubclassOf.h"

class UEnhancedInputUserSettings;
class UInputAction;
class UInputMappingContext;
class ULocalPlayer;
struct FEnhancedActionKeyMapping;

enum class EPlayerMappableKeySlot : uint8
{
	First = 0,
	Second,
	Third,
	Fourth,
	Fifth,
	Sixth,
	Seventh,
	Unspecified,
	Max,
};
KENUM(EPlayerMappableKeySlot, EPlayerMappableKeySlot::First, EPlayerMappableKeySlot::Second, EPlayerMappableKeySlot::Third,
	EPlayerMappableKeySlot::Fourth, EPlayerMappableKeySlot::Fifth, EPlayerMappableKeySlot::Sixth, EPlayerMappableKeySlot::Seventh,
	EPlayerMappableKeySlot::Unspecified, EPlayerMappableKeySlot::Max)

namespace EnhancedInputFailureReasons
{
	// "InputUserSettings.FailureReasons.InvalidMappingName", ".NoKeyProfile", ".InvalidSlot",
	// ".InvalidKey", ".NoMatchingMappings".
	FGameplayTag InvalidMappingName();
	FGameplayTag NoKeyProfile();
	FGameplayTag InvalidSlot();
	FGameplayTag InvalidKey();
	FGameplayTag NoMatchingMappings();
}

struct FPlayerKeyMapping
{
	FPlayerKeyMapping() = default;
	FPlayerKeyMapping(const FEnhancedActionKeyMapping& Original, EPlayerMappableKeySlot InSlot);

	[[nodiscard]] FName GetMappingName() const { return MappingName; }
	[[nodiscard]] const FText& GetDisplayName() const { return DisplayName; }
	[[nodiscard]] const FText& GetDisplayCategory() const { return DisplayCategory; }
	[[nodiscard]] EPlayerMappableKeySlot GetSlot() const { return Slot; }
	[[nodiscard]] const FKey& GetCurrentKey() const { return CurrentKey; }
	[[nodiscard]] const FKey& GetDefaultKey() const { return DefaultKey; }
	[[nodiscard]] const UInputAction* GetAssociatedInputAction() const { return AssociatedInputAction; }
	// The player's key differs from the default one.
	[[nodiscard]] bool IsCustomized() const { return CurrentKey != DefaultKey; }
	[[nodiscard]] bool IsValid() const { return !MappingName.IsNone() && Slot != EPlayerMappableKeySlot::Unspecified; }
	void SetCurrentKey(const FKey& NewKey) { CurrentKey = NewKey; }
	void ResetToDefault() { CurrentKey = DefaultKey; }

	bool operator==(const FPlayerKeyMapping& Other) const
	{
		return MappingName == Other.MappingName && Slot == Other.Slot && CurrentKey == Other.CurrentKey && DefaultKey == Other.DefaultKey;
	}

private:
	friend class UEnhancedPlayerMappableKeyProfile;
	friend class UEnhancedInputUserSettings;

	FName MappingName;
	FText DisplayName;
	FText DisplayCategory;
	EPlayerMappableKeySlot Slot = EPlayerMappableKeySlot::Unspecified;
	FKey DefaultKey;
	FKey CurrentKey;
	const UInputAction* AssociatedInputAction = nullptr;
};

// The mappings of one mapping name, in slot order of creation.
struct FKeyMappingRow
{
	TArray<FPlayerKeyMapping> Mappings;

	[[nodiscard]] bool HasAnyMappings() const { return Mappings.Num() > 0; }
	[[nodiscard]] const FPlayerKeyMapping* FindSlot(EPlayerMappableKeySlot Slot) const;
	FPlayerKeyMapping* FindSlot(EPlayerMappableKeySlot Slot);
};

// Which mappings of a row a query means (see UEnhancedPlayerMappableKeyProfile::DoesMappingPassQueryOptions).
struct FPlayerMappableKeyQueryOptions
{
	FName MappingName;
	// With bMatchBasicKeyTypes: a mapping passes only when its current key is of the same basic type
	// (gamepad, touch, or mouse and keyboard). With bMatchKeyAxisType: of the same axis kind.
	FKey KeyToMatch;
	EPlayerMappableKeySlot SlotToMatch = EPlayerMappableKeySlot::Unspecified;
	bool bMatchBasicKeyTypes = true;
	bool bMatchKeyAxisType = false;
};

struct FMapPlayerKeyArgs
{
	FName MappingName;
	EPlayerMappableKeySlot Slot = EPlayerMappableKeySlot::First;
	FKey NewKey;
	// Empty: the current profile.
	FString ProfileIdString;
	// A slot the row does not have yet is made (from the row's first mapping) instead of failing.
	bool bCreateMatchingSlotIfNeeded = true;
	bool bDeferOnSettingsChangedBroadcast = false;
};

class UEnhancedPlayerMappableKeyProfile : public UObject
{
	KCLASS(UEnhancedPlayerMappableKeyProfile, UObject, KCLASS_PACKAGE("EnhancedInput"))

public:
	UEnhancedPlayerMappableKeyProfile() = default;

	[[nodiscard]] const FString& GetProfileIdString() const { return ProfileIdentifier; }
	[[nodiscard]] const FString& GetProfileIdentifier() const { return ProfileIdentifier; }
	[[nodiscard]] const FText& GetProfileDisplayName() const { return DisplayName; }
	[[nodiscard]] const TMap<FName, FKeyMappingRow>& GetPlayerMappingRows() const { return PlayerMappedKeys; }
	[[nodiscard]] const FKeyMappingRow* FindKeyMappingRow(FName MappingName) const { return PlayerMappedKeys.Find(MappingName); }
	FKeyMappingRow* FindKeyMappingRowMutable(FName MappingName) { return PlayerMappedKeys.Find(MappingName); }
	[[nodiscard]] bool DoesMappingPassQueryOptions(const FPlayerKeyMapping& Mapping, const FPlayerMappableKeyQueryOptions& Options) const;
	// The current keys of the mappings that pass.
	int32 QueryPlayerMappedKeys(const FPlayerMappableKeyQueryOptions& Options, TArray<FKey>& OutKeys) const;
	// The names of the rows with a mapping whose current key is Key.
	int32 GetMappingNamesForKey(const FKey& Key, TArray<FName>& OutMappingNames) const;
	void ResetToDefault();

private:
	friend class UEnhancedInputUserSettings;

	FString ProfileIdentifier;
	FText DisplayName;
	TMap<FName, FKeyMappingRow> PlayerMappedKeys;
};

// One saved key of a profile.
struct FSavedPlayerKey
{
	KSTRUCT(FSavedPlayerKey, KPROPERTY(MappingName), KPROPERTY(Slot), KPROPERTY(Key))

	FName MappingName;
	EPlayerMappableKeySlot Slot = EPlayerMappableKeySlot::First;
	// By name, so that a key that no longer exists does not make the whole file unreadable.
	FString Key;

	bool operator==(const FSavedPlayerKey& Other) const { return MappingName == Other.MappingName && Slot == Other.Slot && Key == Other.Key; }
};

struct FSavedKeyProfile
{
	KSTRUCT(FSavedKeyProfile, KPROPERTY(ProfileId), KPROPERTY(DisplayName), KPROPERTY(Keys))

	FString ProfileId;
	FText DisplayName;
	TArray<FSavedPlayerKey> Keys;

	bool operator==(const FSavedKeyProfile& Other) const { return ProfileId == Other.ProfileId && Keys == Other.Keys; }
};

DECLARE_MULTICAST_DELEGATE_OneParam(FMappableKeysChanged, UEnhancedInputUserSettings*);
DECLARE_MULTICAST_DELEGATE_OneParam(FMappableKeyProfileChanged, const UEnhancedPlayerMappableKeyProfile*);

class UEnhancedInputUserSettings : public ULocalPlayerSaveGame
{
	KCLASS(UEnhancedInputUserSettings, ULocalPlayerSaveGame, KCLASS_PACKAGE("EnhancedInput"),
		KPROPERTY(CurrentProfileIdentifier, CPF_SaveGame), KPROPERTY(SavedKeyProfiles, CPF_SaveGame))

public:
	UEnhancedInputUserSettings() = default;

	static constexpr const TCHAR* SaveSlotName = TEXT("EnhancedInputUserSettings");
	static constexpr const TCHAR* DefaultProfileIdentifier = TEXT("Default");

	// The player's settings of Class, loaded from the player's slot (fresh ones when none were
	// saved), with the default profile made. Null without a player or for a class that is not one.
	static UEnhancedInputUserSettings* LoadOrCreateSettings(ULocalPlayer* LocalPlayer, TSubclassOf<UEnhancedInputUserSettings> Class);

	// Profiles.
	[[nodiscard]] UEnhancedPlayerMappableKeyProfile* GetKeyProfileWithIdentifier(const FString& ProfileId) const;
	[[nodiscard]] UEnhancedPlayerMappableKeyProfile* GetCurrentKeyProfile() const;
	[[nodiscard]] const FString& GetCurrentKeyProfileIdentifier() const { return CurrentProfileIdentifier; }
	[[nodiscard]] const TMap<FString, UEnhancedPlayerMappableKeyProfile*>& GetAllAvailableKeyProfiles() const { return SavedKeyProfilesMap; }
	// A new profile with the rows of every registered context (its keys at their defaults); the
	// existing one when the identifier is taken.
	UEnhancedPlayerMappableKeyProfile* CreateNewKeyProfile(const FString& ProfileId, const FText& DisplayName, bool bSetAsCurrentProfile);
	// False (nothing changes) for an unknown profile.
	bool SetKeyProfile(const FString& ProfileId);

	// Contexts.
	bool RegisterInputMappingContext(const UInputMappingContext* Context);
	[[nodiscard]] bool IsMappingContextRegistered(const UInputMappingContext* Context) const { return RegisteredMappingContexts.Contains(Context); }
	[[nodiscard]] const TArray<const UInputMappingContext*>& GetRegisteredInputMappingContexts() const { return RegisteredMappingContexts; }

	// Keys.
	void MapPlayerKey(const FMapPlayerKeyArgs& InArgs, FGameplayTagContainer& FailureReason);
	void ResetAllPlayerKeysInRow(const FMapPlayerKeyArgs& InArgs, FGameplayTagContainer& FailureReason);
	// The mappings of a row of the current profile; null when there is no such row.
	[[nodiscard]] const FKeyMappingRow* FindMappingsInRow(FName MappingName) const;

	// Puts the keys into effect: the player's mappings are built again.
	virtual void ApplySettings();
	// Saves now; false when the file could not be written.
	bool SaveSettings();
	void AsyncSaveSettings();

	FMappableKeysChanged OnSettingsChanged;
	FMappableKeyProfileChanged OnKeyProfileChanged;

	void HandlePreSave() override;
	void HandlePostLoad() override;

private:
	void EnsureDefaultProfile();
	void AddRowsOfContext(UEnhancedPlayerMappableKeyProfile& Profile, const UInputMappingContext& Context);
	// Puts saved keys of Profile into rows that exist now; keeps the others for later contexts.
	void ApplySavedKeys(UEnhancedPlayerMappableKeyProfile& Profile);
	void KeysChanged(bool bDeferBroadcast);
	// The row Args names in its profile; null with the failure reason added when either is unknown.
	FKeyMappingRow* FindRowForArgs(const FMapPlayerKeyArgs& Args, FGameplayTagContainer& FailureReason) const;

	FString CurrentProfileIdentifier = DefaultProfileIdentifier;
	// The saved form: filled just before a save, emptied into PendingSavedKeys after a load.
	TArray<FSavedKeyProfile> SavedKeyProfiles;
	// Loaded keys waiting for their rows (a context that makes them may register later).
	TArray<FSavedKeyProfile> PendingSavedKeys;
	TMap<FString, UEnhancedPlayerMappableKeyProfile*> SavedKeyProfilesMap;
	TArray<const UInputMappingContext*> RegisteredMappingContexts;
	bool bReportedUnknownSavedKey = false;
};
