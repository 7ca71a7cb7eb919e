// UBlackboardData: a blackboard asset, its keys in order (name and type), as JSON under Content/:
//     { "$Class": "/Script/AIModule.BlackboardData",
//       "Keys": [ { "EntryName": "TargetActor", "KeyType": { "$Class": "BlackboardKeyType_Object",
//                   "BaseClass": "/Script/Engine.Actor" } }, ... ] }
// A key without a name or a type, or a name used twice, refuses the asset at load: IsValid() is false,
// GetLoadError() says why, and the error is logged with the asset's path.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/Name.h"
#include "Engine/AI/BehaviorTree/BlackboardKeyType.h"
#include "Engine/Assets/DataAsset.h"

namespace FBlackboard
{
	using FKey = uint8;
	inline constexpr FKey InvalidKey = 255;
	inline constexpr int32 MaxKeys = 255;
}

struct FBlackboardEntry
{
	KSTRUCT(FBlackboardEntry, KPROPERTY(EntryName, CPF_Edit), KPROPERTY(KeyType, CPF_Edit | CPF_InstancedReference))

	FName EntryName;
	UBlackboardKeyType* KeyType = nullptr;

	bool operator==(const FBlackboardEntry& Other) const = default;
};

class UBlackboardData : public UDataAsset
{
	KCLASS(UBlackboardData, UDataAsset, KCLASS_PACKAGE("AIModule"), KPROPERTY(Keys, CPF_Edit))

public:
	UBlackboardData() = default;

	TArray<FBlackboardEntry> Keys;

	void PostLoad() override;
	// Checks the keys (see the banner); called by PostLoad, and by code that fills an asset itself.
	bool Validate();
	[[nodiscard]] bool IsValid() const { return LoadError.IsEmpty(); }
	[[nodiscard]] const FString& GetLoadError() const { return LoadError; }

	[[nodiscard]] FBlackboard::FKey GetKeyID(FName KeyName) const;
	[[nodiscard]] FName GetKeyName(FBlackboard::FKey KeyID) const;
	[[nodiscard]] const FBlackboardEntry* GetKey(FBlackboard::FKey KeyID) const;
	[[nodiscard]] int32 GetNumKeys() const { return Keys.Num(); }

	// Adds a key of type T (code-built assets and tests).
	template <class T>
	T* AddKey(FName KeyName)
	{
		T* Type = NewObject<T>(this);
		Keys.Add(FBlackboardEntry{KeyName, Type});
		return Type;
	}

private:
	FString LoadError;
};
