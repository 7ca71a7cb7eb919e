// UKestruneNavGridSystemController: one world grid controller per navigation generation asset, and the
// asset each registered character uses. Owned by the world's navigation game-mode component.
// Game thread only.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Object/UObject/Object.h"

class ACharacter;
class UGX_WorldGridController;
class UNavGenerationDataAsset;
struct FDebugData;

class UKestruneNavGridSystemController : public UObject
{
	KCLASS(UKestruneNavGridSystemController, UObject)

public:
	UKestruneNavGridSystemController();
	~UKestruneNavGridSystemController() override;

	// Makes this controller's world the shared debug-draw and trace world.
	void Initialize();
	// Ticks every world grid controller.
	void Tick(float DeltaTime);
	// The controller of the asset, created and initialised on first request; never null.
	UGX_WorldGridController* GetOrCreateWorldGridController(UNavGenerationDataAsset& NavGenerationDataAsset);

	void RegisterToNavigationSystem(ACharacter& Character, UNavGenerationDataAsset* NavGenerationDataAsset);
	void UnregisterFromNavigationSystem(const ACharacter* Character);
	UNavGenerationDataAsset* GetNavGenerationByCharacter(const ACharacter* Character) const;

	// Adds each valid controller with the collision profile name of its asset; earlier entries stay.
	void GetInstancedWorldGridControllers(TMap<UGX_WorldGridController*, FName>& OutControllers) const;
	int32 GetNumActiveWorldGridControllers() const { return WorldGridControllers.Num(); }
	// Appends one titled paragraph per world grid controller.
	void GetDebugData(FDebugData& DebugData) const;
	// Releases every world grid controller.
	void Deinitialize();
	// The runtime navigation overlay of every live world grid controller (the component's tick).
	void Debug_DrawDebugRuntime();

private:
	TMap<UNavGenerationDataAsset*, UGX_WorldGridController*> WorldGridControllers;
	TMap<ACharacter*, UNavGenerationDataAsset*> CharacterToNavGenerationDataAsset;
};
