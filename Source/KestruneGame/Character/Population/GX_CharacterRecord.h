// The lasting half of a population character: FGX_CharacterRecord exists from the moment its population
// manager creates it and is never deleted, while its character comes and goes with the players. It
// remembers where the character was last seen, the zone it was born in, and the name under which the
// character's own state is saved (one actor save object per record, in the folder "Characters").
//
// FGX_CharacterRecordKey and FGX_HashableCellLocation carry their integers as plain members; their JSON
// forms (a number, and {"X","Y","Level"}) are written by codecs of their own, so that the save keeps them.
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Box.h"
#include "Core/String/String.h"
#include "Core/Templates/TypeHash.h"
#include "Object/Reflection/PropertyBuilder.h"
#include "Object/UObject/WeakObjectPtr.h"

#include <nlohmann/json.hpp>

class ACharacter;
class UGX_ActorSaveLoadObject;
class UGX_SaveLoadObject;
class UObject;

// A zone (cell) of a population: (floor(x / CellSize), floor(y / CellSize), Level); every zone the
// population makes has Level 0.
struct FGX_HashableCellLocation
{
	KSTRUCT(FGX_HashableCellLocation, KSTRUCT_CODECS(&FGX_HashableCellLocation::ExportTextItem, nullptr,
		&FGX_HashableCellLocation::ToJson, &FGX_HashableCellLocation::FromJson))

	int32 X = 0;
	int32 Y = 0;
	int32 Level = 0;

	FGX_HashableCellLocation() = default;
	FGX_HashableCellLocation(int32 InX, int32 InY, int32 InLevel) : X(InX), Y(InY), Level(InLevel) {}

	// The level-0 zone of a world position: the quotient in double precision, converted to single
	// precision and floored.
	static FGX_HashableCellLocation FromLocation(const FVector& Location, float CellSize);

	bool operator==(const FGX_HashableCellLocation& Other) const = default;
	friend uint32 GetTypeHash(const FGX_HashableCellLocation& Cell)
	{
		return uint32(Cell.X) ^ uint32(Cell.Y) ^ uint32(Cell.Level);
	}

	static FString ExportTextItem(const void* Value);
	static void ToJson(const void* Value, nlohmann::json& OutJson);
	static bool FromJson(const nlohmann::json& Json, void* Value, FString* OutError);
};

// The key of a record: issued by its manager from 1 on; 0 is never issued.
struct FGX_CharacterRecordKey
{
	KSTRUCT(FGX_CharacterRecordKey, KSTRUCT_CODECS(&FGX_CharacterRecordKey::ExportTextItem, nullptr,
		&FGX_CharacterRecordKey::ToJson, &FGX_CharacterRecordKey::FromJson))

	uint32 Id = 0;

	FGX_CharacterRecordKey() = default;
	explicit FGX_CharacterRecordKey(uint32 InId) : Id(InId) {}

	bool operator==(const FGX_CharacterRecordKey& Other) const = default;
	friend uint32 GetTypeHash(const FGX_CharacterRecordKey& Key) { return Key.Id; }

	static FString ExportTextItem(const void* Value);
	static void ToJson(const void* Value, nlohmann::json& OutJson);
	static bool FromJson(const nlohmann::json& Json, void* Value, FString* OutError);
};

struct FGX_CharacterRecord
{
	KSTRUCT(FGX_CharacterRecord, KPROPERTY(RecordKey, CPF_SaveGame), KPROPERTY(CharacterName, CPF_SaveGame),
		KPROPERTY(LastKnownBounds, CPF_SaveGame), KPROPERTY(HomeCell, CPF_SaveGame))

	FGX_CharacterRecordKey RecordKey;
	// The full name of the population's character tag, "_" and the key in decimal: the name of the
	// record's save object.
	FString CharacterName;
	// 100 units around the character's last known location on every axis.
	FBox LastKnownBounds;
	// The zone in which the record was created.
	FGX_HashableCellLocation HomeCell = FGX_HashableCellLocation(0, 0, -1);
	// Run-time only: the live character and the save object (made on first need).
	TWeakObjectPtr<ACharacter> SpawnedCharacter;
	UGX_ActorSaveLoadObject* SaveLoadObject = nullptr;

	// Half the edge of the box a record keeps around its character.
	static constexpr double BoundsHalfExtent = 100.0;
	static FBox MakeBounds(const FVector& Location) { return FBox::BuildAABB(Location, FVector(BoundsHalfExtent)); }

	void AssignCharacter(ACharacter* Character);
	// Destroys the live character (when there is one that is not being destroyed) and forgets it.
	void DestroyCharacter();

	// The record's save object (named CharacterName, folder "Characters", outer the save subsystem of
	// the context), made on first need; its parent is set to Parent on every call. Null when the
	// context has no save subsystem.
	UGX_ActorSaveLoadObject* GetOrCreateSaveLoadObject(const UObject* WorldContextObject, UGX_SaveLoadObject* Parent);
	// Saves the live character's state into the save object and writes it; a warning without one.
	void Serialize(const UObject* WorldContextObject, UGX_SaveLoadObject* Parent);
	// Restores the live character from the save object when it holds anything; a warning without a
	// character.
	void Deserialize(const UObject* WorldContextObject, UGX_SaveLoadObject* Parent);

	// The box around the live character's root (the zero vector without one), else LastKnownBounds.
	FBox GetBounds() const;

	bool operator==(const FGX_CharacterRecord& Other) const
	{
		return RecordKey == Other.RecordKey && CharacterName == Other.CharacterName && LastKnownBounds == Other.LastKnownBounds
			&& HomeCell == Other.HomeCell;
	}
};
