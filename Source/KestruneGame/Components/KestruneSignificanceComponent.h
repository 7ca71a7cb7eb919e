// UKestruneSignificanceComponent: registers its owner with the world's significance manager, rates it by
// the viewer's distance into low, medium and high significance, and raises an event when the level
// changes, so that scripts on the owner can cut animation, ticking or effects.
//
// Rating by distance d with the default thresholds: up to 2500 high, up to 5000 medium, farther low. A
// locally controlled pawn with authority is always high. ShouldRecentlyRenderedAlterSignificance lets
// being on screen (rendered within 0.2 s, closer than RenderThreshold) raise the owner: ForceHighest to
// high, PreventLowest at least to medium.
// The significance function runs on the manager's worker threads and only reads the owner's transform,
// flags and the thresholds; the level and the events change on the game thread (sequential
// post-significance).
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/Transform.h"
#include "Engine/Components/ActorComponent.h"

enum class ESignificanceLevel : uint8
{
	LowSignificance,
	MediumSignificance,
	HighSignificance,
};
KENUM(ESignificanceLevel, ESignificanceLevel::LowSignificance, ESignificanceLevel::MediumSignificance, ESignificanceLevel::HighSignificance)

enum class EWasRecentlyRenderedBehaviour : uint8
{
	None,
	ForceHighest,
	PreventLowest,
};
KENUM(EWasRecentlyRenderedBehaviour, EWasRecentlyRenderedBehaviour::None, EWasRecentlyRenderedBehaviour::ForceHighest,
	EWasRecentlyRenderedBehaviour::PreventLowest)

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnEnterLowThreshold);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnEnterMediumThreshold);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnEnterHighThreshold);

class UKestruneSignificanceComponent : public UActorComponent
{
	KCLASS(UKestruneSignificanceComponent, UActorComponent, KPROPERTY(SignificanceLevel, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(LowSignificanceThreshold, CPF_Edit | CPF_BlueprintVisible), KPROPERTY(MediumSignificanceThreshold, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(HighSignificanceThreshold, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ShouldRecentlyRenderedAlterSignificance, CPF_Edit | CPF_BlueprintVisible), KPROPERTY(RenderThreshold, CPF_Edit | CPF_BlueprintVisible))

public:
	UKestruneSignificanceComponent() = default;

	FOnEnterLowThreshold OnEnterLowTreshold;
	FOnEnterMediumThreshold OnEnterMediumTreshold;
	FOnEnterHighThreshold OnEnterHighTreshold;

	ESignificanceLevel SignificanceLevel = ESignificanceLevel::LowSignificance;
	float LowSignificanceThreshold = 8000.f;
	float MediumSignificanceThreshold = 5000.f;
	float HighSignificanceThreshold = 2500.f;
	EWasRecentlyRenderedBehaviour ShouldRecentlyRenderedAlterSignificance = EWasRecentlyRenderedBehaviour::None;
	// Beyond this distance being on screen no longer alters the rating.
	float RenderThreshold = 10000.f;

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	// Removes every binding of the actor's destroyed event.
	static void UnregisterSignificanceComponent(AActor* Actor);

	// The rating of the owner at distance Distance from the viewer (2 high, 1 medium, 0 low).
	float RateDistance(double Distance) const;

private:
	struct FThreshold
	{
		float Significance = 0.f;
		float MaxDistance = 0.f;
	};

	void HandlePostSignificance(float OldSignificance, float NewSignificance);

	TArray<FThreshold> Thresholds;
};
