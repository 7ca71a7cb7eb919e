// UGX_SaveLoadHandler: a hook that the save plugin runs for objects of one class (and its subclasses)
// whenever it saves or loads one of them. Handlers are registered per class with
// UGX_SaveSubsystem::RegisterSaveLoadHandler; a fresh handler is made for each call, with the save
// object it works for as its outer.
//
// By the time OnSaved runs the plugin has written the object's saved properties into the record, and
// by the time OnLoaded runs it has restored them from the record (then called the object's PostLoad).
// A handler may add to the record in OnSaved; the base steps do nothing more.
// Game thread.
#pragma once

#include "Core/Templates/SharedPointer.h"
#include "Object/UObject/Object.h"

#include <nlohmann/json.hpp>

class UGX_SaveLoadObject;

// The record of one saved object: the JSON object of its saved properties (and whatever its handler adds).
using FGX_SaveRecordPtr = TSharedPtr<nlohmann::json>;

class UGX_SaveLoadHandler : public UObject
{
	KCLASS(UGX_SaveLoadHandler, UObject)

public:
	UGX_SaveLoadHandler() = default;

	virtual void OnSaved(UObject* Object, FGX_SaveRecordPtr Record) const {}
	virtual void OnLoaded(UObject* Object, FGX_SaveRecordPtr Record) const {}

	// The save object this handler works for (its outer).
	UGX_SaveLoadObject* GetSaveLoadObject() const;
};
