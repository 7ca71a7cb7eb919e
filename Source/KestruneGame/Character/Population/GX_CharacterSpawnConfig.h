// UGX_CharacterSpawnConfig (primary asset type "CharacterSpawnConfig", name = the asset's name): one
// population of characters: which character kind, how dense (a target count per square zone of
// CellSize), how far from the players new characters appear, and at which distance they are culled.
// The population subsystem makes one manager for each enabled config, one per character tag.
// Game thread only.
#pragma once

#include "Core/Math/Color.h"
#include "Core/Math/Range.h"
#include "Core/Math/Vector.h"
#include "Engine/Assets/PrimaryDataAsset.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityTypes.h"

struct FCharacterSpawnRequest;
class UVoxelFloatMetadata;

enum class EGX_PopulationScalingType : uint8
{
	// A fixed number per zone.
	Fixed = 0,
	// "Player Level Based": the base number times the number of players (at least one).
	PlayerCountInZone = 1,
};
KENUM(EGX_PopulationScalingType, EGX_PopulationScalingType::Fixed, EGX_PopulationScalingType::PlayerCountInZone)

struct FGX_PopulationScalingMethod
{
	KSTRUCT(FGX_PopulationScalingMethod, KPROPERTY(BasePopulation, CPF_Edit), KPROPERTY(ScalingType, CPF_Edit))

	// "Base population count before any scaling is applied."
	uint32 BasePopulation = 10;
	// "Scaling type to use for population adjustments."
	EGX_PopulationScalingType ScalingType = EGX_PopulationScalingType::Fixed;

	bool operator==(const FGX_PopulationScalingMethod& Other) const = default;
};

class UGX_CharacterSpawnConfig : public UPrimaryDataAsset
{
	KCLASS_DECLARE(UGX_CharacterSpawnConfig, UPrimaryDataAsset)

public:
	UGX_CharacterSpawnConfig();

	static const FPrimaryAssetType PrimaryAssetType;

	// "Whether this spawn config is active and should be used for spawning characters"
	bool IsEnabled = true;
	// The character kind (a tag of the "Character" tree); also the identity of the population.
	FGameplayTag CharacterTag;
	// The identity every spawned character of this population gets; none while its name is empty.
	FGX_OrvelIdentityDescription CharacterIdentity;
	// Edge of a zone ("Radius of a spawn zone. Characters from this spawn config will be limited per zone").
	float CellSize = 10000.f;
	// "Distance at which characters from this spawn config will be culled"
	float CullDistance = 20000.f;
	FGX_PopulationScalingMethod PopulationScalingMethod;
	// "Minimum distance between spawned characters to avoid overcrowding"
	float MinDistanceBetweenSpawnedCharacters = 2000.f;
	// Lower bound: no new character closer to any player; upper bound: records within it are spawned.
	FFloatRange SpawnRadiusFromPlayer = FFloatRange(FFloatRangeBound::Inclusive(5000.f), FFloatRangeBound::Exclusive(10000.f));
	// "Biomes in which spawning is allowed for this character spawn config. If empty, spawning is allowed
	// in all biomes."
	TArray<UVoxelFloatMetadata*> BiomesAllowedForSpawning;
	FColor DebugColor = FColor::Green;

	// The target count of one zone for this many players.
	uint32 GetScaledPopulation(int32 PlayerCount) const;
	// The values of the bounds of SpawnRadiusFromPlayer; an open bound gives 0 (the manager refuses
	// such a config, see HasUsableSettings).
	float GetMinSpawnRadiusFromPlayerPawn() const;
	float GetMaxSpawnRadiusFromPlayerPawn() const;
	// Whether a manager can run on this config: CellSize above 0 and both spawn radius bounds closed.
	// False with the reason (the config's validation line) otherwise.
	bool HasUsableSettings(FString* OutReason = nullptr) const;

	// Sets the request's tag, identity and target (a location); leaves the rest of it as it was.
	void BuildSpawnRequest(const FVector& Location, FCharacterSpawnRequest& OutRequest) const;

	FPrimaryAssetId GetPrimaryAssetId() const override;
	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;
};
