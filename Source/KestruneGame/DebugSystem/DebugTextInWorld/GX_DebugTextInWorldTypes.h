// The texts of the debug-text service: one coloured line, and the lines one actor holds for one player.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Optional.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/WeakObjectPtr.h"

class APlayerController;

struct FColoredText
{
	KSTRUCT(FColoredText)

	FString Text;
	FColor Color = FColor(255, 255, 255, 255);
	// Where the line stands; unset: above the actor.
	TOptional<FVector> TextLocation;
};

struct FTextInWorldData
{
	KSTRUCT(FTextInWorldData)

	// The player whose HUD shows the lines.
	TWeakObjectPtr<APlayerController> PlayerController;
	// The lines, in the order added.
	TArray<FColoredText> ColoredTexts;
};
