/*
 * Validates the grid generation settings and tells the registered editor navigation actors when
 * they change. Actors register through Add and are held by weak pointers, so the list never keeps
 * one alive. An edit and an explicit reset both walk a copy of that list and call the same actor
 * method, with false for an edit and true for a reset.
 */
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"

#include "Core/String/String.h"
#include "Core/String/Text.h"
#include "KestruneGame/AISystem/NavigationSystem/Editor/KestruneEditorNavSystem.h"
#include "Object/Reflection/PropertyChangedEvent.h"

namespace
{
	// Both bounds are allowed values. A failure only adds an error, so one validation run reports
	// all the bad settings together.
	void CheckRange(FDataValidationContext& Context, const TCHAR* Key, int64 Value, int64 Min, int64 Max, const FString& AssetName)
	{
		if (Value < Min || Value > Max)
		{
			Context.AddError(FText::FromString(FString::Printf(TEXT("%s %lld is outside %lld to %lld in Asset: %s"), Key,
				static_cast<long long>(Value), static_cast<long long>(Min), static_cast<long long>(Max), *AssetName)));
		}
	}
}

EDataValidationResult UNavGenerationDataAsset::IsDataValid(FDataValidationContext& Context) const
{
	const FString AssetName = GetName();
	// In 64 bits so that the smallest int32 does not overflow.
	const int64 GridSize = NavGenerationData.GridSize;
	// A power of two shares no bit with the number below it: 16 & 15 is 0 and passes, 24 & 23 is
	// 16 and fails.
	if ((GridSize & (GridSize - 1)) != 0)
	{
		Context.AddError(FText::FromString(FString(TEXT("Use a grid size dividable by 4 in Asset: ")) + AssetName));
	}
	else
	{
		// The power-of-two test lets 0 through; a partition of no tiles cannot be generated.
		CheckRange(Context, TEXT("GridSize"), GridSize, 1, MaxGridSize, AssetName);
	}
	CheckRange(Context, TEXT("TileSize"), NavGenerationData.TileSize, 1, MaxTileSize, AssetName);
	CheckRange(Context, TEXT("TileIterationsPerGameFrame"), NavGenerationData.TileIterationsPerGameFrame, 1, MaxTileIterationsPerGameFrame,
		AssetName);
	const FIntVector& Coverage = NavGenerationData.CharacterGridCoverage;
	// Coverage may be 0 on an axis, unlike the sizes, which start at 1.
	CheckRange(Context, TEXT("CharacterGridCoverage.X"), Coverage.X, 0, MaxCharacterGridCoverage, AssetName);
	CheckRange(Context, TEXT("CharacterGridCoverage.Y"), Coverage.Y, 0, MaxCharacterGridCoverage, AssetName);
	CheckRange(Context, TEXT("CharacterGridCoverage.Z"), Coverage.Z, 0, MaxCharacterGridCoverage, AssetName);
	// Nothing else of the asset is checked.
	return Context.GetNumErrors() > 0 ? EDataValidationResult::Invalid : EDataValidationResult::NotValidated;
}

// Registering the same actor twice keeps one entry, so it is notified once per change.
void UNavGenerationDataAsset::Add(const TWeakObjectPtr<AKestruneEditorNavSystem>& EditorNavSystem)
{
	if (!EditorNavSystems.Contains(EditorNavSystem))
	{
		EditorNavSystems.Add(EditorNavSystem);
	}
	RemoveStaleEditorNavSystems();
}

void UNavGenerationDataAsset::ResetGrid() const
{
	// A copy: a reset can end an actor's play, and an actor may register again while this runs.
	const TArray<TWeakObjectPtr<AKestruneEditorNavSystem>> Actors = EditorNavSystems;
	for (const TWeakObjectPtr<AKestruneEditorNavSystem>& Actor : Actors)
	{
		// Resolved at its turn, so an actor destroyed by an earlier call in this loop is skipped.
		if (AKestruneEditorNavSystem* Live = Actor.Get())
		{
			Live->OnNavGenerationDataChanged(true);
		}
	}
}

void UNavGenerationDataAsset::PostEditChangeChainProperty(FPropertyChangedChainEvent& PropertyChangedEvent)
{
	Super::PostEditChangeChainProperty(PropertyChangedEvent);
	RemoveStaleEditorNavSystems();
	// Copied for the same reason as in ResetGrid: the callback may change the registered list.
	const TArray<TWeakObjectPtr<AKestruneEditorNavSystem>> Actors = EditorNavSystems;
	for (const TWeakObjectPtr<AKestruneEditorNavSystem>& Actor : Actors)
	{
		if (AKestruneEditorNavSystem* Live = Actor.Get())
		{
			Live->OnNavGenerationDataChanged(false);
		}
	}
}

void UNavGenerationDataAsset::RemoveStaleEditorNavSystems()
{
	EditorNavSystems.RemoveAll([](const TWeakObjectPtr<AKestruneEditorNavSystem>& Actor) { return !Actor.IsValid(); });
}
