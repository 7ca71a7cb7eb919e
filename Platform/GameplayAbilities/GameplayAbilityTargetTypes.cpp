/*
 * Moves ability targets over the network: a handle writes its entry count, then each entry's
 * struct name and body, and the reader uses that name to pick the kind to build. Kinds enter a
 * process-wide, mutex-guarded registry during static initialisation, and the handle's NetSerialize
 * looks them up there both when saving and when loading. One NetSerialize per type serves both
 * directions, so the order of its steps is the wire format. These functions return true even on
 * failure; the outcome is in bOutSuccess and the archive's error flag.
 */
#include "GameplayAbilities/GameplayAbilityTargetTypes.h"

#include "Engine/GameFramework/Actor.h"

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

// Each registration stores the address of StaticStruct without calling it, so no struct has to
// exist yet while static initialisers run.
KGAMEPLAY_TARGET_DATA_TYPE(FGameplayAbilityTargetData_LocationInfo)
KGAMEPLAY_TARGET_DATA_TYPE(FGameplayAbilityTargetData_ActorArray)
KNET_STRUCT_SERIALIZER(FGameplayAbilityTargetDataHandle)

namespace
{
	struct FTypeRegistry
	{
		std::mutex Mutex;
		std::vector<FGameplayAbilityTargetDataTypes::FType> Types;
		// Built on first lookup: struct names are only known once the structs exist.
		std::unordered_map<uint32, size_t> ByName;
		// Types below this index have been put in ByName. If 2 are indexed and a third registers
		// later, the next Find indexes just that one.
		size_t NumIndexed = 0;
	};

	FTypeRegistry& TypeRegistry()
	{
		// A function-local static is built on first use, so Register works from another file's
		// static initialiser whatever order those run in.
		static FTypeRegistry Instance;
		return Instance;
	}
}

bool FGameplayAbilityTargetDataTypes::Register(const FType& Type)
{
	FTypeRegistry& Registry = TypeRegistry();
	std::lock_guard Lock(Registry.Mutex);
	Registry.Types.push_back(Type);
	return true;
}

const FGameplayAbilityTargetDataTypes::FType* FGameplayAbilityTargetDataTypes::Find(FName StructName)
{
	if (StructName.IsNone())
	{
		return nullptr;
	}
	FTypeRegistry& Registry = TypeRegistry();
	std::unique_lock Lock(Registry.Mutex);
	while (Registry.NumIndexed < Registry.Types.size())
	{
		const size_t Index = Registry.NumIndexed++;
		// The function pointer is copied while locked, because a push_back may move the vector's
		// elements once the lock is released. The call runs unlocked since std::mutex is not
		// recursive: a GetStruct that came back into the registry would deadlock.
		UScriptStruct* (*GetStruct)() = Registry.Types[Index].GetStruct;
		Lock.unlock();
		const UScriptStruct* Struct = GetStruct();
		Lock.lock();
		Registry.ByName[Struct->GetFName().GetComparisonIndex()] = Index;
	}
	const auto Found = Registry.ByName.find(StructName.GetComparisonIndex());
	return Found != Registry.ByName.end() ? &Registry.Types[Found->second] : nullptr;
}

FTransform FGameplayAbilityTargetingLocationInfo::GetTargetingTransform() const
{
	if (LocationType == EGameplayAbilityTargetingLocationType::ActorTransform)
	{
		// Without a valid actor the result is identity; LiteralTransform is not used as a
		// fallback.
		return IsValid(SourceActor) ? SourceActor->GetActorTransform() : FTransform::Identity;
	}
	return LiteralTransform;
}

bool FGameplayAbilityTargetingLocationInfo::NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
	Ar << LocationType;
	// The enum arrives as a raw byte, so a value past the last enumerator is refused here.
	if (Ar.IsLoading() && uint8(LocationType) > uint8(EGameplayAbilityTargetingLocationType::ActorTransform))
	{
		Ar.SetError();
	}
	Ar << LiteralTransform;
	Ar << SourceActor;
	bOutSuccess = !Ar.IsError();
	return true;
}

bool FGameplayAbilityTargetData_LocationInfo::NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
	bool bSource = true;
	bool bTarget = true;
	SourceLocation.NetSerialize(Ar, Map, bSource);
	TargetLocation.NetSerialize(Ar, Map, bTarget);
	bOutSuccess = bSource && bTarget && !Ar.IsError();
	return true;
}

bool FGameplayAbilityTargetData_ActorArray::NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
	bool bSource = true;
	SourceLocation.NetSerialize(Ar, Map, bSource);
	// Extra actors are dropped without an error: 300 actors send the first 256. That maximum does
	// not fit in a uint8, hence the uint16.
	uint16 Count = uint16(Ar.IsSaving() ? FMath::Min(TargetActorArray.Num(), MaxActors) : 0);
	Ar << Count;
	if (Ar.IsLoading())
	{
		if (Count > MaxActors)
		{
			Ar.SetError();
			bOutSuccess = false;
			return true;
		}
		TargetActorArray.Reset();
	}
	for (int32 Index = 0; Index < int32(Count) && !Ar.IsError(); ++Index)
	{
		// An actor that is gone is written as null rather than skipped, so the number of entries
		// still matches Count.
		AActor* Actor = Ar.IsSaving() ? TargetActorArray[Index].Get() : nullptr;
		Ar << Actor;
		if (Ar.IsLoading())
		{
			TargetActorArray.Add(Actor);
		}
	}
	bOutSuccess = bSource && !Ar.IsError();
	return true;
}

FGameplayAbilityTargetDataHandle::FGameplayAbilityTargetDataHandle() = default;
FGameplayAbilityTargetDataHandle::FGameplayAbilityTargetDataHandle(FGameplayAbilityTargetData* DataPtr)
{
	Add(DataPtr);
}
FGameplayAbilityTargetDataHandle::FGameplayAbilityTargetDataHandle(const FGameplayAbilityTargetDataHandle& Other) = default;
FGameplayAbilityTargetDataHandle::FGameplayAbilityTargetDataHandle(FGameplayAbilityTargetDataHandle&& Other) noexcept = default;
FGameplayAbilityTargetDataHandle& FGameplayAbilityTargetDataHandle::operator=(const FGameplayAbilityTargetDataHandle& Other) = default;
FGameplayAbilityTargetDataHandle& FGameplayAbilityTargetDataHandle::operator=(FGameplayAbilityTargetDataHandle&& Other) noexcept = default;
FGameplayAbilityTargetDataHandle::~FGameplayAbilityTargetDataHandle() = default;

void FGameplayAbilityTargetDataHandle::Add(FGameplayAbilityTargetData* DataPtr)
{
	if (DataPtr)
	{
		// The new TSharedPtr becomes the owner, so the pointer must come from new and have no
		// other owner.
		Data.Add(TSharedPtr<FGameplayAbilityTargetData>(DataPtr));
	}
}

void FGameplayAbilityTargetDataHandle::Append(const FGameplayAbilityTargetDataHandle& Other)
{
	for (const TSharedPtr<FGameplayAbilityTargetData>& Entry : Other.Data)
	{
		// Entries are shared, not cloned: a change made through one handle shows in the other.
		Data.Add(Entry);
	}
}

bool FGameplayAbilityTargetDataHandle::operator==(const FGameplayAbilityTargetDataHandle& Other) const
{
	// Handles compare by their entries' identity: two reads of the same bytes are different data.
	if (Data.Num() != Other.Data.Num())
	{
		return false;
	}
	for (int32 Index = 0; Index < Data.Num(); ++Index)
	{
		// Two empty entries at the same index match, and UniqueId plays no part.
		if (Data[Index].Get() != Other.Data[Index].Get())
		{
			return false;
		}
	}
	return true;
}

bool FGameplayAbilityTargetDataHandle::NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
	// Entries past MaxEntries are left out without an error: 40 entries send the first 32.
	uint8 Count = uint8(Ar.IsSaving() ? FMath::Min(Data.Num(), MaxEntries) : 0);
	Ar << Count;
	if (Ar.IsLoading())
	{
		Data.Reset();
		if (Count > MaxEntries)
		{
			Ar.SetError();
		}
	}
	for (int32 Index = 0; Index < int32(Count) && !Ar.IsError(); ++Index)
	{
		FName TypeName;
		if (Ar.IsSaving())
		{
			const FGameplayAbilityTargetData* Entry = Data[Index].Get();
			TypeName = Entry ? Entry->GetScriptStruct()->GetFName() : FName();
		}
		Ar << TypeName;
		if (TypeName.IsNone())
		{
			if (Ar.IsLoading())
			{
				// An empty entry keeps its slot, so later entries keep their index and Data[Index]
				// below stays the one just added.
				Data.Add(TSharedPtr<FGameplayAbilityTargetData>());
			}
			continue;
		}
		const FGameplayAbilityTargetDataTypes::FType* Type = FGameplayAbilityTargetDataTypes::Find(TypeName);
		if (!Type)
		{
			// A kind this side cannot read: the rest of the stream cannot be found either.
			Ar.SetError();
			break;
		}
		if (Ar.IsLoading())
		{
			Data.Add(Type->Create());
		}
		bool bEntrySuccess = true;
		// The registered function casts to the concrete kind, which is right because Create or
		// GetScriptStruct named that same kind.
		Type->NetSerialize(*Data[Index], Ar, Map, bEntrySuccess);
		if (!bEntrySuccess)
		{
			Ar.SetError();
		}
	}
	if (Ar.IsLoading() && Ar.IsError())
	{
		// A failed read leaves an empty handle, never the entries read before the error.
		Data.Reset();
	}
	bOutSuccess = !Ar.IsError();
	return true;
}
