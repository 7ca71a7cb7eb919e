// Classes the save plugin tests save and load: one property of every saved kind, hooks that record
// their calls, an actor with saved components, a world subsystem with saved state and a handler.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Core/String/Text.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/ObjectPtr.h"
#include "Object/UObject/SoftObjectPath.h"
#include "Object/UObject/SubclassOf.h"
#include "ZAZoraDoru/Components/GX_PlayerSaveComponent.h"
#include "ZAZoraDoru/Components/GX_SaveSessionComponent.h"
#include "ZAZoraDoru/Save/GX_LevelSaveLoadObject.h"
#include "ZAZoraDoru/Save/GX_LocalPlayerSaveLoadObject.h"
#include "ZAZoraDoru/Save/GX_SaveLoadHandler.h"
#include "ZAZoraDoru/Save/GX_SaveLoadObject.h"

#include <string>
#include <vector>

namespace SaveTest
{
	inline std::vector<std::string>& Events()
	{
		static std::vector<std::string> Log;
		return Log;
	}
}

enum class ESaveTestMode : uint8
{
	Idle = 0,
	Digging = 3,
	Sleeping = 9,
};
KENUM(ESaveTestMode, ESaveTestMode::Idle, ESaveTestMode::Digging, ESaveTestMode::Sleeping)

struct FSaveTestCell
{
	KSTRUCT(FSaveTestCell, KPROPERTY(Index), KPROPERTY(Tag), KPROPERTY(Weight))
	int32 Index = 0;
	FName Tag;
	double Weight = 0.0;
	bool operator==(const FSaveTestCell& Other) const { return Index == Other.Index && Tag == Other.Tag && Weight == Other.Weight; }
};

// Owned by the object that refers to it, written inline.
class USaveTestPart : public UObject
{
	KCLASS(USaveTestPart, UObject, KPROPERTY(Durability), KPROPERTY(Label))
public:
	int32 Durability = 0;
	FString Label;
};

class USaveTestPartKind : public USaveTestPart
{
	KCLASS(USaveTestPartKind, USaveTestPart, KPROPERTY(Sharpness))
public:
	float Sharpness = 0.f;
};

// One saved property of every kind, one property without the save flag and a transient one.
class USaveTestObject : public UGX_SaveLoadObject
{
	KCLASS(USaveTestObject, UGX_SaveLoadObject,
		KPROPERTY(bFlag, CPF_SaveGame),
		KPROPERTY(Small, CPF_SaveGame),
		KPROPERTY(Seed, CPF_SaveGame),
		KPROPERTY(Big, CPF_SaveGame),
		KPROPERTY(Ratio, CPF_SaveGame),
		KPROPERTY(Precise, CPF_SaveGame),
		KPROPERTY(Title, CPF_SaveGame),
		KPROPERTY(Key, CPF_SaveGame),
		KPROPERTY(Caption, CPF_SaveGame),
		KPROPERTY(Mode, CPF_SaveGame),
		KPROPERTY(Location, CPF_SaveGame),
		KPROPERTY(Cell, CPF_SaveGame),
		KPROPERTY(Numbers, CPF_SaveGame),
		KPROPERTY(Cells, CPF_SaveGame),
		KPROPERTY(Counts, CPF_SaveGame),
		KPROPERTY(Map, CPF_SaveGame),
		KPROPERTY(PartClass, CPF_SaveGame),
		KPROPERTY(Tool, CPF_SaveGame | CPF_InstancedReference),
		KPROPERTY(Parts, CPF_SaveGame | CPF_InstancedReference),
		KPROPERTY(NotSaved),
		KPROPERTY(Scratch, CPF_SaveGame | CPF_Transient))
public:
	bool bFlag = false;
	uint8 Small = 0;
	int32 Seed = 0;
	int64 Big = 0;
	float Ratio = 0.f;
	double Precise = 0.0;
	FString Title;
	FName Key;
	FText Caption;
	ESaveTestMode Mode = ESaveTestMode::Idle;
	FVector Location = FVector::ZeroVector;
	FSaveTestCell Cell;
	TArray<int32> Numbers;
	TArray<FSaveTestCell> Cells;
	TMap<FString, int32> Counts;
	FSoftObjectPath Map;
	TSubclassOf<USaveTestPart> PartClass;
	TObjectPtr<USaveTestPart> Tool;
	TArray<TObjectPtr<USaveTestPart>> Parts;
	int32 NotSaved = 0;
	int32 Scratch = 0;
};

// Records the order of its hooks.
class USaveTestHookedObject : public UGX_SaveLoadObject
{
	KCLASS(USaveTestHookedObject, UGX_SaveLoadObject, KPROPERTY(Value, CPF_SaveGame))
public:
	int32 Value = 0;
	int32 ValueSeenBySerialize = -1;

protected:
	void OnSave() override { SaveTest::Events().push_back("OnSave:" + std::to_string(Value)); }
	void OnLoad() override { SaveTest::Events().push_back("OnLoad:" + std::to_string(Value)); }

public:
	void SerializeSaveLoadObject() override
	{
		SaveTest::Events().push_back("Serialize");
		Value += 100;
		Super::SerializeSaveLoadObject();
	}
};

class USaveTestCounterComponent : public UActorComponent
{
	KCLASS(USaveTestCounterComponent, UActorComponent, KPROPERTY(Count, CPF_SaveGame), KPROPERTY(Volatile))
public:
	int32 Count = 0;
	int32 Volatile = 0;
};

class USaveTestPlainComponent : public UActorComponent
{
	KCLASS(USaveTestPlainComponent, UActorComponent, KPROPERTY(Ignored))
public:
	int32 Ignored = 0;
};

// An actor saved with the level: a session component, a saved counter and a saved property.
class ASaveTestSessionActor : public AActor
{
	KCLASS(ASaveTestSessionActor, AActor, KPROPERTY(Replaced, CPF_SaveGame))
public:
	ASaveTestSessionActor()
	{
		Session = CreateDefaultSubobject<UGX_SaveSessionComponent>(TEXT("SaveSessionComponent"));
		Counter = CreateDefaultSubobject<USaveTestCounterComponent>(TEXT("Counter"));
		Plain = CreateDefaultSubobject<USaveTestPlainComponent>(TEXT("Plain"));
	}
	TArray<FString> Replaced;
	UGX_SaveSessionComponent* Session = nullptr;
	USaveTestCounterComponent* Counter = nullptr;
	USaveTestPlainComponent* Plain = nullptr;
};

// The same shape without a session component: not part of the level save.
class ASaveTestLooseActor : public AActor
{
	KCLASS(ASaveTestLooseActor, AActor, KPROPERTY(Replaced, CPF_SaveGame))
public:
	TArray<FString> Replaced;
};

// A player's actor: a player save component and saved data.
class ASaveTestPlayerActor : public AActor
{
	KCLASS(ASaveTestPlayerActor, AActor, KPROPERTY(Score, CPF_SaveGame))
public:
	ASaveTestPlayerActor()
	{
		PlayerSave = CreateDefaultSubobject<UGX_PlayerSaveComponent>(TEXT("PlayerSaveComponent"));
		Counter = CreateDefaultSubobject<USaveTestCounterComponent>(TEXT("Counter"));
	}
	int32 Score = 0;
	UGX_PlayerSaveComponent* PlayerSave = nullptr;
	USaveTestCounterComponent* Counter = nullptr;
};

// A player state as the game makes them: its save component keys records by the player's net id.
class ASaveTestPlayerState : public APlayerState
{
	KCLASS(ASaveTestPlayerState, APlayerState, KPROPERTY(Unlocks, CPF_SaveGame))
public:
	ASaveTestPlayerState() { PlayerSave = CreateDefaultSubobject<UGX_PlayerSaveComponent>(TEXT("PlayerSaveComponent")); }
	TArray<FName> Unlocks;
	UGX_PlayerSaveComponent* PlayerSave = nullptr;
};

class USaveTestWorldSubsystem : public UWorldSubsystem
{
	KCLASS(USaveTestWorldSubsystem, UWorldSubsystem, KPROPERTY(Population, CPF_SaveGame | CPF_InstancedReference), KPROPERTY(NextId, CPF_SaveGame))
public:
	TObjectPtr<USaveTestPart> Population;
	int32 NextId = 0;
};

// Marks records on save and reports what it sees on load.
class USaveTestCounterHandler : public UGX_SaveLoadHandler
{
	KCLASS(USaveTestCounterHandler, UGX_SaveLoadHandler)
public:
	void OnSaved(UObject* Object, FGX_SaveRecordPtr Record) const override
	{
		(*Record)["HandlerMark"] = "saved";
		SaveTest::Events().push_back("Saved:" + Object->GetName().ToStdString() + (GetSaveLoadObject() ? ":with-save-object" : ""));
	}
	void OnLoaded(UObject* Object, FGX_SaveRecordPtr Record) const override
	{
		const USaveTestCounterComponent* Counter = Cast<USaveTestCounterComponent>(Object);
		const bool bMarked = Record->value("HandlerMark", "") == std::string("saved");
		SaveTest::Events().push_back("Loaded:" + Object->GetName().ToStdString() + ":" + std::to_string(Counter ? Counter->Count : -1)
			+ (bMarked ? ":marked" : ""));
	}
};

// Runs for instanced parts nested in other records.
class USaveTestPartHandler : public UGX_SaveLoadHandler
{
	KCLASS(USaveTestPartHandler, UGX_SaveLoadHandler)
public:
	void OnLoaded(UObject* Object, FGX_SaveRecordPtr Record) const override
	{
		const USaveTestPart* Part = Cast<USaveTestPart>(Object);
		SaveTest::Events().push_back("PartLoaded:" + std::to_string(Part ? Part->Durability : -1));
	}
};
