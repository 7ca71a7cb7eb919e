// USkyAtmosphereComponent: the sky's atmosphere as recorded state, its fields under their engine names,
// and a light-direction override per atmosphere light (index 0 and 1, as the engine has two). Code that
// writes the fields marks the render state dirty; the setters do it themselves. Nothing is drawn.
//
// Game thread only.
#pragma once

#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Engine/Components/SceneComponent.h"

namespace ESkyAtmosphereTransformMode
{
	enum Type : uint8
	{
		PlanetTopAtAbsoluteWorldOrigin,
		PlanetTopAtComponentTransform,
		PlanetCenterAtComponentTransform,
	};
}

// The tent of the other-absorption density: tip altitude, tip value and width.
struct FTentDistribution
{
	float TipAltitude = 0.f;
	float TipValue = 0.f;
	float Width = 1.f;

	bool operator==(const FTentDistribution&) const = default;
};

class USkyAtmosphereComponent : public USceneComponent
{
	KCLASS(USkyAtmosphereComponent, USceneComponent, KCLASS_PACKAGE("Engine"))

public:
	static constexpr int32 NumAtmosphereLights = 2;

	ESkyAtmosphereTransformMode::Type TransformMode = ESkyAtmosphereTransformMode::PlanetTopAtAbsoluteWorldOrigin;
	float BottomRadius = 6360.f;
	// 8-bit sRGB.
	FColor GroundAlbedo = FColor(170, 170, 170, 255);
	float AtmosphereHeight = 60.f;
	float MultiScatteringFactor = 1.f;
	float TraceSampleCountScale = 1.f;
	float RayleighScatteringScale = 0.0331f;
	FLinearColor RayleighScattering = FLinearColor(0.175287f, 0.409607f, 1.f, 1.f);
	float RayleighExponentialDistribution = 8.f;
	float MieScatteringScale = 0.003996f;
	FLinearColor MieScattering = FLinearColor::White;
	float MieAbsorptionScale = 0.000444f;
	FLinearColor MieAbsorption = FLinearColor::White;
	float MieAnisotropy = 0.8f;
	float MieExponentialDistribution = 1.2f;
	float OtherAbsorptionScale = 0.001881f;
	FLinearColor OtherAbsorption = FLinearColor(0.345561f, 1.f, 0.045189f, 1.f);
	FTentDistribution OtherTentDistribution = FTentDistribution{25.f, 1.f, 15.f};
	FLinearColor SkyLuminanceFactor = FLinearColor::White;
	FLinearColor SkyAndAerialPerspectiveLuminanceFactor = FLinearColor::White;
	float AerialPespectiveViewDistanceScale = 1.f;
	float HeightFogContribution = 1.f;
	float TransmittanceMinLightElevationAngle = -90.f;
	float AerialPerspectiveStartDepth = 0.1f;

	// The direction the atmosphere takes for one of its lights instead of the light's own; an index
	// outside the lights is ignored.
	void OverrideAtmosphereLightDirection(int32 AtmosphereLightIndex, const FVector& LightDirection);
	// Whether a light's direction is overridden, and to what.
	bool IsAtmosphereLightDirectionOverridden(int32 AtmosphereLightIndex) const;
	FVector GetOverrideLightDirection(int32 AtmosphereLightIndex) const;
	void SetRayleighScatteringScale(float NewValue);
	void SetMieScatteringScale(float NewValue);

private:
	bool bOverrideAtmosphericLight[NumAtmosphereLights] = {false, false};
	FVector OverrideAtmosphericLightDirection[NumAtmosphereLights] = {FVector::ZeroVector, FVector::ZeroVector};
};
