// Reading an object's Config properties (CPF_Config) from one ini section: the developer settings'
// default objects, and the class defaults that other classes take from their config section.
//
// Each Config property is read from the key of its name, in the object layer's text form
// (FPropertyText; arrays as repeated +Key= lines, structs as "(A=1,B=2)"). A missing key leaves the
// property as it is; a value that does not parse leaves it as it is too and is reported in
// OutErrors ("[Section] Key in File: why").
// Game thread, or any thread while the object is not shared yet.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/String.h"

class UObject;

namespace ConfigProperties
{
	// The config file of the object's class (KCLASS_CONFIG; the game's file when the class names none).
	FString GetConfigFileName(const UObject& Object);
	// False when a value was present but could not be read (see OutErrors).
	bool LoadConfigProperties(UObject& Object, const FString& Section, const FString& File, TArray<FString>* OutErrors = nullptr);
}
