/*
 * Reads collision and distance-field settings from a static mesh and puts them onto components.
 * The collision getters build on each other: the custom-profile test asks for the profile name,
 * which asks for the body instance, which needs a valid body setup, so one failure is logged once
 * at the bottom of that chain. ApplyStaticMeshActorSettings uses the same chain, then copies
 * whichever settings objects are attached to the mesh, sending shader values through a small
 * writer that picks runtime or default data.
 */
#include "KestruneGame/FunctionLibraries/GX_StaticMeshFunctionLibrary.h"

#include "Core/Logging/Log.h"
#include "Engine/Collision/BodySetup.h"
#include "Engine/StaticMesh/StaticMesh.h"
#include "Engine/StaticMesh/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "KestruneGame/FunctionLibraries/GX_FoliageStaticMeshActorSettings.h"
#include "KestruneGame/FunctionLibraries/GX_StaticMeshActorSettings.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Physics/Queries/CollisionProfile.h"

namespace
{
	const UBodySetup* ValidBodySetup(const UStaticMesh* StaticMesh)
	{
		if (!IsValid(StaticMesh))
		{
			return nullptr;
		}
		const UBodySetup* Setup = StaticMesh->GetBodySetup();
		return IsValid(Setup) ? Setup : nullptr;
	}

	// Custom primitive data as the world wants it: runtime data in a game, the stored defaults elsewhere.
	struct FPrimitiveDataWriter
	{
		// Not owned and not checked here; ApplyStaticMeshActorSettings validates the component
		// before it builds the writer, which lives only for that call.
		UPrimitiveComponent* Component;
		bool bRuntime;

		void Float(int32 Index, float Value) const
		{
			bRuntime ? Component->SetCustomPrimitiveDataFloat(Index, Value) : Component->SetDefaultCustomPrimitiveDataFloat(Index, Value);
		}
		void Color(int32 Index, const FLinearColor& Value) const
		{
			bRuntime ? Component->SetCustomPrimitiveDataColor(Index, Value) : Component->SetDefaultCustomPrimitiveDataColor(Index, Value);
		}
	};

	// The material reads this slot, so the number has to change in both places. It is written
	// after the foliage values, so a foliage index equal to it would be overwritten.
	constexpr int32 WorldPositionOffsetDisableDistanceIndex = 34;
}

bool UGX_StaticMeshFunctionLibrary::GetBodyInstance(const UStaticMesh* StaticMesh, FBodyInstance& OutBodyInstance)
{
	const UBodySetup* Setup = ValidBodySetup(StaticMesh);
	if (Setup == nullptr)
	{
		UE_LOG(LogStaticMeshFunctionLibrary, Warning, TEXT("Invalid Static Mesh or Body Setup in UGX_StaticMeshFunctionLibrary::GetBodyInstance"));
		return false;
	}
	// A copy, so the caller can change it without touching the mesh. On the failure path above,
	// the output keeps whatever the caller had in it.
	OutBodyInstance = Setup->DefaultInstance;
	return true;
}

FName UGX_StaticMeshFunctionLibrary::GetCollisionProfileName(const UStaticMesh* StaticMesh)
{
	FBodyInstance BodyInstance;
	// The return value decides, because after a failure BodyInstance is merely default-constructed
	// and says nothing about the mesh.
	return GetBodyInstance(StaticMesh, BodyInstance) ? BodyInstance.GetCollisionProfileName() : NAME_None;
}

bool UGX_StaticMeshFunctionLibrary::IsUsingCustomCollisionProfile(const UStaticMesh* StaticMesh)
{
	return GetCollisionProfileName(StaticMesh) == UCollisionProfile::CustomCollisionProfileName();
}

bool UGX_StaticMeshFunctionLibrary::GetGenerateMeshDistanceField(const UStaticMesh* StaticMesh)
{
	if (!IsValid(StaticMesh))
	{
		UE_LOG(LogStaticMeshFunctionLibrary, Warning, TEXT("Invalid Static Mesh in UGX_StaticMeshFunctionLibrary::GetGenerateMeshDistanceField"));
		return false;
	}
	return StaticMesh->bGenerateMeshDistanceField;
}

void UGX_StaticMeshFunctionLibrary::CopyBodyInstanceToComponent(UStaticMeshComponent* TargetMeshComponent, const FBodyInstance& SourceBodyInstance)
{
	if (!IsValid(TargetMeshComponent))
	{
		// This warning goes to LogTemp, so a filter on LogStaticMeshFunctionLibrary does not show
		// it.
		UE_LOG(LogTemp, Warning, TEXT("CopyBodyInstancePropertiesToMeshComponent: TargetMeshComponent is NULL!"));
		return;
	}
	TargetMeshComponent->BodyInstance.CopyBodyInstancePropertiesFrom(SourceBodyInstance);
	// Must follow the copy: the line above changes only the stored settings, and this call carries
	// them to the component's physics bodies.
	TargetMeshComponent->UpdateBodiesFromBodyInstance();
}

// A valid mesh without a valid body setup does not stop the function: the warning is logged,
// NAME_None is set as the profile, and the remaining settings are still applied.
void UGX_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(UStaticMesh* StaticMesh, UStaticMeshComponent* StaticMeshComponent)
{
	if (!IsValid(StaticMesh) || !IsValid(StaticMeshComponent))
	{
		UE_LOG(LogStaticMeshFunctionLibrary, Warning,
			TEXT("Invalid Static Mesh or Static Mesh Component in UGX_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings"));
		return;
	}

	// Profile first, as the other settings do not touch collision.
	StaticMeshComponent->SetCollisionProfileName(GetCollisionProfileName(StaticMesh), true);

	const UWorld* World = StaticMeshComponent->GetWorld();
	// A component without a world counts as outside a game, so its values go to the stored
	// defaults.
	const FPrimitiveDataWriter Writer{StaticMeshComponent, World != nullptr && World->IsGameWorld()};

	// Both settings objects are optional and independent. When one is absent its block is skipped,
	// and the component keeps the values it had; nothing is reset.
	if (const UGX_FoliageStaticMeshActorSettings* Foliage = StaticMesh->GetAssetUserData<UGX_FoliageStaticMeshActorSettings>(); IsValid(Foliage))
	{
		Writer.Color(UGX_FoliageStaticMeshActorSettings::StemTintIndex, Foliage->StemTint);
		Writer.Color(UGX_FoliageStaticMeshActorSettings::StemGroundTintIndex, Foliage->StemGroundTint);
		Writer.Float(UGX_FoliageStaticMeshActorSettings::StemGroundTintHeightIndex, Foliage->StremGroundTintHeight);
		Writer.Color(UGX_FoliageStaticMeshActorSettings::InstanceVariationColorAIndex, Foliage->InstanceVariationColorA);
		Writer.Float(UGX_FoliageStaticMeshActorSettings::FrostTileXIndex, Foliage->FrostTileX);
		Writer.Float(UGX_FoliageStaticMeshActorSettings::FrostTileYIndex, Foliage->FrostTileY);
		Writer.Color(UGX_FoliageStaticMeshActorSettings::InstanceVariationColorBIndex, Foliage->InstanceVariationColorB);
		Writer.Float(UGX_FoliageStaticMeshActorSettings::FrostLocalValueIndex, Foliage->FrostLocalValue);
		Writer.Float(UGX_FoliageStaticMeshActorSettings::InstanceVariationColorStrengthIndex, Foliage->InstanceVariationColorStrength);
		Writer.Float(UGX_FoliageStaticMeshActorSettings::EffectorPushMaxAngleIndex, Foliage->EffectorPushMaxAngle);
	}

	if (const UGX_StaticMeshActorSettings* Settings = StaticMesh->GetAssetUserData<UGX_StaticMeshActorSettings>(); IsValid(Settings))
	{
		StaticMeshComponent->SetCastShadow(Settings->IsShadowCasting);
		StaticMeshComponent->SetCullDistance(Settings->DrawDistance);
		// The cast drops the fraction, so 1000.9 becomes 1000 here, while the custom primitive
		// data below receives the full float.
		StaticMeshComponent->WorldPositionOffsetDisableDistance = static_cast<int32>(Settings->WorldPositionOffsetDisableDistance);
		StaticMeshComponent->bSortTriangles = Settings->SortTriangles != 0;
		if (Settings->UseWorldPositionSettingsOnCPD)
		{
			Writer.Float(WorldPositionOffsetDisableDistanceIndex, Settings->WorldPositionOffsetDisableDistance);
		}
		// Set in both cases, so a settings object with the flag off turns evaluation off, even if
		// the component had it on. Slot 34, in contrast, is left as it was.
		StaticMeshComponent->SetEvaluateWorldPositionOffset(Settings->UseWorldPositionSettingsOnCPD);
	}

	// Outside the settings block on purpose of reach: it comes from the mesh itself and applies
	// even when no settings object is attached.
	StaticMeshComponent->bAffectDistanceFieldLighting = StaticMesh->bGenerateMeshDistanceField;
}
