/*
 * Rates the owning actor by its distance from a viewpoint and turns changes of that rating into
 * low, medium and high events. BeginPlay fills the threshold table and registers the owner with
 * the significance manager; the manager then calls back for a rating, which RateDistance computes,
 * and afterwards with the old and new values, which reach HandlePostSignificance only if they
 * differ. EndPlay removes the registration.
 */
#include "KestruneGame/Components/KestruneSignificanceComponent.h"

#include "Core/Logging/Log.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/Pawn.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "SignificanceManager/SignificanceManager.h"

void UKestruneSignificanceComponent::BeginPlay()
{
	Super::BeginPlay();
	// RateDistance takes the first match, so entries must run from nearest to farthest, highest
	// significance first.
	Thresholds.Add({2.f, HighSignificanceThreshold});
	Thresholds.Add({1.f, MediumSignificanceThreshold});
	Thresholds.Add({0.f, LowSignificanceThreshold});

	USignificanceManager* Manager = USignificanceManager::Get(GetWorld());
	AActor* Owner = GetOwner();
	if (!Manager || !Owner)
	{
		return;
	}
	const FName Tag = GetFName();
	// The manager holds these callbacks, so they capture the component weakly; once it is gone,
	// the rating is 0 and changes are ignored.
	TWeakObjectPtr<UKestruneSignificanceComponent> WeakThis(this);
	Manager->RegisterObject(
		Owner, Tag,
		[WeakThis, Tag](USignificanceManager::FManagedObjectInfo* Info, const FTransform& Viewpoint) -> float {
			const UKestruneSignificanceComponent* Self = WeakThis.Get();
			const AActor* Actor = Info ? Cast<AActor>(Info->GetObject()) : nullptr;
			if (!Self || !Info || Info->GetTag() != Tag || !Actor || Actor->IsActorBeingDestroyed())
			{
				return 0.f;
			}
			const USceneComponent* Root = Actor->GetRootComponent();
			const FVector Location = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
			return Self->RateDistance(FVector::Dist(Location, Viewpoint.GetTranslation()));
		},
		USignificanceManager::EPostSignificanceType::Sequential,
		[WeakThis, Tag](USignificanceManager::FManagedObjectInfo* Info, float OldSignificance, float NewSignificance, bool bFinal) {
			UKestruneSignificanceComponent* Self = WeakThis.Get();
			if (Self && Info && Info->GetTag() == Tag && OldSignificance != NewSignificance)
			{
				Self->HandlePostSignificance(OldSignificance, NewSignificance);
			}
		});
}

void UKestruneSignificanceComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (USignificanceManager* Manager = USignificanceManager::Get(GetWorld()))
	{
		Manager->UnregisterObject(GetOwner());
	}
	Super::EndPlay(EndPlayReason);
}

void UKestruneSignificanceComponent::UnregisterSignificanceComponent(AActor* Actor)
{
	if (Actor && Actor->OnDestroyed.IsBound())
	{
		Actor->OnDestroyed.Clear();
	}
}

float UKestruneSignificanceComponent::RateDistance(double Distance) const
{
	const int32 Count = Thresholds.Num();
	if (Count == 0)
	{
		return 0.f;
	}
	const AActor* Owner = GetOwner();
	// Both conditions must hold: a locally controlled pawn without authority is still rated by
	// rendering and distance.
	if (const APawn* Pawn = Cast<APawn>(Owner); IsValid(Pawn) && Pawn->HasAuthority() && Pawn->IsLocallyControlled())
	{
		return Thresholds[0].Significance;
	}
	const bool bRendered = Owner && Owner->WasRecentlyRendered(0.2f);
	const bool bRenderedNear = bRendered && Distance < double(RenderThreshold);
	if (ShouldRecentlyRenderedAlterSignificance == EWasRecentlyRenderedBehaviour::ForceHighest && bRenderedNear)
	{
		return Thresholds[0].Significance;
	}
	int32 Considered = Count;
	// Leaving out the last entry makes the second to last the floor. With distances 1000, 2000 and
	// 3000, a rendered owner at 2500 rates 1 instead of 0, provided RenderThreshold exceeds 2500.
	if (ShouldRecentlyRenderedAlterSignificance == EWasRecentlyRenderedBehaviour::PreventLowest && Count >= 2 && bRenderedNear)
	{
		Considered = Count - 1;
	}
	// Beyond the last considered distance its significance still applies, so far owners keep the
	// lowest allowed level.
	if (Distance >= double(Thresholds[Considered - 1].MaxDistance))
	{
		return Thresholds[Considered - 1].Significance;
	}
	for (int32 Index = 0; Index < Considered; ++Index)
	{
		if (double(Thresholds[Index].MaxDistance) >= Distance)
		{
			return Thresholds[Index].Significance;
		}
	}
	// Reached only when every comparison fails, as with a NaN distance; otherwise the last
	// considered entry matches.
	return 0.f;
}

void UKestruneSignificanceComponent::HandlePostSignificance(float OldSignificance, float NewSignificance)
{
	const TCHAR* LevelName = nullptr;
	FColor Color;
	// Exact float comparison works because BeginPlay's values 0, 1 and 2 are returned unchanged by
	// RateDistance. Each branch stores the level before broadcasting, so listeners reading it see
	// the new one; a value outside these three changes nothing.
	if (NewSignificance == 0.f)
	{
		SignificanceLevel = ESignificanceLevel::LowSignificance;
		OnEnterLowTreshold.Broadcast();
		LevelName = TEXT("LOW");
		Color = FColor::Red;
	}
	else if (NewSignificance == 1.f)
	{
		SignificanceLevel = ESignificanceLevel::MediumSignificance;
		OnEnterMediumTreshold.Broadcast();
		LevelName = TEXT("MEDIUM");
		Color = FColor::Yellow;
	}
	else if (NewSignificance == 2.f)
	{
		SignificanceLevel = ESignificanceLevel::HighSignificance;
		OnEnterHighTreshold.Broadcast();
		LevelName = TEXT("HIGH");
		Color = FColor::Green;
	}
	else
	{
		return;
	}
	const AActor* Owner = GetOwner();
	UE_LOG(LogGXSignificance, Verbose, TEXT("Entered %s significance: %s"), LevelName, Owner ? *Owner->GetName() : TEXT("None"));
	if (Owner && UE_VLOG_ACTIVE())
	{
		const USceneComponent* Root = Owner->GetRootComponent();
		const FVector Location = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
		UE_VLOG_LOCATION(Owner, LogGXSignificance, Log, Location, 1.f, Color, TEXT("Entered %s significance"), LevelName);
	}
}
