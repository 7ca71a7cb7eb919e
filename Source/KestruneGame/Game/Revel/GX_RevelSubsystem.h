// UGX_RevelSubsystem: the world's revel. It spawns the revel actor (the member list) on the server
// once the class the revel settings name is in memory (the asset manager preloads it at start; else it
// is loaded first). Clients adopt the server's actor as it arrives.
//
// Without a configured class the revel has no actor: logged once, and members cannot register.
// Game thread only.
#pragma once

#include "Core/Templates/SharedPointer.h"
#include "VURadudeDorozuvadov/Subsystems/GX_SubsystemBackedByRepActor.h"

class FStreamableHandle;

class UGX_RevelSubsystem : public UGX_SubsystemBackedByRepActor
{
	KCLASS(UGX_RevelSubsystem, UGX_SubsystemBackedByRepActor)

public:
	UGX_RevelSubsystem() = default;

	// Server: finds (or loads) the revel actor class, and spawns the actor once it has it.
	void PostInitialize() override;

	// The revel actor class once known; asks LoadRevelActor while it is not.
	TSubclassOf<AGX_SubsystemActor> GetSubsystemActorClass() const override;
	// The base never spawns the actor by itself.
	bool IsDeferredSpawning() const override { return true; }

protected:
	// Takes the configured class when it is in memory; otherwise starts loading it (OnRevelActorLoaded).
	void LoadRevelActor();
	void OnRevelActorLoaded();
	// Keeps Class when it is a revel actor class; otherwise logs and gives up.
	bool TakeRevelActorClass(UClass* Class);

	// Empty until the configured class is in memory.
	UClass* RevelActor = nullptr;
	TSharedPtr<FStreamableHandle> RevelActorLoadHandle;
	// No class configured, or not one that can be used: logged once, not asked again.
	bool bGaveUp = false;
};
