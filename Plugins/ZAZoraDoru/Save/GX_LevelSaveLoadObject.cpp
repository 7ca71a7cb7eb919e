/*
 * Turns a running world into one section of JSON and back. OnSave writes subsystems keyed by class
 * path and session actors keyed by name; OnLoad restores the subsystems first, then pairs actor
 * records with live actors before it loads any of them. Player records lie in a section of their
 * own, which OnSave and OnLoad do not touch: SavePlayersData must run before the object is written
 * for them to be included, and LoadPlayersData after it has been read.
 */
#include "ZAZoraDoru/Save/GX_LevelSaveLoadObject.h"

#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Object/UObject/Class.h"
#include "ZAZoraDoru/Components/GX_PlayerSaveComponent.h"
#include "ZAZoraDoru/Components/GX_SaveSessionComponent.h"
#include "ZAZoraDoru/Save/GX_SaveLog.h"
#include "ZAZoraDoru/Save/GX_SaveRecord.h"

namespace
{
	// These strings are part of the saved data: after a change, existing saves are no longer found
	// under the new name. ActorClassKey is written into the same record that SaveActor fills, so
	// it must not clash with a key used there.
	constexpr const TCHAR* LevelSectionName = TEXT("Level");
	constexpr const char* SubsystemsKey = "Subsystems";
	constexpr const char* ActorsKey = "Actors";
	constexpr const char* ActorClassKey = "Class";

	template <typename FunctionType>
	void ForEachLiveActor(UWorld* World, FunctionType&& Function)
	{
		// A copy: loading may spawn or destroy actors.
		const TArray<AActor*> Actors = World->GetActorList();
		for (AActor* Actor : Actors)
		{
			// Tested just before each call rather than when the list is copied, because an earlier
			// call may have destroyed an actor further on.
			if (IsValid(Actor) && !Actor->IsActorBeingDestroyed())
			{
				Function(Actor);
			}
		}
	}
}

void UGX_LevelSaveLoadObject::OnSave()
{
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		UE_LOG(LogGXSave, Warning, TEXT("UGX_LevelSaveLoadObject::OnSave: %s has no world; the level part is not saved."), *GetName());
		return;
	}
	nlohmann::json Subsystems = nlohmann::json::object();
	for (UWorldSubsystem* Subsystem : World->GetSubsystemArrayCopy<UWorldSubsystem>())
	{
		if (IsValid(Subsystem) && FGX_SaveRecord::HasSaveData(Subsystem))
		{
			// The class path is enough as a key because a world holds one subsystem of a class;
			// OnLoad turns it back into the class to find that subsystem.
			Subsystems[Subsystem->GetClass()->GetPathName().ToStdString()] = FGX_SaveRecord::SaveObject(Subsystem, this);
		}
	}
	nlohmann::json Actors = nlohmann::json::object();
	ForEachLiveActor(World, [&](AActor* Actor)
	{
		if (Actor->FindComponentByClass<UGX_SaveSessionComponent>() != nullptr)
		{
			nlohmann::json Record = FGX_SaveRecord::SaveActor(Actor, this);
			// The class is stored beside the actor's state so that OnLoad can still place the
			// record when no actor bears the saved name.
			Record[ActorClassKey] = Actor->GetClass()->GetPathName().ToStdString();
			Actors[Actor->GetName().ToStdString()] = std::move(Record);
		}
	});
	nlohmann::json Level = nlohmann::json::object();
	Level[SubsystemsKey] = std::move(Subsystems);
	Level[ActorsKey] = std::move(Actors);
	SetSection(LevelSectionName, std::move(Level));
}

void UGX_LevelSaveLoadObject::OnLoad()
{
	UWorld* World = GetWorld();
	const nlohmann::json* Level = FindSection(LevelSectionName);
	if (World == nullptr || Level == nullptr || !Level->is_object())
	{
		UE_LOG(LogGXSave, Warning, TEXT("UGX_LevelSaveLoadObject::OnLoad: %s has no world or no level record; the level part is not loaded."),
			*GetName());
		return;
	}
	if (auto Subsystems = Level->find(SubsystemsKey); Subsystems != Level->end() && Subsystems->is_object())
	{
		for (auto Entry = Subsystems->begin(); Entry != Subsystems->end(); ++Entry)
		{
			UClass* Class = FindClass(FString(Entry.key()));
			UWorldSubsystem* Subsystem = Class ? World->GetSubsystemBase(Class) : nullptr;
			// A class that no longer exists and a class without a subsystem in this world end
			// alike: this record is skipped and the remaining ones still load.
			if (Subsystem == nullptr)
			{
				UE_LOG(LogGXSave, Warning, TEXT("UGX_LevelSaveLoadObject::OnLoad: the world has no subsystem '%s'; its record is skipped."),
					Entry.key().c_str());
				continue;
			}
			FString Error;
			if (!FGX_SaveRecord::LoadObject(Subsystem, Entry.value(), this, &Error))
			{
				UE_LOG(LogGXSave, Error, TEXT("UGX_LevelSaveLoadObject::OnLoad: %s."), *Error);
			}
		}
	}
	if (auto Actors = Level->find(ActorsKey); Actors != Level->end() && Actors->is_object())
	{
		// Session actors by name; a record whose name is gone goes to the only unmatched session actor
		// of its class (a game state spawned under another name in this session).
		TArray<AActor*> SessionActors;
		ForEachLiveActor(World, [&](AActor* Actor)
		{
			if (Actor->FindComponentByClass<UGX_SaveSessionComponent>() != nullptr)
			{
				SessionActors.Add(Actor);
			}
		});
		TArray<std::pair<AActor*, const nlohmann::json*>> Matches;
		TArray<const nlohmann::json*> Unmatched;
		// Free holds the session actors that no record has claimed yet. Each match removes its
		// actor, so two records cannot go to the same one.
		TArray<AActor*> Free = SessionActors;
		for (auto Entry = Actors->begin(); Entry != Actors->end(); ++Entry)
		{
			const FString ActorName(Entry.key());
			// Case matters because JSON keys differ by case: "State_A" and "state_a" are two
			// records, and a looser comparison could give one actor the other's data.
			const int32 Index = Free.IndexOfByPredicate([&](const AActor* Actor) { return Actor->GetName().Equals(ActorName, ESearchCase::CaseSensitive); });
			if (Index != INDEX_NONE)
			{
				Matches.Add({Free[Index], &Entry.value()});
				Free.RemoveAt(Index);
			}
			else
			{
				Unmatched.Add(&Entry.value());
			}
		}
		// This pass waits until all names have been tried, so that a fallback cannot take an actor
		// whose own record comes later. For example, a saved "State_0" goes to a live "State_3" of
		// the same class if that is the only free one; with two free, the choice would be a guess
		// and the record is dropped.
		for (const nlohmann::json* Record : Unmatched)
		{
			const std::string ClassPath = Record->is_object() ? Record->value(ActorClassKey, std::string()) : std::string();
			UClass* Class = ClassPath.empty() ? nullptr : FindClass(FString(ClassPath));
			// The class must be exactly the same, so a subclass is no candidate. A record without
			// a usable class path leaves Class null, which gives no candidates at all.
			TArray<AActor*> Candidates = Free.FilterByPredicate([Class](const AActor* Actor) { return Class && Actor->GetClass() == Class; });
			if (Candidates.Num() == 1)
			{
				Matches.Add({Candidates[0], Record});
				Free.Remove(Candidates[0]);
			}
			else
			{
				UE_LOG(LogGXSave, Log, TEXT("UGX_LevelSaveLoadObject::OnLoad: a saved '%s' has no actor to go to in this world."), ClassPath.c_str());
			}
		}
		// Loading starts once every pair is settled, since it may spawn or destroy actors and so
		// upset the matching. The record pointers lead into this object's level section, which
		// must not be replaced while the loop runs.
		for (const auto& [Actor, Record] : Matches)
		{
			FString Error;
			if (!FGX_SaveRecord::LoadActor(Actor, *Record, this, &Error))
			{
				UE_LOG(LogGXSave, Error, TEXT("UGX_LevelSaveLoadObject::OnLoad: %s."), *Error);
			}
		}
	}
}

void UGX_LevelSaveLoadObject::SavePlayersData()
{
	if (UWorld* World = GetWorld())
	{
		ForEachLiveActor(World, [this](AActor* Actor)
		{
			// Each component adds its record to the section left by the one before, so the records
			// build up over the loop.
			if (UGX_PlayerSaveComponent* Component = Actor->FindComponentByClass<UGX_PlayerSaveComponent>())
			{
				Component->SaveServerPlayerData(this);
			}
		});
	}
}

void UGX_LevelSaveLoadObject::LoadPlayersData()
{
	if (UWorld* World = GetWorld())
	{
		ForEachLiveActor(World, [this](AActor* Actor)
		{
			if (UGX_PlayerSaveComponent* Component = Actor->FindComponentByClass<UGX_PlayerSaveComponent>())
			{
				Component->LoadServerPlayerData(this);
			}
		});
	}
}
