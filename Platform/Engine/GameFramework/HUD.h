// AHUD: the per-player overlay actor of a local player controller (its owner). Headless, it draws
// nothing; game HUDs derive from it to follow the possessed pawn and drive the UI layer.
//
// Debug text: AddDebugText keeps lines attached to actors in a list that tests and exports read. A line
// with a positive duration lasts that many seconds of world time; any other lasts the frame it was
// added in. Unless the overwrite check is skipped, a new line replaces the line of the same source
// actor. A line's location follows its actor: an absolute location kept attached moves with the
// actor from where it stood when the line was added; a relative one is the actor's location plus the
// offset. Fonts are not modelled (every line uses the default font). Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"
#include "Engine/GameFramework/Info.h"
#include "Object/UObject/WeakObjectPtr.h"

class APawn;
class APlayerController;
class UObject;

struct FDebugTextInfo
{
	TWeakObjectPtr<AActor> SrcActor;
	FVector SrcActorOffset = FVector(0.0, 0.0, 0.0);
	FVector SrcActorDesiredOffset = FVector(0.0, 0.0, 0.0);
	FString DebugText;
	float Duration = 0.f;
	FColor TextColor = FColor(255, 255, 255, 255);
	bool bAbsoluteLocation = false;
	bool bKeepAttachedToActor = true;
	bool bDrawShadow = false;
	float FontScale = 1.f;
	// Where the source actor stood when the line was added.
	FVector OrigActorLocation = FVector(0.0, 0.0, 0.0);
	// World time at which the line was added.
	double AddedTime = 0.0;
};

class AHUD : public AActor
{
	KCLASS(AHUD, AActor)

public:
	AHUD();

	APlayerController* PlayerOwner = nullptr;
	bool bShowHUD = true;

	APlayerController* GetOwningPlayerController() const { return PlayerOwner; }
	APawn* GetOwningPawn() const;
	void ShowHUD() { bShowHUD = !bShowHUD; }

	void PostInitializeComponents() override;

	// Font is accepted for the engine's signature and ignored (no fonts here). Nothing for a null actor.
	void AddDebugText(const FString& DebugText, AActor* SrcActor = nullptr, float Duration = 0.f, FVector Offset = FVector(0.0, 0.0, 0.0),
		FVector DesiredOffset = FVector(0.0, 0.0, 0.0), FColor TextColor = FColor(255, 255, 255, 255), bool bSkipOverwriteCheck = false,
		bool bAbsoluteLocation = false, bool bKeepAttachedToActor = false, UObject* InFont = nullptr, float FontScale = 1.f,
		bool bDrawShadow = false);
	// Removes the lines of one actor, or every line.
	void RemoveDebugText(AActor* SrcActor, bool bLeaveDurationText = false);
	void RemoveAllDebugStrings();

	// The lines still shown now (expired lines and lines of destroyed actors are dropped first).
	const TArray<FDebugTextInfo>& GetDebugTextList() const;
	// Where a line stands now.
	static FVector GetDebugTextLocation(const FDebugTextInfo& Info);

private:
	void PruneDebugText() const;

	mutable TArray<FDebugTextInfo> DebugTextList;
};
