// How the save plugin turns objects and actors into records and back: the save-game flagged
// properties through the descriptor JSON codec, the handlers of each object's class, and instanced
// subobjects (which are written inline and get their own class's handler too).
//
// An actor record is {"Properties": {...}, "Components": {"<component name>": {...}, ...}}, holding
// the actor's and each component's saved properties; components without any are left out.
// Game thread.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"

#include <nlohmann/json.hpp>

class AActor;
class UObject;
class UGX_SaveLoadObject;

struct FGX_SaveRecord
{
	// The record of Object. Handlers of its class run with SaveLoadObject as their save object.
	static nlohmann::json SaveObject(UObject* Object, UGX_SaveLoadObject* SaveLoadObject);
	// Restores Object from Record: all or nothing (the object is unchanged when false is returned, with
	// OutError naming the property); then PostLoad and the handlers.
	static bool LoadObject(UObject* Object, const nlohmann::json& Record, UGX_SaveLoadObject* SaveLoadObject,
		FString* OutError = nullptr);

	static nlohmann::json SaveActor(AActor* Actor, UGX_SaveLoadObject* SaveLoadObject);
	// Restores the actor and those of its components that the record names; a component in the record
	// that the actor no longer has is reported in the log and skipped. False when a part was refused
	// (the parts before it stay restored; each part is all or nothing).
	static bool LoadActor(AActor* Actor, const nlohmann::json& Record, UGX_SaveLoadObject* SaveLoadObject,
		FString* OutError = nullptr);

	// Whether Object's class has anything to save: a save-game property or a registered handler.
	static bool HasSaveData(const UObject* Object);
};
