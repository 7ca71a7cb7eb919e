// Iteration over the actors of a world.
//   for (TActorIterator<AMyActor> It(World); It; ++It) { AMyActor* Actor = *It; ... }
//   for (AMyActor* Actor : TActorRange<AMyActor>(World)) { ... }
// Visits live actors of the class (or a subclass) in spawn order; actors destroyed during the walk
// are skipped, actors spawned during it are visited too.
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"

template <class T = AActor>
class TActorIterator
{
public:
	explicit TActorIterator(const UWorld* InWorld, UClass* InClass = T::StaticClass())
		: World(InWorld), Class(InClass)
	{
		Advance();
	}

	explicit operator bool() const { return Current != nullptr; }
	T* operator*() const { return Current; }
	T* operator->() const { return Current; }
	TActorIterator& operator++()
	{
		Advance();
		return *this;
	}

private:
	void Advance()
	{
		Current = nullptr;
		if (!World)
		{
			return;
		}
		const TArray<AActor*>& Actors = World->GetActorList();
		while (++Index < Actors.Num())
		{
			AActor* Actor = Actors[Index];
			if (Actor && IsValid(Actor) && !Actor->IsActorBeingDestroyed() && (!Class || Actor->IsA(Class)))
			{
				Current = static_cast<T*>(Actor);
				return;
			}
		}
	}

	const UWorld* World;
	UClass* Class;
	int32 Index = -1;
	T* Current = nullptr;
};

template <class T = AActor>
class TActorRange
{
public:
	explicit TActorRange(const UWorld* InWorld, UClass* InClass = T::StaticClass()) : World(InWorld), Class(InClass) {}

	struct FSentinel
	{
	};

	struct FIterator
	{
		TActorIterator<T> It;
		T* operator*() const { return *It; }
		FIterator& operator++()
		{
			++It;
			return *this;
		}
		bool operator!=(FSentinel) const { return static_cast<bool>(It); }
	};

	FIterator begin() const { return FIterator{TActorIterator<T>(World, Class)}; }
	FSentinel end() const { return FSentinel{}; }

private:
	const UWorld* World;
	UClass* Class;
};
