/*
 * Moves one player's data between the owning actor and two stores, both addressed by
 * GetPlayerSaveKey: a record in the players section of a shared save object, and a separate local
 * save object made on demand. The local object receives the key once, when it is created, and is
 * then reused while it lives. A key given through SetPlayerSaveKey should therefore be set before
 * the first local save or load.
 */
#include "ZAZoraDoru/Components/GX_PlayerSaveComponent.h"

#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/SaveGame/SaveGameFile.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/UObjectGlobals.h"
#include "ZAZoraDoru/Save/GX_LocalPlayerSaveLoadObject.h"
#include "ZAZoraDoru/Save/GX_SaveLog.h"
#include "ZAZoraDoru/Save/GX_SaveRecord.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

KCLASS_DEFINE(UGX_PlayerSaveComponent, KPROPERTY(LocalPlayerSaveLoadObjectClass, CPF_Edit | CPF_DisableEditOnInstance))

UGX_PlayerSaveComponent::UGX_PlayerSaveComponent()
{
	LocalPlayerSaveLoadObjectClass = UGX_LocalPlayerSaveLoadObject::StaticClass();
}

FString UGX_PlayerSaveComponent::GetPlayerSaveKey() const
{
	if (!PlayerSaveKey.IsEmpty())
	{
		return PlayerSaveKey;
	}
	const AActor* Owner = GetOwner();
	if (const APlayerState* PlayerState = Cast<APlayerState>(Owner))
	{
		// The player's net id stays the same from one session to the next; the actor name does not.
		const FString UniqueId = PlayerState->GetUniqueId().ToString();
		// An id that is not valid yet, or that cannot serve as a save name, falls through to the
		// actor's name. The key is worked out anew on each call, so it can change once the id
		// becomes valid.
		if (PlayerState->GetUniqueId().IsValid() && FSaveGameFile::IsValidSaveName(UniqueId))
		{
			return UniqueId;
		}
	}
	return Owner ? Owner->GetName() : FString();
}

bool UGX_PlayerSaveComponent::SetPlayerSaveKey(const FString& InKey)
{
	FString Error;
	// The check belongs here because GetPlayerSaveKey returns a set key without testing it again.
	// A refused key leaves the earlier one in place.
	if (!FSaveGameFile::IsValidSaveName(InKey, &Error))
	{
		UE_LOG(LogGXSave, Error, TEXT("UGX_PlayerSaveComponent::SetPlayerSaveKey: %s."), *Error);
		return false;
	}
	PlayerSaveKey = InKey;
	return true;
}

bool UGX_PlayerSaveComponent::SaveServerPlayerData(UGX_SaveLoadObject* SaveLoadObject)
{
	AActor* Owner = GetOwner();
	if (!IsValid(SaveLoadObject) || !IsValid(Owner))
	{
		UE_LOG(LogGXSave, Warning, TEXT("UGX_PlayerSaveComponent::SaveServerPlayerData: no valid save object or owner; nothing saved."));
		return false;
	}
	const FString Key = GetPlayerSaveKey();
	nlohmann::json Players = nlohmann::json::object();
	// The new record goes into a copy of the section, so the other players' records survive: with
	// records A and B present, saving B rewrites B and keeps A. A section that is missing or is
	// not an object starts out empty.
	if (const nlohmann::json* Existing = SaveLoadObject->FindSection(PlayersSectionName); Existing && Existing->is_object())
	{
		Players = *Existing;
	}
	Players[Key.ToStdString()] = FGX_SaveRecord::SaveActor(Owner, SaveLoadObject);
	SaveLoadObject->SetSection(PlayersSectionName, std::move(Players));
	return true;
}

bool UGX_PlayerSaveComponent::LoadServerPlayerData(UGX_SaveLoadObject* SaveLoadObject)
{
	AActor* Owner = GetOwner();
	if (!IsValid(SaveLoadObject) || !IsValid(Owner))
	{
		return false;
	}
	const nlohmann::json* Players = SaveLoadObject->FindSection(PlayersSectionName);
	if (Players == nullptr || !Players->is_object())
	{
		return false;
	}
	auto Record = Players->find(GetPlayerSaveKey().ToStdString());
	// A player without a record is an ordinary case, so this returns false without logging; only a
	// record that LoadActor refuses is reported.
	if (Record == Players->end())
	{
		return false;
	}
	FString Error;
	if (!FGX_SaveRecord::LoadActor(Owner, *Record, SaveLoadObject, &Error))
	{
		UE_LOG(LogGXSave, Error, TEXT("UGX_PlayerSaveComponent::LoadServerPlayerData: %s."), *Error);
		return false;
	}
	return true;
}

UGX_LocalPlayerSaveLoadObject* UGX_PlayerSaveComponent::GetOrCreateLocalPlayerSaveLoadObject(UGX_SaveLoadObject* Parent)
{
	UGX_LocalPlayerSaveLoadObject* SaveObject = LocalPlayerSaveLoadObject.Get();
	// The weak pointer does not keep the save object alive, so it may have been collected since
	// the last call. A new one is then made under the current key.
	if (SaveObject == nullptr || SaveObject->HasBegunDestroy())
	{
		UGX_SaveSubsystem* Subsystem = UGX_SaveSubsystem::Get(this);
		UClass* Class = LocalPlayerSaveLoadObjectClass.Get() ? LocalPlayerSaveLoadObjectClass.Get()
															  : UGX_LocalPlayerSaveLoadObject::StaticClass();
		// The subsystem is preferred as the outer, so that the save object does not hang on this
		// component; without a subsystem the component itself serves.
		SaveObject = NewObject<UGX_LocalPlayerSaveLoadObject>(Subsystem ? static_cast<UObject*>(Subsystem) : static_cast<UObject*>(this), Class);
		if (SaveObject == nullptr)
		{
			return nullptr;
		}
		SaveObject->Initialize(GetPlayerSaveKey(), Parent, PlayersFolderName);
		LocalPlayerSaveLoadObject = SaveObject;
	}
	// Both are set for a reused object as well as for a new one: the parent may differ between
	// calls, and OnSave and OnLoad of the save object do nothing without a player actor.
	SaveObject->SetParentSaveLoadObject(Parent);
	SaveObject->SetPlayerActor(GetOwner());
	return SaveObject;
}

bool UGX_PlayerSaveComponent::SaveLocalPlayerData(UGX_SaveLoadObject* Parent)
{
	UGX_LocalPlayerSaveLoadObject* SaveObject = GetOrCreateLocalPlayerSaveLoadObject(Parent);
	return SaveObject && SaveObject->Save(true);
}

bool UGX_PlayerSaveComponent::LoadLocalPlayerData(UGX_SaveLoadObject* Parent)
{
	UGX_LocalPlayerSaveLoadObject* SaveObject = GetOrCreateLocalPlayerSaveLoadObject(Parent);
	return SaveObject && SaveObject->Load();
}

void UGX_PlayerSaveComponent::BeginPlay()
{
	Super::BeginPlay();
	// A player who joins a loaded game picks up his record.
	const AActor* Owner = GetOwner();
	// Only the authority restores server data. The result of the load is ignored: a player with no
	// record simply keeps the state he began with.
	if (Owner && Owner->HasAuthority())
	{
		if (UGX_SaveSubsystem* Subsystem = UGX_SaveSubsystem::Get(this))
		{
			if (UGX_SaveLoadObject* Outermost = Subsystem->GetOutermostSaveGameObject())
			{
				LoadServerPlayerData(Outermost);
			}
		}
	}
}
