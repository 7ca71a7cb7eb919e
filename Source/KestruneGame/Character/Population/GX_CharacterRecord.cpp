/*
 * Writes zones and record keys as text and JSON, reads them back from JSON, and connects a record
 * with its live character and its save object. Both FromJson functions check the whole value
 * before they write, so a refused one leaves the target as it was. The character is held weakly
 * and can vanish between calls, which is why the methods that read it test it first. Serialize and
 * Deserialize share the save object that GetOrCreateSaveLoadObject keeps on the record, and both
 * need a character assigned beforehand to move any state.
 */
#include "KestruneGame/Character/Population/GX_CharacterRecord.h"

#include "Core/Logging/Log.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Character.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Object/UObject/UObjectGlobals.h"
#include "ZAZoraDoru/Save/GX_SaveLoadObject.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

#include <cmath>
#include <limits>

namespace
{
	constexpr const TCHAR* CharactersFolderName = TEXT("Characters");

	// Reads the number in 64 bits and checks the range before narrowing, so 2147483648 is refused
	// instead of wrapping to -2147483648. A number written as 3.0 is a float to the JSON library
	// and is refused as well. Out changes only on success.
	bool ReadInt32(const nlohmann::json& Json, const char* Key, int32& Out, FString* OutError)
	{
		auto Found = Json.find(Key);
		if (Found == Json.end() || !Found->is_number_integer())
		{
			if (OutError)
			{
				*OutError = FString::Printf(TEXT("%s: expected a whole number"), Key);
			}
			return false;
		}
		const int64 Value = Found->get<int64>();
		if (Value < std::numeric_limits<int32>::min() || Value > std::numeric_limits<int32>::max())
		{
			if (OutError)
			{
				*OutError = FString::Printf(TEXT("%s: %lld does not fit in a 32-bit integer"), Key, static_cast<long long>(Value));
			}
			return false;
		}
		Out = int32(Value);
		return true;
	}
}

FGX_HashableCellLocation FGX_HashableCellLocation::FromLocation(const FVector& Location, float CellSize)
{
	// Flooring keeps the zones on both sides of 0 apart: with a CellSize of 10000, X 25000 falls
	// in zone 2, X 1 in zone 0 and X -1 in zone -1, where truncation would put the last two
	// together. CellSize must be above 0, which HasUsableSettings of the spawn config checks.
	const float CellX = static_cast<float>(Location.X / double(CellSize));
	const float CellY = static_cast<float>(Location.Y / double(CellSize));
	return FGX_HashableCellLocation(FMath::FloorToInt32(CellX), FMath::FloorToInt32(CellY), 0);
}

FString FGX_HashableCellLocation::ExportTextItem(const void* Value)
{
	const auto& Cell = *static_cast<const FGX_HashableCellLocation*>(Value);
	return FString::Printf(TEXT("(X=%d,Y=%d,Level=%d)"), Cell.X, Cell.Y, Cell.Level);
}

void FGX_HashableCellLocation::ToJson(const void* Value, nlohmann::json& OutJson)
{
	const auto& Cell = *static_cast<const FGX_HashableCellLocation*>(Value);
	OutJson = nlohmann::json{{"X", Cell.X}, {"Y", Cell.Y}, {"Level", Cell.Level}};
}

bool FGX_HashableCellLocation::FromJson(const nlohmann::json& Json, void* Value, FString* OutError)
{
	if (!Json.is_object())
	{
		if (OutError)
		{
			*OutError = TEXT("expected an object {\"X\", \"Y\", \"Level\"}");
		}
		return false;
	}
	// Filled as a local first, so that a bad Level does not leave Value with a new X and Y.
	FGX_HashableCellLocation Cell;
	if (!ReadInt32(Json, "X", Cell.X, OutError) || !ReadInt32(Json, "Y", Cell.Y, OutError) || !ReadInt32(Json, "Level", Cell.Level, OutError))
	{
		return false;
	}
	*static_cast<FGX_HashableCellLocation*>(Value) = Cell;
	return true;
}

FString FGX_CharacterRecordKey::ExportTextItem(const void* Value)
{
	return FString::Printf(TEXT("%u"), static_cast<const FGX_CharacterRecordKey*>(Value)->Id);
}

void FGX_CharacterRecordKey::ToJson(const void* Value, nlohmann::json& OutJson)
{
	OutJson = static_cast<const FGX_CharacterRecordKey*>(Value)->Id;
}

bool FGX_CharacterRecordKey::FromJson(const nlohmann::json& Json, void* Value, FString* OutError)
{
	// The JSON library marks non-negative numbers it parses as unsigned, but a value built in code
	// from a signed integer stays signed; the second test lets those in when they are not
	// negative.
	if (!Json.is_number_unsigned() && !(Json.is_number_integer() && Json.get<int64>() >= 0))
	{
		if (OutError)
		{
			*OutError = TEXT("expected a record key (a whole number from 0)");
		}
		return false;
	}
	const uint64 Id = Json.get<uint64>();
	// Without this check 4294967296 would wrap to 0, the key no manager issues.
	if (Id > std::numeric_limits<uint32>::max())
	{
		if (OutError)
		{
			*OutError = FString::Printf(TEXT("the record key %llu does not fit in 32 bits"), static_cast<unsigned long long>(Id));
		}
		return false;
	}
	static_cast<FGX_CharacterRecordKey*>(Value)->Id = uint32(Id);
	return true;
}

void FGX_CharacterRecord::AssignCharacter(ACharacter* Character)
{
	// Only the reference is replaced; a character the record held before is not destroyed here.
	SpawnedCharacter = Character;
	UE_LOG(LogGXCharacterPopulationSubsystem, Verbose, TEXT("FGX_CharacterRecord::AssignCharacter: Assigned character %s."), *CharacterName);
}

void FGX_CharacterRecord::DestroyCharacter()
{
	ACharacter* Character = SpawnedCharacter.Get();
	if (!IsValid(Character) || Character->IsActorBeingDestroyed())
	{
		return;
	}
	Character->Destroy();
	SpawnedCharacter.Reset();
	UE_LOG(LogGXCharacterPopulationSubsystem, Verbose, TEXT("FGX_CharacterRecord::DestroyCharacter: Destroyed character %s."), *CharacterName);
}

UGX_ActorSaveLoadObject* FGX_CharacterRecord::GetOrCreateSaveLoadObject(const UObject* WorldContextObject, UGX_SaveLoadObject* Parent)
{
	if (!IsValid(SaveLoadObject))
	{
		UGX_SaveSubsystem* SaveSubsystem = UGX_SaveSubsystem::Get(WorldContextObject);
		if (SaveSubsystem == nullptr)
		{
			return nullptr;
		}
		SaveLoadObject = NewObject<UGX_ActorSaveLoadObject>(SaveSubsystem);
		// Name and folder are set only when the object is made, so CharacterName must be final
		// before the first call; a later change would not reach the object.
		SaveLoadObject->SetSaveName(CharacterName);
		SaveLoadObject->SetFolderName(CharactersFolderName);
	}
	SaveLoadObject->SetParentSaveLoadObject(Parent);
	return SaveLoadObject;
}

void FGX_CharacterRecord::Serialize(const UObject* WorldContextObject, UGX_SaveLoadObject* Parent)
{
	ACharacter* Character = SpawnedCharacter.Get();
	if (!IsValid(Character))
	{
		UE_LOG(LogGXCharacterPopulationSubsystem, Warning, TEXT("FGX_CharacterRecord::Serialize: SpawnedCharacter is not valid for character %s."),
			*CharacterName);
		return;
	}
	if (UGX_ActorSaveLoadObject* SaveObject = GetOrCreateSaveLoadObject(WorldContextObject, Parent))
	{
		SaveObject->SaveActor(Character);
		SaveObject->Save(true);
	}
}

void FGX_CharacterRecord::Deserialize(const UObject* WorldContextObject, UGX_SaveLoadObject* Parent)
{
	UGX_ActorSaveLoadObject* SaveObject = GetOrCreateSaveLoadObject(WorldContextObject, Parent);
	// Tested before the character, so a record with nothing saved returns without a warning even
	// when it has no character. The state may be on disk or only in the save object's memory;
	// either is enough to go on.
	if (SaveObject == nullptr || (!SaveObject->DoesSaveFileExistOnDisk() && !SaveObject->HasSerializedData()))
	{
		return;
	}
	ACharacter* Character = SpawnedCharacter.Get();
	if (!IsValid(Character) || Character->IsActorBeingDestroyed())
	{
		UE_LOG(LogGXCharacterPopulationSubsystem, Warning, TEXT("FGX_CharacterRecord::Deserialize: SpawnedCharacter is not valid for character %s."),
			*CharacterName);
		return;
	}
	SaveObject->LoadActor(Character);
}

FBox FGX_CharacterRecord::GetBounds() const
{
	const ACharacter* Character = SpawnedCharacter.Get();
	if (!IsValid(Character))
	{
		return LastKnownBounds;
	}
	const USceneComponent* Root = Character->GetRootComponent();
	// The box has the same size whatever the character's size: a root at (500, 0, 50) gives (400,
	// -100, -50) to (600, 100, 150). LastKnownBounds is not updated by this.
	return MakeBounds(Root ? Root->GetComponentLocation() : FVector::ZeroVector);
}
