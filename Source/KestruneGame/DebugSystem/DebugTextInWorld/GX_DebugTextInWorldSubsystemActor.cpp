/*
 * Collects lines of text per holder actor during a frame and hands them to the owning player's HUD
 * on the next tick. Both Add methods build a line and pass it to AddText, which files it in
 * DebugTextToDisplay; Tick then places the lines through ShowTextInWorld and empties the map. Text
 * that should stay visible must therefore be added again every frame.
 */
#include "KestruneGame/DebugSystem/DebugTextInWorld/GX_DebugTextInWorldSubsystemActor.h"

#include <cmath>

#include "Core/Math/MathUtility.h"
#include "Engine/Camera/PlayerCameraManager.h"
#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/PlayerController.h"
#include "KestruneGame/System/KestruneConsoleVariables.h"

namespace
{
	// The bounds of the holder's colliding components (child actors excluded); false without any.
	bool GetCollidingBounds(const AActor* Holder, FVector& OutOrigin, FVector& OutExtent)
	{
		// Starts out invalid, so the first box added sets the bounds, and a holder without
		// colliding components is recognised below.
		FBox Box(ForceInit);
		TArray<UPrimitiveComponent*> Primitives;
		Holder->GetComponents(Primitives);
		for (const UPrimitiveComponent* Primitive : Primitives)
		{
			if (IsValid(Primitive) && Primitive->IsRegistered() && Primitive->IsCollisionEnabled())
			{
				Box += Primitive->Bounds.GetBox();
			}
		}
		if (!Box.IsValid)
		{
			return false;
		}
		OutOrigin = Box.GetCenter();
		OutExtent = Box.GetExtent();
		return true;
	}
}

AGX_DebugTextInWorldSubsystemActor::AGX_DebugTextInWorldSubsystemActor()
{
	// Without ticking, nothing would be shown and the map would never be emptied.
	PrimaryActorTick.bCanEverTick = true;
}

void AGX_DebugTextInWorldSubsystemActor::AddDebugTextInLocation(APlayerController* InPlayerController, AActor* TextHolder, const FVector& Location,
	const FString& TextToDisplay, FColor TextColor)
{
	FColoredText Line;
	Line.Text = TextToDisplay;
	Line.Color = TextColor;
	Line.TextLocation = Location;
	AddText(InPlayerController, TextHolder, Line);
}

void AGX_DebugTextInWorldSubsystemActor::AddDebugTextOnTopOfActor(APlayerController* InPlayerController, AActor* TextHolder,
	const FString& TextToDisplay, FColor TextColor)
{
	FColoredText Line;
	Line.Text = TextToDisplay;
	Line.Color = TextColor;
	AddText(InPlayerController, TextHolder, Line);
}

void AGX_DebugTextInWorldSubsystemActor::AddText(APlayerController* InPlayerController, AActor* TextHolder, const FColoredText& Line)
{
	if (InPlayerController == nullptr || TextHolder == nullptr)
	{
		return;
	}
	// The key is weak because the holder may be destroyed between this call and the tick.
	FTextInWorldData& Data = DebugTextToDisplay.FindOrAdd(TWeakObjectPtr<AActor>(TextHolder));
	// The first valid controller of the frame owns all of the holder's lines.
	if (!Data.PlayerController.IsValid())
	{
		Data.PlayerController = InPlayerController;
	}
	// Repeated text is not merged; each call adds a line to the stack.
	Data.ColoredTexts.Add(Line);
}

void AGX_DebugTextInWorldSubsystemActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	ShowTextInWorld(DeltaSeconds);
}

void AGX_DebugTextInWorldSubsystemActor::ShowTextInWorld(float DeltaSeconds)
{
	if (DebugTextToDisplay.IsEmpty())
	{
		return;
	}
	const float DistanceThreshold = KestruneConsoleVariables::CVarDebugTextDistanceRenderThreshold.GetValueOnGameThread();
	const float PixelOffset = KestruneConsoleVariables::CVarDebugTextDesiredPixelOffset.GetValueOnGameThread();
	for (const TPair<TWeakObjectPtr<AActor>, FTextInWorldData>& Entry : DebugTextToDisplay)
	{
		APlayerController* Controller = Entry.Value.PlayerController.Get();
		AActor* Holder = Entry.Key.Get();
		if (Controller == nullptr || Holder == nullptr || Holder->IsActorBeingDestroyed())
		{
			// Skipped entries are not kept for later: the reset after the loop drops their lines
			// too.
			continue;
		}
		AHUD* HUD = Controller->GetHUD();
		APlayerCameraManager* Camera = Controller->PlayerCameraManager;
		if (HUD == nullptr || HUD->IsActorBeingDestroyed() || Camera == nullptr)
		{
			continue;
		}
		FVector CameraLocation;
		FRotator CameraRotation;
		Controller->GetPlayerViewPoint(CameraLocation, CameraRotation);
		const USceneComponent* Root = Holder->GetRootComponent();
		const FVector HolderLocation = Root ? Root->GetComponentLocation() : FVector(0.0, 0.0, 0.0);
		const double Distance = (HolderLocation - CameraLocation).Size();
		if (Distance > double(DistanceThreshold))
		{
			continue;
		}
		int32 ViewportX = 0;
		int32 ViewportY = 0;
		Controller->GetViewportSize(ViewportX, ViewportY);
		// The height is a divisor in the spacing below.
		if (ViewportY == 0)
		{
			continue;
		}
		const double FOV = Camera->GetFOVAngle();
		// The tangent of half the field of view gives the world height seen at this distance;
		// divided by the viewport height it is world units per pixel. At 90 degrees, distance 1080
		// and height 1080, a pixel covers 2 units, so an offset of 10 pixels gives 20 before the
		// clamp.
		const double Spacing = FMath::Clamp(2.0 * Distance * std::tan(FOV * UE_DOUBLE_PI / 360.0) / double(ViewportY) * double(PixelOffset),
			double(MinLineSpacing), double(MaxLineSpacing));

		FVector Origin = HolderLocation;
		FVector Extent(0.0, 0.0, 0.0);
		// The result can be ignored: on false the outputs are untouched, leaving the holder's
		// location and a zero extent.
		GetCollidingBounds(Holder, Origin, Extent);
		// The part that grows with distance keeps the text clear of the holder when seen from
		// afar. A Z extent of 90 at distance 500 gives 45 + 50 = 95.
		const double Lift = 0.5 * Extent.Z + 0.1 * Distance;
		const FVector DefaultBase(Origin.X, Origin.Y, Origin.Z + Lift);
		const FVector Forward = CameraRotation.Vector();
		// When the camera looks steeply up or down (beyond about 53 degrees), lines stacked along
		// world Z would overlap on screen, so they are stacked along X.
		const FVector Direction = FMath::Abs(Forward | FVector(0.0, 0.0, 1.0)) > 0.8 ? FVector(1.0, 0.0, 0.0) : FVector(0.0, 0.0, 1.0);

		const TArray<FColoredText>& Lines = Entry.Value.ColoredTexts;
		int32 Counter = 0;
		// Runs backwards, so the newest line sits at the base and older ones follow further out.
		for (int32 Index = Lines.Num() - 1; Index >= 0; --Index, ++Counter)
		{
			const FColoredText& Line = Lines[Index];
			// An explicit location replaces only the base point; the lift still applies. Counter
			// is shared, so lines of both kinds take up steps in one stack.
			const FVector Base = Line.TextLocation.IsSet() ? Line.TextLocation.GetValue() + FVector(0.0, 0.0, Lift) : DefaultBase;
			const FVector Position = Base + Direction * (double(Counter) * Spacing);
			// Position is passed as both start and end offset, so the text does not drift. The
			// duration is one tick's length, and the overwrite check is skipped so that lines of
			// the same holder do not replace each other.
			HUD->AddDebugText(Line.Text, Holder, DeltaSeconds, Position, Position, Line.Color, true, true, true, nullptr, 1.f, true);
		}
	}
	// Emptied every tick; the map keeps its storage for the next frame.
	DebugTextToDisplay.Reset();
}
