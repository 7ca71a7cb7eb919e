// UGX_MutatorSubsystem: holds the session's mutators for the whole run of the game instance. After
// every map load on the server it spawns a fresh AGX_MutatorSyncActor carrying them to the clients;
// mutators set before a load are therefore present in the new map.
// Game thread only.
#pragma once

#include "Engine/Subsystems/GameInstanceSubsystem.h"
#include "KestruneGame/Core/GX_Mutators.h"
#include "Object/UObject/WeakObjectPtr.h"

class AGX_MutatorSyncActor;
class UWorld;

class UGX_MutatorSubsystem : public UGameInstanceSubsystem
{
	KCLASS(UGX_MutatorSubsystem, UGameInstanceSubsystem,
		KPROPERTY(Mutators, CPF_Transient))

public:
	UGX_MutatorSubsystem() = default;

	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	const FGX_Mutators& GetMutators() const { return Mutators; }
	void SetMutators(const FGX_Mutators& InMutators);

	AGX_MutatorSyncActor* GetSyncActor() const;

protected:
	void HandlePostLoadMap(UWorld* World);
	void OnMutatorsUpdated(const FGX_Mutators& Previous, const FGX_Mutators& New);

private:
	FGX_Mutators Mutators;
	TWeakObjectPtr<AGX_MutatorSyncActor> SyncActor;
};
