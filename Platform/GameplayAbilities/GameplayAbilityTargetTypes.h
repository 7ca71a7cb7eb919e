// FGameplayAbilityTargetData and FGameplayAbilityTargetDataHandle: what an ability aims at (actors, a
// location, a game's own kind of target), in a form that a predicting client sends the server.
//
// Target data is polymorphic: each kind is a struct derived from FGameplayAbilityTargetData that
// overrides GetScriptStruct and has its own NetSerialize, registered with KGAMEPLAY_TARGET_DATA_TYPE.
// A handle holds shared entries of any registered kinds; its network form is the entry count, then per
// entry the kind's struct name (or none for an empty entry) and that kind's own form. A handle holds at
// most MaxEntries entries; a count above it, an unknown kind or a short entry fails the read (the
// remote call carrying it is dropped), and the reader never allocates for what it has not read.
//
// Engine kinds here: location info (source and target location) and actor arrays.
// Leaves out: hit results (there is no hit result in this stand-in's ability layer), the targeting
// actors that produce target data, and the engine's confirmation widgets.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Core/Templates/SharedPointer.h"
#include "Net/Serialization/NetBitArchive.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/WeakObjectPtr.h"

class AActor;
class UGameplayAbility;

struct FGameplayAbilityTargetData
{
	KSTRUCT(FGameplayAbilityTargetData)

	FGameplayAbilityTargetData() = default;
	FGameplayAbilityTargetData(const FGameplayAbilityTargetData&) = default;
	FGameplayAbilityTargetData& operator=(const FGameplayAbilityTargetData&) = default;
	virtual ~FGameplayAbilityTargetData() = default;

	// The reflected struct of this entry's kind.
	[[nodiscard]] virtual UScriptStruct* GetScriptStruct() const { return FGameplayAbilityTargetData::StaticStruct(); }
	[[nodiscard]] virtual FString ToString() const { return TEXT("BASE CLASS"); }

	[[nodiscard]] virtual TArray<TWeakObjectPtr<AActor>> GetActors() const { return {}; }
	[[nodiscard]] virtual bool HasOrigin() const { return false; }
	[[nodiscard]] virtual FTransform GetOrigin() const { return FTransform::Identity; }
	[[nodiscard]] virtual bool HasEndPoint() const { return false; }
	[[nodiscard]] virtual FVector GetEndPoint() const { return FVector::ZeroVector; }
	[[nodiscard]] virtual FTransform GetEndPointTransform() const { return FTransform(GetEndPoint()); }

	// The base kind carries nothing.
	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
	{
		bOutSuccess = true;
		return true;
	}
};

// Where a target location comes from: a literal transform, or an actor's transform.
enum class EGameplayAbilityTargetingLocationType : uint8
{
	LiteralTransform,
	ActorTransform,
};
KENUM(EGameplayAbilityTargetingLocationType, EGameplayAbilityTargetingLocationType::LiteralTransform,
	EGameplayAbilityTargetingLocationType::ActorTransform)

struct FGameplayAbilityTargetingLocationInfo
{
	KSTRUCT(FGameplayAbilityTargetingLocationInfo, KPROPERTY(LocationType), KPROPERTY(LiteralTransform), KPROPERTY(SourceActor))

	EGameplayAbilityTargetingLocationType LocationType = EGameplayAbilityTargetingLocationType::LiteralTransform;
	FTransform LiteralTransform;
	AActor* SourceActor = nullptr;

	// The literal transform, or the source actor's (identity without one).
	[[nodiscard]] FTransform GetTargetingTransform() const;
	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess);
};

struct FGameplayAbilityTargetData_LocationInfo : public FGameplayAbilityTargetData
{
	KSTRUCT_DERIVED(FGameplayAbilityTargetData_LocationInfo, FGameplayAbilityTargetData, KPROPERTY(SourceLocation), KPROPERTY(TargetLocation))

	FGameplayAbilityTargetingLocationInfo SourceLocation;
	FGameplayAbilityTargetingLocationInfo TargetLocation;

	UScriptStruct* GetScriptStruct() const override { return StaticStruct(); }
	FString ToString() const override { return TEXT("FGameplayAbilityTargetData_LocationInfo"); }
	bool HasOrigin() const override { return true; }
	FTransform GetOrigin() const override { return SourceLocation.GetTargetingTransform(); }
	bool HasEndPoint() const override { return true; }
	FVector GetEndPoint() const override { return TargetLocation.GetTargetingTransform().GetLocation(); }
	FTransform GetEndPointTransform() const override { return TargetLocation.GetTargetingTransform(); }

	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess);
};

struct FGameplayAbilityTargetData_ActorArray : public FGameplayAbilityTargetData
{
	KSTRUCT_DERIVED(FGameplayAbilityTargetData_ActorArray, FGameplayAbilityTargetData, KPROPERTY(SourceLocation), KPROPERTY(TargetActorArray))

	// At most this many actors travel in one entry.
	static constexpr int32 MaxActors = 256;

	FGameplayAbilityTargetingLocationInfo SourceLocation;
	TArray<TWeakObjectPtr<AActor>> TargetActorArray;

	UScriptStruct* GetScriptStruct() const override { return StaticStruct(); }
	FString ToString() const override { return TEXT("FGameplayAbilityTargetData_ActorArray"); }
	TArray<TWeakObjectPtr<AActor>> GetActors() const override { return TargetActorArray; }
	bool HasOrigin() const override { return true; }
	FTransform GetOrigin() const override { return SourceLocation.GetTargetingTransform(); }

	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess);
};

// The registry of target data kinds the handle can carry over the network.
class FGameplayAbilityTargetDataTypes
{
public:
	struct FType
	{
		UScriptStruct* (*GetStruct)() = nullptr;
		TSharedPtr<FGameplayAbilityTargetData> (*Create)() = nullptr;
		bool (*NetSerialize)(FGameplayAbilityTargetData& Data, FArchive& Ar, UPackageMap* Map, bool& bOutSuccess) = nullptr;
	};

	// From static initialisers (KGAMEPLAY_TARGET_DATA_TYPE).
	static bool Register(const FType& Type);
	// The kind whose struct has that name, or null.
	static const FType* Find(FName StructName);
};

namespace Kestrune::GameplayAbilities
{
	template <typename T>
	TSharedPtr<FGameplayAbilityTargetData> CreateTargetData()
	{
		return MakeShared<T>();
	}
	template <typename T>
	bool SerializeTargetData(FGameplayAbilityTargetData& Data, FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
	{
		return static_cast<T&>(Data).NetSerialize(Ar, Map, bOutSuccess);
	}
}

// Registers T (derived from FGameplayAbilityTargetData, with NetSerialize) as a target data kind. Put it
// in the .cpp that defines T's other members, so that it is linked.
#define KGAMEPLAY_TARGET_DATA_TYPE(T)                                                                                    \
	namespace                                                                                                            \
	{                                                                                                                    \
		[[maybe_unused]] const bool bKestruneTargetDataRegistered_##T = FGameplayAbilityTargetDataTypes::Register(        \
			FGameplayAbilityTargetDataTypes::FType{&T::StaticStruct, &::Kestrune::GameplayAbilities::CreateTargetData<T>, \
				&::Kestrune::GameplayAbilities::SerializeTargetData<T>});                                                \
	}

struct FGameplayAbilityTargetDataHandle
{
	KSTRUCT(FGameplayAbilityTargetDataHandle)

	static constexpr int32 MaxEntries = 32;

	FGameplayAbilityTargetDataHandle();
	explicit FGameplayAbilityTargetDataHandle(FGameplayAbilityTargetData* DataPtr);
	FGameplayAbilityTargetDataHandle(const FGameplayAbilityTargetDataHandle& Other);
	FGameplayAbilityTargetDataHandle(FGameplayAbilityTargetDataHandle&& Other) noexcept;
	FGameplayAbilityTargetDataHandle& operator=(const FGameplayAbilityTargetDataHandle& Other);
	FGameplayAbilityTargetDataHandle& operator=(FGameplayAbilityTargetDataHandle&& Other) noexcept;
	~FGameplayAbilityTargetDataHandle();

	// An id the game may use to tell handles apart (not sent).
	int32 UniqueId = 0;
	TArray<TSharedPtr<FGameplayAbilityTargetData>> Data;

	void Clear() { Data.Reset(); }
	[[nodiscard]] int32 Num() const { return Data.Num(); }
	[[nodiscard]] bool IsValid(int32 Index) const { return Data.IsValidIndex(Index) && Data[Index].IsValid(); }
	[[nodiscard]] const FGameplayAbilityTargetData* Get(int32 Index) const { return IsValid(Index) ? Data[Index].Get() : nullptr; }
	[[nodiscard]] FGameplayAbilityTargetData* Get(int32 Index) { return IsValid(Index) ? Data[Index].Get() : nullptr; }
	// Takes ownership.
	void Add(FGameplayAbilityTargetData* DataPtr);
	void Append(const FGameplayAbilityTargetDataHandle& Other);

	// The same entries (shared), or entries of equal kind and count: see operator==.
	bool operator==(const FGameplayAbilityTargetDataHandle& Other) const;
	bool operator!=(const FGameplayAbilityTargetDataHandle& Other) const { return !(*this == Other); }

	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess);
};

template <>
struct TStructOpsTypeTraits<FGameplayAbilityTargetDataHandle>
{
	static constexpr bool WithNetSerializer = true;
};
