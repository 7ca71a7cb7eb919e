/*
 * Works out a zone's target count and the spawn distances from the config's settings, fills spawn
 * requests from them and checks the settings. HasUsableSettings stops at the first value a manager
 * cannot run on and gives one reason, while IsDataValid goes through every check, reports each
 * failure and also covers the tag and the biomes. The cell size and radius tests stand in both
 * with the same wording, so a change to one belongs in the other too.
 */
#include "KestruneGame/Character/Population/GX_CharacterSpawnConfig.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "KestruneGame/Character/Spawning/GX_CharacterSpawningSubsystem.h"
#include "Object/UObject/DataValidation.h"
#include "Voxel/Query/VoxelFloatMetadata.h"

KCLASS_DEFINE(UGX_CharacterSpawnConfig, KPROPERTY(IsEnabled, CPF_Edit | CPF_DisableEditOnInstance),
	KPROPERTY(CharacterTag, CPF_Edit | CPF_DisableEditOnInstance), KPROPERTY(CharacterIdentity, CPF_Edit | CPF_DisableEditOnInstance),
	KPROPERTY(CellSize, CPF_Edit | CPF_DisableEditOnInstance),
	KPROPERTY(CullDistance, CPF_Edit | CPF_DisableEditOnInstance), KPROPERTY(PopulationScalingMethod, CPF_Edit | CPF_DisableEditOnInstance),
	KPROPERTY(MinDistanceBetweenSpawnedCharacters, CPF_Edit | CPF_DisableEditOnInstance),
	KPROPERTY(SpawnRadiusFromPlayer, CPF_Edit | CPF_DisableEditOnInstance),
	KPROPERTY(BiomesAllowedForSpawning, CPF_Edit | CPF_DisableEditOnInstance), KPROPERTY(DebugColor, CPF_Edit | CPF_DisableEditOnInstance))

const FPrimaryAssetType UGX_CharacterSpawnConfig::PrimaryAssetType(TEXT("CharacterSpawnConfig"));

UGX_CharacterSpawnConfig::UGX_CharacterSpawnConfig() = default;

uint32 UGX_CharacterSpawnConfig::GetScaledPopulation(int32 PlayerCount) const
{
	switch (PopulationScalingMethod.ScalingType)
	{
	case EGX_PopulationScalingType::PlayerCountInZone:
		// With a base of 10, three players give 30 and none gives 10. Max comes before the cast,
		// so a negative count becomes 1 and not a huge unsigned number.
		return uint32(FMath::Max(PlayerCount, 1)) * PopulationScalingMethod.BasePopulation;
	case EGX_PopulationScalingType::Fixed:
	// Shares the Fixed case, so a scaling value outside the enum gives the plain base count.
	default:
		return PopulationScalingMethod.BasePopulation;
	}
}

float UGX_CharacterSpawnConfig::GetMinSpawnRadiusFromPlayerPawn() const
{
	// Whether the bound is inclusive or exclusive is lost here: the default range gives 5000, and
	// 10000 from the function for the upper bound.
	return SpawnRadiusFromPlayer.HasLowerBound() ? SpawnRadiusFromPlayer.GetLowerBoundValue() : 0.f;
}

float UGX_CharacterSpawnConfig::GetMaxSpawnRadiusFromPlayerPawn() const
{
	return SpawnRadiusFromPlayer.HasUpperBound() ? SpawnRadiusFromPlayer.GetUpperBoundValue() : 0.f;
}

bool UGX_CharacterSpawnConfig::HasUsableSettings(FString* OutReason) const
{
	FString Reason;
	// Written as "not greater than" so that NaN fails too; a test for CellSize <= 0 would let it
	// pass.
	if (!(CellSize > 0.f))
	{
		Reason = FString::Printf(TEXT("Cell Size must be greater than 0 in Character Spawn Config: %s"), *GetName());
	}
	else if (!SpawnRadiusFromPlayer.HasLowerBound() || !SpawnRadiusFromPlayer.HasUpperBound())
	{
		Reason = FString::Printf(TEXT("Spawn Radius From Player must have a lower and an upper bound in Character Spawn Config: %s"), *GetName());
	}
	// Also written on success, with an empty text, so a reason from an earlier call does not
	// linger.
	if (OutReason)
	{
		*OutReason = Reason;
	}
	// The text itself is the verdict, so any further check has to set Reason in order to fail the
	// config.
	return Reason.IsEmpty();
}

void UGX_CharacterSpawnConfig::BuildSpawnRequest(const FVector& Location, FCharacterSpawnRequest& OutRequest) const
{
	OutRequest.CharacterTag = CharacterTag;
	if (CharacterIdentity.IdentityName.IsNone())
	{
		// The request may be one the caller uses again, and an identity left from its previous use
		// would otherwise go to this character.
		OutRequest.CharacterIdentity.Reset();
	}
	else
	{
		OutRequest.CharacterIdentity = CharacterIdentity;
	}
	OutRequest.CharacterSpawnTarget.TargetType = ECharacterSpawnTargetType::Location;
	OutRequest.CharacterSpawnTarget.TargetLocation = Location;
}

FPrimaryAssetId UGX_CharacterSpawnConfig::GetPrimaryAssetId() const
{
	return FPrimaryAssetId(PrimaryAssetType, GetFName());
}

EDataValidationResult UGX_CharacterSpawnConfig::IsDataValid(FDataValidationContext& Context) const
{
	// Starts from the parent's verdict, and the checks below only ever turn it to Invalid, so a
	// failure found by the parent is kept.
	EDataValidationResult Result = Super::IsDataValid(Context);
	const FString Name = GetName();
	if (!CharacterTag.IsValid())
	{
		Context.AddError(FText::FromString(FString::Printf(TEXT("Character Tag is not set in Character Spawn Config: %s"), *Name)));
		Result = EDataValidationResult::Invalid;
	}
	// An empty list passes, as it stands for all biomes; each invalid entry adds an error of its
	// own.
	for (const UVoxelFloatMetadata* Biome : BiomesAllowedForSpawning)
	{
		if (!IsValid(Biome))
		{
			Context.AddError(FText::FromString(
				FString::Printf(TEXT("One of the Biomes Allowed For Spawning is not valid in Character Spawn Config: %s"), *Name)));
			Result = EDataValidationResult::Invalid;
		}
	}
	if (!(CellSize > 0.f))
	{
		Context.AddError(FText::FromString(FString::Printf(TEXT("Cell Size must be greater than 0 in Character Spawn Config: %s"), *Name)));
		Result = EDataValidationResult::Invalid;
	}
	if (!SpawnRadiusFromPlayer.HasLowerBound() || !SpawnRadiusFromPlayer.HasUpperBound())
	{
		Context.AddError(FText::FromString(FString::Printf(
			TEXT("Spawn Radius From Player must have a lower and an upper bound in Character Spawn Config: %s"), *Name)));
		Result = EDataValidationResult::Invalid;
	}
	return Result;
}
