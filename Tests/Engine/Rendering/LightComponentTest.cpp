// Light, fog and atmosphere components as recorded state: setters land on the fields and mark the render
// state dirty only when something changed; colours are kept as 8-bit sRGB; ray-traced shadows follow
// the renderer's switch; the atmosphere keeps a light-direction override per light.
#include "Engine/EngineTestHelpers.h"

#include "Core/Console/ConsoleManager.h"
#include "Engine/Rendering/ExponentialHeightFogComponent.h"
#include "Engine/Rendering/LightComponent.h"
#include "Engine/Rendering/RendererSettings.h"
#include "Engine/Rendering/SkyAtmosphereComponent.h"

#include <gtest/gtest.h>

TEST(LightComponentTest, SettersLandOnTheFieldsAndCountRenderStateMarks)
{
	EngineTest::FTestWorld World;
	AActor* Actor = World->SpawnActor<AActor>();
	UDirectionalLightComponent* Sun = NewObject<UDirectionalLightComponent>(Actor);
	Sun->RegisterComponent();
	// Taken after registration, so marks made by registering do not count toward the differences
	// below.
	const int32 Start = Sun->GetRenderStateDirtyCount();
	Sun->SetIntensity(5.f);
	Sun->SetIntensity(5.f);
	EXPECT_FLOAT_EQ(Sun->Intensity, 5.f);
	// Two equal calls give one mark: the first changes the default intensity, the second finds 5
	// already stored.
	EXPECT_EQ(Sun->GetRenderStateDirtyCount(), Start + 1) << "an unchanged value marks nothing";
	Sun->SetLightColor(FLinearColor(1.f, 0.5f, 0.f, 1.f));
	// The expected value goes through the same conversion, because linear 0.5 becomes about 188 in
	// sRGB, not 128.
	EXPECT_EQ(Sun->LightColor, FLinearColor(1.f, 0.5f, 0.f, 1.f).ToFColor(true)) << "stored as 8-bit sRGB";
	Sun->SetCastShadows(false);
	Sun->SetIndirectLightingIntensity(2.f);
	Sun->SetVolumetricScatteringIntensity(0.5f);
	Sun->SetLightSourceAngle(1.f);
	Sun->SetLightingChannels(false, true, true);
	Sun->SetContactShadowLength(20.f);
	// Intensity and colour give two marks and the six setters since then one each. This holds only
	// while each value passed differs from its default.
	EXPECT_EQ(Sun->GetRenderStateDirtyCount(), Start + 8) << "one mark per changed setting";
	// Channel n is bit n: channels 1 and 2 are on and 0 is off, so 2 + 4 = 6.
	EXPECT_EQ(Sun->LightingChannels.ToByte(), 6);
	EXPECT_FLOAT_EQ(Sun->ContactShadowLength, 20.f);

	USkyLightComponent* Sky = NewObject<USkyLightComponent>(Actor);
	// The sky light is not registered, so its marks are counted without registration.
	const int32 SkyStart = Sky->GetRenderStateDirtyCount();
	Sky->SetOcclusionTint(FColor(10, 20, 30, 255));
	Sky->RecaptureSky();
	EXPECT_EQ(Sky->RecaptureCount, 1);
	// The tint change gives one mark and the recapture request another.
	EXPECT_EQ(Sky->GetRenderStateDirtyCount(), SkyStart + 2);

	UExponentialHeightFogComponent* Fog = NewObject<UExponentialHeightFogComponent>(Actor);
	Fog->SetFogDensity(0.05f);
	Fog->SetVolumetricFog(true);
	EXPECT_TRUE(Fog->bEnableVolumetricFog);
	// An absolute count, which relies on a new, unregistered component starting at zero.
	EXPECT_EQ(Fog->GetRenderStateDirtyCount(), 2);
}

TEST(LightComponentTest, RayTracedShadowsFollowTheRenderersSwitch)
{
	EngineTest::FTestWorld World;
	UDirectionalLightComponent* Sun = NewObject<UDirectionalLightComponent>(World->SpawnActor<AActor>());
	IConsoleVariable* RayTracing = IConsoleManager::Get().FindConsoleVariable(TEXT("r.RayTracing.Enable"));
	ASSERT_NE(RayTracing, nullptr);
	// The console variable is shared by the whole process, so its value is saved here and put back
	// at the end for the tests that follow.
	const int32 Before = RayTracing->GetInt();
	RayTracing->Set(TEXT("1"), ECVF_SetByCode);
	EXPECT_TRUE(IsRayTracingEnabled());
	EXPECT_TRUE(Sun->CastsRaytracedShadows());
	// With the switch on, the component's own flag alone can turn the shadows off.
	Sun->bCastRaytracedShadow = false;
	EXPECT_FALSE(Sun->CastsRaytracedShadows());
	// The flag is restored before the switch goes off, so the last false result can come only from
	// the switch.
	Sun->bCastRaytracedShadow = true;
	RayTracing->Set(TEXT("0"), ECVF_SetByCode);
	EXPECT_FALSE(IsRayTracingEnabled());
	EXPECT_FALSE(Sun->CastsRaytracedShadows());
	RayTracing->Set(*FString::FromInt(Before), ECVF_SetByCode);
}

TEST(LightComponentTest, TheAtmosphereKeepsALightDirectionOverridePerLight)
{
	EngineTest::FTestWorld World;
	USkyAtmosphereComponent* Atmosphere = NewObject<USkyAtmosphereComponent>(World->SpawnActor<AActor>());
	EXPECT_FALSE(Atmosphere->IsAtmosphereLightDirectionOverridden(0));
	// The vector has length 2 but is read back as (0, 0, -1), so the direction is normalised.
	// Light 0 must stay untouched.
	Atmosphere->OverrideAtmosphereLightDirection(1, FVector(0.0, 0.0, -2.0));
	EXPECT_FALSE(Atmosphere->IsAtmosphereLightDirectionOverridden(0));
	ASSERT_TRUE(Atmosphere->IsAtmosphereLightDirectionOverridden(1));
	EXPECT_TRUE(Atmosphere->GetOverrideLightDirection(1).Equals(FVector(0.0, 0.0, -1.0)));
	const int32 Marks = Atmosphere->GetRenderStateDirtyCount();
	// Equals the normalised direction already stored, though not the vector first passed in, so no
	// mark is due.
	Atmosphere->OverrideAtmosphereLightDirection(1, FVector(0.0, 0.0, -1.0));
	EXPECT_EQ(Atmosphere->GetRenderStateDirtyCount(), Marks) << "the same direction again changes nothing";
	// Only indices 0 and 1 name a light. One index past the end and one below zero are tried, and
	// neither may add a mark.
	Atmosphere->OverrideAtmosphereLightDirection(2, FVector(1.0, 0.0, 0.0));
	Atmosphere->OverrideAtmosphereLightDirection(-1, FVector(1.0, 0.0, 0.0));
	EXPECT_EQ(Atmosphere->GetRenderStateDirtyCount(), Marks) << "indices outside the lights are ignored";
}
