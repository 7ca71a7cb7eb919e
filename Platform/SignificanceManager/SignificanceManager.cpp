/*
 * Keeps a list of weakly held objects and re-rates all of them whenever Update is handed new
 * viewpoints. Registration rates an object at once against the stored viewpoints, so lookups have
 * a value before the next Update. Update then works in phases: rate in parallel, commit the
 * values, notify concurrently, notify sequentially. The bUpdating flag covers the parallel phases,
 * when the list must not change, and is cleared before the sequential callbacks. Lookups are
 * linear searches by object pointer.
 */
#include "SignificanceManager/SignificanceManager.h"

#include "Core/Async/ParallelFor.h"
#include "Core/Math/MathUtility.h"
#include "Core/Misc/AssertionMacros.h"
#include "Engine/World/World.h"

#include <algorithm>
#include <limits>

USignificanceManager* USignificanceManager::Get(const UWorld* World)
{
	return World ? World->GetSubsystem<USignificanceManager>() : nullptr;
}

bool USignificanceManager::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
	return WorldType == EWorldType::Game || WorldType == EWorldType::PIE;
}

void USignificanceManager::RegisterObject(UObject* Object, FName Tag, FSignificanceFunction SignificanceFunction,
	EPostSignificanceType PostSignificanceType, FPostSignificanceFunction PostSignificanceFunction)
{
	// Checked before the old registration is removed, so a refused call leaves an existing entry
	// untouched.
	if (!ensureMsgf(!bUpdating, TEXT("objects cannot be registered from inside a significance update")) || !IsValid(Object) ||
		!SignificanceFunction)
	{
		return;
	}
	// If the object was already registered, its old post function gets its final call here, before
	// the new entry exists.
	UnregisterObject(Object);
	auto Info = std::make_unique<FManagedObjectInfo>();
	Info->Object = Object;
	Info->Tag = Tag;
	Info->SignificanceFunction = std::move(SignificanceFunction);
	Info->PostSignificanceFunction = std::move(PostSignificanceFunction);
	// Tests the stored function because the parameter has been moved from. Forcing None without a
	// function lets Update call by type alone, with no null check.
	Info->PostSignificanceType = Info->PostSignificanceFunction ? PostSignificanceType : EPostSignificanceType::None;
	// A new object starts rated for the current viewpoints, as if it had been there for the last update.
	float Best = 0.f;
	for (int32 Index = 0; Index < Viewpoints.Num(); ++Index)
	{
		const float Value = Info->SignificanceFunction(Info.get(), Viewpoints[Index]);
		Best = Index == 0 ? Value : FMath::Max(Best, Value);
	}
	Info->Significance = Best;
	Objects.Add(std::move(Info));
}

void USignificanceManager::UnregisterObject(UObject* Object)
{
	if (!ensureMsgf(!bUpdating, TEXT("objects cannot be unregistered from inside a significance update")))
	{
		return;
	}
	for (int32 Index = 0; Index < Objects.Num(); ++Index)
	{
		// The null test matters: an entry whose object is gone also yields null and would
		// otherwise match a null argument.
		if (Objects[Index]->Object.Get() == Object && Object)
		{
			// Ownership moves out before the removal, so the info outlives its list slot and the
			// final callback already sees the object as unregistered.
			std::unique_ptr<FManagedObjectInfo> Info = std::move(Objects[Index]);
			Objects.RemoveAt(Index);
			if (Info->PostSignificanceFunction)
			{
				Info->PostSignificanceFunction(Info.get(), Info->Significance, Info->Significance, true);
			}
			return;
		}
	}
}

void USignificanceManager::UnregisterAll(FName Tag)
{
	TArray<UObject*> ToRemove;
	for (const std::unique_ptr<FManagedObjectInfo>& Info : Objects)
	{
		if (Info->Tag == Tag)
		{
			ToRemove.Add(Info->Object.Get());
		}
	}
	for (UObject* Object : ToRemove)
	{
		UnregisterObject(Object);
	}
	// Entries whose object is gone cannot be found by object: drop those of the tag as well.
	Objects.RemoveAll([Tag](const std::unique_ptr<FManagedObjectInfo>& Info) { return Info->Tag == Tag && !Info->Object.Get(); });
}

void USignificanceManager::Update(const TArray<FTransform>& InViewpoints)
{
	check(!bUpdating);
	Viewpoints = InViewpoints;
	// Objects that were destroyed since the last update leave.
	Objects.RemoveAll([](const std::unique_ptr<FManagedObjectInfo>& Info) { return !Info->Object.Get(); });
	// From here until the flag is cleared, workers index into Objects, so its size and order must
	// hold.
	bUpdating = true;

	const int32 Num = Objects.Num();
	TArray<float> OldValues;
	TArray<float> NewValues;
	OldValues.SetNum(Num);
	NewValues.SetNum(Num);
	for (int32 Index = 0; Index < Num; ++Index)
	{
		OldValues[Index] = Objects[Index]->Significance;
	}
	const TArray<FTransform>& Views = Viewpoints;
	ParallelFor(Num, [this, &Views, &NewValues](int32 Index) {
		FManagedObjectInfo* Info = Objects[Index].get();
		float Best = 0.f;
		for (int32 View = 0; View < Views.Num(); ++View)
		{
			const float Value = Info->SignificanceFunction(Info, Views[View]);
			// The first view replaces the initial 0 instead of competing with it, so negative
			// ratings survive: values -3 and -1 give -1, not 0.
			Best = View == 0 ? Value : FMath::Max(Best, Value);
		}
		// Written to a separate slot per object, so significance functions still see the previous
		// ratings of all objects while this pass runs.
		NewValues[Index] = Best;
	});
	for (int32 Index = 0; Index < Num; ++Index)
	{
		Objects[Index]->Significance = NewValues[Index];
	}

	ParallelFor(Num, [this, &OldValues, &NewValues](int32 Index) {
		FManagedObjectInfo* Info = Objects[Index].get();
		if (Info->PostSignificanceType == EPostSignificanceType::Concurrent)
		{
			Info->PostSignificanceFunction(Info, OldValues[Index], NewValues[Index], false);
		}
	});
	bUpdating = false;

	// Sequential callbacks may register or unregister objects: walk a snapshot of the objects.
	TArray<UObject*> Snapshot;
	// Objects has not changed since the rating pass, so snapshot index i matches OldValues[i] and
	// NewValues[i].
	for (int32 Index = 0; Index < Num; ++Index)
	{
		Snapshot.Add(Objects[Index]->Object.Get());
	}
	for (int32 Index = 0; Index < Snapshot.Num(); ++Index)
	{
		FManagedObjectInfo* Info = nullptr;
		// Looked up afresh each time, because an earlier callback may have removed the entry.
		// Objects first registered by a callback are not in the snapshot and wait for the next
		// Update.
		for (const std::unique_ptr<FManagedObjectInfo>& Candidate : Objects)
		{
			if (Candidate->Object.Get() == Snapshot[Index])
			{
				Info = Candidate.get();
				break;
			}
		}
		if (Info && Info->PostSignificanceType == EPostSignificanceType::Sequential)
		{
			Info->PostSignificanceFunction(Info, OldValues[Index], NewValues[Index], false);
		}
	}
}

const USignificanceManager::FManagedObjectInfo* USignificanceManager::GetManagedObject(const UObject* Object) const
{
	// Without this, a null argument would match an entry whose object has been destroyed.
	if (!Object)
	{
		return nullptr;
	}
	for (const std::unique_ptr<FManagedObjectInfo>& Info : Objects)
	{
		if (Info->Object.Get() == Object)
		{
			return Info.get();
		}
	}
	return nullptr;
}

float USignificanceManager::GetSignificance(const UObject* Object) const
{
	const FManagedObjectInfo* Info = GetManagedObject(Object);
	return Info ? Info->Significance : 0.f;
}

bool USignificanceManager::QuerySignificance(const UObject* Object, float& OutSignificance) const
{
	const FManagedObjectInfo* Info = GetManagedObject(Object);
	if (!Info)
	{
		return false;
	}
	// Written only on success; the caller's value stays as it was when the object is not
	// registered.
	OutSignificance = Info->Significance;
	return true;
}

// The returned pointers are borrowed from the list and dangle once their object is unregistered or
// registered again.
TArray<const USignificanceManager::FManagedObjectInfo*> USignificanceManager::GetManagedObjects(FName Tag, bool bInSignificanceOrder) const
{
	TArray<const FManagedObjectInfo*> Result;
	for (const std::unique_ptr<FManagedObjectInfo>& Info : Objects)
	{
		if (Tag.IsNone() || Info->Tag == Tag)
		{
			Result.Add(Info.get());
		}
	}
	if (bInSignificanceOrder)
	{
		std::stable_sort(Result.begin(), Result.end(),
			[](const FManagedObjectInfo* A, const FManagedObjectInfo* B) { return A->Significance > B->Significance; });
	}
	return Result;
}

void USignificanceManager::Deinitialize()
{
	// Drops the entries directly, so no post function gets a final call at shutdown.
	Objects.Reset();
	Viewpoints.Reset();
	Super::Deinitialize();
}
