// UGX_SaveSubsystem: the save system of a game instance. It is the outer of the save objects, holds
// the outermost save game object (the level save that the rest of the game saves into), and knows
// which handler runs for objects of which class.
// Game thread.
#pragma once

#include "Engine/Subsystems/GameInstanceSubsystem.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"

class UGX_SaveLoadHandler;
class UGX_SaveLoadObject;

class UGX_SaveSubsystem : public UGameInstanceSubsystem
{
	KCLASS(UGX_SaveSubsystem, UGameInstanceSubsystem)

public:
	UGX_SaveSubsystem() = default;

	// The save subsystem of the game instance that WorldContextObject belongs to (the game instance
	// itself, anything inside it, or anything in one of its worlds); null when there is none.
	static UGX_SaveSubsystem* Get(const UObject* WorldContextObject);

	UGX_SaveLoadObject* GetOutermostSaveGameObject() const { return OutermostSaveGameObject.Get(); }
	void SetOutermostSaveGameObject(UGX_SaveLoadObject* SaveGameObject) { OutermostSaveGameObject = SaveGameObject; }

	// HandlerClass runs whenever an object of ObjectClass (or of a subclass without a handler of its
	// own) is saved or loaded. Registering again for the same class replaces the handler; a null
	// handler class removes it. Process-wide: modules register at start-up.
	static void RegisterSaveLoadHandler(const UClass* ObjectClass, TSubclassOf<UGX_SaveLoadHandler> HandlerClass);
	// The handler class for ObjectClass: its own, else the nearest super class's; null when none.
	static UClass* FindSaveLoadHandlerClass(const UClass* ObjectClass);

	void Deinitialize() override;

private:
	TWeakObjectPtr<UGX_SaveLoadObject> OutermostSaveGameObject;
};
