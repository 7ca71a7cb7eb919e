// USaveGame: the base of objects saved to and loaded from a save slot with UGameplayStatics. Every
// reflected property that is not transient is part of the slot; the class is stored with it, so the
// slot loads back as the same class.
#pragma once

#include "Core/Logging/Log.h"
#include "Object/UObject/Object.h"

DECLARE_LOG_CATEGORY_EXTERN(LogSaveGame, Log, All);

class USaveGame : public UObject
{
	KCLASS(USaveGame, UObject)

public:
	USaveGame() = default;
};
